// The rows of the player settings' slot list: six screen-saver slots with their
// document titles and active flags, and the flags that OK writes back.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/hresult.h"
#include "scene_model/screen_saver_slots.h"

namespace nsTolvar {
class ProductInfo;
}

namespace mendrix {

inline constexpr uint32_t kCommonSlotData = 0x1000000;

struct SlotRow {
  std::u16string label;  // "Slot 1" .. "Global Slot 3"
  std::u16string title;  // the document's title, "Unused" when there is none
  uint32_t itemData = 0;  // n for a user slot, 0x1000000 + n for a common one
  bool checked = true;
  bool checkedWhenRead = true;  // what the settings said when the rows were read
  bool missing = false;  // no document: the title is drawn grey
};

// Six rows: user 1..3, then common 1..3. A slot counts as active unless its flag
// is a REG_DWORD equal to 0, exactly as the player decides.
std::vector<SlotRow> ReadSlotRows(const nsTolvar::ProductInfo& info);

struct SlotRef {
  scene_model::SlotScope scope;
  int n;
};
// The slot an item's data names; none for data whose scope bits are neither 0 nor 1.
std::optional<SlotRef> SlotFromItemData(uint32_t data);

// Writes the flag (1 ticked, 0 not) of every row the user changed since it was
// read, from the last row to the first: another dialog's changes to the other
// slots in the meantime stay. The first failure, once every write was tried.
HRESULT WriteSlotFlags(const nsTolvar::ProductInfo& info, const std::vector<SlotRow>& rows);

// Widths of the "Active" and "Title" columns for a list of that client width.
struct SlotColumns {
  int active;
  int title;
};
SlotColumns SlotColumnWidths(int clientWidth, int scrollBarWidth);

// The title a slot document gives, or "" when it is missing or unreadable.
std::u16string ReadDocumentTitle(const std::u16string& path, bool* exists, bool* loaded);

}  // namespace mendrix
