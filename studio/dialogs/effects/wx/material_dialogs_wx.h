// The material mechanic and material selection dialogs on wx: a check list of
// materials with their swatches, select-all buttons and the summary line. The
// decisions are MaterialMechanicChecks' and MaterialSelection's.
#pragma once

#include <wx/dialog.h>

#include <cstdint>
#include <vector>

#include "studio/dialogs/effects/material_mechanic.h"
#include "studio/dialogs/effects/material_selection.h"
#include "studio/document/properties/material_subsets.h"

namespace scene_model {
class CdxDataObject;
}  // namespace scene_model
class wxButton;
class wxImageList;
class wxListCtrl;
class wxListEvent;
class wxStaticText;

namespace studio::dialogs {

// Column 1 of both lists: each row's material swatch.
class MaterialListBase : public wxDialog {
 protected:
  // Columns (check box, swatch, then `titles` with their widths; a width of
  // -1 takes what is left), and one row per key with its texts.
  void SetUpList(const std::vector<std::pair<wxString, int>>& titles);
  void AddRow(uint16_t key, const std::vector<wxString>& texts, bool ticked);
  void OnCheck(wxListEvent& event);
  // Tells the owner a row's tick changed (row, ticked), then the summary is redone.
  virtual void RowTicked(size_t row, bool ticked) = 0;
  virtual void UpdateSummary() = 0;

  scene_model::CdxDataObject* object_ = nullptr;
  wxListCtrl* list_ = nullptr;
  wxImageList* swatches_ = nullptr;
  wxStaticText* summary_ = nullptr;
  wxButton* ok_ = nullptr;
  bool filling_ = false;
};

class CdlgMaterialMechanic : public MaterialListBase {
 public:
  // Examines the object's materials (`galleryFolder` expands picture paths).
  CdlgMaterialMechanic(wxWindow* parent, scene_model::CdxDataObject& object, const std::u16string& galleryFolder);

  MaterialMechanicChecks& Checks() { return checks_; }
  wxListCtrl* List() const { return list_; }
  // Ticks or clears every row, as the two buttons do.
  void TickAll(bool ticked);
  // "Fix": applies the ticked fixes to the object (the caller keeps an undo step).
  bool Run();

 private:
  void RowTicked(size_t row, bool ticked) override;
  void UpdateSummary() override;

  MaterialMechanicChecks checks_;
  wxStaticText* tip_ = nullptr;
};

class CdlgMaterialSelection : public MaterialListBase {
 public:
  CdlgMaterialSelection(wxWindow* parent, scene_model::CdxDataObject& object, const std::vector<uint16_t>& selected);

  MaterialSelection& Selection() { return selection_; }
  wxListCtrl* List() const { return list_; }
  void TickAll(bool ticked);
  // OK rewrites `selected` with the ticked keys in row order; Cancel leaves it.
  bool Run(std::vector<uint16_t>& selected);

 private:
  void RowTicked(size_t row, bool ticked) override;
  void UpdateSummary() override;

  MaterialSelection selection_;
};

// The document's Material Mechanic command and the frame's "Select Multiple...".
bool RunMaterialMechanic(wxWindow* parent, scene_model::CdxDataObject& object);
bool RunMaterialSelection(wxWindow* parent, scene_model::CdxDataObject& object, std::vector<uint16_t>& selected);

}  // namespace studio::dialogs
