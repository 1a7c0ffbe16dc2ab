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
// (`what`, a string that lives as long as the process) and fails the run.
void WatchUntilFreed(const void* block, const char* what);
// The blocks watched and not yet freed (0 in other builds).
size_t WatchedBlocksNotFreed();

// Sanitizer builds: `line` goes to standard error now, and the process ends
// with the leak check's status when it exits. For what our code left behind
// where the check cannot look.
void ReportUnseenLeak(const char* line);

}  // namespace platform
