// The decisions of the start-up tasks dialog and the getting-started dialog:
// the "do not show again" settings, the labels of the screen-saver slot and
// recent-file menus and the commands of the getting-started buttons. The task
// codes the start-up dialog returns belong to the studio's start-up.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/hresult.h"
#include "studio/commands/command_ids.h"

namespace nsTolvar {
class ProductInfo;
}

namespace studio::document::templates {

// Menu command ids of both popup menus are studio::commands::kRecentFileFirst plus the slot number
// or the entry index; the slot's task code is 4096 plus the slot number.
inline constexpr size_t kMaxRecentMenuEntries = 10;

// Help contexts shown by F1 when the dialog has no parent.
inline constexpr uint32_t kHelpStartupTasks = 0x20163;
inline constexpr uint32_t kHelpTemplateChooser = 0x2015F;

// Settings names ("Settings" of the studio's profile, REG_DWORD, 1 = show, absent = 1).
inline constexpr char16_t kStartShowTasks[] = u"StartShowTasks";
inline constexpr char16_t kNewShowTasks[] = u"NewShowTasks";
inline constexpr char16_t kNewShowTasksForBlank[] = u"NewShowTasksForBlank";
inline constexpr const char16_t* GettingStartedSettingName(bool blankDocument) {
  return blankDocument ? kNewShowTasksForBlank : kNewShowTasks;
}
// The value the check box writes at once: 0 when ticked, 1 when cleared.
inline constexpr uint32_t ShowAgainValue(bool doNotShowTicked) { return doNotShowTicked ? 0u : 1u; }
HRESULT WriteDoNotShowAgain(const nsTolvar::ProductInfo& info, const char16_t* settingName, bool ticked);
// True unless the setting holds 0.
bool ReadShowSetting(const nsTolvar::ProductInfo& info, const char16_t* settingName);

// One item of the slot menu.
struct SlotMenuItem {
  int slot = 0;
  uint32_t commandId = 0;
  std::string label;  // "Slot %d - <title>", "Slot %d - Untitled" or "Slot %d - Unused"
  bool enabled = false;  // the slot's file exists (also when it does not load)
};
// A slot document's title; nothing when it does not load.
using SlotTitleLoader = std::function<std::optional<std::u16string>(const std::string& utf8Path)>;
std::optional<std::u16string> LoadDocumentTitle(const std::string& utf8Path);
// The items for slots 1 to 3 of the slot folder (ending with "/").
std::vector<SlotMenuItem> SlotMenuItems(const std::u16string& slotFolder,
                                        const SlotTitleLoader& loader = LoadDocumentTitle);
// The menu button is enabled when any slot file exists.
bool AnySlotExists(const std::vector<SlotMenuItem>& items);

struct RecentMenuItem {
  uint32_t commandId = 0;
  std::string label;  // relative to the current folder where the file lies below it
  std::string path;   // what the dialog returns with OpenFile
};
// The first ten entries of the recent-file list, empty ones skipped.
std::vector<RecentMenuItem> RecentMenuItems(const std::vector<std::string>& recentFiles,
                                            const std::string& currentFolder);

// The getting-started dialog's buttons: each posts a command to the main
// window (or opens a help topic) and leaves the dialog open.
struct GettingStartedButton {
  uint32_t control;
  uint32_t command;     // posted to the main window; 0 for the help topic
  uint32_t helpTopic;   // opened through the web help; 0 for a posted command
  bool needsCustomisable;
};
inline constexpr GettingStartedButton kGettingStartedButtons[] = {
    {1087, studio::commands::kPreviewPlay, 0, false},  // "&Preview"
    {1094, studio::commands::kTemplateWizard, 0, true},  // "&Re-Run Template Wizard..."
    {1089, studio::commands::kFileSaveAs, 0, false},  // "Save &as Document File..."
    {1088, studio::commands::kFileSaveAsScreenSaver, 0, false},  // "Save as &Screen Saver..."
    {1090, 0, 900, false},     // "Show Online &Tutorials"
    {1091, studio::commands::kHelpIndex, 0, false},  // "Show &Help on Studio Editor"
};
const GettingStartedButton* FindGettingStartedButton(uint32_t control);
bool GettingStartedButtonEnabled(uint32_t control, bool customisable);

}  // namespace studio::document::templates
