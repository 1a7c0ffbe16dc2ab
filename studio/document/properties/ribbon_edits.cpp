/*
 * Keeps the ribbon's object controls in step with the selected object and turns ribbon commands
 * into property changes on the document. RefreshRibbonFromObject writes the object's values and
 * the current material subset's material into the controls, while OnCommand routes a command id to
 * one of the Apply helpers or to the material-subset handlers. All of them share state_:
 * lastObjectShown, currentSubset, selectedSubsets, multiSelection and alphaTarget. Choosing a
 * material in the combo goes through OnMaterialCombo, then SelectMaterialSubset or SelectMultiple,
 * and ends with a non-forced refresh, so the selection those steps just stored is kept.
 */
#include "studio/document/properties/ribbon_edits.h"

#include <algorithm>
#include <array>
#include <string>

#include "platform/core/angles.h"
#include "platform/core/text.h"
#include "scene_model/object_record.h"
#include "scene_model/value_names.h"
#include "studio/document/studio_document.h"
#include "studio/document/range_text.h"

namespace studio::document {

using namespace scene_model;

namespace {

// The presets' numbers do not run in the order of their percentages: the menu
// lists 100, 90, 80, then 70 down to 0, and 0 sits between 80 and 10.
int AlphaPresetPercent(uint32_t command) {
  struct Preset {
    uint32_t command;
    int percent;
  };
  static constexpr Preset kPresets[] = {
      {studio::commands::kAlphaPreset100, 100}, {studio::commands::kAlphaPreset90, 90}, {studio::commands::kAlphaPreset80, 80},
      {studio::commands::kAlphaPreset70, 70},   {studio::commands::kAlphaPreset60, 60}, {studio::commands::kAlphaPreset50, 50},
      {studio::commands::kAlphaPreset40, 40},   {studio::commands::kAlphaPreset30, 30}, {studio::commands::kAlphaPreset20, 20},
      {studio::commands::kAlphaPreset10, 10},   {studio::commands::kAlphaPreset0, 0}};
  for (const Preset& preset : kPresets) {
    if (preset.command == command) return preset.percent;
  }
  // Returns fully opaque for a command in the preset id range that matches no entry in the table.
  return 100;
}

namespace id = ribbon_id;

// Each char becomes one char16_t unit, which suits the digit strings built in this file.
std::u16string Ascii(const std::string& s) { return std::u16string(s.begin(), s.end()); }

std::u16string RangeText(const ValueRange& r) { return FormatRangeText(RangeValueType::Float, r.minimum, r.maximum); }

// Angle ranges use SetAngleRange and all others use SetPercentRange, so the same ValueRange can
// read differently depending on the flag.
std::u16string HolderText(const ValueRange& r, bool angle) {
  RangeTextValue holder(RangeValueType::Float);
  if (angle) holder.SetAngleRange(r);
  else holder.SetPercentRange(r);
  return holder.Text();
}

// Decides which path OnCommand takes for a row of kCommands.
enum class EditKind : uint8_t { ComboText, Colour, Transform, TransformAngle };

struct CommandRow {
  uint32_t id;
  PropertyCode code;
  EditKind kind;
  bool selection;  // the material subsets selected, else the object itself
};

// The X, Y and Z controls of each transform are taken as three consecutive ids from their X id.
// The body and footer colour codes are the title code with 1 or 2 in the top nibble.
constexpr CommandRow kCommands[] = {
    {id::kScaleBy, 0x100001, EditKind::ComboText, false},
    {id::kFillType, 0x100006, EditKind::ComboText, true},
    {id::kColour, 0x200001, EditKind::Colour, true},
    {id::kColour2, 0x200002, EditKind::Colour, true},
    {id::kSpecularColour, 0x200003, EditKind::Colour, true},
    {id::kTitleColour, 0x200005, EditKind::Colour, false},
    {id::kBodyColour, 0x10200005, EditKind::Colour, false},
    {id::kFooterColour, 0x20200005, EditKind::Colour, false},
    {id::kScaleX, 0x100000A, EditKind::Transform, false},
    {id::kScaleX + 1, 0x100000B, EditKind::Transform, false},
    {id::kScaleX + 2, 0x100000C, EditKind::Transform, false},
    {id::kOrientationX, 0x1000001, EditKind::TransformAngle, false},
    {id::kOrientationX + 1, 0x1000002, EditKind::TransformAngle, false},
    {id::kOrientationX + 2, 0x1000003, EditKind::TransformAngle, false},
    {id::kPositionX, 0x1000007, EditKind::Transform, false},
    {id::kPositionX + 1, 0x1000008, EditKind::Transform, false},
    {id::kPositionX + 2, 0x1000009, EditKind::Transform, false},
};

struct AlphaTarget {
  uint32_t button;
  PropertyCode code;
  bool selection;
};

// ApplyAlphaPreset applies a preset only to the row whose button equals state_.alphaTarget.
constexpr AlphaTarget kAlphaTargets[] = {
    {id::kAlpha, 0x40002, true},          {id::kAlpha2, 0x40003, true},
    {id::kTitleAlpha, 0x40005, false},    {id::kBodyAlpha, 0x10040005, false},
    {id::kFooterAlpha, 0x20040005, false},
};

}  // namespace

// Holds both by reference, so the controls and the ribbon state must outlive this object.
RibbonObjectEdits::RibbonObjectEdits(RibbonControls& controls, MainFrameRibbonState& state)
    : controls_(controls), state_(state) {}

// A null object clears lastObjectShown, so the next object shown is treated as new. The same
// object without force keeps the subset selection and only rederives currentSubset from the combo.
// Any other object refills the combo and resets the selection to the base entry, 0xFFFF.
void RibbonObjectEdits::RefreshRibbonFromObject(const CdxDataObject* object, bool force) {
  if (!object) {
    state_.lastObjectShown = nullptr;
    return;
  }
  // Starts from 0xFFFF, so a combo entry that is neither a subset nor Selected Items leaves no
  // current subset.
  state_.currentSubset = 0xFFFF;
  if (object == state_.lastObjectShown && !force) {
    if (controls_.Has(id::kMaterialCombo)) {
      // A cleared selection names no subset and keeps the base material.
      if (const auto data = controls_.MaterialComboData()) {
        if (*data == kSelectedItemsData) {
          if (!state_.selectedSubsets.empty()) state_.currentSubset = state_.selectedSubsets.front();
        } else if (*data >= 0 && *data <= 0xFFFF) {
          state_.currentSubset = static_cast<uint16_t>(*data);
        }
      }
    }
  } else {
    if (controls_.Has(id::kMaterialCombo))
      controls_.FillMaterialCombo(FillMaterialSubsetEntries(*object, 0xFFFF, true), object);
    state_.lastObjectShown = object;
    state_.selectedSubsets = {0xFFFF};
    state_.multiSelection.clear();
  }

  // Both helpers skip controls this ribbon lacks, so every write below is optional.
  auto text = [this](uint32_t control, const std::u16string& t) {
    if (controls_.Has(control)) controls_.SetText(control, t);
  };
  auto colour = [this](uint32_t control, uint32_t argb) {
    if (controls_.Has(control)) controls_.SetColour(control, ArgbToColorref(argb));
  };
  const ObjectValues& v = object->values;
  const bool light = IsLight(*object);

  // The variable text stays empty when the mesh reports no variable.
  uint8_t hasVariable = 0;
  object->mesh.HasVariable(&hasVariable);
  state_.shapeHasVariable = hasVariable != 0;
  float variable = 0;
  object->mesh.GetVariable(&variable);
  text(id::kVariable, hasVariable ? FormatFloat(variable) : std::u16string());
  // With a nonzero step the text shows a span ten steps wide. For example, base 5 with step 2
  // gives "5 < 25". The sum is unsigned and wraps if it overflows.
  const uint32_t first = v.baseQuantity;
  text(id::kQuantity, v.quantityStep == 0
                          ? Ascii(std::to_string(first))
                          : Ascii(std::to_string(first)) + u" < " + Ascii(std::to_string(first + 10u * v.quantityStep)));
  for (uint32_t i = 0; i < 3; ++i) text(id::kPositionX + i, HolderText(v.position[i], false));
  std::u16string name;
  ScaleByToText(v.scaleBy, name);
  text(id::kScaleBy, name);
  for (uint32_t i = 0; i < 3; ++i) {
    text(id::kScaleX + i, HolderText(v.scale[i], false));
    text(id::kOrientationX + i, HolderText(v.orientation[i], true));
  }

  // The material controls show the current subset's material, or the object's
  // own where the subset has none.
  CdxDataObject& o = const_cast<CdxDataObject&>(*object);
  // Falls back to the object's own material when the current subset has no material of its own.
  const uint16_t key = o.FindMaterial(state_.currentSubset) ? state_.currentSubset : kOwnMaterialKey;
  uint32_t c1 = 0, c2 = 0, specular = 0;
  uint8_t fill = 0, lit = 0;
  float angle = 0, power = 0, reflectivity = 0;
  o.GetMaterialFill(key, &c1, &c2, &fill, &angle);
  o.GetMaterialLighting(key, &lit, &power);
  o.GetMaterialSpecularColor(key, &specular);
  o.GetMaterialReflectivity(key, &reflectivity);
  name.clear();
  // Lights show an empty fill type.
  if (!light) FillTypeToText(fill, name);
  text(id::kFillType, name);
  colour(id::kColour, c1);
  colour(id::kColour2, c2);
  // The angle is shown only for fill value 0x80 and is converted from radians to degrees, so
  // 1.5708 shows as about 90.
  text(id::kFillAngle, fill == 0x80 ? FormatFloat(platform::RadiansToDegrees(angle)) : std::u16string());
  state_.lightingOn = lit != 0;
  // Specular power is blank while lighting is off.
  text(id::kSpecular, lit ? FormatFloat(power) : std::u16string());
  colour(id::kSpecularColour, specular);
  // Reflectivity is stored as a fraction and shown as a percentage, so 0.25 shows as 25 followed
  // by "%".
  text(id::kReflectivity, FormatFloat(reflectivity * 100.0f) + u"%");

  text(id::kIntroDelay, RangeText(v.introDelay));
  text(id::kIntroDuration, RangeText(v.introDuration));
  text(id::kIntroSpeed, RangeText(v.introSpeed));
  text(id::kOutroDelay, RangeText(v.outroDelay));
  text(id::kOutroDuration, RangeText(v.outroDuration));
  text(id::kOutroSpeed, RangeText(v.outroSpeed));
  text(id::kMainSpeed, RangeText(v.mainSpeed));
  text(id::kMainRange, RangeText(v.mainRange));
  text(id::kCycleCount, Ascii(std::to_string(v.cycleCount)));
  text(id::kCycleDelay, RangeText(v.cycleDelay));
  for (uint32_t i = 0; i < 3; ++i) text(id::kRotationX + i, RangeText(v.rotation[i]));
  colour(id::kTitleColour, v.textColour[0]);
  colour(id::kBodyColour, v.textColour[1]);
  colour(id::kFooterColour, v.textColour[2]);
}

// Deletion needs a real subset, not the base 0xFFFF, and at most one subset selected.
bool RibbonObjectEdits::CanDeleteMaterial() const {
  return state_.currentSubset != 0xFFFF && state_.selectedSubsets.size() <= 1;
}

// Returns true for every command this class owns, even when nothing is applied because there is no
// document or no control, so the caller stops routing it. Returns false only for unknown ids.
bool RibbonObjectEdits::OnCommand(uint32_t command, PropertyEditTarget* document) {
  if (command >= id::kFirstAlphaPreset && command <= id::kLastAlphaPreset) {
    ApplyAlphaPreset(document, AlphaPresetPercent(command));
    return true;
  }
  if (command == id::kReflectivity) {
    ApplyReflectivity(document);
    return true;
  }
  if (command == id::kMaterialCombo) {
    OnMaterialCombo(document);
    return true;
  }
  if (command == id::kMaterialDelete) {
    // A forced refresh after deletion refills the combo, because the object pointer itself is
    // unchanged.
    if (!document || !CanDeleteMaterial()) return true;
    CdxDataObject* object = document->SelectedObject();
    if (document->DeleteMaterialSubset(state_.currentSubset)) {
      RefreshRibbonFromObject(object, true);
      controls_.ReloadMaterialPane(object, true);
    }
    return true;
  }
  for (const CommandRow& row : kCommands) {
    if (row.id != command) continue;
    if (!document || !controls_.Has(command)) return true;
    switch (row.kind) {
      case EditKind::ComboText: {
        // Rows that edit the selection pass the selected subsets with the first one as key. Object
        // rows pass no list and key 0xFFFF.
        const std::vector<uint16_t>* list = row.selection ? &state_.selectedSubsets : nullptr;
        const uint16_t key = row.selection && !list->empty() ? list->front() : 0xFFFF;
        document->ApplyPropertyChange(list, row.code, PropertyValue(controls_.Text(command)), PropertyValue(),
                                      nullptr, true, key);
        break;
      }
      case EditKind::Colour: ApplyColour(document, command, row.code, row.selection); break;
      case EditKind::Transform: ApplyTransformEdit(document, command, row.code, false); break;
      case EditKind::TransformAngle: ApplyTransformEdit(document, command, row.code, true); break;
    }
    return true;
  }
  return false;
}

void RibbonObjectEdits::ApplyColour(PropertyEditTarget* document, uint32_t control, PropertyCode code,
                                    bool selection) {
  const std::vector<uint16_t>* list = selection ? &state_.selectedSubsets : nullptr;
  const uint16_t key = selection && !list->empty() ? list->front() : 0xFFFF;
  document->ApplyPropertyChange(list, code, PropertyValue(controls_.Colour(control)), PropertyValue(), nullptr, true,
                                key);
}

// Uses integer percent-to-byte scaling. For example, 50 gives 12750/100 = 127 and 90 gives 229.
void RibbonObjectEdits::ApplyAlphaPreset(PropertyEditTarget* document, int percent) {
  if (!document) return;
  const uint32_t alpha = static_cast<uint32_t>(std::clamp(percent * 255 / 100, 0, 255));
  for (const AlphaTarget& t : kAlphaTargets) {
    if (t.button != state_.alphaTarget) continue;
    const std::vector<uint16_t>* list = t.selection ? &state_.selectedSubsets : nullptr;
    const uint16_t key = t.selection && !list->empty() ? list->front() : 0xFFFF;
    document->ApplyPropertyChange(list, t.code, PropertyValue(alpha), PropertyValue(), nullptr, true, key);
  }
}

// A parse error refuses the edit in the control and leaves the document unchanged. On success the
// range's minimum and maximum go as the two values, always on the object itself.
void RibbonObjectEdits::ApplyTransformEdit(PropertyEditTarget* document, uint32_t control, PropertyCode code,
                                           bool angle) {
  RangeTextValue holder(RangeValueType::Float);
  holder.SetKind(angle ? RangeKind::AngleRange : RangeKind::PercentRange);
  if (const auto error = holder.ParseRangeText(controls_.Text(control))) {
    controls_.RefuseEdit(control, error->message);
    return;
  }
  const ValueRange r = holder.GetRange();
  document->ApplyPropertyChange(nullptr, code, PropertyValue(r.minimum), PropertyValue(r.maximum), nullptr, true,
                                0xFFFF);
}

// ParseDouble reports how many characters it consumed. Zero means the text starts with no number,
// so the edit is refused.
void RibbonObjectEdits::ApplyReflectivity(PropertyEditTarget* document) {
  if (!document || !controls_.Has(id::kReflectivity)) return;
  // The list's texts read "25% - Low"; a typed number may carry its "%".
  const std::u16string text = controls_.Text(id::kReflectivity);
  size_t used = 0;
  const double v = platform::ParseDouble(text, &used);
  if (used == 0) {
    controls_.RefuseEdit(id::kReflectivity, u"\"" + text + u"\" is not accepted. Enter a percentage from 0 to 100.");
    return;
  }
  // The value is clamped before scaling. "25% - Low" gives 25 and then 0.25, and "150" gives 1.0.
  const float fraction = static_cast<float>(std::clamp(v, 0.0, 100.0) / 100.0);
  const uint16_t key = state_.selectedSubsets.empty() ? 0xFFFF : state_.selectedSubsets.front();
  document->ApplyPropertyChange(&state_.selectedSubsets, 0x8000C, PropertyValue(fraction), PropertyValue(), nullptr,
                                true, key);
}

// A newly created subset inherits the own material's lighting. If reading it fails, power becomes
// 100 and lit stays 0.
void RibbonObjectEdits::CopyOwnLighting(CdxDataObject& object, uint16_t key) {
  uint8_t lit = 0;
  float power = 0;
  if (FAILED(object.GetMaterialLighting(kOwnMaterialKey, &lit, &power))) power = 100.0f;
  object.SetMaterialLightingPower(key, lit, power);
}

// The base entry 0xFFFF skips subset creation. Returns false without a document or when the subset
// cannot be ensured.
bool RibbonObjectEdits::SelectMaterialSubset(PropertyEditTarget* document, uint16_t subset) {
  if (!document) return false;
  CdxDataObject* object = document->SelectedObject();
  if (subset != 0xFFFF) {
    bool created = false;
    if (!document->EnsureMaterialSubset(created, subset)) return false;
    // Only a new subset needs the combo and the pane subsets refilled. The combo keeps its current
    // entry when that entry is a subset key.
    if (created && object) {
      CopyOwnLighting(*object, subset);
      const auto kept = controls_.MaterialComboData();
      const uint16_t keep = kept && *kept >= 0 && *kept <= 0xFFFF ? static_cast<uint16_t>(*kept) : 0xFFFF;
      controls_.FillMaterialCombo(FillMaterialSubsetEntries(*object, keep, true), object);
      controls_.RefillMaterialPaneSubsets(object);
    }
  }
  // The refresh is not forced, so the object counts as already shown and the subset just chosen
  // stays current.
  RefreshRibbonFromObject(object, false);
  controls_.ReloadMaterialPane(object, false);
  return true;
}

void RibbonObjectEdits::OnMaterialCombo(PropertyEditTarget* document) {
  const auto data = controls_.MaterialComboData();
  // Only three kinds of combo data act here: a subset key, Selected Items and Select Multiple.
  if (!data) return;  // a cleared selection chooses nothing
  if (*data >= 0 && *data <= 0xFFFF) {
    state_.selectedSubsets = {static_cast<uint16_t>(*data)};
    SelectMaterialSubset(document, static_cast<uint16_t>(*data));
  } else if (*data == kSelectedItemsData) {
    // Brings back the last multiple selection without asking again.
    state_.selectedSubsets = state_.multiSelection;
    if (document) RefreshRibbonFromObject(document->SelectedObject(), false);
  } else if (*data == kSelectMultipleData) {
    SelectMultiple(document);
  }
}

// multiSelection belongs to multiSelectOwner. Picking on another object starts from an empty
// selection.
void RibbonObjectEdits::SelectMultiple(PropertyEditTarget* document) {
  if (!document || !document->SelectedObject()) return;
  CdxDataObject& object = *document->SelectedObject();
  if (&object != state_.multiSelectOwner) {
    state_.multiSelection.clear();
    state_.multiSelectOwner = &object;
  }
  // A cancelled or failed selection falls back to the base entry and clears the selection to
  // {0xFFFF}.
  if (!controls_.RunMaterialSelection(object, state_.multiSelection)) {
    controls_.SelectMaterialComboData(kBaseSubsetData);
    state_.multiSelection = {0xFFFF};
    state_.selectedSubsets = state_.multiSelection;
    RefreshRibbonFromObject(&object, false);
    return;
  }
  // Gives each key returned by CreateMaterials the own material's lighting, as
  // SelectMaterialSubset does for a single subset.
  for (uint16_t key : document->CreateMaterials(state_.multiSelection)) CopyOwnLighting(object, key);
  const auto kept = controls_.MaterialComboData();
  const uint16_t keep = kept && *kept >= 0 && *kept <= 0xFFFF ? static_cast<uint16_t>(*kept) : 0xFFFF;
  controls_.FillMaterialCombo(FillMaterialSubsetEntries(object, keep, true), &object);
  state_.selectedSubsets = state_.multiSelection;
  // A single key selects its own combo entry. More show a count against the subset count plus one,
  // so 3 chosen on a mesh of 4 subsets reads "3/5 Selected Items".
  if (state_.multiSelection.size() == 1) {
    controls_.SelectMaterialComboData(state_.multiSelection.front());
  } else {
    const std::string count = std::to_string(state_.multiSelection.size()) + "/" +
                              std::to_string(object.mesh.GetSubsetCount() + 1) + " Selected Items";
    controls_.ShowSelectedItemsEntry(Ascii(count));
  }
  RefreshRibbonFromObject(&object, false);
}

}  // namespace studio::document
