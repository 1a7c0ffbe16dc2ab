// What tests of the main frame share: wx assertions as test failures, the
// message bar as shown, and modal dialogs answered from a script instead of by
// a person. Event pumping, prompts and private folders come from tests/support.
#pragma once

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/choicdlg.h>
#include <wx/control.h>
#include <wx/dialog.h>
#include <wx/filedlg.h>
#include <wx/infobar.h>
#include <wx/modalhook.h>
#include <wx/msgdlg.h>

#include <cstdlib>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "studio/shell/app/main_frame.h"
#include "studio/shell/app/shell_services.h"
#include "support/placement_faults.h"
#include "support/pump_events.h"

namespace studio::shell {

// A failed wx assertion fails the test instead of waiting in a dialog.
inline void FailOnAssert(const wxString& file, int line, const wxString& func, const wxString& cond,
                         const wxString& msg) {
  ADD_FAILURE() << "wx assertion at " << file << ":" << line << " in " << func << ": " << cond << " " << msg;
}

using test_support::PlacementFaults;
using test_support::PumpEvents;

// Whether the frame shows its message bar (the upgrade banner), as a user sees it.
inline bool MessageBarShown(const wxWindow* window) {
  if (auto* bar = dynamic_cast<const wxInfoBar*>(window)) return bar->IsShown();
  for (const wxWindow* child : window->GetChildren()) {
    if (MessageBarShown(child)) return true;
  }
  return false;
}

// Answers every modal dialog before it shows (the native ones too): a file
// dialog takes the next queued path, a choice dialog the next queued row, a
// message box the next queued button; any other dialog goes to `other` when
// set; the rest, or an empty queue, is cancelled. Each dialog's title is kept,
// in order.
class ScriptedModals : public wxModalDialogHook {
 public:
  ScriptedModals() { Register(); }
  ~ScriptedModals() override { Unregister(); }
  ScriptedModals(const ScriptedModals&) = delete;
  ScriptedModals& operator=(const ScriptedModals&) = delete;

  std::deque<std::string> paths;  // UTF-8
  std::deque<int> rows;           // 0-based
  std::deque<int> buttons;        // wxID_YES, wxID_NO, wxID_CANCEL, wxID_OK
  std::function<int(wxDialog*)> other;  // returns the dialog's result
  std::vector<std::string> titles;

 protected:
  int Enter(wxDialog* dialog) override {
    titles.push_back(std::string(dialog->GetTitle().utf8_str()));
    if (auto* files = dynamic_cast<wxFileDialog*>(dialog)) {
      if (paths.empty()) return wxID_CANCEL;
      files->SetPath(wxString::FromUTF8(paths.front()));
      paths.pop_front();
      return wxID_OK;
    }
    if (auto* choice = dynamic_cast<wxSingleChoiceDialog*>(dialog)) {
      if (rows.empty()) return wxID_CANCEL;
      choice->SetSelection(rows.front());
      rows.pop_front();
      return wxID_OK;
    }
    if (dynamic_cast<wxMessageDialogBase*>(dialog)) {
      if (buttons.empty()) return wxID_CANCEL;
      const int button = buttons.front();
      buttons.pop_front();
      return button;
    }
    return other ? other(dialog) : wxID_CANCEL;
  }
};

}  // namespace studio::shell
