// The built-in test scene: a textured floor, a reflecting torus, a textured
// box and extruded 3D text, lit by one light, over the reflection of a
// rainbow cube.
#pragma once

#include <string>

#include "platform/gfx/device/device.h"

namespace render_scene {

// Draws one frame of the scene on `device` (a device on a current context);
// on failure `error` says what was missing.
HRESULT DrawTestScene(platform::gfx::Device* device, std::string* error);

}  // namespace render_scene
