// The material subsets of a mesh: their names (stored with the mesh record) and,
// right after a mesh-file import, what the file said about each subset.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace scene_model {

struct MeshSubsetInfo {
  std::vector<std::u16string> names;
  std::vector<uint8_t> importedMaterial;  // 1 when the file gave the subset a material
  std::vector<uint32_t> colours;          // ARGB
  std::vector<uint32_t> specularColours;  // ARGB
  std::vector<float> specularPowers;
  std::vector<std::u16string> pictureFiles;  // empty = none

  void Clear() {
    names.clear();
    importedMaterial.clear();
    colours.clear();
    specularColours.clear();
    specularPowers.clear();
    pictureFiles.clear();
  }
};

}  // namespace scene_model
