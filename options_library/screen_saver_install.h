// "Select as my screen saver" on Linux, a per-user action: the player becomes the
// selected display mode of XScreenSaver (a programs entry in ~/.xscreensaver,
// kept with a backup), then xscreensaver-settings opens. The display mode's
// description (player/orvanta/orvanta.xml) is a file of the installation, laid out by
// the install step; this action writes nothing outside the user's home. Without
// XScreenSaver the user is told what to install and nothing is written.
#pragma once

#include <string>

#include "platform/core/hresult.h"

namespace mendrix {

struct XScreenSaverPaths {
  std::string preferencesFile;  // ~/.xscreensaver
};
XScreenSaverPaths DefaultXScreenSaverPaths();

// The preferences text with the player's entry first in "programs" (the last
// such setting, the one XScreenSaver reads), "mode: one" and "selected: 0";
// earlier entries that run this very program are dropped, others kept as they
// are. Every line the user had keeps its own end ("\r\n" or "\n"); the lines
// written anew end in "\n", the only end XScreenSaver reads.
std::string AddScreenSaverEntry(const std::string& preferences, const std::string& playerPath);

// Writes the preferences; the old ones are kept as "<file>.bak" unless they
// already list the player and a backup exists (the user's own from the first
// selection). The backup is written only once the new preferences are, aside,
// ready to replace the old. Only a regular file is read: a pipe, folder or
// device gives E_ACCESSDENIED, one that cannot be read its error, and a link to
// nothing HR_FILE_NOT_FOUND, and nothing is written. A symbolic link stays one:
// the file it names is replaced. E_INVALIDARG for a player path that
// XScreenSaver's command line could misread. `problem`, when given, gets the
// failure in words, naming the file.
HRESULT InstallScreenSaverEntry(const XScreenSaverPaths& paths, const std::string& playerPath,
                                std::string* problem = nullptr);

// Whether XScreenSaver's command line can hold the path as one word.
bool SafeProgramPath(const std::string& path);

// True when a program of that name is found in PATH.
bool ProgramInPath(const std::string& name);

// The whole action, with its messages: S_OK when the settings were opened,
// otherwise the failure that was told to the user.
HRESULT SelectAsScreenSaver(const std::string& playerPath);

}  // namespace mendrix
