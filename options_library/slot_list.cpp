#include "options_library/slot_list.h"

#include <unistd.h>

#include "foundation/product_info.h"
#include "foundation/settings.h"
#include "platform/core/file_checks.h"
#include "platform/core/text.h"
#include "scene_model/data_file.h"

using namespace scene_model;

namespace mendrix {

std::u16string ReadDocumentTitle(const std::u16string& path, bool* exists, bool* loaded) {
  const std::string utf8 = platform::Utf16ToUtf8(path);
  *exists = platform::Exists(utf8);
  *loaded = false;
  if (!*exists) return {};
  CdxDataFile document;
  if (FAILED(document.Load(utf8.c_str()))) return {};
  *loaded = true;
  return document.title;
}

std::vector<SlotRow> ReadSlotRows(const nsTolvar::ProductInfo& info) {
  std::vector<SlotRow> rows;
  for (SlotScope scope : {SlotScope::User, SlotScope::Common}) {
    const std::u16string folder = ScreenSaverSlotFolder(info, scope);
    for (int n = 1; n <= kScreenSaverSlotCount; ++n) {
      SlotRow row;
      bool exists = false, loaded = false;
      row.title = ReadDocumentTitle(ScreenSaverSlotPath(folder, n), &exists, &loaded);
      row.missing = !exists;
      // A document without a title shows as a slot without one.
      if (row.title.empty()) row.title = kSlotUnusedTitle;
      row.label = (scope == SlotScope::User ? u"Slot " : u"Global Slot ") + platform::ToU16(n);
      row.itemData = (scope == SlotScope::User ? 0u : kCommonSlotData) + static_cast<uint32_t>(n);
      row.checked = row.checkedWhenRead = IsScreenSaverSlotActive(info, scope, n);
      rows.push_back(std::move(row));
    }
  }
  return rows;
}

std::optional<SlotRef> SlotFromItemData(uint32_t data) {
  const uint32_t scopeBits = data & 0x0F000000u;
  if (scopeBits == 0) return SlotRef{SlotScope::User, static_cast<int>(data)};
  if (scopeBits == kCommonSlotData) return SlotRef{SlotScope::Common, static_cast<int>(data - kCommonSlotData)};
  return std::nullopt;
}

HRESULT WriteSlotFlags(const nsTolvar::ProductInfo& info, const std::vector<SlotRow>& rows) {
  const std::u16string maker = info.RegistryMakerName();
  const std::u16string product = info.RegistryProductName();
  HRESULT first = S_OK;
  for (auto it = rows.rbegin(); it != rows.rend(); ++it) {
    const std::optional<SlotRef> slot = SlotFromItemData(it->itemData);
    if (!slot || it->checked == it->checkedWhenRead) continue;
    const std::u16string name = ScreenSaverSlotFlagName(slot->scope, slot->n);
    const HRESULT hr = nsTolvar::WriteSettingDword(HKEY_CURRENT_USER, maker.c_str(), product.c_str(),
                                                   kScreenSaverActiveSection, name.c_str(), it->checked ? 1 : 0);
    if (FAILED(hr) && SUCCEEDED(first)) first = hr;
  }
  return first;
}

SlotColumns SlotColumnWidths(int clientWidth, int scrollBarWidth) {
  const int width = clientWidth - scrollBarWidth;
  return {width / 3, width / 3 * 2};
}

}  // namespace mendrix
