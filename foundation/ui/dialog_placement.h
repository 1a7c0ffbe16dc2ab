// Dialogs whole and over their owner, whether or not a window manager places them.
#pragma once

class wxTopLevelWindow;

namespace nsTolvar {

// Once `dialog` is on the screen, fits it again to what its sizer needs and
// centres it over its parent (the screen when the parent is hidden or absent).
// Under a window manager both are final only then: the size was fitted before
// the manager's borders were known, and the manager may have placed the window
// while its parent was still being placed itself. Call once, after the layout
// is built; every later showing settles again.
void KeepWholeOverParent(wxTopLevelWindow& dialog);

}  // namespace nsTolvar
