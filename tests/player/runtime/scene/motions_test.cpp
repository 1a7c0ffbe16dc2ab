// Intro/outro and main motions from their edge cases, on an 800 x 600 screen
// (W = D = 800, H = 600): offsets from the rest placement, turns and scalings,
// and the numeric guards that keep every world matrix finite.
#include <cfloat>
#include <cmath>

#include "platform/core/angles.h"
#include "tests/player/runtime/runtime_fixture.h"

using namespace player::runtime;
using namespace scene_model;

namespace runtime_test {
namespace {

using platform::kPiF;

class Motions : public RuntimeTest {
 protected:
  // An object with one intro (or outro) of `duration` at `speed` and the given words.
  CdxObjectInstance* Phase(bool intro, std::array<uint64_t, 3> words, float duration, float speed,
                           uint8_t withOrientation = 0) {
    CdxDataObject object;
    ObjectValues& v = object.values;
    // An intro sets only its duration, speed and orientation flag, so in these cases it starts at
    // T = 0 and the object begins at its full offset.
    if (intro) {
      v.introEffects = words;
      Single(v.introDuration, duration);
      Single(v.introSpeed, speed);
      v.introWithOrientation = withOrientation;
    } else {
      // The outro gets a delay of 0, so a case's T is read as time into the outro. For example,
      // slide left with duration 2 at T = 1 expects -800, half of the -1600 end point.
      v.outroEffects = words;
      Single(v.outroDelay, 0.0f);
      Single(v.outroDuration, duration);
      Single(v.outroSpeed, speed);
      Single(v.cycleDelay, 1.0f);
      v.outroWithOrientation = withOrientation;
    }
    return Build(object);
  }
  // Compares all sixteen entries one by one and reports the failing row and column, so a wrong
  // axis or sign shows exactly where it is.
  static void ExpectNear(const D3DXMATRIX& a, const D3DXMATRIX& b, float tolerance = 1e-4f) {
    for (int r = 0; r < 4; ++r) {
      for (int c = 0; c < 4; ++c) EXPECT_NEAR(a.m[r][c], b.m[r][c], tolerance) << r << "," << c;
    }
  }
};

// Each row gives the offset from the rest placement that one motion bit should produce at time T.
// Offsets are in screen units, W = 800 across and H = 600 down.
TEST_F(Motions, IntroAndOutroOffsets) {
  struct Case {
    const char* name;
    bool intro;
    uint64_t motion;
    float duration, speed, T;
    // The expected x, y and z offset, each checked to within 0.05.
    float x, y, z;
  } cases[] = {
      {"slide left, start", true, 0x1, 2, 1, 0.0f, 1600, 0, 0},
      {"slide left, half way", true, 0x1, 2, 1, 1.0f, 800, 0, 0},
      {"slide left, at rest", true, 0x1, 2, 1, 2.0f, 0, 0, 0},
      {"slide left, outro", false, 0x1, 2, 1, 1.0f, -800, 0, 0},
      {"accelerate down", true, 0x80000, 1, 1, 0.0f, 0, 1350, 0},
      {"explode right, intro", true, 0x200, 1, 1, 0.0f, -1800, 0, 0},
      {"explode right, outro half way", false, 0x200, 1, 1, 0.5f, 1350, 0, 0},
      {"dodge up, mid-phase", true, 0x100000, 1, 1, 0.5f, 0, 300, 0},
      {"faster/slower down, outro half way", false, 0x800000, 1, 1, 0.5f, 0, -300, 0},
      {"fixed gravity ignores the speed", true, 0x40000000, 1, 5, 0.0f, 0, 1350, 0},
      {"slide nearer", true, 0x100000000ull, 1, 1, 0.0f, 0, 0, 800},
      {"slide left and up combine", true, 0x10001, 1, 1, 0.0f, 800, -600, 0},
      {"bits no table names do nothing", true, 0x400, 1, 1, 0.0f, 0, 0, 0},
  };
  // A fresh object is built for every case, so no phase state carries over from one row to the
  // next. For example, slide left with duration 2 expects 1600 = 2 × W at the start, 800 half way
  // and 0 at rest.
  for (const Case& c : cases) {
    CdxObjectInstance* I = Phase(c.intro, {c.motion, 0, 0}, c.duration, c.speed);
    At(I, c.T);
    // The case must stay visible, because the offset of a hidden object would say nothing about
    // the motion.
    ASSERT_FALSE(I->hiddenNow) << c.name;
    const D3DXVECTOR3 o = Offset(*I);
    EXPECT_NEAR(o.x, c.x, 0.05f) << c.name;
    EXPECT_NEAR(o.y, c.y, 0.05f) << c.name;
    EXPECT_NEAR(o.z, c.z, 0.05f) << c.name;
  }
}

// Slide left normally starts 1600 along x. With a z orientation of pi/2 the same 1600 is expected
// along -y instead. The spin matrix is expected to stay the identity, so the orientation moves the
// path but does not turn the object.
TEST_F(Motions, OrientedMotionTurnsTheOffsetOnly) {
  CdxDataObject object;
  object.values.introEffects = {0x1, 0, 0};  // slide left
  Single(object.values.introDuration, 2);
  Single(object.values.motionOrientation[2], kPiF / 2);
  object.values.introWithOrientation = 1;
  CdxObjectInstance* I = Build(object);
  At(I, 0.0f);
  const D3DXVECTOR3 o = Offset(*I);
  EXPECT_NEAR(o.x, 0.0f, 0.05f);
  EXPECT_NEAR(o.y, -1600.0f, 0.05f);
  D3DXMATRIX identity;
  D3DXMatrixIdentity(&identity);
  ExpectNear(I->spinMatrix, identity);
}

// The twist bits sit in the second effect word, and spinMatrix must equal a plain rotation about
// one axis. Half way through, the z twist that starts at pi is expected at pi/4, a quarter rather
// than half. The outro case expects the mirrored -pi/4. The other bit turns the same way with the
// sign flipped (-pi).
TEST_F(Motions, TwistsTurnFromAndToRest) {
  struct Case {
    bool intro;
    uint64_t twist;
    float T, angle;
    int axis;
  } cases[] = {{true, 0x100000000ull, 0.0f, kPiF, 2},       {true, 0x100000000ull, 0.5f, kPiF / 4, 2},
               {false, 0x100000000ull, 0.5f, -kPiF / 4, 2}, {true, 0x200000000ull, 0.0f, -kPiF, 2},
               {true, 0x4, 0.0f, kPiF / 2, 0},              {false, 0x80000, 0.5f, kPiF / 8, 1}};
  for (const Case& c : cases) {
    CdxObjectInstance* I = Phase(c.intro, {0, c.twist, 0}, 1.0f, 1.0f);
    At(I, c.T);
    D3DXMATRIX expected;
    // The axis selects the reference rotation: 0 is about x, 1 about y and 2 about z.
    if (c.axis == 0) D3DXMatrixRotationX(&expected, c.angle);
    if (c.axis == 1) D3DXMatrixRotationY(&expected, c.angle);
    if (c.axis == 2) D3DXMatrixRotationZ(&expected, c.angle);
    ExpectNear(I->spinMatrix, expected);
  }
}

// The expand and shrink bits sit in the third word, and each case checks one diagonal entry of
// scaleMatrix. With 0x1 and speed 1 the intro grows from 0. At speed 0.5 it starts at half size,
// and at speed 2 it is still 0 at T = 0.25 and reaches half at 0.75. The 0x20000 intro shrinks
// from 2 to 1.5 at half way, and its outro ends below full size.
TEST_F(Motions, ExpandAndShrink) {
  struct Case {
    bool intro;
    uint64_t word;
    float speed, T;
    int axis;
    float factor;
  } cases[] = {
      {true, 0x1, 1.0f, 0.0f, 0, 0.0f},       {true, 0x1, 0.5f, 0.0f, 0, 0.5f},
      {true, 0x1, 2.0f, 0.25f, 0, 0.0f},      {true, 0x1, 2.0f, 0.75f, 0, 0.5f},
      {false, 0x1, 1.0f, 0.5f, 0, 1.5f},      {true, 0x20000, 1.0f, 0.0f, 1, 2.0f},
      {true, 0x20000, 1.0f, 0.5f, 1, 1.5f},   {false, 0x20000, 1.0f, 0.5f, 1, 0.5f},
      {true, 0x100000000ull, 1.0f, 0.0f, 2, 0.0f},
  };
  for (const Case& c : cases) {
    CdxObjectInstance* I = Phase(c.intro, {0, 0, c.word}, 1.0f, c.speed);
    At(I, c.T);
    // Each expected diagonal entry is 600 × factor, so a factor of 1 means the rest scale.
    EXPECT_NEAR(I->scaleMatrix.m[c.axis][c.axis], 600.0f * c.factor, 1e-3f) << c.word << " at " << c.T;
  }
}

// Every effect word also carries motions, but the bit 0x10000 << 32 in the first word keeps the
// object hidden for the whole intro. That holds up to T = 0.99, even with the orbit set to run
// during the intro. By T = 1.5 the intro is over and the object shows.
TEST_F(Motions, HideBitHidesTheWholePhaseAndSkipsTheMainEffects) {
  CdxDataObject object;
  object.values.introEffects = {0x1ull | (0x10000ull << 32), 0x1, 0x1};
  Single(object.values.introDuration, 1.0f);
  object.values.mainEffects = {0, 0x10000, 0};  // orbit
  object.values.introWithMainEffect = 1;
  CdxObjectInstance* I = Build(object);
  for (float T : {0.0f, 0.5f, 0.99f}) {
    At(I, T);
    EXPECT_TRUE(I->hiddenNow) << T;
  }
  At(I, 1.5f);
  EXPECT_FALSE(I->hiddenNow);
}

// With a duration of 0 the object is already in the main phase at T = 0. Its x offset is 0, where
// a 2-second slide would have put it at 1600.
TEST_F(Motions, ZeroIntroDurationSkipsTheIntro) {
  CdxObjectInstance* I = Phase(true, {0x1, 0, 0}, 0.0f, 1.0f);
  At(I, 0.0f);
  EXPECT_EQ(I->phase, MotionPhase::Main);
  const D3DXVECTOR3 o = Offset(*I);
  EXPECT_NEAR(o.x, 0.0f, 1e-3f);
}

// Endless phases, long explosions and negative speeds from a document must
// never make the world matrix infinite or NaN.
TEST_F(Motions, ExtremePhasesKeepTheWorldMatrixFinite) {
  // A duration of -1 is the endless case. Long durations and a huge outro speed are checked only
  // for finite matrices, not for exact offsets.
  struct Case {
    const char* name;
    bool intro;
    uint64_t motion;
    float duration, speed, T;
  } cases[] = {
      {"endless slide", true, 0x1, -1.0f, 1.0f, 10.0f},
      {"endless accelerate", true, 0x4, -1.0f, 1.0f, 10.0f},
      {"endless gravity", true, 0x40000000, -1.0f, 1.0f, 10.0f},
      {"endless explode in", true, 0x100, -1.0f, 1.0f, 10.0f},
      {"long explode in", true, 0x100, 30.0f, 1.0f, 1.0f},
      {"long explode in, late", true, 0x100, 30.0f, 1.0f, 29.9f},
      {"long explode out", false, 0x100, 40.0f, 1.0f, 20.0f},
      {"endless explode out", false, 0x100, -1.0f, 1.0f, 5.0f},
      {"endless slide out", false, 0x1, -1.0f, 1.0e30f, 5.0f},
  };
  for (const Case& c : cases) {
    // The second and third words are non-zero too, so turning and scaling run alongside each
    // motion and take part in the finiteness check.
    CdxObjectInstance* I = Phase(c.intro, {c.motion, 0x1, 0x1}, c.duration, c.speed);
    At(I, c.T);
    EXPECT_TRUE(WorldFinite(*I)) << c.name;
  }
}

TEST_F(Motions, NegativeSpeedMirrorsAnExplosionInsteadOfGivingNaN) {
  // q = 2.5: a power of a negative base would be NaN.
  CdxObjectInstance* I = Phase(true, {0x200, 0, 0}, 1.5f, -1.0f);
  At(I, 0.0f);
  ASSERT_TRUE(WorldFinite(*I));
  // k = 1 × 1.5 × 1.5 = 2.25. The expected x is 800 × 2.25^2.5 = 800 × 5.0625 × 1.5 = 6075. It is
  // positive, while explode right at speed 1 starts at -1800, so a negative speed mirrors the
  // start side.
  const float k = 1.0f * 1.5f * 1.5f;
  EXPECT_NEAR(Offset(*I).x, 800.0f * std::pow(k, 2.5f), 0.5f);  // comes from the right
  At(I, 1.5f);                                                   // at rest when the intro ends
  EXPECT_NEAR(Offset(*I).x, 0.0f, 1e-3f);
}

// The intro is endless but has no effect words of its own. With introWithMainEffect set, the main
// orbit and other effects run at speed 60, and at T = 3 the object must be visible with a finite
// matrix.
TEST_F(Motions, EndlessIntroWithTheMainEffectRunning) {
  CdxDataObject object;
  Single(object.values.introDuration, -1.0f);
  object.values.introWithMainEffect = 1;
  object.values.mainEffects = {0x1, 0x10001 | (0x2ull << 32), 0x10005};
  Single(object.values.mainSpeed, 60.0f);
  CdxObjectInstance* I = Build(object);
  At(I, 3.0f);
  EXPECT_FALSE(I->hiddenNow);
  EXPECT_TRUE(WorldFinite(*I));
}

class MainMotions : public Motions {
 protected:
  // Builds an object with only main effects, a speed and a range. The optional flag decides
  // whether the main effect also runs during an intro.
  CdxObjectInstance* Main(std::array<uint64_t, 3> words, float speed, float range, uint8_t introWithMain = 0) {
    CdxDataObject object;
    object.values.mainEffects = words;
    Single(object.values.mainSpeed, speed);
    Single(object.values.mainRange, range);
    object.values.introWithMainEffect = introWithMain;
    return Build(object);
  }
};

// At speed 60 an orbit makes one full turn per second: y-orbit starts at x = 400 = W/2 and is at
// -400 half a second later. The z-orbit starts 300 = H/2 above the rest placement. An oscillation
// with range 0.5 swings between -400 and 400, from the minimum or from the middle depending on the
// axis bit.
TEST_F(MainMotions, OrbitAndOscillationOffsets) {
  struct Case {
    const char* name;
    std::array<uint64_t, 3> words;
    float speed, range, T;
    float x, y, z;
  } cases[] = {
      {"orbit y starts right", {0, 0x10000, 0}, 60, 1, 0.0f, 400, 0, 0},
      {"orbit y half a turn later", {0, 0x10000, 0}, 60, 1, 0.5f, -400, 0, 0},
      {"orbit z starts above", {0, 1ull << 32, 0}, 60, 1, 0.0f, 0, 300, 0},
      {"orbit x starts near", {0, 0x1, 0}, 60, 1, 0.0f, 0, 0, -400},
      {"oscillate x from the minimum", {0x1, 0, 0}, 60, 0.5f, 0.0f, -400, 0, 0},
      {"oscillate y from the middle", {0x20000, 0, 0}, 60, 0.5f, 0.25f, 0, 300, 0},
      {"oscillate z from the minimum", {1ull << 32, 0, 0}, 60, 0.5f, 0.5f, 0, 0, 400},
  };
  for (const Case& c : cases) {
    CdxObjectInstance* I = Main(c.words, c.speed, c.range);
    At(I, c.T);
    const D3DXVECTOR3 o = Offset(*I);
    EXPECT_NEAR(o.x, c.x, 0.05f) << c.name;
    EXPECT_NEAR(o.y, c.y, 0.05f) << c.name;
    EXPECT_NEAR(o.z, c.z, 0.05f) << c.name;
  }
}

// With a 2-second intro, and without introWithMainEffect, the orbit is frozen at its start point x
// = 400. At speed 60 it would otherwise have moved by T = 0.3.
TEST_F(MainMotions, OrbitStandsAtItsStartDuringTheIntro) {
  CdxDataObject object;
  object.values.mainEffects = {0, 0x10000, 0};
  Single(object.values.mainSpeed, 60.0f);
  Single(object.values.introDuration, 2.0f);
  CdxObjectInstance* I = Build(object);
  for (float T : {0.0f, 0.3f, 1.7f}) {
    At(I, T);
    EXPECT_NEAR(Offset(*I).x, 400.0f, 0.05f) << T;
  }
}

TEST_F(MainMotions, PauseTurnSteps) {
  // Angle of the pause/turn orbit about x, seen through where it puts the object
  // (radius D/2 = 400): z = 400 cos(psi) ... from the start translation (0, 0, -400).
  struct Case {
    // At speed 7.5 the object sits on the far side up to T = 1. It has turned 1/8 by 1.5 and 1/4
    // by 2.0, holds there at 2.9, and has made one whole turn by 8.0. At speed 30 the same steps
    // come sooner.
    float speed, tm, turns;  // turns past the far side
  } cases[] = {{7.5f, 0.5f, 0.0f},  {7.5f, 1.0f, 0.0f},   {7.5f, 1.5f, 0.125f}, {7.5f, 2.0f, 0.25f},
               {7.5f, 2.9f, 0.25f}, {7.5f, 8.0f, 1.0f},   {30.0f, 0.25f, 0.0625f}, {30.0f, 0.5f, 0.25f},
               {30.0f, 0.6f, 0.275f}};
  for (const Case& c : cases) {
    CdxObjectInstance* I = Main({0, 0x8, 0}, c.speed, 1.0f);
    At(I, c.tm);
    // The extra pi puts zero turns on the far side: psi = -pi gives y = 0 and z = -400 × cos(-pi)
    // = 400. A quarter turn gives psi = -1.5 pi, so y = 400 and z = 0.
    const float psi = -(2.0f * kPiF * c.turns + kPiF);
    // Row vector (0, 0, -400) turned about x by psi.
    const float y = 400.0f * std::sin(psi), z = -400.0f * std::cos(psi);
    const D3DXVECTOR3 o = Offset(*I);
    EXPECT_NEAR(o.y, y, 0.05f) << c.speed << " at " << c.tm;
    EXPECT_NEAR(o.z, z, 0.05f) << c.speed << " at " << c.tm;
  }
  // A speed of 0 has no revolution time: the object stays on the far side.
  CdxObjectInstance* I = Main({0, 0x8, 0}, 0.0f, 1.0f);
  At(I, 3.0f);
  EXPECT_NEAR(Offset(*I).z, 400.0f, 0.05f);
}

// These cases use range 0.25, so the full swing is 2 pi × 0.25 = pi/2 about x. At speed 60 the 0x2
// turn is at that full angle after 0.001 s and back at 0 after 0.5 s. A negative speed swaps the
// two. The 2e-3 tolerance absorbs the small angle change within that first millisecond.
TEST_F(MainMotions, RotateOscillations) {
  struct Case {
    uint64_t word;
    float speed, T, angle;  // about x
  } cases[] = {{0x2, 60.0f, 0.0f, 0.0f},           {0x2, 60.0f, 0.001f, 2 * kPiF * 0.25f},
               {0x2, 60.0f, 0.5f, 0.0f},           {0x2, -60.0f, 0.001f, 0.0f},
               {0x2, -60.0f, 0.5f, 2 * kPiF * 0.25f}, {0x4, 60.0f, 0.25f, 0.0f}};
  for (const Case& c : cases) {
    CdxObjectInstance* I = Main({0, c.word, 0}, c.speed, 0.25f);
    At(I, c.T);
    D3DXMATRIX expected;
    D3DXMatrixRotationX(&expected, c.angle);
    ExpectNear(I->spinMatrix, expected, 2e-3f);
  }
}

// The local time is fixed at 3:30:15. Each clock code in the top 16 bits of the second word turns
// the object about z, with negative angles meaning clockwise. For example, code 4 uses 210 of the
// 720 minutes of a 12-hour face. Code 6 uses tm_mon + 1 = 6 of 12 months. Codes 7 and 0xFFFF do
// not turn the object.
TEST_F(MainMotions, ClockTurns) {
  std::tm lt{};
  lt.tm_hour = 3;
  lt.tm_min = 30;
  lt.tm_sec = 15;
  lt.tm_mday = 31;
  lt.tm_mon = 5;
  struct Case {
    uint32_t code;
    float angle;
  } cases[] = {{1, -15.0f / 60.0f * 2 * kPiF}, {2, -30.0f / 60.0f * 2 * kPiF}, {3, -3.0f / 12.0f * 2 * kPiF},
               {4, -(210.0f / 720.0f) * 2 * kPiF}, {5, -2 * kPiF},                {6, -6.0f / 12.0f * 2 * kPiF},
               {7, 0.0f},                         {0xFFFF, 0.0f}};
  for (const Case& c : cases) {
    CdxObjectInstance* I = Main({0, uint64_t(c.code) << 48, 0}, 1.0f, 1.0f);
    // Building an object with a clock code is expected to ask the frame clock for wall-clock time.
    EXPECT_TRUE(TheFrameClock().wallClockNeeded);
    SetFrameClock(1.0f);
    // localTime is overwritten after SetFrameClock, and EvaluateObjectMotion is called directly,
    // so the fixed time above is the one evaluated.
    TheFrameClock().localTime = lt;
    EvaluateObjectMotion(*I, device_.Get());
    D3DXMATRIX expected;
    D3DXMatrixRotationZ(&expected, c.angle);
    ExpectNear(I->spinMatrix, expected);
  }
}

// At speed 60 a breath lasts one second: 0x1 with range 0.2 reaches 1 + 0.1 at T = 0.25 and 1 -
// 0.1 at T = 0.75. 0x2 runs the other way. The 0x40000 heartbeat on y reads 1.1 at T = 0.1 and
// 0.3, and 1.0 at 0.5. It repeats a second later, reading 1.1 again at T = 1.1.
TEST_F(MainMotions, BreathingAndHeartBeat) {
  struct Case {
    uint64_t word;
    float range, T;
    int axis;
    float factor;
  } cases[] = {
      {0x1, 0.2f, 0.25f, 0, 1.1f},    {0x1, 0.2f, 0.75f, 0, 0.9f},   {0x2, 0.2f, 0.25f, 0, 0.9f},
      {0x40000, 1.0f, 0.1f, 1, 1.1f}, {0x40000, 1.0f, 0.3f, 1, 1.1f}, {0x40000, 1.0f, 0.5f, 1, 1.0f},
      {0x40000, 1.0f, 1.1f, 1, 1.1f}, {1ull << 32, 0.2f, 0.25f, 2, 1.1f},
  };
  for (const Case& c : cases) {
    CdxObjectInstance* I = Main({0, 0, c.word}, 60.0f, c.range);
    At(I, c.T);
    EXPECT_NEAR(I->scaleMatrix.m[c.axis][c.axis], 600.0f * c.factor, 0.05f) << c.word << " at " << c.T;
  }
}

}  // namespace
}  // namespace runtime_test
