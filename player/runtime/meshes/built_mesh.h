// One mesh built for a mesh record and shared by every object whose record and
// shaping flags are equal, and the process-wide list that owns those meshes.
// The list is emptied when the device goes away or the scene runtime is rebuilt;
// objects keep plain pointers into it until then.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/core/hresult.h"
#include "platform/gfx/device/device_types.h"
#include "platform/gfx/meshes/mesh.h"
#include "scene_model/mesh_record.h"

namespace player::runtime {

inline constexpr uint16_t kMaxMeshSubsets = 10000;

struct BuiltMesh {
  platform::gfx::ComPtr<ID3DXMesh> mesh;
  uint16_t subsetCount = 0;
  uint32_t reserved = 0;
  // Size of the mesh the object's scale is divided by (text); (1, 1, 1) otherwise.
  std::array<float, 3> extent{1.0f, 1.0f, 1.0f};
  uint8_t extentIsUnit = 1;
  scene_model::CdxDataMesh description;  // the record the mesh was built from: the sharing key
  uint32_t meshFlags = 0;   // object flags & kMeshShapingFlags
  // Draw order of the subsets: material subset i is drawn with attribute
  // subsetOrder[i]; empty means the identity.
  std::vector<uint16_t> subsetOrder;

  // Drops the mesh and returns every member to its fresh value.
  void Release();
};

using BuiltMeshList = std::vector<std::unique_ptr<BuiltMesh>>;

// The meshes built, in order of building.
BuiltMeshList& BuiltMeshes();

// Appends an entry; the list owns it from now on.
BuiltMesh* AddBuiltMesh(std::unique_ptr<BuiltMesh> entry);
// Takes every list element that is `entry` out of the list and hands it back
// (null when the list did not hold it).
std::unique_ptr<BuiltMesh> RemoveBuiltMesh(const BuiltMesh* entry);
// Removes `*holder` from the list, releases and deletes it and nulls the holder.
void DiscardBuiltMesh(BuiltMesh** holder);
// Releases and deletes every entry.
void ReleaseAllMeshes();

// The attribute id drawn for material subset `subset`.
uint16_t MapSubsetToAttribute(const BuiltMesh& entry, uint16_t subset);

// The frame of every generator: a fresh entry is filled by `fill` (which
// returns an HRESULT and may throw HrError); on success it joins the list and
// `*out` names it, on failure it is released and `*out` is null.
template <typename Fill>
HRESULT GenerateBuiltMesh(BuiltMesh** out, platform::gfx::Device* device, Fill&& fill) {
  if (!out) return E_POINTER;
  *out = nullptr;
  if (!device) return D3DERR_INVALIDCALL;
  std::unique_ptr<BuiltMesh> entry;
  const HRESULT hr = HrGuard([&]() -> HRESULT {
    entry = std::make_unique<BuiltMesh>();
    return fill(entry.get());
  });
  if (FAILED(hr)) return hr;
  *out = AddBuiltMesh(std::move(entry));
  return hr;
}

}  // namespace player::runtime
