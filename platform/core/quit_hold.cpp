#include "platform/core/quit_hold.h"

#include <errno.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstring>

namespace platform {

namespace {

// The count of holds, with kLeaving set once the way out has begun.
constexpr int kLeaving = 1 << 30;
std::atomic<int> g_holds{0};
std::atomic<bool> g_leaveAsked{false};
std::atomic<void (*)()> g_wayOut{nullptr};
std::atomic<bool (*)()> g_handOver{nullptr};
std::atomic<bool> g_displayLost{false};
std::atomic<const char*> g_lossLine{nullptr};
char g_lossText[1024];
int g_lossExitCode = 0;

[[noreturn]] void WaitForExit() {
  for (;;) pause();
}

static_assert(std::atomic<int>::is_always_lock_free && std::atomic<bool>::is_always_lock_free,
              "read from a signal handler");

// Without a way out: the holds' work still reaches the disk whole before the end.
[[noreturn]] void LeaveWithLossLine() {
  for (int free = 0; !g_holds.compare_exchange_strong(free, kLeaving); free = 0) {
    const timespec millisecond{0, 1000 * 1000};
    nanosleep(&millisecond, nullptr);
  }
  for (const char* text = g_lossText; *text;) {
    const ssize_t written = ::write(STDERR_FILENO, text, std::strlen(text));
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) break;
    text += written;
  }
  ::_exit(g_lossExitCode);
}

}  // namespace

void HoldQuit() {
  if (g_holds.fetch_add(1) & kLeaving) {
    for (;;) pause();
  }
}

void ReleaseQuit() {
  if (g_holds.fetch_sub(1) == 1 && g_leaveAsked.load()) LeaveWhenFree();
}

void SetQuitWayOut(void (*wayOut)()) {
  g_wayOut.store(wayOut);
}

bool LeaveWhenFree() {
  void (*wayOut)() = g_wayOut.load();
  if (!wayOut) return false;
  g_leaveAsked.store(true);
  int free = 0;
  if (!g_holds.compare_exchange_strong(free, kLeaving)) return false;
  wayOut();
  return true;  // not reached
}

void LeaveForLostDisplay(const char* displayName, int exitCode) {
  if (g_displayLost.exchange(true)) WaitForExit();
  size_t at = 0;
  const char* const parts[] = {program_invocation_short_name, ": the connection to the display ",
                               displayName && *displayName ? displayName : "of the session",
                               " was lost, so the run ended\n"};
  for (const char* part : parts) {
    const size_t n = std::min(std::strlen(part), sizeof g_lossText - 1 - at);
    std::memcpy(g_lossText + at, part, n);
    at += n;
  }
  g_lossText[at] = '\0';
  g_lossExitCode = exitCode;
  g_lossLine.store(g_lossText);
  if (g_wayOut.load()) {
    if (bool (*handOver)() = g_handOver.load(); handOver && handOver()) WaitForExit();
    // A hold that is out leaves when it ends; a quit already leaving ends the process.
    LeaveWhenFree();
    WaitForExit();
  }
  LeaveWithLossLine();
}

void SetWayOutHandOver(bool (*handOver)()) { g_handOver.store(handOver); }

void TakeHandedOverWayOut() {
  if (!g_lossLine.load()) return;
  // False: a hold is out (its end leaves), a quit is leaving already, or the
  // way out went meanwhile, which leaves as without one.
  if (LeaveWhenFree() || g_wayOut.load()) return;
  LeaveWithLossLine();
}

const char* LostDisplayLine(int* exitCode) {
  const char* line = g_lossLine.load();
  if (line && exitCode) *exitCode = g_lossExitCode;
  return line;
}

}  // namespace platform
