// The one reading of the player's screen-saver settings ("AcDelay",
// "BatteryDelay", "BatteryLowSlow", the quality values and the display
// capabilities), shared by the player and the options library's dialogs so both
// see the same value: a REG_DWORD under the current user's plain settings key.
// An absent or unreadable value, or one of another type, counts as absent.
#pragma once

#include <cstdint>

namespace nsTolvar {
class ProductInfo;
}

namespace mendrix {

uint32_t ReadScreenSaverSetting(const nsTolvar::ProductInfo& info, const char16_t* section, const char16_t* name,
                                uint32_t fallback);

}  // namespace mendrix
