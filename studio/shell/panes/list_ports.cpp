#include "studio/shell/panes/list_ports.h"

int WxComboPort::Add(const std::u16string& text, uintptr_t data) {
  const wxString s(reinterpret_cast<const char*>(text.data()), wxMBConvUTF16(), text.size() * sizeof(char16_t));
  if (!text.empty() && s.empty()) return -1;  // not valid UTF-16
  const int index = control_.Append(s, reinterpret_cast<void*>(data));
  return index == wxNOT_FOUND ? -1 : index;
}

int WxComboPort::Count() const { return static_cast<int>(control_.GetCount()); }

uintptr_t WxComboPort::ItemData(int index) const {
  if (index < 0 || index >= Count()) return 0;
  return reinterpret_cast<uintptr_t>(control_.GetClientData(static_cast<unsigned>(index)));
}

void WxComboPort::Select(int index) {
  if (index >= -1 && index < Count()) control_.SetSelection(index);
}

int WxCheckListBoxPort::Count() const { return static_cast<int>(list_.GetCount()); }

bool WxCheckListBoxPort::IsChecked(int index) const {
  return index >= 0 && index < Count() && list_.IsChecked(static_cast<unsigned>(index));
}

void WxCheckListBoxPort::EnsureVisible(int index) {
  if (index >= 0 && index < Count()) list_.EnsureVisible(index);
}

int WxListCtrlCheckPort::Count() const { return list_.GetItemCount(); }

bool WxListCtrlCheckPort::IsChecked(int index) const {
  return index >= 0 && index < Count() && list_.HasCheckBoxes() && list_.IsItemChecked(index);
}

void WxListCtrlCheckPort::EnsureVisible(int index) {
  if (index >= 0 && index < Count()) list_.EnsureVisible(index);
}
