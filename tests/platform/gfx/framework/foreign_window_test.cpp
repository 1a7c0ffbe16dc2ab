// Drawing inside a foreign X window, as a screen saver's host or a settings
// preview hands one over: a parent with the default visual and one with a
// 32-bit ARGB visual (where drawing into the host's own window would fail), the
// parent's resize, the parent going away, and a parent that does not exist;
// the frame stands upright in the child, with and without multisampling; and
// a start ended before its first frame, in a parent or in a window of its own.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <csignal>

#include "recorder.h"

namespace platform::gfx::test {
namespace {

class ForeignParentTest : public ::testing::Test {
 protected:
  void SetUp() override {
    x_ = XOpenDisplay(nullptr);
    ASSERT_NE(x_, nullptr);
  }
  void TearDown() override {
    if (parent_) XDestroyWindow(x_, parent_);
    if (colormap_) XFreeColormap(x_, colormap_);
    XCloseDisplay(x_);
  }

  // A mapped top-level window of `depth` bits (the default visual for 24).
  bool MakeParent(int depth, int width, int height) {
    const int screen = DefaultScreen(x_);
    XSetWindowAttributes set{};
    unsigned long mask = CWBackPixel | CWBorderPixel;
    set.background_pixel = 0x00808080;  // grey: not the colour we draw
    set.border_pixel = 0;
    Visual* visual = DefaultVisual(x_, screen);
    int windowDepth = DefaultDepth(x_, screen);
    if (depth != windowDepth) {
      XVisualInfo info;
      if (!XMatchVisualInfo(x_, screen, depth, TrueColor, &info)) return false;
      visual = info.visual;
      windowDepth = depth;
      colormap_ = XCreateColormap(x_, RootWindow(x_, screen), visual, AllocNone);
      set.colormap = colormap_;
      mask |= CWColormap;
    }
    parent_ = XCreateWindow(x_, RootWindow(x_, screen), 0, 0, unsigned(width), unsigned(height), 0, windowDepth,
                            InputOutput, visual, mask, &set);
    XMapWindow(x_, parent_);
    XSync(x_, False);
    return parent_ != 0;
  }

  // The pixel at (x, y) of `window` as 0xRRGGBB.
  unsigned long Pixel(Window window, int x, int y) {
    XSync(x_, False);
    XImage* image = XGetImage(x_, window, x, y, 1, 1, AllPlanes, ZPixmap);
    if (!image) return 0xFFFFFFFFul;
    const unsigned long pixel = XGetPixel(image, 0, 0) & 0x00FFFFFFul;
    XDestroyImage(image);
    return pixel;
  }

  Display* x_ = nullptr;
  Window parent_ = 0;
  Colormap colormap_ = 0;
};

constexpr unsigned long kDrawnRgb = kClearColour & 0x00FFFFFFu;

TEST_F(ForeignParentTest, DrawsIntoAChildOfParentsOfEitherDepth) {
  for (int depth : {24, 32}) {
    SCOPED_TRACE(depth);
    if (!MakeParent(depth, 120, 90)) {
      ASSERT_EQ(depth, 32) << "the virtual screen has no 24-bit visual";
      GTEST_SKIP() << "the virtual screen offers no 32-bit visual";
    }
    Framework fw;
    Recorder r;
    r.Attach(fw);
    ASSERT_EQ(fw.CreateWindow("preview", parent_), S_OK);
    ASSERT_EQ(fw.CreateDevice(true, 0, 0), S_OK);
    EXPECT_EQ(fw.GetParentWindow(), parent_);
    ASSERT_NE(fw.GetWindow(), 0ul);
    EXPECT_NE(fw.GetWindow(), parent_);
    ASSERT_EQ(r.resets.size(), 1u);
    EXPECT_EQ(r.resets[0].Width, 120u);  // the parent's client size
    EXPECT_EQ(r.resets[0].Height, 90u);
    ASSERT_TRUE(fw.Step());
    // Our child covers the parent; read it where it is, and through the
    // parent where the depths agree (X leaves other depths undefined there).
    EXPECT_EQ(Pixel(fw.GetWindow(), 60, 45), kDrawnRgb);
    EXPECT_EQ(Pixel(fw.GetWindow(), 119, 89), kDrawnRgb);
    if (depth == 24) {
      EXPECT_EQ(Pixel(parent_, 10, 10), kDrawnRgb);
    }
    fw.Shutdown();
    XDestroyWindow(x_, parent_);
    parent_ = 0;
    if (colormap_) XFreeColormap(x_, colormap_);
    colormap_ = 0;
  }
}

// A band along the top of the frame (D3D's row 0) in another colour: the frame
// reaches the window top row first, whichever way the context hands it over.
TEST_F(ForeignParentTest, TheFrameStandsUprightInTheChild) {
  constexpr D3DCOLOR kBand = 0xFF30C050;
  for (D3DMULTISAMPLE_TYPE samples : {D3DMULTISAMPLE_NONE, D3DMULTISAMPLE_TYPE(4)}) {
    SCOPED_TRACE(samples);
    ASSERT_TRUE(MakeParent(24, 120, 90));
    Framework fw;
    Recorder r;
    r.Attach(fw);
    fw.SetCallbackFrameRender(
        [](Device* d, double, float, void*) {
          EXPECT_EQ(d->BeginScene(), S_OK);
          d->Clear(0, nullptr, D3DCLEAR_TARGET, kClearColour, 1.0f, 0);
          const D3DRECT top{0, 0, 120, 10};
          d->Clear(1, &top, D3DCLEAR_TARGET, kBand, 1.0f, 0);
          EXPECT_EQ(d->EndScene(), S_OK);
        },
        nullptr);
    ASSERT_EQ(fw.CreateWindow("preview", parent_), S_OK);
    ASSERT_EQ(fw.CreateDevice(true, 0, 0, false, samples), S_OK);
    ASSERT_TRUE(fw.Step());
    EXPECT_EQ(Pixel(fw.GetWindow(), 5, 2), kBand & 0x00FFFFFFu);
    EXPECT_EQ(Pixel(fw.GetWindow(), 115, 9), kBand & 0x00FFFFFFu);
    EXPECT_EQ(Pixel(fw.GetWindow(), 5, 10), kDrawnRgb);
    EXPECT_EQ(Pixel(fw.GetWindow(), 60, 87), kDrawnRgb);
    fw.Shutdown();
    XDestroyWindow(x_, parent_);
    parent_ = 0;
  }
}

TEST_F(ForeignParentTest, FollowsTheParentsSizeAndEndsWithIt) {
  ASSERT_TRUE(MakeParent(24, 100, 80));
  Framework fw;
  Recorder r;
  r.Attach(fw);
  ASSERT_EQ(fw.CreateWindow("preview", parent_), S_OK);
  ASSERT_EQ(fw.CreateDevice(true, 0, 0), S_OK);
  ASSERT_TRUE(fw.Step());
  const size_t mark = r.calls.size();
  XResizeWindow(x_, parent_, 150, 60);
  XSync(x_, False);
  ASSERT_TRUE(fw.Step());
  EXPECT_EQ(r.Sequence(mark), "modify lost reset frame");
  EXPECT_EQ(r.resets.back().Width, 150u);
  EXPECT_EQ(r.resets.back().Height, 60u);
  // The first frame after the change fills the new size (beyond the old width too).
  EXPECT_EQ(Pixel(fw.GetWindow(), 149, 59), kDrawnRgb);

  XDestroyWindow(x_, parent_);
  parent_ = 0;
  XSync(x_, False);
  EXPECT_EQ(RunToEnd(fw), 0);
  EXPECT_EQ(r.calls.back(), "destroyed");
}

// A start that ends before its first frame is shown, in a parent and in a
// window of its own (whose frame memory is still being made ready on another
// thread then): the device fails, SIGTERM comes, or the program shuts the
// framework down. Each ends with its code and its device callbacks balanced.
TEST_F(ForeignParentTest, AStartEndedBeforeItsFirstFrameEndsCleanly) {
  enum class End { kDeviceFails, kTerminated, kShutDown };
  struct Case {
    const char* name;
    bool inParent;
    End end;
    int exitCode;
    const char* sequence;
  } cases[] = {
      {"device fails, in a parent", true, End::kDeviceFails, kExitCreatingDeviceObjects,
       "acceptable modify created destroyed"},
      {"device fails, own window", false, End::kDeviceFails, kExitCreatingDeviceObjects,
       "acceptable modify created destroyed"},
      {"terminated, in a parent", true, End::kTerminated, 0, "acceptable modify created reset quit 0 lost destroyed"},
      {"terminated, own window", false, End::kTerminated, 0, "acceptable modify created reset quit 0 lost destroyed"},
      {"shut down, in a parent", true, End::kShutDown, 0, "acceptable modify created reset lost destroyed"},
      {"shut down, own window", false, End::kShutDown, 0, "acceptable modify created reset lost destroyed"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.inParent) {
      ASSERT_TRUE(MakeParent(24, 640, 480));
    }
    {
      Framework fw;
      Recorder r;
      r.Attach(fw);
      if (c.end == End::kDeviceFails) r.createResult = E_OUTOFMEMORY;
      ASSERT_EQ(fw.CreateWindow("ended early", c.inParent ? parent_ : 0), S_OK);
      const HRESULT created = fw.CreateDevice(true, 0, 0, false, D3DMULTISAMPLE_TYPE(4));
      if (c.end == End::kDeviceFails) {
        EXPECT_TRUE(FAILED(created));
        EXPECT_EQ(RunToEnd(fw), c.exitCode);
      } else if (c.end == End::kTerminated) {
        ASSERT_EQ(created, S_OK);
        std::raise(SIGTERM);
        EXPECT_EQ(RunToEnd(fw), c.exitCode);
      } else {
        ASSERT_EQ(created, S_OK);
        fw.Shutdown();
        EXPECT_EQ(fw.ExitCode(), c.exitCode);
      }
      EXPECT_EQ(r.Sequence(), c.sequence);
    }
    if (parent_) XDestroyWindow(x_, parent_);
    parent_ = 0;
  }
}

TEST_F(ForeignParentTest, AParentThatDoesNotExistIsAFailureNotACrash) {
  ASSERT_TRUE(MakeParent(24, 10, 10));
  const Window gone = parent_;
  XDestroyWindow(x_, parent_);
  parent_ = 0;
  XSync(x_, False);
  Framework fw;
  Recorder r;
  r.Attach(fw);
  EXPECT_EQ(fw.CreateWindow("preview", gone), E_FAIL);
  EXPECT_EQ(RunToEnd(fw), kExitNoDisplay);
  EXPECT_TRUE(r.calls.empty());
}

}  // namespace
}  // namespace platform::gfx::test
