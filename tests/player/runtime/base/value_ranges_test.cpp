// Draws from ranges: the generator's known sequence, no draw for empty ranges,
// both ends reachable, reversed ranges, bounds at the float limits.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>

#include "platform/core/crt_rand.h"
#include "player/runtime/base/value_ranges.h"

using namespace player::runtime;
using namespace scene_model;

namespace {

ValueRange Range(float lo, float hi) {
  ValueRange r;
  r.minimum = lo;
  r.maximum = hi;
  return r;
}

float Expected(int r, float lo, float hi) {
  float v = float(r) * (1.0f / 32767.0f);
  v = v * (hi - lo);
  return v + lo;
}

TEST(RandomInRange, FollowsTheGeneratorSequenceAndSkipsEmptyRanges) {
  platform::CrtSrand(1);
  // Seed 1 gives 41, 18467, 6334, 26500; equal and reversed ranges draw nothing.
  EXPECT_EQ(RandomInRange(Range(10.0f, 20.0f)), Expected(41, 10.0f, 20.0f));
  EXPECT_EQ(RandomInRange(Range(2.0f, 2.0f)), 2.0f);
  EXPECT_EQ(RandomInRange(Range(5.0f, 1.0f)), 5.0f);
  EXPECT_EQ(RandomInRange(Range(-1.0f, 1.0f)), Expected(18467, -1.0f, 1.0f));
  EXPECT_EQ(RandomInRange(Range(0.0f, 100.0f)), Expected(6334, 0.0f, 100.0f));
  EXPECT_EQ(RandomInRange(Range(0.0f, 1.0f)), Expected(26500, 0.0f, 1.0f));
  // The set flag is not consulted.
  ValueRange unset = Range(0.0f, 1.0f);
  unset.set = 0;
  platform::CrtSrand(1);
  EXPECT_EQ(RandomInRange(unset), Expected(41, 0.0f, 1.0f));
}

TEST(RandomInRange, BothEndsCanCome) {
  // Search a seed whose first draw is 32767 and one giving 0.
  for (int want : {32767, 0}) {
    unsigned seed = 0;
    for (; seed < 200000; ++seed) {
      platform::CrtSrand(seed);
      if (platform::CrtRand() == want) break;
    }
    ASSERT_LT(seed, 200000u);
    platform::CrtSrand(seed);
    EXPECT_EQ(RandomInRange(Range(0.0f, 1.0f)), want ? 1.0f : 0.0f);
  }
}

TEST(RandomInRange, BoundsAtTheFloatLimitsGiveFiniteValuesInside) {
  for (unsigned seed : {1u, 2u, 3u}) {
    platform::CrtSrand(seed);
    const float v = RandomInRange(Range(-FLT_MAX, FLT_MAX));
    EXPECT_TRUE(std::isfinite(v));
  }
}

TEST(RangeSetters, SetMarksTheRangeAndOrdersItsBounds) {
  ValueRange r = Range(3.0f, 4.0f);
  r.set = 0;
  r.second = 1;
  r.reserved = 9;
  r.Set(2.5f, 2.5f);
  EXPECT_EQ(r.set, 1);
  EXPECT_EQ(r.second, 0);
  EXPECT_EQ(r.reserved, 0);
  EXPECT_EQ(r.minimum, 2.5f);
  EXPECT_EQ(r.maximum, 2.5f);
  r.Set(4.0f, 3.0f);
  EXPECT_EQ(r.minimum, 3.0f);
  EXPECT_EQ(r.maximum, 4.0f);
}

}  // namespace
