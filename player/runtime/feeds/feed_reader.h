// Reading RSS and Atom feeds into articles: titles, plain-text descriptions,
// dates (read and shown in local time) and the feed's time-to-live.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/hresult.h"

namespace platform::xml {
class Reader;
}

namespace player::runtime {

struct FeedArticle {
  std::u16string title;
  std::u16string description;
  std::u16string dateText;
  int64_t time = 0;  // seconds since 1970; 0 without a readable date
};

struct FeedContent {
  std::vector<FeedArticle> articles;  // in feed order
  // Minutes until the feed is fetched again.
  int64_t timeToLive = kDefaultTimeToLive;
  // The reader's last result: S_FALSE after the whole feed, else its error
  // (the articles read before the fault are kept).
  HRESULT result = S_FALSE;

  static constexpr int64_t kDefaultTimeToLive = 60;
  // A feed may ask for a fetch at every build, but not to be kept past a week.
  static constexpr int64_t kMaxTimeToLive = 7 * 24 * 60;
};

// Reads the feed from an opened reader.
void ReadFeed(platform::xml::Reader& reader, FeedContent& content);
// Reads a feed file; a file that cannot be opened gives its error as the result.
FeedContent ReadFeedFile(const std::string& path);
FeedContent ReadFeedBytes(std::string_view bytes);

// Newest first; articles of the same time keep their order, undated ones come last.
void SortArticlesNewestFirst(std::vector<FeedArticle>& articles);

// The shown form of a feed date: the local long date, a comma and a blank, and
// the local time; empty when it cannot be formatted.
std::u16string FormatFeedTime(int64_t time);

}  // namespace player::runtime
