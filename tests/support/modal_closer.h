// Ends each modal dialog soon after it opens, so a command that opens one
// returns to the test: with `step` when one is set (used once), else by
// Cancel. Counts the dialogs and keeps their titles.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include <wx/dialog.h>
#include <wx/timer.h>
#include <wx/toplevel.h>

namespace test_support {

class ModalCloser {
 public:
  ModalCloser() {
    timer_.Bind(wxEVT_TIMER, [this](wxTimerEvent&) {
      for (wxWindow* window : wxTopLevelWindows) {
        auto* dialog = dynamic_cast<wxDialog*>(window);
        if (!dialog || !dialog->IsModal()) continue;
        ++opened;
        titles.push_back(dialog->GetTitle().utf8_string());
        if (step) {
          std::function<void(wxDialog&)> once = std::move(step);
          step = nullptr;
          once(*dialog);
        } else {
          dialog->EndModal(wxID_CANCEL);
        }
      }
    });
    timer_.Start(20);
  }
  int opened = 0;
  std::vector<std::string> titles;
  std::function<void(wxDialog&)> step;

 private:
  wxTimer timer_;
};

}  // namespace test_support
