// Turns a read-back frame (BGRA, top row first) into the movie writer's frame
// bytes (BGRA, bottom row first), scaling a supersampled render down by
// averaging the source pixels that fall on each frame pixel.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// `out` becomes frameWidth x frameHeight x 4 bytes. A source of the frame's
// size is copied row by row; any other size is box-filtered.
void ScaleFrameBottomUp(const uint8_t* source, size_t pitch, uint32_t sourceWidth, uint32_t sourceHeight,
                        uint32_t frameWidth, uint32_t frameHeight, std::vector<uint8_t>* out);
