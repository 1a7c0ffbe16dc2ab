// Dialogs whole and over their owner, whether or not a window manager places them.
#pragma once

#include <wx/gdicmn.h>

class wxTopLevelWindow;
class wxWindow;

namespace nsTolvar {

// Each time `dialog` is shown, fits it to what its sizer needs and places its
// whole window (the manager's frame included, asked of the manager
// beforehand) over its parent's middle (the screen's work area when the parent
// is hidden or absent) before it is mapped, telling the manager the place was
// chosen, so that it is first seen where it stays. Once on the screen and
// framed it is fitted and centred again, should the manager have framed or
// placed it otherwise, or its parent have moved meanwhile. Call once, after
// the layout is built.
void KeepWholeOverParent(wxTopLevelWindow& dialog);

// The whole of the shown top-level `window` on the screen: its client area
// and the frame the window manager drew around it, as the manager reports it;
// the client area alone before the manager has framed it. The rectangle the
// dialogs are centred by.
wxRect WholeWindowOnScreen(wxWindow& window);

// From now on each of the toolkit's own dialogs (printing, page setup, the
// file chooser) is placed over the window it belongs to (the screen's work
// area when that is not shown) before it is mapped, and centred again once on
// the screen and framed, as KeepWholeOverParent does for ours. Call once the
// toolkit has started; later calls do nothing.
void CentreDialogsOverOwners();

}  // namespace nsTolvar
