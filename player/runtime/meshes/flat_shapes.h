// Flat shapes in the plane z = 0 (polygons, discs, pies, stars, rounded
// polygons, rings) and outlines pushed into depth (3D stars, rounded
// extrusions). Outlines lie within -0.5..0.5 in x and y; the front faces -z.
// Angles run from +y towards +x: clockwise as seen from the front.
#pragma once

#include <cstdint>

#include "platform/gfx/device/device.h"
#include "player/runtime/meshes/built_mesh.h"
#include "player/runtime/meshes/mesh_assembly.h"

namespace player::runtime {

// A fan of `corners` rim points about the origin, alternating radii r0 and r1
// (r1 < 0: r0). A sweep of 2 pi or more closes the fan. `fit` centres the
// shape on its box and scales its larger side to 1. `oneSided` extrudes the
// fan to depth 0.5 instead of giving it a back.
HRESULT BuildFlatFan(BuiltMesh** out, platform::gfx::Device* device, uint16_t corners, float r0, float start, float sweep,
                     uint8_t fit, float r1, uint8_t oneSided);

// A closed fan (vertex 0 the centre, then the rim) made solid between
// z = -depth and z = +depth: front, mirrored back and (for a depth) sides.
HRESULT ExtrudeFan(BuiltMesh* entry, platform::gfx::Device* device, float depth, const MeshVertex* fan, uint32_t fanCount,
                   const uint32_t* fanIndices, uint32_t fanIndexCount);

// A regular polygon of circumradius r0 whose corners are rounded by `rounding`
// (0 sharp .. 1 a circle), each corner arc made of steps + 1 chords.
HRESULT BuildRoundedPolygon(BuiltMesh** out, platform::gfx::Device* device, uint16_t corners, float r0, float rounding,
                            uint16_t steps, uint8_t diamondAlignment, uint8_t extruded);

// A washer (picture laid flat) or halo (picture wrapped around) of outer
// radius 0.5 whose width is `hole` x 0.5.
HRESULT BuildRing(BuiltMesh** out, platform::gfx::Device* device, uint16_t segments, uint8_t halo, float hole);

}  // namespace player::runtime
