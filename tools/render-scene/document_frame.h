// A frame of a document's scene, drawn by the player's scene runtime: the
// device steps the player runs, then the frame path at a play time. A document
// that does not load, or that builds no scene, gives the player's error scene
// naming its code.
#pragma once

#include <string>

#include "platform/gfx/device/device.h"

namespace render_scene {

struct DocumentFrame {
  std::string document;  // UTF-8 path
  double time = 0.0;     // seconds since the scene started
  unsigned scene = 1;    // 1 = the first scene
  std::string gallery;   // the gallery folder with its trailing separator
};

// Draws the frame on `device` (a device on a current context). Only a device
// or effect failure, or a scene number the document does not have, fails;
// `error` then says what.
HRESULT DrawDocumentFrame(platform::gfx::Device* device, const DocumentFrame& frame, std::string* error);

}  // namespace render_scene
