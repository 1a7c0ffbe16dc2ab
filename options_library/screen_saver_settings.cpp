#include "options_library/screen_saver_settings.h"

#include <string>

#include "foundation/product_info.h"
#include "foundation/settings.h"

namespace mendrix {

uint32_t ReadScreenSaverSetting(const nsTolvar::ProductInfo& info, const char16_t* section, const char16_t* name,
                                uint32_t fallback) {
  const std::u16string maker = info.RegistryMakerName();
  const std::u16string product = info.RegistryProductName();
  DWORD value = fallback;
  if (nsTolvar::ReadSettingDword(HKEY_CURRENT_USER, false, maker.c_str(), product.c_str(), section, name, &value) !=
      S_OK) {
    return fallback;
  }
  return value;
}

}  // namespace mendrix
