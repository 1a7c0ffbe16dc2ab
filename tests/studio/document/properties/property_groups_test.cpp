/*
 * Checks the item tables built by BuildPaneItems and BuildGroup. The tests cover five points: the
 * four panes share out the slot table with no slot used twice, and slots follow the table rather
 * than creation order. GroupOptions decide which items a group creates, label prefixes are
 * applied, and option lists come from the model. Group headers are counted apart from editable
 * items.
 */
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "studio/document/properties/property_groups.h"

using namespace studio::document;

namespace {

// Counts only items that edit a value, leaving out group headers.
size_t CountItems(const std::vector<BuiltItem>& items) {
  size_t n = 0;
  for (const auto& i : items) n += i.row->editor != ItemEditor::Group;
  return n;
}

TEST(PropertyGroups, TheFourPanesFillEverySlotOnce) {
  std::map<int, uint32_t> owner;
  for (uint32_t pane : {150u, 314u, 315u, 319u}) {
    std::set<PropertyCode> codes;
    for (const BuiltItem& item : BuildPaneItems(pane)) {
      if (item.slot != kSlotNone) {
        ASSERT_GE(item.slot, 0);
        ASSERT_LT(item.slot, kSlotCount);
        // emplace fails if this pane or an earlier pane has already claimed the slot.
        const bool first = owner.emplace(item.slot, pane).second;
        EXPECT_TRUE(first) << "slot " << item.slot << " twice";
      }
      // Property codes must be unique within a pane; code 0 is exempt.
      if (item.code != 0) {
        const bool fresh = codes.insert(item.code).second;
        EXPECT_TRUE(fresh) << std::hex << item.code;
      }
      // A parent is an index into the same pane's list and must name a group header.
      if (item.parent >= 0) {
        EXPECT_EQ(BuildPaneItems(pane)[item.parent].row->editor, ItemEditor::Group);
      }
    }
  }
  // Two entries of the table are kept free: after the footer and after the overlay intro.
  EXPECT_EQ(owner.size(), static_cast<size_t>(kSlotCount - 2));
  EXPECT_FALSE(owner.count(55));
  EXPECT_FALSE(owner.count(59));
  // A pane number outside the four builds no items.
  EXPECT_TRUE(BuildPaneItems(151).empty());
}

TEST(PropertyGroups, SlotsFollowTheTableNotTheCreationOrder) {
  const auto general = BuildPaneItems(150);
  // Orientation is created before Position but kept after Scale.
  std::vector<int> created;
  // Slots are collected in creation order. The expected vector puts Orientation first, although
  // its slot comes after Scale.
  for (const auto& i : general)
    if (i.slot == kSlotOrientationX || i.slot == kSlotPositionX || i.slot == kSlotScaleX) created.push_back(i.slot);
  EXPECT_EQ(created, (std::vector<int>{kSlotOrientationX, kSlotPositionX, kSlotScaleX}));
  for (const auto& i : BuildPaneItems(319)) {
    if (i.label == u"Footer Color") {
      EXPECT_EQ(i.slot, 51);
      EXPECT_EQ(i.code, 0x20200005u);
    }
    if (i.label == u"Body Font") {
      EXPECT_EQ(i.code, 0x10400002u);
    }
  }
}

struct FlagCase {
  const char* name;
  PropertyGroupId group;
  GroupOptions options;
  size_t items;
};

// Starts from default options and lets a captureless lambda switch some of them off, so each case
// names only what differs.
GroupOptions With(void (*set)(GroupOptions&)) {
  GroupOptions o;
  set(o);
  return o;
}

TEST(PropertyGroups, BuilderOptionsDecideWhichItemsExist) {
  // Counts exclude group headers. For example, the motion intro group has six items, or five
  // without its effect.
  const FlagCase cases[] = {
      {"motion intro", PropertyGroupId::MotionIntro, {}, 6},
      {"motion intro, no effect", PropertyGroupId::MotionIntro, With([](GroupOptions& o) { o.withEffect = false; }), 5},
      {"motion misc, no cycle or rotation", PropertyGroupId::MotionMisc,
       With([](GroupOptions& o) { o.withCycle = o.withRotation = false; }), 3},
      {"text part, paddings only", PropertyGroupId::TextPart, With([](GroupOptions& o) { o.paddingsOnly = true; }), 2},
      {"text part", PropertyGroupId::TextPart, {}, 7},
      {"appearance, layout only", PropertyGroupId::Appearance,
       With([](GroupOptions& o) { o.withColours = o.withPicture = o.withEffects = false; }), 9},
      {"appearance, all", PropertyGroupId::Appearance, {}, 27},
      {"advanced, no styles or conditions", PropertyGroupId::Advanced,
       With([](GroupOptions& o) { o.withStyles = o.withConditions = false; }), 5},
      {"overlay without overlay text", PropertyGroupId::Overlay,
       With([](GroupOptions& o) { o.withOverlayText = false; }), 2},
  };
  for (const auto& c : cases) {
    std::vector<BuiltItem> items;
    BuildGroup(c.group, c.options, items);
    EXPECT_EQ(CountItems(items), c.items) << c.name;
  }
}

TEST(PropertyGroups, LabelsTakeTheirPrefixes) {
  std::vector<BuiltItem> items;
  BuildGroup(PropertyGroupId::MaterialIntro, {}, items);
  // With no prefix the label keeps its leading space.
  EXPECT_EQ(items[0].label, u" Material Intro Effect");
  EXPECT_EQ(items[1].label, u" Intro Effect");
  items.clear();
  GroupOptions base;
  base.prefix = u"Base";
  BuildGroup(PropertyGroupId::MaterialIntro, base, items);
  EXPECT_EQ(items[0].label, u"Base Material Intro Effect");
  // Index 2 is the duration; index 1 is the intro effect checked above.
  EXPECT_EQ(items[2].label, u"Base Intro Duration");

  items.clear();
  GroupOptions ungrouped;
  ungrouped.grouped = false;
  BuildGroup(PropertyGroupId::Overlay, ungrouped, items);
  // When ungrouped, all three items sit at the top level with parent -1.
  ASSERT_EQ(items.size(), 3u);
  for (const auto& i : items) EXPECT_EQ(i.parent, -1);
}

TEST(PropertyGroups, OptionListsComeFromTheModel) {
  EXPECT_EQ(OptionTexts(OptionSource::Layer),
            (std::vector<std::u16string>{u"Background Layer", u"Main Layer", u"Foreground Layer"}));
  EXPECT_FALSE(OptionTexts(OptionSource::FillType).empty());
  EXPECT_TRUE(OptionTexts(OptionSource::None).empty());
  size_t zeroReplaced = 0;
  for (const auto& row : PropertyRows()) zeroReplaced += row.zeroReplaced;
  // Across the whole row table, exactly six rows have zeroReplaced set.
  EXPECT_EQ(zeroReplaced, 6u);
}

}  // namespace
