// The player's quit request: SIGTERM (the screen-saver host's end), SIGINT
// (Ctrl+C) and SIGHUP (its terminal or ssh session closed; not when started
// with it ignored, as by nohup) set it in every mode. Whatever waits polls it: the play loop, the
// headless movie, the options library's dialogs, downloads.
//
// The signals are taken by a thread of their own at normal priority, which
// sleeps until one comes. Once a playing mode has armed the quick way out,
// that thread ends the process: on a machine where every CPU is busy the
// player's other threads run at idle priority, so a frame, a teardown or a
// scene release the system does anyway would take seconds. What must not be lost holds it back
// (platform/core/quit_hold.h): a log line, a movie being put in place. A
// settings value or a cached program being written is left: the file keeps
// its old content. A movie cut short is removed with its temporary file. In
// a sanitizer build the way out runs the leak check first, which an ordinary
// exit runs, and the checks of what the leak check cannot see (the GL names
// the device's last frame left beyond its own, platform/core/leak_check_pause.h),
// and ends with the check's status (23) when one finds a leak.
#pragma once

#include <sys/types.h>

#include <atomic>
#include <cstdint>
#include <string>

namespace player::app {

// Set when a quit is asked (a signal, QuitNow); never cleared.
extern std::atomic<bool> g_terminate;

// Blocks the quit signals in the calling thread and starts the thread that
// takes them. First thing in main: every thread started later, the libraries'
// own too, inherits the block, so no other thread ever takes them.
void CatchTermination();

// The id of the thread that takes the signals, for the scheduler: it keeps
// normal priority.
pid_t QuitWatchThreadId();

// Asks the scheduler for the shortest time slice for the calling thread, at
// its own niceness, so that it runs at once when it wakes on a busy machine:
// the thread that takes the signals and the one that hears the user's end.
void AskForShortSlices();

// While one is alive, a process forked meanwhile (a message box the toolkit
// shows from a child) ends when the player does.
class ChildrenEndWithPlayer {
 public:
  ChildrenEndWithPlayer();
  ~ChildrenEndWithPlayer();
  ChildrenEndWithPlayer(const ChildrenEndWithPlayer&) = delete;
  ChildrenEndWithPlayer& operator=(const ChildrenEndWithPlayer&) = delete;
};

// A quit asked from within, from any thread, as SIGTERM asks it (the user's
// input heard while the main thread is busy with a frame).
void QuitNow();

}  // namespace player::app

// g_terminate as a plain function, for code that takes a callback (the options
// library polls it while its dialogs are open). Non-zero once a quit was asked.
extern "C" int PlayerQuitRequested(void);

namespace player::app {

// What the quick way out leaves behind. Kept ready: the way out neither allocates nor locks.
struct QuitPlan {
  int exitCode = 0;
  bool traceEnd = false;        // "orvanta: ended after N frames (exit code C)" on stderr
  std::string message;          // a line for stderr (without "orvanta: " and newline), or empty
  std::string logPath;          // the log that gets logLine, or empty
  std::string logLine;          // a whole log line, newline included
  std::string lostDisplayLogLine;  // logLine's stead when the display went away, or empty for logLine
  std::string removeFile;       // a file removed on the way out (a movie's temporary), or empty
};

// From now on a quit (asked before or after) leaves at once with `plan`; a
// later call replaces the plan. A display that goes away leaves by the same
// way, with its own line and status (platform::LeaveForLostDisplay).
void ArmQuickQuit(const QuitPlan& plan);
// A quit only sets g_terminate again (the options library's dialogs end as by Cancel).
void DisarmQuickQuit();
// The frames drawn so far, for the trace line.
void CountFramesForQuit(uint64_t frames);

}  // namespace player::app
