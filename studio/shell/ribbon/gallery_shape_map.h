// Item index <-> shape code of one Insert Object gallery, in the order of its
// groups. A code listed twice keeps its first place when asked for its index.
#pragma once

#include <cstdint>
#include <map>

#include "studio/shell/ribbon/ribbon_definition.h"

namespace studio::shell::ribbon {

class GalleryShapeMap {
 public:
  GalleryShapeMap() = default;
  explicit GalleryShapeMap(const RibbonGallery& gallery);

  // 0 when the index is not in the gallery.
  uint32_t ShapeAt(int index) const;
  // -1 when the shape is not in the gallery.
  int IndexOf(uint32_t shape) const;
  size_t size() const { return byIndex_.size(); }

 private:
  std::map<int, uint32_t> byIndex_;
  std::map<uint32_t, int> byShape_;
};

}  // namespace studio::shell::ribbon
