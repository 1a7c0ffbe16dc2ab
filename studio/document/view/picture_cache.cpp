#include "studio/document/view/picture_cache.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <memory>
#include <utility>
#include <vector>

#include "platform/core/text.h"
#include "platform/gfx/pictures/picture_loader.h"
#include "scene_model/embedded_data_map.h"
#include "scene_model/object_record.h"
#include "scene_model/path_text_helpers.h"
#include "scene_model/value_names_records.h"

using namespace scene_model;

namespace studio::document {

namespace {

// Variants kept per picture: beyond either bound they are all made again as
// they are asked for.
constexpr size_t kMaxVariants = 64;
constexpr size_t kMaxVariantPixels = size_t(4) << 20;
// Halvings stop at a picture this small.
constexpr int kMaxLevel = 12;

class FileDescriptor {
 public:
  explicit FileDescriptor(int fd) : fd_(fd) {}
  ~FileDescriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  int get() const { return fd_; }
  int release() { return std::exchange(fd_, -1); }

 private:
  int fd_;
};

// Opens a regular file of at most kMaxPictureFileBytes, to be read as it is
// decoded. The open does not wait for a writer (a pipe) or a device; anything
// that is not a regular file is refused before a byte is read.
HRESULT OpenRegularFile(const std::string& path, platform::gfx::PictureSource* out) {
  FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (fd.get() < 0) return HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND);
  struct stat st {};
  if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) return E_INVALIDARG;
  if (st.st_size < 0 || uint64_t(st.st_size) > kMaxPictureFileBytes) return E_INVALIDARG;
  *out = platform::gfx::PictureSource::Adopt(fd.release(), uint64_t(st.st_size));
  return S_OK;
}

// The largest side a picture is decoded at for a surface of about `budget`
// pixels: the smallest the decoders can give at or above what the reduction
// to the budget keeps (the largest whole factor that leaves that much), so
// that no more is decoded, and held beside a large photo's coefficients, than
// is shown.
uint32_t DecodedSideFor(const platform::gfx::PictureSource& source, uint32_t budget) {
  platform::gfx::PictureHeader header;
  if (FAILED(platform::gfx::ReadPictureHeaderSaid(source, &header, std::nullopt))) {
    return platform::gfx::kLargestDecodedSide;
  }
  const uint64_t w = header.info.Width, h = header.info.Height;
  if (w * h <= budget || budget == 0) return platform::gfx::kLargestDecodedSide;
  const uint64_t factor = std::max<uint64_t>(1, uint64_t(std::sqrt(double(w * h) / double(budget))));
  const uint64_t side = std::max(w, h);
  return uint32_t(std::min<uint64_t>(platform::gfx::kLargestDecodedSide, (side + factor - 1) / factor));
}

// The decoded texels (B, G, R, A in memory, as a premultiplied ARGB pixel
// is when opaque) become the surface's own pixels, premultiplied in place.
SurfacePtr SurfaceFromDecoded(platform::gfx::DecodedPicture&& picture) {
  const size_t count = size_t(picture.width) * picture.height;
  if (picture.faces.front().size() != count * 4 ||
      cairo_format_stride_for_width(CAIRO_FORMAT_ARGB32, int(picture.width)) != int(picture.width) * 4)
    return nullptr;
  auto texels = std::make_unique<std::vector<uint8_t>>(std::move(picture.faces.front()));
  uint8_t* in = texels->data();
  for (size_t i = 0; i < count; ++i, in += 4) {
    const uint32_t a = in[3];
    if (a == 255) continue;
    in[0] = uint8_t((in[0] * a + 127) / 255);
    in[1] = uint8_t((in[1] * a + 127) / 255);
    in[2] = uint8_t((in[2] * a + 127) / 255);
  }
  SurfacePtr surface(cairo_image_surface_create_for_data(texels->data(), CAIRO_FORMAT_ARGB32, int(picture.width),
                                                         int(picture.height), int(picture.width) * 4));
  if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS) return nullptr;
  static cairo_user_data_key_t kTexels;
  if (cairo_surface_set_user_data(surface.get(), &kTexels, texels.get(),
                                  [](void* held) { delete static_cast<std::vector<uint8_t>*>(held); }) !=
      CAIRO_STATUS_SUCCESS)
    return nullptr;
  texels.release();
  return surface;
}

// The pixels of an ARGB image, row by row, to be read or written directly.
struct PixelRows {
  unsigned char* data;
  int stride;
  uint32_t* Row(int y) const { return reinterpret_cast<uint32_t*>(data + size_t(y) * size_t(stride)); }
};
PixelRows RowsOf(cairo_surface_t* image) {
  cairo_surface_flush(image);
  return {cairo_image_surface_get_data(image), cairo_image_surface_get_stride(image)};
}

// The picture at half its size, each side rounded up: every pixel the mean
// of the two by two it stands for (the last row or column counted twice
// where a side is odd), premultiplied as the picture is.
SurfacePtr Halve(cairo_surface_t* picture) {
  const int w = cairo_image_surface_get_width(picture), h = cairo_image_surface_get_height(picture);
  const int hw = (w + 1) / 2, hh = (h + 1) / 2;
  SurfacePtr out(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, hw, hh));
  if (cairo_surface_status(out.get()) != CAIRO_STATUS_SUCCESS) return nullptr;
  const PixelRows from = RowsOf(picture), to = RowsOf(out.get());
  for (int y = 0; y < hh; ++y) {
    const uint32_t* r0 = from.Row(2 * y);
    const uint32_t* r1 = from.Row(std::min(2 * y + 1, h - 1));
    uint32_t* row = to.Row(y);
    for (int x = 0; x < hw; ++x) {
      const int x0 = 2 * x, x1 = std::min(2 * x + 1, w - 1);
      const uint32_t a = r0[x0], b = r0[x1], c = r1[x0], d = r1[x1];
      // Two channels at a time: each sum of four bytes fits in its 16 bits.
      const uint32_t rb = (a & 0xFF00FFu) + (b & 0xFF00FFu) + (c & 0xFF00FFu) + (d & 0xFF00FFu) + 0x20002u;
      const uint32_t ag = ((a >> 8) & 0xFF00FFu) + ((b >> 8) & 0xFF00FFu) + ((c >> 8) & 0xFF00FFu) +
                          ((d >> 8) & 0xFF00FFu) + 0x20002u;
      row[x] = ((rb >> 2) & 0xFF00FFu) | (((ag >> 2) & 0xFF00FFu) << 8);
    }
  }
  cairo_surface_mark_dirty(out.get());
  return out;
}

// A copy of the picture with every colour channel multiplied by the tint,
// every channel by the alpha (0xAARRGGBB), and mirrored copies beside it for
// the wrap modes that mirror one axis only (a repeating pattern of the doubled
// picture then mirrors every other copy): each pixel read and written once.
SurfacePtr MakeVariant(cairo_surface_t* picture, uint32_t argb, PictureWrap wrap) {
  const int w = cairo_image_surface_get_width(picture);
  const int h = cairo_image_surface_get_height(picture);
  const int copiesX = wrap == PictureWrap::FlipX ? 2 : 1;
  const int copiesY = wrap == PictureWrap::FlipY ? 2 : 1;
  SurfacePtr out(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w * copiesX, h * copiesY));
  if (cairo_surface_status(out.get()) != CAIRO_STATUS_SUCCESS) return nullptr;
  const PixelRows from = RowsOf(picture), to = RowsOf(out.get());
  // c * t / 255, then times the alpha rounded, for every byte c: a table per
  // channel (the alpha's own multiplier is 255).
  uint8_t tint[4][256];
  const uint32_t alpha = argb >> 24;
  for (int channel = 0; channel < 4; ++channel) {
    const uint32_t t = channel == 3 ? 255 : (argb >> (8 * channel)) & 0xFF;
    for (uint32_t c = 0; c < 256; ++c) tint[channel][c] = uint8_t((c * t / 255 * alpha + 127) / 255);
  }
  const bool plain = argb == 0xFFFFFFFFu;
  for (int y = 0; y < h * copiesY; ++y) {
    const uint32_t* src = from.Row(y < h ? y : 2 * h - 1 - y);
    uint32_t* row = to.Row(y);
    if (plain) {
      std::copy_n(src, w, row);
    } else {
      for (int x = 0; x < w; ++x) {
        const uint32_t p = src[x];
        row[x] = uint32_t(tint[3][p >> 24]) << 24 | uint32_t(tint[2][(p >> 16) & 0xFF]) << 16 |
                 uint32_t(tint[1][(p >> 8) & 0xFF]) << 8 | tint[0][p & 0xFF];
      }
    }
    if (copiesX == 2) std::reverse_copy(row, row + w, row + w);
  }
  cairo_surface_mark_dirty(out.get());
  return out;
}

// The decoded picture as a surface of at most about `budget` pixels, its aspect kept.
HRESULT ReduceToBudget(platform::gfx::DecodedPicture decoded, uint32_t budget, SurfacePtr* out) {
  if (decoded.faces.empty() || decoded.width == 0 || decoded.height == 0) return E_FAIL;
  SurfacePtr full = SurfaceFromDecoded(std::move(decoded));
  decoded = {};
  if (!full) return E_OUTOFMEMORY;
  const uint32_t w = uint32_t(cairo_image_surface_get_width(full.get()));
  const uint32_t h = uint32_t(cairo_image_surface_get_height(full.get()));
  // The area in 64 bits: a 65536 x 65536 picture must not wrap to 0.
  if (uint64_t(budget) >= uint64_t(w) * h) {
    *out = std::move(full);
    return S_OK;
  }
  const float f = std::sqrt(float(uint64_t(w) * h) / float(budget));
  const int w2 = std::max(1, int(float(w) / f)), h2 = std::max(1, int(float(h) / f));
  SurfacePtr small(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w2, h2));
  if (cairo_surface_status(small.get()) != CAIRO_STATUS_SUCCESS) return E_OUTOFMEMORY;
  ContextPtr cr(cairo_create(small.get()));
  cairo_scale(cr.get(), double(w2) / w, double(h2) / h);
  cairo_set_source_surface(cr.get(), full.get(), 0, 0);
  cairo_pattern_set_filter(cairo_get_source(cr.get()), CAIRO_FILTER_GOOD);
  cairo_paint(cr.get());
  cr.reset();
  *out = std::move(small);
  return S_OK;
}

}  // namespace

uint32_t PictureBudgetFromSetting(std::optional<uint32_t> stored) {
  if (!stored) return kDefaultPictureBudget;
  return *stored <= kMinimumPictureBudget ? kMinimumPictureBudget : *stored;
}

PictureWrap WrapFromTiling(uint8_t x, uint8_t y) {
  const bool mirrorX = x == 2 || x == 3, mirrorY = y == 2 || y == 3;
  if (x == 0 && y == 0) return PictureWrap::Clamp;
  if (mirrorX) return mirrorY ? PictureWrap::FlipXY : PictureWrap::FlipX;
  return mirrorY ? PictureWrap::FlipY : PictureWrap::Tile;
}

HRESULT LoadPictureFile(const std::string& utf8Path, uint32_t budget, SurfacePtr* out) {
  if (!out) return E_POINTER;
  out->reset();
  return HrGuard(
      [&]() -> HRESULT {
        platform::gfx::PictureSource source(nullptr, 0);
        HRESULT hr = OpenRegularFile(utf8Path, &source);
        if (FAILED(hr)) return hr;
        platform::gfx::DecodedPicture decoded;
        hr = platform::gfx::DecodePicture(source, &decoded, DecodedSideFor(source, budget), utf8Path);
        if (FAILED(hr)) return hr;
        return ReduceToBudget(std::move(decoded), budget, out);
      },
      E_OUTOFMEMORY);
}

HRESULT LoadPictureBytes(const uint8_t* bytes, size_t size, uint32_t budget, SurfacePtr* out, std::string_view name) {
  if (!out) return E_POINTER;
  out->reset();
  if (!bytes || size == 0) return E_INVALIDARG;
  return HrGuard(
      [&]() -> HRESULT {
        platform::gfx::DecodedPicture decoded;
        const platform::gfx::PictureSource source(bytes, size);
        const HRESULT hr = platform::gfx::DecodePicture(source, &decoded, DecodedSideFor(source, budget), name);
        if (FAILED(hr)) return hr;
        return ReduceToBudget(std::move(decoded), budget, out);
      },
      E_OUTOFMEMORY);
}

std::u16string PicturePathOf(const CdxDataObject& object, const std::u16string& galleryFolder) {
  uint16_t kind = 0;
  std::u16string text;
  if (object.GetMaterialPicture(kOwnMaterialKey, &kind, nullptr, &text) != S_OK) return {};
  if (kind != uint16_t(SourceKind::File) || text.empty()) return {};
  const size_t folderLength = galleryFolder.size();
  if (GalleryPathFromPlaceholder(text, galleryFolder)) {
    // The stored rest of a gallery path keeps the separators it was written with.
    for (size_t i = folderLength; i < text.size(); ++i)
      if (text[i] == u'\\') text[i] = u'/';
  }
  return text;
}

PictureSource PictureSourceOf(const CdxDataObject& object, const std::u16string& galleryFolder) {
  uint16_t kind = 0;
  std::u16string name;
  if (object.GetMaterialPicture(kOwnMaterialKey, &kind, nullptr, &name) != S_OK) return {};
  if (kind == uint16_t(SourceKind::File)) return {PicturePathOf(object, galleryFolder), nullptr};
  if (kind != uint16_t(SourceKind::Embedded) || name.empty()) return {};
  // The bytes of the document the object belongs to, as the player reads them.
  const EmbeddedDataEntry* entry = object.ownMaterial.Picture().FindEmbeddedData();
  if (!entry || !entry->HoldsData()) return {};
  return {std::u16string(1, u'\0') + name, entry};
}

PictureCache::FileSignature PictureCache::SignatureOf(const std::string& utf8Path) {
  FileSignature s;
  struct stat st {};
  if (::stat(utf8Path.c_str(), &st) != 0) return s;
  s.exists = true;
  s.device = st.st_dev;
  s.inode = st.st_ino;
  s.size = st.st_size;
  s.mtimeNs = int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
  return s;
}

void PictureCache::Load(const std::u16string& path) {
  if (path.empty()) return;
  auto it = entries_.find(path);
  if (it != entries_.end() && it->second.picture) return;
  const std::string utf8 = platform::Utf16ToUtf8(path);
  const FileSignature now = SignatureOf(utf8);
  // A file that failed and has not changed since is not read again.
  if (it != entries_.end() && now.exists && it->second.failedFile == now) return;
  Entry& entry = entries_[path];
  ++fileReads_;
  SurfacePtr picture;
  if (SUCCEEDED(LoadPictureFile(utf8, budget_, &picture))) {
    entry.picture = std::move(picture);
    entry.failedFile = {};
  } else {
    entry.failedFile = now;
  }
  entry.variants.clear();
  entry.variantPixels = 0;
  entry.halvings.clear();
}

void PictureCache::Load(const PictureSource& source) {
  if (!source.embedded) {
    Load(source.key);
    return;
  }
  if (source.key.empty() || !source.embedded->HoldsData()) return;
  Entry& entry = entries_[source.key];
  // The same bytes are decoded once, also when they are no picture.
  if (entry.embeddedBytes == source.embedded->data) return;
  ++fileReads_;
  SurfacePtr picture;
  // The log names an embedded picture by its name in the document.
  const size_t nul = source.key.find(u'\0');
  const std::string name = platform::Utf16ToUtf8(nul == std::u16string::npos ? source.key : source.key.substr(nul + 1));
  LoadPictureBytes(source.embedded->Bytes(), source.embedded->data->size(), budget_, &picture, name);
  entry.picture = std::move(picture);
  entry.embeddedBytes = source.embedded->data;
  entry.failedFile = {};
  entry.variants.clear();
  entry.variantPixels = 0;
  entry.halvings.clear();
}

cairo_surface_t* PictureCache::Use(const std::u16string& path) {
  std::lock_guard<std::mutex> lock(drawing_);
  auto it = entries_.find(path);
  if (it == entries_.end()) return nullptr;
  // An entry whose load failed still counts as used, so the next paint keeps
  // its memory of the failure instead of reading the file again.
  ++it->second.uses;
  return it->second.picture.get();
}

cairo_surface_t* PictureCache::Variant(const std::u16string& path, uint32_t rgb, PictureWrap wrap, int level,
                                       uint8_t alpha) {
  std::lock_guard<std::mutex> lock(drawing_);
  return VariantLocked(path, rgb, wrap, level, alpha);
}

SurfacePtr PictureCache::DrawnVariant(const std::u16string& path, uint32_t rgb, PictureWrap wrap, int level,
                                      uint8_t alpha) {
  static const cairo_user_data_key_t kHeld{};
  std::lock_guard<std::mutex> lock(drawing_);
  cairo_surface_t* variant = VariantLocked(path, rgb, wrap, level, alpha);
  if (!variant) return nullptr;
  SurfacePtr own(cairo_image_surface_create_for_data(
      cairo_image_surface_get_data(variant), cairo_image_surface_get_format(variant),
      cairo_image_surface_get_width(variant), cairo_image_surface_get_height(variant),
      cairo_image_surface_get_stride(variant)));
  if (cairo_surface_status(own.get()) != CAIRO_STATUS_SUCCESS) return nullptr;
  // The variant may leave the cache (too many made) while this image draws.
  if (cairo_surface_set_user_data(own.get(), &kHeld, cairo_surface_reference(variant),
                                  [](void* held) { cairo_surface_destroy(static_cast<cairo_surface_t*>(held)); }) !=
      CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(variant);
    return nullptr;
  }
  return own;
}

cairo_surface_t* PictureCache::VariantLocked(const std::u16string& path, uint32_t rgb, PictureWrap wrap, int level,
                                             uint8_t alpha) {
  auto it = entries_.find(path);
  if (it == entries_.end() || !it->second.picture) return nullptr;
  Entry& entry = it->second;
  level = std::clamp(level, 0, kMaxLevel);
  cairo_surface_t* source = entry.picture.get();
  for (int l = 1; l <= level; ++l) {
    if (cairo_image_surface_get_width(source) <= 1 && cairo_image_surface_get_height(source) <= 1) {
      level = l - 1;
      break;
    }
    if (entry.halvings.size() < size_t(l)) {
      SurfacePtr half = Halve(source);
      if (!half) return nullptr;
      entry.halvings.push_back(std::move(half));
    }
    source = entry.halvings[size_t(l - 1)].get();
  }
  const uint32_t argb = uint32_t(alpha) << 24 | (rgb & 0xFFFFFF);
  // Plain opaque pictures that repeat or stop at both axes alike need no copy.
  if (argb == 0xFFFFFFFFu && wrap != PictureWrap::FlipX && wrap != PictureWrap::FlipY) return source;
  const auto key = std::make_tuple(argb, wrap, level);
  auto found = entry.variants.find(key);
  if (found != entry.variants.end()) return found->second.get();
  SurfacePtr made = MakeVariant(source, argb, wrap);
  if (!made) return nullptr;
  const size_t pixels = size_t(cairo_image_surface_get_width(made.get())) * size_t(cairo_image_surface_get_height(made.get()));
  if (entry.variants.size() >= kMaxVariants || entry.variantPixels + pixels > kMaxVariantPixels) {
    entry.variants.clear();
    entry.variantPixels = 0;
  }
  entry.variantPixels += pixels;
  return entry.variants.emplace(key, std::move(made)).first->second.get();
}

int PictureCache::LevelFor(double devicePerPicturePixel) {
  if (!(devicePerPicturePixel > 0) || !std::isfinite(devicePerPicturePixel)) return 0;
  int level = 0;
  while (level < kMaxLevel && devicePerPicturePixel * double(2 << level) <= 1.0) ++level;
  return level;
}

void PictureCache::ResetUse() {
  for (auto& [path, entry] : entries_) entry.uses = 0;
}

void PictureCache::PurgeUnused() {
  std::erase_if(entries_, [](const auto& item) { return item.second.uses == 0; });
}

std::optional<PictureCache::EntryInfo> PictureCache::Info(const std::u16string& path) const {
  auto it = entries_.find(path);
  if (it == entries_.end() || !it->second.picture) return std::nullopt;
  cairo_surface_t* s = it->second.picture.get();
  return EntryInfo{cairo_image_surface_get_width(s), cairo_image_surface_get_height(s), it->second.uses};
}

}  // namespace studio::document
