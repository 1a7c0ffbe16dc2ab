// The user's input that ends a run, heard the moment it comes.
//
// From its second frame on every drawing thread of the player runs at idle
// priority, and the main thread reads input only between frames. On a machine
// whose CPUs are all busy a frame then takes seconds, and so would a key or a
// mouse move that ends the run. The watch reads the same keys and moves of the
// player's window on an X connection of its own, on a thread that keeps normal
// priority: it sleeps until input comes and then needs a few microseconds, so
// it takes nothing from other programs. Input that ends the run by the
// player's rules (player/app/input_rules.h) ends it at once, as a quit signal
// does; everything else is left to the main thread, which sees the same input.
//
// The X server gives a window's button presses to one connection only, the
// toolkit's; the watch hears buttons and the wheel as the device's raw presses
// and counts those made with the pointer over the player's window.
#pragma once

#include <sys/types.h>

#include <atomic>
#include <thread>

namespace player::orvanta {

struct InputWatchRules {
  bool exitOnKey = false;    // a key ends the run (Pause and Alt excepted with pauseKey)
  bool pauseKey = false;     // Pause toggles the pause and Alt does nothing
  bool exitOnMouse = false;  // a button, the wheel or a move beyond the tolerance ends it
  bool escapeCloses = false; // Escape closes the window whatever the key rule says
};

class InputWatch {
 public:
  InputWatch() = default;
  ~InputWatch();
  InputWatch(const InputWatch&) = delete;
  InputWatch& operator=(const InputWatch&) = delete;

  // Watches the X window `window` of the display the toolkit uses ($DISPLAY);
  // `quit` runs on the watch's thread when input ends the run. False (and no
  // thread) when the display or the window cannot be watched.
  bool Start(unsigned long window, const InputWatchRules& rules, void (*quit)());
  // Ends the watch and waits for its thread.
  void Stop();
  // The thread's id for the scheduler, or 0: it keeps normal priority.
  pid_t ThreadId() const { return tid_.load(); }

 private:
  std::thread thread_;
  std::atomic<pid_t> tid_{0};
  int wake_ = -1;  // an eventfd that ends the watch
};

}  // namespace player::orvanta
