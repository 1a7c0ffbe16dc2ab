#include "player/runtime/base/value_ranges.h"

#include <algorithm>
#include <cmath>

#include "platform/core/crt_rand.h"

namespace player::runtime {

using namespace scene_model;

float RandomInRange(const ValueRange& range) {
  if (!(range.maximum > range.minimum)) return range.minimum;
  const float r = static_cast<float>(platform::CrtRand());
  constexpr float kScale = 1.0f / 32767.0f;
  // Evaluated step by step in float, as documents' layouts were made with.
  const float span = range.maximum - range.minimum;
  if (!std::isfinite(span)) {
    // Bounds near the float limits: the span overflows, so draw in double and
    // keep the result inside the range instead of giving inf or NaN.
    const double d = double(range.minimum) + double(r) / 32767.0 * (double(range.maximum) - double(range.minimum));
    return static_cast<float>(std::clamp(d, double(range.minimum), double(range.maximum)));
  }
  float v = r * kScale;
  v = v * span;
  return v + range.minimum;
}

}  // namespace player::runtime
