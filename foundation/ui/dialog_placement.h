// Dialogs whole and over their owner, whether or not a window manager places them.
#pragma once

#include <wx/gdicmn.h>

class wxTopLevelWindow;
class wxWindow;

namespace nsTolvar {

// Once `dialog` is on the screen, fits it again to what its sizer needs and
// centres its whole window (the manager's frame included) over its parent's
// (the screen's work area when the parent is hidden or absent).
// Under a window manager both are final only then: the size was fitted before
// the manager's borders were known, and the manager may have placed the window
// while its parent was still being placed itself. Call once, after the layout
// is built; every later showing settles again.
void KeepWholeOverParent(wxTopLevelWindow& dialog);

// The whole of the shown top-level `window` on the screen: its client area
// and the frame the window manager drew around it, as the manager reports it;
// the client area alone before the manager has framed it. The rectangle the
// dialogs are centred by.
wxRect WholeWindowOnScreen(wxWindow& window);

// From now on each of the toolkit's own dialogs (printing, page setup, the
// file chooser) is centred over the window it belongs to (the screen's work
// area when that is not shown) once it is on the screen, and again once the
// window manager has framed it, as KeepWholeOverParent does for ours. Call
// once the toolkit has started; later calls do nothing.
void CentreDialogsOverOwners();

}  // namespace nsTolvar
