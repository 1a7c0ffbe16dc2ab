// The values behind the ribbon's edits: range text ("5", "2 < 8"), whole-number
// tick steps, the percent and angle range holders and the movie length edit.
// Plain C++; the wx controls only move text in and out.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/core/hresult.h"

namespace studio::ribbon {

inline constexpr uint16_t kValueTypeFloat = 4;      // VT_R4
inline constexpr uint16_t kValueTypeUnsigned = 23;  // VT_UINT

inline constexpr uint32_t kRangeKindPercent = 130;
inline constexpr uint32_t kRangeKindAngle = 131;

// One value, or minimum "<" maximum. Without "<" the flag is left as it was;
// with it the flag becomes 0. A maximum below the minimum becomes the minimum.
// E_POINTER for a null text.
HRESULT ParseRangeText(const char* text, float& minimum, uint8_t& flag, uint16_t valueType, float& maximum);

struct TickStep {
  int64_t firstTick = 0;
  int64_t step = 0;
};
// First tick: the minimum truncated toward zero; step: a tenth of the span,
// truncated, 0 for an empty span.
TickStep GetRangeTickStep(float minimum, float maximum);

struct FloatRange {
  uint8_t flag = 0;
  float minimum = 0;
  float maximum = 0;
};
// Minimum becomes the first tick and maximum first tick + 10 steps, both as
// unsigned 32-bit numbers (below 0 reads as 0).
void SnapRangeToTicks(FloatRange& range);

// "%g" without the locale's decimal comma.
std::string FormatG(float value);

// The value of a range edit in shown units (percent × 100, angle in degrees).
class RangeEditValue {
 public:
  explicit RangeEditValue(uint32_t kind) : kind_(kind) {}

  uint32_t kind() const { return kind_; }
  // Takes object units; answers the text to show.
  std::string SetRange(float minimum, float maximum);
  // Reads shown text back into object units.
  HRESULT GetRange(std::string_view text, float& minimum, float& maximum);
  // The stored values in shown units.
  void GetValues(float& maximum, float& minimum) const {
    maximum = maximum_;
    minimum = minimum_;
  }

 private:
  float Scale() const;

  uint32_t kind_;
  float minimum_ = 0;
  float maximum_ = 0;
  uint8_t flag_ = 0;
  uint16_t valueType_ = kValueTypeFloat;
};

// The Length of Movie edit: minutes and seconds shown as "m:ss".
class TimeEditValue {
 public:
  // Seconds above 59 count as 59. Answers the text to show.
  std::string SetTime(uint16_t minutes, uint8_t seconds);
  // Reads typed text ("2:30" or a count of seconds); answers the text the edit
  // should show, which differs from `typed` when the value was corrected.
  std::string ReadSeconds(std::string_view typed);
  uint32_t seconds() const { return seconds_; }

 private:
  uint32_t seconds_ = 0;
};

}  // namespace studio::ribbon
