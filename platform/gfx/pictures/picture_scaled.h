// PNG and JPEG pictures decoded straight into a smaller picture, never whole.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/gfx/pictures/picture_loader.h"

namespace platform::gfx {

// A side divided by a whole factor, rounded up.
uint32_t ScaledSide(uint32_t side, uint32_t factor);
// The smallest whole factor that brings both sides to largestSide or below (1
// when they are already, or largestSide is 0).
uint32_t ShrinkFactor(uint32_t width, uint32_t height, uint32_t largestSide);

// Decodes the picture of a header already read (width x height) shrunk by a
// whole factor (each texel the average of the four at the centre of its
// factor x factor block) into out->faces[0], setting out->width and height.
// D3DXERR_INVALIDDATA for a damaged file (or an interlaced PNG beyond the
// decoding budget). JPEG pictures of four colours (CMYK, YCCK) come as their
// colours on screen; a JPEG of several scans whose coefficients alone cost more
// than the decoding budget is D3DXERR_INVALIDDATA with that cost in *tooCostly
// (0 for every other result).
HRESULT DecodePngScaled(const uint8_t* data, size_t size, uint32_t width, uint32_t height, uint32_t factor,
                        DecodedPicture* out);
HRESULT DecodeJpegScaled(const uint8_t* data, size_t size, uint32_t width, uint32_t height, uint32_t factor,
                         DecodedPicture* out, uint64_t* tooCostly);

}  // namespace platform::gfx
