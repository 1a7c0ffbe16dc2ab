// Our own reader of DDS pictures: uncompressed RGB, luminance and alpha layouts,
// DXT1/3/5 blocks, cube maps (all six faces) and mip chains. Only level 0 is
// decoded; the rest is checked for length.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/gfx/pictures/picture_loader.h"

namespace platform::gfx {

bool IsDds(const uint8_t* data, size_t size);
HRESULT ReadDdsHeader(const uint8_t* data, size_t size, PictureHeader* out);
HRESULT DecodeDds(const uint8_t* data, size_t size, DecodedPicture* out);

}  // namespace platform::gfx
