// Any text given to the .obj reader ends in a result code; with geometry, the
// triangles of the subsets add up to the corners read, and expanding the
// corners either succeeds or reports a bad index.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/meshfile/obj_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  // The first byte picks the reader's mode: bit 0 geometry, bit 1 materials.
  const uint8_t mode = data[0];
  platform::meshfile::ObjImportLists lists;
  platform::meshfile::ObjReadRequest request;
  request.bytes = std::string_view(reinterpret_cast<const char*>(data + 1), size - 1);
  // A folder that does not exist: libraries named by the input are never found.
  request.path = "/nonexistent-meshfile-fuzz/model.obj";
  request.importMaterials = (mode & 2) != 0;
  request.lists = (mode & 1) ? &lists : nullptr;
  std::vector<platform::meshfile::ObjSubset> subsets;
  if (FAILED(platform::meshfile::ReadObj(request, subsets))) return 0;
  if (!request.lists) return 0;
  if (lists.groupFaceCounts.size() != subsets.size()) __builtin_trap();
  size_t triangles = 0;
  for (int32_t n : lists.groupFaceCounts) {
    if (n <= 0) __builtin_trap();
    triangles += static_cast<size_t>(n);
  }
  if (lists.corners.size() != triangles * 3) __builtin_trap();
  std::vector<platform::meshfile::ObjVertex> vertices;
  const HRESULT hr = platform::meshfile::ExpandObjCorners(lists, vertices);
  if (SUCCEEDED(hr) && vertices.size() != lists.corners.size()) __builtin_trap();
  return 0;
}
