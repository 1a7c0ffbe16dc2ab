/*
 * Runs the studio's player and publishing commands: Execute maps a command id to one of the
 * methods, which save the document where the player or a slot expects it and then start the player
 * through the services, or write a package. Every message and question goes through the prompts
 * object. One-time hints are tracked in the PlayerHints the object was given, so each hint shows
 * at most once per hints object. Launch arguments come from a fixed table of mode switches, so a
 * mode outside it starts nothing.
 */
#include "studio/document/jobs/player_commands.h"

#include <fmt/printf.h>

#include <filesystem>
#include <system_error>

#include "foundation/product_info.h"
#include "foundation/settings.h"
#include "options_library/option_codes.h"
#include "platform/core/text.h"
#include "scene_model/data_file.h"
#include "scene_model/failure_reason.h"
#include "scene_model/format_constants.h"
#include "scene_model/screen_saver_slots.h"
#include "studio/commands/command_ids.h"
#include "studio/document/studio_document.h"
#include "platform/core/file_checks.h"

namespace studio::document {

using namespace scene_model;

const char16_t kNoScreenSaverFilesText[] =
    u"No Screen Saver Files.\nYou have not saved a file to any screen saver slot.\n\nYou must first create your "
    u"screen saver using this editor and then 'Save As Screen Saver'.";
const char16_t kInactiveSlotsText[] =
    u"Inactive Screen Saver Slots.\nAll of your used screen saver slots are marked as inactive.\n\nDo you want to "
    u"change which screen saver slots are active?";
const char16_t kSlotExistsText[] = u"Screen Saver document file already exists.\nDo you want to replace it?";
const char16_t kSlotNotActiveText[] =
    u"The chosen screen saver slot is not currently selected as active and would not be randomly chosen for "
    u"playing.\nWould you like to mark this slot as active?";
const char16_t kPackageEmbedFailedFormat[] =
    u"Failed to create package file.\nA referenced file could not be embedded.\n\n%s";
const char16_t kPackageSaveFailedText[] = u"Failed to save package file.";
const char16_t kPlayerStartFailedFormat[] = u"Failed to start the player program:\n%s";
const char16_t kPreviewSaveFailedText[] = u"Failed to save the document for the player.";

namespace {

constexpr char16_t kPackageFilter[] = u"Vexmora Prismadel Packages|*.pmdlip||";

// One launch mode and its player switch; PlayerLaunchArgv scans kLaunches in order and the first
// row whose mode matches wins.
struct LaunchRow {
  PlayerLaunchMode mode;
  const char* playerSwitch;
};
constexpr LaunchRow kLaunches[] = {
    {PlayerLaunchMode::PreviewWindowed, "/previewW"},
    {PlayerLaunchMode::PreviewFullScreen, "/previewFS"},
    {PlayerLaunchMode::ScreenSaverTest, "/t"},
    {PlayerLaunchMode::Movie, "/movie"},
};

// Fills the single %s of a UTF-16 format by converting both texts to UTF-8 for fmt::sprintf and
// the result back, so the format must take exactly one string argument.
std::u16string Format(const char16_t* format, const std::u16string& argument) {
  return platform::Utf8ToUtf16(fmt::sprintf(platform::Utf16ToUtf8(format), platform::Utf16ToUtf8(argument)));
}

}  // namespace

std::u16string PreviewSaveFailedText(HRESULT hr) {
  return std::u16string(kPreviewSaveFailedText) + u"\n\n" + scene_model::FailureReason(hr);
}

// The program name is appended to InstallFolder's text as given, so the path is right only when
// that folder ends in a separator.
std::string PlayerProgramPath(const nsTolvar::ProductInfo& info) {
  return platform::Utf16ToUtf8(info.InstallFolder()) + "orvanta";
}

// For example mode 2 matches ScreenSaverTest and gives {program path, "/t"}; mode 4 matches no row
// and gives nothing.
std::optional<std::vector<std::string>> PlayerLaunchArgv(const nsTolvar::ProductInfo& info, int mode) {
  for (const LaunchRow& row : kLaunches)
    if (static_cast<int>(row.mode) == mode) return std::vector<std::string>{PlayerProgramPath(info), row.playerSwitch};
  return std::nullopt;
}

bool PlayerCommands::Execute(uint32_t id) {
  switch (id) {
    case studio::commands::kPreviewPlay:
      // The hint shows only on the first full-screen preview for this hints object; the flag is
      // set either way before the preview runs.
      if (!hints_.fullScreenShown) services_.ShowHint(mendrix::HintFullScreenPreview);
      hints_.fullScreenShown = true;
      PreviewDocument(false);
      return true;
    case studio::commands::kPreviewWindowed: PreviewDocument(true); return true;
    case studio::commands::kPreviewScreenSaver: TestScreenSaver(); return true;
    case studio::commands::kScreenSaverActiveSlots: services_.DoOption(mendrix::ActiveSlots); return true;
    case studio::commands::kScreenSaverQuality: services_.DoOption(mendrix::Quality); return true;
    case studio::commands::kScreenSaverEco: services_.DoOption(mendrix::EcoMode); return true;
    case studio::commands::kScreenSaverUse:
      services_.ShowHint(mendrix::HintScreenSaverSettings);
      // The wait cursor brackets the installation, which shows its own messages.
      prompts_.SetWaitCursor(true);
      services_.InstallScreenSaver(PlayerProgramPath(info_));
      prompts_.SetWaitCursor(false);
      return true;
    // Save As Screen Saver moves the document into the slot file; publishing only writes a copy
    // there.
    case studio::commands::kFileSaveAsScreenSaver:
    case studio::commands::kScreenSaverSave: SaveToScreenSaverSlot(true); return true;
    case studio::commands::kPublishScreenSaver: SaveToScreenSaverSlot(false); return true;
    case studio::commands::kPublishExport: ExportPackage(); return true;
    default: return false;
  }
}

HRESULT PlayerCommands::LaunchPlayer(PlayerLaunchMode mode) {
  const std::optional<std::vector<std::string>> argv = PlayerLaunchArgv(info_, static_cast<int>(mode));
  // An unknown mode starts nothing and shows no message.
  if (!argv) return E_INVALIDARG;
  const HRESULT hr = services_.Spawn(*argv);
  // The message names the program path, the first element of the argument vector.
  if (FAILED(hr)) prompts_.Show(Format(kPlayerStartFailedFormat, platform::Utf8ToUtf16(argv->front())));
  return hr;
}

HRESULT PlayerCommands::PreviewDocument(bool windowed) {
  std::string path;
  // Failing to get the path and failing to save end the same way: the reason is shown and the
  // player is not started.
  HRESULT hr = services_.GetPreviewFilePath(path);
  if (SUCCEEDED(hr)) hr = document_.Record().Save(path.c_str(), 0);
  if (FAILED(hr)) {
    prompts_.Show(PreviewSaveFailedText(hr));
    return hr;
  }
  return LaunchPlayer(windowed ? PlayerLaunchMode::PreviewWindowed : PlayerLaunchMode::PreviewFullScreen);
}

HRESULT PlayerCommands::TestScreenSaver() {
  uint32_t active = 0, inactive = 0;
  // A failed count skips the questions and goes straight to the test. With no active slot, no used
  // slot at all ends with a notice; otherwise Yes opens the active-slot option, Cancel stops, and
  // No tests anyway.
  if (SUCCEEDED(CountScreenSaverSlots(info_, &active, true, &inactive)) && active == 0) {
    if (inactive == 0) {
      prompts_.Show(kNoScreenSaverFilesText);
      return S_FALSE;
    }
    switch (prompts_.Ask(kInactiveSlotsText, PromptButtons::YesNoCancel, false)) {
      case PromptAnswer::Ok:  // not among the buttons asked
      case PromptAnswer::Cancel: return S_FALSE;
      case PromptAnswer::Yes: services_.DoOption(mendrix::ActiveSlots); return S_FALSE;
      case PromptAnswer::No: break;
    }
  }
  if (!hints_.testShown) services_.ShowHint(mendrix::HintScreenSaverTest);
  hints_.testShown = true;
  return LaunchPlayer(PlayerLaunchMode::ScreenSaverTest);
}

SlotSaveResult PlayerCommands::SaveToScreenSaverSlot(bool replace) {
  SlotSaveResult result;
  CdxDataFile& record = document_.Record();
  const std::optional<SlotChoice> choice = prompts_.SelectScreenSaverSlot(record.title);
  // A slot number outside 1..kScreenSaverSlotCount is treated like a cancelled dialog: nothing is
  // saved.
  if (!choice || choice->slot < 1 || choice->slot > kScreenSaverSlotCount) return result;

  const std::string path =
      platform::Utf16ToUtf8(ScreenSaverSlotPath(ScreenSaverSlotFolder(info_, SlotScope::User), choice->slot));
  // An existing slot file is replaced only on an explicit Yes.
  if (platform::EntryExists(path) && prompts_.Ask(kSlotExistsText, PromptButtons::YesNo, true) != PromptAnswer::Yes)
    return result;

  // The chosen title goes into the record before the save so the slot file carries it; the old
  // title is kept to put back after a copy.
  const std::u16string oldTitle = record.title;
  record.SetModified();
  record.SetTitle(&choice->title);

  // A copy leaves the document's own file, name and modified state alone.
  result.saved = replace ? document_.SaveDocument(path.c_str()) : document_.SaveCopyTo(path.c_str());
  if (result.saved) {
    if (replace) result.newDocumentPath = path;
    // Yes writes 1 to the slot's flag value in the current user's settings, marking the slot
    // active.
    if (!IsScreenSaverSlotActive(info_, SlotScope::User, choice->slot) &&
        prompts_.Ask(kSlotNotActiveText, PromptButtons::YesNo, false) == PromptAnswer::Yes) {
      const std::u16string maker = info_.RegistryMakerName(), product = info_.RegistryProductName();
      nsTolvar::WriteSettingDword(HKEY_CURRENT_USER, maker.c_str(), product.c_str(), kScreenSaverActiveSection,
                                  ScreenSaverSlotFlagName(SlotScope::User, choice->slot).c_str(), 1);
    }
  }
  // Only the copy restores the title; after Save As the document keeps the chosen title along with
  // its new path.
  if (!replace) record.SetTitle(&oldTitle);
  return result;
}

HRESULT PlayerCommands::ExportPackage() {
  const std::optional<std::string> path = prompts_.PromptForSaveFile(kPackageFilter);
  if (!path) return S_FALSE;
  // The save replaces the target only when complete; a file that appears
  // anyway is removed only when the export made it, never a file the user had.
  const bool existed = platform::EntryExists(*path);
  // A package save turns the file references it embeds into embedded entries;
  // it works on a copy so the open document keeps its own references.
  CdxDataFile record;
  // The copy is saved in package mode, so only that copy's references become embedded entries.
  record.CopyFrom(document_.Record());
  const HRESULT hr = record.Save(path->c_str(), format::kSavePackage);
  if (SUCCEEDED(hr)) return hr;

  std::u16string message = kPackageSaveFailedText;
  std::u16string name;
  HRESULT entryResult = S_OK;
  // Only an embedding failure names a file: the first failed entry taken supplies the name, and
  // the loop below drains the remaining entries without reporting them.
  if (hr == HR_CANNOT_EMBED && record.TakeFailedEmbeddedFile(&name, &entryResult))
    message = Format(kPackageEmbedFailedFormat, name);
  while (record.TakeFailedEmbeddedFile(&name, &entryResult)) {
  }
  prompts_.Show(message);
  // A file left at the target is removed only when none existed there before the export.
  if (!existed && platform::EntryExists(*path)) {
    std::error_code ec;
    std::filesystem::remove(std::filesystem::path(*path), ec);
  }
  return hr;
}

}  // namespace studio::document
