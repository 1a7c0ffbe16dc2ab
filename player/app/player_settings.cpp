/*
 * Reads the player's values from the current user's settings store: raw and string reads of one
 * named value, and the screen-saver settings read and clamped into the app and runtime states.
 * Each read opens and closes its own key, so any of them may fail alone.
 */
#include "player/app/player_settings.h"

#include <cstring>
#include <vector>

#include "foundation/product_info.h"
#include "foundation/settings.h"
#include "foundation/settings_keys.h"
#include "options_library/screen_saver_settings.h"
#include "platform/registry/registry.h"
#include "player/app/player_app_state.h"
#include "player/runtime/base/player_state.h"

using namespace player::runtime;

namespace player::app {

namespace keys = nsTolvar::settings_keys;
using mendrix::ReadScreenSaverSetting;

namespace {

// Opens the current user's plain settings key of `section` for reading.
class SettingsKey {
 public:
  // result_ holds E_INVALIDARG when no key path can be built, else the open's Win32 code as an
  // HRESULT; key_ stays null on any failure, so the destructor closes only a key that was opened.
  SettingsKey(const nsTolvar::ProductInfo& info, const char16_t* section) {
    std::u16string path;
    const std::u16string maker = info.RegistryMakerName(), product = info.RegistryProductName();
    if (!nsTolvar::BuildSettingsKeyPath(false, maker.c_str(), product.c_str(), section, path)) {
      result_ = E_INVALIDARG;
      return;
    }
    result_ = HRESULT_FROM_WIN32(static_cast<uint32_t>(RegOpenKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, KEY_READ, &key_)));
  }
  ~SettingsKey() {
    if (key_) RegCloseKey(key_);
  }
  // Copies are deleted because two owners would close the same key twice.
  SettingsKey(const SettingsKey&) = delete;
  SettingsKey& operator=(const SettingsKey&) = delete;

  HRESULT result() const { return result_; }
  HKEY get() const { return key_; }

 private:
  HKEY key_ = nullptr;
  HRESULT result_ = E_FAIL;
};

}  // namespace

HRESULT ReadSettingRaw32(const nsTolvar::ProductInfo& info, const char16_t* section, const char16_t* name,
                         uint32_t* value) {
  if (!value) return E_POINTER;
  SettingsKey key(info, section);
  if (FAILED(key.result())) return key.result();
  uint8_t bytes[4];
  // The buffer starts as the caller's value, so a value shorter than 4 bytes replaces only its
  // leading bytes and the rest stay; nothing is copied back on failure.
  std::memcpy(bytes, value, 4);
  DWORD size = sizeof bytes;
  const LONG err = RegQueryValueExW(key.get(), name, nullptr, nullptr, bytes, &size);
  if (err != 0) return HRESULT_FROM_WIN32(static_cast<uint32_t>(err));
  std::memcpy(value, bytes, 4);
  return S_OK;
}

HRESULT ReadSettingText(const nsTolvar::ProductInfo& info, const char16_t* section, const char16_t* name,
                        std::u16string* value) {
  if (!value) return E_POINTER;
  SettingsKey key(info, section);
  if (FAILED(key.result())) return key.result();
  DWORD type = REG_NONE, size = 0;
  // The first query, with no buffer, gives the type and byte size; the second reads into a buffer
  // of that size.
  LONG err = RegQueryValueExW(key.get(), name, nullptr, &type, nullptr, &size);
  if (err != 0) return HRESULT_FROM_WIN32(static_cast<uint32_t>(err));
  if (type != REG_SZ && type != REG_EXPAND_SZ) return TYPE_E_TYPEMISMATCH;
  // An odd last byte is dropped by size / 2. The string keeps its own terminator after size(), so
  // the length count below stops at the data's end when none was stored.
  std::u16string text(size / 2, u'\0');
  std::vector<uint8_t> bytes(size);
  err = RegQueryValueExW(key.get(), name, nullptr, &type, bytes.data(), &size);
  if (err != 0) return HRESULT_FROM_WIN32(static_cast<uint32_t>(err));
  std::memcpy(text.data(), bytes.data(), (size / 2) * 2);
  text.resize(std::char_traits<char16_t>::length(text.c_str()));  // up to the first terminator
  *value = std::move(text);
  return S_OK;
}

HRESULT ReadBatteryLowSlow(const nsTolvar::ProductInfo& info, PlayerAppState& app) {
  const std::u16string maker = info.RegistryMakerName(), product = info.RegistryProductName();
  DWORD value = 0;
  const HRESULT hr = nsTolvar::ReadSettingDword(HKEY_CURRENT_USER, false, maker.c_str(), product.c_str(),
                                                kScreenSaverSection, keys::kBatteryLowSlow, &value);
  // Only S_OK stores the value.
  if (hr == S_OK) app.batteryLowSlow = value;
  return hr;
}

int FrameIntervalFromDelay(uint32_t delay) {
  // The delay is read as signed 32 bits and widened before 4 is taken off: 20 gives 16, 0 and
  // 0xFFFFFFFF give 0, 5000 gives 1000.
  const int64_t interval = static_cast<int64_t>(static_cast<int32_t>(delay)) - 4;
  return static_cast<int>(interval < 0 ? 0 : interval > 1000 ? 1000 : interval);
}

uint32_t ClampQuality(uint32_t value) { return value > 10 ? 10 : value; }

uint32_t ClampMultiSampleType(uint32_t value) { return value >= 16 ? 16 : value; }

// The options library's dialogs read these values with the same function: what
// they show is what plays, and a value of another type is absent for both.
void ReadScreenSaverSettings(const nsTolvar::ProductInfo& info, PlayerAppState& app, PlayerState& runtime) {
  // Both delays default to 0, which clamps to interval 0 (no pacing); a failure of
  // ReadBatteryLowSlow is ignored, so the earlier value stays.
  app.acInterval = FrameIntervalFromDelay(ReadScreenSaverSetting(info, kScreenSaverSection, keys::kMainsDelay, 0));
  app.batteryInterval =
      FrameIntervalFromDelay(ReadScreenSaverSetting(info, kScreenSaverSection, keys::kBatteryDelay, 0));
  ReadBatteryLowSlow(info, app);
  // Quality values default to 5 and are capped at 10.
  runtime.QualityResolution =
      static_cast<int>(ClampQuality(ReadScreenSaverSetting(info, kScreenSaverSection, keys::kQualityResolution, 5)));
  runtime.QualityMultiplier =
      static_cast<int>(ClampQuality(ReadScreenSaverSetting(info, kScreenSaverSection, keys::kQualityMultiplier, 5)));
}

void ReadMultiSampleType(const nsTolvar::ProductInfo& info, PlayerAppState& app) {
  // The key depends on app.windowed, so the command line must be parsed before this runs.
  app.multiSampleType = ClampMultiSampleType(ReadScreenSaverSetting(
      info, kScreenSaverSection, app.windowed ? keys::kSamplesWindowed : keys::kSamplesFullScreen, 4));
}

}  // namespace player::app
