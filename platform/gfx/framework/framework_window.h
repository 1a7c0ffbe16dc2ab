// Internal pieces of the framework: the start of SDL video, the child window
// inside a foreign X window (its context plus the id of the window we made), and
// the monitor's power state.
#pragma once

#include <memory>
#include <string>

#include "platform/gfx/gl/context.h"

namespace platform::gfx {

class ChildWindowContext : public GlContext {
 public:
  // Our child window (what the frame is drawn into).
  virtual unsigned long Window() const = 0;
};

// Writes all of `text` to `fd`, as far as it takes it (framework_system.cpp).
void WriteWhole(int fd, const std::string& text);

// Starts SDL's video subsystem once for the process (framework_system.cpp).
bool InitFrameworkVideo();

// From now on a display connection of the process that breaks (its server
// ended, the session was logged out) ends the program by the quit's way out
// with one line that names the display and kExitNoDisplay
// (platform::LeaveForLostDisplay), not Xlib's exit() from inside
// the call that found it, which runs destructors beside threads still drawing
// (x11_display_loss.cpp). Called before the video starts.
void EndRunOnDisplayLoss();

// When the video was started with EGL asked for by the framework (not by the
// user) and EGL cannot make a window or context after all: starts the video
// again with GLX and says so. Every SDL window of the process goes with it.
bool RestartFrameworkVideoWithGlx();

// Once an OpenGL window was made: SDL keeps its OpenGL library (and the driver
// it started) until the video ends, not only while a window uses it, as GLX
// keeps its driver. Another window then starts no driver again, and EGL's
// driver, which goes with its library, is not loaded and dropped over and over.
void KeepGlLibraryLoaded();

// Makes a child window inside `parent`, filling it, and an OpenGL 3.3 core
// context whose frames it shows (EGL, GLX where EGL cannot), current on
// return (x11_child_window.cpp). Null (with `error`) when there is no X display, the parent does not
// exist, or neither EGL nor GLX has what we need.
std::unique_ptr<ChildWindowContext> CreateChildWindow(unsigned long parent, std::string* error);

// Where `context` (an SDL window's, current) draws with EGL's software
// renderer into the X window `window` (on the display named `displayName`)
// whose visual takes GL's BGRA pixels as they are: a context that puts the
// device's frames into that window through shared memory, as the child window
// does (no copy pass into the window's surface, no frame through the socket),
// holding `context` for the rest. Else `context` as it is.
std::unique_ptr<GlContext> PutFramesThroughSharedMemory(std::unique_ptr<GlContext> context, const char* displayName,
                                                        unsigned long window);

}  // namespace platform::gfx

namespace platform::gfx {

// The monitor's power state, as the framework's power poll reads it.
inline constexpr int kMonitorUnknown = -2;  // no DPMS, or DPMS disabled
inline constexpr int kMonitorOn = -1;
inline constexpr int kMonitorLowPower = 1;
inline constexpr int kMonitorOff = 2;

// Reads DPMS over a connection of its own, opened on first use.
class MonitorPowerProbe {
 public:
  MonitorPowerProbe() = default;
  ~MonitorPowerProbe();
  MonitorPowerProbe(const MonitorPowerProbe&) = delete;
  MonitorPowerProbe& operator=(const MonitorPowerProbe&) = delete;
  int Read();

 private:
  void* display_ = nullptr;
  bool opened_ = false;
};

}  // namespace platform::gfx
