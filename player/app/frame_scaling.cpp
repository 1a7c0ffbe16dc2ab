#include "player/app/frame_scaling.h"

#include <cstring>

void ScaleFrameBottomUp(const uint8_t* source, size_t pitch, uint32_t sourceWidth, uint32_t sourceHeight,
                        uint32_t frameWidth, uint32_t frameHeight, std::vector<uint8_t>* out) {
  const size_t row = size_t(frameWidth) * 4;
  out->assign(row * frameHeight, 0);
  if (!source || sourceWidth == 0 || sourceHeight == 0 || frameWidth == 0 || frameHeight == 0) return;
  if (sourceWidth == frameWidth && sourceHeight == frameHeight) {
    for (uint32_t y = 0; y < frameHeight; ++y) {
      std::memcpy(out->data() + (frameHeight - 1 - y) * row, source + y * pitch, row);
    }
    return;
  }
  for (uint32_t y = 0; y < frameHeight; ++y) {
    // The source rows and columns [begin, end) that cover this frame pixel; at least one.
    const uint32_t y0 = uint32_t(uint64_t(y) * sourceHeight / frameHeight);
    uint32_t y1 = uint32_t(uint64_t(y + 1) * sourceHeight / frameHeight);
    if (y1 <= y0) y1 = y0 + 1;
    uint8_t* target = out->data() + (frameHeight - 1 - y) * row;
    for (uint32_t x = 0; x < frameWidth; ++x) {
      const uint32_t x0 = uint32_t(uint64_t(x) * sourceWidth / frameWidth);
      uint32_t x1 = uint32_t(uint64_t(x + 1) * sourceWidth / frameWidth);
      if (x1 <= x0) x1 = x0 + 1;
      uint32_t sum[4] = {0, 0, 0, 0};
      for (uint32_t sy = y0; sy < y1 && sy < sourceHeight; ++sy) {
        const uint8_t* px = source + sy * pitch + size_t(x0) * 4;
        for (uint32_t sx = x0; sx < x1 && sx < sourceWidth; ++sx, px += 4) {
          for (int c = 0; c < 4; ++c) sum[c] += px[c];
        }
      }
      const uint32_t count = (y1 - y0) * (x1 - x0);
      for (int c = 0; c < 4; ++c) target[x * 4 + c] = uint8_t((sum[c] + count / 2) / count);
    }
  }
}
