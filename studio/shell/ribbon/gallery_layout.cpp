#include "studio/shell/ribbon/gallery_layout.h"

#include <algorithm>

using namespace studio::document;

namespace studio::shell::ribbon {

int GalleryLayout::HitTest(int x, int y) const {
  for (size_t i = 0; i < items.size(); ++i) {
    const SwatchRect& r = items[i];
    if (x >= r.x && x < r.x + r.width && y >= r.y && y < r.y + r.height) return static_cast<int>(i);
  }
  return -1;
}

GalleryLayout LayoutGallery(const RibbonGallery& gallery, int fallbackColumns, int cell, int captionHeight) {
  GalleryLayout layout;
  const int columns = std::max(1, gallery.columns > 0 ? gallery.columns : fallbackColumns);
  layout.width = columns * cell;
  int y = 0;
  for (const GalleryGroup& group : gallery.groups) {
    if (!group.caption.empty()) {
      layout.captions.push_back({group.caption, {0, y, layout.width, captionHeight}});
      y += captionHeight;
    }
    for (size_t i = 0; i < group.items.size(); ++i) {
      const int column = static_cast<int>(i % columns);
      const int row = static_cast<int>(i / columns);
      layout.items.push_back({column * cell, y + row * cell, cell, cell});
    }
    const int rows = static_cast<int>((group.items.size() + columns - 1) / columns);
    y += rows * cell;
  }
  layout.height = y;
  return layout;
}

}  // namespace studio::shell::ribbon
