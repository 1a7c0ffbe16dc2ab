/*
 * Keeps a process-wide table of mesh file readers keyed by file kind, and sends each import
 * through it. The table is a function-local static, and one mutex guards every lookup and change.
 * ImportMeshFile copies the registered reader while holding the lock, falls back to the built-in
 * reader of the kind, and runs the reader after the lock is released.
 */
#include "scene_model/mesh_file_importer.h"

#include <map>
#include <mutex>

#include "scene_model/directx_import.h"
#include "scene_model/mesh_shapes.h"
#include "scene_model/wavefront_import.h"

namespace scene_model {

namespace {

struct Registry {
  std::mutex lock;
  std::map<uint16_t, MeshFileImporter> importers;
};

Registry& TheRegistry() {
  static Registry registry;
  return registry;
}

}  // namespace

void RegisterMeshFileImporter(uint16_t kind, MeshFileImporter importer) {
  Registry& r = TheRegistry();
  std::lock_guard<std::mutex> guard(r.lock);
  // An empty std::function tests false, so passing one erases the entry instead of storing a
  // reader that could not be called.
  if (importer) r.importers[kind] = std::move(importer);
  else r.importers.erase(kind);
}

MeshFileImporter BuiltInMeshFileReader(uint16_t kind) {
  switch (kind) {
    case kMeshFileDirectX:
      // The .x reader takes no flags, so importFlags, including the materials bit, is dropped for
      // this kind.
      return [](const std::u16string& path, uint32_t, MeshSubsetInfo& out) { return ReadXFileSubsets(&path, &out); };
    case kMeshFileWavefront:
      return [](const std::u16string& path, uint32_t flags, MeshSubsetInfo& out) {
        return ReadObjFile(&path, &out, flags, nullptr);
      };
    default:
      return {};
  }
}

HRESULT ImportMeshFile(uint16_t kind, const std::u16string& path, uint32_t importFlags, MeshSubsetInfo& out) {
  MeshFileImporter importer;
  {
    Registry& r = TheRegistry();
    std::lock_guard<std::mutex> guard(r.lock);
    const auto it = r.importers.find(kind);
    // The reader is copied so it can run outside the lock; a concurrent registration then cannot
    // destroy it during the call.
    if (it != r.importers.end()) importer = it->second;
  }
  if (!importer) importer = BuiltInMeshFileReader(kind);
  // The output is emptied before the E_NOTIMPL check, so an unsupported kind also leaves `out`
  // empty.
  out.Clear();
  if (!importer) return E_NOTIMPL;
  return HrGuard([&] { return importer(path, importFlags, out); }, E_OUTOFMEMORY);
}

}  // namespace scene_model
