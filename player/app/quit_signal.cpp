#include "player/app/quit_signal.h"

#include <signal.h>

std::atomic<bool> g_terminate{false};

namespace {

void OnTerminate(int) { g_terminate.store(true); }

}  // namespace

void CatchTermination() {
  static_assert(std::atomic<bool>::is_always_lock_free, "set from a signal handler");
  struct sigaction action {};
  action.sa_handler = OnTerminate;
  sigemptyset(&action.sa_mask);
  sigaction(SIGTERM, &action, nullptr);
  sigaction(SIGINT, &action, nullptr);
}

extern "C" int PlayerQuitRequested(void) { return g_terminate.load() ? 1 : 0; }
