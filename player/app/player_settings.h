// The player's reads of the settings store: the screen-saver settings that
// start-up turns into its pacing and quality values (REG_DWORD only, through
// the reader the options library's dialogs use too), and the untyped reads of
// the movie job. Each value is read on its own; a missing key or value leaves
// the caller's default.
#pragma once

#include <cstdint>
#include <string>

#include "foundation/movie_job_names.h"
#include "foundation/settings_keys.h"
#include "platform/core/hresult.h"

namespace player::runtime {
struct PlayerState;
}  // namespace player::runtime

namespace nsTolvar {
class ProductInfo;
}

namespace player::app {

struct PlayerAppState;

inline constexpr const auto& kScreenSaverSection = nsTolvar::settings_keys::kScreenSaver;
inline constexpr const char16_t* kMovieSection = nsTolvar::movie_job::kSection;

// Reads the first 4 bytes of a value under the current user's plain settings
// key, whatever its type. A value of fewer bytes overwrites only those; a
// longer one is refused (ERROR_MORE_DATA) and `value` keeps its content.
HRESULT ReadSettingRaw32(const nsTolvar::ProductInfo& info, const char16_t* section, const char16_t* name,
                         uint32_t* value);
// A string value (REG_SZ or REG_EXPAND_SZ), whole, without its terminator.
HRESULT ReadSettingText(const nsTolvar::ProductInfo& info, const char16_t* section, const char16_t* name,
                        std::u16string* value);

// "BatteryLowSlow": a REG_DWORD only; on any failure the state keeps its value.
HRESULT ReadBatteryLowSlow(const nsTolvar::ProductInfo& info, PlayerAppState& app);

// The clamps of the screen-saver settings, as pure functions.
int FrameIntervalFromDelay(uint32_t delay);     // delay - 4 as signed, then 0..1000
uint32_t ClampQuality(uint32_t value);          // above 10 gives 10
uint32_t ClampMultiSampleType(uint32_t value);  // 16 and above give 16

// "AcDelay", "BatteryDelay", "BatteryLowSlow", "QualityResolution" and
// "QualityMultiplier", in that order, into the app's and the runtime's state.
void ReadScreenSaverSettings(const nsTolvar::ProductInfo& info, PlayerAppState& app, player::runtime::PlayerState& runtime);
// "QualityMultiSampleTypeW" when windowed, else "QualityMultiSampleTypeFS"; default 4.
void ReadMultiSampleType(const nsTolvar::ProductInfo& info, PlayerAppState& app);

}  // namespace player::app
