// A value given as a range from which the player draws a random value. Stored as
// 12 bytes: u8 set flag, u8 second flag, u16 (kept as read), f32 min, f32 max.
#pragma once

#include <cstdint>

#include "scene_model/record_stream.h"

namespace scene_model {

struct ValueRange {
  uint8_t set = 1;
  uint8_t second = 0;
  uint16_t reserved = 0;
  float minimum = 0.0f;
  float maximum = 0.0f;

  static ValueRange Of(float a, float b) {
    ValueRange r;
    r.Set(a, b);
    return r;
  }
  // Set flag 1, second flag 0, the smaller value as minimum.
  void Set(float a, float b);
  // Flags or bounds differ (floats compared exactly; the u16 is not compared).
  bool Differs(const ValueRange& other) const;

  static ValueRange ReadFrom(ByteStream& stream);
  void WriteTo(ByteStream& stream) const;
};

}  // namespace scene_model
