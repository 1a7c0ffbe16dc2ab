// A program may leave at once when it is asked to quit (the player on SIGTERM:
// `_exit` from the signal handler, without a frame or a teardown the system
// does anyway). Work that must reach the disk whole holds that back: a file
// being replaced, a log line, a movie being finished. The quit then runs when
// the last hold ends. Where no way out is installed a hold only counts.
#pragma once

namespace platform {

// Takes a hold; returns only while the process is not leaving (a thread that
// asks once the way out has begun waits for the exit).
void HoldQuit();
// Ends a hold; the last one out runs a quit that waited for it.
void ReleaseQuit();

class QuitHold {
 public:
  QuitHold() { HoldQuit(); }
  ~QuitHold() { ReleaseQuit(); }
  QuitHold(const QuitHold&) = delete;
  QuitHold& operator=(const QuitHold&) = delete;
};

// The way out: never returns and may only call async-signal-safe functions.
// Null removes it (a quit then only sets the caller's flag).
void SetQuitWayOut(void (*wayOut)());

// Asks to leave: at once when no hold is out, else when the last one ends.
// Async-signal-safe. Returns (false) only when no way out is installed or a
// hold is out.
bool LeaveWhenFree();

}  // namespace platform
