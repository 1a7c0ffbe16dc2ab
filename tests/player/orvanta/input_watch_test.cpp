// The player's input watch on an X server of the test's own: the input that
// ends the run by the window's rules ends it from the watch's thread (a key, a
// move, a button over the window, Escape where it closes), other input does
// not, and Stop ends the watch at once. The input comes through the server's
// test extension, as a device gives it.
#include "player/orvanta/input_watch.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

// Xlib's macros (None, Status, Bool) come last.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace {

using player::orvanta::InputWatch;
using player::orvanta::InputWatchRules;

// Counts calls to Quit. It is reset in SetUp and again before each case, so a case sees only the
// quits its own input caused.
std::atomic<int> g_quits{0};
// Holds the thread Quit last ran on. The test compares it with its own thread to show that the
// watch's thread made the call.
std::atomic<std::thread::id> g_quitThread{};

// The id is stored before the count rises. So once QuitWithin sees a count above zero, the thread
// id is already in place.
void Quit() {
  g_quitThread.store(std::this_thread::get_id());
  g_quits.fetch_add(1);
}

InputWatchRules Rules(bool keys, bool mouse, bool escape) {
  InputWatchRules rules;
  rules.exitOnKey = keys;
  rules.exitOnMouse = mouse;
  rules.escapeCloses = escape;
  return rules;
}

// Polls every 5 ms until a quit is counted or `limit` runs out, then reports whether any quit
// came. For input that should not end the run, the limit is simply how long the test waits for
// nothing to happen.
bool QuitWithin(std::chrono::milliseconds limit) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (g_quits.load() == 0 && std::chrono::steady_clock::now() < end)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  return g_quits.load() > 0;
}

class InputWatchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    display_ = XOpenDisplay(nullptr);
    ASSERT_NE(display_, nullptr) << "no X display";
    int event = 0, error = 0, major = 0, minor = 0;
    ASSERT_TRUE(XTestQueryExtension(display_, &event, &error, &major, &minor));
    window_ = XCreateSimpleWindow(display_, DefaultRootWindow(display_), 0, 0, 400, 300, 0, 0, 0);
    XSelectInput(display_, window_, StructureNotifyMask);
    XMapRaised(display_, window_);
    // Waits for MapNotify before setting focus, because focusing a window that is not yet viewable
    // is an X error.
    for (XEvent e;;) {
      XNextEvent(display_, &e);
      if (e.type == MapNotify) break;
    }
    XSetInputFocus(display_, window_, RevertToParent, CurrentTime);
    // Screen -1 means the current screen. This puts the pointer at (100,100), inside the 400×300
    // window, so later buttons land over it and moves start from a known place.
    XTestFakeMotionEvent(display_, -1, 100, 100, 0);
    XSync(display_, False);
    g_quits = 0;
    g_quitThread = std::thread::id{};
  }
  void TearDown() override {
    if (display_) XCloseDisplay(display_);
  }
  // Presses and releases the key's code. XSync makes sure the server has both events before the
  // timing in QuitWithin starts.
  void Key(KeySym sym) {
    const KeyCode code = XKeysymToKeycode(display_, sym);
    XTestFakeKeyEvent(display_, code, True, 0);
    XTestFakeKeyEvent(display_, code, False, 0);
    XSync(display_, False);
  }

  Display* display_ = nullptr;
  Window window_ = 0;
};

TEST_F(InputWatchTest, InputEndsTheRunFromTheWatchsThreadByTheWindowsRules) {
  enum Input { KeyA, Escape, Move, Button };
  const struct {
    const char* name;
    InputWatchRules rules;
    Input input;
    bool ends;
  } cases[] = {
      {"a key, keys end", Rules(true, false, false), KeyA, true},
      {"a key, only the mouse ends", Rules(false, true, false), KeyA, false},
      {"Escape where it closes", Rules(false, false, true), Escape, true},
      {"a move, the mouse ends", Rules(false, true, false), Move, true},
      {"a move, only keys end", Rules(true, false, false), Move, false},
      {"a button over the window", Rules(false, true, false), Button, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    g_quits = 0;
    InputWatch watch;
    ASSERT_TRUE(watch.Start(window_, c.rules, Quit));
    EXPECT_NE(watch.ThreadId(), 0);
    switch (c.input) {
      case KeyA: Key(XK_a); break;
      case Escape: Key(XK_Escape); break;
      case Move:
        // Both points lie inside the window, so the move never leaves it.
        XTestFakeMotionEvent(display_, -1, 110, 110, 0);
        XTestFakeMotionEvent(display_, -1, 250, 200, 0);
        XSync(display_, False);
        break;
      case Button:
        XTestFakeButtonEvent(display_, 1, True, 0);
        XTestFakeButtonEvent(display_, 1, False, 0);
        XSync(display_, False);
        break;
    }
    // A quit that should come gets 10 s, which covers a slow server. A quit that should not come
    // is only watched for 500 ms.
    EXPECT_EQ(QuitWithin(std::chrono::milliseconds(c.ends ? 10000 : 500)), c.ends);
    const auto stopped = std::chrono::steady_clock::now();
    watch.Stop();
    // Stop must return promptly even while the watch's thread is blocked waiting for input.
    EXPECT_LT(std::chrono::steady_clock::now() - stopped, std::chrono::seconds(2));
    EXPECT_EQ(watch.ThreadId(), 0);
    if (c.ends) {
      EXPECT_EQ(g_quits.load(), 1);
      EXPECT_NE(g_quitThread.load(), std::this_thread::get_id());
    }
  }
}

}  // namespace
