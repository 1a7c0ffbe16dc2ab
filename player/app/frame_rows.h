// Turns a read-back frame (BGRA, top row first, with a pitch) into the movie
// writer's frame bytes (BGRA, bottom row first, packed). Scaling a
// supersampled render down is the device's work (StretchRect), done before this.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace player::app {

// `out` becomes width x height x 4 bytes; a null source gives a black frame.
void CopyFrameBottomUp(const uint8_t* source, size_t pitch, uint32_t width, uint32_t height,
                       std::vector<uint8_t>* out);

}  // namespace player::app
