/*
 * Saves and reads the start-up dialogs' "do not show again" settings as DWORDs in the current
 * user's studio settings, and builds the slot menu, recent-file menu and getting-started button
 * states as plain values for the dialogs to draw. Slot items check each slot file and load its
 * title through an injectable loader. Recent items shorten paths that lie below the current
 * folder. Both menus number their commands from kRecentFileFirst.
 */
#include "studio/document/templates/startup_tasks.h"

#include "foundation/product_info.h"
#include "foundation/settings.h"
#include "foundation/settings_keys.h"
#include "platform/core/file_checks.h"
#include "platform/core/text.h"
#include "scene_model/data_file.h"
#include "scene_model/screen_saver_slots.h"
#include "studio/commands/command_ids.h"

using namespace scene_model;

namespace studio::document::templates {
namespace {

using nsTolvar::settings_keys::kStudioSettings;

}  // namespace

HRESULT WriteDoNotShowAgain(const nsTolvar::ProductInfo& info, const char16_t* settingName, bool ticked) {
  // ShowAgainValue turns a ticked box into 0, which ReadShowSetting later reads as "do not show".
  return nsTolvar::WriteSettingDword(HKEY_CURRENT_USER, info.RegistryMakerName().c_str(),
                                     info.RegistryProductName().c_str(), kStudioSettings, settingName,
                                     ShowAgainValue(ticked));
}

bool ReadShowSetting(const nsTolvar::ProductInfo& info, const char16_t* settingName) {
  DWORD value = 1;
  // Any failed read, including an absent value, falls back to showing the dialog.
  if (FAILED(nsTolvar::ReadSettingDword(HKEY_CURRENT_USER, false, info.RegistryMakerName().c_str(),
                                        info.RegistryProductName().c_str(), kStudioSettings, settingName, &value))) {
    return true;
  }
  // Every nonzero value counts as show, not only 1.
  return value != 0;
}

std::optional<std::u16string> LoadDocumentTitle(const std::string& utf8Path) {
  CdxDataFile document;
  // A load failure yields nothing rather than an empty title, so ScreenSaverSlotTitle can tell
  // "does not load" from "untitled".
  if (FAILED(document.Load(utf8Path.c_str()))) return std::nullopt;
  return document.title;
}

std::vector<SlotMenuItem> SlotMenuItems(const std::u16string& slotFolder, const SlotTitleLoader& loader) {
  std::vector<SlotMenuItem> items;
  // Slots count from 1, so slot 2 gets command kRecentFileFirst + 2.
  for (int n = 1; n <= kScreenSaverSlotCount; ++n) {
    const std::string path = platform::Utf16ToUtf8(ScreenSaverSlotPath(slotFolder, n));
    SlotMenuItem item;
    item.slot = n;
    item.commandId = studio::commands::kRecentFileFirst + static_cast<uint32_t>(n);
    // Only a regular file enables the item; for a missing file the loader is never called.
    item.enabled = platform::IsRegularFile(path);
    // A file that does not load stays enabled: opening it reports the fault.
    const std::optional<std::u16string> title = item.enabled ? loader(path) : std::nullopt;
    // With no title, false and an empty string are passed.
    const std::u16string what = ScreenSaverSlotTitle(title.has_value(), title.value_or(u""));
    item.label = "Slot " + std::to_string(n) + " - " + platform::Utf16ToUtf8(what);
    items.push_back(std::move(item));
  }
  return items;
}

bool AnySlotExists(const std::vector<SlotMenuItem>& items) {
  for (const SlotMenuItem& item : items) {
    if (item.enabled) return true;
  }
  return false;
}

std::vector<RecentMenuItem> RecentMenuItems(const std::vector<std::string>& recentFiles,
                                            const std::string& currentFolder) {
  std::vector<RecentMenuItem> items;
  std::string base = currentFolder;
  // The added slash stops "/docs" from matching "/docsold/a.cdx"; with folder "/docs",
  // "/docs/a.cdx" is labelled "a.cdx".
  if (!base.empty() && base.back() != '/') base += '/';
  // The index also counts skipped empty entries, so a command id follows the entry's place in the
  // list and not in the menu, and nothing past the tenth entry is taken.
  for (size_t i = 0; i < recentFiles.size() && i < kMaxRecentMenuEntries; ++i) {
    const std::string& path = recentFiles[i];
    if (path.empty()) continue;
    // Requiring a longer path keeps the label from being empty; with an empty folder every label
    // is the full path.
    const bool below = !base.empty() && path.size() > base.size() && path.compare(0, base.size(), base) == 0;
    items.push_back(
        {studio::commands::kRecentFileFirst + static_cast<uint32_t>(i), below ? path.substr(base.size()) : path, path});
  }
  return items;
}

const GettingStartedButton* FindGettingStartedButton(uint32_t control) {
  for (const GettingStartedButton& b : kGettingStartedButtons) {
    // The pointer refers into the constant table, so it stays valid for the program's life.
    if (b.control == control) return &b;
  }
  return nullptr;
}

bool GettingStartedButtonEnabled(uint32_t control, bool customisable) {
  const GettingStartedButton* b = FindGettingStartedButton(control);
  // An unknown control is disabled; a button that needs customisation is enabled only when
  // customisable.
  return b != nullptr && (!b->needsCustomisable || customisable);
}

}  // namespace studio::document::templates
