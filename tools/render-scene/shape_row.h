// Built-in shapes as the player builds them, in rows under one light, then
// 3D text, symbol glyphs and an imported mesh; each subset in a colour of its
// own (front and sides differ, a basket differs from its balloon), so a
// person can see what the mesh builder makes.
#pragma once

#include <string>

#include "platform/gfx/device/device.h"

namespace render_scene {

// Draws one frame of the shapes on `device` (a device on a current context);
// on failure `error` says what was missing.
HRESULT DrawShapeRows(platform::gfx::Device* device, std::string* error);

}  // namespace render_scene
