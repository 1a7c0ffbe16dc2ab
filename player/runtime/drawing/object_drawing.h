// Drawing one object instance with the shared effect (world matrices, render
// states, every mesh subset with its material's technique and parameters), the
// scene light's values, album steps, and the 2D overlay text over the object's
// screen rectangle with linked instances drawn in the parts' areas.
#pragma once

#include <cstdint>

#include "platform/gfx/device/device.h"
#include "platform/gfx/math/d3dx_math.h"

namespace player::runtime {

class CdxObjectInstance;
struct CdxSceneInstance;

// Nothing without a built mesh or the shared effect. A subset whose technique
// the effect lacks is skipped.
void DrawObject(CdxObjectInstance& instance, platform::gfx::Device* device);
// The material state `subset`; nothing at or above the instance's material count.
void AnimateObjectMaterial(uint16_t subset, CdxObjectInstance& instance, platform::gfx::Device* device);
void BindObjectMaterial(uint16_t subset, CdxObjectInstance& instance, platform::gfx::Device* device);
// Colour 1 of the first material state; opaque white without material states.
D3DXVECTOR4 GetObjectDiffuseColor(const CdxObjectInstance& instance);
void AdvanceObjectAlbumPictures(CdxObjectInstance& instance, platform::gfx::Device* device);
// Measures the overlay's three parts and sets its scroll start, rest and end.
void MeasureObjectOverlay(CdxObjectInstance& instance);
// The overlay text (and linked instances) inside the object's rectangle,
// clamped to the back buffer.
void DrawObjectOverlay(CdxObjectInstance& instance, platform::gfx::Device* device);

// The frame's animation of a scene: the first light's values on the effect,
// then album steps and motion of the referenced and drawn instances.
void AnimateSceneFrame(CdxSceneInstance& scene, platform::gfx::Device* device);
// Between BeginScene and EndScene: the target cleared to `background`, sorting
// when the drawing order asks for it, the global flicker, and the drawn list
// layer by layer, the depth buffer cleared before the first instance of each
// higher layer (together with the target when that is the first instance).
void DrawSceneObjects(CdxSceneInstance& scene, platform::gfx::Device* device, D3DCOLOR background);

// The viewport (x, y, width, height) cut to the back buffer; false when
// nothing of it is left.
bool ClampViewport(D3DVIEWPORT9* viewport, int64_t x, int64_t y, int64_t width, int64_t height, UINT backWidth,
                   UINT backHeight);

}  // namespace player::runtime
