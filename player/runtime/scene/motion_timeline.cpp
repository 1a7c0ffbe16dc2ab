/*
 * Runs each object instance's motion timeline once per frame. The first evaluation draws the phase
 * lengths (intro, main, outro, cycle pause) and passes the timing to the materials. Each later
 * frame maps scene time to a cycle number and a time inside the cycle, redraws the per-cycle
 * random values when the cycle changes, and switches effect words on phase entry. It then rebuilds
 * placement, orientation, spin and scale, applies the phase and main effects, clamps runaway
 * entries and runs the overlay text's own timeline.
 */
#include "player/runtime/scene/motion_timeline.h"

#include <cmath>
#include <cstdint>

#include "player/runtime/base/frame_clock.h"
#include "player/runtime/scene/intro_outro_motions.h"
#include "player/runtime/scene/main_motions.h"
#include "player/runtime/scene/motion_math.h"
#include "player/runtime/base/screen_geometry.h"
#include "player/runtime/base/value_ranges.h"

namespace player::runtime {

using namespace scene_model;

namespace {

// Far beyond the far plane of any screen; keeps float products finite.
constexpr float kMaxTranslation = 1.0e9f;
constexpr float kMaxLinear = 1.0e7f;

// A negative drawn duration means the phase never ends.
float NotNegativeOrForever(float v) { return v < 0.0f ? kForever : v; }

float Clamp(float v, float limit) {
  // NaN becomes 0; infinities and other out-of-range values become the nearest limit.
  if (std::isnan(v)) return 0.0f;
  return v > limit ? limit : (v < -limit ? -limit : v);
}

void SanitizeMatrix(D3DXMATRIX& m, bool translationRow) {
  for (int r = 0; r < 4; ++r) {
    const float limit = (translationRow && r == 3) ? kMaxTranslation : kMaxLinear;
    for (int c = 0; c < 4; ++c) {
      float& v = m.m[r][c];
      if (!(std::fabs(v) <= limit)) v = Clamp(v, limit);
    }
  }
}

// trunc(u / cycleLength) as a 64-bit count, saturating instead of overflowing
// when the cycle is tiny; only the low 32 bits count.
uint32_t CycleOf(float u, float cycleLength) {
  const float q = u / cycleLength;
  if (!(q >= 0.0f)) return 0;
  // Past the int64 range (a huge u over a tiny cycle) the count saturates, and its low 32 bits are
  // 0xFFFFFFFF.
  if (!(q < 9.2233715e18f)) return static_cast<uint32_t>(INT64_MAX);
  return static_cast<uint32_t>(static_cast<int64_t>(q));
}

void MeasureOverlay(CdxObjectInstance& instance) {
  if (Services().measureOverlay) Services().measureOverlay(instance);
}

void TakeNextOverlayText(CdxObjectInstance& instance) {
  // Without the story-text service the text stays as it is but is still re-measured.
  if (Services().nextStoryText) instance.overlayText = Services().nextStoryText(instance.overlayAlbum);
  MeasureOverlay(instance);
}

void SetUpOverlayTimeline(CdxObjectInstance& I) {
  const ObjectValues& v = I.values;
  I.overlayStart = I.introDelay + RandomInRange(v.overlayIntroDelay);
  I.overlayInEnd = NotNegativeOrForever(RandomInRange(v.overlayIntroDuration));
  I.overlayRestEnd = NotNegativeOrForever(RandomInRange(v.overlayOutroDelay));
  I.overlayOutEnd = NotNegativeOrForever(RandomInRange(v.overlayOutroDuration));
  I.overlayCycleLength = NotNegativeOrForever(RandomInRange(v.overlayCyclePause));
  // The ends are cumulative: intro 1, rest 2, outro 1 and pause 3 give ends 1, 3, 4 and a cycle of
  // 7; once one part is forever, every later end is forever.
  I.overlayRestEnd = SaturatingEnd(I.overlayInEnd, I.overlayRestEnd);
  I.overlayOutEnd = SaturatingEnd(I.overlayRestEnd, I.overlayOutEnd);
  I.overlayCycleLength = SaturatingEnd(I.overlayOutEnd, I.overlayCycleLength);
  // A zero-length cycle would make fmod in RunOverlayTimeline return NaN, so the overlay instead
  // runs one endless cycle.
  if (I.overlayCycleLength == 0.0f) I.overlayCycleLength = I.overlayOutEnd = kForever;
  MeasureOverlay(I);
}

void SetUpTimeline(CdxObjectInstance& I) {
  const ObjectValues& v = I.values;
  I.introDelay = RandomInRange(v.introDelay);
  I.introDuration = NotNegativeOrForever(RandomInRange(v.introDuration));
  I.mainDuration = NotNegativeOrForever(RandomInRange(v.outroDelay));
  I.outroDuration = NotNegativeOrForever(RandomInRange(v.outroDuration));
  I.cycleDelay = NotNegativeOrForever(RandomInRange(v.cycleDelay));
  // Phase ends count from the end of the intro delay: intro 2, main 5, outro 1 and pause 2 give
  // ends 2, 7, 8 and a cycle of 10.
  I.introEnd = I.introDuration;
  I.mainEnd = SaturatingEnd(I.introEnd, I.mainDuration);
  I.outroEnd = SaturatingEnd(I.mainEnd, I.outroDuration);
  I.cycleLength = SaturatingEnd(I.outroEnd, I.cycleDelay);
  // A zero-length cycle becomes one endless cycle, keeping the fmod and CycleOf in
  // EvaluateObjectMotion defined.
  if (I.cycleLength == 0.0f) I.cycleLength = I.outroEnd = kForever;
  for (uint16_t i = 0; i < I.materialCount; ++i) {
    SetMaterialTiming(I.materialStates[i], I.introDelay, I.cycleLength, I.outroEnd);
  }
  if (I.overlayText) SetUpOverlayTimeline(I);
}

void RunOverlayTimeline(CdxObjectInstance& I, float T) {
  if (!I.overlayText) return;
  if (T <= I.overlayStart) {
    I.overlayPhase = 1;
    I.overlayScrolling = 0;
    I.overlayOffset = I.overlayStartOffset;
    return;
  }
  const float v = T - I.overlayStart;
  const float tt = std::fmod(v, I.overlayCycleLength);
  const uint32_t k = CycleOf(v, I.overlayCycleLength);
  if (k != I.overlayCycle) {
    // Each new cycle below overlayCycleCount takes the album's next text; reaching the count
    // clears the text, so later calls return at once, though this call still finishes positioning.
    if (k < I.values.overlayCycleCount) {
      I.overlayCycle = k;
      if (I.overlayAlbum) TakeNextOverlayText(I);
    } else {
      I.overlayText = nullptr;
    }
  }
  int32_t phase = I.overlayPhase;
  // Scroll mode and range are set only on entering a phase; if tt fits no branch, the previous
  // phase is kept.
  if (tt < I.overlayInEnd) {
    phase = 2;
    if (phase != I.overlayPhase) {
      I.overlayScrollMode = I.values.overlayIntroMode;
      I.scrollFrom = 0.0f;
      I.scrollTo = I.overlayInEnd;
      I.overlayScrolling = 1;
    }
  } else if (tt < I.overlayRestEnd) {
    phase = 3;
    if (phase != I.overlayPhase) I.overlayScrolling = 0;
  } else if (tt < I.overlayOutEnd) {
    phase = 4;
    if (phase != I.overlayPhase) {
      I.overlayScrollMode = I.values.overlayOutroMode;
      I.scrollFrom = I.overlayRestEnd;
      I.scrollTo = I.overlayOutEnd;
      I.overlayScrolling = 1;
    }
  } else if (tt < I.overlayCycleLength) {
    phase = 5;
    if (phase != I.overlayPhase) I.overlayScrolling = 0;
  }
  I.overlayPhase = phase;
  // Each axis moves linearly between offsets: start 0, rest 10 and an intro end of 2 put tt = 0.5
  // at 2.5. Both divisors are positive, because tt lies inside their intervals.
  for (int a = 0; a < 2; ++a) {
    const float start = I.overlayStartOffset[a], rest = I.overlayRestOffset[a], end = I.overlayEndOffset[a];
    switch (phase) {
      case 1: I.overlayOffset[a] = start; break;
      case 2: I.overlayOffset[a] = start + (rest - start) * tt / I.overlayInEnd; break;
      case 3: I.overlayOffset[a] = rest; break;
      case 4:
        I.overlayOffset[a] = rest + (end - rest) * (tt - I.overlayRestEnd) / (I.overlayOutEnd - I.overlayRestEnd);
        break;
      case 5: I.overlayOffset[a] = end; break;
      default: break;
    }
  }
}

void EnterCyclePause(CdxObjectInstance& I, platform::gfx::Device* device) {
  I.hiddenNow = 1;
  I.motionActive = 0;
  if (I.overlayAlbum && I.values.overlayOutroMode == 0) TakeNextOverlayText(I);
  // Each drawn subset's material is animated once at pause entry, only when the service and a
  // built mesh both exist.
  if (Services().animateObjectMaterial && I.builtMesh) {
    for (uint32_t s = 0; s < I.subsetsToDraw; ++s) {
      Services().animateObjectMaterial(I.builtMesh->AttributeOf(s), I, device);
    }
  }
}

}  // namespace

float SaturatingEnd(float previous, float addend) {
  // Comparing by subtraction keeps the sum from passing kForever; a previous end of kForever gives
  // kForever for any non-negative addend.
  return kForever - previous <= addend ? kForever : previous + addend;
}

void SanitizeMotionMatrices(CdxObjectInstance& I) {
  SanitizeMatrix(I.placementMatrix, true);
  SanitizeMatrix(I.scaleMatrix, false);
  SanitizeMatrix(I.originOffsetMatrix, true);
}

namespace {

// Per frame only translations (the placement's last row) and scalings (the
// scale's diagonal) can grow without bound; turns are products of rotations.
void SanitizeFrameMatrices(CdxObjectInstance& I) {
  for (int c = 0; c < 3; ++c) {
    float& t = I.placementMatrix.m[3][c];
    if (!(std::fabs(t) <= kMaxTranslation)) t = Clamp(t, kMaxTranslation);
    float& s = I.scaleMatrix.m[c][c];
    if (!(std::fabs(s) <= kMaxLinear)) s = Clamp(s, kMaxLinear);
  }
}

}  // namespace

void BuildPlacementMatrix(CdxObjectInstance& I) {
  const ScreenGeometry& g = Screen();
  // Rebuilt from the position every frame, so effects apply to a fresh placement; position (0, 0,
  // 0) gives translation (-0.5, 0.5, 0).
  D3DXMatrixTranslation(&I.placementMatrix, I.position[0] * g.W - 0.5f, I.position[1] * g.H + 0.5f,
                        I.position[2] * g.D);
}

void DrawMainMotionValues(CdxObjectInstance& I) {
  const ObjectValues& v = I.values;
  I.mainSpeed = RandomInRange(v.mainSpeed);
  I.mainRangeValue = RandomInRange(v.mainRange);
  const float a = v.mainRange.minimum, b = v.mainRange.maximum;
  // Min 2 and max 6 give centre 4 and half 2; equal bounds 6 and 6 give centre and half 3.
  if (a == b) {
    I.mainRangeCentre = I.mainRangeHalf = b * 0.5f;
  } else {
    I.mainRangeCentre = (a + b) * 0.5f;
    I.mainRangeHalf = b - I.mainRangeCentre;
  }
  if (v.mainEffects[1] != 0) TheFrameClock().wallClockNeeded = true;
}

void BuildMotionOrientation(CdxObjectInstance& I) {
  const RangeTriple& r = I.values.motionOrientation;
  // The draws are taken z, x, y and become roll, pitch and yaw, negated; TranslatePlacement uses
  // the inverse for turned offsets.
  const float z = RandomInRange(r[2]);
  const float x = RandomInRange(r[0]);
  const float y = RandomInRange(r[1]);
  D3DXMatrixRotationYawPitchRoll(&I.motionOrientationMatrix, SafeAngle(-y), SafeAngle(-x), SafeAngle(-z));
  D3DXMatrixInverse(&I.motionOrientationInverse, nullptr, &I.motionOrientationMatrix);
}

void ComposeWorldMatrix(const CdxObjectInstance& I, D3DXMATRIX* out) {
  D3DXMATRIX m;
  // With row vectors, a vertex is scaled first, then spun, offset from the origin, oriented and
  // finally placed.
  D3DXMatrixMultiply(&m, &I.scaleMatrix, &I.spinMatrix);
  D3DXMatrixMultiply(&m, &m, &I.originOffsetMatrix);
  D3DXMatrixMultiply(&m, &m, &I.orientationMatrix);
  D3DXMatrixMultiply(out, &m, &I.placementMatrix);
}

void PrefetchInstance(const CdxObjectInstance* I) {
  // The per-frame members lie together, from `frame` to `overlayText`.
  const char* first = reinterpret_cast<const char*>(&I->frame);
  const char* last = reinterpret_cast<const char*>(&I->overlayText);
  // One prefetch per 64-byte step; this depends on the member order of CdxObjectInstance.
  for (const char* p = first; p <= last; p += 64) __builtin_prefetch(p);
}

void PrefetchMaterialStates(const CdxObjectInstance* I) {
  if (!I->materialStates) return;
  // The per-frame members of a state lie together, up to `album`.
  const char* first = reinterpret_cast<const char*>(&I->materialStates[0]);
  const char* last = reinterpret_cast<const char*>(&I->materialStates[0].album);
  for (const char* p = first; p <= last; p += 64) __builtin_prefetch(p);
}

void EvaluateObjectMotion(CdxObjectInstance& I, platform::gfx::Device* device) {
  const float T = TheFrameClock().sceneTime;
  if (I.phase == MotionPhase::NotStarted) SetUpTimeline(I);

  if (I.introDelay > T) {
    I.phase = MotionPhase::Waiting;
    I.hiddenNow = 1;
    I.motionActive = 0;
    return;
  }
  const float u = T - I.introDelay;
  const float t = u < I.cycleLength ? u : std::fmod(u, I.cycleLength);
  const uint32_t n = CycleOf(u, I.cycleLength);
  if (n != I.cycleNumber) {
    I.cycleNumber = n;
    DrawInstancePosition(I);
    DrawInstanceScale(I);
    DrawInstanceSpin(I);
    DrawInstanceOrientation(I);
    DrawMainMotionValues(I);
    BuildMotionOrientation(I);
  }
  // After the last of cycleCount cycles the object stays hidden, and the phase is left as it was.
  if (n >= I.frame.cycleCount) {
    I.hiddenNow = 1;
    return;
  }

  // tm is the time into the main effect: with introEnd 2 and t 1 it is -1, which becomes 0 unless
  // the main effect runs during the intro; likewise it stops at mainDuration unless it runs during
  // the outro.
  float tm = t - I.introEnd;
  if (!I.frame.introWithMainEffect && tm < 0.0f) tm = 0.0f;
  if (!I.frame.outroWithMainEffect && tm > I.mainDuration) tm = I.mainDuration;

  float p = 0.0f;
  // Phase entry sets the effect words, orientation flag, phase bounds and a freshly drawn speed
  // once; p is the 0 to 1 progress through the intro or outro.
  if (t < I.introEnd) {
    if (I.phase != MotionPhase::Intro) {
      I.phase = MotionPhase::Intro;
      I.effectWords = I.values.introEffects;
      I.hiddenNow = 0;
      I.phaseOrientation = I.values.introWithOrientation;
      I.phaseStart = 0.0f;
      I.phaseEnd = I.introEnd;
      I.motionActive = 1;
      I.phaseSpeed = RandomInRange(I.values.introSpeed);
    }
    p = I.introDuration == 0.0f ? 1.0f : t / I.introDuration;
  } else if (t < I.mainEnd) {
    if (I.phase != MotionPhase::Main) {
      I.phase = MotionPhase::Main;
      I.hiddenNow = 0;
      I.motionActive = 0;
    }
  } else if (t < I.outroEnd) {
    if (I.phase != MotionPhase::Outro) {
      I.phase = MotionPhase::Outro;
      I.effectWords = I.values.outroEffects;
      I.hiddenNow = 0;
      I.phaseOrientation = I.values.outroWithOrientation;
      I.phaseStart = I.mainEnd;
      I.phaseEnd = I.outroEnd;
      I.motionActive = 1;
      I.phaseSpeed = RandomInRange(I.values.outroSpeed);
    }
    p = I.outroDuration == 0.0f ? 1.0f : (t - I.mainEnd) / I.outroDuration;
  } else if (t < I.cycleLength) {
    if (I.phase != MotionPhase::CyclePause) {
      I.phase = MotionPhase::CyclePause;
      EnterCyclePause(I, device);
    }
  }
  if (I.hiddenNow) return;

  BuildPlacementMatrix(I);
  // The orientation matrix is cached and rebuilt only when the orientation changes; orientation[1]
  // is yaw, [0] pitch and [2] roll.
  if (I.orientation != I.builtOrientation) {
    YawPitchRoll(&I.orientationMatrix, SafeAngle(I.orientation[1]), SafeAngle(I.orientation[0]),
                 SafeAngle(I.orientation[2]));
    I.builtOrientation = I.orientation;
  }
  // Spin uses absolute scene time, not cycle time; SafeAngle reduces the double product once it
  // grows past 1e6.
  YawPitchRoll(&I.spinMatrix, SafeAngle(double(I.spinSpeed[1]) * T), SafeAngle(double(I.spinSpeed[0]) * T),
               SafeAngle(double(I.spinSpeed[2]) * T));
  BuildScaleMatrix(I, I.scale, &I.scaleMatrix);
  // Intro/outro effects may hide the object, so hiddenNow is checked again before the main effects
  // and the overlay.
  if (I.motionActive) ApplyIntroOutroEffects(I, t, p);
  if (!I.hiddenNow) ApplyMainEffects(I, tm);
  SanitizeFrameMatrices(I);
  if (!I.hiddenNow) RunOverlayTimeline(I, T);
}

}  // namespace player::runtime
