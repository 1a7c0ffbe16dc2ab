// The movie commands' prompts and services for the frame's movie test, kept in
// their own file: their interfaces' enums share names with the editors', which
// the frame's header brings in.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace studio::shell {

class FrameMovie;
}  // namespace studio::shell
class wxWindow;
namespace studio::shell {

struct MovieFakeRecord {
  // The file prompt's answer; the messages shown.
  std::optional<std::string> file;
  std::vector<std::string> shown;
  // Hints, spawned programs and opened folders. A spawn starts the program as
  // the studio would, or with `runPlayer` runs it to its end without a display.
  std::vector<int> hints;
  std::vector<std::vector<std::string>> spawned;
  std::vector<std::string> opened;
  // The player's exit code; 77 when it gave up, starved of processors.
  bool runPlayer = false;
  int playerExit = -1;
  std::string playerLog = "/dev/null";
  // With `boxCheck` (tests/studio/shell/app/movie_box.sh), `runPlayer` runs the
  // player on the display with `playerEnv` instead, and the script measures its
  // last box against the window `boxOwner`, looked for by its title `boxTitle`.
  std::string boxCheck, boxOwner, boxTitle;
  std::vector<std::string> playerEnv;
};

// Puts fakes answering from `record` into the movie tab; they live as long as
// the handle.
std::shared_ptr<void> UseMovieFakes(FrameMovie& movie, MovieFakeRecord& record);

// The number of the window's X window, as the window manager frames it; empty off X.
std::string XWindowOf(wxWindow& window);

}  // namespace studio::shell
