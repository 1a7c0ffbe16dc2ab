#include "player/app/vsync_stand_in.h"

#include <gtest/gtest.h>

namespace {

// Feeds frames `period` seconds apart; returns the interval after the probe.
int Decide(double refreshHz, double period) {
  VsyncStandIn vsync(refreshHz);
  int interval = -1;
  for (uint32_t i = 0; i <= VsyncStandIn::kProbeFrames + 5; ++i) {
    const int now = vsync.OnFrameStart(100.0 + i * period);
    if (i < VsyncStandIn::kProbeFrames) {
      EXPECT_EQ(now, 0) << "decided before the probe ended";
    }
    interval = now;
  }
  return interval;
}

TEST(VsyncStandIn, StepsInOnlyWherePresentingDoesNotWait) {
  const struct {
    double refresh, period;
    int interval;
  } cases[] = {
      {60.0, 1.0 / 60.0, 0},    // real vertical blanks: nothing to do
      {60.0, 1.0 / 50.0, 0},    // slower than the display: nothing to do
      {60.0, 1.0 / 400.0, 16},  // a virtual display: one refresh period
      {144.0, 1.0 / 144.0, 0},
      {144.0, 1.0 / 1000.0, 6},
      {0.0, 0.001, 16},         // unknown refresh counts as 60 Hz
  };
  for (const auto& c : cases) EXPECT_EQ(Decide(c.refresh, c.period), c.interval) << c.refresh << " " << c.period;
}

}  // namespace
