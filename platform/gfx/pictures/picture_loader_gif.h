// Our own GIF reader (first image only), used by the picture loader.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace platform::gfx {

struct GifImage {
  uint32_t width = 0, height = 0;  // of the first image (the decoded picture's size)
  std::vector<uint8_t> colours;    // R, G, B per entry: the local table, else the global one
  int transparent = -1;            // index made transparent by a graphic control extension
  bool interlaced = false;
  uint8_t minCodeSize = 0;
  std::vector<uint8_t> data;       // the image's LZW data, sub-blocks joined
};

// Finds the first image; false when the structure up to its end is damaged.
bool ParseGif(const uint8_t* data, size_t size, GifImage* out);
// Texels of the image (B, G, R, A; row 0 the top); pixels past the end of damaged data are index 0.
void DecodeGif(const GifImage& image, std::vector<uint8_t>* bgra);

}  // namespace platform::gfx
