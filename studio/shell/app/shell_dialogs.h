// The application's small dialogs for other windows: the file prompt for
// packages, movies and objects, the picture-source menu and picture browser of
// picture fields, and the insertion of clock, countdown and bullet tags.
#pragma once

#include <wx/menu.h>
#include <wx/textctrl.h>
#include <wx/window.h>

#include <functional>
#include <optional>
#include <string>

#include "studio/shell/app/shell_services.h"

namespace studio::shell {

// A file prompt with a filter of the "Name|*.ext|...||" form. Open prompts want
// an existing file, save prompts ask before replacing one. 1 when a file was
// chosen (folder with its trailing '/', and the name), 2 when cancelled.
int PromptForFileName(wxWindow* parent, std::string& folder, std::string& name, bool open, const std::string& filter);

// Fills `menu` with the picture sources that exist (item ids: cmd::WindowIdOf the
// source); returns the default item
// (0 when there is none and the button should be disabled).
uint32_t FillPictureSourceMenu(wxMenu& menu, const PictureFolders& folders);

// Picks a picture starting in the folder of `source` (0: the gallery). The
// online galleries open their web page instead and give false.
bool BrowseForPicture(wxWindow* parent, const wxString& wildcard, uint32_t source, const PictureFolders& folders,
                      WebPages& web, std::string& path);

// A picture field's Gallery button: the picture sources' menu (asked through
// ChooseFromMenu), then BrowseForPicture in the chosen one. The picked path, or
// nothing.
std::optional<std::u16string> BrowsePictureFromMenu(wxWindow* parent, wxWindow* button, const std::u16string& filter,
                                                    WebPages& web);

// Puts the tag or bullet of a tag command into a text control: replacing all of
// its text, or the selection (the inserted text stays selected). False for a
// command that is no tag or a window that takes no text.
bool InsertTextTag(wxWindow* control, uint32_t commandId, bool replaceAll, bool valueOnly);

// The text dialogs' Insert menu (bullets, clocks, countdowns); an item's id is
// cmd::WindowIdOf its tag command.
void FillTextTagMenu(wxMenu& menu);

// The item of `menu` the user picks below `button`; wxID_NONE for none. Every
// menu button of the shell's dialogs asks through it, so tests can answer.
using MenuChooser = std::function<int(wxWindow* button, wxMenu& menu)>;
void SetMenuChooser(MenuChooser chooser);
int ChooseFromMenu(wxWindow* button, wxMenu& menu);

// A text dialog's Insert button: the menu, then the chosen field into `edit`
// at its selection. False when nothing was chosen.
bool InsertTextTagFromMenu(wxTextCtrl* edit, wxWindow* button);

// A condition's menu button: Single Date, Annual Date or Daily Time, whose bare
// value then replaces the text of `edit`. False when nothing was chosen.
bool InsertConditionValueFromMenu(wxTextCtrl* edit, wxWindow* button);

}  // namespace studio::shell
