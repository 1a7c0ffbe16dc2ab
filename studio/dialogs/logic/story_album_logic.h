// The story album manager, the story album editor and their list texts. The
// editor works on private copies of the album's articles and rewrites the
// album only in its OK step, so Cancel leaves the album exactly as it was.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "scene_model/album_records.h"
#include "studio/document/dialog_messages.h"
#include "studio/dialogs/logic/input_checks.h"
#include "studio/dialogs/logic/text_lines.h"

namespace scene_model {
class CdxDataFile;
class CdxDataText;
}  // namespace scene_model

namespace studio::dialogs {

// One row of an album manager's list.
struct AlbumRow {
  uint8_t id = 0;
  std::u16string name;
  std::u16string type;
  std::u16string items;       // picture albums: the number of sources
  std::u16string references;  // picture albums: the number of material references
};

// The editor an album manager opens on an album; true after OK.
using AlbumEditorRun = std::function<bool(scene_model::CdxDataTextAlbum&)>;

// Column 0 of an article: its first non-empty line (title, body, footer) with
// short field markers, every line break shown as a pilcrow and tabs as blanks;
// a feed's address; empty for other kinds.
std::u16string ArticleContentText(const scene_model::CdxDataText& article);
// Column 1: "Text", "Embedded", "File", "RSS".
std::u16string ArticleTypeText(const scene_model::CdxDataText& article);

class StoryAlbumManager {
 public:
  explicit StoryAlbumManager(scene_model::CdxDataFile& document);

  const std::vector<AlbumRow>& Rows() const { return rows_; }
  int selected = -1;
  bool CanEdit() const { return selected >= 0 && static_cast<size_t>(selected) < rows_.size(); }
  // The caller marks the document modified after the manager closes when this is set.
  bool Modified() const { return modified_; }

  // A new album, kept when the editor ends with OK and removed again otherwise.
  void Add(const AlbumEditorRun& edit);
  void EditSelected(const AlbumEditorRun& edit);
  void DeleteSelected(studio::document::UiPrompts& prompts);

 private:
  scene_model::CdxDataFile& document_;
  std::vector<AlbumRow> rows_;
  bool modified_ = false;
};

enum class ArticleKind { Other, Text, Feed };

class StoryAlbumEditor {
 public:
  // An empty `presetName` takes the album's name.
  StoryAlbumEditor(scene_model::CdxDataTextAlbum& album, studio::document::UiPrompts& prompts, InputChecks& checks,
                   std::u16string presetName = {});

  std::u16string name;  // the name field (control form)
  int selected = -1;

  size_t Count() const { return articles_.size(); }
  const scene_model::CdxDataText& Article(size_t index) const { return *articles_.at(index); }
  bool HasSelection() const { return selected >= 0 && static_cast<size_t>(selected) < articles_.size(); }
  ArticleKind SelectedKind() const;

  // After the text editor's OK with lines in the control form.
  void AddText(const TextLines& edited);
  // After the address dialog's OK: an empty address adds nothing, one that is
  // not a web address is refused; a feed that cannot be read now is a warning
  // the user may pass (a show is often prepared offline or before its feed
  // exists): Yes adds it anyway.
  bool AddFeed(const std::u16string& address);
  // The text editor's preset for the selected text article.
  TextLines SelectedLinesForEditing() const;
  void StoreSelectedLines(const TextLines& edited);
  std::u16string SelectedAddress() const;
  // A changed address is checked like a new one; an empty one changes nothing.
  bool SetSelectedAddress(const std::u16string& address);
  void MoveUp();
  void MoveDown();
  void DeleteSelected();

  // True when the album was rewritten and the dialog may close.
  bool Ok();

 private:
  // A web address whose feed answers, or one the user adds anyway.
  bool AcceptableFeed(const std::u16string& address);

  scene_model::CdxDataTextAlbum& album_;
  studio::document::UiPrompts& prompts_;
  InputChecks& checks_;
  std::vector<std::unique_ptr<scene_model::CdxDataText>> articles_;
};

}  // namespace studio::dialogs
