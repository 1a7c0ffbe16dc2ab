// The player program while a feed of its document trickles or never answers:
// it draws its first frame after the scene build's short limit, and SIGTERM
// (how the screen-saver host ends it) ends the transfer at once, not when the
// transfer gives up. Slow (about 30 s, longer under load); needs Xvfb.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/core/text.h"
#include "platform/net/loopback_http_server.h"
#include "platform/registry/registry_fixture.h"
#include "scene_model/data_file.h"
#include "scene_model/object_record.h"

using namespace scene_model;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using testing_net::LoopbackHttpServer;
using testing_net::Route;

constexpr uint32_t kFlatSquare = 0x10000000;

ValueRange Fixed(float v) { return ValueRange::Of(v, v); }

class DownloadQuit : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/orvanta-downloads-XXXXXX";
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    root_ = tmpl;
    for (const char* sub : {"config", "cache", "data", "common"}) fs::create_directories(root_ / sub);
    ::setenv("XDG_CONFIG_HOME", (root_ / "config").c_str(), 1);
    ::setenv("XDG_CACHE_HOME", (root_ / "cache").c_str(), 1);
    ::setenv("XDG_DATA_HOME", (root_ / "data").c_str(), 1);
    ::setenv("PRISMADEL_COMMON_DATA", (root_ / "common").c_str(), 1);
    ::setenv("PRISMADEL_PLAYER_TRACE", "1", 1);
    ::setenv("PRISMADEL_NO_MESSAGE_BOXES", "1", 1);
    // The player's leak check at exit takes many seconds and is the smoke tests' to make.
    ::setenv("ASAN_OPTIONS", "detect_leaks=0", 1);
  }
  void TearDown() override {
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
    fs::remove_all(root_);
  }

  // A document whose one object shows a story album of the given feed.
  std::string WriteDocument(const std::u16string& feedUrl) {
    CdxDataFile document;
    CdxDataTextAlbum* stories = nullptr;
    uint8_t storiesId = 0;
    EXPECT_EQ(document.AddTextAlbum(&stories, &storiesId), S_OK);
    CdxDataText feed;
    EXPECT_EQ(feed.SetSourceUrl(feedUrl), S_OK);
    EXPECT_EQ(stories->AddText(feed), S_OK);
    auto scene = std::make_unique<CdxDataScene>();
    auto panel = std::make_unique<CdxDataObject>(kFlatSquare);
    panel->values.position = {Fixed(0.5f), Fixed(0.5f), Fixed(0)};
    panel->SetScale(Fixed(0.45f), Fixed(0.45f), Fixed(0.01f));
    panel->values.overlayAlbumId = storiesId;
    EXPECT_EQ(scene->AddObject(std::move(panel), false), S_OK);
    EXPECT_EQ(document.AddFirstScene(std::move(scene)), S_OK);
    const std::string path = (root_ / "feed.pmdli").string();
    EXPECT_EQ(document.Save(path.c_str(), 0), S_OK);
    return path;
  }

  // A document of cubes, each showing the picture at its address.
  std::string WritePictureDocument(const std::vector<std::u16string>& pictureUrls) {
    CdxDataFile document;
    auto scene = std::make_unique<CdxDataScene>();
    float x = 0.1f;
    for (const std::u16string& url : pictureUrls) {
      auto cube = std::make_unique<CdxDataObject>(kFlatSquare);
      cube->values.position = {Fixed(x), Fixed(0.5f), Fixed(0)};
      cube->SetScale(Fixed(0.1f), Fixed(0.1f), Fixed(0.1f));
      EXPECT_EQ(cube->SetMaterialPicture(kOwnMaterialKey, &url, uint16_t(SourceKind::Url)), S_OK);
      EXPECT_EQ(scene->AddObject(std::move(cube), false), S_OK);
      x += 0.18f;
    }
    EXPECT_EQ(document.AddFirstScene(std::move(scene)), S_OK);
    const std::string path = (root_ / "pictures.pmdli").string();
    EXPECT_EQ(document.Save(path.c_str(), 0), S_OK);
    return path;
  }

  void Start(const std::string& document) {
    log_ = (root_ / "stderr.txt").string();
    pid_ = ::fork();
    ASSERT_GE(pid_, 0);
    if (pid_ == 0) {
      FILE* err = std::freopen(log_.c_str(), "w", stderr);
      if (!err) ::_exit(126);
      ::execl(ORVANTA_PROGRAM, ORVANTA_PROGRAM, document.c_str(), static_cast<char*>(nullptr));
      ::_exit(127);
    }
  }

  std::string Log() const {
    std::ifstream in(log_);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }

  // Waits for `done` while the player runs, at most `limit`.
  template <typename Fn>
  bool WaitFor(Fn done, std::chrono::seconds limit) {
    auto end = Clock::now() + limit;
    while (Clock::now() < end) {
      if (done()) return true;
      if (pid_ > 0 && ::waitpid(pid_, &status_, WNOHANG) == pid_) {
        // Ended: what it left (a connection closed with it) gets a moment to be seen.
        pid_ = -1;
        end = std::min(end, Clock::now() + std::chrono::seconds(5));
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
  }

  // Sends SIGTERM; the time until the player has ended (or `limit` when it has not).
  Clock::duration Terminate(std::chrono::seconds limit) {
    if (pid_ <= 0) return Clock::duration::zero();  // already ended
    const auto sent = Clock::now();
    ::kill(pid_, SIGTERM);
    const auto end = sent + limit;
    while (Clock::now() < end) {
      if (::waitpid(pid_, &status_, WNOHANG) == pid_) {
        pid_ = -1;
        return Clock::now() - sent;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return limit;
  }

  TempRegistryRoot registry_;
  fs::path root_;
  std::string log_;
  pid_t pid_ = -1;
  int status_ = 0;
};

Route Trickle() { return Route{200, std::string(200000, ' '), {}, -1, -1, 40}; }
Route Silent() { return Route{200, "", {}, -1, -1, 0, true}; }

TEST_F(DownloadQuit, SigtermEndsThePlayerWhileAFeedHangs) {
  for (const Route& route : {Trickle(), Silent()}) {
    LoopbackHttpServer server;
    server.Set("/news.rss", route);
    Start(WriteDocument(server.Url16("/news.rss")));
    ASSERT_TRUE(WaitFor([&] { return server.RequestCount() > 0; }, std::chrono::seconds(90))) << Log();
    // The transfer is under way: it ends within a second or so of SIGTERM
    // (before, a trickle held it for ten minutes and a silent server for 26 s),
    // and the player once the rest of the scene is built and torn down, which
    // under the sanitizers on a loaded machine takes its own while.
    ASSERT_GT(pid_, 0) << Log();
    const auto sent = Clock::now();
    ::kill(pid_, SIGTERM);
    EXPECT_TRUE(WaitFor([&] { return server.FinishedCount() > 0; }, std::chrono::seconds(30))) << Log();
    EXPECT_LT(Clock::now() - sent, std::chrono::seconds(2)) << Log();
    Terminate(std::chrono::seconds(60));
    ASSERT_EQ(pid_, -1) << "still running 60 s after SIGTERM\n" << Log();
    EXPECT_TRUE(WIFEXITED(status_) && WEXITSTATUS(status_) == 0) << status_ << "\n" << Log();
  }
}

TEST_F(DownloadQuit, FirstFrameComesAfterTheShortLimit) {
  for (const Route& route : {Trickle(), Silent()}) {
    LoopbackHttpServer server;
    server.Set("/news.rss", route);
    Start(WriteDocument(server.Url16("/news.rss")));
    ASSERT_TRUE(WaitFor([&] { return server.RequestCount() > 0; }, std::chrono::seconds(90))) << Log();
    const auto asked = Clock::now();
    ASSERT_TRUE(WaitFor([&] { return Log().find("first frame drawn") != std::string::npos; },
                        std::chrono::seconds(60)))
        << Log();
    // A few seconds per address; before, 26 s for a silent server and ten minutes for a trickle.
    EXPECT_LT(Clock::now() - asked, std::chrono::seconds(20)) << Log();
    Terminate(std::chrono::seconds(60));
    ASSERT_EQ(pid_, -1) << Log();
  }
}

// Five cubes, every face on one picture address whose server never answers:
// the address is asked once for the whole scene, not once a face (before,
// five cubes waited about 95 s for their first frame).
TEST_F(DownloadQuit, ADeadPictureAddressIsAskedOncePerScene) {
  LoopbackHttpServer server;
  server.Set("/picture.png", Silent());
  Start(WritePictureDocument(std::vector<std::u16string>(5, server.Url16("/picture.png"))));
  ASSERT_TRUE(WaitFor([&] { return Log().find("first frame drawn") != std::string::npos; },
                      std::chrono::seconds(60)))
      << Log();
  EXPECT_EQ(server.RequestCount(), 1) << Log();
  Terminate(std::chrono::seconds(60));
  ASSERT_EQ(pid_, -1) << Log();
}

// A key pressed while the scene waits for a picture ends the download at once
// and no other address is asked: the key that ends a played file is read
// during the wait, as SIGTERM is.
TEST_F(DownloadQuit, AKeyEndsThePlayerWhileAPictureHangs) {
  LoopbackHttpServer server;
  std::vector<std::u16string> urls;
  for (int i = 0; i < 5; ++i) {
    const std::string path = "/picture" + std::to_string(i) + ".png";
    server.Set(path, Silent());
    urls.push_back(server.Url16(path));
  }
  Start(WritePictureDocument(urls));
  ASSERT_TRUE(WaitFor([&] { return server.RequestCount() > 0; }, std::chrono::seconds(90))) << Log();
  ASSERT_GT(pid_, 0) << Log();
  const auto pressed = Clock::now();
  ASSERT_EQ(std::system("xdotool key a"), 0);
  // The silent server would hold the transfer for the scene's limit of 3 s.
  EXPECT_TRUE(WaitFor([&] { return server.FinishedCount() > 0; }, std::chrono::seconds(30))) << Log();
  EXPECT_LT(Clock::now() - pressed, std::chrono::seconds(2)) << Log();
  // The player ends without a frame once the build is torn down, which under
  // the sanitizers on a loaded machine takes its own while.
  EXPECT_TRUE(WaitFor([&] { return pid_ == -1; }, std::chrono::seconds(60))) << Log();
  EXPECT_EQ(server.RequestCount(), 1) << "addresses asked after the key\n" << Log();
  EXPECT_TRUE(WIFEXITED(status_) && WEXITSTATUS(status_) == 0) << status_ << "\n" << Log();
}

}  // namespace
