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
};

// Puts fakes answering from `record` into the movie tab; they live as long as
// the handle.
std::shared_ptr<void> UseMovieFakes(FrameMovie& movie, MovieFakeRecord& record);

}  // namespace studio::shell
