// Pictures from files or memory: JPEG and PNG through libjpeg and libpng, BMP
// and TGA through SDL2_image, GIF and DDS through our own readers. The header is read first, so the size is known
// (and capped) before anything is decoded.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/gfx/device/device_types.h"
#include "platform/gfx/pictures/picture_source.h"

namespace platform::gfx {

// Neither side of a picture may exceed this, nor its area kMaxPicturePixels.
inline constexpr uint32_t kMaxPictureSide = 16384;
inline constexpr uint64_t kMaxPicturePixels = uint64_t(1) << 26;

struct PictureHeader {
  D3DXIMAGE_INFO info;
  bool hasPalette = false;
  std::array<PALETTEENTRY, 256> palette{};  // peFlags is the entry's alpha (255 without transparency)
};

// Reads the header only. D3DXERR_INVALIDDATA for an unknown or damaged header or
// a picture above the caps.
HRESULT ReadPictureHeader(const uint8_t* data, size_t size, PictureHeader* out);
// As ReadPictureHeader, and a picture refused for a declared size over the
// caps is said in the layer's log (Log) with `name` (a path; empty for a
// picture in memory), its format, its declared size and the caps.
HRESULT ReadPictureHeaderSaid(const uint8_t* data, size_t size, PictureHeader* out,
                              std::optional<std::string_view> name);
// The same from a source (a file's first bytes and the few others the header names).
HRESULT ReadPictureHeaderSaid(const PictureSource& source, PictureHeader* out, std::optional<std::string_view> name);

// A decoded picture: A8R8G8B8 texels (bytes B, G, R, A), row 0 the top row,
// rows width * 4 apart; six faces (+X, -X, +Y, -Y, +Z, -Z) for a cube map.
struct DecodedPicture {
  PictureHeader header;
  uint32_t width = 0, height = 0;
  std::vector<std::vector<uint8_t>> faces;
};

// What decoding one picture may cost. A small file may hold a picture of 64
// million pixels (a quarter of a gigabyte decoded, more while converted):
// PNG, JPEG and GIF pictures beyond the budget, or beyond the largest side
// asked for, are decoded straight into a picture scaled down by a whole
// factor, and so are BMP and TGA pictures of the layouts the row reader reads
// (when their bytes hold the texels they declare); a picture of another
// layout that would cost more than the budget and far more than its file is
// refused.
inline constexpr uint64_t kDecodeBudgetBytes = uint64_t(64) << 20;
// A progressive JPEG is decoded from all its coefficients, kept at full size
// whatever the size it is decoded at: at most two bytes for each texel of each
// component (one and a half components a texel in the usual 4:2:0 photo),
// mostly far less, as they are kept packed. Those at their most and the
// picture decoded from them may take this much: a 24-megapixel photo of 4:2:0
// (72 MB and 11 MB; a camera's packs into about 35 MB), which keeps the
// player and render-scene showing it under 200 MB (bench/pictures/peak_memory.sh).
inline constexpr uint64_t kProgressiveDecodeBudgetBytes = uint64_t(96) << 20;
// A decoded picture's largest side unless the caller asks for another: what a
// texture for a screen of up to 2048 texels across needs.
inline constexpr uint32_t kLargestDecodedSide = 2048;

// D3DXERR_INVALIDDATA for pictures that do not decode or cost too much;
// E_OUTOFMEMORY when memory runs out; E_FAIL (said once in the log) for a
// picture SDL2_image decodes when that library cannot be loaded. out->width and height are the header's,
// or smaller where the picture was decoded scaled down; 0 for largestSide asks
// only for the budget. A picture refused or decoded smaller for its size is
// said in the layer's log (Log) with `name` (a path) and its size in the file.
HRESULT DecodePicture(const uint8_t* data, size_t size, DecodedPicture* out,
                      uint32_t largestSide = kLargestDecodedSide, std::string_view name = {});
// The same from a source: a file's bytes are read as they are decoded (only a
// DDS is read whole), never held whole.
HRESULT DecodePicture(const PictureSource& source, DecodedPicture* out, uint32_t largestSide = kLargestDecodedSide,
                      std::string_view name = {});

// How the log names a picture: "name" (or its byte count without a name),
// its format and its size in the file.
std::string PictureLogName(std::string_view name, size_t size, const PictureHeader& header);

// Reads a whole regular file (at most 512 MB) without ever waiting on it.
// D3DXERR_INVALIDDATA when it cannot be read, is larger, or is not a regular file.
HRESULT ReadPictureFile(std::u16string_view path, std::vector<uint8_t>* out);

}  // namespace platform::gfx
