/*
 * Provides the modal dialogs that edit story albums and picture albums, the small address and
 * article-text dialogs they open, and the managers that list a document's albums. Each dialog
 * loads a named layout, binds its controls, and forwards every button to a model object that owns
 * the album state. After each change it calls its own Refresh, which rebuilds the list from the
 * model through AlbumListWindow::ShowRows. List selection events write the index back into the
 * model's selected field, and ShowRows re-applies that index after every rebuild. On OK, Validate
 * copies the name field into the model and lets the model decide whether the dialog may close.
 */
#include "studio/dialogs/editors/album_dialogs.h"

#include <wx/button.h>
#include <wx/listctrl.h>
#include <wx/settings.h>
#include <wx/stattext.h>
#include <wx/stdpaths.h>
#include <wx/textctrl.h>

#include <algorithm>

#include "platform/core/text.h"
#include "scene_model/album_records.h"
#include "scene_model/data_file.h"
#include "studio/dialogs/kit/dialog_kit.h"

using namespace scene_model;
using namespace studio::document;

namespace studio::dialogs {

namespace {

// The user's pictures folder, where the file chooser and the folder browser start.
std::u16string PicturesFolder() { return FromWx(wxStandardPaths::Get().GetUserDir(wxStandardPaths::Dir_Pictures)); }

}  // namespace

// ---- address ---------------------------------------------------------------------------

CdlgUrlEdit::CdlgUrlEdit(wxWindow* parent, UiPrompts& prompts) : prompts_(prompts) {
  // The layout is loaded first, so the named control exists when it is bound.
  LoadDialogLayout(this, parent, "IDD_URL_EDIT");
  url_ = BindControl<wxTextCtrl>(this, "ID_URL");
}

// ChangeValue fills the field without raising a text-changed event, unlike SetValue.
void CdlgUrlEdit::Fill(const std::u16string& address) { url_->ChangeValue(ToWx(address)); }
std::u16string CdlgUrlEdit::Read() const { return FromWx(url_->GetValue()); }

// wxWidgets calls this when OK is pressed. If it returns false the dialog stays open with the
// address field focused. An accepted address is written back in the form AcceptWebAddress
// returned, so the Read in Run sees that form.
bool CdlgUrlEdit::Validate() {
  const std::optional<std::u16string> accepted = studio::dialogs::AcceptWebAddress(Read(), prompts_);
  if (!accepted) {
    url_->SetFocus();
    return false;
  }
  url_->ChangeValue(ToWx(*accepted));
  return true;
}

// address is in/out: it seeds the field and is overwritten only when the dialog closes with OK; on
// cancel it keeps its old value.
bool CdlgUrlEdit::Run(std::u16string& address) {
  Fill(address);
  Fit();
  if (ShowModal() != wxID_OK) return false;
  address = Read();
  return true;
}

// ---- article text ----------------------------------------------------------------------

CdlgTextEdit::CdlgTextEdit(wxWindow* parent, std::function<void(wxTextCtrl*, wxWindow*)> insertTag) {
  LoadDialogLayout(this, parent, "IDD_TEXT_EDIT");
  BindDialogHelp(this, 349);
  // The order is title, body, footer, and Fill and Read pair positions with this order; lines_[1]
  // is therefore the body field.
  lines_ = {BindControl<wxTextCtrl>(this, "ID_TITLE"), BindControl<wxTextCtrl>(this, "ID_BODY"),
            BindControl<wxTextCtrl>(this, "ID_FOOTER")};
  wxButton* insert = BindControl<wxButton>(this, "ID_INSERT");
  // Without a callback the Insert button is hidden rather than left inert. With one, the callback
  // gets the body field and the button itself.
  if (insertTag) {
    insert->Bind(wxEVT_BUTTON, [this, insert, insertTag](wxCommandEvent&) { insertTag(lines_[1], insert); });
  } else {
    insert->Hide();
  }
}

void CdlgTextEdit::Fill(const studio::dialogs::TextLines& lines) {
  // The entries of lines are copied into the three fields by position.
  for (size_t i = 0; i < lines_.size(); ++i) lines_[i]->ChangeValue(ToWx(lines[i]));
}

studio::dialogs::TextLines CdlgTextEdit::Read() const {
  studio::dialogs::TextLines lines;
  for (size_t i = 0; i < lines_.size(); ++i) lines[i] = FromWx(lines_[i]->GetValue());
  return lines;
}

bool CdlgTextEdit::Run(studio::dialogs::TextLines& lines) {
  Fill(lines);
  Fit();
  if (ShowModal() != wxID_OK) return false;
  lines = Read();
  return true;
}

// The address maker captures prompts by reference, so the returned AlbumSubDialogs must not be
// called after prompts is gone. Each call builds a fresh dialog seeded with the preset and yields
// nullopt when it is cancelled.
AlbumSubDialogs AlbumSubDialogs::Standard(UiPrompts& prompts, std::function<void(wxTextCtrl*, wxWindow*)> insertTag) {
  AlbumSubDialogs sub;
  sub.address = [&prompts](wxWindow* parent, const std::u16string& preset) -> std::optional<std::u16string> {
    CdlgUrlEdit dialog(parent, prompts);
    std::u16string address = preset;
    if (!dialog.Run(address)) return std::nullopt;
    return address;
  };
  sub.text = [insertTag](wxWindow* parent,
                         const studio::dialogs::TextLines& preset) -> std::optional<studio::dialogs::TextLines> {
    CdlgTextEdit dialog(parent, insertTag);
    studio::dialogs::TextLines lines = preset;
    if (!dialog.Run(lines)) return std::nullopt;
    return lines;
  };
  return sub;
}

// ---- the list of an album window -------------------------------------------------------

void AlbumListWindow::BindList(const char* listName, const std::vector<std::pair<const char*, int>>& columns) {
  list_ = BindControl<wxListCtrl>(this, listName);
  // The last column takes what the others leave of the list's width.
  int used = 0;
  for (size_t i = 0; i < columns.size(); ++i) {
    int width = columns[i].second;
    if (i + 1 == columns.size()) {
      width = list_->GetClientSize().x - used - wxSystemSettings::GetMetric(wxSYS_VSCROLL_X, list_);
      width = std::max(width, 60);
    }
    list_->AppendColumn(columns[i].first, wxLIST_FORMAT_LEFT, width);
    used += width;
  }
  // Selecting and deselecting both report the first selected item, which is -1 when nothing is
  // selected. The model therefore always gets an index or -1, never the event's own item.
  list_->Bind(wxEVT_LIST_ITEM_SELECTED, [this](wxListEvent&) {
    SelectionChanged(static_cast<int>(list_->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED)));
  });
  list_->Bind(wxEVT_LIST_ITEM_DESELECTED, [this](wxListEvent&) {
    SelectionChanged(static_cast<int>(list_->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED)));
  });
  list_->Bind(wxEVT_LIST_ITEM_ACTIVATED, [this](wxListEvent&) { Activated(); });
}

// The list is rebuilt from scratch on every refresh. The first cell of a row goes in through
// InsertItem and later cells through SetItem, and an empty row becomes an item with empty text.
void AlbumListWindow::ShowRows(const std::vector<std::vector<std::u16string>>& rows, int selected) {
  list_->DeleteAllItems();
  for (size_t r = 0; r < rows.size(); ++r) {
    const long item = list_->InsertItem(static_cast<long>(r), ToWx(rows[r].empty() ? u"" : rows[r][0]));
    for (size_t c = 1; c < rows[r].size(); ++c) list_->SetItem(item, static_cast<int>(c), ToWx(rows[r][c]));
  }
  // A selected index of -1, or one past the last row, shows no selection and disables the
  // selection buttons.
  const bool hasSelection = selected >= 0 && static_cast<size_t>(selected) < rows.size();
  if (hasSelection) {
    list_->SetItemState(selected, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED,
                        wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
    list_->EnsureVisible(selected);
  }
  UpdateButtons(hasSelection);
}

void AlbumListWindow::UpdateButtons(bool hasSelection) {
  for (wxButton* button : selectionButtons_) button->Enable(hasSelection);
}

namespace {

// Binds a button to a member function of the dialog that has no argument, so that the dialog
// methods can be wired by name.
template <typename Window>
void BindAction(Window* window, const char* name, void (Window::*action)()) {
  BindControl<wxButton>(window, name)->Bind(wxEVT_BUTTON, [window, action](wxCommandEvent&) { (window->*action)(); });
}

}  // namespace

// ---- story album -----------------------------------------------------------------------

CdlgStoryAlbumEdit::CdlgStoryAlbumEdit(wxWindow* parent, CdxDataTextAlbum& album, UiPrompts& prompts,
                                       studio::dialogs::InputChecks& checks, AlbumSubDialogs sub)
    : model_(album, prompts, checks), sub_(std::move(sub)) {
  LoadDialogLayout(this, parent, "IDD_STORY_ALBUM");
  BindDialogHelp(this, 336);
  name_ = BindControl<wxTextCtrl>(this, "ID_ALBUM_NAME");
  // BindList must run before the first Refresh below, because ShowRows uses the list control it
  // binds.
  BindList("ID_ARTICLE_LIST", {{"Content", 375}, {"Type", 0}});
  EnableWithSelection({BindControl<wxButton>(this, "ID_EDIT"), BindControl<wxButton>(this, "ID_DELETE"),
                       BindControl<wxButton>(this, "ID_MOVE_UP"), BindControl<wxButton>(this, "ID_MOVE_DOWN")});
  BindAction(this, "ID_ADD_TEXT", &CdlgStoryAlbumEdit::AddText);
  BindAction(this, "ID_ADD_RSS", &CdlgStoryAlbumEdit::AddFeed);
  BindAction(this, "ID_EDIT", &CdlgStoryAlbumEdit::EditSelected);
  // Model operations that need no sub dialog are bound directly, each followed by a Refresh so the
  // rows and buttons match the model.
  const auto act = [this](const char* name, void (studio::dialogs::StoryAlbumEditor::*action)()) {
    BindControl<wxButton>(this, name)->Bind(wxEVT_BUTTON, [this, action](wxCommandEvent&) {
      (model_.*action)();
      Refresh();
    });
  };
  act("ID_MOVE_UP", &studio::dialogs::StoryAlbumEditor::MoveUp);
  act("ID_MOVE_DOWN", &studio::dialogs::StoryAlbumEditor::MoveDown);
  act("ID_DELETE", &studio::dialogs::StoryAlbumEditor::DeleteSelected);
  name_->ChangeValue(ToWx(model_.name));
  Refresh();
}

void CdlgStoryAlbumEdit::Refresh() {
  std::vector<std::vector<std::u16string>> rows;
  // Each article yields two cells, its content and its type, matching the two columns bound in the
  // constructor.
  for (size_t i = 0; i < model_.Count(); ++i) {
    rows.push_back({studio::dialogs::ArticleContentText(model_.Article(i)),
                    studio::dialogs::ArticleTypeText(model_.Article(i))});
  }
  ShowRows(rows, model_.selected);
}

void CdlgStoryAlbumEdit::SelectionChanged(int selected) {
  model_.selected = selected;
  // Button state follows the model's own test of the selection rather than the raw index.
  UpdateButtons(model_.HasSelection());
}

void CdlgStoryAlbumEdit::AddText() {
  // A new article starts from empty lines; cancelling the text dialog leaves the album and the
  // list untouched.
  if (const auto lines = sub_.text(this, studio::dialogs::TextLines{})) {
    model_.AddText(*lines);
    Refresh();
  }
}

void CdlgStoryAlbumEdit::AddFeed() {
  if (const auto address = sub_.address(this, u"")) {
    model_.AddFeed(*address);
    Refresh();
  }
}

void CdlgStoryAlbumEdit::EditSelected() {
  // The editor opened follows the selected article's kind: a text article gets the text dialog,
  // and a feed gets the address dialog seeded with its address. Any other kind, or no edit at all,
  // returns with no change. A cancelled sub dialog still reaches the Refresh.
  switch (model_.SelectedKind()) {
    case studio::dialogs::ArticleKind::Text:
      if (const auto lines = sub_.text(this, model_.SelectedLinesForEditing())) model_.StoreSelectedLines(*lines);
      break;
    case studio::dialogs::ArticleKind::Feed:
      if (const auto address = sub_.address(this, model_.SelectedAddress())) model_.SetSelectedAddress(*address);
      break;
    case studio::dialogs::ArticleKind::Other:
      return;
  }
  Refresh();
}

bool CdlgStoryAlbumEdit::Validate() {
  // The name field is copied into the model before Ok, so the check sees what the user typed.
  // Focus moves to the name field only when that name is empty.
  model_.name = FromWx(name_->GetValue());
  if (model_.Ok()) return true;
  if (model_.name.empty()) name_->SetFocus();
  return false;
}

bool CdlgStoryAlbumEdit::Run() {
  Fit();
  // Returns true only for OK; whatever the buttons already did to the model is not undone here.
  return ShowModal() == wxID_OK;
}

// ---- picture album ---------------------------------------------------------------------

CdlgPictureAlbumEdit::CdlgPictureAlbumEdit(wxWindow* parent, CdxDataTextureAlbum& album, int64_t references,
                                           UiPrompts& prompts, studio::dialogs::InputChecks& checks, AlbumSubDialogs sub)
    : model_(album, references, prompts, checks), prompts_(prompts), sub_(std::move(sub)) {
  LoadDialogLayout(this, parent, "IDD_PICTURE_ALBUM");
  BindDialogHelp(this, 331);
  name_ = BindControl<wxTextCtrl>(this, "ID_ALBUM_NAME");
  BindList("ID_SOURCE_LIST", {{"Source", 375}, {"Type", 0}});
  EnableWithSelection({BindControl<wxButton>(this, "ID_EDIT"), BindControl<wxButton>(this, "ID_DELETE"),
                       BindControl<wxButton>(this, "ID_MOVE_UP"), BindControl<wxButton>(this, "ID_MOVE_DOWN")});
  BindAction(this, "ID_ADD_FILE", &CdlgPictureAlbumEdit::AddFiles);
  BindAction(this, "ID_ADD_FOLDER", &CdlgPictureAlbumEdit::AddFolder);
  BindAction(this, "ID_ADD_URL", &CdlgPictureAlbumEdit::AddUrl);
  BindAction(this, "ID_EDIT", &CdlgPictureAlbumEdit::EditSelected);
  const auto act = [this](const char* name, void (studio::dialogs::PictureAlbumEditor::*action)()) {
    BindControl<wxButton>(this, name)->Bind(wxEVT_BUTTON, [this, action](wxCommandEvent&) {
      (model_.*action)();
      Refresh();
    });
  };
  act("ID_MOVE_UP", &studio::dialogs::PictureAlbumEditor::MoveUp);
  act("ID_MOVE_DOWN", &studio::dialogs::PictureAlbumEditor::MoveDown);
  act("ID_DELETE", &studio::dialogs::PictureAlbumEditor::DeleteSelected);
  // The references count passed in by the caller is shown through the model, which also decides
  // whether its label is visible.
  BindControl<wxStaticText>(this, "ID_REFERENCES_LABEL")->Show(model_.ShowsReferences());
  BindControl<wxStaticText>(this, "ID_REFERENCES")->SetLabel(ToWx(model_.ReferenceText()));
  name_->ChangeValue(ToWx(model_.name));
  Refresh();
}

void CdlgPictureAlbumEdit::Refresh() {
  std::vector<std::vector<std::u16string>> rows;
  for (const auto& row : model_.Rows()) rows.push_back({row.text, row.type});
  ShowRows(rows, model_.selected);
}

void CdlgPictureAlbumEdit::SelectionChanged(int selected) {
  model_.selected = selected;
  UpdateButtons(model_.HasSelection());
}

void CdlgPictureAlbumEdit::AddFiles() {
  // The file chooser starts in the folder the model picks, with the user's pictures folder offered
  // as its fallback. Paths cross the prompts in UTF-8 and are converted back to UTF-16 for the
  // model.
  FilePromptRequest request{true, std::u16string(studio::dialogs::kAlbumPictureFilter), u"",
                            platform::Utf16ToUtf8(model_.FileChooserFolder(PicturesFolder()))};
  std::vector<std::u16string> paths;
  for (const std::string& path : prompts_.PromptForFiles(request)) paths.push_back(platform::Utf8ToUtf16(path));
  // An empty result, such as a cancelled chooser, adds nothing and skips the refresh.
  if (paths.empty()) return;
  model_.AddFiles(paths);
  Refresh();
}

void CdlgPictureAlbumEdit::ChooseFolder(const std::function<studio::dialogs::FolderStep(const std::u16string&)>& take) {
  // The folder browser reopens while the model answers ChooseAgain. It stops on cancel or on any
  // other answer, and each pass starts at the pictures folder.
  for (;;) {
    const std::optional<std::string> folder = prompts_.PromptForFolder(platform::Utf16ToUtf8(PicturesFolder()));
    if (!folder || take(platform::Utf8ToUtf16(*folder)) != studio::dialogs::FolderStep::ChooseAgain) break;
  }
  // The list is refreshed once when the loop ends, even after a cancel.
  Refresh();
}

void CdlgPictureAlbumEdit::AddFolder() {
  ChooseFolder([this](const std::u16string& folder) { return model_.AddFolder(folder); });
}

void CdlgPictureAlbumEdit::AddUrl() {
  if (const auto address = sub_.address(this, u"")) {
    model_.AddUrl(*address);
    Refresh();
  }
}

void CdlgPictureAlbumEdit::EditSelected() {
  // The guard must stay ahead of the Rows() lookup, which indexes with the selection.
  if (!model_.HasSelection()) return;
  // The selected row's text seeds both the file chooser and the address dialog.
  const std::u16string current = model_.Rows()[static_cast<size_t>(model_.selected)].text;
  switch (model_.SelectedKind()) {
    case SourceKind::File: {
      FilePromptRequest request{true, std::u16string(studio::dialogs::kAlbumPictureFilter), u"",
                                platform::Utf16ToUtf8(current)};
      if (const auto path = prompts_.PromptForFile(request)) model_.EditFile(platform::Utf8ToUtf16(*path));
      break;
    }
    case SourceKind::Url:
      if (const auto address = sub_.address(this, current)) model_.EditUrl(*address);
      break;
    case SourceKind::Folder:
      // Returns directly because ChooseFolder has already refreshed the list.
      ChooseFolder([this](const std::u16string& folder) { return model_.EditFolder(folder); });
      return;
    default:
      return;  // embedded pictures are kept as they are
  }
  Refresh();
}

bool CdlgPictureAlbumEdit::Validate() {
  model_.name = FromWx(name_->GetValue());
  const bool ok = model_.Ok();
  Refresh();  // a short folder album may have grown
  if (!ok && model_.name.empty()) name_->SetFocus();
  return ok;
}

bool CdlgPictureAlbumEdit::Run() {
  Fit();
  return ShowModal() == wxID_OK;
}

// ---- managers --------------------------------------------------------------------------

CdlgAlbumManager::CdlgAlbumManager(wxWindow* parent, Kind kind, CdxDataFile& document, UiPrompts& prompts)
    : kind_(kind), prompts_(prompts) {
  LoadDialogLayout(this, parent, "IDD_ALBUM_MANAGER");
  // One layout serves both managers. Exactly one of stories_ and pictures_ is created, and
  // Selected, Modified, Refresh and SelectionChanged all branch on which one it is.
  BindDialogHelp(this, kind == Kind::Story ? 335 : 330);
  if (kind == Kind::Story) {
    SetTitle("Story Albums Manager");
    stories_ = std::make_unique<studio::dialogs::StoryAlbumManager>(document);
    BindList("ID_ALBUM_LIST", {{"Name", 200}, {"Type", 0}});
  } else {
    SetTitle("Picture Albums Manager");
    pictures_ = std::make_unique<studio::dialogs::PictureAlbumManager>(document);
    BindList("ID_ALBUM_LIST", {{"Name", 180}, {"Items", 80}, {"References", 80}, {"Type", 0}});
  }
  EnableWithSelection({BindControl<wxButton>(this, "ID_EDIT"), BindControl<wxButton>(this, "ID_DELETE")});
  BindAction(this, "ID_ADD", &CdlgAlbumManager::Add);
  BindAction(this, "ID_EDIT", &CdlgAlbumManager::EditSelected);
  BindAction(this, "ID_DELETE", &CdlgAlbumManager::DeleteSelected);
  // The editors read insertTag and prompts_ through this when they run, so an insertTag assigned
  // after construction still reaches the story editor.
  storyEditor = [this](CdxDataTextAlbum& album) { return RunStoryAlbumEditor(this, album, prompts_, insertTag); };
  pictureEditor = [this](CdxDataTextureAlbum& album, int64_t references) {
    return RunPictureAlbumEditor(this, album, references, prompts_);
  };
  Refresh();
}

// Returns a reference into whichever manager exists, so assigning through it changes that
// manager's selection.
int& CdlgAlbumManager::Selected() { return stories_ ? stories_->selected : pictures_->selected; }
bool CdlgAlbumManager::Modified() const { return stories_ ? stories_->Modified() : pictures_->Modified(); }

void CdlgAlbumManager::Refresh() {
  std::vector<std::vector<std::u16string>> rows;
  for (const studio::dialogs::AlbumRow& row : stories_ ? stories_->Rows() : pictures_->Rows()) {
    // Story rows fill two columns and picture rows four, matching the column sets bound in the
    // constructor.
    if (kind_ == Kind::Story) rows.push_back({row.name, row.type});
    else rows.push_back({row.name, row.items, row.references, row.type});
  }
  ShowRows(rows, Selected());
}

void CdlgAlbumManager::SelectionChanged(int selected) {
  Selected() = selected;
  // Here the buttons follow the manager's CanEdit rather than only whether a row is selected.
  UpdateButtons(stories_ ? stories_->CanEdit() : pictures_->CanEdit());
}

void CdlgAlbumManager::Add() {
  // The manager runs the nested editor through the stored callback, and the list is rebuilt
  // afterwards whatever the outcome.
  if (stories_) stories_->Add(storyEditor);
  else pictures_->Add(pictureEditor);
  Refresh();
}

void CdlgAlbumManager::EditSelected() {
  if (stories_) stories_->EditSelected(storyEditor);
  else pictures_->EditSelected(pictureEditor);
  Refresh();
}

void CdlgAlbumManager::DeleteSelected() {
  // Deletion goes through the manager with the prompts, and the list is rebuilt afterwards.
  if (stories_) stories_->DeleteSelected(prompts_);
  else pictures_->DeleteSelected(prompts_);
  Refresh();
}

bool CdlgAlbumManager::Run(bool& changed) {
  Fit();
  const bool closed = ShowModal() == wxID_OK;
  // changed reports the manager's Modified state even when the dialog was not closed with OK. The
  // return value only says whether it was.
  changed = Modified();
  return closed;
}

bool RunStoryAlbumManager(wxWindow* parent, CdxDataFile& document, UiPrompts& prompts, bool& changed,
                          InsertTagRun insertTag) {
  CdlgAlbumManager dialog(parent, CdlgAlbumManager::Kind::Story, document, prompts);
  // Assigned after construction; the story editor callback reads it when Add or Edit runs.
  dialog.insertTag = std::move(insertTag);
  return dialog.Run(changed);
}

bool RunPictureAlbumManager(wxWindow* parent, CdxDataFile& document, UiPrompts& prompts, bool& changed) {
  CdlgAlbumManager dialog(parent, CdlgAlbumManager::Kind::Picture, document, prompts);
  return dialog.Run(changed);
}

bool RunStoryAlbumEditor(wxWindow* parent, CdxDataTextAlbum& album, UiPrompts& prompts, InsertTagRun insertTag) {
  // The checks object lives on this frame and the modal dialog finishes before it ends, so the
  // editor never sees a dead reference.
  studio::dialogs::StandardInputChecks checks;
  CdlgStoryAlbumEdit dialog(parent, album, prompts, checks, AlbumSubDialogs::Standard(prompts, std::move(insertTag)));
  return dialog.Run();
}

bool RunPictureAlbumEditor(wxWindow* parent, CdxDataTextureAlbum& album, int64_t references, UiPrompts& prompts) {
  // Picture albums use the standard sub dialogs without a tag inserter.
  studio::dialogs::StandardInputChecks checks;
  CdlgPictureAlbumEdit dialog(parent, album, references, prompts, checks, AlbumSubDialogs::Standard(prompts));
  return dialog.Run();
}

}  // namespace studio::dialogs
