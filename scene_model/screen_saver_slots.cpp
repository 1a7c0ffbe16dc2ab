#include "scene_model/screen_saver_slots.h"

#include <sys/stat.h>

#include "foundation/paths.h"
#include "foundation/product_info.h"
#include "foundation/settings.h"
#include "platform/core/folders.h"
#include "platform/core/text.h"

namespace scene_model {

using nsTolvar::ProductInfo;

std::u16string ScreenSaverSlotFolder(const ProductInfo& info, SlotScope scope) {
  const std::string base = scope == SlotScope::User ? platform::DataHome() : platform::CommonDataFolder();
  std::u16string folder = platform::Utf8ToUtf16(base);
  nsTolvar::NormalizePath(folder, 0xFFFF);
  folder += info.RelativeDataPath();
  nsTolvar::NormalizePath(folder, 0xFFFF);
  // The user's slots are private whichever program makes the folder (a fresh
  // account may not have its data folder yet). The all-users folder belongs to
  // the installer: nothing here writes into it, so it is never made here (a
  // player run by root would leave a machine-wide folder behind). A folder
  // that is missing or cannot be made only means its slots are not in use.
  if (scope == SlotScope::User) platform::EnsureFolder(platform::Utf16ToUtf8(folder), 0700, true);
  return folder;
}

std::u16string ScreenSaverSlotPath(const std::u16string& slotFolder, int n) {
  return slotFolder + u"ScreenSaver" + platform::ToU16(n) + u".pmdli";
}

std::u16string ScreenSaverSlotTitle(bool loaded, const std::u16string& documentTitle) {
  if (!loaded) return kSlotUnusedTitle;
  return documentTitle.empty() ? std::u16string(kSlotUntitledTitle) : documentTitle;
}

std::u16string ScreenSaverSlotFlagName(SlotScope scope, int n) {
  std::u16string digits = platform::ToU16(n);
  while (digits.size() < 3) digits.insert(0, 1, u'0');
  return (scope == SlotScope::User ? u"Slot-U" : u"Slot-G") + digits;
}

bool IsScreenSaverSlotActive(const ProductInfo& info, SlotScope scope, int n) {
  DWORD flag = 1;
  const std::u16string maker = info.RegistryMakerName();
  const std::u16string product = info.RegistryProductName();
  const std::u16string name = ScreenSaverSlotFlagName(scope, n);
  const HRESULT hr = nsTolvar::ReadSettingDword(HKEY_CURRENT_USER, false, maker.c_str(), product.c_str(),
                                                kScreenSaverActiveSection, name.c_str(), &flag);
  return !(hr == S_OK && flag == 0);
}

HRESULT CountScreenSaverSlots(const ProductInfo& info, uint32_t* active, bool includeCommon, uint32_t* inactive,
                              std::vector<std::u16string>* activePaths) {
  *active = 0;
  *inactive = 0;
  return HrGuard([&] {
    for (SlotScope scope : {SlotScope::User, SlotScope::Common}) {
      if (scope == SlotScope::Common && !includeCommon) break;
      const std::u16string folder = ScreenSaverSlotFolder(info, scope);
      for (int n = 1; n <= kScreenSaverSlotCount; ++n) {
        const std::u16string path = ScreenSaverSlotPath(folder, n);
        struct stat st{};
        if (::stat(platform::Utf16ToUtf8(path).c_str(), &st) != 0) continue;
        if (IsScreenSaverSlotActive(info, scope, n)) {
          ++*active;
          if (activePaths) activePaths->push_back(path);
        } else {
          ++*inactive;
        }
      }
    }
  });
}

}  // namespace scene_model
