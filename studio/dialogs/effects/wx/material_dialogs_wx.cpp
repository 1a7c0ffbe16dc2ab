/*
 * Gives the material mechanic and material selection dialogs one checkable list: MaterialListBase
 * builds the columns and paints each row's swatch from object_, and each dialog fills rows from
 * its model. While filling_ is set, list check events stay out of the model; otherwise a tick goes
 * OnCheck, RowTicked, then UpdateSummary, which also decides whether OK is enabled. Run shows the
 * dialog modally and applies the model's outcome only on OK, and the two Run functions create a
 * dialog on the heap and destroy it afterwards.
 */
#include "studio/dialogs/effects/wx/material_dialogs_wx.h"

#include <algorithm>

#include <wx/button.h>
#include <wx/dcmemory.h>
#include <wx/imaglist.h>
#include <wx/listctrl.h>
#include <wx/settings.h>
#include <wx/stattext.h>

#include "scene_model/object_record.h"
#include "studio/dialogs/kit/dialog_kit.h"
#include "studio/dialogs/kit/material_swatch_painter.h"

using namespace scene_model;

namespace studio::dialogs {

namespace {

// Column widths and the swatch bitmap size in pixels; the image list uses the same size.
constexpr int kCheckColumnWidth = 28;
constexpr int kSwatchColumnWidth = 30;
constexpr int kSwatchWidth = 24;
constexpr int kSwatchHeight = 16;

}  // namespace

void MaterialListBase::SetUpList(const std::vector<std::pair<wxString, int>>& titles) {
  list_ = BindControl<wxListCtrl>(this, "ID_MATERIAL_LIST");
  summary_ = BindControl<wxStaticText>(this, "ID_SUMMARY");
  ok_ = BindControl<wxButton>(this, "wxID_OK");
  list_->EnableCheckBoxes(true);
  swatches_ = new wxImageList(kSwatchWidth, kSwatchHeight, false);
  // AssignImageList hands the image list to the control, which deletes it.
  list_->AssignImageList(swatches_, wxIMAGE_LIST_SMALL);
  list_->AppendColumn(wxString(), wxLIST_FORMAT_LEFT, kCheckColumnWidth);
  list_->AppendColumn(wxString(" "), wxLIST_FORMAT_LEFT, kSwatchColumnWidth);
  // The fixed columns, scroll bar, 4 pixels and every positive width are subtracted from the
  // list's minimum width; each non-positive column gets that remainder, at least 80. Example:
  // widths 160 and 270 with a 16-pixel scroll bar use 508, so a 600-pixel list gives Solution 92.
  int used = kCheckColumnWidth + kSwatchColumnWidth + wxSystemSettings::GetMetric(wxSYS_VSCROLL_X, list_) + 4;
  for (const auto& [title, width] : titles) used += width > 0 ? width : 0;
  for (const auto& [title, width] : titles) {
    list_->AppendColumn(title, wxLIST_FORMAT_LEFT, width > 0 ? width : std::max(80, list_->GetMinSize().x - used));
  }
  list_->Bind(wxEVT_LIST_ITEM_CHECKED, &MaterialListBase::OnCheck, this);
  list_->Bind(wxEVT_LIST_ITEM_UNCHECKED, &MaterialListBase::OnCheck, this);
}

// Needs object_ set, as the swatch is drawn from it; the key is kept as the row's item data and
// the texts fill columns from 2 on.
void MaterialListBase::AddRow(uint16_t key, const std::vector<wxString>& texts, bool ticked) {
  // The swatch is painted once into the row's picture.
  wxBitmap swatch(kSwatchWidth, kSwatchHeight);
  {
    wxMemoryDC dc(swatch);
    // The bitmap is cleared to the list's background before the swatch is drawn over it.
    dc.SetBackground(wxBrush(list_->GetBackgroundColour()));
    dc.Clear();
    studio::dialogs::DrawMaterialSwatch(dc, object_, wxRect(0, 0, kSwatchWidth, kSwatchHeight), key, nullptr);
  }
  const int image = swatches_->Add(swatch);
  const long row = list_->InsertItem(list_->GetItemCount(), wxString(), -1);
  list_->SetItemData(row, key);
  list_->SetItem(row, 1, wxString(), image);
  for (size_t c = 0; c < texts.size(); ++c) list_->SetItem(row, static_cast<long>(c + 2), texts[c]);
  // Callers set filling_ around AddRow so OnCheck ignores any check event this raises.
  list_->CheckItem(row, ticked);
}

void MaterialListBase::OnCheck(wxListEvent& event) {
  if (filling_) return;
  const long row = event.GetIndex();
  // Events without a row index are ignored.
  if (row < 0) return;
  RowTicked(static_cast<size_t>(row), list_->IsItemChecked(row));
  UpdateSummary();
}

// ---- material mechanic -------------------------------------------------------------

CdlgMaterialMechanic::CdlgMaterialMechanic(wxWindow* parent, CdxDataObject& object,
                                           const std::u16string& galleryFolder)
    : checks_(object, galleryFolder) {
  // Set before SetUpList and AddRow, which paint swatches from it.
  object_ = &object;
  LoadDialogLayout(this, parent, "IDD_MATERIAL_MECHANIC");
  tip_ = BindControl<wxStaticText>(this, "ID_NO_ISSUES");
  tip_->SetLabel(ToWx(kNoIssuesText));
  SetUpList({{"Material", 160}, {"Issue", 270}, {"Solution", -1}});
  filling_ = true;
  for (const MaterialIssueRow& row : checks_.Rows()) {
    const MaterialIssueText* text = FindMaterialIssue(static_cast<uint32_t>(row.issue));
    AddRow(row.key, {ToWx(row.material), ToWx(text->text), ToWx(text->solution)}, row.ticked);
  }
  filling_ = false;
  BindControl<wxButton>(this, "ID_SELECT_ALL")->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { TickAll(true); });
  BindControl<wxButton>(this, "ID_UNSELECT_ALL")->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { TickAll(false); });
  // With the tip shown, the list and both buttons are hidden.
  if (checks_.ShowsTip()) {
    // Nothing to fix: the tip, at its own size, takes the list's place and
    // only Cancel is left.
    list_->Hide();
    FindWindow("ID_SELECT_ALL")->Hide();
    FindWindow("ID_UNSELECT_ALL")->Hide();
    tip_->Wrap(FromDIP(420));
    tip_->Show();
  } else if (list_->GetItemCount() > 0) {
    // As tall as its rows (a few at least, a scroll bar beyond a dozen).
    wxRect row;
    list_->GetItemRect(0, row);
    // Between 4 and 12 rows tall, e.g. 2 issues give room for 4 rows and 20 give 12.
    const int rows = std::clamp(list_->GetItemCount(), 4, 12);
    // The first row's top gives the header height; row height plus 6 is used when larger.
    const int header = std::max(row.y, row.height + FromDIP(6));
    list_->SetMinSize(wxSize(list_->GetMinSize().x, header + rows * row.height + FromDIP(8)));
  }
  UpdateSummary();
  Layout();
  Fit();
}

void CdlgMaterialMechanic::TickAll(bool ticked) {
  checks_.SetAllTicked(ticked);
  // The model changes first; the list is then ticked under filling_ so RowTicked is not called per
  // row, and the summary is redone once.
  filling_ = true;
  for (long row = 0; row < list_->GetItemCount(); ++row) list_->CheckItem(row, ticked);
  filling_ = false;
  UpdateSummary();
}

void CdlgMaterialMechanic::RowTicked(size_t row, bool ticked) { checks_.SetTicked(row, ticked); }

void CdlgMaterialMechanic::UpdateSummary() {
  summary_->SetLabel(ToWx(checks_.Summary()));
  // OK is enabled only when the checks allow a fix.
  ok_->Enable(checks_.FixEnabled());
}

bool CdlgMaterialMechanic::Run() {
  if (ShowModal() != wxID_OK) return false;
  // Fixes are applied only after OK.
  checks_.Fix();
  return true;
}

// ---- material selection ------------------------------------------------------------

CdlgMaterialSelection::CdlgMaterialSelection(wxWindow* parent, CdxDataObject& object,
                                             const std::vector<uint16_t>& selected)
    : selection_(object, selected) {
  object_ = &object;
  LoadDialogLayout(this, parent, "IDD_MATERIAL_SELECTION");
  SetUpList({{"Material", -1}});
  filling_ = true;
  for (const MaterialSelectionRow& row : selection_.Rows()) AddRow(row.key, {ToWx(row.name)}, row.ticked);
  filling_ = false;
  BindControl<wxButton>(this, "ID_SELECT_ALL")->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { TickAll(true); });
  BindControl<wxButton>(this, "ID_UNSELECT_ALL")->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { TickAll(false); });
  UpdateSummary();
  Layout();
  Fit();
}

void CdlgMaterialSelection::TickAll(bool ticked) {
  selection_.SetAllTicked(ticked);
  filling_ = true;
  for (long row = 0; row < list_->GetItemCount(); ++row) list_->CheckItem(row, ticked);
  filling_ = false;
  UpdateSummary();
}

void CdlgMaterialSelection::RowTicked(size_t row, bool ticked) { selection_.SetTicked(row, ticked); }

void CdlgMaterialSelection::UpdateSummary() {
  summary_->SetLabel(ToWx(selection_.Summary()));
  // OK is enabled only when the selection allows it.
  ok_->Enable(selection_.OkEnabled());
}

bool CdlgMaterialSelection::Run(std::vector<uint16_t>& selected) {
  if (ShowModal() != wxID_OK) return false;
  // `selected` is overwritten only on OK.
  selected = selection_.SelectedKeys();
  return true;
}

bool RunMaterialMechanic(wxWindow* parent, CdxDataObject& object) {
  // The dialog is made on the heap and destroyed once Run returns.
  auto* dialog = new CdlgMaterialMechanic(parent, object, GalleryFolder());
  const bool fixed = dialog->Run();
  dialog->Destroy();
  return fixed;
}

bool RunMaterialSelection(wxWindow* parent, CdxDataObject& object, std::vector<uint16_t>& selected) {
  auto* dialog = new CdlgMaterialSelection(parent, object, selected);
  const bool accepted = dialog->Run(selected);
  dialog->Destroy();
  return accepted;
}

}  // namespace studio::dialogs
