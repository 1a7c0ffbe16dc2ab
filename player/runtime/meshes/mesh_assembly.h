// The steps every mesh generator shares: a mesh from vertex and index arrays
// with its material subsets, finishing any mesh (layout, normals, planar
// texture coordinates, subsets by facing, attribute sorting), moving and
// scaling vertices, bounds, and joining a part onto a mesh.
#pragma once

#include <cstdint>

#include "platform/gfx/device/device.h"
#include "platform/gfx/math/d3dx_math.h"
#include "player/runtime/meshes/built_mesh.h"

namespace player::runtime {

// The layout of every built-in and text mesh: position, normal, one texture coordinate.
inline constexpr DWORD kMeshFvf = D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX1;

struct MeshVertex {
  float x = 0, y = 0, z = 0;
  float nx = 0, ny = 0, nz = 0;
  float u = 0, v = 0;
};
static_assert(sizeof(MeshVertex) == 32);

enum TextureMode : uint8_t {
  kTextureKeep = 0,    // keep (planar ones are still made for a mesh that has none)
  kTexturePlanar = 1,  // planar, projected along z
  kTextureFacing = 3,  // planar, and faces sorted into front, back and sides
};

// Indices are clockwise seen from the side the normal points to. Without
// `faceCounts` the faces are split evenly into `subsetCount` subsets (one
// subset when they do not divide evenly).
HRESULT CreateMeshFromArrays(platform::gfx::Device* device, const MeshVertex* vertices, BuiltMesh* entry,
                             uint32_t vertexCount, const uint32_t* indices, uint32_t indexCount,
                             const uint32_t* faceCounts, uint16_t subsetCount, uint8_t recomputeNormals,
                             TextureMode textureMode);

// Converts `mesh` to kMeshFvf (whatever else its vertices carried is dropped),
// makes what it lacks, and stores it in the entry.
HRESULT FinishMesh(platform::gfx::Device* device, platform::gfx::ComPtr<ID3DXMesh> mesh, BuiltMesh* entry, uint8_t recomputeNormals,
                   TextureMode textureMode, uint8_t deferOptimisation);

// p = (p + t) * s with `translateFirst`, else p * s + t; normals follow the
// scale and are renormalised (and negated with `invertNormals`); with
// `adjustTexture` a planar picture stays fixed to the shape. A scale factor of
// 0 counts as 1.
HRESULT TransformMeshVertices(BuiltMesh* entry, float tx, float ty, float tz, uint8_t translateFirst, float sx,
                              float sy, float sz, uint8_t adjustTexture, uint8_t invertNormals);

HRESULT GetMeshBounds(const BuiltMesh& entry, D3DXVECTOR3* min, D3DXVECTOR3* max);

// Joins the part's mesh after the main mesh's; the part's subsets follow the main's.
HRESULT AppendMeshPart(BuiltMesh* part, BuiltMesh* main, platform::gfx::Device* device);

void SetMeshExtent(BuiltMesh* entry, float x, float y, float z);
// Three-subset meshes draw material subset 0 with attribute 1 (their sides).
void UseTripleSubsetOrder(BuiltMesh* entry);
// Faces sorted by attribute (and for the vertex cache), unused vertices dropped.
HRESULT OptimizeMeshByAttribute(ID3DXMesh* mesh);

}  // namespace player::runtime
