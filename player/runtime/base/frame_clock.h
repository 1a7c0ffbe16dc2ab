// The frame clock: the scene time every animation of a frame uses and, once
// some object shows a clock or turns with the wall clock, the wall-clock second
// of the frame with its local time.
#pragma once

#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>

namespace player::runtime {

struct FrameClock {
  float sceneTime = 0.0f;
  int64_t now = 0;       // seconds since 1970; refreshed only while wallClockNeeded
  std::tm localTime{};   // `now` as local time
  // Set by the object setup, never cleared during a run.
  bool wallClockNeeded = false;
};

FrameClock& TheFrameClock();

// Once per frame, before anything animates.
void SetFrameClock(float sceneTime);

// A time span of `seconds` (>= 0) in the countdown format: "%D" whole days,
// "%H" "%M" "%S" two digits each ("%#H" "%#M" "%#S" without a leading zero),
// "%%" a percent sign, other characters copied. Appends to `out`; false at an
// unknown conversion, with what came before it appended.
bool FormatTimeSpan(std::u16string_view format, int64_t seconds, std::u16string& out);

}  // namespace player::runtime
