/*
 * Turns vertex and index arrays, or loaded D3DX meshes, into finished mesh entries, and edits
 * those entries afterwards. CreateMeshFromArrays fills the vertex, index and attribute buffers and
 * an attribute table, then hands the mesh to FinishMesh. FinishMesh forces the kMeshFvf layout and
 * adds normals and planar texture coordinates where needed. It can also sort faces into facing
 * subsets, and it optimises the mesh before storing it and its subset count in the entry. The
 * later steps read vertex fields through the mesh's layout offsets instead of assuming MeshVertex.
 */
#include "player/runtime/meshes/mesh_assembly.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/gfx/meshes/mesh_ops.h"

namespace player::runtime {

namespace {

// memcpy avoids unaligned reads from raw vertex bytes.
D3DXVECTOR3 ReadVec3(const uint8_t* p) {
  D3DXVECTOR3 v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

void WriteVec3(uint8_t* p, const D3DXVECTOR3& v) { std::memcpy(p, &v, sizeof v); }

// u = (x - min.x) / width, v = 1 - (y - min.y) / height; an axis without extent gives 0.
void PlanarTextureCoordinates(ID3DXMesh* mesh) {
  const FvfLayout& l = mesh->Layout();
  const DWORD count = mesh->GetNumVertices();
  uint8_t* v = nullptr;
  if (FAILED(mesh->LockVertexBuffer(0, reinterpret_cast<void**>(&v)))) return;
  D3DXVECTOR3 lo, hi;
  // Example: with x spanning -0.5..0.5, x = 0 gets u = 0.5, and the top of the box gets v = 0.
  D3DXComputeBoundingBox(reinterpret_cast<const D3DXVECTOR3*>(v + l.position), count, l.stride, &lo, &hi);
  const float w = hi.x - lo.x, h = hi.y - lo.y;
  for (DWORD i = 0; i < count; ++i) {
    uint8_t* at = v + size_t{i} * l.stride;
    const D3DXVECTOR3 p = ReadVec3(at + l.position);
    const float uv[2] = {w != 0 ? (p.x - lo.x) / w : 0.0f, h != 0 ? 1.0f - (p.y - lo.y) / h : 0.0f};
    // Only the first texture coordinate set is written.
    std::memcpy(at + l.tex[0], uv, sizeof uv);
  }
  mesh->UnlockVertexBuffer();
}

// Front (normal z < 0) 0, back (> 0) 1, sides (= 0) 2, by each face's first vertex.
void AttributesByFacing(ID3DXMesh* mesh) {
  DWORD* attributes = nullptr;
  if (FAILED(mesh->LockAttributeBuffer(0, &attributes))) return;
  const FvfLayout& l = mesh->Layout();
  const uint8_t* v = mesh->VertexData().data();
  bool anyFront = false;
  for (DWORD f = 0; f < mesh->GetNumFaces(); ++f) {
    // The z of the face's first vertex normal decides its subset.
    const float nz = ReadVec3(v + size_t{mesh->Index(size_t{f} * 3)} * l.stride + l.normal).z;
    attributes[f] = nz < 0 ? 0 : nz > 0 ? 1 : 2;
    anyFront = anyFront || attributes[f] == 0;
  }
  // When no face points towards -z, all faces are put in subset 0 instead.
  if (!anyFront) std::fill(attributes, attributes + mesh->GetNumFaces(), 0);
  mesh->UnlockAttributeBuffer();
}

}  // namespace

HRESULT OptimizeMeshByAttribute(ID3DXMesh* mesh) {
  if (!mesh) return E_POINTER;
  // The in-place optimisation reads adjacency only to hand back an updated
  // copy, which nobody asks for here: building it would only cost time.
  return mesh->OptimizeInplace(D3DXMESHOPT_VERTEXCACHE, nullptr, nullptr, nullptr, nullptr);
}

HRESULT CreateMeshFromArrays(platform::gfx::Device* device, const MeshVertex* vertices, BuiltMesh* entry,
                             uint32_t vertexCount, const uint32_t* indices, uint32_t indexCount,
                             const uint32_t* faceCounts, uint16_t subsetCount, uint8_t recomputeNormals,
                             TextureMode textureMode) {
  if (!device) return D3DERR_INVALIDCALL;
  if (!entry || !vertices || !indices) return E_POINTER;
  if (subsetCount > kMaxMeshSubsets) return TYPE_E_SIZETOOBIG;
  platform::gfx::ComPtr<ID3DXMesh> mesh;
  // The face count is indexCount / 3, so leftover indices are dropped. More than 65535 vertices
  // need 32-bit indices.
  HRESULT hr = D3DXCreateMeshFVF(indexCount / 3, vertexCount, vertexCount > 0xFFFF ? D3DXMESH_32BIT : 0, kMeshFvf,
                                 device, mesh.ReleaseAndGetAddressOf());
  if (FAILED(hr)) return hr;
  void* v = nullptr;
  if (FAILED(hr = mesh->LockVertexBuffer(0, &v))) return hr;
  std::memcpy(v, vertices, size_t{vertexCount} * sizeof(MeshVertex));
  mesh->UnlockVertexBuffer();
  const DWORD faces = mesh->GetNumFaces();
  for (size_t i = 0; i < size_t{faces} * 3; ++i) mesh->SetIndex(i, indices[i]);

  std::vector<D3DXATTRIBUTERANGE> table;
  DWORD* attributes = nullptr;
  if (FAILED(hr = mesh->LockAttributeBuffer(0, &attributes))) return hr;
  if (!faceCounts) {
    // Example: 12 faces in 3 subsets gives 4 per subset and attributes f / 4. With 10 faces in 3
    // subsets, 10 % 3 is not 0, so all 10 faces form one subset.
    DWORD perSubset = subsetCount ? faces / subsetCount : faces;
    // Fewer faces than subsets, or faces that do not divide evenly: one subset.
    if (perSubset == 0 || faces % perSubset != 0 || faces / perSubset > kMaxMeshSubsets) perSubset = faces;
    const DWORD count = std::min<DWORD>(faces / perSubset, kMaxMeshSubsets);
    for (DWORD f = 0; f < faces; ++f) attributes[f] = f / perSubset;
    for (DWORD i = 0; i < count; ++i) table.push_back({i, i * perSubset, perSubset, 0, vertexCount / count});
    entry->subsetCount = static_cast<uint16_t>(count);
  } else {
    DWORD first = 0;
    for (uint16_t i = 0; i < subsetCount; ++i) {
      // Each subset takes at most what remains. Example: counts {5, 5} with 12 faces give faces
      // 0..4 and 5..9, and faces 10 and 11 get attribute 1 below.
      const DWORD n = std::min<DWORD>(faceCounts[i], faces - first);
      std::fill(attributes + first, attributes + first + n, DWORD{i});
      table.push_back({i, first, n, 0, 0});
      first += n;
    }
    if (first < faces) std::fill(attributes + first, attributes + faces, DWORD(subsetCount ? subsetCount - 1 : 0));
    // The subset count is set before FinishMesh, so FinishMesh's own subset counting is skipped.
    entry->subsetCount = subsetCount;
  }
  mesh->UnlockAttributeBuffer();
  if (FAILED(hr = mesh->SetAttributeTable(table.data(), static_cast<DWORD>(table.size())))) return hr;
  return FinishMesh(device, std::move(mesh), entry, recomputeNormals, textureMode, 0);
}

HRESULT FinishMesh(platform::gfx::Device* device, platform::gfx::ComPtr<ID3DXMesh> mesh, BuiltMesh* entry, uint8_t recomputeNormals,
                   TextureMode textureMode, uint8_t deferOptimisation) {
  if (!mesh || !entry) return E_POINTER;
  const DWORD originalFvf = mesh->GetFVF();
  // Drawing and the vertex steps below expect exactly this layout; loaded
  // meshes with colours or more texture coordinates are converted, not refused.
  if (originalFvf != kMeshFvf) {
    platform::gfx::ComPtr<ID3DXMesh> clone;
    const HRESULT hr = mesh->CloneMeshFVF(mesh->GetOptions(), kMeshFvf, device, clone.ReleaseAndGetAddressOf());
    if (FAILED(hr)) return hr;
    mesh = std::move(clone);
  }
  // Normals are made when the original layout had none, even though the clone now has a normal
  // field.
  if (!(originalFvf & D3DFVF_NORMAL) || recomputeNormals) {
    const HRESULT hr = D3DXComputeNormals(mesh.Get(), nullptr);
    if (FAILED(hr)) return hr;
  }
  if ((originalFvf & D3DFVF_TEXCOUNT_MASK) == 0 || textureMode != kTextureKeep) PlanarTextureCoordinates(mesh.Get());
  // The facing sort runs after the planar pass, so the faces sorted this way also have planar
  // coordinates.
  if (textureMode == kTextureFacing) AttributesByFacing(mesh.Get());
  if (!deferOptimisation) {
    const HRESULT hr = OptimizeMeshByAttribute(mesh.Get());
    if (FAILED(hr)) return hr;
  }
  entry->mesh = mesh;
  entry->reserved = 0;
  // Only an entry without a subset count takes the size of the mesh's attribute table. With
  // deferred optimisation and no table, the mesh is optimised here to create one.
  if (entry->subsetCount == 0) {
    DWORD size = 0;
    mesh->GetAttributeTable(nullptr, &size);
    if (size == 0 && deferOptimisation) {
      const HRESULT hr = OptimizeMeshByAttribute(mesh.Get());
      if (FAILED(hr)) return hr;
      mesh->GetAttributeTable(nullptr, &size);
    }
    entry->subsetCount = static_cast<uint16_t>(std::min<DWORD>(size, kMaxMeshSubsets));
  }
  return S_OK;
}

HRESULT TransformMeshVertices(BuiltMesh* entry, float tx, float ty, float tz, uint8_t translateFirst, float sx,
                              float sy, float sz, uint8_t adjustTexture, uint8_t invertNormals) {
  if (!entry || !entry->mesh) return E_POINTER;
  ID3DXMesh* mesh = entry->mesh.Get();
  const FvfLayout& l = mesh->Layout();
  // The vertex steps need a position and a normal, and a stride of at most 32 bytes, the size of
  // MeshVertex.
  if (l.position < 0 || l.normal < 0 || l.stride > 32) return TYPE_E_UNSUPFORMAT;
  const D3DXVECTOR3 t(tx, ty, tz);
  const D3DXVECTOR3 s(sx == 0 ? 1.0f : sx, sy == 0 ? 1.0f : sy, sz == 0 ? 1.0f : sz);
  uint8_t* v = nullptr;
  const HRESULT hr = mesh->LockVertexBuffer(0, reinterpret_cast<void**>(&v));
  if (FAILED(hr)) return hr;
  for (DWORD i = 0; i < mesh->GetNumVertices(); ++i) {
    uint8_t* at = v + size_t{i} * l.stride;
    D3DXVECTOR3 p = ReadVec3(at + l.position);
    // Example with t = (-2, 0, 0) and s = 0.5: with translateFirst, x = 6 maps to 2; otherwise it
    // maps to 1.
    p = translateFirst ? D3DXVECTOR3((p.x + t.x) * s.x, (p.y + t.y) * s.y, (p.z + t.z) * s.z)
                       : D3DXVECTOR3(p.x * s.x + t.x, p.y * s.y + t.y, p.z * s.z + t.z);
    WriteVec3(at + l.position, p);
    const D3DXVECTOR3 n = ReadVec3(at + l.normal);
    // Dividing by the scale keeps normals perpendicular to surfaces under a non-uniform scale. For
    // example, scaling x by 2 turns normal (1, 1, 0) into (0.5, 1, 0) before it is renormalised.
    D3DXVECTOR3 scaled(n.x / s.x, n.y / s.y, n.z / s.z);
    D3DXVec3Normalize(&scaled, &scaled);
    WriteVec3(at + l.normal, invertNormals ? -scaled : scaled);
    if (adjustTexture && l.texCount > 0) {
      float uv[2];
      std::memcpy(uv, at + l.tex[0], sizeof uv);
      // Texture coordinates move and scale about their centre 0.5. v uses -t.y because v grows
      // downward while y grows upward.
      uv[0] = ((uv[0] - 0.5f) + t.x) * s.x + 0.5f;
      uv[1] = ((uv[1] - 0.5f) - t.y) * s.y + 0.5f;
      std::memcpy(at + l.tex[0], uv, sizeof uv);
    }
  }
  return mesh->UnlockVertexBuffer();
}

HRESULT GetMeshBounds(const BuiltMesh& entry, D3DXVECTOR3* min, D3DXVECTOR3* max) {
  if (!entry.mesh) return E_POINTER;
  const ID3DXMesh& m = *entry.mesh;
  // Positions are read straight from the vertex data, with the mesh's bytes per vertex as the
  // stride.
  return D3DXComputeBoundingBox(reinterpret_cast<const D3DXVECTOR3*>(m.VertexData().data() + m.Layout().position),
                                m.GetNumVertices(), m.GetNumBytesPerVertex(), min, max);
}

HRESULT AppendMeshPart(BuiltMesh* part, BuiltMesh* main, platform::gfx::Device* device) {
  // Missing input is not an error: nothing is joined and the main entry stays as it is.
  if (!part || !main || !part->mesh || !main->mesh || !device) return S_OK;
  ID3DXMesh* const meshes[2] = {main->mesh.Get(), part->mesh.Get()};
  platform::gfx::ComPtr<ID3DXMesh> joined;
  // The joined mesh takes the main mesh's layout, and its attribute table lists the part's subsets
  // after the main's.
  const HRESULT hr = D3DXConcatenateMeshes(meshes, 2, 0, main->mesh->GetFVF(), device, joined.ReleaseAndGetAddressOf());
  if (FAILED(hr)) return hr;
  DWORD size = 0;
  joined->GetAttributeTable(nullptr, &size);
  main->subsetCount = static_cast<uint16_t>(std::min<DWORD>(size, kMaxMeshSubsets));
  main->mesh = joined;
  return S_OK;
}

void SetMeshExtent(BuiltMesh* entry, float x, float y, float z) {
  entry->extent = {x, y, z};
  // The comparison is exact: only an extent of exactly 1 on all three axes sets the flag.
  entry->extentIsUnit = (x == 1.0f && y == 1.0f && z == 1.0f) ? 1 : 0;
}

void UseTripleSubsetOrder(BuiltMesh* entry) {
  // Entries with any other subset count keep the order they had.
  if (entry->subsetCount == 3) entry->subsetOrder = {1, 0, 2};
}

}  // namespace player::runtime
