/*
 * Reads and writes the studio's stored settings, opens web and help pages one request at a time,
 * and holds the window-free rules used by the shell's dialogs and menus. Options and quick access
 * buttons go through ReadStudioSetting and WriteStudioSetting, which keep their DWORDs in the
 * current user's studio settings. The text tag table turns tag commands into inserted text. The
 * file prompt helpers derive extensions, split chosen paths and pick starting folders.
 * BuildPictureMenu decides which picture sources appear, and IsUsableLayout checks a saved pane
 * layout before it is handed to the docking manager.
 */
#include "studio/shell/app/shell_services.h"

#include <fmt/format.h>

#include <algorithm>

#include "foundation/product_info.h"
#include "foundation/settings.h"
#include "foundation/settings_keys.h"
#include "options_library/launch.h"
#include "platform/core/folders.h"
#include "platform/core/text.h"
#include "scene_model/format_constants.h"
#include "studio/commands/command_ids.h"
#include "studio/document/templates/startup_tasks.h"

namespace keys = nsTolvar::settings_keys;

namespace studio::shell {

WebPages::WebPages(Launcher launcher, FailureReport report, std::u16string productName)
    : launcher_(std::move(launcher)), report_(std::move(report)), productName_(std::move(productName)) {}

// opening_ drops any request made while another is still being opened, including one made from
// inside the launcher or the report. The launcher gets the cleaned address with the version query
// added. A failure reports the cleaned address without that query, and without a trailing '?'.
// Without a launcher nothing opens, but the failure is still reported. An exception gives false
// with no report, and opening_ is cleared on every path.
bool WebPages::OpenUrl(const char16_t* address) {
  if (!address || opening_) return false;
  opening_ = true;
  bool opened = false;
  try {
    const std::u16string clean = mendrix::CleanWebAddress(address);
    const std::u16string withQuery = mendrix::AddVersionQuery(clean);
    opened = launcher_ && SUCCEEDED(launcher_(platform::Utf16ToUtf8(withQuery)));
    if (!opened && report_) {
      std::u16string shown = clean;
      if (!shown.empty() && shown.back() == u'?') shown.pop_back();
      report_(shown);
    }
  } catch (...) {
    opened = false;
  }
  opening_ = false;
  return opened;
}

// The address is the maker's web address followed by "products/<productName>/<path>", so the path
// is relative to the product's folder.
bool WebPages::OpenProductWebPage(const char16_t* path) {
  if (!path) return false;
  const std::u16string address = std::u16string(mendrix::kMakerWebAddress) + u"products/" + productName_ + u"/" + path;
  return OpenUrl(address.c_str());
}

// An empty help address means nothing to open; it returns false without calling OpenUrl, so
// nothing is reported.
bool WebPages::WinHelp(uint32_t data, uint32_t command) {
  const std::u16string address = mendrix::HelpAddress(productName_, data, command);
  return !address.empty() && OpenUrl(address.c_str());
}

// Any failure to read, whether the value is absent or cannot be read, gives defaultValue. A stored
// 0 is returned as 0.
uint32_t ReadStudioSetting(const char16_t* valueName, uint32_t defaultValue) {
  DWORD value = 0;
  if (FAILED(nsTolvar::ReadSettingDword(HKEY_CURRENT_USER, false, keys::kMaker, keys::kProduct, keys::kStudioSettings,
                                        valueName, &value))) {
    return defaultValue;
  }
  return value;
}

HRESULT WriteStudioSetting(const char16_t* valueName, uint32_t value) {
  return nsTolvar::WriteSettingDword(HKEY_CURRENT_USER, keys::kMaker, keys::kProduct, keys::kStudioSettings, valueName,
                                     value);
}

// The product's registry names are filled first, because ReadShowSetting looks the setting up
// under them.
bool ShowTasksSetting(const char16_t* settingName) {
  nsTolvar::ProductInfo names;
  nsTolvar::ProductInfo::FillRegistryNames(names);
  return studio::document::templates::ReadShowSetting(names, settingName);
}

AppOptionsValues LoadAppOptions() {
  AppOptionsValues v;
  v.startShowTasks = ShowTasksSetting(studio::document::templates::kStartShowTasks);
  v.newShowTasks = ShowTasksSetting(studio::document::templates::kNewShowTasks);
  v.newShowTasksForBlank = ShowTasksSetting(studio::document::templates::kNewShowTasksForBlank);
  return v;
}

// The writes stop at the first failure and return it, so the options after that one keep their old
// stored values.
HRESULT SaveAppOptions(const AppOptionsValues& values) {
  HRESULT hr = WriteStudioSetting(studio::document::templates::kStartShowTasks, values.startShowTasks ? 1 : 0);
  if (SUCCEEDED(hr)) hr = WriteStudioSetting(studio::document::templates::kNewShowTasks, values.newShowTasks ? 1 : 0);
  if (SUCCEEDED(hr)) hr = WriteStudioSetting(studio::document::templates::kNewShowTasksForBlank, values.newShowTasksForBlank ? 1 : 0);
  return hr;
}

namespace {
// kMostQuickAccess bounds the stored count. One more than it serves as the default read, so an
// absent count shows up as "out of range".
constexpr uint32_t kMostQuickAccess = 64;
constexpr const char16_t* kQuickAccessCount = u"QuickAccessCount";

// The value that holds the quick access bar's button at `place` (from 1).
std::u16string QuickAccessName(size_t place) { return u"QuickAccess" + platform::Utf8ToUtf16(std::to_string(place)); }
}  // namespace

// An absent or unreadable count reads as 65, which is over 64, so it gives nullopt and the ribbon
// keeps its own buttons. A stored count of 0 gives an empty list, meaning the user chose no
// buttons. Count 3 reads QuickAccess1 to QuickAccess3.
std::optional<std::vector<uint32_t>> LoadQuickAccess() {
  const uint32_t count = ReadStudioSetting(kQuickAccessCount, kMostQuickAccess + 1);
  if (count > kMostQuickAccess) return std::nullopt;
  std::vector<uint32_t> commands;
  for (uint32_t i = 1; i <= count; ++i) {
    const std::u16string name = QuickAccessName(i);
    // A value lost on the way drops its button, not the rest.
    if (const uint32_t command = ReadStudioSetting(name.c_str(), 0); command != 0) commands.push_back(command);
  }
  return commands;
}

// A list over 64 entries writes nothing. Entries left over from a longer earlier save stay stored,
// but the new count keeps them from being read.
HRESULT SaveQuickAccess(const std::vector<uint32_t>& commands) {
  if (commands.size() > kMostQuickAccess) return E_INVALIDARG;
  // The buttons first, the count last: a save cut short keeps the earlier count's buttons readable.
  for (size_t i = 0; i < commands.size(); ++i) {
    const std::u16string name = QuickAccessName(i + 1);
    if (HRESULT hr = WriteStudioSetting(name.c_str(), commands[i]); FAILED(hr)) return hr;
  }
  return WriteStudioSetting(kQuickAccessCount, static_cast<uint32_t>(commands.size()));
}

// A worked case: kTagCountdownFiveMinutes gives "<!COUNTDOWN=-5:00>", or "-5:00" with valueOnly.
// Bullets return their character whatever valueOnly and year are. kTagCountdownSingle builds its
// value from year, as "<year>/12/31 23:59:59". An id missing from the table gives nullopt.
std::optional<std::u16string> TextTagFor(uint32_t commandId, bool valueOnly, int year) {
  struct Tag {
    uint32_t id;
    const char16_t* name;  // null: a bullet
    const char16_t* value;
  };
  static constexpr Tag kTags[] = {
      {commands::kTagClockDateTimeShort, u"CLOCK", u"%c"},
      {commands::kTagClockDateTimeLong, u"CLOCK", u"%#c"},
      {commands::kTagClockDateShort, u"CLOCK", u"%x"},
      {commands::kTagClockDateLong, u"CLOCK", u"%#x"},
      {commands::kTagClockTime, u"CLOCK", u"%X"},
      {commands::kTagClockTimestamp, u"CLOCK", u"%Y/%m/%d %H:%M:%S"},
      {commands::kTagCountdownFiveMinutes, u"COUNTDOWN", u"-5:00"},
      {commands::kTagCountdownDaily, u"COUNTDOWN", u"17:30:00"},
      {commands::kTagCountdownAnnual, u"COUNTDOWN", u"12/31 23:59:59"},
      {commands::kTagCountdownSingle, u"COUNTDOWN", nullptr},  // this year's last second
      {commands::kTagBulletAngleSingle, nullptr, u"\u203A"},
      {commands::kTagBulletAngleDouble, nullptr, u"\u00BB"},
      {commands::kTagBulletCircleSmall, nullptr, u"\u2022"},
      {commands::kTagBulletCircleLarge, nullptr, u"\u25CF"},
      {commands::kTagBulletSquareSmall, nullptr, u"\u25AA"},
      {commands::kTagBulletSquareLarge, nullptr, u"\u25A0"},
      {commands::kTagBulletTriangle, nullptr, u"\u25BA"},
  };
  for (const Tag& tag : kTags) {
    if (tag.id != commandId) continue;
    if (!tag.name) return std::u16string(tag.value);
    const std::u16string value =
        tag.value ? std::u16string(tag.value) : platform::ToU16(year) + u"/12/31 23:59:59";
    if (valueOnly) return value;
    return u"<!" + std::u16string(tag.name) + u"=" + value + u">";
  }
  return std::nullopt;
}

// For "Movies|*.wmv;*.avi||", the match is at the first "|*.", and start points at the '.'. The
// end is at the ';', so the result is ".wmv". Without a later '|' or ';', the rest of the filter
// is taken.
std::string FilterDefaultExtension(std::string_view filter) {
  const size_t at = filter.find("|*.");
  if (at == std::string_view::npos) return {};
  const size_t start = at + 2;
  const size_t end = filter.find_first_of("|;", start);
  return std::string(filter.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
}

// The comparison ignores case and includes the dot, so ".wmv" matches but "wmv" does not.
bool IsMovieExtension(std::string_view extension) {
  const std::string upper = platform::Utf16ToUtf8(platform::AsciiUpper(platform::Utf8ToUtf16(extension)));
  return upper == ".WMV" || upper == ".AVI" || upper == ".MPG";
}

// For "/data/clip.wmv" this gives folder "/data/" (slash kept) and name "clip.wmv". A path ending
// in '/' gives an empty name.
bool SplitChosenPath(const std::string& path, std::string& folder, std::string& name) {
  const size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return false;
  folder = path.substr(0, slash + 1);
  name = path.substr(slash + 1);
  return true;
}

// A movie with no remembered folder starts in videos, and that folder is created only when saving.
// Opening any other file returns an empty folder with no create flag.
PromptFolder InitialPromptFolder(std::string_view extension, bool save, const std::string& lastMovieFolder,
                                 const std::string& videos, const std::string& documents) {
  if (IsMovieExtension(extension)) {
    if (!lastMovieFolder.empty()) return {lastMovieFolder, false};
    return {videos, save};
  }
  if (save) return {documents, false};
  return {};
}

PictureFolders ResolvePictureFolders(const std::string& galleryFolder) {
  PictureFolders f;
  f.gallery = galleryFolder;
  f.mine = platform::UserFolderPath(platform::UserFolder::Pictures);
  f.shared = "/usr/share/pixmaps";
  f.backgrounds = platform::DataHome() + "/backgrounds";
  f.accounts = "/usr/share/pixmaps/faces";
  f.wallpapers = "/usr/share/backgrounds";
  return f;
}

// Gallery, online, 0 and any unknown id all fall to the gallery folder.
std::string PictureFolderFor(const PictureFolders& folders, uint32_t source) {
  switch (source) {
    case kPictureBackgrounds:
      return folders.backgrounds;
    case kPictureMine:
      return folders.mine;
    case kPictureShared:
      return folders.shared;
    case kPictureWallpapers:
      return folders.wallpapers;
    case kPictureAccounts:
      return folders.accounts;
    default:
      return folders.gallery;
  }
}

// The online item has no folder, so it is always added but never becomes the default. The default
// is the first folder item that exists. Example: with gallery and mine missing but shared present,
// the items are Online, separator, Shared, and the default is Shared. Because a separator is added
// only before an item, the menu never starts or ends with one.
PictureMenu BuildPictureMenu(const PictureFolders& folders, const std::function<bool(const std::string&)>& exists) {
  PictureMenu menu;
  // A separator goes in only between two groups that both have items.
  bool groupEnded = false;
  auto separate = [&] { groupEnded = !menu.items.empty(); };
  auto add = [&](uint32_t id, const char* label, const std::string* folder) {
    if (folder && (folder->empty() || !exists(*folder))) return;
    if (groupEnded) menu.items.push_back({0, ""});
    groupEnded = false;
    menu.items.push_back({id, label});
    if (folder && menu.defaultItem == 0) menu.defaultItem = id;
  };
  add(kPictureGallery, "Prismadel...", &folders.gallery);
  add(kPictureOnline, "Prismadel Online Galleries...", nullptr);
  separate();
  add(kPictureMine, "My Pictures...", &folders.mine);
  add(kPictureShared, "Shared Pictures...", &folders.shared);
  add(kPictureBackgrounds, "My Desktop Backgrounds...", &folders.backgrounds);
  separate();
  add(kPictureAccounts, "User Account Pictures...", &folders.accounts);
  add(kPictureWallpapers, "Wallpapers...", &folders.wallpapers);
  return menu;
}

namespace {

// Each separator yields a piece, so "a||b" gives "a", "" and "b". An empty text gives one empty
// piece.
std::vector<std::string_view> Split(std::string_view text, char separator) {
  std::vector<std::string_view> out;
  size_t start = 0;
  for (;;) {
    const size_t at = text.find(separator, start);
    out.push_back(text.substr(start, at == std::string_view::npos ? std::string_view::npos : at - start));
    if (at == std::string_view::npos) return out;
    start = at + 1;
  }
}

// The text may have one leading '-' and then 1 to 10 digits. "-" alone and "" are rejected.
bool IsInteger(std::string_view text) {
  if (!text.empty() && text[0] == '-') text.remove_prefix(1);
  if (text.empty() || text.size() > 10) return false;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

}  // namespace

// Parts between '|' are either "dock_size(a,b,c)=n" with four integers, or ';'-separated key=value
// fields. In the second kind, "caption" takes any value and the keys in kNumbers need integers.
// Any other key, a field without '=', or a part without a name rejects the whole layout. Empty
// parts and fields are skipped. With an empty panes list only the syntax is checked.
bool IsUsableLayout(std::string_view layout, const std::vector<std::string>& panes) {
  constexpr std::string_view kHead = "layout2|";
  if (layout.substr(0, kHead.size()) != kHead) return false;
  static const std::vector<std::string_view> kNumbers = {"state", "dir",   "layer", "row",    "pos",    "prop",
                                                         "bestw", "besth", "minw",  "minh",   "maxw",   "maxh",
                                                         "floatx", "floaty", "floatw", "floath"};
  std::vector<std::string> seen;
  for (std::string_view part : Split(layout.substr(kHead.size()), '|')) {
    if (part.empty()) continue;
    if (part.substr(0, 10) == "dock_size(") {
      const size_t eq = part.find(")=");
      if (eq == std::string_view::npos || !IsInteger(part.substr(eq + 2))) return false;
      const std::vector<std::string_view> dims = Split(part.substr(10, eq - 10), ',');
      if (dims.size() != 3) return false;
      for (std::string_view d : dims) {
        if (!IsInteger(d)) return false;
      }
      continue;
    }
    bool named = false;
    for (std::string_view field : Split(part, ';')) {
      if (field.empty()) continue;
      const size_t eq = field.find('=');
      if (eq == std::string_view::npos) return false;
      const std::string_view key = field.substr(0, eq);
      const std::string_view value = field.substr(eq + 1);
      if (key == "name") {
        seen.emplace_back(value);
        named = true;
      } else if (key == "caption") {
      } else if (std::find(kNumbers.begin(), kNumbers.end(), key) != kNumbers.end()) {
        if (!IsInteger(value)) return false;
      } else {
        return false;
      }
    }
    if (!named) return false;
  }
  for (const std::string& pane : panes) {
    if (std::find(seen.begin(), seen.end(), pane) == seen.end()) return false;
  }
  return true;
}

// Only HR_NEWER_VERSION gets its own text; every other code shares the general message.
std::u16string ActionFailureText(HRESULT hr) {
  if (hr == HR_NEWER_VERSION) {
    return u"The requested action failed because the product is out-of-date and needs upgrading. Please check "
           u"online for the latest version.";
  }
  return u"There was a problem performing the requested action.";
}

}  // namespace studio::shell
