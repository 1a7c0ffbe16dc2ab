// Waiting for the vertical blank where the display has none: on a virtual X
// server presenting returns at once, so a player asked to keep to the
// display's refresh would draw as fast as the processor allows. The stand-in
// notices this from the first frames and from then on keeps frame starts at
// least one refresh period apart. Where presenting really waits, frames come
// at the refresh rate and the stand-in never steps in.
#pragma once

#include <cstdint>

class VsyncStandIn {
 public:
  // `refreshHz` of the display; 0 or less counts as 60.
  explicit VsyncStandIn(double refreshHz);

  // At each frame start, with a monotonic time in seconds: how many
  // milliseconds to wait before drawing, so frame starts keep one refresh
  // period apart (0 while presenting waits by itself).
  int OnFrameStart(double seconds);

  int IntervalMs() const { return intervalMs_; }

  // Frames watched before deciding.
  static constexpr uint32_t kProbeFrames = 30;

 private:
  double refreshHz_;
  uint32_t frames_ = 0;
  double firstStart_ = 0.0;
  double lastStart_ = 0.0;
  int intervalMs_ = 0;
  bool decided_ = false;
};
