// Story albums at run time: the texts of a story album of the document, each
// news feed among them replaced by its articles (newest first), handed out one
// after the other to the objects that show the album.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/hresult.h"
#include "scene_model/album_records.h"

namespace player::runtime {

class CdxTextInstance;  // a runtime text copy; the runtime's text list owns it

// Makes the runtime copy of a text (appended to the runtime's text list). The
// runtime build installs its own; without one no text can be shown.
using TextInstanceMaker = HRESULT (*)(CdxTextInstance** out, const scene_model::CdxDataText* text);
void SetStoryTextMaker(TextInstanceMaker maker);

// NextItem's result for an album without items.
inline constexpr uint32_t kStoryAlbumEmpty = 232;
// The player's string shown in place of a feed that could not be fetched.
inline constexpr uint32_t kStringNewsDownloadFailed = 2000;

class StoryAlbum {
 public:
  StoryAlbum();
  StoryAlbum(const StoryAlbum&) = delete;
  StoryAlbum& operator=(const StoryAlbum&) = delete;

  HRESULT Fill(const scene_model::CdxDataTextAlbum& record);
  // The next item, round and round; kStoryAlbumEmpty with *out unchanged when there is none.
  uint32_t NextItem(CdxTextInstance** out);

  HRESULT AddItem(CdxTextInstance* text, uint32_t textFlags);
  HRESULT AddArticle(const std::u16string* title, const std::u16string* body, const std::u16string* footer);
  // Adds the articles of the feed at url, fetched into the download cache when
  // the cached copy has expired.
  HRESULT Rss(const char16_t* url);

  const scene_model::CdxDataTextAlbum& Record() const { return record_; }
  const std::vector<CdxTextInstance*>& Items() const { return items_; }
  // Bit 0: an item of the album's own texts holds clock or countdown fields.
  uint8_t Flags() const { return flags_; }

 private:
  scene_model::CdxDataTextAlbum record_;
  std::vector<CdxTextInstance*> items_;
  size_t cursor_ = 0;  // items_.size() stands for a restart at the first item
  uint8_t flags_ = 0;
};

// Creates an album, appends it to the process's list and fills it. A feed that
// fails still leaves the album (with what could be made); S_OK then.
HRESULT CreateStoryAlbum(StoryAlbum** out, const scene_model::CdxDataTextAlbum& record);
void ReleaseAllStoryAlbums();
// Null for kNoAlbumId or an id no album has.
StoryAlbum* FindStoryAlbum(uint8_t albumId);

}  // namespace player::runtime
