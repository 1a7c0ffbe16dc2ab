// The demo document the product ships (Templates/Demos/Test.pmdlit): one scene
// with several built-in shapes, a line of 3D text, a light, coloured and
// reflecting materials, a picture from the gallery, and motions.
#pragma once

#include "scene_model/data_file.h"

namespace demo_writer {

// The gallery picture the demo's panel shows, as a stored path.
inline constexpr char16_t kGalleryPicture[] = u"<GALLERY>\\Tiles.png";

// Fills an empty document with the demo scene.
HRESULT BuildDemoDocument(scene_model::CdxDataFile& document);

}  // namespace demo_writer
