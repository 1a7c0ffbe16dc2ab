// The picture album manager, the picture album editor and the address dialog's
// rule. The editor keeps its sources as rows and rewrites the album only in its
// OK step; embedded pictures (as a package brings them) keep their record and
// are written back as they were.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "scene_model/album_records.h"
#include "studio/document/dialog_messages.h"
#include "studio/dialogs/logic/input_checks.h"
#include "studio/dialogs/logic/story_album_logic.h"

namespace scene_model {
class CdxDataFile;
class CdxDataTexture;
}  // namespace scene_model

namespace studio::dialogs {

// The file chooser's filter of the album editor.
inline constexpr std::u16string_view kAlbumPictureFilter =
    u"All Picture Files|*.bmp;*.jpg;*.jpeg;*.jpe;*.png;*.tga|Bitmap Files|*.bmp|JPEG|*.jpg;*.jpeg;*.jpe|PNG|*.png|"
    u"TGA|*.tga||";

// The folder Add File last chose from, for the studio's run (empty at first).
std::u16string& LastPictureFolder();

// The editor a picture album manager opens: the album and its reference count
// (-1 for a new album); true after OK.
using PictureAlbumEditorRun = std::function<bool(scene_model::CdxDataTextureAlbum&, int64_t references)>;

class PictureAlbumManager {
 public:
  explicit PictureAlbumManager(scene_model::CdxDataFile& document);

  const std::vector<AlbumRow>& Rows() const { return rows_; }
  int selected = -1;
  bool CanEdit() const { return selected >= 0 && static_cast<size_t>(selected) < rows_.size(); }
  bool Modified() const { return modified_; }

  void Add(const PictureAlbumEditorRun& edit);
  void EditSelected(const PictureAlbumEditorRun& edit);
  void DeleteSelected(studio::document::UiPrompts& prompts);

 private:
  scene_model::CdxDataFile& document_;
  std::vector<AlbumRow> rows_;
  bool modified_ = false;
};

struct PictureSourceRow {
  std::u16string text;
  std::u16string type;
  scene_model::SourceKind kind = scene_model::SourceKind::None;
  // Embedded rows carry the album's own picture record, written back as it is.
  std::shared_ptr<const scene_model::CdxDataTexture> embedded;
};

// What the window does after a folder was chosen.
enum class FolderStep { Done, ChooseAgain };

class PictureAlbumEditor {
 public:
  // `references` -1: not shown and not checked.
  PictureAlbumEditor(scene_model::CdxDataTextureAlbum& album, int64_t references, studio::document::UiPrompts& prompts, InputChecks& checks,
                     std::u16string presetName = {});

  std::u16string name;
  int selected = -1;

  const std::vector<PictureSourceRow>& Rows() const { return rows_; }
  bool HasSelection() const { return selected >= 0 && static_cast<size_t>(selected) < rows_.size(); }
  bool ShowsReferences() const { return references_ >= 0; }
  std::u16string ReferenceText() const;
  scene_model::SourceKind SelectedKind() const { return HasSelection() ? rows_[static_cast<size_t>(selected)].kind : scene_model::SourceKind::None; }

  // Where the file chooser opens: the remembered folder, else `picturesFolder`
  // with a trailing separator.
  std::u16string FileChooserFolder(const std::u16string& picturesFolder) const;
  // After the file chooser: every file that loads is appended (a file that
  // does not is reported and left out); the first appended one is selected and
  // the remembered folder becomes the chosen one.
  void AddFiles(const std::vector<std::u16string>& paths);
  // After the folder browser (an empty choice does nothing).
  FolderStep AddFolder(const std::u16string& folder);
  // After the address dialog's OK.
  void AddUrl(const std::u16string& address);
  // Edits of the selected row; an empty result removes the row.
  void EditFile(const std::u16string& path);
  void EditUrl(const std::u16string& address);
  FolderStep EditFolder(const std::u16string& folder);
  void MoveUp();
  void MoveDown();
  void DeleteSelected();

  bool Ok();

 private:
  void Append(std::u16string text, scene_model::SourceKind kind);
  bool FolderNeedsAnotherChoice(std::u16string& folder);
  void RemoveSelected();

  scene_model::CdxDataTextureAlbum& album_;
  int64_t references_;
  studio::document::UiPrompts& prompts_;
  InputChecks& checks_;
  std::vector<PictureSourceRow> rows_;
};

}  // namespace studio::dialogs
