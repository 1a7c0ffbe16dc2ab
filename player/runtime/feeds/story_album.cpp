/*
 * Builds the runtime story albums. Fill copies the album record and walks its texts. A plain text
 * becomes a runtime copy through the installed maker. A URL text goes to Rss, which looks the feed
 * up in the download cache, fetches it when the cached copy has expired, reads it and adds its
 * articles newest first. Fill and AddArticle make every item through MakeText, so they add nothing
 * before SetStoryTextMaker has run. CreateStoryAlbum keeps each album in a process-wide list until
 * ReleaseAllStoryAlbums.
 */
#include "player/runtime/feeds/story_album.h"

#include <algorithm>

#include "platform/core/clock.h"
#include "platform/core/file_checks.h"
#include "platform/core/resources.h"
#include "platform/core/text.h"
#include "player/runtime/base/diagnostic_log.h"
#include "player/runtime/media/download_cache.h"
#include "player/runtime/feeds/feed_reader.h"
#include "player/runtime/base/player_state.h"
#include "foundation/internet_client.h"
#include "platform/core/version.h"

namespace player::runtime {

using namespace scene_model;

namespace {

TextInstanceMaker g_textMaker = nullptr;
std::vector<std::unique_ptr<StoryAlbum>> g_storyAlbums;

std::string U8(const std::u16string& s) { return platform::Utf16ToUtf8(s); }

HRESULT MakeText(CdxTextInstance** out, const CdxDataText* text) {
  *out = nullptr;
  // Without a maker every text fails with E_NOTIMPL, and *out stays null.
  return g_textMaker ? g_textMaker(out, text) : E_NOTIMPL;
}

}  // namespace

void SetStoryTextMaker(TextInstanceMaker maker) { g_textMaker = maker; }

StoryAlbum::StoryAlbum() = default;

HRESULT StoryAlbum::Fill(const CdxDataTextAlbum& record) {
  record_.CopyFrom(record, record.Map());
  // Each plain or URL text overwrites result, so Fill returns the outcome of the last such text.
  // It returns S_FALSE when the album has neither kind.
  HRESULT result = S_FALSE;
  for (const auto& text : record.TextList()) {
    switch (text->GetSourceKind()) {
      case SourceKind::None: {
        CdxTextInstance* copy = nullptr;
        result = MakeText(&copy, text.get());
        if (SUCCEEDED(result) && copy) AddItem(copy, text->FieldFlags());
        break;
      }
      case SourceKind::Url:
        result = Rss(text->SourceText().c_str());
        break;
      default:
        break;
    }
  }
  return result;
}

uint32_t StoryAlbum::NextItem(CdxTextInstance** out) {
  if (items_.empty()) return kStoryAlbumEmpty;
  // The wrap happens here rather than after the increment, so setting cursor_ to 0 in AddItem or
  // AddArticle restarts the round. With 3 items the calls give 0, 1, 2, 0 and so on.
  if (cursor_ >= items_.size()) cursor_ = 0;
  *out = items_[cursor_++];
  return 0;
}

HRESULT StoryAlbum::AddItem(CdxTextInstance* text, uint32_t textFlags) {
  if (!text) return E_POINTER;
  items_.push_back(text);
  cursor_ = 0;
  // Only bit 0 of the text's flags is ORed in, so one such text marks the whole album; AddArticle
  // never sets it.
  flags_ |= static_cast<uint8_t>(textFlags & 1);
  return S_OK;
}

HRESULT StoryAlbum::AddArticle(const std::u16string* title, const std::u16string* body,
                               const std::u16string* footer) {
  if (!title && !body && !footer) return E_POINTER;
  CdxDataText text;
  text.SetLines(title, body, footer);
  CdxTextInstance* copy = nullptr;
  const HRESULT hr = MakeText(&copy, &text);
  if (FAILED(hr)) return hr;
  if (!copy) return E_ABORT;
  items_.push_back(copy);
  cursor_ = 0;
  return S_OK;
}

HRESULT StoryAlbum::Rss(const char16_t* url) {
  if (!url) return E_POINTER;
  const std::u16string address(url);
  if (Player().logOn) WriteLog(S_OK, "StoryAlbum::Rss \"%s\"", U8(address));
  FeedContent feed;
  bool downloaded = false;
  DownloadCache cache(u"rss");
  DownloadCache::Slot slot;
  std::u16string base;
  HRESULT hr;
  try {
    hr = [&]() -> HRESULT {
      HRESULT step = DownloadCache::CreateFolder();
      if (FAILED(step)) {
        WriteLog(step, "StoryAlbum::Rss, FAILED folder \"%s%s\"", U8(DownloadCache::TempFolder()),
                 U8(DownloadCache::RelativeDataPath()));
        return step;
      }
      step = DownloadCache::BaseName(address, base);
      if (FAILED(step)) {
        WriteLog(step, "StoryAlbum::Rss, FAILED hash");
        return step;
      }
      ThrowIfFailed(cache.FindSlot(address, base, slot));
      if (!cache.IsFresh(base, slot)) {
        nsTolvar::InternetClient client(platform::kProductVersionShort);
        // The download is tried only when the limits leave time. Otherwise it counts as a timeout
        // failure and the server is never asked.
        const HRESULT got = SceneDownloadLimits(&client.Limits())
                                ? client.DownloadToFile(address.c_str(), slot.file.c_str(), 0)
                                : HRESULT_FROM_WIN32(platform::net::ERROR_INTERNET_TIMEOUT);
        if (FAILED(got)) {
          WriteLog(got, "StoryAlbum::Rss FAILED download \"%s\"", U8(address));
          // If an earlier file is still in the slot, it is read as usual. Only when there is none
          // does a placeholder article (the failure text, with the address as footer) stand in for
          // the feed.
          if (!platform::IsRegularFileItself(platform::Utf16ToUtf8(slot.file))) {
            const std::u16string body =
                platform::LoadString(kStringNewsDownloadFailed).value_or(u"Failed to download news.");
            AddArticle(nullptr, &body, &address);
            return got;
          }
        } else {
          downloaded = true;
        }
      }
      feed = ReadFeedFile(U8(slot.file));
      if (downloaded) {
        // timeToLive is in minutes: 30 keeps the copy fresh for 1800 seconds, and 0 gives an
        // expiry of now, so the next call downloads again. Reading an old copy after a failed
        // download leaves the expiry as it was.
        cache.Remember(address, base, slot, platform::Time64() + feed.timeToLive * 60);
      }
      return feed.result;
    }();
  } catch (const HrError& e) {
    // FindSlot's failure arrives here through ThrowIfFailed; any other exception counts as out of
    // memory.
    hr = e.hr;
  } catch (...) {
    hr = E_OUTOFMEMORY;
  }
  // The articles read so far are shown whatever ended the reading.
  try {
    SortArticlesNewestFirst(feed.articles);
    for (const FeedArticle& a : feed.articles) AddArticle(&a.title, &a.description, &a.dateText);
  } catch (...) {
    return E_OUTOFMEMORY;
  }
  return hr;
}

HRESULT CreateStoryAlbum(StoryAlbum** out, const CdxDataTextAlbum& record) {
  if (!out) return E_POINTER;
  return HrGuard(
      [&]() -> HRESULT {
        // The album joins the list before it is filled, so it stays even when Fill fails; Fill's
        // result is dropped.
        g_storyAlbums.push_back(std::make_unique<StoryAlbum>());
        *out = g_storyAlbums.back().get();
        (*out)->Fill(record);
        return S_OK;
      },
      E_UNEXPECTED);
}

void ReleaseAllStoryAlbums() { g_storyAlbums.clear(); }

StoryAlbum* FindStoryAlbum(uint8_t albumId) {
  if (albumId == kNoAlbumId) return nullptr;
  for (const auto& album : g_storyAlbums) {
    if (album->Record().Id() == albumId) return album.get();
  }
  return nullptr;
}

}  // namespace player::runtime
