// What the built-in shapes of a mesh record provide before anything is built:
// their material subsets (count and names) and their one tunable variable.
#pragma once

#include <cfloat>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace scene_model {

inline constexpr uint32_t kShapeText3D = 0xF0000000;
inline constexpr uint32_t kShapeFirstGlyph = 0xF1000000;
inline constexpr uint16_t kUnknownSubsetCount = 255;

// Mesh file kinds by extension.
inline constexpr uint16_t kMeshFileNone = 0;
inline constexpr uint16_t kMeshFileScrambled = 257;  // ".PMDLX"
inline constexpr uint16_t kMeshFileDirectX = 258;    // ".x"
inline constexpr uint16_t kMeshFileWavefront = 259;  // ".obj"

// Subset names of a built-in shape code; empty for an unknown code.
const std::vector<std::u16string_view>& BuiltInShapeSubsetNames(uint32_t code);

// The shape's variable: default and allowed range. False (and the range of a
// shape without a variable: smallest positive normal float .. largest float)
// when the shape has none.
struct ShapeVariable {
  float defaultValue = 0.0f;
  float minimum = FLT_MIN;
  float maximum = FLT_MAX;
};
bool BuiltInShapeVariable(uint32_t code, ShapeVariable& out);

uint16_t GetMeshFileKind(std::u16string_view path);

}  // namespace scene_model
