// The scene runtime's device steps as the player's callbacks call them: the
// shared effect and screen geometry at creation and reset, building the live
// scenes of the loaded document, and drawing one object. Kept in one place
// so the callbacks read the way the frame path is ordered.
#pragma once

#include "platform/gfx/device.h"
#include "platform/gfx/effect.h"

class CdxDataFile;
class CdxObjectInstance;

namespace orvanta {

// The effect, pool and vertex declaration of this device.
HRESULT SceneDeviceCreated(gfx::Device* device, const D3DSURFACE_DESC& backBuffer);
HRESULT SceneDeviceReset(gfx::Device* device, const D3DSURFACE_DESC& backBuffer);
void SceneDeviceLost();
// Releases the effect and every runtime list, and leaves no scene current.
void SceneDeviceDestroyed();

// Builds the live scenes of `document` (nothing for an empty one).
HRESULT BuildSceneRuntime(gfx::Device* device, CdxDataFile& document);
// Applies the current scene's environment (background, reflection cube).
void ApplySceneEnvironment(gfx::Device* device);

gfx::Effect* SharedEffect();
// Background colour and drawing-order flags of the applied environment.
uint32_t BackgroundColour();
uint32_t DrawingOrderFlags();
gfx::VertexDeclaration* VertexDeclaration();

// One object and its overlay; false when the renderer cannot draw objects yet.
bool DrawObjectAndOverlay(CdxObjectInstance& instance, gfx::Device* device);

}  // namespace orvanta
