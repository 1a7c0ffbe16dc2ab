/*
 * Builds the entries of a subset selector from an object's mesh subset names, marking subsets that
 * are left out of drawing or have no material of their own. It also maps a chosen entry back to
 * its subset key through the entry's data value.
 */
#include "studio/document/properties/material_subsets.h"

#include <string>

#include "scene_model/mesh_shapes.h"
#include "scene_model/object_record.h"

namespace studio::document {

using namespace scene_model;

std::vector<std::u16string> SubsetNames(const CdxDataObject& object) {
  const CdxDataMesh& mesh = object.mesh;
  const uint16_t n = mesh.GetSubsetCount();
  // Names come from the mesh itself, or else from the source shape's lookup, and are then cut or
  // padded to the subset count.
  std::vector<std::u16string> names = mesh.subsetInfo.names;
  if (names.empty()) {
    MeshSubsetInfo info;
    GetSubsetNames(static_cast<uint16_t>(mesh.GetSourceKind()), mesh.SourceGuid(), mesh.SourceNumber(), info);
    names = std::move(info.names);
  }
  names.resize(n);
  for (uint16_t i = 0; i < n; ++i) {
    if (names[i].empty()) {
      const std::string number = std::to_string(i + 1);
      // A nameless subset at index 0 becomes Subset 1.
      names[i] = u"Subset " + std::u16string(number.begin(), number.end());
    }
  }
  return names;
}

SubsetEntries FillMaterialSubsetEntries(const CdxDataObject& object, uint16_t currentKey, bool ribbon) {
  SubsetEntries out;
  out.entries.push_back({u"Base", kBaseSubsetData});
  const uint16_t drawn = object.values.subsetsDrawn;
  const std::vector<std::u16string> names = SubsetNames(object);
  // A current key of 0xFFFF selects Base at entry 0; any other key has to be matched in the loop.
  int found = currentKey == 0xFFFF ? 0 : -1;
  for (uint16_t i = 0; i < names.size(); ++i) {
    std::u16string text = names[i];
    // With subsetsDrawn 2, subsets at index 2 and up read Excluded, and that mark takes precedence
    // over the > Base mark.
    if (drawn != 0xFFFF && i >= drawn) text += u" (Excluded)";
    else if (!object.subsetMaterials.count(i)) text += u" > Base";
    out.entries.push_back({std::move(text), i});
    if (i == currentKey) found = static_cast<int>(out.entries.size()) - 1;
  }
  if (ribbon) out.entries.push_back({u"Select Multiple...", kSelectMultipleData});
  if (found < 0) {
    out.selected = 0;
    out.key = 0xFFFF;
  } else {
    out.selected = found;
    out.key = currentKey;
  }
  return out;
}

std::optional<uint16_t> SubsetOfEntry(const std::vector<SubsetEntry>& entries, int index) {
  if (index < 0 || static_cast<size_t>(index) >= entries.size()) return std::nullopt;
  const int32_t data = entries[static_cast<size_t>(index)].data;
  // Negative marker values fall outside 0..0xFFFF and give nothing, while Base gives 0xFFFF.
  if (data < 0 || data > 0xFFFF) return std::nullopt;
  return static_cast<uint16_t>(data);
}

}  // namespace studio::document
