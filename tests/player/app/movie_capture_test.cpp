/*
 * Drives AccountMovieFrame with a fake host that logs each call it gets as a string, so the tests
 * can compare the exact order of progress reports, the end-of-movie teardown, warnings and
 * cancellation. Recording prepares the state that each run starts from. The same file checks
 * CopyFrameBottomUp's row flip and pitch handling, and how MonitorRecords and NeedsBlankWindow
 * treat a list of displays.
 */
#include "player/app/movie_capture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "player/app/frame_rows.h"
#include "player/app/monitor_blanking.h"
#include "player/app/player_app_state.h"

using namespace player::app;

namespace {

// Records what the recorder asks for, in order.
class FakeCapture : public MovieCaptureHost {
 public:
  void CloseWriter() override { events.push_back("close writer"); }
  void CloseProgress() override { events.push_back("close progress"); }
  // Returns a flag that a test sets partway through a run; it logs no event, so a cancel shows
  // only in the calls that follow it.
  bool ProgressCancelled() override { return cancelled; }
  void SetProgress(uint64_t done, uint64_t total) override {
    events.push_back("progress " + std::to_string(done) + "/" + std::to_string(total));
  }
  void SetCaption(const std::u16string& caption) override { captions.push_back(caption); }
  void PauseAndAllowSleep() override { events.push_back("pause"); }
  void HideWindow() override { events.push_back("hide window"); }
  // Stores the newest event next to each message, so a test can check what came just before a box
  // appeared; error boxes are counted apart from the others.
  void ShowMessage(const std::u16string& text, bool error) override {
    messages.push_back(text);
    eventBeforeMessage.push_back(events.empty() ? "" : events.back());
    errors += error ? 1 : 0;
  }
  void Quit() override { events.push_back("quit"); }

  bool cancelled = false;
  std::vector<std::string> events;
  std::vector<std::u16string> captions, messages;
  std::vector<std::string> eventBeforeMessage;  // the last event before each message
  int errors = 0;
};

// The window title set here ends up in the progress caption, as in "10% - Player".
void Recording(PlayerAppState& app, uint32_t frames, double rate) {
  app.movieFrames = frames;
  app.frameRate = rate;
  app.movieFrame = 1;  // the frame path counts the first drawn frame as 1
  app.windowTitle = u"Player";
}

TEST(MovieCapture, ThreeHundredFramesCompleteAt301) {
  PlayerAppState app;
  Recording(app, 300, 30.0);
  FakeCapture host;
  int accounted = 0;
  // The cap of 1000 ends the loop even if the recorder never asks to quit.
  while (std::find(host.events.begin(), host.events.end(), "quit") == host.events.end() && accounted < 1000) {
    AccountMovieFrame(app, true, true, host);
    ++accounted;
  }
  // Worked: the counter starts at 1, and each of the 300 calls adds one, so it ends at 301.
  EXPECT_EQ(accounted, 300);  // frames 1..300 handed over, the 300th makes the counter 301
  EXPECT_EQ(app.movieFrame, 301u);
  ASSERT_GE(host.captions.size(), 1u);
  // Worked: at 30.0 fps the report interval is 30, so the first report comes at frame 30 of 300,
  // which is 10%.
  EXPECT_EQ(host.captions.front(), u"10% - Player");  // at frame 30
  EXPECT_EQ(host.events.front(), "progress 30/300");
  // The run makes ten progress events before the teardown, so taking the last five stays inside
  // the vector.
  const std::vector<std::string> tail(host.events.end() - 5, host.events.end());
  EXPECT_EQ(tail, (std::vector<std::string>{"close writer", "close progress", "pause", "hide window", "quit"}));
  ASSERT_EQ(host.messages.size(), 1u);
  EXPECT_EQ(host.messages[0], kMovieCompleted);
  // The completion box comes once the movie's window is off the screen.
  EXPECT_EQ(host.eventBeforeMessage[0], "hide window");
  EXPECT_EQ(host.errors, 0);
}

// Truncation alone would give 0 for a rate of 0.5; the expected 1 keeps the interval at one or
// more.
TEST(MovieCapture, ReportIntervalIsTheTruncatedRate) {
  const struct {
    double rate;
    uint32_t interval;
  } cases[] = {{29.97, 29}, {30.0, 30}, {1.0, 1}, {0.5, 1}, {120.0, 120}};
  for (const auto& c : cases) EXPECT_EQ(MovieReportInterval(c.rate), c.interval) << c.rate;

  PlayerAppState app;
  Recording(app, 100, 29.97);
  FakeCapture host;
  for (int i = 0; i < 60; ++i) AccountMovieFrame(app, true, true, host);
  // Worked: the interval for 29.97 is 29, so 60 frames give reports at 29 and 58 and no others.
  EXPECT_EQ(host.events, (std::vector<std::string>{"progress 29/100", "progress 58/100"}));
}

TEST(MovieCapture, FailedFramesWarnOnceAndStillCount) {
  PlayerAppState app;
  Recording(app, 5, 30.0);
  FakeCapture host;
  // Every frame fails here, yet the fifth still finishes the movie: the warning appears once, and
  // it is the only message flagged as an error.
  for (int i = 0; i < 5; ++i) AccountMovieFrame(app, false, false, host);
  ASSERT_EQ(host.messages.size(), 2u);
  EXPECT_EQ(host.messages[0], kFrameWarning);
  EXPECT_EQ(host.messages[1], kMovieCompleted);
  EXPECT_EQ(host.errors, 1);
}

TEST(MovieCapture, CancelStopsWithoutACompletionMessage) {
  PlayerAppState app;
  Recording(app, 300, 30.0);
  FakeCapture host;
  // The first frame makes no report, because 1 is not a multiple of 30.
  AccountMovieFrame(app, true, true, host);
  host.cancelled = true;
  AccountMovieFrame(app, true, true, host);
  // A cancel closes the writer and the progress and pauses, but it neither hides the window nor
  // quits nor shows a message.
  EXPECT_EQ(host.events, (std::vector<std::string>{"close writer", "close progress", "pause"}));
  EXPECT_TRUE(host.messages.empty());
}

TEST(FrameRows, BottomRowFirstWithThePitchHonoured) {
  // 4 x 2 source, top row red-ish, bottom row blue-ish (BGRA).
  const std::vector<uint8_t> src = {
      0, 0, 200, 255, 0, 0, 100, 255, 0, 0, 50, 255, 0, 0, 0, 255,
      200, 0, 0, 255, 100, 0, 0, 255, 50, 0, 0, 255, 0, 0, 0, 255,
  };
  const std::vector<uint8_t> top(src.begin(), src.begin() + 16), bottom(src.begin() + 16, src.end());
  std::vector<uint8_t> out;
  // A pitch of 16 is exactly one row of 4 BGRA pixels, so the rows are packed together.
  CopyFrameBottomUp(src.data(), 16, 4, 2, &out);
  ASSERT_EQ(out.size(), 32u);
  EXPECT_EQ(std::vector<uint8_t>(out.begin(), out.begin() + 16), bottom);
  EXPECT_EQ(std::vector<uint8_t>(out.begin() + 16, out.end()), top);
  // A padded pitch: the padding is not copied.
  std::vector<uint8_t> padded(2 * 24, 7);
  for (int y = 0; y < 2; ++y) std::copy_n(src.begin() + y * 16, 16, padded.begin() + y * 24);
  CopyFrameBottomUp(padded.data(), 24, 4, 2, &out);
  ASSERT_EQ(out.size(), 32u);
  EXPECT_EQ(std::vector<uint8_t>(out.begin(), out.begin() + 16), bottom);
  EXPECT_EQ(std::vector<uint8_t>(out.begin() + 16, out.end()), top);
  // No source or a pitch shorter than a row: a black frame of the right size.
  CopyFrameBottomUp(src.data(), 8, 4, 2, &out);
  EXPECT_EQ(out, std::vector<uint8_t>(32, 0));
}

TEST(MonitorBlanking, RecordsFromADisplayList) {
  // Builds a DisplayInfo with the given index, primary flag and bounds.
  auto display = [](int index, bool primary, int32_t l, int32_t t, int32_t r, int32_t b) {
    platform::gfx::DisplayInfo d;
    d.index = index;
    d.primary = primary;
    d.bounds = {l, t, r, b};
    return d;
  };
  EXPECT_TRUE(MonitorRecords({}).empty());
  const auto one = MonitorRecords({display(0, true, 0, 0, 1920, 1080)});
  ASSERT_EQ(one.size(), 1u);
  EXPECT_FALSE(NeedsBlankWindow(one, 0));  // one monitor: no black window

  const auto three = MonitorRecords({display(0, true, 1920, 0, 3840, 1080), display(1, false, 0, 0, 1920, 1080),
                                     display(2, false, 0, 0, 0, 0)});
  ASSERT_EQ(three.size(), 2u);  // a display without a size gives no record
  EXPECT_EQ(three[0].rect.left, 0);  // the primary display starts at 0, 0
  EXPECT_EQ(three[0].rect.right, 1920);
  EXPECT_FALSE(NeedsBlankWindow(three, 0));
  // Only the second record needs a blank window here.
  EXPECT_TRUE(NeedsBlankWindow(three, 1));

  std::vector<platform::gfx::DisplayInfo> many;
  // Twelve displays, each 100 wide: the records stop at kMaxMonitors.
  for (int i = 0; i < 12; ++i) many.push_back(display(i, i == 0, i * 100, 0, i * 100 + 100, 100));
  EXPECT_EQ(MonitorRecords(many).size(), kMaxMonitors);
}

}  // namespace
