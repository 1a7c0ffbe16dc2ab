/*
 * Checks the texts of the load-error scene, the sleep left in a frame, and how BeginFrame and
 * EndFrame step a playlist and fire the end and eco tests. FakeHost writes each call it receives
 * into a text log that TakeLog hands over and clears, so a check sees only the calls since the
 * previous one. The Sequencing fixture gives a four-item playlist of 60, 30, 20 and 5 seconds,
 * placed as start-up leaves it on the first item.
 */
#include "player/app/frame_sequencer.h"

#include "app_test_env.h"
#include "platform/core/text.h"
#include "player/app/load_error_texts.h"
#include "player/app/playlist_file.h"
#include "player/app/start_up.h"

using namespace player::app;
using namespace player::runtime;

namespace {

using platform::Utf16ToUtf8;

TEST(LoadErrorScene, TextTable) {
  const struct {
    HRESULT code;
    bool sceneCurrent;
    const char* title;
    const char* message;
  } cases[] = {
      {S_OK, false, "Scene Missing", ""},
      {S_FALSE, true, "Scene Missing", ""},
      {kNoScreenSaverFiles, false, "No Screen Saver Files", "You have not saved a file to any screen saver slot."},
      {kInactiveScreenSaverSlots, false, "Inactive Screen Saver Slots",
       "All of your used screen saver slots are marked as inactive."},
      {HR_FILE_NOT_FOUND, true, "File Not Found", ""},
      {HR_NEWER_VERSION, false, "Upgrade Required", "The data file requires a newer version of this product."},
      {HR_SHORT_DATA, false, "File Error", "The data file failed to load. (Error = 0x8007000D)"},
      {HR_INTEGRITY_MISMATCH, true, "File Error", "The data file contained errors. (Error = 0x80070017)"},
  };
  for (const auto& c : cases) {
    const LoadErrorText text = LoadErrorTexts(c.code, c.sceneCurrent);
    EXPECT_EQ(Utf16ToUtf8(text.title), c.title);
    EXPECT_EQ(Utf16ToUtf8(text.message), c.message);
  }
}

// Sleep is what is left of the interval, 40 - (1015 - 1000) = 25 ms; there is none when the
// interval has passed, when it is 0 or negative, or when now is below start after the wrap.
TEST(FramePacing, SleepTable) {
  const struct {
    int interval;
    uint32_t start, now, sleep;
  } cases[] = {{40, 1000, 1015, 25}, {40, 1000, 1050, 0}, {40, 1000, 1040, 0}, {0, 1000, 1001, 0},
               {-5, 1000, 1001, 0},  {40, 0xFFFFFFF0u, 5, 0}};  // the tick count wrapped
  for (const auto& c : cases) EXPECT_EQ(FrameSleepMs(c.interval, c.start, c.now), c.sleep) << c.interval << " " << c.now;
}

// Records what the sequencer asks; documents whose path holds "missing" fail.
class FakeHost : public FrameSequencerHost {
 public:
  void SetExecutionState(uint32_t state) override { log += "exec " + std::to_string(state) + "; "; }
  HRESULT LoadDocument(const std::u16string& path) override {
    log += "load " + Utf16ToUtf8(path) + "; ";
    return Utf16ToUtf8(path).find("missing") != std::string::npos ? HR_FILE_NOT_FOUND : S_OK;
  }
  void ShowLoadError() override { log += "error scene; "; }
  void BuildSceneRuntime() override { log += "build; "; }
  void SetFrameClock(double t) override { clock = t; }
  void UpdateFramePacing() override { ++pacing; }
  void PauseAndAllowSleep() override { log += "pause; "; }

  std::string TakeLog() { return std::exchange(log, {}); }
  std::string log;
  double clock = -1;
  int pacing = 0;
};

class Sequencing : public PlayerAppTest {
 protected:
  void SetUp() override {
    PlayerAppTest::SetUp();
    for (auto [name, seconds] : {std::pair{"/shows/a.pmdli", 60u}, {"/shows/b.pmdli", 30u},
                                 {"/shows/missing.pmdli", 20u}, {"/shows/d.pmdli", 5u}}) {
      auto item = std::make_unique<CPlaylistItem>();
      item->path = platform::Utf8ToUtf16(name);
      item->displayTime = seconds;
      playlist_.items.push_back(std::move(item));
    }
    // As start-up leaves it after loading the first item.
    app_.playlist = &playlist_;
    app_.switchTime = 60.0;
  }
  FrameTimes Frame(double t) { return BeginFrame(app_, Player(), host_, t, false); }

  PlayerAppState app_;
  CPlaylistFile playlist_;
  FakeHost host_;
};

TEST_F(Sequencing, SkipErrorItemAndWrap) {
  EXPECT_EQ(Frame(0.0).sceneTime, 0.0);
  // 2147483648 is 0x80000000u written in decimal.
  EXPECT_EQ(host_.TakeLog(), "exec 2147483648; ");  // the first frame applies the execution state
  Frame(9.9);
  EXPECT_EQ(host_.TakeLog(), "");

  // The user skips the 60-second item at 10 s: the next one starts its clock at
  // the skip and is due 50 + 30 seconds later.
  app_.playlistSkip = true;
  FrameTimes t = Frame(10.0);
  EXPECT_TRUE(t.stepped);
  EXPECT_EQ(host_.TakeLog(), "load /shows/b.pmdli; build; ");
  EXPECT_EQ(t.sceneTime, 0.0);
  EXPECT_EQ(app_.sceneStart, 10.0);
  EXPECT_EQ(app_.switchTime, 90.0);
  EXPECT_FALSE(app_.playlistSkip);
  EXPECT_EQ(Frame(25.0).sceneTime, 15.0);
  // A step needs the time past switchTime: 90.0 does not step, 90.02 does.
  EXPECT_EQ(Frame(90.0).stepped, false);  // due only after the switch time

  // The missing item shows the error scene for 15 seconds, then the list goes on.
  EXPECT_TRUE(Frame(90.02).stepped);
  EXPECT_EQ(host_.TakeLog(), "load /shows/missing.pmdli; error scene; ");
  EXPECT_EQ(Player().lastLoadResult, HR_FILE_NOT_FOUND);
  // The error scene stays 15 seconds, not the item's 20: 90 + 15 = 105.
  EXPECT_EQ(app_.switchTime, 105.0);
  EXPECT_FALSE(Frame(104.9).stepped);
  EXPECT_TRUE(Frame(105.01).stepped);
  EXPECT_EQ(host_.TakeLog(), "load /shows/d.pmdli; build; ");
  EXPECT_EQ(app_.sceneStart, 105.0);  // counted from the previous switch time
  // 105 + 5 seconds for d; a skip instead starts the scene at the frame's own time, as 10.0 did
  // above.
  EXPECT_EQ(app_.switchTime, 110.0);
  EXPECT_NEAR(Frame(105.5).sceneTime, 0.5, 1e-9);

  // From the last item the list wraps to the first.
  Frame(110.5);
  EXPECT_EQ(host_.TakeLog(), "load /shows/a.pmdli; build; ");
  EXPECT_EQ(app_.playlistItem, 0u);
}

TEST_F(Sequencing, DirectionsOfAStep) {
  // Back from 0 wraps to 3, direction 0 goes to item 0, forward from 3 wraps to 0, and after each
  // step the direction is reset to 1.
  const struct {
    size_t from;
    int direction;
    size_t to;
  } cases[] = {{0, -1, 3}, {2, -1, 1}, {2, 0, 0}, {3, 1, 0}, {1, 1, 2}};
  for (const auto& c : cases) {
    app_.playlistItem = c.from;
    app_.playlistDirection = c.direction;
    app_.playlistSkip = true;
    Frame(1.0);
    EXPECT_EQ(app_.playlistItem, c.to) << c.from << " " << c.direction;
    EXPECT_EQ(app_.playlistDirection, 1);
  }
}

TEST_F(Sequencing, OneItemReloadsItselfAndEmptyListsNeverStep) {
  playlist_.items.resize(1);
  Frame(60.5);
  // 60.5 is past the 60-second deadline, so the first frame both applies the execution state and
  // reloads the only item, due again at 60 + 60.
  EXPECT_EQ(host_.TakeLog(), "exec 2147483648; load /shows/a.pmdli; build; ");
  EXPECT_EQ(app_.switchTime, 120.0);
  playlist_.items.clear();
  app_.playlistSkip = true;
  EXPECT_FALSE(Frame(500.0).stepped);
}

TEST_F(Sequencing, DaysOfPlayKeepMillisecondSteps) {
  app_.playlist = nullptr;
  const double days = 10 * 86400.0;
  const double a = Frame(days).sceneTime, b = Frame(days + 0.001).sceneTime;
  // At 864000 s a float's spacing is 2^-4 = 0.0625 s, so a 1 ms step would vanish; here the
  // difference must hold within 1 microsecond.
  EXPECT_NEAR(b - a, 0.001, 1e-6);  // a float clock would be stuck at this age
}

TEST_F(Sequencing, MovieTimeComesFromTheFrameCounter) {
  app_.playlist = nullptr;
  app_.frameRate = 25.0;
  // In movie mode playTime comes from movieFrame / frameRate, not the 99.0 passed in: 2 / 25 =
  // 0.08 s below.
  EXPECT_EQ(BeginFrame(app_, Player(), host_, 99.0, true).playTime, 0.0);
  CountMovieFrame(app_, true);
  EXPECT_EQ(app_.movieFrame, 1u);
  app_.movieFrame = 2;  // counted by the capture hook
  EXPECT_DOUBLE_EQ(BeginFrame(app_, Player(), host_, 99.0, true).playTime, 2.0 / 25.0);
  // After a frame that read 2, set as the capture hook would, counting leaves it at 2, while the
  // first count raised 0 to 1.
  CountMovieFrame(app_, true);
  EXPECT_EQ(app_.movieFrame, 2u);
}

TEST_F(Sequencing, EndAndEcoTests) {
  app_.endTime = 15.0;
  app_.ecoSwitchTime = 5.0;
  // The eco test is inclusive: 4.9 before ecoSwitchTime 5.0 updates nothing and 5.0 updates pacing
  // once; at endTime 15.0 the pause is logged and pacing is not updated again.
  EndFrame(app_, host_, 4.9);
  EXPECT_EQ(host_.pacing, 0);
  EndFrame(app_, host_, 5.0);
  EXPECT_EQ(host_.pacing, 1);
  EndFrame(app_, host_, 15.0);
  EXPECT_EQ(host_.TakeLog(), "pause; ");
  EXPECT_EQ(host_.pacing, 1);
}

}  // namespace
