#include "studio/dialogs/logic/picture_album_logic.h"

#include <string>
#include <utility>

#include "foundation/paths.h"
#include "scene_model/data_file.h"
#include "scene_model/file_types.h"
#include "scene_model/record_copies.h"
#include "scene_model/texture_record.h"
#include "scene_model/value_names.h"
#include "studio/dialogs/logic/list_selection.h"

using namespace scene_model;
using namespace studio::document;

namespace studio::dialogs {
namespace {

std::u16string KindName(SourceKind kind) {
  std::u16string text;
  PictureSourceToText(static_cast<uint16_t>(kind), text);
  return text;
}

std::u16string Number(uint64_t n) {
  const std::string digits = std::to_string(n);
  return std::u16string(digits.begin(), digits.end());
}

AlbumRow PictureRow(const CdxDataFile& document, const CdxDataTextureAlbum& album) {
  uint32_t references = 0;
  document.CountTextureAlbumReferences(album.Id(), &references);
  return AlbumRow{album.Id(), album.Name(), KindName(album.GetSourceKind()), Number(album.PictureList().size()),
                  Number(references)};
}

void EnsureTrailingSeparator(std::u16string& folder) {
  if (!folder.empty() && folder.back() != nsTolvar::kPathSeparator) folder += nsTolvar::kPathSeparator;
}

}  // namespace

std::u16string& LastPictureFolder() {
  static std::u16string folder;
  return folder;
}

// Manager ---------------------------------------------------------------------

PictureAlbumManager::PictureAlbumManager(CdxDataFile& document) : document_(document) {
  for (const auto& [id, album] : document_.TextureAlbumMap()) rows_.push_back(PictureRow(document_, *album));
}

void PictureAlbumManager::Add(const PictureAlbumEditorRun& edit) {
  CdxDataTextureAlbum* album = nullptr;
  uint8_t id = 0;
  if (FAILED(document_.AddTextureAlbum(&album, &id)) || !album) return;
  if (edit(*album, -1)) {
    AlbumRow row = PictureRow(document_, *album);
    row.references = u"0";
    rows_.push_back(std::move(row));
    modified_ = true;
  } else {
    document_.DeleteTextureAlbum(id);
  }
}

void PictureAlbumManager::EditSelected(const PictureAlbumEditorRun& edit) {
  if (!CanEdit()) return;
  AlbumRow& row = rows_[static_cast<size_t>(selected)];
  const auto found = document_.TextureAlbumMap().find(row.id);
  if (found == document_.TextureAlbumMap().end() || !found->second) return;
  uint32_t count = 0;
  const int64_t references =
      SUCCEEDED(document_.CountTextureAlbumReferences(row.id, &count)) ? int64_t{count} : int64_t{-1};
  if (edit(*found->second, references)) {
    modified_ = true;
    row.name = found->second->Name();
    row.items = Number(found->second->PictureList().size());
  }
}

void PictureAlbumManager::DeleteSelected(UiPrompts& prompts) {
  if (!CanEdit()) return;
  if (ShowDialogMessage(prompts, DialogMessage::DeleteAlbum) != PromptAnswer::Yes) return;
  if (document_.DeleteTextureAlbum(rows_[static_cast<size_t>(selected)].id) != S_OK) return;
  rows_.erase(rows_.begin() + selected);
  selected = -1;
  modified_ = true;
}

// Editor ----------------------------------------------------------------------

PictureAlbumEditor::PictureAlbumEditor(CdxDataTextureAlbum& album, int64_t references, UiPrompts& prompts,
                                       InputChecks& checks, std::u16string presetName)
    : name(std::move(presetName)), album_(album), references_(references), prompts_(prompts), checks_(checks) {
  for (const auto& picture : album_.PictureList()) {
    PictureSourceRow row;
    row.kind = picture->GetSourceKind();
    row.type = KindName(row.kind);
    switch (row.kind) {
      case SourceKind::Embedded: {
        auto copy = std::make_shared<CdxDataTexture>();
        CopyRecord(*copy, *picture, picture->Map());
        row.embedded = std::move(copy);
        row.text = picture->SourceText();
        break;
      }
      case SourceKind::File:
      case SourceKind::Url:
      case SourceKind::Folder:
        row.text = picture->SourceText();
        break;
      default:
        break;
    }
    rows_.push_back(std::move(row));
  }
  if (name.empty()) name = album_.Name();
}

std::u16string PictureAlbumEditor::ReferenceText() const {
  return references_ >= 0 ? Number(static_cast<uint64_t>(references_)) : std::u16string();
}

std::u16string PictureAlbumEditor::FileChooserFolder(const std::u16string& picturesFolder) const {
  if (!LastPictureFolder().empty()) return LastPictureFolder();
  std::u16string folder = picturesFolder;
  EnsureTrailingSeparator(folder);
  return folder;
}

void PictureAlbumEditor::Append(std::u16string text, SourceKind kind) {
  rows_.push_back(PictureSourceRow{std::move(text), KindName(kind), kind, nullptr});
}

void PictureAlbumEditor::AddFiles(const std::vector<std::u16string>& paths) {
  const size_t first = rows_.size();
  for (const std::u16string& path : paths) {
    if (path.empty()) continue;
    if (FAILED(checks_.CheckPicture(path))) {
      ShowDialogMessage(prompts_, DialogMessage::PictureNotLoading, path);
      continue;
    }
    Append(path, SourceKind::File);
    LastPictureFolder() = path.substr(0, path.rfind(nsTolvar::kPathSeparator) + 1);
  }
  if (rows_.size() > first) selected = static_cast<int>(first);
}

bool PictureAlbumEditor::FolderNeedsAnotherChoice(std::u16string& folder) {
  EnsureTrailingSeparator(folder);
  return !FolderHasPictures(&folder) && ShowDialogMessage(prompts_, DialogMessage::FolderWithoutPictures) == PromptAnswer::Yes;
}

FolderStep PictureAlbumEditor::AddFolder(const std::u16string& chosen) {
  if (chosen.empty()) return FolderStep::Done;
  std::u16string folder = chosen;
  if (FolderNeedsAnotherChoice(folder)) return FolderStep::ChooseAgain;
  Append(std::move(folder), SourceKind::Folder);
  selected = static_cast<int>(rows_.size() - 1);
  return FolderStep::Done;
}

void PictureAlbumEditor::AddUrl(const std::u16string& address) {
  if (!address.empty()) Append(address, SourceKind::Url);
}

void PictureAlbumEditor::RemoveSelected() {
  rows_.erase(rows_.begin() + selected);
  selected = -1;
}

void PictureAlbumEditor::EditFile(const std::u16string& path) {
  if (SelectedKind() != SourceKind::File) return;
  if (path.empty()) return RemoveSelected();
  if (FAILED(checks_.CheckPicture(path))) {
    ShowDialogMessage(prompts_, DialogMessage::PictureNotLoading, path);
    return;
  }
  rows_[static_cast<size_t>(selected)].text = path;
}

void PictureAlbumEditor::EditUrl(const std::u16string& address) {
  if (SelectedKind() != SourceKind::Url) return;
  if (address.empty()) return RemoveSelected();
  rows_[static_cast<size_t>(selected)].text = address;
}

FolderStep PictureAlbumEditor::EditFolder(const std::u16string& chosen) {
  if (SelectedKind() != SourceKind::Folder) return FolderStep::Done;
  if (chosen.empty()) {
    RemoveSelected();
    return FolderStep::Done;
  }
  std::u16string folder = chosen;
  if (FolderNeedsAnotherChoice(folder)) return FolderStep::ChooseAgain;
  rows_[static_cast<size_t>(selected)].text = std::move(folder);
  return FolderStep::Done;
}

void PictureAlbumEditor::MoveUp() { MoveSelectedRow(rows_, selected, -1); }

void PictureAlbumEditor::MoveDown() { MoveSelectedRow(rows_, selected, 1); }

void PictureAlbumEditor::DeleteSelected() {
  if (!HasSelection()) return;
  if (ShowDialogMessage(prompts_, DialogMessage::DeleteItem) == PromptAnswer::Yes) RemoveSelected();
}

bool PictureAlbumEditor::Ok() {
  if (name.empty()) {
    ShowDialogMessage(prompts_, DialogMessage::AlbumNameMissing);
    return false;
  }
  if (!rows_.empty()) {
    if (references_ >= 0 && static_cast<uint64_t>(references_) > rows_.size()) {
      size_t folderRow = rows_.size();
      for (size_t i = rows_.size(); i-- > 0;) {
        if (rows_[i].kind == SourceKind::Folder) {
          folderRow = i;
          break;
        }
      }
      if (folderRow < rows_.size()) {
        const PromptAnswer answer =
            ShowDialogMessage(prompts_, DialogMessage::FolderAlbumTooShort, Number(static_cast<uint64_t>(references_)));
        if (answer == PromptAnswer::Cancel) return false;
        if (answer == PromptAnswer::Yes) {
          const PictureSourceRow copy = rows_[folderRow];
          const size_t missing = static_cast<size_t>(references_) - rows_.size();
          rows_.insert(rows_.begin() + static_cast<std::ptrdiff_t>(folderRow) + 1, missing, copy);
        }
      }
    }
  } else if (ShowDialogMessage(prompts_, DialogMessage::PictureAlbumEmpty) != PromptAnswer::Yes) {
    return false;
  }
  album_.SetModified();
  album_.SetName(&name);
  album_.RemoveAllPictures();
  for (const PictureSourceRow& row : rows_) {
    switch (row.kind) {
      case SourceKind::File:
        album_.AddPictureFile(row.text);
        break;
      case SourceKind::Url:
        album_.AddPictureUrl(row.text);
        break;
      case SourceKind::Folder:
        album_.AddPictureFolder(row.text);
        break;
      case SourceKind::Embedded:
        if (row.embedded) album_.AddPictureCopy(*row.embedded);
        break;
      default:
        break;
    }
  }
  return true;
}

}  // namespace studio::dialogs
