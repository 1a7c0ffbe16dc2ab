// The timeline of an object instance: an optional start delay, then cycles of
// intro, main, outro and pause, repeated a given number of times. Once per
// frame the evaluator decides the phase, re-draws per-cycle values, rebuilds
// the instance's matrices and hands them to the intro/outro and main motions.
#pragma once

#include <cfloat>
#include <vector>

#include "platform/gfx/device.h"
#include "player/runtime/object_instance.h"

// A phase length of FLT_MAX lasts for ever.
inline constexpr float kForever = FLT_MAX;

// previous + addend, FLT_MAX when that would reach the largest float.
float SaturatingEnd(float previous, float addend);

void EvaluateObjectMotion(CdxObjectInstance& instance, gfx::Device* device);
// Asks the processor for the parts of an instance the frame path reads: the
// drawing order scatters instances in memory, so the frame loop prefetches a
// few instances ahead of the one it animates.
// The material states are prefetched separately (their address is read from
// the instance), a few instances later than the instance itself.
void PrefetchInstance(const CdxObjectInstance* instance);
void PrefetchMaterialStates(const CdxObjectInstance* instance);
// EvaluateObjectMotion for every instance of a list, in order, prefetching ahead.
void EvaluateObjectMotions(const std::vector<CdxObjectInstance*>& list, gfx::Device* device);
void BuildPlacementMatrix(CdxObjectInstance& instance);
void DrawMainMotionValues(CdxObjectInstance& instance);
void BuildMotionOrientation(CdxObjectInstance& instance);

// scale x spin x origin offset x orientation x placement.
void ComposeWorldMatrix(const CdxObjectInstance& instance, D3DXMATRIX* out);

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
// Keeps the instance's matrices finite and within reach of float products, so
// extreme document values never give an infinite or NaN world matrix.
void SanitizeMotionMatrices(CdxObjectInstance& instance);
