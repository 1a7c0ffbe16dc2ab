// The material selection dialog: the object's base material and each mesh
// subset as a ticked list, from and back into the main frame's list of the
// subsets the material edits apply to. The ribbon's and the pane's subset
// combos are filled by FillMaterialSubsetEntries (material_subsets.h).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace scene_model {
class CdxDataObject;
}  // namespace scene_model

namespace studio::dialogs {

struct MaterialSelectionRow {
  std::u16string name;   // "Base", the subset's name or "Subset %d"
  uint16_t key = 0xFFFF; // the row's item data
  bool ticked = false;
};

class MaterialSelection {
 public:
  // "Base" then one row per subset; a row is ticked when its key is selected.
  MaterialSelection(const scene_model::CdxDataObject& object, const std::vector<uint16_t>& selected);

  const std::vector<MaterialSelectionRow>& Rows() const { return rows_; }
  void SetTicked(size_t row, bool ticked);
  void SetAllTicked(bool ticked);
  size_t TickedCount() const;
  std::u16string Summary() const;
  bool OkEnabled() const { return TickedCount() > 0; }
  // OK: the ticked keys in row order (the base first when ticked).
  std::vector<uint16_t> SelectedKeys() const;

 private:
  std::vector<MaterialSelectionRow> rows_;
};

}  // namespace studio::dialogs
