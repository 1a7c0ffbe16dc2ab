// The contextual ribbon tabs' side of object editing: filling their controls
// from the selected object, turning each control's value into one edit-engine
// call, and choosing the material subset the material controls edit. The
// ribbon's wx controls implement RibbonControls; nothing here includes wx.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "studio/shell/properties/edit_target.h"
#include "studio/shell/properties/material_subsets.h"

class CdxDataObject;

namespace ribbon_id {
inline constexpr uint32_t kScaleBy = 32969;
inline constexpr uint32_t kFillType = 32980;
inline constexpr uint32_t kColour = 32970;
inline constexpr uint32_t kColour2 = 32971;
inline constexpr uint32_t kSpecularColour = 32819;
inline constexpr uint32_t kTitleColour = 33100;
inline constexpr uint32_t kBodyColour = 33102;
inline constexpr uint32_t kFooterColour = 33104;
inline constexpr uint32_t kAlpha = 32972;
inline constexpr uint32_t kAlpha2 = 32973;
inline constexpr uint32_t kTitleAlpha = 33101;
inline constexpr uint32_t kBodyAlpha = 33103;
inline constexpr uint32_t kFooterAlpha = 33105;
inline constexpr uint32_t kFirstAlphaPreset = 32984;  // 100 %
inline constexpr uint32_t kLastAlphaPreset = 32994;   // 0 %
inline constexpr uint32_t kScaleX = 33068;            // Y, Z follow
inline constexpr uint32_t kOrientationX = 33071;      // Y, Z follow
inline constexpr uint32_t kPositionX = 33074;         // Y, Z follow
inline constexpr uint32_t kReflectivity = 33121;
inline constexpr uint32_t kMaterialCombo = 33048;
inline constexpr uint32_t kMaterialDelete = 33051;
inline constexpr uint32_t kVariable = 33080;
inline constexpr uint32_t kQuantity = 33108;
inline constexpr uint32_t kFillAngle = 33062;
inline constexpr uint32_t kSpecular = 33040;
inline constexpr uint32_t kIntroDelay = 33032;
inline constexpr uint32_t kIntroDuration = 33038;
inline constexpr uint32_t kIntroSpeed = 33039;
inline constexpr uint32_t kOutroDelay = 33036;
inline constexpr uint32_t kOutroDuration = 33042;
inline constexpr uint32_t kOutroSpeed = 33041;
inline constexpr uint32_t kMainSpeed = 33045;
inline constexpr uint32_t kMainRange = 33044;
inline constexpr uint32_t kCycleCount = 33046;
inline constexpr uint32_t kCycleDelay = 33047;
inline constexpr uint32_t kRotationX = 33081;  // Y, Z follow
}  // namespace ribbon_id

// The studio-wide ribbon state that the object edits read and write.
struct MainFrameRibbonState {
  uint16_t currentSubset = 0xFFFF;
  std::vector<uint16_t> selectedSubsets{0xFFFF};
  bool lightingOn = false;
  bool shapeHasVariable = false;
  const CdxDataObject* lastObjectShown = nullptr;
  const CdxDataObject* multiSelectOwner = nullptr;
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
  virtual void FillMaterialCombo(const SubsetEntries& entries, const CdxDataObject* object) = 0;
  // The item data of the selected entry; nothing while no entry is selected.
  virtual std::optional<int32_t> MaterialComboData() const = 0;
  virtual void SelectMaterialComboData(int32_t data) = 0;
  // Adds "n/m Selected Items" (data -2) in place of an earlier one, selected.
  virtual void ShowSelectedItemsEntry(const std::u16string& text) = 0;
  // The material selection dialog on the object and list; true for OK.
  virtual bool RunMaterialSelection(CdxDataObject& object, std::vector<uint16_t>& list) = 0;
  // The Material pane refills its subset list, or reloads the object.
  virtual void RefillMaterialPaneSubsets(CdxDataObject* object) = 0;
  virtual void ReloadMaterialPane(CdxDataObject* object, bool force) = 0;
};

class RibbonObjectEdits {
 public:
  RibbonObjectEdits(RibbonControls& controls, MainFrameRibbonState& state);

  // Fills the controls from the object (null: forgets the last object shown).
  void RefreshRibbonFromObject(const CdxDataObject* object, bool force);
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
  void CopyOwnLighting(CdxDataObject& object, uint16_t key);

  RibbonControls& controls_;
  MainFrameRibbonState& state_;
};
