#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

#include "platform/core/text.h"
#include "platform/xml/xml_reader.h"
#include "player/runtime/feeds/feed_reader.h"

using namespace player::runtime;

namespace {

class UtcZone {
 public:
  UtcZone() {
    ::setenv("TZ", "UTC", 1);
    ::tzset();
  }
  ~UtcZone() {
    ::unsetenv("TZ");
    ::tzset();
  }
};

std::string Data(const char* name) { return std::string(FEED_DATA) + "/" + name; }
std::string U8(const std::u16string& s) { return platform::Utf16ToUtf8(s); }

struct Expected {
  const char* title;
  const char* description;
  const char* dateText;
  int64_t time;
};

void ExpectArticles(const std::vector<FeedArticle>& got, const std::vector<Expected>& want) {
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < want.size(); ++i) {
    EXPECT_EQ(U8(got[i].title), want[i].title) << i;
    EXPECT_EQ(U8(got[i].description), want[i].description) << i;
    EXPECT_EQ(U8(got[i].dateText), want[i].dateText) << i;
    EXPECT_EQ(got[i].time, want[i].time) << i;
  }
}

}  // namespace

TEST(FeedReader, Rss2WithEscapedHtmlCdataAndDates) {
  UtcZone utc;
  FeedContent feed = ReadFeedFile(Data("rss2.xml"));
  EXPECT_EQ(feed.result, S_FALSE);
  EXPECT_EQ(feed.timeToLive, 30);
  SortArticlesNewestFirst(feed.articles);
  // The channel's title and the item with only a link give no article; equal
  // times keep their feed order and the undated item comes last.
  ExpectArticles(feed.articles,
                 {
                     {"Newer one", "Kept &amp; as is", "Wednesday, June 11, 2003, 04:00:00", 1055304000},
                     {"Same time as newer", "", "Wednesday, June 11, 2003, 04:00:00", 1055304000},
                     {"Older", "First & only\nSecond", "Tuesday, June 10, 2003, 04:00:00", 1055217600},
                     {"Undated", "", "sometime soon", 0},
                 });
}

TEST(FeedReader, AtomKeepsSummaryAndTakesPublished) {
  UtcZone utc;
  FeedContent feed = ReadFeedFile(Data("atom.xml"));
  EXPECT_EQ(feed.result, S_FALSE);
  EXPECT_EQ(feed.timeToLive, FeedContent::kDefaultTimeToLive);
  // Each element start empties the text gathered so far, so of XHTML content
  // only the text after its last inner element counts.
  ExpectArticles(feed.articles,
                 {
                     {"Entry &amp; more", "Short summary", "Monday, January 15, 2024, 08:30:00", 1705307400},
                     {"Content only", "text", "Sunday, January 14, 2024, 08:00:00", 1705219200},
                 });
}

TEST(FeedReader, MalformedAndHostileDocuments) {
  // The reader parses a little ahead of what it hands out, so an article just
  // before a fault may be lost with it; the earlier ones stay.
  struct Case {
    const char* file;
    HRESULT result;  // 0: some failure
    bool articlesBefore;
  } cases[] = {
      {"malformed.xml", platform::xml::WC_E_SYNTAX, true},
      {"undeclared_entity.xml", 0, true},
      {"laughs.xml", platform::xml::WC_E_DTDPROHIBITED, false},
      {"external_entity.xml", platform::xml::WC_E_DTDPROHIBITED, false},
      {"no-such-file.xml", HR_FILE_NOT_FOUND, false},
  };
  for (const Case& c : cases) {
    const FeedContent feed = ReadFeedFile(Data(c.file));
    if (c.result) {
      EXPECT_EQ(feed.result, c.result) << c.file;
    } else {
      EXPECT_TRUE(FAILED(feed.result)) << c.file;
    }
    if (c.articlesBefore) {
      ASSERT_FALSE(feed.articles.empty()) << c.file;
      EXPECT_EQ(U8(feed.articles.front().title), "Before the fault") << c.file;
      EXPECT_LE(feed.articles.size(), 2u) << c.file;
    } else {
      EXPECT_TRUE(feed.articles.empty()) << c.file;
    }
  }
  // The DOCTYPE is refused wherever it hides behind the prolog's comments and
  // processing instructions, and in UTF-16 too.
  for (const std::string& doc : {std::string("\xEF\xBB\xBF<?xml version='1.0'?><!-- c --><?pi x?>\n<!DOCTYPE rss><rss/>"),
                                 std::string("<!DOCTYPE rss SYSTEM \"http://127.0.0.1:9/x.dtd\"><rss/>"),
                                 std::string("\xFF\xFE<\0!\0D\0O\0C\0T\0Y\0P\0E\0 \0r\0>\0<\0r\0/\0>\0", 30)}) {
    EXPECT_EQ(ReadFeedBytes(doc).result, platform::xml::WC_E_DTDPROHIBITED);
  }
  EXPECT_TRUE(FAILED(ReadFeedBytes("").result));
  EXPECT_TRUE(FAILED(ReadFeedBytes("<rss><channel><item><title>cut").result));
}

TEST(FeedReader, TimeToLiveIsClamped) {
  struct Case {
    const char* ttl;
    int64_t minutes;
  } cases[] = {
      {"<ttl>15</ttl>", 15},    {"<ttl> 15 </ttl>", 15},     {"<ttl>0</ttl>", 0},
      {"<ttl>soon</ttl>", 60},  {"<ttl>-5</ttl>", 0},        {"<ttl>99999999999</ttl>", FeedContent::kMaxTimeToLive},
      {"", 60},
  };
  for (const Case& c : cases) {
    const FeedContent feed = ReadFeedBytes(std::string("<rss><channel>") + c.ttl + "</channel></rss>");
    EXPECT_EQ(feed.result, S_FALSE) << c.ttl;
    EXPECT_EQ(feed.timeToLive, c.minutes) << c.ttl;
  }
}
