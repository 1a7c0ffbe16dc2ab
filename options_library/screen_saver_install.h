// "Select as my screen saver" on Linux: the player becomes the selected display
// mode of XScreenSaver (a programs entry in ~/.xscreensaver, kept with a backup,
// and a configuration file for the settings program), then xscreensaver-settings
// opens. Without XScreenSaver the user is told what to install.
#pragma once

#include <string>

#include "platform/core/hresult.h"

namespace mendrix {

struct XScreenSaverPaths {
  std::string preferencesFile;  // ~/.xscreensaver
  std::string configFolder;     // where display-mode descriptions live
};
XScreenSaverPaths DefaultXScreenSaverPaths();

// The preferences text with the player's entry first in "programs", "mode: one"
// and "selected: 0"; earlier entries of the same program are dropped.
std::string AddScreenSaverEntry(const std::string& preferences, const std::string& playerPath);

// The display-mode description the settings program shows.
std::string ScreenSaverConfigXml();

// Writes both files; the old preferences are kept as "<file>.bak". E_INVALIDARG
// for a player path that a command line could misread.
HRESULT InstallScreenSaverEntry(const XScreenSaverPaths& paths, const std::string& playerPath);

// True when a program of that name is found in PATH.
bool ProgramInPath(const std::string& name);

// The whole action, with its messages.
void SelectAsScreenSaver(const std::string& playerPath);

}  // namespace mendrix
