/*
 * Exercises the progress dialog parts without a real window. ProgressDialogState holds the lines
 * and progress the caller sets; ProgressDialogWorker takes a state and a window factory and drives
 * the window the factory makes; the helper protocol formats and parses one-line commands.
 * FakeWindow writes each call as text into a WindowLog shared with the test thread, which waits on
 * the log's condition variable for an expected call or for the window's destruction. Tests cover
 * the call order at start, later updates, user cancel, close, waiting for the window to go, and
 * running with no window or no state.
 */
#include "foundation/progress_dialog_worker.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "foundation/progress_helper_protocol.h"
#include "platform/core/text.h"

using nsTolvar::ProgressDialogState;
using nsTolvar::ProgressDialogWorker;
using nsTolvar::ProgressWindow;
namespace proto = nsTolvar::progress_protocol;

namespace {

// What the fake window was told, shared with the test thread.
struct WindowLog {
  // Guards calls, userCancels and destroyed, which the window side writes or reads while the test
  // thread does the same.
  std::mutex mutex;
  std::condition_variable changed;
  std::vector<std::string> calls;
  bool userCancels = false;
  bool destroyed = false;
  std::chrono::milliseconds hideTakes{0};  // as a window program that takes its time to go

  void Add(std::string call) {
    {
      std::lock_guard lock(mutex);
      calls.push_back(std::move(call));
    }
    // Notifies after the lock is released so woken waiters can take it at once.
    changed.notify_all();
  }
  bool WaitFor(const std::function<bool()>& done) {
    std::unique_lock lock(mutex);
    // Waits up to 20 seconds, rechecking done under the lock on each wake; false means the
    // deadline came first.
    return changed.wait_for(lock, std::chrono::seconds(20), done);
  }
  bool WaitForCall(const std::string& call) {
    return WaitFor([&] { return std::find(calls.begin(), calls.end(), call) != calls.end(); });
  }
  bool WaitForDestroyed() {
    return WaitFor([&] { return destroyed; });
  }
  // Returns a copy taken under the lock, so callers can inspect it while calls keep arriving.
  std::vector<std::string> Calls() {
    std::lock_guard lock(mutex);
    return calls;
  }
  bool Has(const std::string& call) {
    auto c = Calls();
    return std::find(c.begin(), c.end(), call) != c.end();
  }
};

class FakeWindow : public ProgressWindow {
 public:
  explicit FakeWindow(std::shared_ptr<WindowLog> log) : log_(std::move(log)) {}
  // Marks destroyed under the lock before notifying, so WaitForDestroyed cannot miss it between
  // its check and its wait.
  ~FakeWindow() override {
    {
      std::lock_guard lock(log_->mutex);
      log_->destroyed = true;
    }
    log_->changed.notify_all();
  }
  void SetTitle(const std::u16string& t) override { log_->Add("title " + platform::Utf16ToUtf8(t)); }
  void SetCancelMessage(const std::u16string& m) override { log_->Add("cancel-message " + platform::Utf16ToUtf8(m)); }
  void SetLine(int line, const std::u16string& text, bool compact) override {
    log_->Add("line " + std::to_string(line) + (compact ? " compact " : " ") + platform::Utf16ToUtf8(text));
  }
  void Show() override { log_->Add("show"); }
  void SetProgress64(uint64_t c, uint64_t t) override {
    log_->Add("progress " + std::to_string(c) + "/" + std::to_string(t));
  }
  void ResetTimer() override { log_->Add("timer"); }
  bool HasUserCancelled() override {
    std::lock_guard lock(log_->mutex);
    return log_->userCancels;
  }
  // The sleep before logging lets a test make the window slow to go; the "hide" entry marks the
  // end of Hide.
  void Hide() override {
    std::this_thread::sleep_for(log_->hideTakes);
    log_->Add("hide");
  }

 private:
  std::shared_ptr<WindowLog> log_;
};

nsTolvar::ProgressWindowFactory FakeFactory(const std::shared_ptr<WindowLog>& log) {
  // Every window the factory makes writes into the same log, and the captured shared_ptr keeps the
  // log alive for as long as the factory exists.
  return [log] { return std::make_unique<FakeWindow>(log); };
}

// The studio's calling order up to Start.
ProgressDialogState* MovieRunState(uint64_t frames) {
  auto* state = new ProgressDialogState();
  EXPECT_EQ(state->SetLine(1, u"Creating Test Movie File", false), S_OK);
  EXPECT_EQ(state->SetLine(2, u"/home/u/Videos/test.wmv", true), S_OK);
  EXPECT_EQ(state->SetProgress(0, frames), S_OK);
  return state;
}

TEST(ProgressDialogState, LinesOutsideOneToThreeAreRejectedAndChangeNothing) {
  auto* state = new ProgressDialogState();
  std::u16string l[3];
  bool c[3];
  // 0 and 4 lie just outside 1..3 and 255 is the top of uint8_t; each returns TYPE_E_OUTOFBOUNDS.
  for (uint8_t line : {0, 4, 255}) {
    EXPECT_EQ(state->SetLine(line, u"x", true), TYPE_E_OUTOFBOUNDS) << int(line);
  }
  // TakeLines returns true only when a line changed since the last take, so the rejected calls
  // left nothing pending.
  EXPECT_FALSE(state->TakeLines(l[0], c[0], l[1], c[1], l[2], c[2]));
  ASSERT_EQ(state->SetLine(3, u"third", true), S_OK);
  EXPECT_TRUE(state->TakeLines(l[0], c[0], l[1], c[1], l[2], c[2]));
  EXPECT_EQ(l[2], u"third");
  EXPECT_TRUE(c[2]);
  EXPECT_FALSE(state->TakeLines(l[0], c[0], l[1], c[1], l[2], c[2]));  // taken
  // A null text is accepted and clears the line, which still counts as a change.
  ASSERT_EQ(state->SetLine(3, nullptr, false), S_OK);
  EXPECT_TRUE(state->TakeLines(l[0], c[0], l[1], c[1], l[2], c[2]));
  EXPECT_EQ(l[2], u"");

  uint64_t done = 1, total = 1;
  // With no progress ever set, TakeProgress reports nothing pending.
  EXPECT_FALSE(state->TakeProgress(done, total));
  EXPECT_EQ(done + total, 0u);
  // new gives one reference; AddRef makes two, and two Releases bring it to zero.
  EXPECT_EQ(state->AddRef(), 2);
  EXPECT_EQ(state->Release(), 1);
  EXPECT_EQ(state->Release(), 0);  // freed
}

TEST(ProgressDialogWorker, WorkerShowsTheStateAndForwardsLaterChanges) {
  auto log = std::make_shared<WindowLog>();
  ProgressDialogWorker worker(MovieRunState(250), FakeFactory(log));
  ASSERT_EQ(worker.Start(u"Studio", 0), S_OK);
  // "timer" is the last call of the start sequence, so once it is logged the whole list can be
  // compared.
  ASSERT_TRUE(log->WaitForCall("timer"));
  EXPECT_EQ(log->Calls(), (std::vector<std::string>{"title Studio", "cancel-message Canceling",
                                                    "line 1 Creating Test Movie File",
                                                    "line 2 compact /home/u/Videos/test.wmv", "line 3 ", "show",
                                                    "progress 0/250", "timer"}));
  EXPECT_EQ(worker.SetProgress(120, 250), S_OK);
  EXPECT_TRUE(log->WaitForCall("progress 120/250"));
  // A change made straight on the worker's state after Start also reaches the window.
  EXPECT_EQ(worker.State()->SetLine(3, u"Frame 120", false), S_OK);
  EXPECT_TRUE(log->WaitForCall("line 3 Frame 120"));
  EXPECT_FALSE(worker.IsCancelled());
  worker.Close();
  ASSERT_TRUE(log->WaitForDestroyed());
  // Hide is the last call the window gets before it is destroyed.
  EXPECT_EQ(log->Calls().back(), "hide");
}

TEST(ProgressDialogWorker, CloseRightAfterStartLeavesAUsableHandle) {
  auto log = std::make_shared<WindowLog>();
  ProgressDialogWorker worker(MovieRunState(10), FakeFactory(log));
  ASSERT_EQ(worker.Start(nullptr, 0), S_OK);
  worker.Close();
  // After Close every call returns E_ABORT and IsCancelled is true, even while the window may
  // still be going.
  EXPECT_EQ(worker.SetProgress(1, 10), E_ABORT);
  EXPECT_EQ(worker.Start(u"again", 0), E_ABORT);
  EXPECT_TRUE(worker.IsCancelled());
  ASSERT_TRUE(log->WaitForDestroyed());
  EXPECT_EQ(log->Calls().back(), "hide");
}

TEST(ProgressDialogWorker, CancelIsReportedAndTheWindowStaysUntilClose) {
  auto log = std::make_shared<WindowLog>();
  ProgressDialogWorker worker(MovieRunState(100), FakeFactory(log));
  ASSERT_EQ(worker.Start(u"Studio", 0), S_OK);
  ASSERT_TRUE(log->WaitForCall("show"));
  {
    std::lock_guard lock(log->mutex);
    // Only the fake's flag changes; the worker has to notice it through HasUserCancelled, so the
    // test polls IsCancelled up to a 20 second deadline.
    log->userCancels = true;
  }
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!worker.IsCancelled() && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ASSERT_TRUE(worker.IsCancelled());
  // The window is still driven after Cancel.
  worker.SetProgress(42, 100);
  ASSERT_TRUE(log->WaitForCall("progress 42/100"));
  // Cancelling alone does not hide the window; only Close does.
  EXPECT_FALSE(log->Has("hide"));
  worker.Close();
  ASSERT_TRUE(log->WaitForDestroyed());
  EXPECT_EQ(log->Calls().back(), "hide");
}

// What the caller shows after closing (the movie's completion box) comes after
// the window has gone, however long the window takes to go; without a window
// (or a worker) there is nothing to wait for.
TEST(ProgressDialogWorker, CloseAndWaitReturnsOnceTheWindowIsGone) {
  auto log = std::make_shared<WindowLog>();
  log->hideTakes = std::chrono::milliseconds(400);
  ProgressDialogWorker worker(MovieRunState(100), FakeFactory(log));
  ASSERT_EQ(worker.Start(u"Studio", 0), S_OK);
  ASSERT_TRUE(log->WaitForCall("show"));
  // Hide takes 400 ms, so a return before "hide" is logged would mean the call did not wait for
  // the window.
  worker.CloseAndWaitForWindow(std::chrono::seconds(20));
  EXPECT_TRUE(log->Has("hide")) << "returned while the window was still there";
  EXPECT_TRUE(worker.IsCancelled());  // closed: the handle is spent

  const auto start = std::chrono::steady_clock::now();
  // An empty pointer from the factory means no window: Start still succeeds and closing has
  // nothing to wait for.
  ProgressDialogWorker noWindow(MovieRunState(10), [] { return std::unique_ptr<ProgressWindow>(); });
  ASSERT_EQ(noWindow.Start(u"Studio", 0), S_OK);
  noWindow.CloseAndWaitForWindow(std::chrono::seconds(20));
  ProgressDialogWorker neverStarted(MovieRunState(10), FakeFactory(log));
  neverStarted.CloseAndWaitForWindow(std::chrono::seconds(20));
  // The 10 second bound is far below the 20 second timeout passed, so the check fails if either
  // call waits out its timeout.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
}

TEST(ProgressDialogWorker, WithoutAWindowOrAStateTheJobStillRuns) {
  ProgressDialogWorker noWindow(MovieRunState(10), [] { return std::unique_ptr<ProgressWindow>(); });
  EXPECT_EQ(noWindow.Start(u"Studio", 0), S_OK);
  EXPECT_EQ(noWindow.SetProgress(5, 10), S_OK);
  EXPECT_FALSE(noWindow.IsCancelled());
  noWindow.Close();

  // With a null state, Start and SetProgress return E_ABORT and the worker reports itself
  // cancelled.
  ProgressDialogWorker noState(nullptr);
  EXPECT_EQ(noState.Start(u"Studio", 0), E_ABORT);
  EXPECT_EQ(noState.SetProgress(5, 10), E_ABORT);
  EXPECT_TRUE(noState.IsCancelled());
  noState.Close();
}

TEST(ProgressHelperProtocol, CommandsReadBackAsWritten) {
  struct Case {
    std::string wire;
    proto::CommandKind kind;
    std::string text;
  };
  // Backslash, newline, carriage return and non-ASCII characters must be encoded so the command
  // stays on one line and parses back to the same UTF-8 text.
  const std::u16string tricky = u"a\\b\nc\r\u00e9\u4e2d";
  const std::string trickyUtf8 = platform::Utf16ToUtf8(tricky);
  const Case cases[] = {
      {proto::FormatTitle(tricky), proto::CommandKind::Title, trickyUtf8},
      {proto::FormatCancelMessage(u"Canceling"), proto::CommandKind::CancelMessage, "Canceling"},
      {proto::FormatLine(2, tricky, true), proto::CommandKind::Line, trickyUtf8},
      {proto::FormatShow(), proto::CommandKind::Show, ""},
      {proto::FormatTimer(), proto::CommandKind::Timer, ""},
      {proto::FormatProgress(UINT64_MAX - 1, UINT64_MAX), proto::CommandKind::Progress, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.wire);
    ASSERT_EQ(c.wire.back(), '\n');
    EXPECT_EQ(c.wire.find('\n'), c.wire.size() - 1);  // one line each
    proto::Command command;
    // The trailing newline is cut off first, as ParseCommand takes a single line without it.
    ASSERT_TRUE(proto::ParseCommand(std::string_view(c.wire).substr(0, c.wire.size() - 1), command));
    EXPECT_EQ(command.kind, c.kind);
    EXPECT_EQ(command.text, c.text);
  }
  proto::Command line;
  // A line command reads as line number, compact flag 0 or 1, then text.
  ASSERT_TRUE(proto::ParseCommand("line 2 1 x", line));
  EXPECT_EQ(line.line, 2);
  EXPECT_TRUE(line.compactPath);
  proto::Command progress;
  // The largest uint64_t values parse exactly; a number one digit longer is rejected in the next
  // test.
  ASSERT_TRUE(proto::ParseCommand("progress 18446744073709551614 18446744073709551615", progress));
  EXPECT_EQ(progress.completed, UINT64_MAX - 1);
  EXPECT_EQ(progress.total, UINT64_MAX);
}

TEST(ProgressHelperProtocol, MalformedCommandsAreRejected) {
  // Rejected: empty or unknown commands, line numbers outside 1..3, a compact flag other than 0 or
  // 1, missing or extra fields, negative or overflowing numbers, a dangling or unknown backslash
  // escape, and arguments after show.
  for (const char* wire : {"", "bogus", "line 0 0 x", "line 4 0 x", "line 1 2 x", "line 1", "progress 1",
                           "progress -1 5", "progress 1 2 3", "progress 99999999999999999999 1", "title a\\",
                           "title a\\x", "show now"}) {
    proto::Command command;
    EXPECT_FALSE(proto::ParseCommand(wire, command)) << wire;
  }
}

TEST(ProgressHelperProtocol, BarAndEstimateHoldForExtremeValues) {
  // Maps completed of total onto 0..scale: a zero total gives 0, completed above total is capped
  // at scale, and 1 of 4 gives 250. UINT64_MAX / 2 is just under half of UINT64_MAX, and the
  // result is rounded down, so it gives 499.
  EXPECT_EQ(proto::ScaledProgress(0, 0, 1000), 0);
  EXPECT_EQ(proto::ScaledProgress(5, 3, 1000), 1000);
  EXPECT_EQ(proto::ScaledProgress(UINT64_MAX / 2, UINT64_MAX, 1000), 499);
  EXPECT_EQ(proto::ScaledProgress(1, 4, 1000), 250);
  // Nothing completed gives -1; with the first argument 10 000 in milliseconds, 25 of 100 done
  // leaves 75, three times as long, so 30 seconds; finished gives 0; the extreme case must still
  // come out positive.
  EXPECT_EQ(proto::EstimateRemainingSeconds(10'000, 0, 100), -1);
  EXPECT_EQ(proto::EstimateRemainingSeconds(10'000, 25, 100), 30);
  EXPECT_EQ(proto::EstimateRemainingSeconds(10'000, 100, 100), 0);
  EXPECT_GT(proto::EstimateRemainingSeconds(UINT64_MAX, 1, UINT64_MAX), 0);
}

}  // namespace
