#include "player/runtime/player_state.h"

#include "foundation/settings.h"

PlayerState& Player() {
  static PlayerState state;
  return state;
}

namespace {

int ReadQuality(const char16_t* maker, const char16_t* product, const char16_t* name) {
  DWORD value = 0;
  if (FAILED(nsTolvar::ReadSettingDword(HKEY_CURRENT_USER, false, maker, product, u"Settings\\ScreenSaver", name,
                                        &value))) {
    return kDefaultQuality;
  }
  return value > DWORD(kMaxQuality) ? kMaxQuality : int(value);
}

}  // namespace

void LoadQualitySettings(PlayerState& state, const char16_t* maker, const char16_t* product) {
  state.QualityResolution = ReadQuality(maker, product, u"QualityResolution");
  state.QualityMultiplier = ReadQuality(maker, product, u"QualityMultiplier");
}
