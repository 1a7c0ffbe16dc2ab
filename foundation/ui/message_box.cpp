#include "foundation/ui/message_box.h"

#include <wx/button.h>

#include <cwctype>

#include "foundation/ui/dialog_placement.h"

namespace nsTolvar {
namespace {

// The letter after the single '&' of a label, upper case; 0 for none.
wxChar Mnemonic(const wxString& label) {
  for (size_t i = 0; i + 1 < label.length(); ++i) {
    if (label[i] != '&') continue;
    if (label[i + 1] == '&') {
      ++i;
      continue;
    }
    return static_cast<wxChar>(std::towupper(static_cast<wint_t>(label[i + 1].GetValue())));
  }
  return 0;
}

}  // namespace

MessageBox::MessageBox(wxWindow* parent, const wxString& text, const wxString& caption, long style)
    : wxGenericMessageDialog(parent, text, caption, style | wxCENTRE) {
  SetYesNoCancelLabels("&Yes", "&No", "&Cancel");
  SetOKCancelLabels("OK", "&Cancel");
  KeepWholeOverParent(*this);
  // The keyboard goes to the box's default button as it opens, so the letters
  // reach the box even where no window manager hands the keyboard to new windows.
  Bind(wxEVT_INIT_DIALOG, [this](wxInitDialogEvent& event) {
    event.Skip();
    wxWindow* first = GetDefaultItem();
    for (wxWindow* child : GetChildren()) {
      if (!first && dynamic_cast<wxButton*>(child)) first = child;
    }
    if (first) first->SetFocus();
  });
  Bind(wxEVT_CHAR_HOOK, [this](wxKeyEvent& event) {
    const bool plain = !event.HasModifiers() || event.GetModifiers() == wxMOD_ALT || event.GetModifiers() == wxMOD_SHIFT;
    if (!plain || !PressLetter(event.GetKeyCode())) event.Skip();
  });
}

bool MessageBox::PressLetter(int key) {
  if (key <= 0 || key > 0xFFFF || !std::iswalpha(static_cast<wint_t>(key))) return false;
  const wxChar letter = static_cast<wxChar>(std::towupper(static_cast<wint_t>(key)));
  for (wxWindow* child : GetChildren()) {
    auto* button = dynamic_cast<wxButton*>(child);
    if (!button || !button->IsShown() || !button->IsEnabled() || Mnemonic(button->GetLabel()) != letter) continue;
    wxCommandEvent click(wxEVT_BUTTON, button->GetId());
    click.SetEventObject(button);
    button->GetEventHandler()->ProcessEvent(click);
    return true;
  }
  return false;
}

int ShowMessageBox(const wxString& text, const wxString& caption, long style, wxWindow* parent) {
  MessageBox box(parent, text, caption, style);
  switch (box.ShowModal()) {
    case wxID_YES: return wxYES;
    case wxID_NO: return wxNO;
    case wxID_OK: return wxOK;
    default: return wxCANCEL;
  }
}

}  // namespace nsTolvar
