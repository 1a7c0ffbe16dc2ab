// Wavefront .obj files and their .mtl material libraries. The reader finds the
// file's material subsets (one per group and material switch, each with at
// least one face) and, when asked, the geometry: positions, normals, texture
// coordinates and triangle corners, one group face count per subset. The
// studio and the player run the same reader, so their subsets line up.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/hresult.h"

namespace platform::meshfile {

// 1-based indices into the lists; 0 = none; negative = an index that counted
// from the end of its list and fell before its start.
struct ObjCorner {
  int32_t position = 0;
  int32_t normal = 0;
  int32_t texCoord = 0;
};

struct ObjImportLists {
  std::vector<std::array<float, 3>> positions;  // z negated: left-handed
  std::vector<std::array<float, 3>> normals;    // z negated
  std::vector<std::array<float, 2>> texCoords;  // (u, 1 - v)
  std::vector<ObjCorner> corners;               // three per triangle, drawing order
  std::vector<int32_t> groupFaceCounts;         // triangles per subset, subset order

  void Clear();
};

struct ObjSubset {
  std::u16string name;
  bool imported = false;          // a material of the library gave a value
  uint32_t colour = 0xFFFFFFFF;   // ARGB
  uint32_t specular = 0xFFFFFFFF; // ARGB
  float power = 100.0f;
  std::u16string picture;         // map_Kd exactly as the library names it
};

struct ObjReadRequest {
  std::string_view bytes;        // the .obj text, 8-bit or with a 16-bit byte-order mark
  std::string path;              // UTF-8; material libraries are looked for beside it
  bool importMaterials = false;  // honour "mtllib" and "usemtl"
  ObjImportLists* lists = nullptr;
};

// Appends the subsets of the text to `subsets` as they close. Memory failures
// give E_UNEXPECTED, and a coordinate that is not a finite float (when the
// geometry is asked for) 0x8007000D; the subsets closed before stay. Index
// ranges are not checked here (see ExpandObjCorners). A library that cannot be
// read is skipped.
HRESULT ReadObj(const ObjReadRequest& request, std::vector<ObjSubset>& subsets);

// The library path of "mtllib <name>": the .obj's folder (up to its last "/" or
// "\") and the name, both separators read as "/".
std::string ObjSiblingPath(const std::string& objPath, std::u16string_view name);

struct ObjVertex {
  std::array<float, 3> position{};
  std::array<float, 3> normal{};
  std::array<float, 2> texCoord{};
};

// One vertex per corner, in corner order, for the player's mesh. A position
// index outside 1..count, or a normal or texture index outside 0..count (0 =
// none, which gives zeros), fails with E_UNEXPECTED.
HRESULT ExpandObjCorners(const ObjImportLists& lists, std::vector<ObjVertex>& vertices);

}  // namespace platform::meshfile
