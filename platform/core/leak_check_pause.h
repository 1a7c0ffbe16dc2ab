// The leak check of a sanitizer build paused for one scope on the calling
// thread: what a library allocates there is never reported. Only for a
// library's work that we call ourselves and that keeps what it allocates in a
// way the check cannot follow; in other builds it does nothing.
//
// What the check cannot see is still ours to free: a block a library made in a
// pause and handed to our code is watched until it is freed, and what our code
// holds outside the heap (a driver's objects) is counted by its owner, which
// reports what is left. Either fails the run as a leak does: the process ends
// with the check's status.
#pragma once

#include <cstddef>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace platform {

class LeakCheckPause {
 public:
  LeakCheckPause() {
#if defined(__SANITIZE_ADDRESS__)
    __lsan_disable();
#endif
  }
  ~LeakCheckPause() {
#if defined(__SANITIZE_ADDRESS__)
    __lsan_enable();
#endif
  }
  LeakCheckPause(const LeakCheckPause&) = delete;
  LeakCheckPause& operator=(const LeakCheckPause&) = delete;
};

// Sanitizer builds: `block`, a heap block made in a pause and now ours, is
// watched until it is freed; one still there when the process exits is named
// (`what`, a string that lives as long as the process) and fails the run. The
// scope that holds the returned watch is the one that uses the block: once it
// ends, a block not freed is due, and a way out without the exit handlers
// (UnseenLeaksAtQuickExit) names it too; one still in its scope there may be
// in use on a thread the way out stopped, and is not named.
class BlockWatch {
 public:
  BlockWatch(int slot, const void* block) : slot_(slot), block_(block) {}
  ~BlockWatch();
  BlockWatch(const BlockWatch&) = delete;
  BlockWatch& operator=(const BlockWatch&) = delete;

 private:
  int slot_;
  const void* block_;
};
[[nodiscard]] BlockWatch WatchUntilFreed(const void* block, const char* what);
// The blocks watched and not yet freed (0 in other builds).
size_t WatchedBlocksNotFreed();

// Sanitizer builds: `line` goes to standard error now, and the process ends
// with the leak check's status when it exits. For what our code left behind
// where the check cannot look.
void ReportUnseenLeak(const char* line);

// Sanitizer builds: a check of what our code holds where the leak check cannot
// look (a driver's objects), run wherever the process ends: at exit, and on a
// way out that skips the exit handlers (UnseenLeaksAtQuickExit). It writes one
// line into `line` (`size` bytes with its end) and returns true when something
// was left; it may neither allocate nor lock: the way out may have stopped a
// thread that holds a lock.
using ExitCheck = bool (*)(char* line, size_t size);
void AddExitCheck(ExitCheck check);

// For a way out that ends the process with _exit, where the exit handlers
// never run: writes the lines an exit would for what ReportUnseenLeak was told,
// the watched blocks their scope left unfreed and each exit check's finding;
// true when the run must end with the leak check's status (false in other
// builds). Neither allocates nor locks.
bool UnseenLeaksAtQuickExit();

}  // namespace platform
