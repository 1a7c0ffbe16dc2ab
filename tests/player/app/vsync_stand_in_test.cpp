#include "player/app/vsync_stand_in.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace player::app;

namespace {

constexpr double kPeriod = 1.0 / 60.0;
constexpr size_t kWindow = VsyncStandIn::kWindowFrames;

// `count` frames of `seconds` each, appended to `times`.
std::vector<double> Frames(std::vector<double> times, size_t count, double seconds) {
  times.insert(times.end(), count, seconds);
  return times;
}

// The decision the stand-in reaches over a whole sequence, one window at a time.
bool DecideOver(const std::vector<double>& times, double period) {
  bool pacing = false;
  for (size_t end = 1; end <= times.size(); ++end) {
    const size_t begin = end > kWindow ? end - kWindow : 0;
    pacing = PaceToRefresh(std::span<const double>(times.data() + begin, end - begin), period, pacing);
  }
  return pacing;
}

TEST(VsyncStandIn, DecidesFromTheRecentFrames) {
  const struct {
    std::string name;
    std::vector<double> times;
    bool pacing;
  } cases[] = {
      {"a virtual display: 400 frames a second", Frames({}, 40, 0.0025), true},
      {"real vertical blanks", Frames({}, 60, kPeriod), false},
      {"slower than the display", Frames({}, 60, 1.0 / 50.0), false},
      {"75 frames a second on a 60 Hz display", Frames({}, 60, 1.0 / 75.0), true},
      {"90 frames a second", Frames({}, 60, 1.0 / 90.0), true},
      {"slow start-up frames, then fast", Frames(Frames({}, 30, 0.25), 30, 0.005), true},
      {"fast, then slower than the display", Frames(Frames({}, 60, 0.005), 30, 0.025), false},
      {"fewer frames than the window: not yet", Frames({}, kWindow - 1, 0.001), false},
      {"a slow frame now and then does not hide fast ones",
       Frames(Frames(Frames({}, 14, 0.004), 3, 0.5), 14, 0.004), true},
      {"just below the threshold", Frames({}, 60, kPeriod * 0.94), true},
      {"just above the threshold", Frames({}, 60, kPeriod * 0.951), false},
      // Between the thresholds the decision stays as it was.
      {"fast, then close to the refresh: stays paced", Frames(Frames({}, 40, 0.005), 40, kPeriod * 0.96), true},
      {"at the refresh, then close to it: stays unpaced", Frames(Frames({}, 40, kPeriod), 40, kPeriod * 0.96),
       false},
      {"fast, then just above the release threshold", Frames(Frames({}, 40, 0.005), 40, kPeriod * 0.981), false},
  };
  for (const auto& c : cases) EXPECT_EQ(DecideOver(c.times, kPeriod), c.pacing) << c.name;
}

TEST(VsyncStandIn, RefreshRateOfTheDisplay) {
  EXPECT_DOUBLE_EQ(VsyncStandIn(144.0).PeriodSeconds(), 1.0 / 144.0);
  EXPECT_DOUBLE_EQ(VsyncStandIn(0.0).PeriodSeconds(), 1.0 / 60.0);  // unknown counts as 60 Hz
  // 8 ms frames are fast on a 60 Hz display, not on a 144 Hz one.
  EXPECT_TRUE(DecideOver(Frames({}, 40, 0.008), 1.0 / 60.0));
  EXPECT_FALSE(DecideOver(Frames({}, 40, 0.008), 1.0 / 144.0));
}

TEST(VsyncStandIn, WaitsOnlyForWhatIsLeftOfThePeriod) {
  VsyncStandIn vsync(50.0);  // 20 ms
  double t = 10.0;
  // Frames of 1 ms: after a window of them the stand-in paces.
  for (size_t i = 0; i < kWindow; ++i) EXPECT_EQ(vsync.OnFrameStart(t += 0.001), 0.0);
  EXPECT_FALSE(vsync.Pacing());
  EXPECT_NEAR(vsync.OnFrameStart(t += 0.001), 0.019, 1e-9);
  EXPECT_TRUE(vsync.Pacing());
  t += 0.019;                                            // the frame started after its wait
  EXPECT_NEAR(vsync.OnFrameStart(t + 0.005), 0.015, 1e-9);  // 5 ms into the period
  t += 0.020;
  EXPECT_EQ(vsync.OnFrameStart(t + 0.030), 0.0);  // a slow frame: no wait
  t += 0.030;
  EXPECT_NEAR(vsync.OnFrameStart(t + 0.001), 0.019, 1e-9);
}

TEST(VsyncStandIn, StopsWhenPresentingStartsToWait) {
  VsyncStandIn vsync(60.0);
  double t = 0.0;
  for (size_t i = 0; i < 2 * kWindow; ++i) t += 0.002 + vsync.OnFrameStart(t);
  EXPECT_TRUE(vsync.Pacing());
  // Each frame now takes a whole period by itself: no more waiting.
  for (size_t i = 0; i < kWindow; ++i) {
    t += kPeriod;
    vsync.OnFrameStart(t);
  }
  EXPECT_FALSE(vsync.Pacing());
  EXPECT_EQ(vsync.OnFrameStart(t + kPeriod), 0.0);
}

}  // namespace
