// Meshes of 3D text and of single symbol glyphs: extruded letters from the
// graphics layer, finished with planar texture coordinates and three subsets
// (front, back, sides), and placed about the origin.
#pragma once

#include <cstdint>

#include "platform/gfx/device/device.h"
#include "player/runtime/base/player_state.h"
#include "player/runtime/meshes/built_mesh.h"
#include "scene_model/mesh_record.h"

namespace player::runtime {

// q' from the quality setting and the record's tessellation level. Level 100
// asks for no more than "Maximum Quality" does: beyond it a long text would
// cost millions of triangles for no visible gain.
int TextTessellation(int quality, int32_t tessellationLevel);
// The largest distance, in ems, of a flattened curve from the true outline.
float TextDeviation(int tessellation);

// The display text of `record` in its font (code kShapeText3D), or its one
// glyph (a symbol code). When `objectFlags` hold kObjectFlagTextFillsArea, text
// is centred on its own box and takes the box's size as its extent.
HRESULT BuildTextMesh(const scene_model::CdxDataMesh& record, BuiltMesh** out, platform::gfx::Device* device, uint32_t objectFlags);

// Readies a symbol-glyph record: its font face becomes the face the code
// names and its text the one character U+F000 + the code's low byte. E_FAIL
// for a code past the last glyph face.
HRESULT PrepareGlyphRecord(scene_model::CdxDataMesh& record);

}  // namespace player::runtime
