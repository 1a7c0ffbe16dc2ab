// The settings: the screen-saver slots to play, and the way to the quality,
// eco mode and About dialogs.
#pragma once

#include <wx/dialog.h>

#include <vector>

#include "options_library/dispatcher.h"
#include "options_library/slot_list.h"

class wxDataViewListCtrl;

namespace mendrix {

class SettingsDialog : public wxDialog {
 public:
  SettingsDialog(wxWindow* parent, SettingsForm form);
  void FillSlotList();
  // The rows as the list shows them now (check boxes included).
  std::vector<SlotRow> CurrentRows() const;
  // What OK writes: the active flags the user changed; the first failure of
  // their writes (OK then tells it and keeps the dialog open).
  HRESULT StoreSlotFlags();

 private:
  SettingsForm form_;
  wxDataViewListCtrl* list_ = nullptr;
  std::vector<SlotRow> rows_;
};

}  // namespace mendrix
