// Our own reader of DDS pictures: uncompressed RGB, luminance and alpha layouts,
// DXT1/3/5 blocks, cube maps (all six faces) and mip chains. Only level 0 of
// each face is decoded, a row at a time as it is read from its source; the
// rest is checked for length against the source's size and never read.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/gfx/pictures/picture_loader.h"
#include "platform/gfx/pictures/picture_source.h"

namespace platform::gfx {

// The 128 bytes a DDS starts with, for its magic.
inline constexpr size_t kDdsHeaderBytes = 128;
bool IsDds(const uint8_t* data, size_t size);
// From the header's bytes (kDdsHeaderBytes of them) and the file's size.
HRESULT ReadDdsHeader(const uint8_t* head, uint64_t fileSize, PictureHeader* out);
HRESULT DecodeDds(const PictureSource& source, DecodedPicture* out);

}  // namespace platform::gfx
