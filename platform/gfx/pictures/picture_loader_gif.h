// Our own GIF reader (first image only), used by the picture loader.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/gfx/pictures/picture_source.h"

namespace platform::gfx {

struct GifImage {
  uint32_t width = 0, height = 0;  // of the first image (the decoded picture's size)
  std::vector<uint8_t> colours;    // R, G, B per entry: the local table, else the global one
  int transparent = -1;            // index made transparent by a graphic control extension
  bool interlaced = false;
  uint8_t minCodeSize = 0;
  uint64_t dataAt = 0;             // where the image's LZW data (its first sub-block) starts
};

// Finds the first image; false when the structure up to its data is damaged.
bool ParseGif(const PictureSource& source, GifImage* out);
bool ParseGif(const uint8_t* data, size_t size, GifImage* out);
// Texels of the image (B, G, R, A; row 0 the top), read from the source as
// its data is decoded and shrunk by a whole factor as rows come (in the order
// they are stored in, interlaced or not); pixels past the end of damaged data
// are index 0. *cut is set when the source ends before the image's last texel.
void DecodeGif(const PictureSource& source, const GifImage& image, uint32_t factor, std::vector<uint8_t>* bgra,
               bool* cut);

}  // namespace platform::gfx
