// Any bytes given to the .x reader end in a result code, and a mesh it accepts
// holds only indices and attribute ids inside their lists.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/meshfile/x_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  platform::meshfile::XMeshData mesh;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  if (FAILED(platform::meshfile::ReadXFile(bytes, mesh))) return 0;
  const size_t vertices = mesh.VertexCount();
  if (mesh.indices.size() != mesh.attributes.size() * 3) __builtin_trap();
  if (!mesh.normals.empty() && mesh.normals.size() != vertices * 3) __builtin_trap();
  if (!mesh.texCoords.empty() && mesh.texCoords.size() != vertices * 2) __builtin_trap();
  for (uint32_t i : mesh.indices) {
    if (i >= vertices) __builtin_trap();
  }
  for (uint32_t a : mesh.attributes) {
    if (!mesh.materials.empty() && a >= mesh.materials.size()) __builtin_trap();
  }
  if (platform::meshfile::XSubsetCount(mesh) > mesh.materials.size()) __builtin_trap();
  return 0;
}
