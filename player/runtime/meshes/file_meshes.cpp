/*
 * Builds a mesh entry from a Wavefront .obj, a DirectX .x or a scrambled .x-format file, read from
 * disk or from bytes held in memory. Scrambled bytes are first XORed back in place. The .x meshes
 * are then cleaned, welded and simplified by the quality setting, and they go through the shared
 * finishing step. Each built mesh is finally centred on its bounding box and scaled uniformly so
 * that its largest extent is 1.
 */
#include "player/runtime/meshes/file_meshes.h"

#include <algorithm>
#include <string_view>
#include <vector>

#include "platform/core/text.h"
#include "platform/gfx/meshes/mesh_from_x.h"
#include "platform/gfx/meshes/mesh_ops.h"
#include "player/runtime/base/player_state.h"
#include "player/runtime/meshes/mesh_assembly.h"
#include "scene_model/format_constants.h"
#include "scene_model/mesh_import_paths.h"
#include "scene_model/mesh_shapes.h"
#include "scene_model/wavefront_import.h"

namespace player::runtime {

using namespace scene_model;

namespace {

// Only this many leading bytes are XORed; any data past them is used as it is.
constexpr uint32_t kScrambledBytes = 4096;

// Clean, weld and simplify; on any failure the loaded mesh goes on as it is.
// The tolerances are meant for a model the size of the unit cube it is fitted
// to afterwards, so they are scaled by the model's size: a model drawn in
// millimetres or in kilometres loses the same detail.
void Simplify(platform::gfx::ComPtr<ID3DXMesh>& mesh, int quality, int32_t level) {
  uint32_t target = 0;
  // This first call passes zero faces and only asks whether simplification runs at all; the real
  // target is computed after cleaning.
  if (!MeshSimplificationTarget(quality, level, 0, &target)) return;
  D3DXVECTOR3 lo, hi;
  const ID3DXMesh& m = *mesh;
  if (FAILED(D3DXComputeBoundingBox(reinterpret_cast<const D3DXVECTOR3*>(m.VertexData().data() + m.Layout().position),
                                    m.GetNumVertices(), m.GetNumBytesPerVertex(), &lo, &hi)))
    return;
  float size = std::max({hi.x - lo.x, hi.y - lo.y, hi.z - lo.z});
  // A flat or empty model (size 0), or a NaN box, falls back to 1 so the tolerances stay positive.
  if (!(size > 0)) size = 1;
  // Three adjacency entries per face, one per edge, as the D3DX adjacency format requires.
  std::vector<DWORD> adjacency(size_t{mesh->GetNumFaces()} * 3);
  // Edges whose end points lie within a millionth of the model's size count as shared.
  if (FAILED(mesh->GenerateAdjacency(1e-6f * size, adjacency.data()))) return;
  platform::gfx::ComPtr<ID3DXMesh> cleaned;
  std::vector<DWORD> cleanedAdjacency;
  // Cleaning may add vertices, never faces.
  cleanedAdjacency.resize(adjacency.size());
  if (FAILED(D3DXCleanMesh(D3DXCLEAN_SIMPLIFICATION, mesh.Get(), adjacency.data(), cleaned.ReleaseAndGetAddressOf(),
                           cleanedAdjacency.data())))
    return;
  D3DXWELDEPSILONS epsilons;
  // Example: a model 200 units across welds positions closer than 20 units.
  epsilons.Position = 0.1f * size;
  epsilons.Normal = 0.001f;
  std::vector<DWORD> weldedAdjacency(cleanedAdjacency.size());
  if (FAILED(D3DXWeldVertices(cleaned.Get(), 0, &epsilons, cleanedAdjacency.data(), weldedAdjacency.data(), nullptr,
                              nullptr)))
    return;
  // The face target is recomputed from the cleaned count. For example, quality 7 at level 0 gives
  // (7 + 2) x 1200 / 12 = 900 of 1200 faces.
  MeshSimplificationTarget(quality, level, cleaned->GetNumFaces(), &target);
  platform::gfx::ComPtr<ID3DXMesh> simplified;
  if (FAILED(D3DXSimplifyMesh(cleaned.Get(), weldedAdjacency.data(), target, D3DXMESHSIMP_FACE,
                              simplified.ReleaseAndGetAddressOf())))
    return;
  // The mesh is replaced only after every step has succeeded, so the caller's mesh is untouched on
  // any failure.
  mesh = simplified;
}

}  // namespace

void UnscrambleMeshData(uint8_t* bytes, uint32_t size) {
  if (!bytes) return;
  const uint64_t c = format::kMeshScrambleConstant;
  // The mask depends on the data size, so the same routine both scrambles and restores. Byte k of
  // each 8-byte block is XORed with bits 8k..8k+7 of the mask. Example: a size of 10 gives one
  // block, and bytes 8 and 9 stay as they are.
  const uint64_t mask = (uint64_t{size} * uint64_t{size}) ^ (c << 32 | c);
  const uint32_t end = std::min(size, kScrambledBytes);
  for (uint32_t at = 0; at + 8 <= end; at += 8)
    for (int k = 0; k < 8; ++k) bytes[at + k] ^= static_cast<uint8_t>(mask >> (8 * k));
}

bool MeshSimplificationTarget(int quality, int32_t level, uint32_t cleanedFaces, uint32_t* target) {
  // Positive levels add one more step and negative ones halve the sum, rounding toward zero.
  // Example: quality 7 at level -3 gives 4 / 2 = 2, so the target is cleaned x 4 / 12. Quality 7
  // at level 2 gives 10, so there is no simplification.
  int64_t l = int64_t{std::clamp(quality, 0, 10)} + level;
  if (level > 0) l += 1;
  if (level < 0) l /= 2;
  if (l < 0) l = 0;
  // Level 100 turns simplification off whatever the quality.
  if (l >= 10 || level == 100) return false;
  *target = static_cast<uint32_t>(((l + 2) * int64_t{cleanedFaces}) / 12);
  return true;
}

HRESULT BuildObjMesh(const std::u16string* path, const uint8_t* bytes, uint32_t size, platform::gfx::Device* device,
                     BuiltMesh* entry, uint32_t importFlags) {
  // A path or bytes must be given; bytes take precedence, and embedded data under 3 bytes is
  // refused.
  if (!path && !bytes) return E_POINTER;
  if (bytes && size == 0) return E_INVALIDARG;
  if (bytes && size < 3) return TYPE_E_BUFFERTOOSMALL;
  if (!entry) return E_POINTER;
  ObjImportLists lists;
  MeshSubsetInfo subsets;
  const std::u16string noPath;
  // With bytes, the path (or an empty string when there is none) still goes to the parser along
  // with the data.
  HRESULT hr = bytes ? ReadObjData(std::string_view(reinterpret_cast<const char*>(bytes), size), path ? *path : noPath,
                                   &subsets, importFlags, &lists)
                     : ReadObjFile(path, &subsets, importFlags, &lists);
  if (FAILED(hr)) return hr;
  std::vector<platform::meshfile::ObjVertex> corners;
  if (FAILED(hr = platform::meshfile::ExpandObjCorners(lists, corners))) return hr;
  if (corners.size() < 3 || corners.size() > 0xFFFFFFF0u) return D3DXERR_INVALIDDATA;
  // Each face corner becomes its own vertex, so the index buffer is simply 0, 1, 2, ...
  std::vector<MeshVertex> vertices(corners.size());
  std::vector<uint32_t> indices(corners.size());
  for (size_t i = 0; i < corners.size(); ++i) {
    const platform::meshfile::ObjVertex& c = corners[i];
    vertices[i] = {c.position[0], c.position[1], c.position[2], c.normal[0], c.normal[1], c.normal[2],
                   c.texCoord[0],  c.texCoord[1]};
    indices[i] = static_cast<uint32_t>(i);
  }
  // One subset per material group; faces of groups past the last allowed one join it.
  std::vector<uint32_t> counts;
  for (int32_t n : lists.groupFaceCounts) {
    // Negative group counts are taken as zero.
    if (counts.size() < kMaxMeshSubsets) counts.push_back(static_cast<uint32_t>(std::max(n, 0)));
    else counts.back() += static_cast<uint32_t>(std::max(n, 0));
  }
  // These are read before the import lists are cleared. Missing normals are then computed, and
  // missing texture coordinates are laid out planar.
  const bool noNormals = lists.normals.empty(), noTexture = lists.texCoords.empty();
  ClearObjImport(&lists);
  // The index count is cut down to whole triangles; with no groups, all faces form one subset.
  hr = CreateMeshFromArrays(device, vertices.data(), entry, static_cast<uint32_t>(vertices.size()), indices.data(),
                            static_cast<uint32_t>(indices.size() / 3 * 3), counts.empty() ? nullptr : counts.data(),
                            static_cast<uint16_t>(counts.empty() ? 1 : counts.size()), noNormals ? 1 : 0,
                            noTexture ? kTexturePlanar : kTextureKeep);
  return hr;
}

HRESULT BuildMeshFromFile(platform::gfx::Device* device, const CdxDataMesh& record, BuiltMesh** out, const std::u16string* name,
                          uint8_t* bytes, uint32_t size, uint32_t* spare) {
  // The output is cleared first so that callers see null on every failure path.
  if (out) *out = nullptr;
  if (!device) return D3DERR_INVALIDCALL;
  if (!name) return E_POINTER;
  if (name->empty()) return E_INVALIDARG;
  return GenerateBuiltMesh(out, device, [&](BuiltMesh* entry) -> HRESULT {
    const uint16_t kind = GetMeshFileKind(*name);
    HRESULT hr = S_OK;
    if (kind == kMeshFileWavefront) {
      if (FAILED(hr = BuildObjMesh(name, bytes, size, device, entry, record.importFlags))) return hr;
    } else if (kind == kMeshFileDirectX || kind == kMeshFileScrambled) {
      // The spare word's flag makes the in-place XOR happen only once per embedded entry; a second
      // XOR would restore the scrambled bytes.
      if (kind == kMeshFileScrambled && bytes && spare && !(*spare & kEmbeddedMeshUnscrambled)) {
        UnscrambleMeshData(bytes, size);
        *spare |= kEmbeddedMeshUnscrambled;
      }
      platform::gfx::ComPtr<ID3DXMesh> mesh;
      hr = bytes ? D3DXLoadMeshFromXInMemory(bytes, size, D3DXMESH_MANAGED, device, mesh.ReleaseAndGetAddressOf())
                 : D3DXLoadMeshFromXW(platform::Utf8ToUtf16(MeshFileSystemPath(*name)), D3DXMESH_MANAGED, device,
                                      mesh.ReleaseAndGetAddressOf());
      if (FAILED(hr)) return hr;
      // A failed simplification is not an error: the loaded mesh is kept.
      Simplify(mesh, Player().QualityResolution, record.tessellationLevel);
      // Loaded meshes keep their own texture coordinates and normals. Scrambled files skip the
      // attribute optimisation unless the mesh has no attribute table yet.
      if (FAILED(hr = FinishMesh(device, mesh, entry, 0, kTextureKeep, kind == kMeshFileScrambled ? 1 : 0))) return hr;
    } else {
      return TYPE_E_UNSUPFORMAT;
    }
    D3DXVECTOR3 lo, hi;
    if (FAILED(hr = GetMeshBounds(*entry, &lo, &hi))) return hr;
    // Example: a box from (-2, 0, 0) to (6, 2, 1) has largest extent 8, centre (2, 1, 0.5) and k =
    // 0.125, so x ends up in -0.5..0.5. A mesh with no extent is only centred.
    const float largest = std::max({hi.x - lo.x, hi.y - lo.y, hi.z - lo.z});
    const float k = largest == 0 ? 1.0f : 1.0f / largest;
    const D3DXVECTOR3 centre = (lo + hi) * 0.5f;
    // translateFirst = 1 subtracts the centre before scaling, which is what keeps the result about
    // the origin.
    return TransformMeshVertices(entry, -centre.x, -centre.y, -centre.z, 1, k, k, k, 0, 0);
  });
}

}  // namespace player::runtime
