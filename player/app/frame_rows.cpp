#include "player/app/frame_rows.h"

#include <cstring>

namespace player::app {

void CopyFrameBottomUp(const uint8_t* source, size_t pitch, uint32_t width, uint32_t height,
                       std::vector<uint8_t>* out) {
  const size_t row = size_t(width) * 4;
  out->assign(row * height, 0);
  if (!source || pitch < row) return;
  for (uint32_t y = 0; y < height; ++y) {
    std::memcpy(out->data() + (height - 1 - y) * row, source + y * pitch, row);
  }
}

}  // namespace player::app
