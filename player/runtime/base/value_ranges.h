// Drawing values from the ranges of object settings. Every draw of the runtime
// consumes the one C-runtime-compatible sequence (platform::CrtRand), in a
// fixed order, so a rebuilt scene repeats its random layout.
#pragma once

#include "scene_model/value_range.h"

namespace player::runtime {

// min + rand() / 32767 x (max - min) in single precision when max > min;
// otherwise the minimum, without a draw. The set flag is not consulted.
float RandomInRange(const scene_model::ValueRange& range);

}  // namespace player::runtime
