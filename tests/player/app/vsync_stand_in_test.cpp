#include "player/app/vsync_stand_in.h"

#include <gtest/gtest.h>

namespace {

// Feeds frames `period` seconds apart; returns the interval after the probe.
int Decide(double refreshHz, double period) {
  VsyncStandIn vsync(refreshHz);
  for (uint32_t i = 0; i <= VsyncStandIn::kProbeFrames; ++i) {
    EXPECT_EQ(vsync.OnFrameStart(100.0 + i * period), 0) << "waited before the probe ended";
  }
  return vsync.IntervalMs();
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

TEST(VsyncStandIn, WaitsOnlyForWhatIsLeftOfThePeriod) {
  VsyncStandIn vsync(50.0);  // 20 ms
  double t = 10.0;
  for (uint32_t i = 0; i <= VsyncStandIn::kProbeFrames; ++i) vsync.OnFrameStart(t += 0.001);
  ASSERT_EQ(vsync.IntervalMs(), 20);
  EXPECT_EQ(vsync.OnFrameStart(t + 0.005), 15);  // 5 ms into the period
  t += 0.020;                                     // the frame started after its wait
  EXPECT_EQ(vsync.OnFrameStart(t + 0.030), 0);    // a slow frame: no wait
  EXPECT_EQ(vsync.OnFrameStart(t + 0.031), 19);
}

}  // namespace
