// The shell's modal questions: an interface, so tests can answer them, and the
// message boxes and file dialog that answer them in the running studio.
#pragma once

#include <wx/string.h>

#include <memory>

class wxWindow;

namespace studio::shell {

// Every modal question of the shell, so tests can answer it.
class StudioPrompts {
 public:
  enum class SaveAnswer { Save, Discard, Cancel };
  virtual ~StudioPrompts() = default;
  virtual void Error(const wxString& text) = 0;
  virtual void Info(const wxString& text) = 0;
  virtual SaveAnswer AskSave(const wxString& documentName) = 0;
  virtual bool AskYesNo(const wxString& text) = 0;
  // A file to open with this wildcard; empty when cancelled.
  virtual wxString AskOpenPath(const wxString& wildcard) = 0;
};
std::unique_ptr<StudioPrompts> MakeWindowPrompts(wxWindow* parent);

}  // namespace studio::shell
