#include "options_library/player_settings.h"

#include "foundation/product_info.h"
#include "foundation/settings.h"
#include "foundation/settings_keys.h"
#include "options_library/message_format.h"
#include "options_library/screen_saver_settings.h"
#include "platform/core/resources.h"
#include "platform/core/text.h"

namespace keys = nsTolvar::settings_keys;

namespace mendrix {

namespace {

// The player reads these values with the same function, so the dialog shows what plays.
DWORD ReadDword(const nsTolvar::ProductInfo& info, const char16_t* section, const char16_t* name, DWORD fallback) {
  return ReadScreenSaverSetting(info, section, name, fallback);
}

void WriteDword(const nsTolvar::ProductInfo& info, const char16_t* name, DWORD value) {
  const std::u16string maker = info.RegistryMakerName();
  const std::u16string product = info.RegistryProductName();
  nsTolvar::WriteSettingDword(HKEY_CURRENT_USER, maker.c_str(), product.c_str(), kScreenSaverSection, name, value);
}

std::u16string Text(uint32_t id) { return platform::LoadString(id).value_or(u""); }

}  // namespace

QualityValues ReadQualityValues(const nsTolvar::ProductInfo& info) {
  QualityValues v;
  v.resolution = ReadDword(info, kScreenSaverSection, keys::kQualityResolution, 5);
  v.multiplier = ReadDword(info, kScreenSaverSection, keys::kQualityMultiplier, 5);
  v.samplesFullScreen = ReadDword(info, kScreenSaverSection, keys::kSamplesFullScreen, 4);
  v.samplesWindowed = ReadDword(info, kScreenSaverSection, keys::kSamplesWindowed, 4);
  for (uint32_t* level : {&v.resolution, &v.multiplier}) {
    if (*level > 10) *level = 10;
  }
  for (uint32_t* count : {&v.samplesFullScreen, &v.samplesWindowed}) {
    if (*count > 15) *count = 16;
  }
  v.maskFullScreen = ReadDword(info, kSettingsSection, keys::kSampleTypesFullScreen, kMaskNotRecorded);
  v.maskWindowed = ReadDword(info, kSettingsSection, keys::kSampleTypesWindowed, kMaskNotRecorded);
  return v;
}

SmoothingChoices SmoothingChoicesFor(uint32_t mask, uint32_t storedCount) {
  SmoothingChoices c;
  c.entries.push_back({Text(40002), 0});
  if (mask == kMaskNotRecorded) {
    c.maskNotRecorded = true;
    if (storedCount != 0) c.entries.push_back({u"try " + platform::ToU16(storedCount) + u"x", storedCount});
  } else {
    for (uint32_t i = 2; i <= 15; ++i) {
      if (mask & (1u << (i - 1))) c.entries.push_back({u" " + platform::ToU16(i) + u"x", i});
    }
  }
  for (size_t i = 0; i < c.entries.size(); ++i) {
    if (c.entries[i].data == storedCount) {
      c.selected = static_cast<int>(i);
      break;
    }
  }
  return c;
}

int DefaultSmoothingSelection(const SmoothingChoices& choices) {
  for (int want = 4; want >= 0; --want) {
    for (size_t i = 0; i < choices.entries.size(); ++i) {
      if (choices.entries[i].data == static_cast<uint32_t>(want)) return static_cast<int>(i);
    }
  }
  return -1;
}

std::u16string SmoothingMessage(const SmoothingChoices& fullScreen, const SmoothingChoices& windowed) {
  if (fullScreen.maskNotRecorded || windowed.maskNotRecorded) return Text(41002);
  if (fullScreen.entries.size() > 1 || windowed.entries.size() > 1) return Text(41001);
  return {};
}

uint32_t SmoothingToStore(const SmoothingChoices& choices, int selected, uint32_t storedCount) {
  if (selected >= 0 && static_cast<size_t>(selected) < choices.entries.size()) return choices.entries[selected].data;
  return storedCount;
}

uint32_t ClampLevel(int64_t level) { return static_cast<uint32_t>(level < 0 ? 0 : level > 10 ? 10 : level); }

void WriteQualityValues(const nsTolvar::ProductInfo& info, uint32_t resolution, uint32_t multiplier,
                        uint32_t samplesFullScreen, uint32_t samplesWindowed) {
  WriteDword(info, keys::kQualityResolution, ClampLevel(resolution));
  WriteDword(info, keys::kQualityMultiplier, ClampLevel(multiplier));
  WriteDword(info, keys::kSamplesFullScreen, samplesFullScreen);
  WriteDword(info, keys::kSamplesWindowed, samplesWindowed);
}

int ClampRedrawTime(int64_t milliseconds) {
  return static_cast<int>(milliseconds < 5 ? 5 : milliseconds > 1000 ? 1000 : milliseconds);
}

EcoValues ReadEcoValues(const nsTolvar::ProductInfo& info) {
  EcoValues v;
  const DWORD mains = ReadDword(info, kScreenSaverSection, keys::kMainsDelay, 0);
  v.mainsOn = mains != 0;
  v.mainsTime = mains == 0 ? kDefaultRedrawTime : ClampRedrawTime(mains);
  const DWORD battery = ReadDword(info, kScreenSaverSection, keys::kBatteryDelay, 0);
  v.batteryOn = battery != 0;
  v.batteryTime = battery == 0 ? kDefaultRedrawTime : ClampRedrawTime(battery);
  v.lowBatterySlow = ReadDword(info, kScreenSaverSection, keys::kBatteryLowSlow, 0) != 0;
  return v;
}

std::u16string RateLabel(bool on, int milliseconds) {
  if (!on) return Text(40000);
  return FormatString(41000, {platform::ToU16(1000 / ClampRedrawTime(milliseconds))});
}

int SpinRedrawTime(int milliseconds, int delta) { return ClampRedrawTime(static_cast<int64_t>(milliseconds) - delta); }

bool ParseRedrawTime(std::u16string_view text, int* milliseconds) {
  size_t used = 0;
  const long value = platform::ParseLong(text, &used, 10);
  size_t end = used;
  while (end < text.size() && (text[end] == u' ' || text[end] == u'\t')) ++end;
  if (used == 0 || end != text.size() || value < -32768 || value > 32767) return false;
  *milliseconds = static_cast<int>(value);
  return true;
}

std::u16string RedrawTimeRefusal(std::u16string_view text) {
  size_t first = text.find_first_not_of(u" \t");
  if (first != std::u16string_view::npos && (text[first] == u'-' || text[first] == u'+')) ++first;
  const size_t last = text.find_last_not_of(u" \t");
  bool number = first != std::u16string_view::npos && last != std::u16string_view::npos && first <= last;
  for (size_t i = first; number && i <= last; ++i) number = text[i] >= u'0' && text[i] <= u'9';
  if (!number) return u"Enter an integer.";
  return u"Enter an integer between 5 and 1000.";
}

EcoValues DefaultEcoValues() { return EcoValues{}; }

void WriteEcoValues(const nsTolvar::ProductInfo& info, const EcoValues& v) {
  WriteDword(info, keys::kMainsDelay, v.mainsOn ? static_cast<DWORD>(ClampRedrawTime(v.mainsTime)) : 0);
  WriteDword(info, keys::kBatteryDelay, v.batteryOn ? static_cast<DWORD>(ClampRedrawTime(v.batteryTime)) : 0);
  WriteDword(info, keys::kBatteryLowSlow, v.lowBatterySlow ? 1 : 0);
}

}  // namespace mendrix
