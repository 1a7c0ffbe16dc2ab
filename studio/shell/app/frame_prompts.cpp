/*
 * Answers the shell's modal questions with real windows: each one is a message box titled with the
 * application's display name and parented to the given window, or a file open dialog, and the
 * button pressed becomes the interface's answer.
 */
#include "studio/shell/app/frame_prompts.h"

#include <wx/app.h>
#include <wx/filedlg.h>

#include "foundation/ui/message_box.h"

namespace studio::shell {

namespace {

class WindowPrompts : public StudioPrompts {
 public:
  explicit WindowPrompts(wxWindow* parent) : parent_(parent) {}
  void Error(const wxString& text) override { nsTolvar::ShowMessageBox(text, wxTheApp->GetAppDisplayName(), wxOK | wxICON_ERROR, parent_); }
  void Info(const wxString& text) override {
    nsTolvar::ShowMessageBox(text, wxTheApp->GetAppDisplayName(), wxOK | wxICON_INFORMATION, parent_);
  }
  SaveAnswer AskSave(const wxString& name) override {
    const int answer = nsTolvar::ShowMessageBox(wxString::Format("Save changes to %s?", name), wxTheApp->GetAppDisplayName(),
                                    wxYES_NO | wxCANCEL | wxICON_QUESTION, parent_);
    // Yes saves and No discards; any other result, such as Cancel or closing the box, cancels.
    return answer == wxYES ? SaveAnswer::Save : answer == wxNO ? SaveAnswer::Discard : SaveAnswer::Cancel;
  }
  bool AskYesNo(const wxString& text) override {
    return nsTolvar::ShowMessageBox(text, wxTheApp->GetAppDisplayName(), wxYES_NO | wxICON_QUESTION, parent_) == wxYES;
  }
  wxString AskOpenPath(const wxString& wildcard) override {
    wxFileDialog dialog(parent_, "Open", wxString(), wxString(), wildcard, wxFD_OPEN | wxFD_FILE_MUST_EXIST);
    // Any dialog result but OK gives an empty path, which the interface reads as a cancel.
    return dialog.ShowModal() == wxID_OK ? dialog.GetPath() : wxString();
  }

 private:
  wxWindow* parent_;
};

}  // namespace

std::unique_ptr<StudioPrompts> MakeWindowPrompts(wxWindow* parent) { return std::make_unique<WindowPrompts>(parent); }

}  // namespace studio::shell
