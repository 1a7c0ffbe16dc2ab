/*
 * Writes display capabilities to the current user's settings store under the product's maker and
 * product names. RecordDisplayCapabilities compares the stored back-buffer format of the windowed
 * or full-screen device with the current one and, only on a difference, writes the sample-type
 * mask and then the format. WriteBackMultiSampleType keeps the obtained multisample type in the
 * app state and stores it for the current display mode.
 */
#include "player/app/display_capabilities.h"

#include "foundation/product_info.h"
#include "foundation/settings.h"
#include "foundation/settings_keys.h"
#include "player/app/player_app_state.h"
#include "player/app/player_settings.h"

namespace player::app {

namespace keys = nsTolvar::settings_keys;

bool RecordDisplayCapabilities(const nsTolvar::ProductInfo& info, bool windowed, uint32_t backBufferFormat,
                               const std::function<uint32_t()>& mask) {
  const char16_t* formatName = windowed ? keys::kFormatWindowed : keys::kFormatFullScreen;
  const char16_t* maskName = windowed ? keys::kSampleTypesWindowed : keys::kSampleTypesFullScreen;
  // A missing value never equals a real format, so the first reset records.
  uint32_t stored = 0xFFFFFFFFu;
  // The read's result is ignored: a failed read leaves the sentinel, so a write follows.
  ReadSettingRaw32(info, kSettingsSection, formatName, &stored);
  if (stored == backBufferFormat) return false;
  const std::u16string maker = info.RegistryMakerName(), product = info.RegistryProductName();
  // The mask is written before the format; without a mask callback 0 is stored.
  nsTolvar::WriteSettingDword(HKEY_CURRENT_USER, maker.c_str(), product.c_str(), kSettingsSection, maskName,
                              mask ? mask() : 0);
  nsTolvar::WriteSettingDword(HKEY_CURRENT_USER, maker.c_str(), product.c_str(), kSettingsSection, formatName,
                              backBufferFormat);
  return true;
}

void WriteBackMultiSampleType(const nsTolvar::ProductInfo& info, PlayerAppState& app, uint32_t obtained) {
  // An unchanged type writes nothing.
  if (obtained == app.multiSampleType) return;
  app.multiSampleType = obtained;
  const std::u16string maker = info.RegistryMakerName(), product = info.RegistryProductName();
  nsTolvar::WriteSettingDword(HKEY_CURRENT_USER, maker.c_str(), product.c_str(), kScreenSaverSection,
                              app.windowed ? keys::kSamplesWindowed : keys::kSamplesFullScreen, obtained);
}

}  // namespace player::app
