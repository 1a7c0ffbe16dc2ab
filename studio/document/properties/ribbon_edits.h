// The contextual ribbon tabs' side of object editing: filling their controls
// from the selected object, turning each control's value into one edit-engine
// call, and choosing the material subset the material controls edit. The
// ribbon's wx controls implement RibbonControls; nothing here includes wx.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "studio/commands/command_ids.h"
#include "studio/document/properties/edit_target.h"
#include "studio/document/properties/material_subsets.h"

namespace scene_model {
class CdxDataObject;
}  // namespace scene_model

namespace studio::document {

namespace ribbon_id {
inline constexpr uint32_t kScaleBy = studio::commands::kObjectScaleBy;
inline constexpr uint32_t kFillType = studio::commands::kObjectFillType;
inline constexpr uint32_t kColour = studio::commands::kObjectMaterialColour1;
inline constexpr uint32_t kColour2 = studio::commands::kObjectMaterialColour2;
inline constexpr uint32_t kSpecularColour = studio::commands::kMaterialSpecularColour;
inline constexpr uint32_t kTitleColour = studio::commands::kObjectTextTitleColour;
inline constexpr uint32_t kBodyColour = studio::commands::kObjectTextBodyColour;
inline constexpr uint32_t kFooterColour = studio::commands::kObjectTextFooterColour;
inline constexpr uint32_t kAlpha = studio::commands::kObjectMaterialAlpha1;
inline constexpr uint32_t kAlpha2 = studio::commands::kObjectMaterialAlpha2;
inline constexpr uint32_t kTitleAlpha = studio::commands::kObjectTextTitleAlpha;
inline constexpr uint32_t kBodyAlpha = studio::commands::kObjectTextBodyAlpha;
inline constexpr uint32_t kFooterAlpha = studio::commands::kObjectTextFooterAlpha;
inline constexpr uint32_t kFirstAlphaPreset = studio::commands::kAlphaPreset100;  // the presets run by number
inline constexpr uint32_t kLastAlphaPreset = studio::commands::kAlphaPreset70;
inline constexpr uint32_t kScaleX = studio::commands::kObjectScaleX;  // Y, Z follow
inline constexpr uint32_t kOrientationX = studio::commands::kObjectOrientateX;  // Y, Z follow
inline constexpr uint32_t kPositionX = studio::commands::kObjectPositionX;  // Y, Z follow
inline constexpr uint32_t kReflectivity = studio::commands::kObjectReflectivity;
inline constexpr uint32_t kMaterialCombo = studio::commands::kObjectMaterialSelection;
inline constexpr uint32_t kMaterialDelete = studio::commands::kObjectMaterialDelete;
inline constexpr uint32_t kVariable = studio::commands::kObjectMeshVariable1;
inline constexpr uint32_t kQuantity = studio::commands::kObjectQuantity;
inline constexpr uint32_t kFillAngle = studio::commands::kObjectFillAngle;
inline constexpr uint32_t kSpecular = studio::commands::kMaterialSpecularPower;
inline constexpr uint32_t kIntroDelay = studio::commands::kMotionIntroDelay;
inline constexpr uint32_t kIntroDuration = studio::commands::kMotionIntroDuration;
inline constexpr uint32_t kIntroSpeed = studio::commands::kMotionIntroSpeed;
inline constexpr uint32_t kOutroDelay = studio::commands::kMotionOutroDelay;
inline constexpr uint32_t kOutroDuration = studio::commands::kMotionOutroDuration;
inline constexpr uint32_t kOutroSpeed = studio::commands::kMotionOutroSpeed;
inline constexpr uint32_t kMainSpeed = studio::commands::kMotionMainSpeed;
inline constexpr uint32_t kMainRange = studio::commands::kMotionMainRange;
inline constexpr uint32_t kCycleCount = studio::commands::kMotionCycleCount;
inline constexpr uint32_t kCycleDelay = studio::commands::kMotionCycleDelay;
inline constexpr uint32_t kRotationX = studio::commands::kObjectRotationX;  // Y, Z follow
}  // namespace ribbon_id

// The studio-wide ribbon state that the object edits read and write.
struct MainFrameRibbonState {
  uint16_t currentSubset = 0xFFFF;
  std::vector<uint16_t> selectedSubsets{0xFFFF};
  bool lightingOn = false;
  bool shapeHasVariable = false;
  const scene_model::CdxDataObject* lastObjectShown = nullptr;
  const scene_model::CdxDataObject* multiSelectOwner = nullptr;
  uint32_t alphaTarget = 0;
  // The list the material selection dialog edits.
  std::vector<uint16_t> multiSelection;
};

// What the ribbon's controls offer the object edits. Controls that do not
// exist are skipped.
class RibbonControls {
 public:
  virtual ~RibbonControls() = default;
  virtual bool Has(uint32_t id) const = 0;
  // Edits get text, combos their edit text.
  virtual void SetText(uint32_t id, const std::u16string& text) = 0;
  virtual std::u16string Text(uint32_t id) const = 0;
  // Colour buttons, 0x00BBGGRR.
  virtual void SetColour(uint32_t id, uint32_t colorref) = 0;
  virtual uint32_t Colour(uint32_t id) const = 0;
  // A typed value was refused; the message names the accepted range.
  virtual void RefuseEdit(uint32_t id, const std::u16string& message) = 0;

  // The material combo: its entries for an object (its swatches drawn from it).
  virtual void FillMaterialCombo(const SubsetEntries& entries, const scene_model::CdxDataObject* object) = 0;
  // The item data of the selected entry; nothing while no entry is selected.
  virtual std::optional<int32_t> MaterialComboData() const = 0;
  virtual void SelectMaterialComboData(int32_t data) = 0;
  // Adds "n/m Selected Items" (data -2) in place of an earlier one, selected.
  virtual void ShowSelectedItemsEntry(const std::u16string& text) = 0;
  // The material selection dialog on the object and list; true for OK.
  virtual bool RunMaterialSelection(scene_model::CdxDataObject& object, std::vector<uint16_t>& list) = 0;
  // The Material pane refills its subset list, or reloads the object.
  virtual void RefillMaterialPaneSubsets(scene_model::CdxDataObject* object) = 0;
  virtual void ReloadMaterialPane(scene_model::CdxDataObject* object, bool force) = 0;
};

class RibbonObjectEdits {
 public:
  RibbonObjectEdits(RibbonControls& controls, MainFrameRibbonState& state);

  // Fills the controls from the object (null: forgets the last object shown).
  void RefreshRibbonFromObject(const scene_model::CdxDataObject* object, bool force);
  // A command of the contextual tabs; false for an id that is not one of them.
  // `document` is the active document, or null.
  bool OnCommand(uint32_t id, PropertyEditTarget* document);
  // The enabled state of Delete Material.
  bool CanDeleteMaterial() const;
  // The preset menu of an alpha button is being shown.
  void SetAlphaTarget(uint32_t buttonId) { state_.alphaTarget = buttonId; }

  bool SelectMaterialSubset(PropertyEditTarget* document, uint16_t subset);
  void ApplyAlphaPreset(PropertyEditTarget* document, int percent);

 private:
  void ApplyColour(PropertyEditTarget* document, uint32_t id, PropertyCode code, bool selection);
  void ApplyTransformEdit(PropertyEditTarget* document, uint32_t id, PropertyCode code, bool angle);
  void ApplyReflectivity(PropertyEditTarget* document);
  void OnMaterialCombo(PropertyEditTarget* document);
  void SelectMultiple(PropertyEditTarget* document);
  void CopyOwnLighting(scene_model::CdxDataObject& object, uint16_t key);

  RibbonControls& controls_;
  MainFrameRibbonState& state_;
};

}  // namespace studio::document
