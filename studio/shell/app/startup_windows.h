// The start-up tasks and getting-started dialogs as the studio runs them: what
// they list comes from the frame's recent files and the slot files, and what
// they ask for goes back to the frame's commands and its help pages.
#pragma once

#include <optional>
#include <string>

#include "studio/document/start_up.h"

namespace nsTolvar {
class ProductInfo;
}

namespace studio::shell {

class MainFrame;

// The start-up tasks over the frame's recent files and the slots of the
// pattern ("%d" the slot number); nothing when the user leaves.
std::optional<studio::document::StartupTaskChoice> RunStartupTasksDialog(MainFrame& frame, const nsTolvar::ProductInfo& info,
                                                       const std::string& slotPattern);

// The getting-started tasks for the active document (none without one).
void RunGettingStartedDialog(MainFrame& frame);

// Shows the frame as the studio starts: maximised over the screen's work area.
void ShowStartedFrame(MainFrame& frame);

}  // namespace studio::shell
