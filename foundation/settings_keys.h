// Where the programs keep their settings: the maker and product words of
// Software\<maker>\<product>\<section> and the sections and value names that
// one program writes and another reads, named here once so that the writer and
// the reader cannot drift apart. The movie job's names are in
// movie_job_names.h.
#pragma once

#include "platform/core/folders.h"

namespace nsTolvar::settings_keys {

inline constexpr const char16_t* kMaker = platform::kMakerWord;
inline constexpr const char16_t* kProduct = platform::kProductWord;

// ---- Sections below Software\<maker>\<product> ----

// The player's display findings and shared switches.
inline constexpr char16_t kSettings[] = u"Settings";
// The screen saver's options: written by the options library, read by the player.
inline constexpr char16_t kScreenSaver[] = u"Settings\\ScreenSaver";
// The "do not show again" marks of the hints.
inline constexpr char16_t kHints[] = u"Hints";
// The player's download cache: addresses and expiry times.
inline constexpr char16_t kDownloads[] = u"Downloads";
// The upgrade state of the current user.
inline constexpr char16_t kService[] = u"Service";
// The studio's own keys.
inline constexpr char16_t kStudioSettings[] = u"Studio\\Settings";
inline constexpr char16_t kStudioWorkspace[] = u"Studio\\Workspace";
inline constexpr char16_t kStudioRecentFiles[] = u"Studio\\Recent File List";

// ---- Values of kScreenSaver (DWORD) ----

inline constexpr char16_t kQualityResolution[] = u"QualityResolution";  // 0..10
inline constexpr char16_t kQualityMultiplier[] = u"QualityMultiplier";  // 0..10
inline constexpr char16_t kSamplesFullScreen[] = u"QualityMultiSampleTypeFS";
inline constexpr char16_t kSamplesWindowed[] = u"QualityMultiSampleTypeW";
inline constexpr char16_t kMainsDelay[] = u"AcDelay";  // milliseconds per frame, 0 for no limit
inline constexpr char16_t kBatteryDelay[] = u"BatteryDelay";
inline constexpr char16_t kBatteryLowSlow[] = u"BatteryLowSlow";  // 0 or 1

// ---- Values of kSettings the player records (DWORD) ----

// Bit t-1 for each multisample type t the display offers.
inline constexpr char16_t kSampleTypesFullScreen[] = u"D3DCAP-MultiSampleTypesFS";
inline constexpr char16_t kSampleTypesWindowed[] = u"D3DCAP-MultiSampleTypesW";
// The display format those were found for.
inline constexpr char16_t kFormatFullScreen[] = u"D3DCAP-FormatFS";
inline constexpr char16_t kFormatWindowed[] = u"D3DCAP-FormatW";

}  // namespace nsTolvar::settings_keys
