// The timeline of an object instance: an optional start delay, then cycles of
// intro, main, outro and pause, repeated a given number of times. Once per
// frame the evaluator decides the phase, re-draws per-cycle values, rebuilds
// the instance's matrices and hands them to the intro/outro and main motions.
#pragma once

#include <cfloat>
#include <vector>

#include "platform/gfx/device/device.h"
#include "player/runtime/scene/motion_math.h"
#include "player/runtime/scene/object_instance.h"

namespace player::runtime {

// A phase length of FLT_MAX lasts for ever.
inline constexpr float kForever = FLT_MAX;

// previous + addend, FLT_MAX when that would reach the largest float.
float SaturatingEnd(float previous, float addend);

void EvaluateObjectMotion(CdxObjectInstance& instance, platform::gfx::Device* device);
// Asks the processor for the parts of an instance the frame path reads: the
// drawing order scatters instances in memory, so the frame loop prefetches a
// few instances ahead of the one it animates.
// The material states are prefetched separately (their address is read from
// the instance), a few instances later than the instance itself.
void PrefetchInstance(const CdxObjectInstance* instance);
void PrefetchMaterialStates(const CdxObjectInstance* instance);
void BuildPlacementMatrix(CdxObjectInstance& instance);
void DrawMainMotionValues(CdxObjectInstance& instance);
void BuildMotionOrientation(CdxObjectInstance& instance);

// scale x spin x origin offset x orientation x placement.
void ComposeWorldMatrix(const CdxObjectInstance& instance, D3DXMATRIX* out);

// Keeps the instance's matrices finite and within reach of float products, so
// extreme document values never give an infinite or NaN world matrix.
void SanitizeMotionMatrices(CdxObjectInstance& instance);

}  // namespace player::runtime
