// PNG and JPEG decoded row by row straight into a picture scaled down by a
// whole factor: a small file may hold a picture of 64 million pixels, and
// decoded whole (and converted, and copied) it would cost most of a gigabyte
// where the texture needs a few megabytes.
#include "platform/gfx/pictures/picture_scaled.h"

#include "platform/gfx/pictures/scatter_sampler.h"

#include <png.h>
#include <stdio.h>  // jpeglib.h needs FILE and size_t first
#include <jpeglib.h>
#include <jerror.h>
#include <sys/mman.h>

#include <algorithm>
#include <bit>
#include <csetjmp>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>

namespace platform::gfx {

namespace {

// `size` bytes of zeros for a shrunk picture. The kernel maps fresh memory a
// page (4 KiB) at a time, a fault each, and where a virtual machine keeps page
// tables of its own each costs tens of microseconds: the 10 MB of a photo
// shown at 2000 x 1334 cost more than its decoding. Where the kernel gives
// huge pages (2 MiB) on request, the whole ones inside are asked for.
void AssignZeros(std::vector<uint8_t>* out, size_t size) {
  out->clear();
  out->shrink_to_fit();
  out->reserve(size);
  constexpr uintptr_t kHuge = uintptr_t(2) << 20;
  const uintptr_t begin = (uintptr_t(out->data()) + kHuge - 1) & ~(kHuge - 1);
  const uintptr_t end = (uintptr_t(out->data()) + size) & ~(kHuge - 1);
  if (end > begin) madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
  out->resize(size);
}

// Shrinks a picture by a whole factor as its rows come: each texel of the
// result is the average of the (up to) four texels at the centre of its
// factor x factor block, which is bilinear filtering at the block's centre.
// The work is four texels per texel of the result, not one per texel of the
// source: a picture of 64 million texels must not take seconds of work
// beyond its decoding. Made before a decoder that may jump out of its work,
// so what it holds is freed either way.
class BlockSampler {
 public:
  explicit BlockSampler(std::vector<uint8_t>* out) : out_(out) {}

  void Start(uint32_t width, uint32_t height, uint32_t factor) {
    width_ = width, height_ = height, factor_ = factor, outWidth_ = ScaledSide(width, factor);
    row_ = 0;
    sums_.assign(size_t(outWidth_) * 4, 0);
    AssignZeros(out_, size_t(outWidth_) * ScaledSide(height, factor) * 4);
  }

  // The next source row (`width` BGRA texels, top row first) is one the result needs.
  bool Wanted() const { return Weight() > 0; }

  // The next source row; null when it is not Wanted().
  void AddRow(const uint8_t* bgra) {
    if (factor_ == 1) {
      // Unscaled: the row is the result's.
      if (bgra && row_ < height_) std::memcpy(out_->data() + size_t(row_) * width_ * 4, bgra, size_t(width_) * 4);
      ++row_;
      return;
    }
    const uint32_t weight = Weight();
    if (bgra && weight > 0) {
      // Two texels of each block's row, the same one twice in a block of an odd width.
      const uint32_t whole = width_ / factor_;
      const uint8_t* block = bgra;
      uint32_t* sum = sums_.data();
      const size_t first = size_t((factor_ - 1) / 2) * 4, second = size_t(factor_ / 2) * 4;
      for (uint32_t x = 0; x < whole; ++x, block += size_t(factor_) * 4, sum += 4) {
        Add(sum, block + first, weight);
        Add(sum, block + second, weight);
      }
      if (const uint32_t rest = width_ - whole * factor_; rest > 0) {
        Add(sum, block + size_t((rest - 1) / 2) * 4, weight);
        Add(sum, block + size_t(rest / 2) * 4, weight);
      }
    }
    const uint32_t start = row_ / factor_ * factor_, size = std::min(factor_, height_ - start);
    ++row_;
    if (row_ - start != size / 2 + 1) return;
    // Two rows, two texels each: four shares in every sum.
    uint8_t* dst = out_->data() + size_t(start / factor_) * outWidth_ * 4;
    for (size_t i = 0; i < sums_.size(); ++i) dst[i] = uint8_t((sums_[i] + 2) / 4);
    std::fill(sums_.begin(), sums_.end(), 0u);
  }

 private:
  // How many times the next row counts: the two rows at its block's centre
  // once each, the one centre row of a block of an odd height twice.
  uint32_t Weight() const {
    const uint32_t start = row_ / factor_ * factor_, size = std::min(factor_, height_ - start);
    const uint32_t at = row_ - start;
    return (at == (size - 1) / 2 ? 1u : 0u) + (at == size / 2 ? 1u : 0u);
  }
  static void Add(uint32_t* sum, const uint8_t* texel, uint32_t weight) {
    sum[0] += texel[0] * weight;
    sum[1] += texel[1] * weight;
    sum[2] += texel[2] * weight;
    sum[3] += texel[3] * weight;
  }

  uint32_t width_ = 0, height_ = 0, factor_ = 1, outWidth_ = 0;
  uint32_t row_ = 0;
  std::vector<uint32_t> sums_;
  std::vector<uint8_t>* out_;
};

// Shrinks a JPEG picture the decoder gave at eighths/8 of its size to the
// size a whole factor gives, as its rows come: each texel of the result is
// the average of the decoded texels under its even share of the whole picture,
// each weighed by how much of it the share covers (as other programs resize a
// picture; blocks of the factor would leave a picture whose side the factor
// does not divide up to a texel of the whole out of place). The decoder's own
// scaling is the first part of the shrinking at a fraction of the work; this
// is the rest, under 2 for factors up to 16. Made before a decoder that may
// jump out of its work, so what it holds is freed either way.
class AreaSampler {
 public:
  explicit AreaSampler(std::vector<uint8_t>* out) : out_(out) {}

  void Start(uint32_t width, uint32_t height, uint32_t factor, uint32_t eighths, uint32_t decodedWidth) {
    outWidth_ = ScaledSide(width, factor);
    outHeight_ = ScaledSide(height, factor);
    decodedWidth_ = decodedWidth;
    // The decoder's picture is the result where its scale is the factor's
    // and the factor divides both sides.
    copy_ = uint64_t(width) * eighths == uint64_t(outWidth_) * 8 && uint64_t(height) * eighths == uint64_t(outHeight_) * 8;
    row_ = 0, done_ = 0;
    AssignZeros(out_, size_t(outWidth_) * outHeight_ * 4);
    if (copy_) return;
    across_.Start(width, outWidth_, eighths);
    down_.Start(height, outHeight_, eighths);
    sums_.resize(OpenRows(height, outHeight_, eighths));
    for (auto& sums : sums_) sums.resize(size_t(decodedWidth) * 4);
  }

  // The next decoded row, `decodedWidth` B, G, R, A texels, top row first.
  void AddRow(const uint8_t* bgra) {
    const uint32_t y = row_++;
    if (copy_) {
      if (y < outHeight_) std::memcpy(out_->data() + size_t(y) * outWidth_ * 4, bgra, size_t(outWidth_) * 4);
      return;
    }
    // The row counts in each of the result's rows it lies under.
    for (uint32_t i = done_; i < outHeight_ && down_.first[i] <= y; ++i) {
      const uint32_t at = y - down_.first[i];
      if (at >= down_.count[i]) continue;
      const uint32_t weight = down_.weights[down_.offset[i] + at];
      uint32_t* sums = sums_[i % sums_.size()].data();
      const size_t n = size_t(decodedWidth_) * 4;
      // A row's first decoded row starts its sums (they are not cleared between rows).
      if (at == 0) {
        for (size_t k = 0; k < n; ++k) sums[k] = weight * bgra[k];
      } else {
        for (size_t k = 0; k < n; ++k) sums[k] += weight * bgra[k];
      }
    }
    while (done_ < outHeight_ && y + 1 == down_.first[done_] + down_.count[done_]) {
      Finish(sums_[done_ % sums_.size()].data(), out_->data() + size_t(done_) * outWidth_ * 4);
      ++done_;
    }
  }

  // Bytes it works in beside the result: the decoded row and the rows of sums.
  static uint64_t WorkingBytes(uint32_t height, uint32_t factor, uint32_t eighths, uint32_t decodedWidth) {
    return uint64_t(decodedWidth) * 4 * (1 + OpenRows(height, ScaledSide(height, factor), eighths) * 4);
  }

 private:
  // Weights summing to kOne for each texel of the result along one side.
  static constexpr uint32_t kOne = 2048;
  struct Taps {
    std::vector<uint32_t> first, count, offset;
    std::vector<uint16_t> weights;

    // `side` texels of the whole picture, decoded at eighths/8, into `n`.
    void Start(uint32_t side, uint32_t n, uint32_t eighths) {
      first.resize(n), count.resize(n), offset.resize(n);
      weights.clear();
      // In parts of a decoded texel of which it has 8 n: a share of the result
      // spans side * eighths of them.
      const uint64_t texel = uint64_t(n) * 8, span = uint64_t(side) * eighths;
      for (uint32_t i = 0; i < n; ++i) {
        const uint64_t a = i * span, b = a + span;
        first[i] = uint32_t(a / texel);
        count[i] = uint32_t((b - 1) / texel - a / texel + 1);
        offset[i] = uint32_t(weights.size());
        uint32_t sum = 0;
        size_t largest = weights.size();
        for (uint64_t u = a / texel; u <= (b - 1) / texel; ++u) {
          const uint64_t covered = std::min(b, (u + 1) * texel) - std::max(a, u * texel);
          const auto w = uint16_t((covered * kOne + span / 2) / span);
          if (weights.size() == offset[i] || w > weights[largest]) largest = weights.size();
          weights.push_back(w);
          sum += w;
        }
        // Rounding's rest goes to the largest share.
        weights[largest] = uint16_t(weights[largest] + kOne - sum);
      }
    }
  };

  // How many of the result's rows may be open at once: as many as a decoded
  // row lies under, and one more. (A share of the result spans a decoded row
  // or more, or a little less where the factor does not divide the side.)
  static uint32_t OpenRows(uint32_t side, uint32_t n, uint32_t eighths) {
    const uint64_t texel = uint64_t(n) * 8, span = uint64_t(side) * eighths;
    return uint32_t(2 + (texel + span - 1) / span);
  }

  void Finish(const uint32_t* sums, uint8_t* dst) const {
    for (uint32_t x = 0; x < outWidth_; ++x, dst += 4) {
      const uint32_t* s = sums + size_t(across_.first[x]) * 4;
      const uint16_t* w = across_.weights.data() + across_.offset[x];
      uint32_t b = 0, g = 0, r = 0;
      for (uint32_t t = 0; t < across_.count[x]; ++t, s += 4) b += w[t] * s[0], g += w[t] * s[1], r += w[t] * s[2];
      constexpr uint32_t kHalf = kOne * kOne / 2, kShift = 22;  // kOne * kOne == 1 << kShift
      dst[0] = uint8_t((b + kHalf) >> kShift);
      dst[1] = uint8_t((g + kHalf) >> kShift);
      dst[2] = uint8_t((r + kHalf) >> kShift);
      dst[3] = 255;  // JPEG pictures are opaque
    }
  }

  Taps across_, down_;
  uint32_t outWidth_ = 0, outHeight_ = 0, decodedWidth_ = 0;
  uint32_t row_ = 0, done_ = 0;
  bool copy_ = false;
  std::vector<std::vector<uint32_t>> sums_;  // the result's open rows, row i in sums_[i % size]
  std::vector<uint8_t>* out_;
};

// ---- PNG ----

struct PngReader {
  SourceReader in;
  bool cut = false;  // the source ended before the decoder had what it read
  int sampler = 0;   // 1: the rows go to the in-order sampler, 2: to the scattering one
  uint32_t rows = 0; // rows the in-order sampler was given
  bool allRows = false;
  std::jmp_buf failed;
};

void PngRead(png_structp png, png_bytep out, png_size_t count) {
  auto* r = static_cast<PngReader*>(png_get_io_ptr(png));
  if (r->in.TakeSome(out, count) != count) {
    r->cut = true;
    png_error(png, "cut short");
  }
}

[[noreturn]] void PngFail(png_structp png, png_const_charp) {
  std::longjmp(static_cast<PngReader*>(png_get_error_ptr(png))->failed, 1);
}

void PngWarn(png_structp, png_const_charp) {}

// The rows of an interlaced picture come in seven passes over the whole
// picture: each pass's texels are shrunk into the result as they come.
HRESULT DecodePngRows(PngReader& reader, png_structp png, png_infop info, uint32_t width, uint32_t height,
                      uint32_t factor, std::vector<uint8_t>& row, ScatterSampler& scatter, BlockSampler& shrink) {
  if (setjmp(reader.failed)) return D3DXERR_INVALIDDATA;
  png_set_read_fn(png, &reader, PngRead);
  // The pixels' data is asked for in small pieces, so that a file cut short
  // gives the rows of all but its last kilobyte.
  png_set_compression_buffer_size(png, 1024);
  png_read_info(png, info);
  if (png_get_image_width(png, info) != width || png_get_image_height(png, info) != height) {
    return D3DXERR_INVALIDDATA;
  }
  png_set_expand(png);
  png_set_strip_16(png);
  png_set_gray_to_rgb(png);
  png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
  png_set_bgr(png);
  const int passes = png_set_interlace_handling(png);
  png_read_update_info(png, info);
  if (png_get_rowbytes(png, info) != size_t(width) * 4) return D3DXERR_INVALIDDATA;
  row.resize(size_t(width) * 4);
  if (passes > 1) {
    // The decoder writes each pass's texels at their places in the row.
    scatter.Start(width, height, factor);
    reader.sampler = 2;
    for (int pass = 0; pass < passes; ++pass) {
      for (uint32_t y = 0; y < height; ++y) {
        png_read_row(png, row.data(), nullptr);
        if (!PNG_ROW_IN_INTERLACE_PASS(y, pass) || scatter.RowWeight(y) == 0) continue;
        scatter.AddRow(y, row.data(), [pass](uint32_t x) { return PNG_COL_IN_INTERLACE_PASS(x, pass) != 0; });
      }
    }
    reader.allRows = true;
    png_read_end(png, nullptr);
    scatter.Finish();
    return S_OK;
  }
  shrink.Start(width, height, factor);
  reader.sampler = 1;
  for (uint32_t y = 0; y < height; ++y) {
    // Every row is decoded (each one's filter needs the row before); only the wanted ones are read.
    png_read_row(png, row.data(), nullptr);
    shrink.AddRow(shrink.Wanted() ? row.data() : nullptr);
    ++reader.rows;
  }
  // The file's end is read too, so that one cut short after its last row is found.
  reader.allRows = true;
  png_read_end(png, nullptr);
  return S_OK;
}

// ---- JPEG ----

struct JpegError {
  jpeg_error_mgr manager;
  std::jmp_buf failed;
};

[[noreturn]] void JpegFail(j_common_ptr info) { std::longjmp(reinterpret_cast<JpegError*>(info->err)->failed, 1); }
void JpegMessage(j_common_ptr) {}

// A picture of several scans (progressive) keeps its coefficients from the
// first scan to the last: the decoder's own store takes 64 of two bytes for
// every block, 72 MB for a camera's 24-megapixel photo, though most of them
// are zero. This store keeps each row of blocks packed (a mask of a block's
// non-zero coefficients, then those alone; a row that would not shrink is
// kept as it is) and unpacks into a window only the rows the decoder works
// on. Once the picture is read and its rows are drawn out, top to bottom, the
// rows above the window are never wanted again and are let go.
// The decoder calls it through its memory manager's virtual block arrays, in
// place of its own, and jumps out through the error manager when memory runs
// short, so no call holds anything that needs destroying when it fails.
class PackedCoefficients {
 public:
  // After jpeg_create_decompress; lives until jpeg_destroy_decompress.
  void Install(jpeg_decompress_struct& jpeg) {
    jpeg.client_data = this;
    original_ = *jpeg.mem;
    jpeg.mem->request_virt_barray = Request;
    jpeg.mem->realize_virt_arrays = Realize;
    jpeg.mem->access_virt_barray = Access;
    jpeg.mem->free_pool = FreePool;
    jpeg.mem->self_destruct = SelfDestruct;
  }

 private:
  struct Array {
    JDIMENSION blocksPerRow = 0, rowCount = 0, maxAccess = 0;
    std::vector<std::vector<uint8_t>> rows;  // packed; empty: all zero
    std::vector<uint8_t> raw;                // per row: kept as it is
    std::vector<JCOEF> window;  // maxAccess rows of blocks
    std::vector<JBLOCKROW> windowRows;
    JDIMENSION first = 0, count = 0;
    bool dirty = false;
  };

  static PackedCoefficients& Of(j_common_ptr info) { return *static_cast<PackedCoefficients*>(info->client_data); }
  [[noreturn]] static void Fail(j_common_ptr info, int code) {
    info->err->msg_code = code;
    info->err->msg_parm.i[0] = 0;
    info->err->error_exit(info);
    std::abort();  // error_exit never returns
  }

  static jvirt_barray_ptr Request(j_common_ptr info, int pool, boolean, JDIMENSION blocksPerRow, JDIMENSION rowCount,
                                  JDIMENSION maxAccess) {
    PackedCoefficients& self = Of(info);
    if (pool != JPOOL_IMAGE) Fail(info, JERR_BAD_POOL_ID);
    Array* array = nullptr;
    try {
      auto made = std::make_unique<Array>();
      made->blocksPerRow = blocksPerRow;
      made->rowCount = rowCount;
      made->maxAccess = std::min(maxAccess, rowCount);
      array = made.get();
      self.arrays_.push_back(std::move(made));
    } catch (const std::bad_alloc&) {
      array = nullptr;
    }
    if (!array) Fail(info, JERR_OUT_OF_MEMORY);
    return reinterpret_cast<jvirt_barray_ptr>(array);
  }

  static void Realize(j_common_ptr info) {
    PackedCoefficients& self = Of(info);
    self.original_.realize_virt_arrays(info);
    bool made = true;
    try {
      size_t widest = 0;
      for (auto& a : self.arrays_) {
        if (!a->window.empty()) continue;
        a->rows.resize(a->rowCount);
        a->raw.assign(a->rowCount, 0);
        a->window.resize(size_t(a->maxAccess) * a->blocksPerRow * DCTSIZE2);
        a->windowRows.resize(a->maxAccess);
        for (JDIMENSION i = 0; i < a->maxAccess; ++i) {
          a->windowRows[i] = reinterpret_cast<JBLOCKROW>(&a->window[size_t(i) * a->blocksPerRow * DCTSIZE2]);
        }
        widest = std::max<size_t>(widest, a->blocksPerRow);
      }
      if (self.scratch_.size() < widest * kMostPackedBlockBytes) self.scratch_.resize(widest * kMostPackedBlockBytes);
    } catch (const std::bad_alloc&) {
      made = false;
    }
    if (!made) Fail(info, JERR_OUT_OF_MEMORY);
  }

  static JBLOCKARRAY Access(j_common_ptr info, jvirt_barray_ptr ptr, JDIMENSION start, JDIMENSION count,
                            boolean writable) {
    PackedCoefficients& self = Of(info);
    Array& a = *reinterpret_cast<Array*>(ptr);
    if (a.window.empty() || count > a.maxAccess || start > a.rowCount || count > a.rowCount - start) {
      Fail(info, JERR_BAD_VIRTUAL_ACCESS);
    }
    if (start < a.first || start + count > a.first + a.count) {
      if (a.dirty && !self.Pack(a)) Fail(info, JERR_OUT_OF_MEMORY);
      a.dirty = false;
      // Drawn out top to bottom once the picture is read: rows above are done with.
      if (!writable && info->is_decompressor && !reinterpret_cast<j_decompress_ptr>(info)->buffered_image) {
        for (JDIMENSION r = 0; r < start; ++r) std::vector<uint8_t>().swap(a.rows[r]);
      }
      a.first = start;
      a.count = std::min(a.maxAccess, a.rowCount - start);
      for (JDIMENSION i = 0; i < a.count; ++i) Unpack(a, a.first + i, a.windowRows[i]);
    }
    if (writable) a.dirty = true;
    return &a.windowRows[start - a.first];
  }

  static void FreePool(j_common_ptr info, int pool) {
    if (pool == JPOOL_IMAGE) Of(info).arrays_.clear();
    Of(info).original_.free_pool(info, pool);
  }

  static void SelfDestruct(j_common_ptr info) {
    PackedCoefficients& self = Of(info);
    self.arrays_.clear();
    self.original_.self_destruct(info);
  }

  // The window's rows back into their packed form; false when memory is short.
  bool Pack(Array& a) {
    const size_t rawBytes = size_t(a.blocksPerRow) * sizeof(JBLOCK);
    try {
      for (JDIMENSION i = 0; i < a.count; ++i) {
        const JBLOCKROW row = a.windowRows[i];
        uint8_t* out = scratch_.data();
        for (JDIMENSION b = 0; b < a.blocksPerRow; ++b) {
          // The mask first, without a branch a coefficient (the compiler
          // compares them many at a time), then the non-zero ones.
          uint64_t mask = 0;
          for (int k = 0; k < DCTSIZE2; ++k) mask |= uint64_t(row[b][k] != 0) << k;
          std::memcpy(out, &mask, sizeof(mask));
          out += sizeof(mask);
          for (; mask != 0; mask &= mask - 1) {
            std::memcpy(out, &row[b][std::countr_zero(mask)], sizeof(JCOEF));
            out += sizeof(JCOEF);
          }
        }
        std::vector<uint8_t>& kept = a.rows[a.first + i];
        const size_t packed = size_t(out - scratch_.data());
        a.raw[a.first + i] = packed >= rawBytes;
        if (packed >= rawBytes) {
          kept.assign(reinterpret_cast<const uint8_t*>(row), reinterpret_cast<const uint8_t*>(row) + rawBytes);
        } else {
          kept.assign(scratch_.data(), out);
          kept.shrink_to_fit();
        }
      }
    } catch (const std::bad_alloc&) {
      return false;
    }
    return true;
  }

  static void Unpack(const Array& a, JDIMENSION r, JBLOCKROW out) {
    const std::vector<uint8_t>& kept = a.rows[r];
    const size_t rawBytes = size_t(a.blocksPerRow) * sizeof(JBLOCK);
    if (kept.empty()) {
      std::memset(out, 0, rawBytes);
      return;
    }
    if (a.raw[r]) {
      std::memcpy(out, kept.data(), rawBytes);
      return;
    }
    std::memset(out, 0, rawBytes);
    const uint8_t* in = kept.data();
    for (JDIMENSION b = 0; b < a.blocksPerRow; ++b) {
      uint64_t mask;
      std::memcpy(&mask, in, sizeof(mask));
      in += sizeof(mask);
      for (; mask != 0; mask &= mask - 1) {
        std::memcpy(&out[b][std::countr_zero(mask)], in, sizeof(JCOEF));
        in += sizeof(JCOEF);
      }
    }
  }

  static constexpr size_t kMostPackedBlockBytes = sizeof(uint64_t) + sizeof(JBLOCK);
  jpeg_memory_mgr original_{};
  std::vector<std::unique_ptr<Array>> arrays_;
  std::vector<uint8_t> scratch_;
};

// A row of C, M, Y, K texels into B, G, R, A in place: each colour is what its
// own ink and the black leave of the light, (255 - ink) * (255 - black) / 255.
void InksToBgra(uint8_t* texels, uint32_t count, bool inverted) {
  for (uint32_t i = 0; i < count; ++i, texels += 4) {
    uint32_t c = texels[0], m = texels[1], y = texels[2], k = texels[3];
    if (!inverted) c = 255 - c, m = 255 - m, y = 255 - y, k = 255 - k;
    // x * k / 255, rounded, without a division.
    auto times = [k](uint32_t x) {
      const uint32_t t = x * k + 128;
      return uint8_t((t + (t >> 8)) >> 8);
    };
    texels[0] = times(y);
    texels[1] = times(m);
    texels[2] = times(c);
    texels[3] = 255;
  }
}

// What decoding a progressive JPEG shrunk by `factor` takes: its
// coefficients, the shrunk picture and the rows it is shrunk through.
uint64_t ProgressiveJpegCost(const jpeg_decompress_struct& jpeg, uint32_t factor) {
  uint64_t blocks = 0;
  for (int i = 0; i < jpeg.num_components; ++i) {
    const jpeg_component_info& c = jpeg.comp_info[i];
    const uint64_t h = uint64_t(std::max(c.h_samp_factor, 1)), v = uint64_t(std::max(c.v_samp_factor, 1));
    blocks += (uint64_t(c.width_in_blocks) + h - 1) / h * h * ((uint64_t(c.height_in_blocks) + v - 1) / v * v);
  }
  const uint32_t decodedWidth = uint32_t((uint64_t(jpeg.image_width) * JpegDecoderEighths(factor) + 7) / 8);
  return blocks * DCTSIZE2 * sizeof(JCOEF) +
         uint64_t(ScaledSide(jpeg.image_width, factor)) * ScaledSide(jpeg.image_height, factor) * 4 +
         AreaSampler::WorkingBytes(jpeg.image_height, factor, JpegDecoderEighths(factor), decodedWidth);
}

// A file's bytes handed to the decoder a piece at a time; at the file's end
// an end marker, as the decoder's own source of bytes in memory gives it.
struct JpegFileSource {
  jpeg_source_mgr manager;
  const PictureSource* source;
  uint64_t at;
  uint8_t* buffer;
  static constexpr size_t kBufferBytes = 1 << 16;

  static void Start(j_decompress_ptr) {}
  static void End(j_decompress_ptr) {}
  static boolean Fill(j_decompress_ptr jpeg) {
    auto* s = reinterpret_cast<JpegFileSource*>(jpeg->src);
    size_t got = s->source->ReadSome(s->at, s->buffer, kBufferBytes);
    s->at += got;
    if (got == 0) {
      s->buffer[0] = 0xFF;
      s->buffer[1] = JPEG_EOI;
      got = 2;
    }
    s->manager.next_input_byte = s->buffer;
    s->manager.bytes_in_buffer = got;
    return TRUE;
  }
  static void Skip(j_decompress_ptr jpeg, long count) {
    auto* s = reinterpret_cast<JpegFileSource*>(jpeg->src);
    if (count <= 0) return;
    if (size_t(count) <= s->manager.bytes_in_buffer) {
      s->manager.next_input_byte += count;
      s->manager.bytes_in_buffer -= size_t(count);
      return;
    }
    s->at += uint64_t(count) - s->manager.bytes_in_buffer;
    s->manager.bytes_in_buffer = 0;
  }
};

HRESULT DecodeJpegRows(jpeg_decompress_struct& jpeg, JpegError& error, const PictureSource& source,
                       JpegFileSource& file, uint32_t width, uint32_t height, uint32_t factor, std::vector<uint8_t>& row,
                       uint32_t* outWidth, uint32_t* outHeight, AreaSampler& shrink, uint64_t* tooCostly) {
  if (setjmp(error.failed)) return D3DXERR_INVALIDDATA;
  if (const uint8_t* memory = source.Memory()) {
    jpeg_mem_src(&jpeg, memory, static_cast<unsigned long>(source.Size()));
  } else {
    jpeg.src = &file.manager;
  }
  if (jpeg_read_header(&jpeg, TRUE) != JPEG_HEADER_OK) return D3DXERR_INVALIDDATA;
  if (jpeg.image_width != width || jpeg.image_height != height) return D3DXERR_INVALIDDATA;
  // A picture of several scans (progressive) keeps all its coefficients in
  // memory, at most 64 of two bytes for each block of each component at full
  // size (each component's blocks rounded up to whole sampling units, as the
  // decoder allocates them), whatever the scale it is decoded at; packed
  // (PackedCoefficients) they mostly take a fraction of that.
  if (jpeg_has_multiple_scans(&jpeg)) {
    const uint64_t cost = ProgressiveJpegCost(jpeg, factor);
    if (cost > kProgressiveDecodeBudgetBytes) {
      *tooCostly = cost;
      return D3DXERR_INVALIDDATA;
    }
  }
  // Four-colour pictures (CMYK, or YCCK which the decoder turns into CMYK)
  // come as ink amounts and are turned into light here. Files with an Adobe
  // marker store them inverted (0 full ink), as that maker's programs write them.
  const bool inks = jpeg.num_components == 4;
  if (!inks && jpeg.num_components != 1 && jpeg.num_components != 3) return D3DXERR_INVALIDDATA;
  if (inks && jpeg.jpeg_color_space != JCS_CMYK && jpeg.jpeg_color_space != JCS_YCCK) return D3DXERR_INVALIDDATA;
  const bool inverted = inks && jpeg.saw_Adobe_marker;
  jpeg.out_color_space = inks ? JCS_CMYK : JCS_EXT_BGRA;
  // The decoder shrinks by eighths itself, at a fraction of the work, to the
  // nearest size at or above the result's; the rest is averaged here.
  const uint32_t eighths = JpegDecoderEighths(factor);
  jpeg.scale_num = eighths;
  jpeg.scale_denom = 8;
  jpeg_start_decompress(&jpeg);
  const uint32_t w = jpeg.output_width, h = jpeg.output_height;
  if (jpeg.output_components != 4 || uint64_t(w) * 8 < uint64_t(width) * eighths ||
      uint64_t(h) * 8 < uint64_t(height) * eighths) {
    return D3DXERR_INVALIDDATA;
  }
  shrink.Start(width, height, factor, eighths, w);
  row.resize(size_t(w) * 4);
  while (jpeg.output_scanline < h) {
    JSAMPROW rows[1] = {row.data()};
    if (jpeg_read_scanlines(&jpeg, rows, 1) != 1) return D3DXERR_INVALIDDATA;
    if (inks) InksToBgra(row.data(), w, inverted);
    shrink.AddRow(row.data());
  }
  jpeg_finish_decompress(&jpeg);
  *outWidth = ScaledSide(width, factor);
  *outHeight = ScaledSide(height, factor);
  return S_OK;
}

// ---- BMP and TGA, row by row ----

uint32_t Le16At(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8; }
uint32_t Le32At(const uint8_t* p) { return Le16At(p) | Le16At(p + 2) << 16; }

// Where a BMP's or TGA's texels lie and how one is read.
struct RowLayout {
  uint32_t width = 0, height = 0;
  uint32_t bits = 0;               // per texel in the file
  bool grey = false;               // a TGA of grey levels
  bool topDown = false;
  bool runs = false;               // TGA run-length packets
  bool bmpRuns = false;            // BMP runs of 8- or 4-bit indices
  bool alphaOrOpaque = false;      // a 32-bit BMP: its alpha, unless every texel's is 0 (then opaque)
  bool palette = false;
  uint32_t colours[256] = {};      // B, G, R, A words
  uint64_t texelsAt = 0;           // where the texels start in the file
  uint64_t available = 0;          // bytes from there to the file's end
  size_t stride = 0;               // between rows of an uncompressed file
};

// The fewest bytes any packets covering `count` texels of `bytes` each take.
uint64_t FewestRunBytes(uint64_t count, uint32_t bytes) { return (count + 127) / 128 * (1 + uint64_t(bytes)); }

// `d` holds the first `headSize` bytes of a file of `n`: the headers and
// colour tables lie in them (a layout whose tables lie further is another's).
RowReading ParseRows(const uint8_t* d, size_t headSize, uint64_t n, const PictureHeader& header, RowLayout* l) {
  l->width = header.info.Width;
  l->height = header.info.Height;
  const uint64_t texelCount = uint64_t(l->width) * l->height;
  if (header.info.ImageFileFormat == D3DXIFF_BMP) {
    if (headSize < 54) return RowReading::OtherLayout;
    const uint32_t headerSize = Le32At(d + 14);
    if (headerSize < 40 || headSize < 14 + size_t(headerSize)) return RowReading::OtherLayout;
    l->bits = Le16At(d + 28);
    const uint32_t compression = Le32At(d + 30);
    l->topDown = int32_t(Le32At(d + 22)) < 0;
    // Runs of 8-bit indices (compression 1) and of 4-bit ones (2), stored from the bottom.
    l->bmpRuns = (compression == 1 && l->bits == 8) || (compression == 2 && l->bits == 4);
    if (l->bmpRuns && l->topDown) return RowReading::OtherLayout;
    // Texels of 16 bits and masks are left to the whole decoding, and so are
    // 32-bit texels under a longer header (which may name their alpha).
    if ((compression != 0 && !l->bmpRuns) || l->bits == 16 || (l->bits == 32 && headerSize != 40)) {
      return RowReading::OtherLayout;
    }
    if (l->bits <= 8) {
      l->palette = true;
      const uint32_t used = Le32At(d + 46), entries = used == 0 || used > (1u << l->bits) ? 1u << l->bits : used;
      const size_t table = 14 + size_t(headerSize);
      if (table + size_t(entries) * 4 > n) return RowReading::TooShort;
      if (table + size_t(entries) * 4 > headSize) return RowReading::OtherLayout;
      for (uint32_t i = 0; i < 256; ++i) l->colours[i] = 0xFF000000u;
      for (uint32_t i = 0; i < entries; ++i) l->colours[i] = (Le32At(d + table + 4 * i) & 0xFFFFFFu) | 0xFF000000u;
    }
    l->alphaOrOpaque = l->bits == 32;
    const uint64_t offset = Le32At(d + 10);
    l->stride = (size_t(l->width) * l->bits + 31) / 32 * 4;
    if (offset > n) return RowReading::TooShort;
    l->texelsAt = offset;
    l->available = n - offset;
    if (l->bmpRuns) {
      // Every two rows take at least an end of line.
      l->runs = true;
      return l->available < 2 ? RowReading::TooShort : RowReading::Readable;
    }
    if (l->available / l->stride < l->height) return RowReading::TooShort;
    return RowReading::Readable;
  }
  if (header.info.ImageFileFormat != D3DXIFF_TGA || headSize < 18) return RowReading::OtherLayout;
  const uint8_t idLength = d[0], mapType = d[1], type = d[2], mapBits = d[7], descriptor = d[17];
  l->bits = d[16];
  const uint32_t mapFirst = Le16At(d + 3), mapLength = Le16At(d + 5);
  l->runs = type >= 9;
  l->grey = type == 3 || type == 11;
  l->topDown = (descriptor & 0x20) != 0;
  const bool mapped = type == 1 || type == 9;
  // Rows stored right to left are not read by the whole decoding either.
  if ((descriptor & 0x10) != 0) return RowReading::OtherLayout;
  if (mapped ? l->bits != 8 || mapType != 1 || mapFirst != 0 || mapLength > 256 || (mapBits != 24 && mapBits != 32)
             : l->grey ? l->bits != 8 : l->bits != 24 && l->bits != 32) {
    return RowReading::OtherLayout;
  }
  size_t pos = 18 + size_t(idLength);
  if (mapType == 1) {
    const size_t entryBytes = (size_t(mapBits) + 7) / 8;
    if (pos + size_t(mapLength) * entryBytes > n) return RowReading::TooShort;
    if (mapped) {
      if (pos + size_t(mapLength) * entryBytes > headSize) return RowReading::OtherLayout;
      l->palette = true;
      for (uint32_t i = 0; i < 256; ++i) l->colours[i] = 0xFF000000u;
      // Opaque, but for the last entry whose alpha is under half: that one is
      // transparent (the whole decoding's colour key).
      int key = -1;
      for (uint32_t i = 0; i < mapLength; ++i) {
        const uint8_t* e = d + pos + i * entryBytes;
        l->colours[i] = uint32_t(e[0]) | uint32_t(e[1]) << 8 | uint32_t(e[2]) << 16 | 0xFF000000u;
        if (mapBits == 32 && e[3] < 128) key = int(i);
      }
      if (key >= 0) l->colours[key] &= 0x00FFFFFFu;
    }
    pos += size_t(mapLength) * entryBytes;
  }
  if (pos > n) return RowReading::TooShort;
  l->texelsAt = pos;
  l->available = n - pos;
  const uint32_t bytes = l->bits / 8;
  l->stride = size_t(l->width) * bytes;
  if (l->runs ? FewestRunBytes(texelCount, bytes) > l->available : l->available / l->stride < l->height) {
    return RowReading::TooShort;
  }
  return RowReading::Readable;
}

// A row of the file's texels into B, G, R, A texels.
void RowToBgra(const RowLayout& l, const uint8_t* in, bool opaque, uint8_t* out) {
  const uint32_t w = l.width;
  if (l.palette) {
    for (uint32_t x = 0; x < w; ++x, out += 4) {
      uint32_t index;
      if (l.bits == 8 || l.bmpRuns) {
        index = in[x];  // runs are read into one index a byte
      } else {
        const uint32_t bit = x * l.bits;
        index = (in[bit / 8] >> (8 - l.bits - bit % 8)) & ((1u << l.bits) - 1);
      }
      std::memcpy(out, &l.colours[index], 4);
    }
  } else if (l.grey) {
    for (uint32_t x = 0; x < w; ++x, out += 4) out[0] = out[1] = out[2] = in[x], out[3] = 255;
  } else if (l.bits == 24) {
    for (uint32_t x = 0; x < w; ++x, out += 4, in += 3) out[0] = in[0], out[1] = in[1], out[2] = in[2], out[3] = 255;
  } else {
    std::memcpy(out, in, size_t(w) * 4);
    if (opaque) {
      for (uint32_t x = 0; x < w; ++x) out[size_t(x) * 4 + 3] = 255;
    }
  }
}

// Texels from TGA packets, as many as asked at a time; false when they end early.
class RunReader {
 public:
  RunReader(SourceReader& in, uint32_t bytes) : in_(in), bytes_(bytes) {}

  bool Read(uint8_t* out, uint32_t count) {
    while (count > 0) {
      if (left_ == 0) {
        const uint8_t* packet = in_.Take(1);
        if (!packet) return false;
        left_ = (*packet & 0x7Fu) + 1;
        repeat_ = (*packet & 0x80u) != 0;
        if (repeat_) {
          const uint8_t* texel = in_.Take(bytes_);
          if (!texel) return false;
          std::memcpy(texel_, texel, bytes_);
        }
      }
      const uint32_t take = std::min(left_, count);
      if (repeat_) {
        for (uint32_t i = 0; i < take; ++i, out += bytes_) std::memcpy(out, texel_, bytes_);
      } else {
        const uint8_t* texels = in_.Take(size_t(take) * bytes_);
        if (!texels) return false;
        std::memcpy(out, texels, size_t(take) * bytes_);
        out += size_t(take) * bytes_;
      }
      left_ -= take;
      count -= take;
    }
    return true;
  }

 private:
  SourceReader& in_;
  uint32_t bytes_;
  uint32_t left_ = 0;
  bool repeat_ = false;
  uint8_t texel_[4] = {};
};

// Rows of a BMP's runs of indices, from the bottom row up, one index a byte;
// texels the runs pass over (a jump, a row's end, the picture's end) are index 0.
class BmpRunReader {
 public:
  BmpRunReader(SourceReader& in, uint32_t width, bool fourBits) : in_(in), width_(width), four_(fourBits) {}

  // The next row into `out` (width bytes); false when the runs end early.
  bool Read(uint8_t* out) {
    if (skip_ > 0 || ended_) {
      // A row a jump or the picture's end passed over.
      if (skip_ > 0) --skip_;
      std::memset(out, 0, width_);
      return true;
    }
    std::memset(out, 0, width_);
    uint32_t x = carry_;
    carry_ = 0;
    for (;;) {
      const uint8_t* pair = in_.Take(2);
      if (!pair) return false;
      const uint32_t count = pair[0], value = pair[1];
      if (count > 0) {
        for (uint32_t i = 0; i < count; ++i, ++x) {
          if (x < width_) out[x] = uint8_t(four_ ? (i % 2 == 0 ? value >> 4 : value & 15) : value);
        }
      } else if (value == 0) {  // the row's end
        return true;
      } else if (value == 1) {  // the picture's end
        ended_ = true;
        return true;
      } else if (value == 2) {  // a jump right and up, rows passed over left as they are
        const uint8_t* jump = in_.Take(2);
        if (!jump) return false;
        x += jump[0];
        if (jump[1] > 0) {
          skip_ = jump[1] - 1u;
          carry_ = x;
          return true;
        }
      } else {  // texels as they are, padded to a whole number of pairs of bytes
        const size_t bytes = four_ ? (value + 1) / 2 : value;
        const uint8_t* texels = in_.Take(bytes + (bytes & 1));
        if (!texels) return false;
        for (uint32_t i = 0; i < value; ++i, ++x) {
          if (x < width_) out[x] = uint8_t(four_ ? (i % 2 == 0 ? texels[i / 2] >> 4 : texels[i / 2] & 15) : texels[i]);
        }
      }
    }
  }

 private:
  SourceReader& in_;
  uint32_t width_;
  bool four_;
  uint32_t skip_ = 0, carry_ = 0;
  bool ended_ = false;
};

HRESULT DecodeRows(const PictureSource& source, const RowLayout& l, uint32_t factor, std::vector<uint8_t>& raw,
                   std::vector<uint8_t>& row, BlockSampler& shrink, std::vector<uint8_t>& result) {
  const uint32_t w = l.width, h = l.height, bytes = std::max<uint32_t>(1, l.bits / 8);
  const size_t rowBytes = (size_t(w) * l.bits + 7) / 8;
  raw.resize(l.runs ? size_t(w) * bytes : rowBytes);
  // A 32-bit BMP whose every alpha is 0 is opaque (the other decoder's rule).
  bool opaque = false;
  if (l.alphaOrOpaque) {
    opaque = true;
    SourceReader all(source, l.texelsAt);
    for (uint32_t y = 0; y < h && opaque; ++y) {
      if (all.TakeSome(raw.data(), rowBytes) != rowBytes || !all.Skip(l.stride - rowBytes)) {
        if (y + 1 < h) return D3DXERR_INVALIDDATA;
      }
      for (uint32_t x = 0; x < w; ++x) {
        if (raw[size_t(x) * 4 + 3] != 0) {
          opaque = false;
          break;
        }
      }
    }
  }
  row.resize(size_t(w) * 4);
  // Runs come in the file's order: a picture stored from its bottom is
  // shrunk from the bottom and turned over at the end.
  const bool fileOrder = l.runs && !l.topDown;
  shrink.Start(w, h, factor);
  SourceReader in(source, l.texelsAt);
  RunReader runs(in, bytes);
  BmpRunReader bmpRuns(in, w, l.bits == 4);
  for (uint32_t y = 0; y < h; ++y) {
    if (l.bmpRuns) {
      if (!bmpRuns.Read(raw.data())) return D3DXERR_INVALIDDATA;
    } else if (l.runs) {
      if (!runs.Read(raw.data(), w)) return D3DXERR_INVALIDDATA;
    } else if (shrink.Wanted()) {
      // Only the rows the result needs are read.
      const uint64_t at = l.texelsAt + uint64_t(l.topDown ? y : h - 1 - y) * l.stride;
      if (!source.ReadAt(at, raw.data(), rowBytes)) return D3DXERR_INVALIDDATA;
    }
    if (!shrink.Wanted()) {
      shrink.AddRow(nullptr);
      continue;
    }
    RowToBgra(l, raw.data(), opaque, row.data());
    shrink.AddRow(row.data());
  }
  if (fileOrder) {
    const uint32_t ow = ScaledSide(w, factor), oh = ScaledSide(h, factor);
    for (uint32_t a = 0, b = oh - 1; a < b; ++a, --b) {
      std::swap_ranges(result.begin() + long(size_t(a) * ow * 4), result.begin() + long(size_t(a + 1) * ow * 4),
                       result.begin() + long(size_t(b) * ow * 4));
    }
  }
  return S_OK;
}

}  // namespace

uint32_t ScaledSide(uint32_t side, uint32_t factor) { return (side + factor - 1) / factor; }

uint32_t JpegDecoderEighths(uint32_t factor) { return factor >= 8 ? 1 : (8 + factor - 1) / factor; }

uint32_t ShrinkFactor(uint32_t width, uint32_t height, uint32_t largestSide) {
  const uint32_t side = std::max(width, height);
  if (largestSide == 0 || side <= largestSide) return 1;
  return (side + largestSide - 1) / largestSide;
}

HRESULT DecodePngScaled(const PictureSource& source, uint32_t width, uint32_t height, uint32_t factor,
                        DecodedPicture* out, bool* cut) {
  *cut = false;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (!png) return E_OUTOFMEMORY;
  png_infop info = png_create_info_struct(png);
  if (!info) {
    png_destroy_read_struct(&png, nullptr, nullptr);
    return E_OUTOFMEMORY;
  }
  PngReader reader{SourceReader(source), false, 0, 0, false, {}};
  png_set_error_fn(png, &reader, PngFail, PngWarn);
  // The buffers live outside the part a failure jumps out of.
  std::vector<uint8_t> row;
  out->faces.resize(1);
  BlockSampler shrink(&out->faces[0]);
  ScatterSampler scatter(&out->faces[0]);
  HRESULT hr = E_OUTOFMEMORY;
  try {
    hr = DecodePngRows(reader, png, info, width, height, factor, row, scatter, shrink);
  } catch (const std::bad_alloc&) {
    hr = E_OUTOFMEMORY;
  }
  png_destroy_read_struct(&png, &info, nullptr);
  *cut = reader.cut;
  if (hr == D3DXERR_INVALIDDATA && (reader.allRows || (reader.cut && reader.sampler != 0))) {
    // Rows that were decoded are shown; those a cut file lacks stay transparent black.
    hr = HrGuard([&] {
      if (reader.sampler == 2) scatter.Finish();
      if (reader.sampler != 1 || reader.allRows) return;
      std::fill(row.begin(), row.end(), 0);
      for (uint32_t y = reader.rows; y < height; ++y) shrink.AddRow(shrink.Wanted() ? row.data() : nullptr);
    });
  }
  if (SUCCEEDED(hr)) {
    out->width = ScaledSide(width, factor);
    out->height = ScaledSide(height, factor);
  }
  return hr;
}

HRESULT DecodePngScaled(const uint8_t* data, size_t size, uint32_t width, uint32_t height, uint32_t factor,
                        DecodedPicture* out) {
  bool cut = false;
  return DecodePngScaled(PictureSource(data, size), width, height, factor, out, &cut);
}

HRESULT DecodeJpegScaled(const PictureSource& source, uint32_t width, uint32_t height, uint32_t factor,
                         DecodedPicture* out, uint64_t* tooCostly) {
  *tooCostly = 0;
  jpeg_decompress_struct jpeg{};
  JpegError error{};
  jpeg.err = jpeg_std_error(&error.manager);
  error.manager.error_exit = JpegFail;
  error.manager.output_message = JpegMessage;
  jpeg_create_decompress(&jpeg);
  PackedCoefficients coefficients;
  coefficients.Install(jpeg);
  std::vector<uint8_t> row, buffer;
  JpegFileSource file{};
  if (!source.Memory()) {
    try {
      buffer.resize(JpegFileSource::kBufferBytes);
    } catch (const std::bad_alloc&) {
      jpeg_destroy_decompress(&jpeg);
      return E_OUTOFMEMORY;
    }
    file.manager.init_source = JpegFileSource::Start;
    file.manager.fill_input_buffer = JpegFileSource::Fill;
    file.manager.skip_input_data = JpegFileSource::Skip;
    file.manager.resync_to_restart = jpeg_resync_to_restart;
    file.manager.term_source = JpegFileSource::End;
    file.source = &source;
    file.buffer = buffer.data();
  }
  out->faces.resize(1);
  AreaSampler shrink(&out->faces[0]);
  HRESULT hr = E_OUTOFMEMORY;
  try {
    hr = DecodeJpegRows(jpeg, error, source, file, width, height, factor, row, &out->width, &out->height, shrink,
                        tooCostly);
  } catch (const std::bad_alloc&) {
    hr = E_OUTOFMEMORY;
  }
  jpeg_destroy_decompress(&jpeg);
  return hr;
}

HRESULT DecodeJpegScaled(const uint8_t* data, size_t size, uint32_t width, uint32_t height, uint32_t factor,
                         DecodedPicture* out, uint64_t* tooCostly) {
  return DecodeJpegScaled(PictureSource(data, size), width, height, factor, out, tooCostly);
}

namespace {

// The first bytes of a source: a BMP's or TGA's headers and colour tables.
std::vector<uint8_t> HeadOf(const PictureSource& source) {
  std::vector<uint8_t> head(size_t(std::min<uint64_t>(source.Size(), SourceReader::kWindow)));
  head.resize(source.ReadSome(0, head.data(), head.size()));
  return head;
}

}  // namespace

RowReading CheckRowReading(const PictureSource& source, const PictureHeader& header) {
  if (source.Size() < 18) return RowReading::OtherLayout;
  const std::vector<uint8_t> head = HeadOf(source);
  RowLayout layout;
  return ParseRows(head.data(), head.size(), source.Size(), header, &layout);
}

RowReading CheckRowReading(const uint8_t* data, size_t size, const PictureHeader& header) {
  if (!data) return RowReading::OtherLayout;
  return CheckRowReading(PictureSource(data, size), header);
}

HRESULT DecodeRowsScaled(const PictureSource& source, const PictureHeader& header, uint32_t factor,
                         DecodedPicture* out) {
  return HrGuard([&]() -> HRESULT {
    RowLayout layout;
    {
      const std::vector<uint8_t> head = HeadOf(source);
      if (source.Size() < 18 ||
          ParseRows(head.data(), head.size(), source.Size(), header, &layout) != RowReading::Readable) {
        return D3DXERR_INVALIDDATA;
      }
    }
    out->faces.resize(1);
    std::vector<uint8_t> raw, row;
    BlockSampler shrink(&out->faces[0]);
    const HRESULT hr = DecodeRows(source, layout, factor, raw, row, shrink, out->faces[0]);
    if (FAILED(hr)) return hr;
    out->header = header;
    out->width = ScaledSide(layout.width, factor);
    out->height = ScaledSide(layout.height, factor);
    return S_OK;
  });
}

HRESULT DecodeRowsScaled(const uint8_t* data, size_t size, const PictureHeader& header, uint32_t factor,
                         DecodedPicture* out) {
  if (!data) return D3DXERR_INVALIDDATA;
  return DecodeRowsScaled(PictureSource(data, size), header, factor, out);
}

}  // namespace platform::gfx
