// The library's one state object: the product information, the folder of the
// example documents and the flags of a host without its own application.
#pragma once

#include <string>

#include "foundation/product_info.h"

namespace mendrix {

struct LibraryState {
  nsTolvar::ProductInfo info;
  std::u16string templatesFolder;  // install folder + "Templates/"
  bool standaloneHost = false;     // set by option code 999, never cleared
  bool themeActive = false;        // the library's own look is switched on
};

// Filled on first use.
LibraryState& State();

// Switches the library's own look on or off (it alternates with every call).
void SetStandaloneTheme();

}  // namespace mendrix
