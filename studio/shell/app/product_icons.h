// The product's picture, from the very file the install puts beside the
// desktop entry: the studio's window icon is the launcher's icon.
#pragma once

#include <wx/iconbndl.h>

namespace studio::shell {

// The studio's icon at the usual sizes (16 to 128 pixels).
wxIconBundle StudioIcons();

}  // namespace studio::shell
