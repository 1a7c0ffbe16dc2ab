// The ribbon's Movie tab in the main frame: the movie output settings shown in
// and chosen through its controls, the Customize dialog, and the Make Movie and
// Make Test Movie commands. Like the frame's other jobs it stays out of the
// frame's header (the jobs' prompt types share names with the editors').
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "studio/shell/ribbon/ribbon_commands.h"

namespace studio::document {
class JobPrompts;
class MovieOutputSettings;
class StudioDocument;
class StudioServices;
}  // namespace studio::document
class wxTextCtrl;
class wxWindow;

namespace studio::shell {

namespace ribbon {
class StudioRibbon;
}
class FrameJobs;

class FrameMovie {
 public:
  // `document` answers the active document (null without one).
  FrameMovie(wxWindow* parent, ribbon::StudioRibbon& ribbon, FrameJobs& jobs,
             std::function<studio::document::StudioDocument*()> document);
  ~FrameMovie();

  // Works out the video format (stored, else from the country) and fills the
  // ribbon's movie controls.
  void Init(const std::string& country);
  void Init();  // the user's country

  // The commands and controls of the Movie tab.
  static bool Handles(uint32_t id);
  bool Execute(const ribbon::RibbonCommand& command);
  ribbon::RibbonCommandState State(uint32_t id, bool hasDocument) const;

  // The player's record of the display changed: its smoothing levels again.
  void PlayerSettingsChanged();

  studio::document::MovieOutputSettings& Settings();
  // What the movie commands reach; null keeps the frame's own. Tests answer here.
  void UseServices(studio::document::StudioServices* services, studio::document::JobPrompts* prompts);
  // The Customize dialog: the chosen format, nothing on Cancel. Tests replace it.
  std::function<std::optional<int>(int current)> chooseVideoFormat;

 private:
  wxTextCtrl* LengthEdit() const;

  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace studio::shell
