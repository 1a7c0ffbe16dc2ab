// The studio's player, screen saver slot and package commands in the main
// frame: the document's jobs run over the options library, argv spawns and the
// frame's prompts. Kept apart from the frame's header, whose prompt types
// share names with the jobs' own.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace studio::document {
class JobPrompts;
class StudioDocument;
class UiPrompts;
class StudioServices;
}  // namespace studio::document
class wxString;
class wxWindow;

namespace nsTolvar {
class ProductInfo;
}

namespace studio::shell {

// What a player the studio starts is told of its owner, `window` (the frame):
// PRISMADEL_OWNER_WINDOW, the number of its X window, over which the player
// shows its message boxes. Nothing where the window is not on an X display.
std::vector<std::string> PlayerOwnerEnvironment(wxWindow* window);

class FrameJobs {
 public:
  // `error` shows a message of a job; `ask` a yes/no (`cancel` adds Cancel)
  // question answering 1 yes, 0 no, -1 cancel; `dialogPrompts` the prompts of
  // the studio's dialogs (the slot chooser's).
  FrameJobs(wxWindow* parent, std::function<void(const wxString&)> error,
            std::function<int(const wxString&, bool cancel)> ask, std::function<studio::document::UiPrompts&()> dialogPrompts);
  ~FrameJobs();

  // The commands these jobs run.
  static bool Handles(uint32_t id);
  // Runs one on the document; a document saved into a screen saver slot now
  // lives in `movedTo`.
  bool Execute(studio::document::StudioDocument& document, uint32_t id, std::optional<std::string>& movedTo);

  // What the jobs reach, shared with the frame's movie commands.
  studio::document::StudioServices& Services();
  studio::document::JobPrompts& Prompts();
  const nsTolvar::ProductInfo& Info() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace studio::shell
