/*
 * Offers this library's .x and .obj readers as importers and registers them for both kinds. Each
 * RegisterMeshFileReaders call stores the built-in reader for kinds 258 and 259, replacing
 * whatever was registered there.
 */
#include "scene_model/mesh_file_readers.h"

#include "scene_model/directx_import.h"
#include "scene_model/mesh_shapes.h"
#include "scene_model/wavefront_import.h"

MeshFileImporter BuiltInMeshFileReader(uint16_t kind) {
  switch (kind) {
    case kMeshFileDirectX:
      return [](const std::u16string& path, uint32_t, MeshSubsetInfo& out) { return ReadXFileSubsets(&path, &out); };
    case kMeshFileWavefront:
      return [](const std::u16string& path, uint32_t flags, MeshSubsetInfo& out) {
        return ReadObjFile(&path, &out, flags, nullptr);
      };
    default:
      return {};
  }
}

void RegisterMeshFileReaders() {
  for (uint16_t kind : {kMeshFileDirectX, kMeshFileWavefront}) RegisterMeshFileImporter(kind, BuiltInMeshFileReader(kind));
}
