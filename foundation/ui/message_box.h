// The message box of the studio and the options library: the toolkit's own
// dialog takes letters only with Alt and lets Tab stop on its (selectable)
// text, so the box is the generic one, whose text takes no focus, with the
// buttons' letters acting on their own.
#pragma once

// The generic box builds on the declarations of the toolkit's own.
#include <wx/msgdlg.h>
// clang-format off
#include <wx/generic/msgdlgg.h>
// clang-format on

namespace nsTolvar {

class MessageBox : public wxGenericMessageDialog {
 public:
  // style: wxOK, wxYES_NO, wxCANCEL and one wxICON_* flag, as wxMessageBox takes.
  MessageBox(wxWindow* parent, const wxString& text, const wxString& caption, long style);

  // A letter typed without Ctrl: presses the button whose mnemonic it is (Y, N, C
  // for Yes, No, Cancel); true when one was pressed.
  bool PressLetter(int key);
};

// Shows the box modally and answers as wxMessageBox does: wxYES, wxNO, wxOK or wxCANCEL.
int ShowMessageBox(const wxString& text, const wxString& caption, long style, wxWindow* parent = nullptr);

}  // namespace nsTolvar
