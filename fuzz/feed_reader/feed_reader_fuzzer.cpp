// Any bytes read as a feed end in a result, with a time-to-live in range and
// articles that sort.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "player/runtime/feeds/feed_reader.h"

using namespace player::runtime;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 256 * 1024) return 0;
  FeedContent feed = ReadFeedBytes(std::string_view(reinterpret_cast<const char*>(data), size));
  if (feed.result == S_OK) std::abort();
  if (feed.timeToLive < 0 || feed.timeToLive > FeedContent::kMaxTimeToLive) std::abort();
  SortArticlesNewestFirst(feed.articles);
  for (const FeedArticle& a : feed.articles) {
    if (a.title.empty() && a.description.empty() && a.dateText.empty()) std::abort();
  }
  return 0;
}
