#include "options_library/ui_settings_dialog.h"

#include <wx/button.h>
#include <wx/dataview.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/xrc/xmlres.h>

#include "options_library/library_state.h"
#include "options_library/ui_about_dialog.h"
#include "options_library/ui_app.h"
#include "options_library/ui_dialog_kit.h"
#include "options_library/ui_eco_mode_dialog.h"
#include "options_library/ui_header_band.h"
#include "options_library/ui_quality_dialog.h"
#include "platform/core/resources.h"
#include "scene_model/failure_reason.h"

namespace mendrix {

namespace {

// The slot list's rows: a slot without a file shows its title grey, the rest of
// its row as usual.
class SlotStore : public wxDataViewListStore {
 public:
  bool GetAttrByRow(unsigned row, unsigned col, wxDataViewItemAttr& attr) const override {
    if (col != 1 || row >= missing.size() || !missing[row]) return false;
    attr.SetColour(wxSystemSettings::GetColour(wxSYS_COLOUR_GRAYTEXT));
    return true;
  }

  std::vector<bool> missing;
};

}  // namespace

SettingsDialog::SettingsDialog(wxWindow* parent, SettingsForm form) : form_(form) {
  LoadLayout(this, parent, "IDD_SETTINGS");
  SetBoxBold(this, "ID_SLOT_GROUP");
  // The list's layout handler drops the name: the list is found by its id.
  if (wxWindow* list = FindWindow(XRCID("ID_SLOT_LIST"))) list->SetName("ID_SLOT_LIST");
  list_ = Control<wxDataViewListCtrl>(this, "ID_SLOT_LIST");
  list_->AssociateModel(new SlotStore);
  list_->GetModel()->DecRef();  // the list holds it
  if (form == SettingsForm::SlotsOnly) {
    for (const char* name : {"ID_QUALITY", "ID_ECO_MODE", "ID_ABOUT"}) Control<wxButton>(this, name)->Disable();
    FindWindow("ID_ABOUT")->Hide();
    // Only the slot group stays: the window narrows to it.
    for (const char* name : {"ID_QUALITY", "ID_ECO_MODE"}) GetSizer()->Hide(FindWindow(name)->GetContainingSizer(), true);
  } else {
    SetBoxBold(this, "ID_QUALITY_GROUP");
    SetBoxBold(this, "ID_ECO_GROUP");
  }
  HeaderBand::Attach(this, false);
  const SlotColumns columns =
      SlotColumnWidths(list_->GetClientSize().GetWidth(), wxSystemSettings::GetMetric(wxSYS_VSCROLL_X, list_));
  list_->AppendColumn(new wxDataViewColumn("Active", new wxDataViewCheckIconTextRenderer(), 0, columns.active,
                                           wxALIGN_LEFT),
                      wxDataViewCheckIconTextRenderer::GetDefaultType());
  list_->AppendTextColumn("Title", wxDATAVIEW_CELL_INERT, columns.title);
  FillSlotList();
  // Space ticks the row's box whichever cell was clicked last: the toolkit
  // would send it to the clicked cell, and the title cell does nothing with it.
  list_->Bind(wxEVT_CHAR_HOOK, [this](wxKeyEvent& event) {
    const int row = list_->GetSelectedRow();
    if (event.GetKeyCode() != WXK_SPACE || event.HasAnyModifiers() || row == wxNOT_FOUND) {
      event.Skip();
      return;
    }
    wxVariant value;
    list_->GetValue(value, unsigned(row), 0);
    wxDataViewCheckIconText active;
    active << value;
    active.SetCheckedState(active.GetCheckedState() == wxCHK_CHECKED ? wxCHK_UNCHECKED : wxCHK_CHECKED);
    list_->SetValue(wxVariant(active), unsigned(row), 0);
  });

  // Flags that could not be written (a full disk) are said to be, and the
  // dialog stays with the user's choice, to try again or to cancel.
  Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
    if (const HRESULT hr = StoreSlotFlags(); FAILED(hr)) {
      CurrentShell().Prompt(platform::LoadString(40304).value_or(u"") + u"\n\n" + scene_model::FailureReason(hr),
                            PromptStyle::OkError);
      return;
    }
    EndModal(wxID_OK);
  }, wxID_OK);
  BindHelp(this, 10010);
  FindWindow("ID_QUALITY")->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
    QualityDialog dialog(this);
    if (RunModal(dialog) == IDOK) dialog.Store();
  });
  FindWindow("ID_ECO_MODE")->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
    EcoModeDialog dialog(this);
    RunModal(dialog);
  });
  FindWindow("ID_ABOUT")->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
    AboutDialog dialog(this);
    RunModal(dialog);
  });
  Layout();
  GetSizer()->SetSizeHints(this);
  Centre();
}

void SettingsDialog::FillSlotList() {
  list_->DeleteAllItems();
  rows_ = ReadSlotRows(State().info);
  auto* store = static_cast<SlotStore*>(list_->GetModel());
  store->missing.clear();
  for (const SlotRow& row : rows_) {
    store->missing.push_back(row.missing);
    wxDataViewCheckIconText active(ToWx(row.label));
    active.SetCheckedState(row.checked ? wxCHK_CHECKED : wxCHK_UNCHECKED);
    wxVector<wxVariant> values;
    values.push_back(wxVariant(active));
    values.push_back(wxVariant(ToWx(row.title)));
    list_->AppendItem(values, row.itemData);
  }
}

std::vector<SlotRow> SettingsDialog::CurrentRows() const {
  std::vector<SlotRow> rows = rows_;
  for (int i = 0; i < list_->GetItemCount() && static_cast<size_t>(i) < rows.size(); ++i) {
    rows[i].itemData = static_cast<uint32_t>(list_->GetItemData(list_->RowToItem(i)));
    for (const SlotRow& read : rows_) {
      if (read.itemData == rows[i].itemData) rows[i].checkedWhenRead = read.checkedWhenRead;
    }
    wxVariant value;
    list_->GetStore()->GetValueByRow(value, i, 0);
    wxDataViewCheckIconText active;
    active << value;
    rows[i].checked = active.GetCheckedState() == wxCHK_CHECKED;
  }
  return rows;
}

HRESULT SettingsDialog::StoreSlotFlags() { return WriteSlotFlags(State().info, CurrentRows()); }

}  // namespace mendrix
