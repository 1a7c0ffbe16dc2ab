/*
 * Builds and reads check-box list models from value name tables. FillValueList adds table rows as
 * items, each tagged with the caller's tag, masks and exact/bits mode. CheckValueListItems ticks
 * items that match a stored value. GetCheckedValueFlags ORs the ticked items with one tag back
 * into a 64-bit value. The tag lets several tables share one list.
 */
#include "scene_model/value_list_model.h"

#include <algorithm>

namespace scene_model {

void FillValueList(const ValueNameEntry* table, ValueListModel& list, const char16_t* groupHeader, uint32_t mask1,
                   uint32_t mask2, bool bits, uint8_t tag, bool noDuplicates) {
  int group = -1;
  if (groupHeader) {
    list.groupView = true;
    list.groups.emplace_back(groupHeader);
    group = static_cast<int>(list.groups.size()) - 1;
  }
  for (const ValueNameEntry* row = table; row->name; ++row) {
    // The masks filter rows only when there is a header. For example, mask1 0x40000 with mask2 0
    // keeps only "Accelerate Up" of the motion table.
    if (groupHeader && (row->word1 & mask1) == 0 && (row->word2 & mask2) == 0) continue;
    // The duplicate test scans every item added so far, in this call or an earlier one.
    if (noDuplicates && std::any_of(list.items.begin(), list.items.end(),
                                    [&](const ValueListItem& item) { return item.name == row->name; })) {
      continue;
    }
    ValueListItem item;
    item.name = row->name;
    item.group = group;
    item.record = {row->word1, row->word2, tag, mask1, mask2, static_cast<uint8_t>(bits ? 0 : 1), 0};
    list.items.push_back(std::move(item));
  }
}

void CheckValueListItems(ValueListModel& list, uint32_t word1, uint32_t word2, bool bits, uint8_t tag) {
  // Without this early return, exact mode would tick rows whose words are both 0, such as "None".
  if (word1 == 0 && word2 == 0) return;
  for (ValueListItem& item : list.items) {
    if (item.record.tag != tag) continue;
    const bool match = bits ? ((item.record.word1 & word1) != 0 || (item.record.word2 & word2) != 0)
                            : (item.record.word1 == word1 && item.record.word2 == word2);
    if (match) item.checked = true;
  }
}

uint64_t GetCheckedValueFlags(const ValueListModel& list, uint8_t tag) {
  uint64_t flags = 0;
  for (const ValueListItem& item : list.items) {
    if (item.checked && item.record.tag == tag) {
      // For example, word1 0x4 with word2 0x8 gives 0x0000000800000004.
      flags |= static_cast<uint64_t>(item.record.word1) | (static_cast<uint64_t>(item.record.word2) << 32);
    }
  }
  return flags;
}

int FindGravityListItem(const ValueListModel& list) {
  for (size_t i = 0; i < list.items.size(); ++i) {
    const ValueListItemRecord& r = list.items[i].record;
    // These are the words of the motion table's "Fixed Gravity" row, and the item must carry tag
    // 0.
    if (r.word1 == 0x40000000u && r.word2 == 0 && r.tag == 0) return static_cast<int>(i);
  }
  return -1;
}

}  // namespace scene_model
