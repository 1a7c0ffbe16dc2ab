// DirectX .x mesh files: text, binary and their compressed forms. The whole
// file becomes one mesh the way the studio and the player both understand it:
// every Mesh of the frame tree is merged with its frame transforms applied,
// polygons become triangle fans, and a face's attribute id is the index of its
// material in the materials of all meshes, concatenated in file order.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/hresult.h"

namespace platform::meshfile {

struct XColor {
  float r = 0, g = 0, b = 0, a = 1;
};

struct XMaterial {
  XColor diffuse{1, 1, 1, 1};   // the file's face colour
  XColor ambient{0, 0, 0, 1};
  XColor specular{0, 0, 0, 1};  // alpha is always 1
  XColor emissive{0, 0, 0, 1};
  float power = 0;
  bool hasTexture = false;
  std::string textureFile;  // as stored: 8-bit text of unknown code page
};

struct XMeshData {
  std::vector<float> positions;      // x, y, z per vertex
  std::vector<float> normals;        // x, y, z per vertex; empty when no mesh had normals
  std::vector<float> texCoords;      // u, v per vertex; empty when no mesh had them
  std::vector<uint32_t> indices;     // three per triangle, the file's winding
  std::vector<uint32_t> attributes;  // one per triangle
  std::vector<XMaterial> materials;

  size_t VertexCount() const { return positions.size() / 3; }
  size_t TriangleCount() const { return attributes.size(); }
};

// Reads a whole .x file held in memory. Damaged or truncated data, indices
// outside their lists and unresolved material references give 0x8007000D; an
// unknown format or float size TYPE_E_UNSUPFORMAT; a compressed file whose
// output would be too large TYPE_E_SIZETOOBIG. `out` is emptied first.
HRESULT ReadXFile(std::string_view bytes, XMeshData& out);

// The same from a file (UTF-8 path); the file errors of ReadFileBytes.
HRESULT LoadXFile(const std::string& path, XMeshData& out);

// Number of material subsets: the highest attribute id used by a triangle plus
// one, at most the material count; 0 without materials or triangles. A material
// that no face uses still has its subset, so later subsets keep their ids.
uint32_t XSubsetCount(const XMeshData& mesh);

}  // namespace platform::meshfile
