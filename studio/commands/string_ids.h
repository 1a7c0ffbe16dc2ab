// The studio's string ids that the shell and the document core load by number
// (resources/studio/strings.txt), named once as the commands are in
// command_ids.h. Strings that belong to one component keep their names there
// (the template chooser's, the editing view's, the document core's messages).
#pragma once

#include <cstdint>

namespace studio::commands::str {

inline constexpr uint32_t kCopyOf = 990;             // "Copy of " before a copied object's name
inline constexpr uint32_t kWizardOk = 994;           // the wizards' finish button
inline constexpr uint32_t kUpgradeBanner = 240;      // the message bar's upgrade notice
inline constexpr uint32_t kUpgradeDetails = 241;     // its button
inline constexpr uint32_t kUpgradeTip = 242;         // its tooltip
inline constexpr uint32_t kBrowserFailed = 1103;     // %1: the address to visit
inline constexpr uint32_t kPlaylistEditorFailed = 1105;
inline constexpr uint32_t kOptionsPopularPage = 2200;
// Caption and text of the upgrade notice by kind: free, recommended, unsupported.
inline constexpr uint32_t kUpgradeFreeCaption = 2510;
inline constexpr uint32_t kUpgradeFreeText = 2511;
inline constexpr uint32_t kUpgradeRecommendedCaption = 2512;
inline constexpr uint32_t kUpgradeRecommendedText = 2513;
inline constexpr uint32_t kUnsupportedCaption = 2514;
inline constexpr uint32_t kUnsupportedText = 2515;
inline constexpr uint32_t kHintsReenabled = 2600;
inline constexpr uint32_t kStudioTitle = 57344;      // the title's word after the product name

}  // namespace studio::commands::str
