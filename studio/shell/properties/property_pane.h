// One of the four property panes: the selected object as a property grid, an
// empty grid in its place while nothing is shown, a toolbar (Expand All,
// Sorted List or Grouped), and in the Material pane the subset selector. Every
// edit made in the grid becomes one edit of the active document.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include <wx/choice.h>
#include <wx/panel.h>
#include <wx/propgrid/manager.h>
#include <wx/stattext.h>
#include <wx/toolbar.h>

#include "studio/document/properties/edit_target.h"
#include "studio/document/properties/material_subsets.h"
#include "studio/document/properties/object_values.h"
#include "studio/document/properties/property_groups.h"

namespace scene_model {
class CdxDataFile;
class CdxDataObject;
class CdxDataScene;
}  // namespace scene_model

namespace studio::shell {

// What a pane needs of the main frame that holds it.
class PropertyPaneOwner {
 public:
  virtual ~PropertyPaneOwner() = default;
  // The active document, or null.
  virtual studio::document::PropertyEditTarget* ActiveDocument() = 0;
  // Makes a material subset current (creating its material); false when refused.
  virtual bool SelectMaterialSubset(uint16_t subset) = 0;
  // The window that takes the keyboard when the grid holding it goes (null: none).
  virtual wxWindow* KeyboardHome() { return nullptr; }
};

class PropertyPane : public wxPanel, public studio::document::PropertyValueSink {
 public:
  static constexpr int kLabelId = 322;
  static constexpr int kSubsetSelectorId = 321;
  static constexpr int kToolbarId = 183;
  static constexpr int kGridId = 311;
  static constexpr int kPlaceholderId = 312;
  static constexpr int kExpandAllCommand = 154;
  static constexpr int kSortCommand = 151;

  // `paneId` is the PropertyPaneKind; other ids build no groups.
  PropertyPane(wxWindow* parent, uint32_t paneId, PropertyPaneOwner* owner);

  // Shows the object (null: nothing), reading the current subset's material in
  // the Material pane; `force` starts again at the base material.
  void LoadObject(const scene_model::CdxDataScene* scene, const scene_model::CdxDataFile* document, scene_model::CdxDataObject* object, bool force);
  // Refills the subset selector for the object; the subset it selected.
  uint16_t FillSubsetSelector(scene_model::CdxDataObject* object);

  uint32_t PaneId() const { return paneId_; }
  int32_t CurrentSubset() const { return currentSubset_; }
  wxPGProperty* Item(int slot) const;
  wxPropertyGridManager* Grid() const { return grid_; }
  wxPropertyGridManager* Placeholder() const { return placeholder_; }
  wxChoice* SubsetSelector() const { return selector_; }
  wxStaticText* Label() const { return label_; }

  using wxPanel::Enable;
  using wxPanel::Show;

  // PropertyValueSink over the grid's items.
  bool Has(int slot) const override;
  void SetText(int slot, const std::u16string& text) override;
  void SetYesNo(int slot, bool yes) override;
  void SetUnsigned(int slot, uint32_t value) override;
  void SetColour(int slot, uint32_t colorref) override;
  void SetRange(int slot, studio::document::RangeForm form, const scene_model::ValueRange& range) override;
  void SetFont(int slot, const platform::LogFont* font) override;
  void Show(int slot, bool shown) override;
  void Enable(int slot, bool enabled) override;

 private:
  void BuildPropertyGroups();
  void ResetToCreationValues();
  wxPGProperty* CreateItem(const studio::document::BuiltItem& item, int index);
  void ShowObjectName(const std::u16string* name);
  void OnSize(wxSizeEvent& event);
  void LayOutGrids();
  void OnPropertyChanging(wxPropertyGridEvent& event);
  void OnPropertyChanged(wxPropertyGridEvent& event);
  // Turns a chosen "Edit..." into an edit request; false for any other value.
  bool TakeEditChoice(wxPGProperty* p);
  void LoadDeferredObject();
  void OnEditPropertyRequest(wxCommandEvent& event);
  void OnSelectMaterialSubset(wxCommandEvent& event);
  void OnExpandAll(wxCommandEvent& event);
  void OnSortProperties(wxCommandEvent& event);
  void OnUpdateSortProperties(wxUpdateUIEvent& event);

  // Marks the time the grid is inside one of its events: the items it is
  // handling stay as they are, and a load waits until the event has returned.
  class GridEventScope {
   public:
    explicit GridEventScope(PropertyPane& pane) : pane_(pane) { ++pane_.gridEvents_; }
    ~GridEventScope();
    GridEventScope(const GridEventScope&) = delete;
    GridEventScope& operator=(const GridEventScope&) = delete;

   private:
    PropertyPane& pane_;
  };

  uint32_t paneId_;
  PropertyPaneOwner* owner_;
  wxStaticText* label_ = nullptr;
  wxChoice* selector_ = nullptr;
  std::vector<studio::document::SubsetEntry> selectorEntries_;
  wxToolBar* toolbar_ = nullptr;
  wxPropertyGridManager* placeholder_ = nullptr;
  wxPropertyGridManager* grid_ = nullptr;
  int32_t currentSubset_ = -1;
  std::array<wxPGProperty*, studio::document::kSlotCount> items_{};
  // Every item other than the range items with the value it was created with.
  std::vector<std::pair<wxPGProperty*, wxVariant>> creationValues_;
  int gridEvents_ = 0;
  bool loadDeferred_ = false;
  bool deferredForce_ = false;
  int shownChoice_ = -1;
};

}  // namespace studio::shell
