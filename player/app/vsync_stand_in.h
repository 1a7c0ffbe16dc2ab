// Waiting for the vertical blank where the display has none: on a virtual X
// server presenting returns at once, so a player asked to keep to the
// display's refresh would draw as fast as the processor allows. The stand-in
// watches how long the recent frames took on their own and, while they are
// faster than the display refreshes, keeps frame starts one refresh period
// apart. Where presenting really waits (the swap interval works), a frame
// takes a whole period by itself and the stand-in never steps in.
#pragma once

#include <array>
#include <cstddef>
#include <span>

namespace player::app {

// Whether frame starts should be held one refresh period apart, from the
// times of the recent frames, each from the start of its drawing to the start
// of the next frame (the stand-in's own wait not counted). `pacingNow` is the
// present decision: between the two thresholds it stays, so frames close to
// the refresh rate do not switch it back and forth. Fewer than
// `VsyncStandIn::kWindowFrames` times keep the present decision.
bool PaceToRefresh(std::span<const double> frameSeconds, double periodSeconds, bool pacingNow);

class VsyncStandIn {
 public:
  // `refreshHz` of the display; 0 or less counts as 60.
  explicit VsyncStandIn(double refreshHz);

  // At each frame start, with a monotonic time in seconds: how many seconds
  // to wait before drawing, so frame starts keep one refresh period apart
  // (0 while the frames are not faster than the display).
  double OnFrameStart(double seconds);

  bool Pacing() const { return pacing_; }
  double PeriodSeconds() const { return period_; }

  // The recent frames the decision looks at.
  static constexpr size_t kWindowFrames = 30;
  // Frames whose typical time is below this share of the period are faster
  // than the display: presenting did not wait for it.
  static constexpr double kPaceBelow = 0.95;
  // Pacing ends when the typical frame takes at least this share of the period.
  static constexpr double kReleaseFrom = 0.98;

 private:
  double period_;
  std::array<double, kWindowFrames> recent_{};
  size_t count_ = 0;  // times recorded, up to the window's size
  size_t next_ = 0;   // where the next time goes
  double lastStart_ = 0.0;
  bool started_ = false;
  bool pacing_ = false;
};

}  // namespace player::app
