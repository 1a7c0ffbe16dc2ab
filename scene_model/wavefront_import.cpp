/*
 * Reads .obj text, from a file or from memory, through the platform reader and copies each subset
 * it returns into the parallel lists of MeshSubsetInfo. Both entry points empty the info first, so
 * it holds only this read. The reader's HRESULT is returned after the copy.
 */
#include "scene_model/wavefront_import.h"

#include <vector>

#include "platform/meshfile/file_bytes.h"
#include "scene_model/mesh_import_paths.h"

namespace scene_model {

namespace {

HRESULT ReadObjText(std::string_view bytes, const std::u16string& path, MeshSubsetInfo& info, uint32_t importFlags,
                    ObjImportLists* lists) {
  platform::meshfile::ObjReadRequest request;
  request.bytes = bytes;
  request.path = MeshFileSystemPath(path);
  // Bit 0 of the import flags turns on the file's material libraries; other bits are not read
  // here.
  request.importMaterials = (importFlags & 1) != 0;
  request.lists = lists;
  std::vector<platform::meshfile::ObjSubset> subsets;
  // The failure code is held rather than returned at once.
  const HRESULT hr = platform::meshfile::ReadObj(request, subsets);
  // Subsets closed before a failure are kept.
  return HrGuard(
      [&]() -> HRESULT {
        const std::u16string folder = MeshFileFolder(path);
        for (const platform::meshfile::ObjSubset& s : subsets) {
          info.names.push_back(s.name);
          info.importedMaterial.push_back(s.imported ? 1 : 0);
          info.colours.push_back(s.colour);
          info.specularColours.push_back(s.specular);
          info.specularPowers.push_back(s.power);
          // Pictures are resolved beside the .obj file; an empty name stays empty so every list
          // keeps one entry per subset.
          info.pictureFiles.push_back(s.picture.empty() ? std::u16string() : MeshPicturePath(folder, s.picture));
        }
        return hr;
      },
      E_UNEXPECTED);
}

}  // namespace

HRESULT ReadObjFile(const std::u16string* path, MeshSubsetInfo* subsets, uint32_t importFlags,
                    ObjImportLists* lists) {
  if (!path || !subsets) return E_POINTER;
  subsets->Clear();
  std::string bytes;
  const HRESULT hr = platform::meshfile::ReadFileBytes(MeshFileSystemPath(*path), bytes);
  // A memory failure while reading becomes E_UNEXPECTED; other read failures pass through
  // unchanged.
  if (FAILED(hr)) return hr == E_OUTOFMEMORY ? E_UNEXPECTED : hr;
  return ReadObjText(bytes, *path, *subsets, importFlags, lists);
}

HRESULT ReadObjData(std::string_view bytes, const std::u16string& path, MeshSubsetInfo* subsets,
                    uint32_t importFlags, ObjImportLists* lists) {
  if (!subsets) return E_POINTER;
  subsets->Clear();
  return ReadObjText(bytes, path, *subsets, importFlags, lists);
}

void ClearObjImport(ObjImportLists* lists) {
  // A null list pointer is ignored.
  if (lists) lists->Clear();
}

}  // namespace scene_model
