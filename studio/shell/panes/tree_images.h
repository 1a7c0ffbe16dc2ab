// The objects pane's pictures: a base strip of 15 images drawn in code, the
// shape blocks taken from the ribbon's gallery pictures, and each image with an
// overlay composited once into an image of its own, since the wx tree shows one
// image per item.
#pragma once

#include <map>
#include <utility>

#include <wx/bitmap.h>
#include <wx/imaglist.h>

#include "studio/document/jobs/objects_tree.h"

namespace studio::shell {

class ObjectsImageList {
 public:
  static constexpr int kWidth = 20;
  static constexpr int kHeight = 16;
  static constexpr int kBaseCount = 15;

  // Fills the base strip and the three shape blocks; sets the blocks' bases in `table`.
  explicit ObjectsImageList(studio::document::ObjectImageTable& table);

  wxImageList& List() { return list_; }
  // The list index showing `image` with `overlay` (composited on first use);
  // -1 for no image (an overlay alone shows on an empty picture).
  int IndexFor(int image, int overlay);
  // One picture of the base strip, transparent around its drawing.
  static wxBitmap BaseImage(int index);

 private:
  wxImageList list_;
  std::map<std::pair<int, int>, int> composited_;
};

}  // namespace studio::shell
