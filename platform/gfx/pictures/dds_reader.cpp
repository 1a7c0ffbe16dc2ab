// DDS: a 128-byte header (the magic "DDS " and a 124-byte description), then
// for each face its mip levels one after another.
#include "platform/gfx/pictures/dds_reader.h"

#include <algorithm>
#include <cstring>

namespace platform::gfx {

namespace {

// Each constant is a field value defined by the DDS format; Parse compares the header's flag words
// against them bit by bit.
constexpr uint32_t kMagic = MakeFourCc('D', 'D', 'S', ' ');
constexpr size_t kHeaderSize = kDdsHeaderBytes;
constexpr uint32_t kFlagMipCount = 0x20000;
constexpr uint32_t kPfAlphaPixels = 0x1;
constexpr uint32_t kPfAlpha = 0x2;
constexpr uint32_t kPfFourCc = 0x4;
constexpr uint32_t kPfRgb = 0x40;
constexpr uint32_t kPfLuminance = 0x20000;
constexpr uint32_t kCaps2Cube = 0x200;
constexpr uint32_t kCaps2AllFaces = 0xFC00;
constexpr uint32_t kCaps2Volume = 0x200000;
// A row of the widest picture, of texels or of blocks, fits the reader's window.
static_assert(uint64_t(kMaxPictureSide) * 4 <= SourceReader::kWindow);

// Reads a little-endian 32-bit word, so header fields decode the same on any host.
uint32_t U32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }

// What Parse learns from a header, which DecodeDds needs in order to walk the file. Exactly one of
// bitCount and blockBytes is set.
struct Layout {
  PictureHeader header;
  uint32_t bitCount = 0;        // uncompressed
  uint32_t masks[4] = {};       // r, g, b, a
  uint32_t blockBytes = 0;      // compressed: 8 or 16
  bool luminance = false;
  uint32_t faces = 1, levels = 1;
  // Also the stride between faces: face n starts kHeaderSize + n * faceBytes into the file.
  uint64_t faceBytes = 0;       // a face with all its levels
};

// `data`: the header's kHeaderSize bytes; `size`: the whole file's.
HRESULT Parse(const uint8_t* data, uint64_t size, Layout* l) {
  // Checking the size first keeps the later size - kHeaderSize from underflowing.
  if (size < kHeaderSize || !IsDds(data, kHeaderSize)) return D3DXERR_INVALIDDATA;
  const uint8_t* h = data + 4;
  // The description's own size and its pixel format's size must hold their fixed values, or the
  // offsets read below would be meaningless.
  if (U32(h) != 124 || U32(h + 72) != 32) return D3DXERR_INVALIDDATA;
  const uint32_t flags = U32(h + 4);
  const uint32_t height = U32(h + 8), width = U32(h + 12);
  // A declared mip count of 0 is taken as 1.
  const uint32_t mips = (flags & kFlagMipCount) ? std::max(1u, U32(h + 24)) : 1;
  const uint32_t pfFlags = U32(h + 76), fourCc = U32(h + 80);
  const uint32_t caps2 = U32(h + 108);
  if (width == 0 || height == 0 || width > kMaxPictureSide || height > kMaxPictureSide ||
      uint64_t(width) * height > kMaxPicturePixels || (caps2 & kCaps2Volume) || mips > 32) {
    return D3DXERR_INVALIDDATA;
  }
  D3DXIMAGE_INFO& info = l->header.info;
  info.Width = width;
  info.Height = height;
  info.Depth = 1;
  info.MipLevels = mips;
  info.ImageFileFormat = D3DXIFF_DDS;
  info.ResourceType = D3DRTYPE_TEXTURE;
  l->levels = mips;
  if (caps2 & kCaps2Cube) {
    // A cube map must carry all six faces (and square ones).
    if ((caps2 & kCaps2AllFaces) != kCaps2AllFaces || width != height) return D3DXERR_INVALIDDATA;
    info.ResourceType = D3DRTYPE_CUBETEXTURE;
    l->faces = 6;
  }
  if (pfFlags & kPfFourCc) {
    if (fourCc == D3DFMT_DXT1) {
      l->blockBytes = 8;
    } else if (fourCc == D3DFMT_DXT3 || fourCc == D3DFMT_DXT5) {
      l->blockBytes = 16;
    } else {
      return D3DXERR_INVALIDDATA;
    }
    info.Format = D3DFORMAT(fourCc);
  } else {
    l->bitCount = U32(h + 84);
    for (int i = 0; i < 4; ++i) l->masks[i] = U32(h + 88 + 4 * i);
    if (l->bitCount != 8 && l->bitCount != 16 && l->bitCount != 24 && l->bitCount != 32) return D3DXERR_INVALIDDATA;
    // A texel has alpha only when a flag says so and an alpha mask is actually given.
    const bool alpha = (pfFlags & (kPfAlphaPixels | kPfAlpha)) && l->masks[3];
    // Without an alpha flag the mask is cleared, so the decode loop writes 255 for alpha instead
    // of reading stray bits.
    if (!(pfFlags & kPfAlphaPixels) && !(pfFlags & kPfAlpha)) l->masks[3] = 0;
    if (pfFlags & kPfRgb) {
      if (l->bitCount == 32) info.Format = alpha ? D3DFMT_A8R8G8B8 : D3DFMT_X8R8G8B8;
      else if (l->bitCount == 24) info.Format = D3DFMT_R8G8B8;
      else info.Format = alpha ? D3DFORMAT(25) : D3DFMT_R5G6B5;
    } else if (pfFlags & kPfLuminance) {
      l->luminance = true;
      info.Format = alpha ? D3DFMT_A8L8 : D3DFMT_L8;
    } else if (pfFlags & kPfAlpha) {
      info.Format = D3DFMT_A8;
    } else {
      return D3DXERR_INVALIDDATA;
    }
  }
  // Every level of every face must be there.
  uint64_t total = 0;
  for (uint32_t level = 0; level < mips; ++level) {
    const uint64_t w = std::max(1u, width >> level), hgt = std::max(1u, height >> level);
    // For example, a 10 x 6 DXT1 level is 3 x 2 blocks of 8 bytes, 48 bytes. A 10 x 6 level at 32
    // bits is 240 bytes.
    total += l->blockBytes ? ((w + 3) / 4) * ((hgt + 3) / 4) * l->blockBytes : w * hgt * (l->bitCount / 8);
  }
  // Every face's chain must fit in the bytes after the header. This is why DecodeDds can treat a
  // short read as a file that changed after its size was taken.
  if (total * l->faces > size - kHeaderSize) return D3DXERR_INVALIDDATA;
  l->faceBytes = total;
  return S_OK;
}

// Value of the bits under `mask`, scaled to 0..255.
uint8_t Channel(uint32_t pixel, uint32_t mask) {
  if (!mask) return 0;
  int shift = 0;
  while (!((mask >> shift) & 1)) ++shift;
  const uint32_t max = mask >> shift;
  // For example, mask 0xF800 gives shift 11 and max 31, so a field of 31 scales to 255 and 16
  // scales to 131.
  return uint8_t(((pixel & mask) >> shift) * 255u / max);
}

void Rgb565(uint16_t c, uint8_t out[3]) {
  out[0] = uint8_t(((c >> 11) & 31) * 255 / 31);
  out[1] = uint8_t(((c >> 5) & 63) * 255 / 63);
  out[2] = uint8_t((c & 31) * 255 / 31);
}

// One 4x4 block into BGRA texels of a picture `width` wide, clipped at its edges.
void DecodeBlock(const uint8_t* block, uint32_t format, uint8_t* bgra, uint32_t x0, uint32_t y0, uint32_t width,
                 uint32_t height) {
  // DXT3 and DXT5 blocks put 8 bytes of alpha before the colour half; DXT1 blocks have only the
  // colour half.
  const uint8_t* colourBlock = format == D3DFMT_DXT1 ? block : block + 8;
  const uint16_t c0 = uint16_t(colourBlock[0] | colourBlock[1] << 8), c1 = uint16_t(colourBlock[2] | colourBlock[3] << 8);
  uint8_t palette[4][4];  // r, g, b, a
  Rgb565(c0, palette[0]);
  Rgb565(c1, palette[1]);
  palette[0][3] = palette[1][3] = 255;
  // DXT3 and DXT5 always use four colours. DXT1 switches to three colours plus transparent black
  // when c0 <= c1.
  if (c0 > c1 || format != D3DFMT_DXT1) {
    for (int i = 0; i < 3; ++i) {
      palette[2][i] = uint8_t((2 * palette[0][i] + palette[1][i]) / 3);
      palette[3][i] = uint8_t((palette[0][i] + 2 * palette[1][i]) / 3);
    }
    palette[2][3] = palette[3][3] = 255;
  } else {
    for (int i = 0; i < 3; ++i) {
      palette[2][i] = uint8_t((palette[0][i] + palette[1][i]) / 2);
      palette[3][i] = 0;
    }
    palette[2][3] = 255;
    palette[3][3] = 0;  // transparent black
  }
  uint8_t alpha[16];
  if (format == D3DFMT_DXT3) {
    // Each byte holds two 4-bit alphas, low nibble first. Multiplying by 17 maps 15 to 255.
    for (int i = 0; i < 16; ++i) alpha[i] = uint8_t(((block[i / 2] >> ((i % 2) * 4)) & 15) * 17);
  } else if (format == D3DFMT_DXT5) {
    uint8_t a[8] = {block[0], block[1]};
    if (a[0] > a[1]) {
      // With a[0] > a[1] there are six values interpolated between the endpoints. Otherwise there
      // are four, plus 0 and 255 as fixed entries.
      for (int i = 1; i < 7; ++i) a[i + 1] = uint8_t(((7 - i) * a[0] + i * a[1]) / 7);
    } else {
      for (int i = 1; i < 5; ++i) a[i + 1] = uint8_t(((5 - i) * a[0] + i * a[1]) / 5);
      a[6] = 0;
      a[7] = 255;
    }
    uint64_t bits = 0;
    // The 48 bits of sixteen 3-bit indices are gathered little-endian; texel i's index sits at bit
    // 3 * i.
    for (int i = 0; i < 6; ++i) bits |= uint64_t(block[2 + i]) << (8 * i);
    for (int i = 0; i < 16; ++i) alpha[i] = a[(bits >> (3 * i)) & 7];
  } else {
    std::fill(alpha, alpha + 16, 255);
  }
  const uint32_t indices = U32(colourBlock + 4);
  for (uint32_t i = 0; i < 16; ++i) {
    const uint32_t x = x0 + i % 4, y = y0 + i / 4;
    // Blocks at the right and bottom edges overhang the picture. For a 10-wide picture, the last
    // block column covers x 8..11, and 10 and 11 are skipped.
    if (x >= width || y >= height) continue;
    const uint8_t* c = palette[(indices >> (2 * i)) & 3];
    uint8_t* p = bgra + (size_t(y) * width + x) * 4;
    p[0] = c[2];
    p[1] = c[1];
    p[2] = c[0];
    // DXT1 takes alpha from its palette, so index 3 can be transparent; the other formats take it
    // from their alpha block.
    p[3] = format == D3DFMT_DXT1 ? c[3] : alpha[i];
  }
}

}  // namespace

// A null pointer or a buffer shorter than the header is not a DDS.
bool IsDds(const uint8_t* data, size_t size) { return data && size >= kHeaderSize && U32(data) == kMagic; }

HRESULT ReadDdsHeader(const uint8_t* head, uint64_t fileSize, PictureHeader* out) {
  Layout l;
  const HRESULT hr = Parse(head, fileSize, &l);
  // On failure `out` is left as it was.
  if (SUCCEEDED(hr)) *out = l.header;
  return hr;
}

HRESULT DecodeDds(const PictureSource& source, DecodedPicture* out) {
  uint8_t head[kHeaderSize];
  if (!source.ReadAt(0, head, sizeof head)) return D3DXERR_INVALIDDATA;
  Layout l;
  HRESULT hr = Parse(head, source.Size(), &l);
  if (FAILED(hr)) return hr;
  return HrGuard([&]() -> HRESULT {
    const uint32_t w = l.header.info.Width, h = l.header.info.Height;
    out->header = l.header;
    out->width = w;
    out->height = h;
    // Each face made in place: a face copied from a first one would hold the
    // picture twice for a while.
    out->faces.assign(l.faces, {});
    // Each row of blocks or texels (at most the reader's window, 64 KB) is
    // decoded as it is read; a face's smaller levels are passed over unread.
    const size_t rowBytes = l.blockBytes ? size_t((w + 3) / 4) * l.blockBytes : size_t(w) * (l.bitCount / 8);
    for (uint32_t face = 0; face < l.faces; ++face) {
      // Each face gets its own reader, started at that face's offset. Only the level-0 rows are
      // taken from it, so the smaller levels behind them are never read.
      SourceReader reader(source, kHeaderSize + face * l.faceBytes);
      out->faces[face].resize(size_t(w) * h * 4);
      uint8_t* bgra = out->faces[face].data();
      if (l.blockBytes) {
        for (uint32_t by = 0; by < (h + 3) / 4; ++by) {
          const uint8_t* p = reader.Take(rowBytes);
          if (!p) return D3DXERR_INVALIDDATA;  // the file shortened since its size was read
          for (uint32_t bx = 0; bx < (w + 3) / 4; ++bx, p += l.blockBytes) {
            DecodeBlock(p, l.header.info.Format, bgra, bx * 4, by * 4, w, h);
          }
        }
        continue;
      }
      const uint32_t bpp = l.bitCount / 8;
      for (uint32_t y = 0; y < h; ++y) {
        const uint8_t* p = reader.Take(rowBytes);
        if (!p) return D3DXERR_INVALIDDATA;
        uint8_t* t = bgra + size_t(y) * w * 4;
        for (uint32_t x = 0; x < w; ++x, p += bpp, t += 4) {
          uint32_t pixel = 0;
          // Texel bytes are little-endian, assembled into a word of up to 32 bits before the masks
          // apply.
          for (uint32_t b = 0; b < bpp; ++b) pixel |= uint32_t(p[b]) << (8 * b);
          if (l.luminance) {
            // A luminance texel's value comes through the first (red) mask and is copied into all
            // three colour channels.
            t[0] = t[1] = t[2] = Channel(pixel, l.masks[0]);
          } else {
            t[2] = Channel(pixel, l.masks[0]);
            t[1] = Channel(pixel, l.masks[1]);
            t[0] = Channel(pixel, l.masks[2]);
          }
          // A cleared alpha mask means opaque.
          t[3] = l.masks[3] ? Channel(pixel, l.masks[3]) : 255;
        }
      }
    }
    return S_OK;
  });
}

}  // namespace platform::gfx
