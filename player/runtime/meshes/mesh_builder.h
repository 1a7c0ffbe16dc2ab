// The entry of mesh building: a mesh record and an object's shaping flags
// become a shared mesh, built from the shape catalogue, a mesh file or
// embedded mesh data, a line of 3D text or one symbol glyph.
#pragma once

#include <cstdint>

#include "platform/gfx/device/device.h"
#include "player/runtime/meshes/built_mesh.h"
#include "scene_model/mesh_record.h"
#include "scene_model/object_record.h"

namespace player::runtime {

// Object flags that shape a mesh; the rest never reach the builder.
inline constexpr uint32_t kMeshShapingFlags =
    scene_model::kObjectFlagTextFillsArea | scene_model::kObjectQualityMask | scene_model::kObjectFlagKeepNormals | scene_model::kObjectFlagInverseNormals;

// Segment count and corner rounding steps for a quality setting (0..10) and a
// mesh record's tessellation level.
struct MeshDetail {
  uint16_t segments = 0;
  uint16_t roundingSteps = 0;
};
MeshDetail ComputeMeshDetail(int quality, int32_t tessellationLevel);

// On success `*out` names an entry of BuiltMeshes() (shared or new; the list
// owns it); on failure it is null. Glyph records are changed in place (their
// face and character), and the entry keeps the changed copy.
HRESULT BuildMesh(BuiltMesh** out, platform::gfx::Device* device, scene_model::CdxDataMesh& record, uint32_t objectFlags);

// The sharing test of two mesh records.
bool SameMeshDescription(const scene_model::CdxDataMesh& a, const scene_model::CdxDataMesh& b);
// Source kind, GUID, number and text: the part of the sharing test that other caches use too.
bool SameRecordSource(const scene_model::CdxDataBase& a, const scene_model::CdxDataBase& b);

}  // namespace player::runtime
