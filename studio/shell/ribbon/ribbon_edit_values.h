// The values behind the ribbon's edits: the kinds of the range edits (their
// text is the property grid's, see studio/document/range_text.h) and the movie
// length edit. Plain C++; the wx controls only move text in and out.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>


namespace studio::shell::ribbon {

inline constexpr uint32_t kRangeKindPercent = 130;
inline constexpr uint32_t kRangeKindAngle = 131;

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

}  // namespace studio::shell::ribbon
