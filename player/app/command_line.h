// The player's command line: the run mode and the per-mode flags, in the
// Windows form of one text line ("/p 1234", "-previewW", "/f "C:\x.pmdli"")
// and in the Linux form of an argument vector, which adds the screen-saver
// host's switches (-root, -window-id N, XSCREENSAVER_WINDOW) and makes file
// paths absolute before start-up changes the current folder.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace nsTolvar {
class ProductInfo;
}

namespace player::app {

struct PlayerAppState;

enum class PlayerMode : int {
  Configure = 0,
  PreviewInWindow = 1,
  ScreenSaver = 2,
  Test = 3,
  ChangePassword = 4,
  Setup = 5,
  SetupSilent = 6,
  Upgrade = 7,
  UpgradeSilent = 8,
  PreviewFullScreen = 9,
  PreviewWindowed = 10,
  Movie = 11,
  PlayFile = 12,
  ImportPackage = 13,
};

// Parses a whole command line (program name first) and sets the flags of
// `state` that the mode asks for. In movie mode the movie job is read from the
// settings store when `info` is given. Never fails: a missing or unknown switch
// gives Configure or ScreenSaver.
PlayerMode ParseCommandLine(std::u16string_view line, PlayerAppState& state,
                            const nsTolvar::ProductInfo* info = nullptr);

// What the Linux front needs from its surroundings; tests replace each part.
struct ArgumentContext {
  std::string currentFolder;                              // absolute, for relative paths
  const char* screenSaverWindow = nullptr;                // $XSCREENSAVER_WINDOW, or null
  std::function<bool(const std::string&)> exists;         // null: the file system is asked

  // The process's own: getcwd() and the environment.
  static ArgumentContext FromProcess();
};

struct ParsedArguments {
  PlayerMode mode = PlayerMode::Configure;
  // Set when an argument could not be used (a -window-id without a window);
  // the caller reports it and ends with a failure code.
  std::string error;
};

// argv[0] is the program. Arguments that name an existing file or folder are
// never switches; a lone one is played as with "-f". One before the first
// switch that names a file by its extension (a document, package, template or
// playlist) or by a folder in its path, where nothing is, is an error. The
// path after f or i is made absolute against the context's current folder.
ParsedArguments ParsePlayerArguments(const std::vector<std::string>& argv, const ArgumentContext& context,
                                     PlayerAppState& state, const nsTolvar::ProductInfo* info = nullptr);

// An X window number as hosts write it: decimal or "0x" hexadecimal, the whole
// text. False for anything else, 0 included (no window).
bool ParseWindowNumber(std::string_view text, uint64_t* window);

// The text of a mode for messages and the log ("PlayFile").
const char* PlayerModeName(PlayerMode mode);

}  // namespace player::app
