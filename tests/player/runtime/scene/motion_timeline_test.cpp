// The timeline of an instance: phases and cycles of the worked example, endless
// and empty phases, cycle counts, spin on scene time, the per-cycle re-draws
// and the order of every random draw, saturation of tiny cycles, the overlay's
// own timeline.
#include <cfloat>

#include "platform/core/angles.h"
#include "platform/core/crt_rand.h"
#include "player/runtime/base/value_ranges.h"
#include "tests/player/runtime/runtime_fixture.h"

using namespace player::runtime;
using namespace scene_model;

namespace runtime_test {
namespace {

using MotionTimeline = RuntimeTest;

TEST_F(MotionTimeline, PhasesAndCyclesOfTheWorkedExample) {
  CdxDataObject object;
  Single(object.values.introDelay, 2);
  Single(object.values.introDuration, 1);
  Single(object.values.outroDelay, 3);
  Single(object.values.outroDuration, 1);
  Single(object.values.cycleDelay, 1);
  object.values.cycleCount = 2;
  object.values.position[0] = ValueRange::Of(0.0f, 1.0f);  // re-drawn each cycle
  CdxObjectInstance* I = Build(object);
  ASSERT_NE(I, nullptr);
  struct Case {
    float T;
    MotionPhase phase;
    bool hidden;
    uint32_t cycle;
  } cases[] = {
      {0.0f, MotionPhase::Waiting, true, 0},    {1.99f, MotionPhase::Waiting, true, 0},
      {2.0f, MotionPhase::Intro, false, 0},     {2.99f, MotionPhase::Intro, false, 0},
      {3.0f, MotionPhase::Main, false, 0},      {5.99f, MotionPhase::Main, false, 0},
      {6.0f, MotionPhase::Outro, false, 0},     {6.99f, MotionPhase::Outro, false, 0},
      {7.0f, MotionPhase::CyclePause, true, 0}, {7.99f, MotionPhase::CyclePause, true, 0},
      {8.0f, MotionPhase::Intro, false, 1},     {9.5f, MotionPhase::Main, false, 1},
      {13.5f, MotionPhase::CyclePause, true, 1}, {14.0f, MotionPhase::CyclePause, true, 2},
      {100.0f, MotionPhase::CyclePause, true, 16},
  };
  float firstX = 0.0f;
  for (const Case& c : cases) {
    At(I, c.T);
    EXPECT_EQ(I->phase, c.phase) << c.T;
    EXPECT_EQ(I->hiddenNow != 0, c.hidden) << c.T;
    EXPECT_EQ(I->cycleNumber, c.cycle) << c.T;
    if (c.T == 2.0f) firstX = I->position[0];
    if (c.T == 8.0f) {
      EXPECT_NE(I->position[0], firstX) << "the second cycle draws a new position";
    }
  }
}

TEST_F(MotionTimeline, EndlessAndEmptyPhases) {
  {
    CdxDataObject object;  // the default outro delay -1: in Main for ever
    CdxObjectInstance* I = Build(object);
    At(I, 1.0e6f);
    EXPECT_EQ(I->phase, MotionPhase::Main);
    EXPECT_EQ(I->mainEnd, FLT_MAX);
  }
  {
    CdxDataObject object;
    Single(object.values.outroDelay, 0);
    CdxObjectInstance* I = Build(object);
    At(I, 5.0f);
    EXPECT_EQ(I->cycleLength, FLT_MAX);
    EXPECT_EQ(I->outroEnd, FLT_MAX);
    EXPECT_EQ(I->introEnd, 0.0f);
    EXPECT_EQ(I->mainEnd, 0.0f);
    EXPECT_EQ(I->phase, MotionPhase::Outro);
    EXPECT_FALSE(I->hiddenNow);
  }
  {
    CdxDataObject object;
    object.values.cycleCount = 0;
    CdxObjectInstance* I = Build(object);
    for (float T : {0.0f, 1.0f, 1000.0f}) {
      At(I, T);
      EXPECT_TRUE(I->hiddenNow) << T;
    }
  }
}

TEST_F(MotionTimeline, SaturatingSums) {
  struct Case {
    float previous, addend, expected;
  } cases[] = {{1.0f, 2.0f, 3.0f}, {FLT_MAX, 0.0f, FLT_MAX}, {FLT_MAX, 1.0f, FLT_MAX},
               {1.0f, FLT_MAX, FLT_MAX}, {3.0e38f, 3.0e38f, FLT_MAX}, {0.0f, 0.0f, 0.0f}};
  for (const Case& c : cases) EXPECT_EQ(SaturatingEnd(c.previous, c.addend), c.expected);
}

TEST_F(MotionTimeline, TinyCycleLengthsSaturateTheCycleCount) {
  CdxDataObject object;
  Single(object.values.introDuration, 1.0e-38f);
  Single(object.values.outroDelay, 0);
  object.values.cycleCount = 0xFFFFFFFFu;
  CdxObjectInstance* I = Build(object);
  At(I, 1000.0f);  // 1000 / 1e-38 is beyond every integer
  EXPECT_EQ(I->cycleNumber, 0xFFFFFFFFu);
  EXPECT_TRUE(I->hiddenNow);
}

TEST_F(MotionTimeline, SpinRunsOnSceneTimeAcrossCycles) {
  CdxDataObject object;
  Single(object.values.rotation[2], 60.0f);  // one revolution per second
  Single(object.values.outroDelay, 1.0f);
  object.values.cycleCount = 10;
  CdxObjectInstance* I = Build(object);
  At(I, 2.25f);  // third cycle, a quarter turn past whole revolutions
  D3DXMATRIX expected;
  D3DXMatrixRotationZ(&expected, -2 * platform::kPiF * 2.25f);
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(I->spinMatrix.m[r][c], expected.m[r][c], 1e-4f);
}

// Each setting's range is its own band [k, k + 1], so a draw tells which
// setting consumed which generator value: changing the order fails here.
TEST_F(MotionTimeline, RandomDrawOrder) {
  CdxDataObject object;
  ObjectValues& v = object.values;
  float band = 0.0f;
  auto next = [&band](ValueRange& r) {
    r = ValueRange::Of(band, band + 1.0f);
    band += 10.0f;
  };
  next(v.position[0]), next(v.position[1]), next(v.position[2]);
  next(v.scale[0]), next(v.scale[1]), next(v.scale[2]);
  next(v.rotation[0]), next(v.rotation[1]), next(v.rotation[2]);
  next(v.orientation[0]), next(v.orientation[1]), next(v.orientation[2]);
  next(v.mainSpeed), next(v.mainRange);
  next(v.motionOrientation[0]), next(v.motionOrientation[1]), next(v.motionOrientation[2]);
  next(v.originOffset[0]), next(v.originOffset[1]), next(v.originOffset[2]);
  next(v.introDelay), next(v.introDuration), next(v.outroDelay), next(v.outroDuration), next(v.cycleDelay);
  next(v.introSpeed);
  v.cycleCount = 5;
  platform::CrtSrand(7);
  CdxObjectInstance* I = Build(object);
  At(I, 0.0f);  // sets up the timeline while waiting for the intro
  struct Snapshot {
    std::array<float, 3> position, scale, spin, orientation;
    float mainSpeed, mainRange;
    D3DXMATRIX motionOrientation, origin;
  };
  auto snap = [I] {
    return Snapshot{I->position, I->scale, I->spinSpeed, I->orientation, I->mainSpeed, I->mainRangeValue,
                    I->motionOrientationMatrix, I->originOffsetMatrix};
  };
  const Snapshot first = snap();
  const std::array<float, 5> timeline{I->introDelay, I->introDuration, I->mainDuration, I->outroDuration,
                                      I->cycleDelay};
  // Entering the intro draws its speed; the next cycle (entered in its main
  // phase) re-draws position, scale, spin, orientation, main values and motion
  // orientation, in that order.
  At(I, I->introDelay + 10.0f);
  const float introSpeed = I->phaseSpeed;
  At(I, I->introDelay + I->cycleLength + I->introDuration + 1.0f);
  ASSERT_EQ(I->cycleNumber, 1u);
  EXPECT_EQ(I->phase, MotionPhase::Main);
  const Snapshot second = snap();

  platform::CrtSrand(7);
  auto draw = [](float lo) { return RandomInRange(ValueRange::Of(lo, lo + 1.0f)); };
  auto perCycle = [&](const Snapshot& got, bool withOrigin) {
    const float px = draw(0), py = draw(10), pz = draw(20);
    const float sx = draw(30), sy = draw(40), sz = draw(50);
    const float rx = draw(60), ry = draw(70), rz = draw(80);
    const float ox = draw(90), oy = draw(100), oz = draw(110);
    const float speed = draw(120), range = draw(130);
    const float mz = draw(160), mx = draw(140), my = draw(150);
    EXPECT_EQ(got.position, (std::array<float, 3>{px, py, pz}));
    EXPECT_EQ(got.scale, (std::array<float, 3>{sx, sy, sz}));
    for (int a = 0; a < 3; ++a) EXPECT_FLOAT_EQ(got.spin[a], -2 * platform::kPiF * (a == 0 ? rx : a == 1 ? ry : rz) / 60.0f);
    EXPECT_EQ(got.orientation, (std::array<float, 3>{-ox, -oy, -oz}));
    EXPECT_EQ(got.mainSpeed, speed);
    EXPECT_EQ(got.mainRange, range);
    D3DXMATRIX expected;
    D3DXMatrixRotationYawPitchRoll(&expected, -my, -mx, -mz);
    EXPECT_EQ(got.motionOrientation, expected);
    if (!withOrigin) return;
    // The origin offset comes after them at set-up only: Z, Y, X.
    const float z = draw(190), y = draw(180), x = draw(170);
    const float m = Screen().smallerSide;
    D3DXMATRIX origin;
    D3DXMatrixTranslation(&origin, x * m, y * m, z * m);
    EXPECT_EQ(got.origin, origin);
  };
  perCycle(first, true);
  // Then the timeline: intro delay, intro duration, outro delay, outro duration, cycle delay.
  EXPECT_EQ(timeline, (std::array<float, 5>{draw(200), draw(210), draw(220), draw(230), draw(240)}));
  EXPECT_EQ(introSpeed, draw(250));
  perCycle(second, false);
}

TEST_F(MotionTimeline, OverlayTimelineScrollsRestsAndEnds) {
  CdxDataObject object;
  CdxDataText text;
  const std::u16string title = u"T", body = u"B", footer = u"F";
  text.SetLines(&title, &body, &footer);
  object.SetOwnText(&text);
  Single(object.values.overlayIntroDelay, 1.0f);
  Single(object.values.overlayIntroDuration, 2.0f);
  Single(object.values.overlayOutroDelay, 3.0f);
  Single(object.values.overlayOutroDuration, 1.0f);
  Single(object.values.overlayCyclePause, 1.0f);
  object.values.overlayCycleCount = 2;
  int measured = 0;
  Services().measureOverlay = [&measured](CdxObjectInstance& I) {
    ++measured;
    I.overlayStartOffset = {0.0f, -100.0f};
    I.overlayRestOffset = {0.0f, 0.0f};
    I.overlayEndOffset = {0.0f, 100.0f};
  };
  CdxObjectInstance* I = Build(object);
  ASSERT_NE(I->overlayText, nullptr);
  struct Case {
    float T;
    int32_t phase;
    float y;
    bool scrolling;
  } cases[] = {{0.5f, 1, -100.0f, false}, {2.0f, 2, -50.0f, true}, {4.0f, 3, 0.0f, false},
               {6.5f, 4, 50.0f, true},    {7.5f, 5, 100.0f, false}, {9.0f, 2, -50.0f, true}};
  for (const Case& c : cases) {
    At(I, c.T);
    EXPECT_EQ(I->overlayPhase, c.phase) << c.T;
    EXPECT_FLOAT_EQ(I->overlayOffset[1], c.y) << c.T;
    EXPECT_EQ(I->overlayScrolling != 0, c.scrolling) << c.T;
  }
  EXPECT_EQ(measured, 1);
  At(I, 17.5f);  // third overlay cycle: the count of 2 is reached
  EXPECT_EQ(I->overlayText, nullptr);
}

}  // namespace
}  // namespace runtime_test
