/*
 * These are the shell's file and picture prompts and its text-tag menus. PromptForFileName opens a
 * file dialog at a folder chosen by InitialPromptFolder and remembers the last movie folder in a
 * function-local static for the next prompt. Picture browsing fills a source menu, lets the user
 * pick a source through ChooseFromMenu, then opens a file dialog or the product's web gallery.
 * Menu entries carry WindowIdOf(command) ids, so the chosen id converts back to a command for
 * InsertTextTag. ChooseFromMenu first asks a chooser replaceable through SetMenuChooser and only
 * otherwise pops the real menu.
 */
#include "studio/shell/app/shell_dialogs.h"

#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/textctrl.h>
#include <wx/utils.h>

#include <ctime>

#include "foundation/ui/wx_text.h"
#include "platform/core/folders.h"
#include "platform/core/text.h"
#include "studio/commands/command_ids.h"
#include "studio/commands/window_ids.h"
#include "studio/dialogs/kit/dialog_kit.h"

using nsTolvar::ToWx;

namespace studio::shell {

namespace {

// The movie folder chosen last, for the next movie prompt.
std::string& LastMovieFolder() {
  // The static lasts for the whole process and is empty until the first movie prompt succeeds.
  static std::string folder;
  return folder;
}

// Trailing '|' separators are dropped before the filter becomes a wxFileDialog wildcard. For
// example, "Movies|*.mov||" becomes "Movies|*.mov".
wxString Wildcard(const std::string& filter) {
  std::string w = filter;
  while (!w.empty() && w.back() == '|') w.pop_back();
  return wxString::FromUTF8(w);
}

// This starts empty; while it stays empty, ChooseFromMenu shows the real popup menu.
MenuChooser& Chooser() {
  static MenuChooser chooser;
  return chooser;
}

struct TagItem {
  uint32_t command;
  const char* label;
};
constexpr TagItem kBullets[] = {
    {commands::kTagBulletAngleSingle, "\u203A  Angle, Single"},
    {commands::kTagBulletAngleDouble, "\u00BB  Angle, Double"},
    {commands::kTagBulletCircleSmall, "\u2022  Circle, Small"},
    {commands::kTagBulletCircleLarge, "\u25CF  Circle, Large"},
    {commands::kTagBulletSquareSmall, "\u25AA  Square, Small"},
    {commands::kTagBulletSquareLarge, "\u25A0  Square, Large"},
    {commands::kTagBulletTriangle, "\u25BA  Triangle"},
};
// In a wx menu label "&&" shows one '&', since a single '&' marks the mnemonic.
constexpr TagItem kClocks[] = {
    {commands::kTagClockDateTimeLong, "Date && Time (Long)"},
    {commands::kTagClockDateTimeShort, "Date && Time (Short)"},
    {commands::kTagClockDateLong, "Date only (Long)"},
    {commands::kTagClockDateShort, "Date only (Short)"},
    {commands::kTagClockTime, "Time only"},
    {commands::kTagClockTimestamp, "YYYY/MM/DD hh:mm:ss"},
};
constexpr TagItem kCountdowns[] = {
    {commands::kTagCountdownFiveMinutes, "Duration 5 minutes"},
    {commands::kTagCountdownDaily, "Daily Event"},
    {commands::kTagCountdownAnnual, "Annual Event"},
    {commands::kTagCountdownSingle, "Single Event"},
};

// The array reference keeps N, so the range-for sees every entry. The new menu is handed to
// AppendSubMenu, which takes ownership.
template <size_t N>
wxMenu* TagSubmenu(const TagItem (&items)[N]) {
  auto* menu = new wxMenu;
  for (const TagItem& item : items) menu->Append(commands::WindowIdOf(item.command), wxString::FromUTF8(item.label));
  return menu;
}

}  // namespace

// The return is 1 when a file was chosen and split into folder and name. It is 2 when the dialog
// was cancelled or the path could not be split.
int PromptForFileName(wxWindow* parent, std::string& folder, std::string& name, bool open, const std::string& filter) {
  const std::string extension = FilterDefaultExtension(filter);
  const PromptFolder start =
      InitialPromptFolder(extension, !open, LastMovieFolder(), platform::UserFolderPath(platform::UserFolder::Videos),
                          platform::UserFolderPath(platform::UserFolder::Documents));
  // The starting folder is created first when InitialPromptFolder asks for it, so the dialog can
  // open there.
  if (start.create) platform::EnsureFolder(start.folder, 0755);
  const long style = open ? (wxFD_OPEN | wxFD_FILE_MUST_EXIST) : (wxFD_SAVE | wxFD_OVERWRITE_PROMPT);
  wxFileDialog dialog(parent, open ? "Open" : "Save As", wxString::FromUTF8(start.folder), wxString(),
                      Wildcard(filter), style);
  if (dialog.ShowModal() != wxID_OK) return 2;
  // A dialog answered without being shown (a modal hook) has only its folder and name.
  const wxString chosen =
      dialog.GetPath().empty() ? wxFileName(dialog.GetDirectory(), dialog.GetFilename()).GetFullPath() : dialog.GetPath();
  std::string path(chosen.utf8_str());
  // A save without the extension gets the filter's.
  if (!open && !extension.empty() && path.find('.', path.find_last_of('/') + 1) == std::string::npos) path += extension;
  if (!SplitChosenPath(path, folder, name)) return 2;
  // Only movie prompts update the remembered folder.
  if (IsMovieExtension(extension)) LastMovieFolder() = folder;
  return 1;
}

uint32_t FillPictureSourceMenu(wxMenu& menu, const PictureFolders& folders) {
  const PictureMenu built = BuildPictureMenu(folders, [](const std::string& p) { return wxDirExists(wxString::FromUTF8(p)); });
  for (const PictureMenuItem& item : built.items) {
    // An item with id 0 stands for a separator.
    if (item.id == 0) {
      menu.AppendSeparator();
      continue;
    }
    // GTK menus cannot show a bold default item; the caller gets its id.
    menu.Append(commands::WindowIdOf(item.id), wxString::FromUTF8(item.label));
  }
  return built.defaultItem;
}

bool BrowseForPicture(wxWindow* parent, const wxString& wildcard, uint32_t source, const PictureFolders& folders,
                      WebPages& web, std::string& path) {
  // The online source opens the web gallery instead of a dialog and reports no file chosen.
  if (source == kPictureOnline) {
    web.OpenProductWebPage(u"resources/galleries/?");
    return false;
  }
  wxFileDialog dialog(parent, "Choose a Picture", wxString::FromUTF8(PictureFolderFor(folders, source)), wxString(),
                      wildcard, wxFD_OPEN | wxFD_FILE_MUST_EXIST);
  if (dialog.ShowModal() != wxID_OK) return false;
  // A dialog answered without being shown (a modal hook) has only its folder and name.
  const wxString chosen = !dialog.GetPath().empty() || dialog.GetFilename().empty()
                              ? dialog.GetPath()
                              : wxFileName(dialog.GetDirectory(), dialog.GetFilename()).GetFullPath();
  if (chosen.empty()) return false;
  path = std::string(chosen.utf8_str());
  return true;
}

std::optional<std::u16string> BrowsePictureFromMenu(wxWindow* parent, wxWindow* button, const std::u16string& filter,
                                                    WebPages& web) {
  // The folders are resolved again on every call from the current gallery folder.
  const PictureFolders folders = ResolvePictureFolders(platform::Utf16ToUtf8(studio::dialogs::GalleryFolder()));
  wxMenu menu;
  FillPictureSourceMenu(menu, folders);
  const int chosen = ChooseFromMenu(button, menu);
  if (chosen == wxID_NONE) return std::nullopt;
  std::string path;
  if (!BrowseForPicture(parent, Wildcard(platform::Utf16ToUtf8(filter)), commands::CommandOfWindowId(chosen),
                        folders, web, path)) {
    return std::nullopt;
  }
  return platform::Utf8ToUtf16(path);
}

// The tag text is looked up through TextTagFor for the command with the current local year;
// tm_year counts from 1900, so 124 gives 2024. The result is false for a command without a tag or
// a control that is not a wxTextCtrl.
bool InsertTextTag(wxWindow* control, uint32_t commandId, bool replaceAll, bool valueOnly) {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  const std::optional<std::u16string> text = TextTagFor(commandId, valueOnly, local.tm_year + 1900);
  if (!text) return false;
  auto* edit = dynamic_cast<wxTextCtrl*>(control);
  if (!edit) return false;
  const wxString inserted = ToWx(*text);
  // Replace-all sets the whole text and selects it. Otherwise the selection, or the caret when
  // nothing is selected, is replaced and the inserted text selected. For example, "abcd" with the
  // caret at 2 and "X" gives "abXcd" with 2..3 selected.
  if (replaceAll) {
    edit->SetValue(inserted);
    edit->SelectAll();
  } else {
    long from = 0, to = 0;
    edit->GetSelection(&from, &to);
    edit->Replace(from, to, inserted);
    edit->SetSelection(from, from + static_cast<long>(inserted.length()));
    edit->ShowPosition(from);
  }
  edit->SetFocus();
  return true;
}

void FillTextTagMenu(wxMenu& menu) {
  menu.AppendSubMenu(TagSubmenu(kBullets), "Bullet Point");
  menu.AppendSubMenu(TagSubmenu(kClocks), "Clock");
  menu.AppendSubMenu(TagSubmenu(kCountdowns), "Countdown");
}

// An empty chooser brings back the real popup menu.
void SetMenuChooser(MenuChooser chooser) { Chooser() = std::move(chooser); }

// A set chooser answers even with a null button. Otherwise the menu pops up at the button's
// bottom-left corner, and a dismissed menu gives wxID_NONE.
int ChooseFromMenu(wxWindow* button, wxMenu& menu) {
  if (Chooser()) return Chooser()(button, menu);
  if (!button) return wxID_NONE;
  return button->GetPopupMenuSelectionFromUser(menu, wxPoint(0, button->GetSize().y));
}

// The tag goes in at the selection, in its full form.
bool InsertTextTagFromMenu(wxTextCtrl* edit, wxWindow* button) {
  if (!edit) return false;
  wxMenu menu;
  FillTextTagMenu(menu);
  const int chosen = ChooseFromMenu(button, menu);
  if (chosen == wxID_NONE) return false;
  return InsertTextTag(edit, commands::CommandOfWindowId(chosen), false, false);
}

bool InsertConditionValueFromMenu(wxTextCtrl* edit, wxWindow* button) {
  if (!edit) return false;
  // These reuse three countdown commands under date-oriented labels. Below, the chosen value
  // replaces the whole field, in value-only form.
  constexpr TagItem kConditionValues[] = {{commands::kTagCountdownSingle, "Single Date"},
                                          {commands::kTagCountdownAnnual, "Annual Date"},
                                          {commands::kTagCountdownDaily, "Daily Time"}};
  wxMenu menu;
  for (const TagItem& item : kConditionValues) {
    menu.Append(commands::WindowIdOf(item.command), wxString::FromUTF8(item.label));
  }
  const int chosen = ChooseFromMenu(button, menu);
  if (chosen == wxID_NONE) return false;
  return InsertTextTag(edit, commands::CommandOfWindowId(chosen), true, true);
}

}  // namespace studio::shell
