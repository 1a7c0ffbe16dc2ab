// The real progress window program on an X server (run under xvfb-run): it
// appears, its close box cancels the job, it stays until the owner closes,
// and then it goes.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>

#include "foundation/progress_dialog_worker.h"

using nsTolvar::ProgressDialogState;
using nsTolvar::ProgressDialogWorker;

namespace {

bool WaitUntil(const std::function<bool()>& done) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

// The other program makes and drops windows while the tree is walked: a window
// gone between listing and asking is passed over, not a fatal X error.
int IgnoreGoneWindows(Display*, XErrorEvent* error) {
  if (error->error_code == BadWindow || error->error_code == BadDrawable) return 0;
  ADD_FAILURE() << "X error " << static_cast<int>(error->error_code);
  return 0;
}

// A mapped window below `parent` whose name is `title`, or 0.
Window FindWindow(Display* display, Window parent, const std::string& title) {
  Window root = 0, up = 0, *children = nullptr;
  unsigned count = 0;
  if (!XQueryTree(display, parent, &root, &up, &children, &count)) return 0;
  Window found = 0;
  for (unsigned i = 0; i < count && !found; ++i) {
    char* name = nullptr;
    XWindowAttributes attributes{};
    if (XFetchName(display, children[i], &name) && name) {
      if (title == name && XGetWindowAttributes(display, children[i], &attributes) &&
          attributes.map_state == IsViewable) {
        found = children[i];
      }
      XFree(name);
    }
    if (!found) found = FindWindow(display, children[i], title);
  }
  if (children) XFree(children);
  return found;
}

void PressCloseBox(Display* display, Window window) {
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  XSendEvent(display, window, False, NoEventMask, &event);
  XFlush(display);
}

TEST(ProgressWindowProgram, ShowsCancelsAndGoesWhenClosed) {
  Display* display = XOpenDisplay(nullptr);
  XSetErrorHandler(&IgnoreGoneWindows);
  ASSERT_NE(display, nullptr) << "needs an X server (xvfb-run)";
  const std::string title = "Progress smoke test";

  auto* state = new ProgressDialogState();
  state->SetLine(1, u"Creating Test Movie File", false);
  state->SetLine(2, u"/home/someone/Videos/a rather long folder name/another folder/test movie.wmv", true);
  state->SetProgress(0, 300);
  ProgressDialogWorker worker(state);
  ASSERT_EQ(worker.Start(u"Progress smoke test", 0), S_OK);
  worker.SetProgress(75, 300);

  Window window = 0;
  ASSERT_TRUE(WaitUntil([&] { return (window = FindWindow(display, DefaultRootWindow(display), title)) != 0; }));
  EXPECT_FALSE(worker.IsCancelled());

  PressCloseBox(display, window);
  ASSERT_TRUE(WaitUntil([&] { return worker.IsCancelled(); }));
  // Cancelled, but the window stays (showing the cancel message) until Close.
  EXPECT_NE(FindWindow(display, DefaultRootWindow(display), title), 0u);

  worker.Close();
  EXPECT_TRUE(WaitUntil([&] { return FindWindow(display, DefaultRootWindow(display), title) == 0; }));
  XCloseDisplay(display);
}

TEST(ProgressWindowProgram, JobRunsWithoutAWindowWhenTheProgramCannotShowOne) {
  // Last test: the worker thread reads the environment after this returns.
  setenv("DISPLAY", ":31999", 1);  // no such server: the program ends at once
  ProgressDialogWorker worker(new ProgressDialogState());
  ASSERT_EQ(worker.Start(u"Nobody sees this", 0), S_OK);
  for (uint64_t i = 0; i <= 50; ++i) EXPECT_EQ(worker.SetProgress(i, 50), S_OK);
  EXPECT_FALSE(worker.IsCancelled());
  worker.Close();
}

}  // namespace
