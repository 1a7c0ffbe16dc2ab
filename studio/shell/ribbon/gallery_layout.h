// Where the captions and items of a captioned gallery popup go: each group
// starts with its caption row, then its items fill rows of a fixed column count.
#pragma once

#include <string>
#include <vector>

#include "studio/document/properties/material_swatch.h"
#include "studio/shell/ribbon/ribbon_definition.h"

namespace studio::shell::ribbon {

struct GalleryLayout {
  struct Caption {
    std::string text;
    studio::document::SwatchRect rect;
  };
  std::vector<Caption> captions;   // groups with an empty caption get none
  std::vector<studio::document::SwatchRect> items;   // by gallery item index
  int width = 0;
  int height = 0;

  // The item index under the point, -1 for none.
  int HitTest(int x, int y) const;
};

// columns 0 takes the gallery's own count, else `fallbackColumns`.
GalleryLayout LayoutGallery(const RibbonGallery& gallery, int fallbackColumns, int cell, int captionHeight);

}  // namespace studio::shell::ribbon
