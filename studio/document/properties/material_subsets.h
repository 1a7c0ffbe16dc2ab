// The entries of a material subset selector (the Material pane's and the
// ribbon's): "Base" for the object's own material, then one entry per mesh
// subset; the ribbon's also ends in "Select Multiple...". An entry's item data
// is the subset key it stands for, so choosing an entry never depends on its
// position.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace scene_model {
class CdxDataObject;
}  // namespace scene_model

namespace studio::document {

inline constexpr int32_t kBaseSubsetData = 0xFFFF;
inline constexpr int32_t kSelectedItemsData = -2;
inline constexpr int32_t kSelectMultipleData = -3;

struct SubsetEntry {
  std::u16string text;
  int32_t data = 0;
  bool operator==(const SubsetEntry&) const = default;
};

struct SubsetEntries {
  std::vector<SubsetEntry> entries;
  int selected = 0;      // index of the entry shown
  uint16_t key = 0xFFFF; // the subset it stands for
};

// The subset names: the mesh's own, else the built-in shape's; "Subset %d"
// (key + 1) for a missing or empty name.
std::vector<std::u16string> SubsetNames(const scene_model::CdxDataObject& object);

// Fills the entries for `object` with `currentKey` selected; a key with no
// entry selects "Base" and becomes 0xFFFF.
SubsetEntries FillMaterialSubsetEntries(const scene_model::CdxDataObject& object, uint16_t currentKey, bool ribbon);

// The subset an entry stands for. Nothing for no selection (index -1) or for
// an entry that is not a subset ("Select Multiple...", the selected-items entry).
std::optional<uint16_t> SubsetOfEntry(const std::vector<SubsetEntry>& entries, int index);

}  // namespace studio::document
