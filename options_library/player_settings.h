// The player's quality and eco-mode settings as the two dialogs read, limit,
// show and store them. Every decision is here; the dialogs only show it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/settings_keys.h"

namespace nsTolvar {
class ProductInfo;
}

namespace mendrix {

inline constexpr const auto& kScreenSaverSection = nsTolvar::settings_keys::kScreenSaver;
inline constexpr const auto& kSettingsSection = nsTolvar::settings_keys::kSettings;
inline constexpr uint32_t kMaskNotRecorded = 0xFFFFFFFFu;

// ---- Quality ----

struct QualityValues {
  uint32_t resolution = 5;
  uint32_t multiplier = 5;
  uint32_t samplesFullScreen = 4;
  uint32_t samplesWindowed = 4;
  uint32_t maskFullScreen = kMaskNotRecorded;
  uint32_t maskWindowed = kMaskNotRecorded;
};

// Reads the values with their defaults; levels above 10 become 10, sample counts
// above 15 become 16. Values of another type than REG_DWORD keep the default.
QualityValues ReadQualityValues(const nsTolvar::ProductInfo& info);

struct ComboEntry {
  std::u16string text;
  uint32_t data;
};
struct SmoothingChoices {
  std::vector<ComboEntry> entries;
  int selected = -1;          // -1: nothing selected
  bool maskNotRecorded = false;
};
// "Off", then either "try Nx" (mask not yet recorded) or " Nx" for every count
// 2..15 whose bit is set; the entry of the stored count is selected.
SmoothingChoices SmoothingChoicesFor(uint32_t mask, uint32_t storedCount);
// Reset to defaults: the entry of the largest count from 4 down to 0 that exists.
int DefaultSmoothingSelection(const SmoothingChoices& choices);
// The message under the lists.
std::u16string SmoothingMessage(const SmoothingChoices& fullScreen, const SmoothingChoices& windowed);
// The count OK stores: the selected entry's, or the stored count when nothing is selected.
uint32_t SmoothingToStore(const SmoothingChoices& choices, int selected, uint32_t storedCount);
uint32_t ClampLevel(int64_t level);  // 0 .. 10

void WriteQualityValues(const nsTolvar::ProductInfo& info, uint32_t resolution, uint32_t multiplier,
                        uint32_t samplesFullScreen, uint32_t samplesWindowed);

// ---- Eco mode ----

inline constexpr int kDefaultRedrawTime = 33;

struct EcoValues {
  bool mainsOn = false;
  int mainsTime = kDefaultRedrawTime;
  bool batteryOn = false;
  int batteryTime = kDefaultRedrawTime;
  bool lowBatterySlow = false;
};

EcoValues ReadEcoValues(const nsTolvar::ProductInfo& info);
// 5 .. 1000 ms.
int ClampRedrawTime(int64_t milliseconds);
// "Maximum" when off, else "<1000 / t> Hertz" with t limited to 5 .. 1000.
std::u16string RateLabel(bool on, int milliseconds);
// The time after a spin arrow: the up arrow (negative delta) lengthens it.
int SpinRedrawTime(int milliseconds, int delta);
// Reads a typed time: false for text that is not a 16-bit integer.
bool ParseRedrawTime(std::u16string_view text, int* milliseconds);
// Why a typed time was refused: "Enter an integer." for text that is no number,
// the allowed range for a number too large to keep.
std::u16string RedrawTimeRefusal(std::u16string_view text);
EcoValues DefaultEcoValues();
void WriteEcoValues(const nsTolvar::ProductInfo& info, const EcoValues& values);

}  // namespace mendrix
