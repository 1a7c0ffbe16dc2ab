// Handing the document to the player: preview in a window or full screen, the
// screen-saver test, the screen-saver settings of the options library, saving
// into a screen-saver slot, and exporting a package.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/hresult.h"
#include "studio/document/jobs/studio_services.h"

namespace nsTolvar {
class ProductInfo;
}

namespace studio::document {

class StudioDocument;

enum class PlayerLaunchMode : int {
  PreviewWindowed = 0,
  PreviewFullScreen = 1,
  ScreenSaverTest = 2,
  Movie = 3,
};

// The player program of the install folder.
std::string PlayerProgramPath(const nsTolvar::ProductInfo& info);
// The player's argument vector for a launch mode: the program, then its switch.
// The player finds the preview document itself; no document path is passed.
// Nothing for another mode value.
std::optional<std::vector<std::string>> PlayerLaunchArgv(const nsTolvar::ProductInfo& info, int mode);

// Texts of the commands' messages.
extern const char16_t kNoScreenSaverFilesText[];
extern const char16_t kInactiveSlotsText[];
extern const char16_t kSlotExistsText[];
extern const char16_t kSlotNotActiveText[];
extern const char16_t kPackageEmbedFailedFormat[];
extern const char16_t kPackageSaveFailedText[];
extern const char16_t kPlayerStartFailedFormat[];
extern const char16_t kPreviewSaveFailedText[];
// kPreviewSaveFailedText with the reason, as the open and save failures give it.
std::u16string PreviewSaveFailedText(HRESULT hr);

// What a slot save did, for the wx document: when `newDocumentPath` is set the
// document now lives in that file (Save As Screen Saver).
struct SlotSaveResult {
  bool saved = false;
  std::optional<std::string> newDocumentPath;
};

// The one-time hints of a run already shown; the owner keeps them across commands.
struct PlayerHints {
  bool fullScreenShown = false;
  bool testShown = false;
};

class PlayerCommands {
 public:
  // Without `hints` the commands keep their own, for this object's life.
  PlayerCommands(StudioDocument& document, const nsTolvar::ProductInfo& info, StudioServices& services,
                 JobPrompts& prompts, PlayerHints* hints = nullptr)
      : document_(document), info_(info), services_(services), prompts_(prompts), hints_(hints ? *hints : ownHints_) {}

  // Runs one of the commands above (the slot dialog's open command stays with
  // the application); false for another id.
  bool Execute(uint32_t commandId);

  // Starts the player; a program that cannot start is reported.
  HRESULT LaunchPlayer(PlayerLaunchMode mode);
  // Saves the preview document and starts the player on it.
  HRESULT PreviewDocument(bool windowed);
  // The screen-saver test, with its questions about unused or inactive slots.
  HRESULT TestScreenSaver();
  SlotSaveResult SaveToScreenSaverSlot(bool replace);
  // The package export; S_FALSE when cancelled.
  HRESULT ExportPackage();

 private:
  StudioDocument& document_;
  const nsTolvar::ProductInfo& info_;
  StudioServices& services_;
  JobPrompts& prompts_;
  PlayerHints ownHints_;
  PlayerHints& hints_;
};

}  // namespace studio::document
