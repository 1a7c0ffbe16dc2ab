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

// A display connection of the process broke (its server ended, the session
// was logged out): the run leaves by the way out, as a quit does, so that what
// a quit removes and logs is removed and logged, with exitCode and one line on
// standard error, "PROGRAM: the connection to the display NAME was lost, so
// the run ended", in place of the way out's own words. Once only: a thread
// that finds the loss after another waits for the exit. A hold that is out is
// waited for. Without a way out the line is written and the process ends at
// once. Neither allocates nor locks (Xlib calls it from inside the call that
// failed, on any thread); never returns.
[[noreturn]] void LeaveForLostDisplay(const char* displayName, int exitCode);

// Where the way out belongs on a thread of its own (the player's signal
// thread keeps normal priority while its drawing runs at idle priority, and a
// sanitizer build's way out is seconds of processor time), `handOver` asks
// that thread to call TakeHandedOverWayOut and returns true, or false where it
// cannot (the caller is that thread). LeaveForLostDisplay then waits there for
// the exit rather than leaving on the thread that found the loss, which a busy
// machine may give next to no processor time. Async-signal-safe; null removes it.
void SetWayOutHandOver(bool (*handOver)());

// On the thread a lost display's way out was handed to: leaves as the thread
// that found the loss would have.
void TakeHandedOverWayOut();

// For the way out: the lost display's line and status once LeaveForLostDisplay
// was called, else null.
const char* LostDisplayLine(int* exitCode);

}  // namespace platform
