// The album dialogs: the story and picture album managers, the story and
// picture album editors, the article text dialog and the address dialog. Each
// window only fills its controls from its model in studio/dialogs/logic and
// hands the user's actions to it; the models make every decision.
#pragma once

#include <wx/dialog.h>

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "studio/dialogs/logic/input_checks.h"
#include "studio/dialogs/logic/picture_album_logic.h"
#include "studio/dialogs/logic/story_album_logic.h"
#include "studio/dialogs/logic/text_lines.h"
#include "studio/document/ui_prompts.h"

namespace scene_model {
class CdxDataFile;
}  // namespace scene_model
class wxButton;
class wxListCtrl;
class wxListEvent;
class wxStaticText;
class wxTextCtrl;

namespace studio::dialogs {

// The address dialog. OK turns the typed address into a web address; one that
// is no web address is reported and keeps the dialog open.
class CdlgUrlEdit : public wxDialog {
 public:
  CdlgUrlEdit(wxWindow* parent, studio::document::UiPrompts& prompts);
  void Fill(const std::u16string& address);
  std::u16string Read() const;
  bool Validate() override;
  // The accepted address after OK (empty when the field was left empty).
  bool Run(std::u16string& address);

 private:
  studio::document::UiPrompts& prompts_;
  wxTextCtrl* url_;
};

// An article's title, body and footer in the control form (LF line breaks,
// short field markers).
class CdlgTextEdit : public wxDialog {
 public:
  // `insertTag` puts a field tag into the body; without it there is no Insert button.
  CdlgTextEdit(wxWindow* parent, std::function<void(wxTextCtrl*, wxWindow*)> insertTag = {});
  void Fill(const TextLines& lines);
  TextLines Read() const;
  bool Run(TextLines& lines);

 private:
  std::array<wxTextCtrl*, 3> lines_{};
};

// What the album windows open on top of themselves. The defaults are the
// windows above and the prompts' file and folder choosers; tests script them.
struct AlbumSubDialogs {
  std::function<std::optional<std::u16string>(wxWindow*, const std::u16string&)> address;
  std::function<std::optional<TextLines>(wxWindow*, const TextLines&)> text;
  // The defaults of the two hooks above, over `prompts`; `insertTag` as CdlgTextEdit's.
  static AlbumSubDialogs Standard(studio::document::UiPrompts& prompts, std::function<void(wxTextCtrl*, wxWindow*)> insertTag = {});
};

// The list of an album window with the model's selection mirrored both ways.
class AlbumListWindow : public wxDialog {
 protected:
  void BindList(const char* listName, const std::vector<std::pair<const char*, int>>& columns);
  // Rows of text, one vector of column texts each; selects `selected`.
  void ShowRows(const std::vector<std::vector<std::u16string>>& rows, int selected);
  // Buttons enabled exactly while a row is selected.
  void EnableWithSelection(std::vector<wxButton*> buttons) { selectionButtons_ = std::move(buttons); }
  virtual void SelectionChanged(int selected) = 0;
  virtual void Activated() = 0;
  void UpdateButtons(bool hasSelection);

  wxListCtrl* list_ = nullptr;

 private:
  std::vector<wxButton*> selectionButtons_;
};

class CdlgStoryAlbumEdit : public AlbumListWindow {
 public:
  CdlgStoryAlbumEdit(wxWindow* parent, scene_model::CdxDataTextAlbum& album, studio::document::UiPrompts& prompts,
                     InputChecks& checks, AlbumSubDialogs sub);
  StoryAlbumEditor& Model() { return model_; }
  wxListCtrl* List() const { return list_; }
  void Refresh();
  void AddText();
  void AddFeed();
  void EditSelected();
  // The OK step: the name is read, the model rewrites the album or keeps the dialog open.
  bool Validate() override;
  bool Run();

 private:
  void SelectionChanged(int selected) override;
  void Activated() override { EditSelected(); }

  StoryAlbumEditor model_;
  AlbumSubDialogs sub_;
  wxTextCtrl* name_;
};

class CdlgPictureAlbumEdit : public AlbumListWindow {
 public:
  // `references` -1: not shown and not checked.
  CdlgPictureAlbumEdit(wxWindow* parent, scene_model::CdxDataTextureAlbum& album, int64_t references, studio::document::UiPrompts& prompts,
                       InputChecks& checks, AlbumSubDialogs sub);
  PictureAlbumEditor& Model() { return model_; }
  wxListCtrl* List() const { return list_; }
  void Refresh();
  void AddFiles();
  void AddFolder();
  void AddUrl();
  void EditSelected();
  bool Validate() override;
  bool Run();

 private:
  void SelectionChanged(int selected) override;
  void Activated() override { EditSelected(); }
  // The folder browser until the model is content with the choice.
  void ChooseFolder(const std::function<FolderStep(const std::u16string&)>& take);

  PictureAlbumEditor model_;
  studio::document::UiPrompts& prompts_;
  AlbumSubDialogs sub_;
  wxTextCtrl* name_;
};

// The story or picture album manager: the document's albums, Add, Edit and
// Delete. The caller marks the document modified when `changed` comes back set.
class CdlgAlbumManager : public AlbumListWindow {
 public:
  enum class Kind { Story, Picture };
  CdlgAlbumManager(wxWindow* parent, Kind kind, scene_model::CdxDataFile& document, studio::document::UiPrompts& prompts);
  wxListCtrl* List() const { return list_; }
  Kind AlbumKind() const { return kind_; }
  void Refresh();
  void Add();
  void EditSelected();
  void DeleteSelected();
  bool Modified() const;
  bool Run(bool& changed);

  // The editors Add and Edit open; by default the windows above, the story
  // editor's text dialog with this tag inserter.
  std::function<void(wxTextCtrl*, wxWindow*)> insertTag;
  AlbumEditorRun storyEditor;
  PictureAlbumEditorRun pictureEditor;

 private:
  void SelectionChanged(int selected) override;
  void Activated() override { EditSelected(); }
  int& Selected();

  Kind kind_;
  studio::document::UiPrompts& prompts_;
  std::unique_ptr<StoryAlbumManager> stories_;
  std::unique_ptr<PictureAlbumManager> pictures_;
};

// The four album commands of the document's editors, as WxEditorDialogs runs
// them; `insertTag` as CdlgTextEdit's.
using InsertTagRun = std::function<void(wxTextCtrl*, wxWindow*)>;
bool RunStoryAlbumManager(wxWindow* parent, scene_model::CdxDataFile& document, studio::document::UiPrompts& prompts, bool& changed,
                          InsertTagRun insertTag = {});
bool RunPictureAlbumManager(wxWindow* parent, scene_model::CdxDataFile& document, studio::document::UiPrompts& prompts, bool& changed);
bool RunStoryAlbumEditor(wxWindow* parent, scene_model::CdxDataTextAlbum& album, studio::document::UiPrompts& prompts, InsertTagRun insertTag = {});
bool RunPictureAlbumEditor(wxWindow* parent, scene_model::CdxDataTextureAlbum& album, int64_t references, studio::document::UiPrompts& prompts);

}  // namespace studio::dialogs
