// The band across the top of the About box and the settings.
#pragma once

#include <wx/window.h>

namespace mendrix {

// The band across the top of the About box and the settings: tiled band picture,
// product icon and line on the left, the banner on the right.
class HeaderBand {
 public:
  // Fills the layout's panel ID_HEADER; a clickable banner opens the maker's site.
  static void Attach(wxWindow* dialog, bool clickableBanner);
};

}  // namespace mendrix
