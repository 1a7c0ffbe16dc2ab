/*
 * Exercises StoryAlbum, which turns RSS feeds into text items, against a loopback HTTP server, a
 * manual clock and a disk cache in a fresh temporary folder. MakeFake stands in for the runtime
 * text maker: it keeps each item's fields in g_texts and hands back that record's address cast to
 * CdxTextInstance*, which Fake turns back. The fixture installs the maker, the clock and a clean
 * player state before each test. TearDown releases every album before clearing g_texts, since
 * albums hold those pointers. Tests cover time-to-live caching, cache file placement and
 * permissions, failed and slow downloads, quitting, and albums built from records.
 */
#include <gtest/gtest.h>

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>

#include "platform/core/clock.h"
#include "platform/core/text.h"
#include "platform/net/loopback_http_server.h"
#include "platform/registry/registry_fixture.h"
#include "player/runtime/media/download_cache.h"
#include "player/runtime/base/player_state.h"
#include "player/runtime/feeds/story_album.h"

using namespace player::runtime;
using namespace scene_model;

using testing_net::LoopbackHttpServer;
using testing_net::Route;

namespace {

// The cache folder of the whole run, set before anything reads it.
const std::string kCacheHome = [] {
  // mkdtemp fills in the six X's and creates the folder. Setting XDG_CACHE_HOME during static
  // initialisation puts every cached download of the run there.
  char tmpl[] = "/tmp/prismadel-feeds-XXXXXX";
  const std::string path = ::mkdtemp(tmpl);
  ::setenv("XDG_CACHE_HOME", path.c_str(), 1);
  return path;
}();

// Runtime text copies as this test makes them.
struct FakeText {
  std::u16string title, body, footer;
  uint32_t flags;
};
// Owns every fake item; the pointers handed out stay valid until TearDown clears the vector.
std::vector<std::unique_ptr<FakeText>> g_texts;

HRESULT MakeFake(CdxTextInstance** out, const CdxDataText* text) {
  // The fields are copied when the item is made.
  g_texts.push_back(std::make_unique<FakeText>(FakeText{text->Title(), text->Body(), text->Footer(), text->FieldFlags()}));
  *out = reinterpret_cast<CdxTextInstance*>(g_texts.back().get());
  return S_OK;
}

// Valid only for items made by MakeFake.
const FakeText& Fake(CdxTextInstance* t) { return *reinterpret_cast<FakeText*>(t); }
std::string U8(const std::u16string& s) { return platform::Utf16ToUtf8(s); }

std::string ReadFile(const std::string& path) {
  std::ifstream in(path);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Two items: "Old" dated 10 June 2003 and "New" a day later. The tests expect the later one listed
// first.
const char* kFeed = R"(<rss version="2.0"><channel><ttl>%TTL%</ttl>
<item><title>Old</title><description>a</description><pubDate>Tue, 10 Jun 2003 04:00:00 GMT</pubDate></item>
<item><title>New</title><description>b</description><pubDate>Wed, 11 Jun 2003 04:00:00 GMT</pubDate></item>
</channel></rss>)";

std::string Feed(const std::string& ttl, const std::string& newTitle = "New") {
  std::string f = kFeed;
  // Both markers are five characters long, hence the 5 in each replace. Only the first match is
  // swapped, and ">New<" occurs once, as a title.
  f.replace(f.find("%TTL%"), 5, ttl);
  f.replace(f.find(">New<"), 5, ">" + newTitle + "<");
  return f;
}

// Titles in album order, converted to UTF-8 so failures print readably.
std::vector<std::string> Titles(const StoryAlbum& album) {
  std::vector<std::string> titles;
  for (CdxTextInstance* t : album.Items()) titles.push_back(U8(Fake(t).title));
  return titles;
}

class StoryAlbumTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Stops at once if the temporary cache folder could not be made.
    ASSERT_FALSE(kCacheHome.empty());
    ::setenv("TZ", "UTC", 1);
    ::tzset();
    SetStoryTextMaker(&MakeFake);
    platform::SetClockForTesting(&clock_);
    // Clears player state left by an earlier test.
    Player() = PlayerState();
  }
  void TearDown() override {
    // This must come before g_texts.clear(), because albums still point at the fakes.
    ReleaseAllStoryAlbums();
    g_texts.clear();
    platform::SetClockForTesting(nullptr);
    SetStoryTextMaker(nullptr);
    ::unsetenv("TZ");
    ::tzset();
  }

  TempRegistryRoot store_;
  // The clock starts at a fixed second count and moves only when a test calls Advance.
  platform::ManualClock clock_{1700000000};
};

}  // namespace

TEST_F(StoryAlbumTest, FeedIsCachedForItsTimeToLive) {
  LoopbackHttpServer server;
  server.Set("/news.rss", Route{200, Feed("10"), {}});
  const std::u16string url = server.Url16("/news.rss");

  StoryAlbum album;
  // A successful build from a fresh download returns S_FALSE here, not S_OK.
  EXPECT_EQ(album.Rss(url.c_str()), S_FALSE);
  EXPECT_EQ(Titles(album), (std::vector<std::string>{"New", "Old"}));
  // The footer is the item's pubDate reformatted. With TZ set to UTC in SetUp, the hour stays
  // 04:00:00.
  EXPECT_EQ(U8(Fake(album.Items()[0]).footer), "Wednesday, June 11, 2003, 04:00:00");
  EXPECT_EQ(server.RequestCount(), 1);

  // Within ten minutes the cached file serves; after them the feed is fetched again.
  server.Set("/news.rss", Route{200, Feed("10", "Newest"), {}});
  // A ttl of 10 means 600 seconds. At 599 the copy is still fresh, and one more second makes it
  // stale.
  clock_.Advance(599);
  StoryAlbum cached;
  cached.Rss(url.c_str());
  EXPECT_EQ(Titles(cached), (std::vector<std::string>{"New", "Old"}));
  EXPECT_EQ(server.RequestCount(), 1);
  clock_.Advance(1);
  StoryAlbum fetched;
  fetched.Rss(url.c_str());
  EXPECT_EQ(Titles(fetched), (std::vector<std::string>{"Newest", "Old"}));
  EXPECT_EQ(server.RequestCount(), 2);

  // The cache file and its values are where the other downloads look.
  std::u16string base;
  // Looks the feed up through DownloadCache as other downloads do. It checks the slot number, the
  // file name built from the base name plus "-0001.rss", and that the file holds the latest body.
  ASSERT_EQ(DownloadCache::BaseName(url, base), S_OK);
  DownloadCache cache(u"rss");
  DownloadCache::Slot slot;
  ASSERT_EQ(cache.FindSlot(url, base, slot), S_OK);
  EXPECT_TRUE(slot.known);
  EXPECT_EQ(slot.number, 1u);
  EXPECT_EQ(U8(slot.file), kCacheHome + "/Vexmora/Prismadel/" + U8(base) + "-0001.rss");
  EXPECT_EQ(ReadFile(U8(slot.file)), Feed("10", "Newest"));

  // The cache is private: its folders 0700, its files 0600.
  struct stat st {};
  // Masking with 0777 keeps only the permission bits.
  for (const std::string& folder : {kCacheHome + "/Vexmora", kCacheHome + "/Vexmora/Prismadel"}) {
    ASSERT_EQ(::stat(folder.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u) << folder;
  }
  ASSERT_EQ(::stat(U8(slot.file).c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);

  // A link planted in place of a fresh copy is no copy: the feed is fetched
  // again and the link replaced, its target untouched.
  const std::string victim = kCacheHome + "/victim";
  std::ofstream(victim) << "keep";
  // Swaps the cached file for a symbolic link to a file outside the cache.
  ASSERT_EQ(::unlink(U8(slot.file).c_str()), 0);
  ASSERT_EQ(::symlink(victim.c_str(), U8(slot.file).c_str()), 0);
  StoryAlbum relinked;
  relinked.Rss(url.c_str());
  EXPECT_EQ(Titles(relinked), (std::vector<std::string>{"Newest", "Old"}));
  // The third request shows the link was not taken as a cached copy.
  EXPECT_EQ(server.RequestCount(), 3);
  EXPECT_EQ(ReadFile(victim), "keep");
  // lstat does not follow links, so S_ISREG shows a plain file now sits at the slot.
  ASSERT_EQ(::lstat(U8(slot.file).c_str(), &st), 0);
  EXPECT_TRUE(S_ISREG(st.st_mode));
}

TEST_F(StoryAlbumTest, TimeToLiveZeroFetchesAtEveryBuild) {
  LoopbackHttpServer server;
  server.Set("/zero.rss", Route{200, Feed("0"), {}});
  const std::u16string url = server.Url16("/zero.rss");
  // With ttl 0 the copy expires at once, so every build adds one request.
  for (int i = 1; i <= 2; ++i) {
    StoryAlbum album;
    album.Rss(url.c_str());
    EXPECT_EQ(server.RequestCount(), i);
  }
}

TEST_F(StoryAlbumTest, FailedDownloads) {
  LoopbackHttpServer server;
  const std::u16string missing = server.Url16("/missing.rss");
  StoryAlbum album;
  // No route is set for this path. The album still gets one item, holding the failure message with
  // the URL as footer.
  EXPECT_EQ(album.Rss(missing.c_str()), MakeHr(0x800700E8u));
  ASSERT_EQ(album.Items().size(), 1u);
  const FakeText& text = Fake(album.Items()[0]);
  EXPECT_EQ(text.title, u"");
  EXPECT_EQ(U8(text.body), "Failed to download news.");
  EXPECT_EQ(text.footer, missing);

  // With an earlier copy, the copy is shown and its expiry stays, so the next
  // build tries again; a cut-off body never replaces the copy.
  const std::u16string url = server.Url16("/flaky.rss");
  server.Set("/flaky.rss", Route{200, Feed("5"), {}});
  StoryAlbum first;
  first.Rss(url.c_str());
  // 301 seconds passes the five-minute ttl by one second.
  clock_.Advance(301);
  const std::string full = Feed("5", "Cut");
  // Serves only half of the new body.
  server.Set("/flaky.rss", Route{200, full, {}, -1, static_cast<long long>(full.size() / 2)});
  for (int i = 0; i < 2; ++i) {
    StoryAlbum again;
    EXPECT_EQ(again.Rss(url.c_str()), S_FALSE);
    EXPECT_EQ(Titles(again), (std::vector<std::string>{"New", "Old"}));
  }
  // Four requests: the missing feed, the first flaky fetch, and one retry per loop pass. Each
  // retry was refused because its body was cut short.
  EXPECT_EQ(server.RequestCount(), 4);

  // A null URL is rejected before anything else.
  EXPECT_EQ(album.Rss(nullptr), E_POINTER);
}

namespace {
// Read by the abort hook; set before CreateStoryAlbum so that the builds stop before sending any
// request.
std::atomic<bool> g_quit{false};
bool QuitRequested() { return g_quit.load(); }
}  // namespace

// Nothing is shown while the scene is built: a server that trickles or never
// answers is given up after a few seconds, and a quit ends the wait at once.
TEST_F(StoryAlbumTest, SlowServersDoNotHoldTheSceneBack) {
  LoopbackHttpServer server;
  // One route trickles 100000 spaces before the feed; the other takes the request and never
  // answers.
  server.Set("/trickle.rss", Route{200, std::string(100000, ' ') + Feed("5"), {}, -1, -1, 40});
  server.Set("/silent.rss", Route{200, "", {}, -1, -1, 0, true});
  for (const char* path : {"/trickle.rss", "/silent.rss"}) {
    const std::u16string url = server.Url16(path);
    const auto start = std::chrono::steady_clock::now();
    StoryAlbum album;
    // Both end with the same error code and, as checked next, within 20 seconds.
    EXPECT_EQ(album.Rss(url.c_str()), HRESULT_FROM_WIN32(12002)) << path;
    // The general limits would wait 30 s for a trickle and 600 s in all.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20)) << path;
    ASSERT_EQ(album.Items().size(), 1u) << path;
    EXPECT_EQ(U8(Fake(album.Items()[0]).body), "Failed to download news.");
  }

  // The hook returns true from the start. None of the three silent feeds is requested, as the
  // unchanged request count shows, yet the album still holds three items.
  platform::net::SetAbortHook(&QuitRequested);
  g_quit = true;
  CdxDataTextAlbum record(3);
  for (const char* path : {"/a.rss", "/b.rss", "/c.rss"}) {
    server.Set(path, Route{200, "", {}, -1, -1, 0, true});
    CdxDataText feed;
    ASSERT_EQ(feed.SetSourceUrl(server.Url16(path)), S_OK);
    record.AddText(feed);
  }
  const int requests = server.RequestCount();
  StoryAlbum* album = nullptr;
  EXPECT_EQ(CreateStoryAlbum(&album, record), S_OK);
  EXPECT_EQ(server.RequestCount(), requests);
  EXPECT_EQ(album->Items().size(), 3u);
  // Cleared so later tests download normally.
  platform::net::SetAbortHook(nullptr);
  g_quit = false;
}

TEST_F(StoryAlbumTest, AlbumsFromRecords) {
  LoopbackHttpServer server;
  server.Set("/a.rss", Route{200, Feed("60"), {}});

  // Album record id 7, used below to find the album.
  CdxDataTextAlbum record(7);
  CdxDataText plain;
  const std::u16string line = u"Plain";
  // Title and body are both "Plain"; the third line stays unset.
  plain.SetLines(&line, &line, nullptr);
  record.AddText(plain);
  CdxDataText feed;
  ASSERT_EQ(feed.SetSourceUrl(server.Url16("/a.rss")), S_OK);
  record.AddText(feed);

  StoryAlbum* album = nullptr;
  ASSERT_EQ(CreateStoryAlbum(&album, record), S_OK);
  ASSERT_NE(album, nullptr);
  // The plain item comes first, then the feed's two stories in the order Rss gives them.
  EXPECT_EQ(Titles(*album), (std::vector<std::string>{"Plain", "New", "Old"}));
  EXPECT_EQ(album->Flags(), 0);
  EXPECT_EQ(album->Record().Id(), 7);

  // The cursor goes round; adding an item starts it again at the first.
  CdxTextInstance* item = nullptr;
  std::vector<std::string> seen;
  // Four calls on three items show the cursor wrapping back to the first. NextItem returns 0 for
  // each item it hands out.
  for (int i = 0; i < 4; ++i) {
    ASSERT_EQ(album->NextItem(&item), 0u);
    seen.push_back(U8(Fake(item).title));
  }
  EXPECT_EQ(seen, (std::vector<std::string>{"Plain", "New", "Old", "Plain"}));

  EXPECT_EQ(FindStoryAlbum(7), album);
  EXPECT_EQ(FindStoryAlbum(8), nullptr);

  // An album with kNoAlbumId and no texts. NextItem reports kStoryAlbumEmpty and does not write
  // the out-pointer, and looking up kNoAlbumId finds nothing.
  CdxDataTextAlbum emptyRecord(kNoAlbumId);
  StoryAlbum* empty = nullptr;
  ASSERT_EQ(CreateStoryAlbum(&empty, emptyRecord), S_OK);
  CdxTextInstance* untouched = reinterpret_cast<CdxTextInstance*>(0x1);
  EXPECT_EQ(empty->NextItem(&untouched), kStoryAlbumEmpty);
  EXPECT_EQ(untouched, reinterpret_cast<CdxTextInstance*>(0x1));
  EXPECT_EQ(FindStoryAlbum(kNoAlbumId), nullptr);

  // Albums from CreateStoryAlbum are not deleted here; releasing them all also empties the lookup.
  ReleaseAllStoryAlbums();
  EXPECT_EQ(FindStoryAlbum(7), nullptr);
}
