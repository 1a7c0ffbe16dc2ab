#include "player/runtime/scene/intro_outro_motions.h"

#include <cmath>
#include <cstdint>

#include "platform/core/angles.h"
#include "player/runtime/scene/motion_math.h"
#include "player/runtime/base/screen_geometry.h"

namespace player::runtime {

namespace {

enum class Family : uint8_t { Slide, Accelerate, Dodge, FasterSlower, Explode, Gravity };

struct MotionBit {
  bool high;
  uint32_t bit;
  Family family;
  uint8_t axis;  // 0 x, 1 y, 2 z
  int8_t sigma;
};

constexpr MotionBit kMotionBits[] = {
    {false, 0x00000001, Family::Slide, 0, -1},        {false, 0x00000002, Family::Slide, 0, +1},
    {false, 0x00000004, Family::Accelerate, 0, -1},   {false, 0x00000008, Family::Accelerate, 0, +1},
    {false, 0x00000010, Family::Dodge, 0, -1},        {false, 0x00000020, Family::Dodge, 0, +1},
    {false, 0x00000040, Family::FasterSlower, 0, -1}, {false, 0x00000080, Family::FasterSlower, 0, +1},
    {false, 0x00000100, Family::Explode, 0, -1},      {false, 0x00000200, Family::Explode, 0, +1},
    {false, 0x00010000, Family::Slide, 1, +1},        {false, 0x00020000, Family::Slide, 1, -1},
    {false, 0x00040000, Family::Accelerate, 1, +1},   {false, 0x00080000, Family::Accelerate, 1, -1},
    {false, 0x00100000, Family::Dodge, 1, +1},        {false, 0x00200000, Family::Dodge, 1, -1},
    {false, 0x00400000, Family::FasterSlower, 1, +1}, {false, 0x00800000, Family::FasterSlower, 1, -1},
    {false, 0x01000000, Family::Explode, 1, +1},      {false, 0x02000000, Family::Explode, 1, -1},
    {false, 0x40000000, Family::Gravity, 1, -1},      {false, 0x80000000, Family::Gravity, 1, +1},
    {true, 0x00000001, Family::Slide, 2, -1},         {true, 0x00000002, Family::Slide, 2, +1},
    {true, 0x00000004, Family::Accelerate, 2, -1},    {true, 0x00000008, Family::Accelerate, 2, +1},
    {true, 0x00000010, Family::FasterSlower, 2, -1},  {true, 0x00000020, Family::FasterSlower, 2, +1},
    {true, 0x00000040, Family::Explode, 2, -1},       {true, 0x00000080, Family::Explode, 2, +1},
};
constexpr uint32_t kHideBit = 0x00010000;  // high half

struct TwistBit {
  bool high;
  uint32_t bit;
  uint8_t axis;
  float turn;
  bool clockwise;
};

using platform::kPiF;
constexpr TwistBit kTwistBits[] = {
    {false, 0x00000001, 0, kPiF, true},         {false, 0x00000002, 0, kPiF, false},
    {false, 0x00010000, 1, kPiF, true},         {false, 0x00020000, 1, kPiF, false},
    {true, 0x00000001, 2, kPiF, true},          {true, 0x00000002, 2, kPiF, false},
    {false, 0x00000004, 0, kPiF * 0.5f, true},  {false, 0x00000008, 0, kPiF * 0.5f, false},
    {false, 0x00040000, 1, kPiF * 0.5f, true},  {false, 0x00080000, 1, kPiF * 0.5f, false},
    {true, 0x00000004, 2, kPiF * 0.5f, true},   {true, 0x00000008, 2, kPiF * 0.5f, false},
};

struct ScaleBit {
  bool high;
  uint32_t bit;
  uint8_t axis;
};
constexpr ScaleBit kExpandBits[] = {{false, 0x00000001, 0}, {false, 0x00010000, 1}, {true, 0x00000001, 2}};
constexpr ScaleBit kShrinkBits[] = {{false, 0x00000002, 0}, {false, 0x00020000, 1}, {true, 0x00000002, 2}};

// Beyond the far plane of any screen: an offset further than this is as good
// as endless, and stays finite.
constexpr double kMaxOffset = 1.0e9;

float LimitOffset(double o) {
  if (std::isnan(o)) return 0.0f;
  return static_cast<float>(o > kMaxOffset ? kMaxOffset : (o < -kMaxOffset ? -kMaxOffset : o));
}

// x^q keeping the sign of x, so a negative speed gives a mirrored move rather
// than the NaN of a power of a negative base.
double SignedPow(double x, double q) { return std::copysign(std::pow(std::fabs(x), q), x); }

// The explode offset without its sign and size factor: (k p)^q - k^q in the
// intro, k^q - ((1 - p) k)^q in the outro. Powers beyond the double range
// (long or endless phases) still end exactly at the rest placement.
double ExplodeTerm(double k, double p, double q, bool intro) {
  const double whole = SignedPow(k, q);
  if (intro) {
    if (p >= 1.0) return 0.0;
    const double part = SignedPow(k * p, q);
    if (!std::isfinite(whole)) return whole > 0 ? -HUGE_VAL : HUGE_VAL;
    return part - whole;
  }
  if (p <= 0.0) return 0.0;
  const double part = SignedPow((1.0 - p) * k, q);
  if (!std::isfinite(whole)) return whole > 0 ? HUGE_VAL : -HUGE_VAL;
  return whole - part;
}

}  // namespace

void ApplyIntroOutroEffects(CdxObjectInstance& I, float t, float p) {
  const ScreenGeometry& g = Screen();
  const bool intro = I.phase == MotionPhase::Intro;
  const double s = I.phaseSpeed;
  const double Dp = intro ? I.introDuration : I.outroDuration;
  const double r = double(I.phaseEnd) - t;
  const double e = double(t) - I.phaseStart;
  const float dims[3] = {g.W, g.H, g.D};
  const float halves[3] = {g.halfWidth, g.halfHeight, g.halfDepth};
  const bool turned = I.phaseOrientation != 0;

  const uint64_t motion = I.effectWords[0];
  if (motion != 0) {
    if (HasEffectBit(motion, true, kHideBit)) {
      I.hiddenNow = 1;
      return;
    }
    for (const MotionBit& b : kMotionBits) {
      if (!HasEffectBit(motion, b.high, b.bit)) continue;
      const double sigma = b.sigma, dim = dims[b.axis], half = halves[b.axis];
      double o = 0.0;
      switch (b.family) {
        case Family::Slide: o = intro ? -sigma * r * s * dim : sigma * e * s * dim; break;
        case Family::Accelerate: {
          const double v = (intro ? r : e) * s * 1.5;
          o = (intro ? -sigma : sigma) * v * v * dim;
          break;
        }
        case Family::Explode: {
          const double k = s * Dp * 1.5, q = Dp + 1.0;
          const double term = ExplodeTerm(k, p, q, intro);
          o = term == 0.0 ? 0.0 : sigma * dim * term;
          break;
        }
        case Family::Dodge: o = sigma * std::sin(double(p) * platform::kPi) * s * half; break;
        case Family::FasterSlower: {
          const double a = s * half, c = std::cos(double(p) * platform::kPi);
          o = intro ? -sigma * a * (1.0 + c) : sigma * a * (1.0 - c);
          break;
        }
        case Family::Gravity: {
          const double since = (double(t) - I.phaseStart) * 1.5;
          const double end = double(I.phaseEnd) * 1.5;
          o = intro ? -sigma * (end * end - since * since) * g.H : sigma * since * since * g.H;
          break;
        }
      }
      TranslatePlacement(I, b.axis, LimitOffset(o), turned && b.family != Family::Gravity);
    }
  }

  const uint64_t twist = I.effectWords[1];
  if (twist != 0 && !I.hiddenNow) {
    const double pp = p;
    for (const TwistBit& b : kTwistBits) {
      if (!HasEffectBit(twist, b.high, b.bit)) continue;
      double phi = intro ? (1.0 - pp) * (1.0 - pp) * b.turn : -pp * pp * b.turn;
      if (!b.clockwise) phi = -phi;
      D3DXMATRIX rb;
      RotationAbout(&rb, b.axis, static_cast<float>(phi));
      if (turned) {
        D3DXMATRIX m;
        D3DXMatrixMultiply(&m, &I.motionOrientationMatrix, &I.spinMatrix);
        D3DXMatrixMultiply(&I.spinMatrix, &m, &rb);
      } else {
        D3DXMatrixMultiply(&I.spinMatrix, &rb, &I.spinMatrix);
      }
    }
  }

  const uint64_t sizeWord = I.effectWords[2];
  if (sizeWord != 0) {
    if (I.hiddenNow) return;
    float f[3] = {1.0f, 1.0f, 1.0f};
    const float sf = I.phaseSpeed, q = sf * p;
    for (const ScaleBit& b : kExpandBits) {
      if (!HasEffectBit(sizeWord, b.high, b.bit)) continue;
      if (intro) {
        const float v = (1.0f - sf) + q;
        f[b.axis] = v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v);
      } else {
        f[b.axis] = 1.0f + q;
      }
    }
    for (const ScaleBit& b : kShrinkBits) {
      if (!HasEffectBit(sizeWord, b.high, b.bit)) continue;
      if (intro) {
        f[b.axis] *= (1.0f + sf) - q;
      } else {
        const float v = q < 0.0f ? 0.0f : (q > 1.0f ? 1.0f : q);
        f[b.axis] *= 1.0f - v;
      }
    }
    PreScale(I.scaleMatrix, f[0], f[1], f[2]);
  }
}

}  // namespace player::runtime
