// Extruded 3D text from font outlines.
#pragma once

#include "platform/core/logfont.h"
#include "platform/gfx/meshes/mesh.h"

// A mesh (position and normal) of `text` in the face, weight and slant of
// `font`. Outlines are read unscaled: one em is 1.0, the baseline is y = 0
// and the text advances along +x from x = 0, without kerning; the font's
// height does not matter. Curves are flattened so that no chord is further
// than `deviation` (in ems; at least 0.0001) from the curve. The caps are
// filled by the non-zero rule; the text is `extrusion` deep, from
// z = -extrusion (front cap, normal exactly (0, 0, -1)) to z = 0 (back cap,
// (0, 0, 1)); the sides have normals with z exactly 0, smoothed where the
// outline turns by less than 45 degrees. One subset, attribute 0.
// Bold and italic are synthesised when the face found has no such style.
// Control characters are skipped. Symbol faces draw each character through
// the symbol table (font_faces.h); an unmapped character fails with
// D3DXERR_INVALIDDATA. A null or empty text gives E_INVALIDARG, a text
// without any visible outline D3DXERR_INVALIDDATA.
HRESULT D3DXCreateTextW(platform::gfx::Device* device, const platform::LogFont& font, const char16_t* text,
                        float deviation, float extrusion, ID3DXMesh** mesh);
