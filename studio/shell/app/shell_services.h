// The small services of the studio's application object without windows: web
// and help addresses opened through an injected launcher, the program options,
// text tags, file-prompt rules, and the texts of failures.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/hresult.h"
#include "scene_model/failure_reason.h"
#include "studio/commands/command_ids.h"

namespace studio::shell {

// Opens web pages one at a time. The launcher gets the full address (http or
// https only; anything else is refused by it); a failure is reported with the
// cleaned address. A request made while another is being opened is dropped.
class WebPages {
 public:
  using Launcher = std::function<HRESULT(const std::string& utf8Address)>;
  using FailureReport = std::function<void(const std::u16string& shownAddress)>;

  WebPages(Launcher launcher, FailureReport report, std::u16string productName);

  // True when the browser was started.
  bool OpenUrl(const char16_t* address);
  // The product's page below /products/<product>/; false for a null path.
  bool OpenProductWebPage(const char16_t* path);
  // Help: context (1) with a topic, index (3) and finder (11) topic 100.
  bool WinHelp(uint32_t data, uint32_t command);

 private:
  Launcher launcher_;
  FailureReport report_;
  std::u16string productName_;
  bool opening_ = false;
};

// ---- program options ----------------------------------------------------------

struct AppOptionsValues {
  bool startShowTasks = true;       // "StartShowTasks"
  bool newShowTasks = true;         // "NewShowTasks"
  bool newShowTasksForBlank = true;  // "NewShowTasksForBlank"
  bool operator==(const AppOptionsValues&) const = default;
};

// A DWORD of the studio profile's "Settings" (Software\<maker>\<product>\Studio;
// default when absent or unreadable).
uint32_t ReadStudioSetting(const char16_t* valueName, uint32_t defaultValue);
HRESULT WriteStudioSetting(const char16_t* valueName, uint32_t value);

// Whether the start-up or getting-started tasks are offered: the one reading
// of "StartShowTasks", "NewShowTasks" and "NewShowTasksForBlank".
bool ShowTasksSetting(const char16_t* settingName);

AppOptionsValues LoadAppOptions();
HRESULT SaveAppOptions(const AppOptionsValues& values);

// The ribbon's quick access buttons as the user chose them on the Options
// sheet: "QuickAccessCount" and "QuickAccess1".. of the studio's settings.
// None until the user chose (the ribbon's own then), or when the count is
// unreadable or beyond any ribbon.
std::optional<std::vector<uint32_t>> LoadQuickAccess();
HRESULT SaveQuickAccess(const std::vector<uint32_t>& commands);

// ---- text tags -----------------------------------------------------------------

// The text a tag command inserts: "<!NAME=value>" (or the value alone), or a
// bullet; nothing for an id that is no tag command. `year` fills the single
// event's countdown.
std::optional<std::u16string> TextTagFor(uint32_t commandId, bool valueOnly, int year);

// ---- file prompts ----------------------------------------------------------------

// The default extension of a filter "Name|*.ext;...|...||": from the dot of the
// first "|*." up to the next "|" or ";" (empty when there is none).
std::string FilterDefaultExtension(std::string_view filter);
bool IsMovieExtension(std::string_view extension);
// Splits a chosen path at its last '/': false when it has none.
bool SplitChosenPath(const std::string& path, std::string& folder, std::string& name);

// Where a file prompt starts: a movie in the folder of the last movie chosen,
// else the user's videos folder (created when saving); other files being saved
// in the documents folder; other files opened where the dialog likes (empty).
struct PromptFolder {
  std::string folder;
  bool create = false;
};
PromptFolder InitialPromptFolder(std::string_view extension, bool save, const std::string& lastMovieFolder,
                                 const std::string& videos, const std::string& documents);

// ---- picture sources ---------------------------------------------------------

// The command ids of the picture-source menu.
enum PictureSource : uint32_t {
  kPictureGallery = commands::kPictureGallery,
  kPictureOnline = commands::kPictureOnline,
  kPictureBackgrounds = commands::kPictureBackgrounds,
  kPictureMine = commands::kPictureMine,
  kPictureShared = commands::kPictureShared,
  kPictureWallpapers = commands::kPictureWallpapers,
  kPictureAccounts = commands::kPictureAccounts,
};

// The folders behind the menu, on this system: the gallery, the user's
// pictures, pictures shared by all users, the user's desktop backgrounds, the
// account pictures and the system's wallpapers.
struct PictureFolders {
  std::string gallery, mine, shared, backgrounds, accounts, wallpapers;
};
PictureFolders ResolvePictureFolders(const std::string& galleryFolder);
std::string PictureFolderFor(const PictureFolders& folders, uint32_t source);

struct PictureMenuItem {
  uint32_t id = 0;  // 0: a separator
  const char* label = "";
};
struct PictureMenu {
  std::vector<PictureMenuItem> items;
  uint32_t defaultItem = 0;  // 0: no folder item, the button is disabled
};
// The menu for the folders that exist: the gallery first when present, the
// online galleries always, then the user's and the system's folders.
PictureMenu BuildPictureMenu(const PictureFolders& folders, const std::function<bool(const std::string&)>& exists);

// ---- window layout --------------------------------------------------------------

// True when a saved pane layout ("layout2|name=...;caption=...;...|dock_size(...)=n|")
// is whole: every field known, every number a number, and every pane named in
// `panes` present. The docking manager takes anything else as a fault.
bool IsUsableLayout(std::string_view layout, const std::vector<std::string>& panes);

// ---- failures --------------------------------------------------------------------

// The message of a failed command.
std::u16string ActionFailureText(HRESULT hr);
// A short reason for a failed load or save, for the user.
using scene_model::FailureReason;

}  // namespace studio::shell
