// PNG and JPEG pictures, and BMP and TGA ones, decoded as their bytes are
// read straight into a smaller picture, never whole.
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
// The scale, in eighths, the JPEG decoder gives a picture shrunk by `factor`
// at: the smallest at or above 1/factor, the rest of the shrinking being ours.
uint32_t JpegDecoderEighths(uint32_t factor);

// Decodes the picture of a header already read (width x height) shrunk by a
// whole factor (each texel the average of the four at the centre of its
// factor x factor block; a JPEG's the average of its whole share) into
// out->faces[0], setting out->width and height,
// reading the source's bytes as it decodes them. D3DXERR_INVALIDDATA for a
// damaged file (*cut set for a PNG whose file ends before its last row). The
// passes of an interlaced PNG are shrunk as they come (ScatterSampler: two
// bytes a channel of the result beside it while it is decoded). JPEG
// pictures of four colours (CMYK, YCCK) come as their colours on screen; a
// JPEG of several scans (progressive), which the decoder keeps whole as
// coefficients whatever the scale, is D3DXERR_INVALIDDATA when those and the
// shrunk picture cost more than kProgressiveDecodeBudgetBytes, with that cost
// in *tooCostly (0 for every other result).
HRESULT DecodePngScaled(const PictureSource& source, uint32_t width, uint32_t height, uint32_t factor,
                        DecodedPicture* out, bool* cut);
HRESULT DecodeJpegScaled(const PictureSource& source, uint32_t width, uint32_t height, uint32_t factor,
                         DecodedPicture* out, uint64_t* tooCostly);
HRESULT DecodePngScaled(const uint8_t* data, size_t size, uint32_t width, uint32_t height, uint32_t factor,
                        DecodedPicture* out);
HRESULT DecodeJpegScaled(const uint8_t* data, size_t size, uint32_t width, uint32_t height, uint32_t factor,
                         DecodedPicture* out, uint64_t* tooCostly);

// Whether the BMP or TGA of a header already read is one DecodeRowsScaled
// reads (an uncompressed BMP of 1, 4, 8, 24 or 32 bits or one of runs of 8-
// or 4-bit indices; a TGA of 8, 24 or 32 bits, plain or in runs, rows from
// the left) and its bytes can hold the picture it declares.
enum class RowReading {
  Readable,
  OtherLayout,  // a layout the row reader does not read
  TooShort,     // its bytes cannot hold the picture it declares
};
RowReading CheckRowReading(const PictureSource& source, const PictureHeader& header);
RowReading CheckRowReading(const uint8_t* data, size_t size, const PictureHeader& header);
// Decodes such a picture row by row as its bytes are read (only the rows the
// result needs, where the rows lie at known places), shrunk by a whole factor
// as the PNG and JPEG decoders do, with the same texels SDL2_image gives it
// decoded whole. D3DXERR_INVALIDDATA for another layout or runs that end early.
HRESULT DecodeRowsScaled(const PictureSource& source, const PictureHeader& header, uint32_t factor,
                         DecodedPicture* out);
HRESULT DecodeRowsScaled(const uint8_t* data, size_t size, const PictureHeader& header, uint32_t factor,
                         DecodedPicture* out);

}  // namespace platform::gfx
