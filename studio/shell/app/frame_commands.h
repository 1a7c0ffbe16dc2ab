// The ribbon's document and application owners in the main frame. The frame
// itself is the third owner (panes and the contextual tabs' edits). Each owner
// answers a state for every command of its part of the command table: a
// handler's own rule, or disabled for the few commands whose work this build
// does not have.
#pragma once

#include <cstdint>
#include <optional>

#include "studio/document/properties/ribbon_edits.h"
#include "studio/shell/properties/property_pane.h"
#include "studio/shell/ribbon/ribbon_commands.h"

class wxPrintDialogData;

namespace studio::shell::ribbon {
class StudioRibbon;
}

namespace studio::shell {

class MainFrame;

// Commands that stay disabled (none in this build: the list is kept for the
// commands whose work a build lacks).
bool IsUnavailableCommand(uint32_t id);

// The printer, paper and file the studio's printing uses for the run; Print
// Setup and the print dialog change it.
wxPrintDialogData& StudioPrintSettings();

// The object commands a light takes too: its motion and material effects,
// colour, timing, grid positions and position edits. The object's other
// commands want an object that is not a light.
bool TakesAnySelectedObject(uint32_t id);

// The context menus' commands whose ids the ribbon file does not carry (the
// base material's picture and effects); the frame runs them as document commands.
bool IsMenuOnlyDocumentCommand(uint32_t id);

class DocumentRibbonCommands : public ribbon::RibbonCommandHandlers {
 public:
  explicit DocumentRibbonCommands(MainFrame& frame) : frame_(frame) {}
  bool OnRibbonCommand(const ribbon::RibbonCommand& command) override;
  std::optional<ribbon::RibbonCommandState> GetRibbonCommandState(uint32_t id) override;

 private:
  MainFrame& frame_;
};

class ApplicationRibbonCommands : public ribbon::RibbonCommandHandlers {
 public:
  explicit ApplicationRibbonCommands(MainFrame& frame) : frame_(frame) {}
  bool OnRibbonCommand(const ribbon::RibbonCommand& command) override;
  std::optional<ribbon::RibbonCommandState> GetRibbonCommandState(uint32_t id) override;

 private:
  MainFrame& frame_;
};

// The contextual tabs' controls as the object edits see them.
class FrameRibbonControls : public studio::document::RibbonControls {
 public:
  FrameRibbonControls(MainFrame& frame, ribbon::StudioRibbon& ribbon) : frame_(frame), ribbon_(ribbon) {}
  bool Has(uint32_t id) const override;
  void SetText(uint32_t id, const std::u16string& text) override;
  std::u16string Text(uint32_t id) const override;
  void SetColour(uint32_t id, uint32_t colorref) override;
  uint32_t Colour(uint32_t id) const override;
  void RefuseEdit(uint32_t id, const std::u16string& message) override;
  void FillMaterialCombo(const studio::document::SubsetEntries& entries, const scene_model::CdxDataObject* object) override;
  std::optional<int32_t> MaterialComboData() const override;
  void SelectMaterialComboData(int32_t data) override;
  void ShowSelectedItemsEntry(const std::u16string& text) override;
  bool RunMaterialSelection(scene_model::CdxDataObject& object, std::vector<uint16_t>& list) override;
  void RefillMaterialPaneSubsets(scene_model::CdxDataObject* object) override;
  void ReloadMaterialPane(scene_model::CdxDataObject* object, bool force) override;

 private:
  MainFrame& frame_;
  ribbon::StudioRibbon& ribbon_;
  std::vector<int32_t> comboData_;
};

// The frame as the property panes' owner.
class FramePaneOwner : public PropertyPaneOwner {
 public:
  explicit FramePaneOwner(MainFrame& frame) : frame_(frame) {}
  studio::document::PropertyEditTarget* ActiveDocument() override;
  bool SelectMaterialSubset(uint16_t subset) override;
  wxWindow* KeyboardHome() override;

 private:
  MainFrame& frame_;
};

// 0x00BBGGRR and 0xRRGGBB, both ways.
constexpr uint32_t SwapRedBlue(uint32_t colour) {
  return ((colour & 0xFF) << 16) | (colour & 0xFF00) | ((colour >> 16) & 0xFF);
}

}  // namespace studio::shell
