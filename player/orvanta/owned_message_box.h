// The player's message box over the window of the program that started it:
// that program names its window (PRISMADEL_OWNER_WINDOW, an X window number),
// as the studio does for the movie it has the player write.
#pragma once

#include <string>

namespace player {

// The X window named by PRISMADEL_OWNER_WINDOW; 0 when none is named.
unsigned long OwnerWindowFromEnvironment();

// Shows `text` under `title` with one OK button, as the toolkit's own box
// does (its words, font, colours and keys: Return, Enter or Escape, a click on
// OK, the window's close), but made the owner's (WM_TRANSIENT_FOR) and
// centred over the owner's whole window, frames included, from the moment it
// is mapped: the toolkit's box opens a third of the way down the screen and
// could only be moved once the window manager had framed it, a jump the user
// saw. Returns once the box is closed. False, with nothing shown, when there is
// no owner, it is not on the screen, or the display or the box's font cannot
// be had: the caller shows the toolkit's box instead.
bool ShowOwnedMessageBox(unsigned long owner, const std::string& title, const std::string& text);

}  // namespace player
