// The option codes of the library's entry points and the one-time hints.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "foundation/settings_keys.h"

namespace mendrix {

enum OptionCode : int {
  ScreenSaverConfiguration = 1,
  StandaloneHost = 999,
  About = 1000,
  Hint = 1010,
  PlayerSettings = 1100,
  ActiveSlots = 1102,
  Quality = 1103,
  EcoMode = 1104,
  SetupWizard = 2000,
  UpgradeWizard = 2001,
  ImportPackage = 2002,
  OpenWebAddress = 3000,
};

// The settings section that holds the "do not show again" marks of the hints.
inline constexpr const auto& kHintsSection = nsTolvar::settings_keys::kHints;

// Hint ids (string ids of the library's table) that the programs send.
enum HintId : int {
  HintFullScreenPreview = 49000,
  HintKeepInTouch = 49002,
  HintWelcome = 49003,
  HintScreenSaverTest = 49200,
  HintScreenSaverSettings = 49201,
  HintSubsetMaterial = 49300,
  HintMaterialMechanic = 49301,
  HintMovieSettings = 49400,
  HintTemplateDownload = 49500,
};

// The value name of a hint's mark: its id in lower-case hexadecimal ("bf6b").
std::u16string HintValueName(int hintId);

// Reads the decimal option code of a launcher's command line: optional white
// space and sign, then digits. False for no digits, 0, and numbers that do not
// fit a 32-bit code (they are refused rather than wrapped into another code).
bool ParseOptionCodeText(std::string_view text, int* code);

}  // namespace mendrix
