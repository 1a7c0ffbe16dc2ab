// Meshes of .x, .obj and scrambled .PMDLX files, on disk or embedded in a
// document: loaded, lowered in detail by the quality setting, finished and
// fitted into the unit cube about the origin.
#pragma once

#include <cstdint>
#include <string>

#include "platform/gfx/device/device.h"
#include "player/runtime/meshes/built_mesh.h"
#include "scene_model/mesh_record.h"

namespace player::runtime {

// Bit of an embedded entry's spare word: its .PMDLX bytes were unscrambled in place.
inline constexpr uint32_t kEmbeddedMeshUnscrambled = 0x1;

// `bytes` (with `size`) are embedded data, or null to read `name` from disk;
// `spare` is the embedded entry's spare word, or null.
HRESULT BuildMeshFromFile(platform::gfx::Device* device, const scene_model::CdxDataMesh& record, BuiltMesh** out, const std::u16string* name,
                          uint8_t* bytes, uint32_t size, uint32_t* spare);

// XORs the first min(size, 4096) bytes, eight at a time, with the mask made
// from the size; a trailing part shorter than eight bytes stays as it is.
// Applying it twice gives the bytes back.
void UnscrambleMeshData(uint8_t* bytes, uint32_t size);

// The face count the simplification aims at, and whether it runs at all
// (false: the loaded mesh goes on unchanged), for a quality setting and a
// tessellation level.
bool MeshSimplificationTarget(int quality, int32_t tessellationLevel, uint32_t cleanedFaces, uint32_t* target);

// Reads .obj data (from `bytes`, else from `path`) into the entry's mesh, one
// vertex per face corner and one subset per material group.
HRESULT BuildObjMesh(const std::u16string* path, const uint8_t* bytes, uint32_t size, platform::gfx::Device* device,
                     BuiltMesh* entry, uint32_t importFlags);

}  // namespace player::runtime
