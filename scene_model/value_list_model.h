// What the studio's value lists, property-grid options and percentage combos
// show, kept free of any window toolkit: the studio's widgets mirror these
// models row for row.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "scene_model/value_names.h"

namespace scene_model {

// The record each list item owns: the row's words, the caller's tag and masks,
// and whether the row is an exact value rather than a set of bits.
struct ValueListItemRecord {
  uint32_t word1 = 0;
  uint32_t word2 = 0;
  uint8_t tag = 0;
  uint32_t mask1 = 0;
  uint32_t mask2 = 0;
  uint8_t exact = 0;
  uint8_t reserved = 0;
};

struct ValueListItem {
  std::u16string name;
  int group = -1;  // index into ValueListModel::groups, -1 without group view
  bool checked = false;
  ValueListItemRecord record;
};

// A list with check boxes, optionally in groups.
struct ValueListModel {
  bool groupView = false;
  std::vector<std::u16string> groups;
  std::vector<ValueListItem> items;
};

// With a header: switches group view on, adds a group, and adds only the rows
// sharing a bit with (mask1, mask2); without one every row. noDuplicates skips
// a row whose name is already an item.
void FillValueList(const ValueNameEntry* table, ValueListModel& list, const char16_t* groupHeader, uint32_t mask1,
                   uint32_t mask2, bool bits, uint8_t tag, bool noDuplicates);
// Checks the items with `tag` that share a bit with (bits) or equal (not bits)
// the pair; nothing for a zero pair. Never unchecks.
void CheckValueListItems(ValueListModel& list, uint32_t word1, uint32_t word2, bool bits, uint8_t tag);
// The OR of the words of every checked item with `tag`, word 1 in the low half.
uint64_t GetCheckedValueFlags(const ValueListModel& list, uint8_t tag);
// The index of the "Fixed Gravity" item (word 1 0x40000000, word 2 0, tag 0), or -1.
int FindGravityListItem(const ValueListModel& list);

}  // namespace scene_model
