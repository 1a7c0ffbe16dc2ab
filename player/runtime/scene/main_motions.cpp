#include "player/runtime/scene/main_motions.h"

#include <cmath>
#include <cstdint>

#include "platform/core/angles.h"
#include "player/runtime/base/frame_clock.h"
#include "player/runtime/scene/motion_math.h"
#include "player/runtime/base/screen_geometry.h"

namespace player::runtime {

namespace {

using platform::kPi;
using platform::kTwoPi;
// Revolutions per minute to radians per second, held as one constant.
constexpr float kRpmFactor = 9.549296586f;  // 60 / 2pi

struct OrbitBit {
  bool high;
  uint32_t bit;
  uint8_t axis;
  bool pauseTurn;
};
constexpr OrbitBit kOrbitBits[] = {{false, 0x00000001, 0, false},
                                   {false, 0x00010000, 1, false},
                                   {true, 0x00000001, 2, false},
                                   {false, 0x00000008, 0, true},
                                   {false, 0x00080000, 1, true}};

struct AxisBit {
  bool high;
  uint32_t bit;
  uint8_t axis;
};
constexpr AxisBit kRotateMinBits[] = {{false, 0x00000002, 0}, {false, 0x00020000, 1}, {true, 0x00000002, 2}};
constexpr AxisBit kRotateMidBits[] = {{false, 0x00000004, 0}, {false, 0x00040000, 1}, {true, 0x00000004, 2}};
constexpr AxisBit kInhaleBits[] = {{false, 0x00000001, 0}, {false, 0x00010000, 1}, {true, 0x00000001, 2}};
constexpr AxisBit kExhaleBits[] = {{false, 0x00000002, 0}, {false, 0x00020000, 1}, {true, 0x00000002, 2}};
constexpr AxisBit kHeartBits[] = {{false, 0x00000004, 0}, {false, 0x00040000, 1}, {true, 0x00000004, 2}};
constexpr AxisBit kOscillateMinBits[] = {{false, 0x00000001, 0}, {false, 0x00010000, 1}, {true, 0x00000001, 2}};
constexpr AxisBit kOscillateMidBits[] = {{false, 0x00000002, 0}, {false, 0x00020000, 1}, {true, 0x00000002, 2}};

// The pause/turn angle: quarter turns with rests between them, starting on the far side.
float PauseTurnAngle(float mainSpeed, float tm) {
  if (mainSpeed == 0.0f || !std::isfinite(mainSpeed)) return -static_cast<float>(kPi);  // stands at its start
  const double P = std::fabs(60.0 / double(mainSpeed));
  double pause, turn;
  if (P > 4.0) {
    pause = (P - 4.0) * 0.25;
    turn = 1.0;
  } else {
    pause = 0.0;
    turn = P * 0.25;
  }
  const double L = pause + turn;
  double n = std::floor((double(tm) - pause) / L);
  if (!(n >= 0.0)) n = 0.0;
  double f = ((double(tm) - pause) - n * L) * 0.25;
  f = f < 0.0 ? 0.0 : (f > 0.25 ? 0.25 : f);
  // Whole revolutions change nothing; keep the angle small for long runs.
  const double turns = std::fmod(n, 4.0) * 0.25 + f;
  const double psi = kTwoPi * turns + kPi;
  return static_cast<float>(mainSpeed > 0.0f ? -psi : psi);
}

float ClockAngle(uint32_t code, const std::tm& lt) {
  switch (code) {
    case 1: return static_cast<float>(lt.tm_sec * kTwoPi * (-1.0 / 60.0));
    case 2: return static_cast<float>(lt.tm_min * kTwoPi * (-1.0 / 60.0));
    case 3: return static_cast<float>(lt.tm_hour * kTwoPi * (-1.0 / 12.0));
    case 4: return static_cast<float>((lt.tm_hour * 60 + lt.tm_min) * kTwoPi * (-1.0 / 720.0));
    case 5: return static_cast<float>(lt.tm_mday * kTwoPi * (-1.0 / 31.0));
    case 6: return static_cast<float>((lt.tm_mon + 1) * kTwoPi * (-1.0 / 12.0));
    default: return 0.0f;
  }
}

}  // namespace

void ApplyMainEffects(CdxObjectInstance& I, float tm) {
  const std::array<uint64_t, 3>& words = I.frame.mainEffects;
  if ((words[0] | words[1] | words[2]) == 0) return;
  const ScreenGeometry& g = Screen();
  const bool turned = I.frame.mainWithOrientation != 0;
  float theta = I.mainSpeed * tm / kRpmFactor;
  // An endless intro with the main effect running gives a main time near -FLT_MAX.
  if (!(std::fabs(theta) <= 1.0e6f)) theta = SafeAngle(double(I.mainSpeed) * double(tm) / double(kRpmFactor));
  const float v = I.mainRangeValue, c = I.mainRangeCentre, h = I.mainRangeHalf;
  const float sinT = std::sin(theta), cosT = std::cos(theta);

  // Orbits, rotate oscillations and clock turns.
  const uint64_t orbit = words[1];
  if (orbit != 0) {
    for (const OrbitBit& b : kOrbitBits) {
      if (!HasEffectBit(orbit, b.high, b.bit)) continue;
      D3DXMATRIX tr, r;
      if (b.pauseTurn || b.axis == 0) {
        D3DXMatrixTranslation(&tr, 0.0f, 0.0f, -v * g.D * 0.5f);
      } else if (b.axis == 1) {
        D3DXMatrixTranslation(&tr, v * g.W * 0.5f, 0.0f, 0.0f);
      } else {
        D3DXMatrixTranslation(&tr, 0.0f, v * g.H * 0.5f, 0.0f);
      }
      RotationAbout(&r, b.axis, b.pauseTurn ? PauseTurnAngle(I.mainSpeed, tm) : -theta);
      D3DXMATRIX m;
      D3DXMatrixMultiply(&m, &tr, &r);
      if (turned) D3DXMatrixMultiply(&m, &m, &I.motionOrientationMatrix);
      D3DXMatrixMultiply(&I.placementMatrix, &m, &I.placementMatrix);
    }
    const float alphaMin = static_cast<float>(kTwoPi) * (theta > 0.0f ? c + h * cosT : c - h * cosT);
    const float alphaMid = static_cast<float>(kTwoPi) * (c - h * sinT);
    for (int group = 0; group < 2; ++group) {
      for (const AxisBit& b : group == 0 ? kRotateMinBits : kRotateMidBits) {
        if (!HasEffectBit(orbit, b.high, b.bit)) continue;
        D3DXMATRIX r;
        RotationAbout(&r, b.axis, SafeAngle(group == 0 ? alphaMin : alphaMid));
        if (turned) {
          D3DXMATRIX m;
          D3DXMatrixMultiply(&m, &r, &I.motionOrientationMatrix);
          D3DXMatrixMultiply(&I.spinMatrix, &m, &I.spinMatrix);
        } else {
          D3DXMatrixMultiply(&I.spinMatrix, &r, &I.spinMatrix);
        }
      }
    }
    const uint32_t clockCode = uint32_t(orbit >> 48);
    if (clockCode >= 1 && clockCode <= 6) {
      D3DXMATRIX r;
      D3DXMatrixRotationZ(&r, ClockAngle(clockCode, TheFrameClock().localTime));
      if (turned) {
        D3DXMATRIX m;
        D3DXMatrixMultiply(&m, &I.motionOrientationMatrix, &I.spinMatrix);
        D3DXMatrixMultiply(&I.spinMatrix, &m, &r);
      } else {
        D3DXMatrixMultiply(&I.spinMatrix, &r, &I.spinMatrix);
      }
    }
  }

  // Breathing and heart beat.
  const uint64_t breathe = words[2];
  if (breathe != 0) {
    float f[3] = {1.0f, 1.0f, 1.0f};
    for (const AxisBit& b : kInhaleBits) {
      if (HasEffectBit(breathe, b.high, b.bit)) f[b.axis] = 1.0f + h * sinT;
    }
    for (const AxisBit& b : kExhaleBits) {
      if (HasEffectBit(breathe, b.high, b.bit)) f[b.axis] *= 1.0f - h * sinT;
    }
    bool heart = false;
    for (const AxisBit& b : kHeartBits) heart = heart || HasEffectBit(breathe, b.high, b.bit);
    if (heart) {
      const double w = double(tm) * 5.0 * kPi;
      double r = std::fmod(w, 5.0 * kPi);
      if (r < 0.0) r += 5.0 * kPi;
      const float beat = r < kTwoPi ? static_cast<float>(1.0 + 0.1 * std::fabs(std::sin(w))) : 1.0f;
      for (const AxisBit& b : kHeartBits) {
        if (HasEffectBit(breathe, b.high, b.bit)) f[b.axis] *= beat;
      }
    }
    PreScale(I.scaleMatrix, f[0], f[1], f[2]);
  }

  // Oscillations, along axes that turn with an orbit applied before them.
  const uint64_t oscillate = words[0];
  if (oscillate != 0) {
    const float dims[3] = {g.W, g.H, g.D};
    for (int group = 0; group < 2; ++group) {
      for (const AxisBit& b : group == 0 ? kOscillateMinBits : kOscillateMidBits) {
        if (!HasEffectBit(oscillate, b.high, b.bit)) continue;
        TranslatePlacement(I, b.axis, (group == 0 ? -cosT : sinT) * v * dims[b.axis], turned);
      }
    }
  }
}

}  // namespace player::runtime
