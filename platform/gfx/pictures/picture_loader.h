// Pictures from files or memory: BMP, JPEG, PNG and TGA through SDL2_image, GIF
// and DDS through our own readers. The header is read first, so the size is known
// (and capped) before anything is decoded.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/gfx/device/device_types.h"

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

// A decoded picture: A8R8G8B8 texels (bytes B, G, R, A), row 0 the top row,
// rows width * 4 apart; six faces (+X, -X, +Y, -Y, +Z, -Z) for a cube map.
struct DecodedPicture {
  PictureHeader header;
  uint32_t width = 0, height = 0;
  std::vector<std::vector<uint8_t>> faces;
};

// D3DXERR_INVALIDDATA for pictures that do not decode; E_OUTOFMEMORY when memory runs out.
HRESULT DecodePicture(const uint8_t* data, size_t size, DecodedPicture* out);

// Reads a whole regular file (at most 512 MB) without ever waiting on it.
// D3DXERR_INVALIDDATA when it cannot be read, is larger, or is not a regular file.
HRESULT ReadPictureFile(std::u16string_view path, std::vector<uint8_t>* out);

}  // namespace platform::gfx
