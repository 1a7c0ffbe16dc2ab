#include "scene_model/value_list_model.h"

#include <gtest/gtest.h>

using namespace scene_model;
using namespace value_names;

TEST(ValueListModel, GroupsFilterByMaskAndChecksRoundTrip) {
  ValueListModel list;
  // The intro motions in two groups, as the effect page shows them: X/Y words, then Z words.
  FillValueList(kMotion, list, u"Left/Right/Up/Down", 0xFFFFFFFF, 0, true, 0, false);
  const size_t firstGroup = list.items.size();
  FillValueList(kMotion, list, u"Nearer/Further", 0, 0xFFFFFFFF, true, 0, false);
  ASSERT_TRUE(list.groupView);
  ASSERT_EQ(list.groups.size(), 2u);
  EXPECT_EQ(firstGroup, 22u);
  EXPECT_EQ(list.items.size(), 30u);
  EXPECT_EQ(list.items.back().group, 1);
  EXPECT_EQ(list.items.front().record.exact, 0);

  const int gravity = FindGravityListItem(list);
  ASSERT_GE(gravity, 0);
  EXPECT_EQ(list.items[gravity].name, u"Fixed Gravity");

  CheckValueListItems(list, 0x40001, 0x4, true, 0);
  CheckValueListItems(list, 0, 0, true, 0);  // a zero pair checks nothing
  CheckValueListItems(list, 0x2, 0, true, 1);  // another tag: untouched
  EXPECT_EQ(GetCheckedValueFlags(list, 0), 0x4'0004'0001ull);
  EXPECT_EQ(GetCheckedValueFlags(list, 1), 0u);
  list.items.clear();
  EXPECT_EQ(FindGravityListItem(list), -1);
}

TEST(ValueListModel, ExactItemsAndDuplicates) {
  ValueListModel list;
  FillValueList(kOutroScroll, list, nullptr, 0, 0, false, 3, true);
  EXPECT_FALSE(list.groupView);
  ASSERT_EQ(list.items.size(), 4u);  // the three "Vertical Scroll Down/Up" rows show once each
  EXPECT_EQ(list.items[2].name, u"Vertical Scroll Down");
  EXPECT_EQ(list.items[2].record.exact, 1);
  CheckValueListItems(list, 0x10000, 0, false, 3);
  EXPECT_TRUE(list.items[2].checked);
  EXPECT_FALSE(list.items[3].checked);
}
