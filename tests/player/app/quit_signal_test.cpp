// The player's quit signals: however many come, to the process or its group,
// while other threads are busy, the process leaves once, by its plan; a quit
// asked before the plan exists leaves as soon as it does; a child forked by a
// library (a message box) neither runs the plan nor outlives the player. Each
// case runs as a player of its own: a forked child that takes the signals.
// Some of its threads unblock the signals, as a library's thread may. In the
// AddressSanitizer tree a block lost before the quit ends the player with the
// leak check's status.
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/core/leak_check_pause.h"
#include "platform/core/quit_hold.h"
#include "player/app/options_hand_over.h"
#include "player/app/quit_signal.h"

namespace {

using namespace player::app;

const sigset_t& QuitSignalSet() {
  static const sigset_t set = [] {
    sigset_t s;
    sigemptyset(&s);
    sigaddset(&s, SIGTERM);
    sigaddset(&s, SIGINT);
    sigaddset(&s, SIGHUP);
    return s;
  }();
  return set;
}

struct PlayerRun {
  int status = -1;         // as waitpid gives it
  std::string output;      // the player's stderr, its children's too
  bool allEnded = false;   // every writer of stderr, a child of the player's too, ended within 30 s
  pid_t grandchild = 0;    // a child the player forked, or 0
};

// Waits until the player has taken a quit (g_terminate), at most 30 s.
bool QuitSeen() {
  for (int i = 0; i < 3000 && !g_terminate.load(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  return g_terminate.load();
}

// Runs `player` in a child process of its own group with stderr into a pipe;
// once it reports ready (a byte on `ready`, or a forked child's id), sends
// `signals` to the process (or to its group), then reads its stderr to the
// end and reaps it.
template <typename Player>
PlayerRun RunPlayer(Player player, const std::vector<int>& signals, bool toGroup) {
  int out[2], ready[2];
  if (::pipe(out) != 0 || ::pipe(ready) != 0) return {};
  const pid_t child = ::fork();
  if (child == 0) {
    ::setpgid(0, 0);
    ::dup2(out[1], STDERR_FILENO);
    ::close(out[0]);
    ::close(out[1]);
    ::close(ready[0]);
    player(ready[1]);
    ::_exit(2);
  }
  ::close(out[1]);
  ::close(ready[1]);
  PlayerRun run;
  if (::read(ready[0], &run.grandchild, sizeof run.grandchild) <= 0) run.grandchild = -1;
  ::close(ready[0]);
  ::setpgid(child, child);  // as the child does: whichever runs first
  for (const int s : signals) ::kill(toGroup ? -child : child, s);
  // Every writer of the pipe (a grandchild too) ends before it closes.
  for (char buffer[256];;) {
    pollfd fd{out[0], POLLIN, 0};
    if (::poll(&fd, 1, 30000) <= 0) break;
    const ssize_t n = ::read(out[0], buffer, sizeof buffer);
    run.allEnded = n == 0;
    if (n <= 0) break;
    run.output.append(buffer, size_t(n));
  }
  ::close(out[0]);
  ::waitpid(child, &run.status, 0);
  return run;
}

void Ready(int fd, pid_t grandchild = 0) {
  if (::write(fd, &grandchild, sizeof grandchild) != sizeof grandchild) ::_exit(91);
}

QuitPlan Plan(int exitCode, const char* message) {
  QuitPlan plan;
  plan.exitCode = exitCode;
  plan.message = message;
  return plan;
}

struct Burst {
  std::vector<int> signals;
  bool toGroup;
};

TEST(QuitSignals, AnyBurstEndsThePlayerOnceByItsPlanWhileItsThreadsWork) {
  const Burst bursts[] = {{{SIGTERM}, false},         {{SIGTERM, SIGTERM}, false}, {{SIGTERM, SIGTERM, SIGTERM}, true},
                          {{SIGTERM, SIGINT}, false}, {{SIGINT, SIGTERM}, true},   {{SIGTERM, SIGTERM}, true},
                          {{SIGHUP}, false},          {{SIGHUP, SIGTERM}, true},   {{SIGINT, SIGHUP}, false},
                          {{SIGHUP, SIGHUP, SIGINT}, true}};
  for (const Burst& burst : bursts) {
    const PlayerRun run = RunPlayer(
        [](int ready) {
          CatchTermination();
          ArmQuickQuit(Plan(3, "bye"));
          // Threads at work on a connection and asleep in system calls when
          // the signals come. One that finds its connection closed leaves as
          // Xlib does, with a complaint and exit().
          const int connection = ::dup(STDERR_FILENO);
          std::vector<std::thread> threads;
          for (int i = 0; i < 3; ++i) {
            threads.emplace_back([connection] {
              for (;;) {
                if (::fcntl(connection, F_GETFD) < 0) {
                  static constexpr char kLine[] = "a thread found its connection closed\n";
                  (void)!::write(STDERR_FILENO, kLine, sizeof kLine - 1);
                  std::exit(9);
                }
              }
            });
            // A library's thread may take the signals itself.
            threads.emplace_back([] {
              pthread_sigmask(SIG_UNBLOCK, &QuitSignalSet(), nullptr);
              for (;;) ::pause();
            });
          }
          Ready(ready);
          std::this_thread::sleep_for(std::chrono::seconds(30));
          ::_exit(4);
        },
        burst.signals, burst.toGroup);
    std::string names;
    for (const int s : burst.signals) names += std::string(sigabbrev_np(s)) + " ";
    SCOPED_TRACE(names + (burst.toGroup ? "to the group" : "to the player"));
    ASSERT_TRUE(WIFEXITED(run.status)) << "status " << run.status;
    EXPECT_EQ(WEXITSTATUS(run.status), 3);
    EXPECT_EQ(run.output, "orvanta: bye\n");
  }
}

// The options library's dialog polls the quit request it was handed (a timer
// of its main loop, on the player's main thread) while the quit thread takes
// SIGTERM and sets it: the hand-over ends as by Cancel. In the
// ThreadSanitizer tree the request shared by the two threads is checked.
TEST(QuitSignals, TheOptionsDialogsPollSeesTheQuitTheQuitThreadTook) {
  const PlayerRun run = RunPlayer(
      [](int ready) {
        CatchTermination();
        int (*quitRequested)() = nullptr;
        int polls = 0;
        const OptionsLoader library = [&](OptionsEntryPoints* entry, std::string*) {
          entry->setQuitCheck = [&](int (*check)()) { quitRequested = check; };
          entry->doOption = [&](int code) {
            if (code != kOptionPlayerSettings) return 0;
            if (!quitRequested) ::_exit(5);
            Ready(ready);  // the dialog shows
            for (; polls < 3000 && !quitRequested(); ++polls) {
              std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
            return 2;  // closed as by Cancel
          };
          return true;
        };
        std::string error;
        const bool handedOver = RunOptionsHandOver(PlayerMode::Configure, u"", &error, library);
        ::_exit(!handedOver || !error.empty() ? 6 : polls == 3000 ? 7 : 8);
      },
      {SIGTERM}, false);
  ASSERT_TRUE(WIFEXITED(run.status)) << "status " << run.status;
  EXPECT_EQ(WEXITSTATUS(run.status), 8) << "7: the dialog never saw the quit";
  EXPECT_EQ(run.output, "");
}

// Started with SIGHUP ignored (nohup), the player stays when its terminal
// closes; SIGTERM still ends it.
TEST(QuitSignals, AHangUpIgnoredAtTheStartIsLeftIgnored) {
  const PlayerRun run = RunPlayer(
      [](int ready) {
        ::signal(SIGHUP, SIG_IGN);
        CatchTermination();
        ArmQuickQuit(Plan(3, "bye"));
        Ready(ready);
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        if (g_terminate.load()) ::_exit(5);
        static constexpr char kLine[] = "still here\n";
        (void)!::write(STDERR_FILENO, kLine, sizeof kLine - 1);
        ::kill(::getpid(), SIGTERM);
        std::this_thread::sleep_for(std::chrono::seconds(30));
        ::_exit(4);
      },
      {SIGHUP, SIGHUP}, true);
  ASSERT_TRUE(WIFEXITED(run.status)) << "status " << run.status;
  EXPECT_EQ(WEXITSTATUS(run.status), 3);
  EXPECT_EQ(run.output, "still here\norvanta: bye\n");
}

TEST(QuitSignals, AQuitAskedBeforeThePlanLeavesOnceThePlanIsArmed) {
  const PlayerRun run = RunPlayer(
      [](int ready) {
        CatchTermination();
        Ready(ready);
        if (!QuitSeen()) ::_exit(5);
        ArmQuickQuit(Plan(6, "late plan"));
        ::_exit(7);  // the quit was forgotten
      },
      {SIGTERM}, false);
  ASSERT_TRUE(WIFEXITED(run.status)) << "status " << run.status;
  EXPECT_EQ(WEXITSTATUS(run.status), 6);
  EXPECT_EQ(run.output, "orvanta: late plan\n");
}

TEST(QuitSignals, WithoutAPlanAQuitOnlySetsTheRequest) {
  const PlayerRun run = RunPlayer(
      [](int ready) {
        CatchTermination();
        ArmQuickQuit(Plan(3, "bye"));
        DisarmQuickQuit();
        Ready(ready);
        ::_exit(QuitSeen() ? 8 : 5);
      },
      {SIGTERM, SIGINT}, false);
  ASSERT_TRUE(WIFEXITED(run.status)) << "status " << run.status;
  EXPECT_EQ(WEXITSTATUS(run.status), 8);
  EXPECT_EQ(run.output, "");
}

// A display that goes away leaves by the plan, as a quit does (the movie's
// temporary removed, the log told) or, without one (the options library's
// dialogs), at once; either way with the line that names the display and
// status 2, in place of the plan's words. A hold out when it is lost is waited
// for. Two threads find the loss, the second while the first waits for the
// hold: the line is the first's, once.
TEST(QuitSignals, ALostDisplayLeavesOnceByThePlanWithItsOwnLine) {
  char folder[] = "/tmp/lost-display-XXXXXX";
  ASSERT_NE(::mkdtemp(folder), nullptr);
  const std::string movie = std::string(folder) + "/.out.wmv.1f.tmp", log = std::string(folder) + "/Result.log";
  for (const bool planned : {true, false}) {
    SCOPED_TRACE(planned ? "a movie's plan" : "no plan");
    for (const std::string& file : {movie, log}) ::close(::open(file.c_str(), O_CREAT | O_WRONLY | O_TRUNC, 0600));
    const PlayerRun run = RunPlayer(
        [&](int ready) {
          CatchTermination();
          QuitPlan plan = Plan(1, "the movie was interrupted");
          plan.removeFile = movie;
          plan.logPath = log;
          plan.logLine = "quit\n";
          plan.lostDisplayLogLine = "display lost\n";
          ArmQuickQuit(plan);
          if (!planned) DisarmQuickQuit();
          platform::HoldQuit();
          Ready(ready);
          std::thread([] { platform::LeaveForLostDisplay(":1", 2); }).detach();
          while (!platform::LostDisplayLine(nullptr)) std::this_thread::sleep_for(std::chrono::milliseconds(1));
          std::thread([] { platform::LeaveForLostDisplay(":2", 2); }).detach();
          std::this_thread::sleep_for(std::chrono::milliseconds(200));
          platform::ReleaseQuit();
          std::this_thread::sleep_for(std::chrono::seconds(30));
          ::_exit(4);
        },
        {}, false);
    ASSERT_TRUE(WIFEXITED(run.status)) << "status " << run.status;
    EXPECT_EQ(WEXITSTATUS(run.status), 2);
    EXPECT_EQ(run.output,
              std::string(program_invocation_short_name) + ": the connection to the display :1 was lost, so the run ended\n");
    std::string logged(64, '\0');
    const int fd = ::open(log.c_str(), O_RDONLY);
    logged.resize(size_t(std::max<ssize_t>(0, ::read(fd, logged.data(), logged.size()))));
    ::close(fd);
    EXPECT_EQ(logged, planned ? "display lost\n" : "");
    EXPECT_EQ(::access(movie.c_str(), F_OK) == 0, !planned);
  }
  ::unlink(movie.c_str());
  ::unlink(log.c_str());
  ::rmdir(folder);
}

// The thread that finds a lost display is a drawing one, at idle priority once
// the drawing is, where a busy machine gives it next to no processor time: the
// way out (the sanitizer tree's leak check, seconds of it) is taken by the
// quit thread, at normal priority, as a quit's is.
TEST(QuitSignals, ALostDisplaysWayOutIsTakenByTheQuitThread) {
  const PlayerRun run = RunPlayer(
      [](int ready) {
        CatchTermination();
        platform::SetQuitWayOut([] {
          const char* taker = ::gettid() == QuitWatchThreadId() ? "the quit thread\n" : "another thread\n";
          if (::write(STDERR_FILENO, taker, std::strlen(taker)) < 0) ::_exit(5);
          ::_exit(2);
        });
        Ready(ready);
        std::thread([] { platform::LeaveForLostDisplay(":1", 2); }).join();
        ::_exit(4);
      },
      {}, false);
  ASSERT_TRUE(WIFEXITED(run.status)) << "status " << run.status;
  EXPECT_EQ(WEXITSTATUS(run.status), 2);
  EXPECT_EQ(run.output, "the quit thread\n");
}

#if defined(__SANITIZE_ADDRESS__)
// The sanitizer tree's way out runs the leak check that its _exit skips: a
// player that lost a block leaves by its plan and then with the check's own
// status, the block reported on stderr. Without it every leak of the playing
// modes went unseen, as they all leave this way.
constexpr int kLostBytes = 4321;
char* volatile g_lost = nullptr;

// The block's only pointer is dropped at once; volatile, so the compiler keeps
// the allocation.
__attribute__((noinline)) void LoseABlock() {
  g_lost = new char[kLostBytes];
  std::memset(g_lost, 1, kLostBytes);
  g_lost = nullptr;
}

TEST(QuitSignals, ABlockLostBeforeTheQuitIsReportedAndEndsThePlayerWithTheLeakStatus) {
  const PlayerRun run = RunPlayer(
      [](int ready) {
        CatchTermination();
        ArmQuickQuit(Plan(3, "bye"));
        // Lost on a thread that has ended: the check reads the living threads'
        // stacks from where each stands, unused words of their frames too, so
        // a stale copy of the address left by this thread's own calls would
        // count as a reference, or not, by where the quit finds it.
        std::thread(LoseABlock).join();
        Ready(ready);
        for (;;) ::pause();
      },
      {SIGTERM}, false);
  ASSERT_TRUE(WIFEXITED(run.status)) << "status " << run.status << "\n" << run.output;
  EXPECT_EQ(WEXITSTATUS(run.status), 23) << run.output;
  EXPECT_NE(run.output.find("Direct leak of 4321 byte(s) in 1 object(s)"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("LoseABlock"), std::string::npos) << run.output;
  // The rest of the way out is done all the same.
  EXPECT_NE(run.output.find("orvanta: bye\n"), std::string::npos) << run.output;
}

bool GlNamesLeft(char* line, size_t size) {
  std::snprintf(line, size, "OpenGL device: made and never deleted: 1 buffer\n");
  return true;
}

// A block made while the check is paused, as a library's work makes it.
void* LibraryBlock() {
  const platform::LeakCheckPause libraryWork;
  return std::malloc(64);
}

// What the leak check cannot see ends the player with its status too, though
// the way out runs no teardown: what an exit check finds (the GL names a
// device's last frame left) and a watched block its scope left unfreed. A
// watched block still in use, on a thread the way out stops, is no leak.
TEST(QuitSignals, WhatTheLeakCheckCannotSeeIsReportedAndEndsThePlayerWithTheLeakStatus) {
  const struct Case {
    const char* name;
    void (*leave)(int ready);  // leaves its finding, then tells it is ready
    int status;
    const char* line;
  } kCases[] = {
      {"GL names left", [](int ready) { platform::AddExitCheck(GlNamesLeft), Ready(ready); }, 23,
       "OpenGL device: made and never deleted: 1 buffer\n"},
      {"a block its scope left",
       [](int ready) {
         { const platform::BlockWatch watch = platform::WatchUntilFreed(LibraryBlock(), "a test match"); }
         Ready(ready);
       },
       23, "leak check: a test match was never freed\n"},
      {"a block in use",
       [](int ready) {
         std::thread([ready] {
           const platform::BlockWatch watch = platform::WatchUntilFreed(LibraryBlock(), "a test match");
           Ready(ready);
           for (;;) ::pause();
         }).detach();
       },
       3, nullptr},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const PlayerRun run = RunPlayer(
        [&c](int ready) {
          CatchTermination();
          ArmQuickQuit(Plan(3, "bye"));
          c.leave(ready);
          for (;;) ::pause();
        },
        {SIGTERM}, false);
    ASSERT_TRUE(WIFEXITED(run.status)) << "status " << run.status << "\n" << run.output;
    EXPECT_EQ(WEXITSTATUS(run.status), c.status) << run.output;
    if (c.line) {
      EXPECT_NE(run.output.find(c.line), std::string::npos) << run.output;
    } else {
      EXPECT_EQ(run.output.find("never freed"), std::string::npos) << run.output;
    }
    EXPECT_NE(run.output.find("orvanta: bye\n"), std::string::npos) << run.output;
  }
}
#endif

// A message box's child: forked while the box shows, it sleeps until it is
// ended. A signal to the group ends it as any program (the plan runs once, in
// the player); a signal to the player alone ends it with the player.
TEST(QuitSignals, AChildForkedWhileABoxShowsEndsWithThePlayerAndRunsNoPlan) {
  for (const bool toGroup : {true, false}) {
    const PlayerRun run = RunPlayer(
        [](int ready) {
          CatchTermination();
          ArmQuickQuit(Plan(3, "bye"));
          const ChildrenEndWithPlayer box;
          const pid_t boxChild = ::fork();
          if (boxChild == 0) {
            for (;;) ::pause();
          }
          Ready(ready, boxChild);
          ::waitpid(boxChild, nullptr, 0);
          std::this_thread::sleep_for(std::chrono::seconds(30));  // the player goes on after its box
          ::_exit(4);
        },
        {SIGTERM, SIGTERM}, toGroup);
    SCOPED_TRACE(toGroup ? "to the group" : "to the player");
    ASSERT_TRUE(WIFEXITED(run.status)) << "status " << run.status;
    EXPECT_EQ(WEXITSTATUS(run.status), 3);
    EXPECT_EQ(run.output, "orvanta: bye\n");
    ASSERT_GT(run.grandchild, 0);
    EXPECT_TRUE(run.allEnded) << "the box's child outlived the player";
  }
}

// Whether SIGTERM waits, directed at thread `tid` of this process, in that
// thread alone (what /proc shows of it).
bool TermPendingInThread(pid_t tid) {
  const std::string path = "/proc/self/task/" + std::to_string(tid) + "/status";
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  char text[4096] = {};
  const ssize_t n = ::read(fd, text, sizeof text - 1);
  ::close(fd);
  const char* line = n > 0 ? std::strstr(text, "\nSigPnd:") : nullptr;
  return line && (std::strtoull(line + 8, nullptr, 16) & (1ull << (SIGTERM - 1))) != 0;
}

// SIGTERM sent to one thread (tgkill) rather than to the process, as kill does:
// one of the player's other threads blocks it, so it waits there as POSIX has
// it, neither ending the player nor taken by a handler on an idle-priority
// thread; the player still leaves at once on the process's SIGTERM. Sent to the
// thread that takes the signals, it ends the player.
TEST(QuitSignals, ASignalToOneOtherThreadWaitsThereAndTheQuitThreadStillLeaves) {
  for (const bool toQuitThread : {false, true}) {
    const PlayerRun run = RunPlayer(
        [toQuitThread](int ready) {
          CatchTermination();
          ArmQuickQuit(Plan(3, "bye"));
          Ready(ready);
          std::atomic<pid_t> worker{0};
          std::thread([&worker] {
            worker.store(::gettid());
            for (;;) ::pause();
          }).detach();
          while (worker.load() == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
          ::tgkill(::getpid(), worker.load(), SIGTERM);
          ::tgkill(::getpid(), ::gettid(), SIGTERM);
          std::this_thread::sleep_for(std::chrono::milliseconds(300));
          sigset_t pending;
          sigpending(&pending);
          if (g_terminate.load() || !sigismember(&pending, SIGTERM) || !TermPendingInThread(worker.load())) {
            ::_exit(5);
          }
          static constexpr char kLine[] = "pending\n";
          (void)!::write(STDERR_FILENO, kLine, sizeof kLine - 1);
          if (toQuitThread) {
            ::tgkill(::getpid(), QuitWatchThreadId(), SIGTERM);
          } else {
            ::kill(::getpid(), SIGTERM);
          }
          std::this_thread::sleep_for(std::chrono::seconds(30));
          ::_exit(4);
        },
        {}, false);
    SCOPED_TRACE(toQuitThread ? "then to the quit thread" : "then to the process");
    ASSERT_TRUE(WIFEXITED(run.status)) << "status " << run.status;
    EXPECT_EQ(WEXITSTATUS(run.status), 3);
    EXPECT_EQ(run.output, "pending\norvanta: bye\n");
  }
}

// The signals `tid` of this process blocks and those waiting in it alone, as
// /proc shows them (bit n-1 for signal n), and whether it is asleep.
struct ThreadSignals {
  uint64_t blocked = 0, pending = 0;
  bool asleep = false;
};
ThreadSignals SignalsOfThread(pid_t tid) {
  const std::string path = "/proc/self/task/" + std::to_string(tid) + "/status";
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  ThreadSignals out;
  if (fd < 0) return out;
  char text[4096] = {};
  const ssize_t n = ::read(fd, text, sizeof text - 1);
  ::close(fd);
  if (n <= 0) return out;
  if (const char* line = std::strstr(text, "\nSigBlk:")) out.blocked = std::strtoull(line + 8, nullptr, 16);
  if (const char* line = std::strstr(text, "\nSigPnd:")) out.pending = std::strtoull(line + 8, nullptr, 16);
  if (const char* line = std::strstr(text, "\nState:")) out.asleep = line[8] == 'S';
  return out;
}

// A library's thread that unblocked both signals for itself passes the first
// one it is given on to the process (the quit thread takes it) and blocks both
// from then on: the next ones wait in it, no handler runs on it again. The
// signal comes once the thread sleeps in its wait, as a library's thread
// mostly does: ThreadSanitizer runs a handler for a signal that comes
// elsewhere later, on a copy of the interrupted thread's state, so the mask
// the handler sets there would be lost in that tree.
TEST(QuitSignals, ALibrarysThreadPassesOneSignalOnAndThenTakesNoMore) {
  for (const int first : {SIGTERM, SIGINT}) {
    const PlayerRun run = RunPlayer(
        [first](int ready) {
          CatchTermination();
          Ready(ready);
          std::atomic<pid_t> library{0};
          std::thread([&library] {
            pthread_sigmask(SIG_UNBLOCK, &QuitSignalSet(), nullptr);
            library.store(::gettid());
            for (;;) ::pause();
          }).detach();
          while (library.load() == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
          for (int i = 0; i < 3000 && !SignalsOfThread(library.load()).asleep; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
          }
          const uint64_t both = (1ull << (SIGTERM - 1)) | (1ull << (SIGINT - 1));
          if ((SignalsOfThread(library.load()).blocked & both) != 0) ::_exit(5);
          ::tgkill(::getpid(), library.load(), first);
          if (!QuitSeen()) ::_exit(6);
          const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
          while ((SignalsOfThread(library.load()).blocked & both) != both && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
          if ((SignalsOfThread(library.load()).blocked & both) != both) ::_exit(7);
          ::tgkill(::getpid(), library.load(), SIGTERM);
          ::tgkill(::getpid(), library.load(), SIGINT);
          std::this_thread::sleep_for(std::chrono::milliseconds(300));
          ::_exit((SignalsOfThread(library.load()).pending & both) == both ? 8 : 9);
        },
        {}, false);
    SCOPED_TRACE(first == SIGTERM ? "SIGTERM first" : "SIGINT first");
    ASSERT_TRUE(WIFEXITED(run.status)) << "status " << run.status;
    EXPECT_EQ(WEXITSTATUS(run.status), 8);
    EXPECT_EQ(run.output, "");
  }
}

}  // namespace
