/*
 * Lists the base material and every mesh subset as rows, ticks those whose key appears in the
 * given selection, and returns the ticked keys in row order. Keys in the selection that match no
 * row are dropped.
 */
#include "studio/dialogs/effects/material_selection.h"

#include <algorithm>

#include "scene_model/object_record.h"
#include "studio/dialogs/effects/check_summary.h"
#include "studio/document/properties/material_subsets.h"

using namespace studio::document;

namespace studio::dialogs {

using namespace scene_model;

MaterialSelection::MaterialSelection(const CdxDataObject& object, const std::vector<uint16_t>& selected) {
  const auto isSelected = [&](uint16_t key) { return std::find(selected.begin(), selected.end(), key) != selected.end(); };
  // The base row comes first, so SelectedKeys puts the base key at the front when it is ticked.
  rows_.push_back({u"Base", kOwnMaterialKey, isSelected(kOwnMaterialKey)});
  const std::vector<std::u16string> names = SubsetNames(object);
  // Unlike the mechanic checks, every subset gets a row, whether or not it has a material of its
  // own.
  for (uint16_t key = 0; key < names.size(); ++key) rows_.push_back({names[key], key, isSelected(key)});
}

void MaterialSelection::SetTicked(size_t row, bool ticked) {
  if (row < rows_.size()) rows_[row].ticked = ticked;
}

void MaterialSelection::SetAllTicked(bool ticked) {
  for (MaterialSelectionRow& row : rows_) row.ticked = ticked;
}

size_t MaterialSelection::TickedCount() const {
  return static_cast<size_t>(
      std::count_if(rows_.begin(), rows_.end(), [](const MaterialSelectionRow& row) { return row.ticked; }));
}

std::u16string MaterialSelection::Summary() const { return SelectionSummary(TickedCount(), rows_.size()); }

// Keeps row order; the order of the incoming selection is not kept.
std::vector<uint16_t> MaterialSelection::SelectedKeys() const {
  std::vector<uint16_t> keys;
  for (const MaterialSelectionRow& row : rows_) {
    if (row.ticked) keys.push_back(row.key);
  }
  return keys;
}

}  // namespace studio::dialogs
