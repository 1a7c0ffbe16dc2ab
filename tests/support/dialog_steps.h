// Modal dialogs worked from a timer as a user works them: looked at once the
// window manager has placed them and they have centred themselves (and held
// to have been first seen there), buttons pressed, ended.
#pragma once

#include <gtest/gtest.h>
#include <wx/dialog.h>
#include <wx/timer.h>
#include <wx/toplevel.h>

#include <chrono>
#include <deque>
#include <functional>
#include <set>

#include "support/placement_faults.h"

namespace test_support {

// Works each modal dialog as it opens, the innermost first, with the next of
// the queued steps; a dialog with no step left is cancelled. When `look` is
// set it first sees each dialog settled on the screen, and each must have been
// first seen where it settled (a dialog that jumps once shown fails). A step ends its dialog
// itself, or opens another from it through CallAfter (a modal run inside the
// timer's turn would stop the timer).
class DialogSteps {
 public:
  using Step = std::function<void(wxDialog&)>;
  DialogSteps() {
    // Where each window is first mapped is followed from now on.
    FirstMapped::Get();
    timer_.Bind(wxEVT_TIMER, [this](wxTimerEvent&) {
      for (wxWindowList::compatibility_iterator node = wxTopLevelWindows.GetLast(); node; node = node->GetPrevious()) {
        auto* dialog = dynamic_cast<wxDialog*>(node->GetData());
        if (!dialog || !dialog->IsModal()) continue;
        // One that was worked already waits for those it opened.
        if (worked_.contains(dialog)) return;
        // Ten turns of the timer for the window manager's placing, then as
        // many more as it takes, up to kPlacedWithin: a manager that other
        // processes starve maps and frames a dialog late (the toolkit has it
        // shown before the server has mapped it), and the dialog
        // centres itself again, and lays its controls out at its whole size,
        // only after that. One that is not whole over its owner with its
        // controls at their size by then is looked at as it is.
        if (look) {
          if (++settling_ == 1) lookingSince_ = std::chrono::steady_clock::now();
          if (settling_ < 10) return;
          wxWindow* owner = dialog->GetParent();
          if ((!PlacementFaults(dialog, owner && owner->IsShown() ? owner : nullptr).empty() ||
               !FirstMappingSeen(*dialog)) &&
              std::chrono::steady_clock::now() - lookingSince_ < kPlacedWithin) {
            return;
          }
        }
        settling_ = 0;
        ++opened;
        if (look) {
          for (const std::string& fault : FirstSeenFaults(*dialog)) {
            ADD_FAILURE() << dialog->GetTitle().utf8_string() << ": " << fault;
          }
          look(*dialog);
        }
        if (steps.empty()) {
          dialog->EndModal(wxID_CANCEL);
          return;
        }
        worked_.insert(dialog);
        dialog->Bind(wxEVT_DESTROY, [this, dialog](wxWindowDestroyEvent& event) {
          if (event.GetEventObject() == dialog) worked_.erase(dialog);
          event.Skip();
        });
        Step step = std::move(steps.front());
        steps.pop_front();
        step(*dialog);
        return;
      }
    });
    timer_.Start(30);
  }
  std::deque<Step> steps;
  Step look;
  int opened = 0;

 private:
  static constexpr std::chrono::seconds kPlacedWithin{30};
  wxTimer timer_;
  int settling_ = 0;
  std::chrono::steady_clock::time_point lookingSince_;
  std::set<wxDialog*> worked_;
};

// Presses the button `name` (or of id `id`) of `window` as a click does.
void Press(wxWindow& window, const wxString& name, int id = wxID_ANY) {
  wxWindow* button = id != wxID_ANY ? window.FindWindow(id) : window.FindWindow(name);
  if (!button) {
    ADD_FAILURE() << "no button " << name.utf8_string() << " " << id;
    return;
  }
  wxCommandEvent press(wxEVT_BUTTON, button->GetId());
  press.SetEventObject(button);
  button->GetEventHandler()->ProcessEvent(press);
}

}  // namespace test_support
