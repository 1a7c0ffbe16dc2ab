#include "studio/shell/ribbon/gallery_shape_map.h"

namespace studio::shell::ribbon {

GalleryShapeMap::GalleryShapeMap(const RibbonGallery& gallery) {
  int index = 0;
  for (const GalleryGroup& group : gallery.groups) {
    for (const GalleryItem& item : group.items) {
      byIndex_.emplace(index, item.code);
      // emplace keeps an existing entry: a shape shown in two groups is found
      // where the user meets it first.
      byShape_.emplace(item.code, index);
      ++index;
    }
  }
}

uint32_t GalleryShapeMap::ShapeAt(int index) const {
  const auto found = byIndex_.find(index);
  return found == byIndex_.end() ? 0 : found->second;
}

int GalleryShapeMap::IndexOf(uint32_t shape) const {
  const auto found = byShape_.find(shape);
  return found == byShape_.end() ? -1 : found->second;
}

}  // namespace studio::shell::ribbon
