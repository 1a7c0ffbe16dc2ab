// The matrix steps and effect-word tests that the motions and their timeline
// share. Nothing here knows of phases or cycles: the intro/outro and main
// motions build on these, and the timeline builds on the motions.
#pragma once

#include <cstdint>

#include "platform/gfx/math/d3dx_math.h"
#include "player/runtime/scene/object_instance.h"

namespace player::runtime {

// m = translation(x, y, z) x m and m = scaling(x, y, z) x m, without a full product.
void PreTranslate(D3DXMATRIX& m, float x, float y, float z);
void PreScale(D3DXMATRIX& m, float x, float y, float z);
// D3DXMatrixRotationYawPitchRoll in closed form (roll, then pitch, then yaw).
void YawPitchRoll(D3DXMATRIX* out, float yaw, float pitch, float roll);

// Whether `bit` is set in the low or the high half of an effect word.
inline bool HasEffectBit(uint64_t word, bool high, uint32_t bit) {
  return ((high ? uint32_t(word >> 32) : uint32_t(word)) & bit) != 0;
}
// A rotation about x (0), y (1) or z (2).
void RotationAbout(D3DXMATRIX* out, uint8_t axis, float angle);
// placement = T x placement for an offset along one axis; `turned` turns the
// offset by the motion orientation (inverse x T x orientation) and not the object.
void TranslatePlacement(CdxObjectInstance& instance, uint8_t axis, float offset, bool turned);

// An angle that is safe to turn by: a non-finite angle is 0, a huge one is
// taken modulo a full turn.
float SafeAngle(double angle);

}  // namespace player::runtime
