// The run modes that hand over to the options library (configure, set-up,
// upgrade, import a package) and end. The library is loaded only by these
// modes; until it can be loaded they end with a clear message instead.
#pragma once

#include <functional>
#include <string>

#include "player/app/command_line.h"

namespace player::app {

// The option codes the player sends.
enum OptionCode : int {
  kOptionStandaloneHost = 999,
  kOptionPlayerSettings = 1100,
  kOptionSetupWizard = 2000,
  kOptionUpgradeWizard = 2001,
  kOptionImportPackage = 2002,
};
// The library's answers when the window system cannot be started: no server
// takes the connection (0x80070578), the server took it and never answered
// (0x800705B4), the server turned this user away (0x80070005), the server took
// no more clients for the whole wait (0x80070047), or the display answers and
// the toolkit still could not start on it (0x8007045A).
inline constexpr int kOptionAnswerNoDisplay = static_cast<int>(0x80070578u);
inline constexpr int kOptionAnswerDisplaySilent = static_cast<int>(0x800705B4u);
inline constexpr int kOptionAnswerDisplayDenied = static_cast<int>(0x80070005u);
inline constexpr int kOptionAnswerDisplayFull = static_cast<int>(0x80070047u);
inline constexpr int kOptionAnswerToolkitFailed = static_cast<int>(0x8007045Au);

// The library's entry points as the player calls them; text is UTF-8.
struct OptionsEntryPoints {
  std::function<int(int code)> doOption;
  std::function<int(int code, const char* a, const char* b, const char* c)> doOptionS;
  // Hands the library the player's quit request (g_terminate); may be empty.
  std::function<void(int (*quitRequested)())> setQuitCheck;
};

// Loads the options library. False, with a message for the user in `error`,
// when it cannot be had. The one place that binds the library.
bool LoadOptionsLibrary(OptionsEntryPoints* entry, std::string* error);

using OptionsLoader = std::function<bool(OptionsEntryPoints*, std::string*)>;

// Runs the hand-over of `mode` (Configure, Setup, Upgrade or ImportPackage):
// the library is given the player's quit request, so the quit signals close
// its dialogs as Cancel would; then the stand-alone host code, then the mode's
// own code. Of the library's answers only those that say the window system
// could not be started (each worded by its cause) are examined, and neither once a quit was asked (the run ends as
// by Cancel). False,
// with `error` set, when the library could not be loaded or could show
// nothing; true for the silent modes, which do nothing.
bool RunOptionsHandOver(PlayerMode mode, const std::u16string& path, std::string* error,
                        const OptionsLoader& loader = LoadOptionsLibrary);

}  // namespace player::app
