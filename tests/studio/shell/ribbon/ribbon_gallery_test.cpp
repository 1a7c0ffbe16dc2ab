/*
 * Checks the galleries read from the studio ribbon file and the helpers built on them. It covers
 * group captions and sizes, the two-way mapping between a flat item index and a shape code in
 * GalleryShapeMap, and the pixel layout and hit test of LayoutGallery. Every test reaches the
 * ribbon definition through StudioRibbon(), which loads the file once, and looks up galleries by
 * command through Gallery().
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "scene_model/value_names.h"
#include "studio/shell/ribbon/gallery_layout.h"
#include "studio/shell/ribbon/gallery_shape_map.h"
#include "studio/shell/ribbon/ribbon_command_ids.h"
#include "studio/shell/ribbon/ribbon_definition.h"

using namespace scene_model;
using namespace studio::document;
using namespace studio::shell::ribbon;

namespace {

const RibbonDefinition& StudioRibbon() {
  // The ribbon file is loaded once for the whole test program. A load error is reported through a
  // non-fatal EXPECT, and the tests go on with whatever was read.
  static const RibbonDefinition definition = [] {
    RibbonDefinition out;
    std::string error;
    EXPECT_EQ(LoadStudioRibbon(out, error), S_OK) << error;
    return out;
  }();
  return definition;
}

const RibbonGallery& Gallery(uint32_t command) {
  const RibbonGallery* gallery = StudioRibbon().FindGallery(command);
  EXPECT_NE(gallery, nullptr) << command;
  // Returning an empty static gallery for a missing command lets callers loop over nothing instead
  // of dereferencing null.
  static const RibbonGallery empty;
  return gallery ? *gallery : empty;
}

}  // namespace

TEST(InsertGalleries, GroupsHaveTheirCaptionsSizesAndNamedShapes) {
  struct Row {
    uint32_t command;
    std::vector<std::string> captions;
    std::vector<size_t> sizes;
  };
  const Row rows[] = {
      {cmd::kInsertObject2D,
       {"Basic 2D Shapes", "2D Shapes Rounded Corners", "2D Stars", "Others"},
       {13, 11, 10, 17}},
      {cmd::kInsertObject3D,
       {"Basic 3D Shapes", "3D Shapes Rounded Corners", "Prisms", "Tunnels", "Pyramids", "Diamonds", "Stars",
        "Others"},
       {7, 11, 6, 6, 6, 6, 10, 6}},
      {cmd::kInsertObject3DText,
       {"Animals", "Arrows", "Objects", "People", "Sports & Leisure", "Symbols", "Travel", "Weather"},
       {8, 7, 28, 18, 16, 48, 14, 14}},
  };
  size_t total = 0;
  for (const Row& row : rows) {
    const RibbonGallery& gallery = Gallery(row.command);
    std::vector<std::string> captions;
    std::vector<size_t> sizes;
    for (const GalleryGroup& group : gallery.groups) {
      captions.push_back(group.caption);
      sizes.push_back(group.items.size());
      // Every item's tooltip is the shape's name.
      for (const GalleryItem& item : group.items) {
        std::u16string name;
        EXPECT_TRUE(ShapeToText(item.code, name)) << std::hex << item.code;
      }
    }
    EXPECT_EQ(captions, row.captions);
    EXPECT_EQ(sizes, row.sizes);
    total += gallery.ItemCount();
  }
  // The total of 262 is 51 items in the 2D gallery, 58 in the 3D one and 153 in 3D Text, each the
  // sum of its size row above.
  EXPECT_EQ(total, 262u);
  const RibbonGallery& position = Gallery(cmd::kObjectPosition);
  EXPECT_EQ(position.columns, 3);
  EXPECT_FALSE(position.defaultCommand);
  EXPECT_EQ(position.ItemCount(), 9u);
}

TEST(InsertGalleries, MapIndexAndShapeBothWays) {
  const GalleryShapeMap map2d(Gallery(cmd::kInsertObject2D));
  const GalleryShapeMap map3d(Gallery(cmd::kInsertObject3D));
  const GalleryShapeMap mapText(Gallery(cmd::kInsertObject3DText));
  // ShapeAt counts across groups as one flat list. Index 13 is the first item after the 13 basic
  // 2D shapes, 50 is the last of the 51 items, and any index outside 0..50 gives 0.
  EXPECT_EQ(map2d.ShapeAt(13), 0x104u);
  EXPECT_EQ(map2d.ShapeAt(50), 0x4B4u);
  EXPECT_EQ(map2d.ShapeAt(51), 0u);
  EXPECT_EQ(map2d.ShapeAt(-1), 0u);
  EXPECT_EQ(map3d.IndexOf(0x10001002), 6);
  EXPECT_EQ(map3d.ShapeAt(57), 0x11000005u);
  EXPECT_EQ(mapText.IndexOf(0xF10000F5), 0);
  EXPECT_EQ(mapText.ShapeAt(152), 0xF1000154u);
  // IndexOf answers -1 for a code that the gallery does not hold, such as a 2D code asked of the
  // 3D gallery.
  EXPECT_EQ(map3d.IndexOf(0x104), -1);
  for (const GalleryShapeMap* map : {&map2d, &map3d, &mapText}) EXPECT_EQ(map->IndexOf(0x4E1), -1);
  // Round trip for every index of every gallery, except the one code listed twice.
  for (const GalleryShapeMap* map : {&map2d, &map3d, &mapText}) {
    for (int i = 0; i < static_cast<int>(map->size()); ++i) {
      if (map == &mapText && i == 88) continue;
      EXPECT_EQ(map->IndexOf(map->ShapeAt(i)), i);
    }
  }
}

// The symbol 0xE9 sits in "People" (item 47) and again in "Symbols" (item 88):
// asking for its place answers the first, where the Objects List shows it.
TEST(InsertGalleries, ACodeListedTwiceMapsToItsFirstPlace) {
  const GalleryShapeMap mapText(Gallery(cmd::kInsertObject3DText));
  EXPECT_EQ(mapText.ShapeAt(47), 0xF10000E9u);
  EXPECT_EQ(mapText.ShapeAt(88), 0xF10000E9u);
  EXPECT_EQ(mapText.IndexOf(0xF10000E9), 47);
}

TEST(GalleryLayout, CaptionsThenRowsOfItemsAndHitTest) {
  RibbonGallery gallery;
  gallery.groups = {{"One", 0, {{1, {}}, {2, {}}, {3, {}}}}, {"", 0, {{4, {}}}}, {"Two", 0, {{5, {}}}}};
  // Items are 24 pixels square and a caption row is 18 high. Two columns make the caption 2*24 =
  // 48 wide.
  const GalleryLayout layout = LayoutGallery(gallery, 2, 24, 18);
  ASSERT_EQ(layout.captions.size(), 2u);
  EXPECT_EQ(layout.captions[0].rect, (SwatchRect{0, 0, 48, 18}));
  ASSERT_EQ(layout.items.size(), 5u);
  EXPECT_EQ(layout.items[1], (SwatchRect{24, 18, 24, 24}));
  EXPECT_EQ(layout.items[2], (SwatchRect{0, 42, 24, 24}));
  EXPECT_EQ(layout.items[3], (SwatchRect{0, 66, 24, 24}));  // no caption row
  // Rows stack downward: caption at 0-18, items at 18-42 and 42-66, the captionless group's item
  // at 66-90, then caption "Two" at 90-108 and its item at 108. The height therefore ends at
  // 108+24 = 132.
  EXPECT_EQ(layout.captions[1].rect.y, 90);
  EXPECT_EQ(layout.items[4].y, 108);
  EXPECT_EQ(layout.height, 132);
  EXPECT_EQ(layout.width, 48);
  EXPECT_EQ(layout.HitTest(30, 20), 1);
  EXPECT_EQ(layout.HitTest(30, 50), -1);  // the empty cell after item 2
  EXPECT_EQ(layout.HitTest(5, 5), -1);    // a caption
  gallery.columns = 3;
  // Once the gallery sets its own column count, that count wins over the 2 passed in, giving a
  // width of 3*24 = 72.
  EXPECT_EQ(LayoutGallery(gallery, 2, 24, 18).width, 72);
}
