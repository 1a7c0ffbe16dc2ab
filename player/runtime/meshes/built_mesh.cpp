/*
 * Keeps the process-wide list of built meshes. AddBuiltMesh hands an entry to the list,
 * RemoveBuiltMesh and DiscardBuiltMesh take one out, and ReleaseAllMeshes empties it.
 * MapSubsetToAttribute reads an entry's subset order.
 */
#include "player/runtime/meshes/built_mesh.h"

#include <algorithm>

namespace player::runtime {

using namespace scene_model;

void BuiltMesh::Release() {
  mesh.Reset();
  subsetCount = 0;
  reserved = 0;
  extent = {1.0f, 1.0f, 1.0f};
  extentIsUnit = 1;
  description = CdxDataMesh();
  meshFlags = 0;
  subsetOrder.clear();
}

BuiltMeshList& BuiltMeshes() {
  static BuiltMeshList list;
  return list;
}

BuiltMesh* AddBuiltMesh(std::unique_ptr<BuiltMesh> entry) {
  BuiltMesh* raw = entry.get();
  // A null entry is not appended, and null is returned.
  if (raw) BuiltMeshes().push_back(std::move(entry));
  return raw;
}

std::unique_ptr<BuiltMesh> RemoveBuiltMesh(const BuiltMesh* entry) {
  BuiltMeshList& list = BuiltMeshes();
  std::unique_ptr<BuiltMesh> taken;
  for (auto it = list.begin(); it != list.end();) {
    if (it->get() == entry) {
      taken = std::move(*it);
      it = list.erase(it);
    } else {
      ++it;
    }
  }
  return taken;
}

void DiscardBuiltMesh(BuiltMesh** holder) {
  if (!holder || !*holder) return;
  std::unique_ptr<BuiltMesh> taken = RemoveBuiltMesh(*holder);
  // A pointer the list does not hold is neither released nor deleted, but the holder is still set
  // to null.
  if (taken) taken->Release();
  *holder = nullptr;
}

void ReleaseAllMeshes() {
  BuiltMeshList& list = BuiltMeshes();
  for (auto& entry : list)
    if (entry) entry->Release();
  list.clear();
}

uint16_t MapSubsetToAttribute(const BuiltMesh& entry, uint16_t subset) {
  // With subsetOrder {2, 0, 1} and subsetCount 3, subset 0 maps to 2. Subset 5, or any subset when
  // the order is empty, maps to itself.
  if (!entry.subsetOrder.empty() && subset < entry.subsetCount && subset < entry.subsetOrder.size())
    return entry.subsetOrder[subset];
  return subset;
}

}  // namespace player::runtime
