// The list helpers' views of wx controls: any item container (combo box,
// choice, list box) as a combo, and a check-list box or a list control with
// check boxes as a check list.
#pragma once

#include <wx/checklst.h>
#include <wx/ctrlsub.h>
#include <wx/listctrl.h>

#include "studio/document/jobs/objects_tree.h"

class WxComboPort : public ComboBoxPort {
 public:
  explicit WxComboPort(wxItemContainer& control) : control_(control) {}
  int Add(const std::u16string& text, uintptr_t data) override;
  int Count() const override;
  uintptr_t ItemData(int index) const override;
  void Select(int index) override;

 private:
  wxItemContainer& control_;
};

class WxCheckListBoxPort : public CheckListPort {
 public:
  explicit WxCheckListBoxPort(wxCheckListBox& list) : list_(list) {}
  int Count() const override;
  bool IsChecked(int index) const override;
  void EnsureVisible(int index) override;

 private:
  wxCheckListBox& list_;
};

// A report or list view whose check boxes are enabled (EnableCheckBoxes).
class WxListCtrlCheckPort : public CheckListPort {
 public:
  explicit WxListCtrlCheckPort(wxListCtrl& list) : list_(list) {}
  int Count() const override;
  bool IsChecked(int index) const override;
  void EnsureVisible(int index) override;

 private:
  wxListCtrl& list_;
};
