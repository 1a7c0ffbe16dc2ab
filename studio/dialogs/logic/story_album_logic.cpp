/*
 * Builds the list texts and the add, edit and delete flow for story albums. StoryAlbumManager
 * mirrors the document's text albums as rows, runs a caller-supplied editor on one album and sets
 * modified_ when something changed. StoryAlbumEditor copies each article of the album into
 * articles_ when constructed, lets the dialog add, edit, reorder and delete those copies, and only
 * a successful Ok clears the album and adds them back in list order; without it the album's texts
 * stay untouched. Feed addresses pass AcceptableFeed both when added and when changed.
 */
#include "studio/dialogs/logic/story_album_logic.h"

#include <utility>

#include "scene_model/data_file.h"
#include "scene_model/text_fields.h"
#include "scene_model/text_record.h"
#include "scene_model/value_names.h"
#include "studio/dialogs/logic/list_selection.h"

using namespace scene_model;
using namespace studio::document;

namespace studio::dialogs {
namespace {

constexpr char16_t kPilcrow = u'\u00B6';

// `story` picks the article source names, otherwise the picture source names.
std::u16string KindText(SourceKind kind, bool story) {
  std::u16string text;
  const uint16_t value = static_cast<uint16_t>(kind);
  if (story) {
    StorySourceToText(value, text);
  } else {
    PictureSourceToText(value, text);
  }
  return text;
}

AlbumRow StoryRow(const CdxDataTextAlbum& album) {
  // The items and references columns stay empty for story albums.
  return AlbumRow{album.Id(), album.Name(), KindText(album.GetSourceKind(), false), {}, {}};
}

}  // namespace

std::u16string ArticleContentText(const CdxDataText& article) {
  switch (article.GetSourceKind()) {
    case SourceKind::None: {
      // The first non-empty of title, body and footer; when all are empty the empty footer is
      // used.
      std::u16string line = !article.Title().empty() ? article.Title()
                            : !article.Body().empty() ? article.Body()
                                                      : article.Footer();
      ReplaceFieldMarkerPrefix(line, kFieldMarkerPrefix, kShortFieldMarkerPrefix);
      std::u16string shown = ToControlText(line);
      // Keeps the list cell on one line.
      for (char16_t& c : shown) {
        if (c == u'\n') c = kPilcrow;
        if (c == u'\t') c = u' ';
      }
      return shown;
    }
    case SourceKind::Url:
      return article.GetSourceString();
    default:
      return {};
  }
}

std::u16string ArticleTypeText(const CdxDataText& article) { return KindText(article.GetSourceKind(), true); }

// Manager ---------------------------------------------------------------------

StoryAlbumManager::StoryAlbumManager(CdxDataFile& document) : document_(document) {
  // Rows follow the map's iteration order.
  for (const auto& [id, album] : document_.TextAlbumMap()) rows_.push_back(StoryRow(*album));
}

void StoryAlbumManager::Add(const AlbumEditorRun& edit) {
  CdxDataTextAlbum* album = nullptr;
  uint8_t id = 0;
  // A failed add or a null album leaves the list unchanged.
  if (FAILED(document_.AddTextAlbum(&album, &id)) || !album) return;
  if (edit(*album)) {
    rows_.push_back(StoryRow(*album));
    modified_ = true;
  } else {
    // A cancelled editor removes the album just added, so none is left behind.
    document_.DeleteTextAlbum(id);
  }
}

void StoryAlbumManager::EditSelected(const AlbumEditorRun& edit) {
  if (!CanEdit()) return;
  AlbumRow& row = rows_[static_cast<size_t>(selected)];
  // Found by id rather than by position; an album no longer in the map is skipped silently.
  const auto found = document_.TextAlbumMap().find(row.id);
  if (found == document_.TextAlbumMap().end() || !found->second) return;
  if (edit(*found->second)) {
    modified_ = true;
    // Only the name column is refreshed.
    row.name = found->second->Name();
  }
}

void StoryAlbumManager::DeleteSelected(UiPrompts& prompts) {
  if (!CanEdit()) return;
  if (ShowDialogMessage(prompts, DialogMessage::DeleteAlbum) != PromptAnswer::Yes) return;
  // The row goes only after the document reported S_OK; the selection is cleared because later
  // indices shift.
  if (document_.DeleteTextAlbum(rows_[static_cast<size_t>(selected)].id) != S_OK) return;
  rows_.erase(rows_.begin() + selected);
  selected = -1;
  modified_ = true;
}

// Editor ----------------------------------------------------------------------

StoryAlbumEditor::StoryAlbumEditor(CdxDataTextAlbum& album, UiPrompts& prompts, InputChecks& checks,
                                   std::u16string presetName)
    : name(std::move(presetName)), album_(album), prompts_(prompts), checks_(checks) {
  // Edits touch these copies, not the album, until Ok.
  for (const auto& text : album_.TextList()) articles_.push_back(std::make_unique<CdxDataText>(*text));
  // A non-empty preset wins over the album's name.
  if (name.empty()) name = album_.Name();
}

ArticleKind StoryAlbumEditor::SelectedKind() const {
  if (!HasSelection()) return ArticleKind::Other;
  switch (articles_[static_cast<size_t>(selected)]->GetSourceKind()) {
    case SourceKind::None:
      return ArticleKind::Text;
    case SourceKind::Url:
      return ArticleKind::Feed;
    default:
      return ArticleKind::Other;
  }
}

bool StoryAlbumEditor::AcceptableFeed(const std::u16string& address) {
  const std::optional<std::u16string> web = NormalizeWebAddress(address);
  // Refused unless normalizing leaves the address unchanged, so an address the normalizer would
  // rewrite is refused too.
  if (!web || *web != address) {
    ShowDialogMessage(prompts_, DialogMessage::AddressNotWeb, address);
    return false;
  }
  // A feed that does not answer can still be kept when the user answers Yes.
  if (SUCCEEDED(checks_.CheckFeed(address))) return true;
  return ShowDialogMessage(prompts_, DialogMessage::FeedNotAnswering, address) == PromptAnswer::Yes;
}

void StoryAlbumEditor::AddText(const TextLines& edited) {
  const TextLines lines = LinesForStoring(edited);
  auto article = std::make_unique<CdxDataText>();
  // A new article takes the album's map before its content is set.
  article->SetMap(album_.Map());
  // Stored in the order title, body, footer, after conversion from control form.
  article->SetLines(&lines[0], &lines[1], &lines[2]);
  articles_.push_back(std::move(article));
}

bool StoryAlbumEditor::AddFeed(const std::u16string& address) {
  if (address.empty() || !AcceptableFeed(address)) return false;
  auto article = std::make_unique<CdxDataText>();
  article->SetMap(album_.Map());
  // Added only when the URL was accepted and the article's kind became Url.
  if (FAILED(article->SetSourceUrl(address)) || article->GetSourceKind() != SourceKind::Url) return false;
  articles_.push_back(std::move(article));
  return true;
}

TextLines StoryAlbumEditor::SelectedLinesForEditing() const {
  if (SelectedKind() != ArticleKind::Text) return {};
  const CdxDataText& a = *articles_[static_cast<size_t>(selected)];
  return LinesForEditing(TextLines{a.Title(), a.Body(), a.Footer()});
}

void StoryAlbumEditor::StoreSelectedLines(const TextLines& edited) {
  if (SelectedKind() != ArticleKind::Text) return;
  const TextLines lines = LinesForStoring(edited);
  articles_[static_cast<size_t>(selected)]->SetLines(&lines[0], &lines[1], &lines[2]);
}

std::u16string StoryAlbumEditor::SelectedAddress() const {
  if (SelectedKind() != ArticleKind::Feed) return {};
  return articles_[static_cast<size_t>(selected)]->GetSourceString();
}

bool StoryAlbumEditor::SetSelectedAddress(const std::u16string& address) {
  if (SelectedKind() != ArticleKind::Feed || address.empty()) return false;
  CdxDataText& article = *articles_[static_cast<size_t>(selected)];
  // An unchanged address is accepted without a check or prompt.
  if (address == article.GetSourceString()) return true;
  if (!AcceptableFeed(address)) return false;
  return SUCCEEDED(article.SetSourceUrl(address));
}

void StoryAlbumEditor::MoveUp() { MoveSelectedRow(articles_, selected, -1); }

void StoryAlbumEditor::MoveDown() { MoveSelectedRow(articles_, selected, 1); }

void StoryAlbumEditor::DeleteSelected() {
  if (!HasSelection()) return;
  if (ShowDialogMessage(prompts_, DialogMessage::DeleteItem) != PromptAnswer::Yes) return;
  articles_.erase(articles_.begin() + selected);
  // Cleared because the remaining rows shift.
  selected = -1;
}

bool StoryAlbumEditor::Ok() {
  // A missing name blocks Ok and leaves the album untouched.
  if (name.empty()) {
    ShowDialogMessage(prompts_, DialogMessage::AlbumNameMissing);
    return false;
  }
  // An empty album needs the user's Yes.
  if (articles_.empty() && ShowDialogMessage(prompts_, DialogMessage::StoryAlbumEmpty) != PromptAnswer::Yes) return false;
  album_.SetName(&name);
  // Clears first, then adds the copies in list order, so reordering and deletions take effect.
  album_.RemoveAllTexts();
  for (const auto& article : articles_) album_.AddText(*article);
  return true;
}

}  // namespace studio::dialogs
