#include "platform/core/quit_hold.h"

#include <unistd.h>

#include <atomic>

namespace platform {

namespace {

// The count of holds, with kLeaving set once the way out has begun.
constexpr int kLeaving = 1 << 30;
std::atomic<int> g_holds{0};
std::atomic<bool> g_leaveAsked{false};
std::atomic<void (*)()> g_wayOut{nullptr};

static_assert(std::atomic<int>::is_always_lock_free && std::atomic<bool>::is_always_lock_free,
              "read from a signal handler");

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

}  // namespace platform
