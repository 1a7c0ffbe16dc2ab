#include "foundation/ui/message_box.h"

#include <wx/button.h>
#include <wx/display.h>
#include <wx/dcscreen.h>
#include <wx/settings.h>

#include <cwctype>
#include <functional>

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

// The text with its lines broken so that none is wider than maxWidth as width()
// measures it. A line breaks after a blank where it can, else after a '/' (a
// file's path), else between any two letters, so a long path is shown whole.
wxString BreakLines(const wxString& text, int maxWidth, const std::function<int(const wxString&)>& width) {
  wxString out;
  const wxArrayString lines = wxSplit(text, '\n', '\0');
  for (size_t l = 0; l < lines.size(); ++l) {
    if (l > 0) out += '\n';
    wxString rest = lines[l];
    while (width(rest) > maxWidth) {
      // The longest head that fits, at least one letter.
      size_t fits = 1, over = rest.length();
      while (over - fits > 1) {
        const size_t mid = (fits + over) / 2;
        (width(rest.Left(mid)) <= maxWidth ? fits : over) = mid;
      }
      size_t cut = fits;
      // Not inside the line's indent.
      const size_t lead = rest.find_first_not_of(' ');
      const size_t blank = rest.Left(fits + 1).find_last_of(' ');
      const size_t slash = rest.Left(fits).find_last_of('/');
      if (blank != wxString::npos && blank > lead) {
        cut = blank;
      } else if (slash != wxString::npos && slash > lead) {
        cut = slash + 1;
      }
      wxString head = rest.Left(cut);
      head.Trim();
      out += head + '\n';
      rest = rest.Mid(cut);
      rest.Trim(false);
    }
    out += rest;
  }
  return out;
}

}  // namespace

MessageBox::MessageBox(wxWindow* parent, const wxString& text, const wxString& caption, long style)
    : wxGenericMessageDialog(parent, text, caption, style | wxCENTRE) {
  SetYesNoCancelLabels("&Yes", "&No", "&Cancel");
  SetOKCancelLabels("OK", "&Cancel");
  // The generic box never wraps its text: a long path would make it wider
  // than the screen and cut the path off. Its text keeps to three quarters
  // of the screen's width, which leaves room for the icon and the margins.
  const int found = parent ? wxDisplay::GetFromWindow(parent) : wxNOT_FOUND;
  const wxRect screen = wxDisplay(found == wxNOT_FOUND ? 0u : unsigned(found)).GetClientArea();
  // Measured in the font the box's text is laid out in (the box makes its
  // windows only when it is shown).
  wxScreenDC dc;
  dc.SetFont(wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT));
  SetMessage(BreakLines(text, screen.width * 3 / 4, [&dc](const wxString& s) { return dc.GetTextExtent(s).x; }));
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
