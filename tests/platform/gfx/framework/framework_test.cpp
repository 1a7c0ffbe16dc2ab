// The framework with an SDL window on a virtual X server: the order of the
// device callbacks, resets on new sizes, counted pauses against a clock the test
// moves, the capture hook, device failures, fixed-size windows, power messages,
// a clean end on SIGTERM, the display list, full screen with and without a
// window manager, and the frame in the window: the right way up, resolved.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <poll.h>

#include <csignal>
#include <SDL2/SDL.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstring>
#include <optional>
#include <thread>
#include <vector>

#include "platform/gfx/device/sprite.h"
#include "recorder.h"

namespace platform::gfx::test {
namespace {

TEST(VirtualKeys, SdlKeysMapToTheirCodes) {
  struct Case {
    int sdl;
    UINT vk;
  } cases[] = {{'a', 'A'},          {'z', 'Z'},         {'0', '0'},           {SDLK_F1, VK_F1},
               {SDLK_F12, VK_F1 + 11}, {SDLK_KP_1, VK_NUMPAD0 + 1}, {SDLK_KP_9, VK_NUMPAD0 + 9},
               {SDLK_KP_0, VK_NUMPAD0}, {SDLK_PAUSE, VK_PAUSE}, {SDLK_LALT, VK_MENU}, {SDLK_RALT, VK_MENU},
               {SDLK_ESCAPE, VK_ESCAPE}, {SDLK_RETURN, VK_RETURN}, {SDLK_VOLUMEUP, 0}};
  for (const Case& c : cases) EXPECT_EQ(VirtualKeyFromSdl(c.sdl), c.vk) << c.sdl;
}

class FrameworkTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fw_.SetClockForTesting([this] { return clock_; });
    fw_.SetPowerSourceForTesting([this](SystemPowerStatus* s) {
      *s = power_;
      return true;
    });
    ASSERT_EQ(fw_.Init("-forcevsync:0"), S_OK);
    recorder_.Attach(fw_);
  }

  void Open(UINT width = 160, UINT height = 120, D3DMULTISAMPLE_TYPE samples = D3DMULTISAMPLE_NONE) {
    ASSERT_EQ(fw_.CreateWindow("framework test"), S_OK);
    ASSERT_EQ(fw_.CreateDevice(true, width, height, false, samples), S_OK);
  }

  double clock_ = 100.0;
  SystemPowerStatus power_;
  Recorder recorder_;
  Framework fw_;
};

TEST_F(FrameworkTest, CallbacksComeInTheirOrderOverARun) {
  Open();
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(fw_.Step());
  fw_.PostQuit(7);
  EXPECT_FALSE(fw_.Step());
  EXPECT_EQ(fw_.ExitCode(), 7);
  EXPECT_EQ(recorder_.Sequence(), "acceptable modify created reset frame quit 7 lost destroyed");
  EXPECT_EQ(recorder_.Count("render"), 3u);  // none after the quit
  EXPECT_EQ(recorder_.Count("capture"), 3u);  // once after every presented frame
  EXPECT_EQ(recorder_.messages.front(), WM_CREATE);
  ASSERT_EQ(recorder_.resets.size(), 1u);
  EXPECT_EQ(recorder_.resets[0].Width, 160u);
  EXPECT_EQ(recorder_.resets[0].Height, 120u);
  EXPECT_EQ(recorder_.resets[0].Format, D3DFMT_X8R8G8B8);
  EXPECT_FALSE(fw_.Step());  // ended for good
  EXPECT_EQ(fw_.GetDevice(), nullptr);
}

TEST(FrameworkSwitches, ForceVsyncOverridesTheRequestedSetting) {
  struct Case {
    const char* commandLine;
    bool requested, expected;
  } cases[] = {{"-forcevsync:0", true, false},
               {"-forcevsync:1", false, true},
               {"", false, false},
               {"-forcevsync:2 -unknown", true, true}};  // bad values are logged and ignored
  for (const Case& c : cases) {
    SCOPED_TRACE(c.commandLine);
    Framework fw;
    ASSERT_EQ(fw.Init(c.commandLine), S_OK);
    DeviceSettings s;
    s.width = 32, s.height = 32;
    s.vsync = c.requested;
    ASSERT_EQ(fw.CreateDevice(s), S_OK);  // in the default window
    EXPECT_EQ(fw.GetDeviceSettings().vsync, c.expected);
    EXPECT_NE(fw.GetWindow(), 0ul);
  }
}

TEST(FrameworkWindows, WindowsLargerThanTheDisplayOnlyWhenAllowed) {
  const auto displays = EnumerateDisplays();
  ASSERT_FALSE(displays.empty());
  const UINT displayWidth = UINT(displays[0].usableBounds.right - displays[0].usableBounds.left);
  const UINT displayHeight = UINT(displays[0].usableBounds.bottom - displays[0].usableBounds.top);
  const UINT width = displayWidth + 200, height = displayHeight + 100;
  for (bool allow : {false, true}) {
    SCOPED_TRACE(allow);
    Framework fw;
    ASSERT_EQ(fw.CreateDevice(true, width, height, allow), S_OK);
    EXPECT_EQ(fw.GetBackBufferSurfaceDesc().Width, allow ? width : displayWidth);
    EXPECT_EQ(fw.GetBackBufferSurfaceDesc().Height, allow ? height : displayHeight);
  }
}

TEST(FrameworkWindows, SizeZeroTakesTheWindowsSizeOrTheDefaultWindow) {
  {
    Framework fw;  // no window made: the default one
    ASSERT_EQ(fw.CreateDevice(true, 0, 0), S_OK);
    EXPECT_EQ(fw.GetBackBufferSurfaceDesc().Width, 640u);
    EXPECT_EQ(fw.GetBackBufferSurfaceDesc().Height, 480u);
  }
  Framework fw;  // a window sized before the device, as a fixed-size window is
  ASSERT_EQ(fw.CreateWindow("sized"), S_OK);
  fw.SetWindowClientSize(300, 200);
  ASSERT_EQ(fw.CreateDevice(true, 0, 0), S_OK);
  EXPECT_EQ(fw.GetBackBufferSurfaceDesc().Width, 300u);
  EXPECT_EQ(fw.GetBackBufferSurfaceDesc().Height, 200u);
}

// A window that will be full screen is made at its display's place and size,
// before its context: nothing has to grow it, with or without a window manager.
TEST(FrameworkWindows, WindowMadeAtTheBoundsGiven) {
  const auto displays = EnumerateDisplays();
  ASSERT_FALSE(displays.empty());
  const RECT bounds = displays[0].bounds;
  Framework fw;
  ASSERT_EQ(fw.CreateWindow("placed", 0, &bounds), S_OK);
  Display* x = XOpenDisplay(nullptr);
  ASSERT_NE(x, nullptr);
  XWindowAttributes made{};
  ASSERT_TRUE(XGetWindowAttributes(x, fw.GetWindow(), &made));
  XCloseDisplay(x);
  EXPECT_EQ(made.width, bounds.right - bounds.left);
  EXPECT_EQ(made.height, bounds.bottom - bounds.top);
  ASSERT_EQ(fw.CreateDevice(false, 0, 0), S_OK);
  EXPECT_EQ(fw.GetBackBufferSurfaceDesc().Width, UINT(bounds.right - bounds.left));
  EXPECT_EQ(fw.GetBackBufferSurfaceDesc().Height, UINT(bounds.bottom - bounds.top));
}

// Sees the requests for the full-screen state that reach the root window, as
// a window manager gets them. With `manage` it is one: it maps and configures
// windows as asked, and a window asking for full screen then covers the screen.
class RootWatch {
 public:
  explicit RootWatch(bool manage) : manage_(manage) {
    display_ = XOpenDisplay(nullptr);
    sender_ = XOpenDisplay(nullptr);
    if (!display_ || !sender_) return;
    root_ = DefaultRootWindow(display_);
    state_ = XInternAtom(display_, "_NET_WM_STATE", False);
    fullScreen_ = XInternAtom(display_, "_NET_WM_STATE_FULLSCREEN", False);
    mark_ = XInternAtom(display_, "PRISMADEL_TEST_MARK", False);
    XSelectInput(display_, root_, SubstructureNotifyMask | (manage ? SubstructureRedirectMask : 0));
    XSync(display_, False);
    thread_ = std::thread([this] { Run(); });
  }
  ~RootWatch() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    if (display_) XCloseDisplay(display_);
    if (sender_) XCloseDisplay(sender_);
  }
  bool Ready() const { return thread_.joinable(); }

  // The requests so far: a mark sent now comes back after every request sent before.
  int Requests() {
    const int marks = marks_;
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = root_;
    e.xclient.message_type = mark_;
    e.xclient.format = 32;
    XSendEvent(sender_, root_, False, SubstructureNotifyMask, &e);
    XSync(sender_, False);
    for (int i = 0; i < 500 && marks_ == marks; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_GT(marks_, marks) << "the mark never came back";
    return requests_;
  }

 private:
  void Run() {
    while (!stop_) {
      while (XPending(display_)) {
        XEvent e;
        XNextEvent(display_, &e);
        Handle(e);
      }
      pollfd p{ConnectionNumber(display_), POLLIN, 0};
      poll(&p, 1, 10);
    }
  }
  void Handle(const XEvent& e) {
    if (e.type == ClientMessage && e.xclient.message_type == mark_) {
      ++marks_;
    } else if (e.type == ClientMessage && e.xclient.message_type == state_ &&
               Atom(e.xclient.data.l[1]) == fullScreen_ && e.xclient.data.l[0] == 1) {
      ++requests_;
      if (manage_) {
        const int screen = DefaultScreen(display_);
        XMoveResizeWindow(display_, e.xclient.window, 0, 0, unsigned(DisplayWidth(display_, screen)),
                          unsigned(DisplayHeight(display_, screen)));
      }
    } else if (e.type == MapRequest) {
      XMapWindow(display_, e.xmaprequest.window);
    } else if (e.type == ConfigureRequest) {
      const XConfigureRequestEvent& r = e.xconfigurerequest;
      XWindowChanges c{r.x, r.y, r.width, r.height, r.border_width, r.above, r.detail};
      XConfigureWindow(display_, r.window, unsigned(r.value_mask), &c);
    }
    XFlush(display_);
  }

  bool manage_;
  Display* display_ = nullptr;
  Display* sender_ = nullptr;
  Window root_ = 0;
  Atom state_ = 0, fullScreen_ = 0, mark_ = 0;
  std::thread thread_;
  std::atomic<bool> stop_{false};
  std::atomic<int> requests_{0}, marks_{0};
};

// Full screen is asked of the window manager when one runs. Without one
// nothing would answer (SDL waits for an answer at every start): the window
// covers the display by itself, and goes back to its place when full screen ends.
TEST(FrameworkWindows, FullScreenAsksTheWindowManagerOnlyWhenOneRuns) {
  const auto displays = EnumerateDisplays();
  ASSERT_FALSE(displays.empty());
  const RECT bounds = displays[0].bounds;
  const int displayW = bounds.right - bounds.left, displayH = bounds.bottom - bounds.top;
  Display* x = XOpenDisplay(nullptr);
  ASSERT_NE(x, nullptr);
  auto geometry = [&](WindowId window) {
    XSync(x, False);
    XWindowAttributes a{};
    XGetWindowAttributes(x, window, &a);
    int rx = 0, ry = 0;
    Window child = 0;
    XTranslateCoordinates(x, window, DefaultRootWindow(x), 0, 0, &rx, &ry, &child);
    return std::array<int, 4>{rx, ry, a.width, a.height};
  };
  // The window's place and size and its back buffer's size once they show
  // `want`, stepping the frame meanwhile (a window manager answers in its own
  // time); after 5 s, what they show then.
  auto settled = [&](Framework& fw, std::array<int, 4> want) {
    const std::array<int, 6> wanted{want[0], want[1], want[2], want[3], want[2], want[3]};
    std::array<int, 6> seen{};
    for (int i = 0; i < 250; ++i) {
      const auto g = geometry(fw.GetWindow());
      const D3DSURFACE_DESC d = fw.GetBackBufferSurfaceDesc();
      seen = {g[0], g[1], g[2], g[3], int(d.Width), int(d.Height)};
      if (seen == wanted || !fw.Step()) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return seen;
  };
  const int left = int(bounds.left), top = int(bounds.top);
  const std::array<int, 6> fullScreen{left, top, displayW, displayH, displayW, displayH};
  for (bool manager : {false, true}) {
    SCOPED_TRACE(manager ? "with a window manager" : "without a window manager");
    RootWatch watch(manager);
    ASSERT_TRUE(watch.Ready());
    {
      // The player's start: a window made at the display's bounds, then a full-screen device.
      Framework fw;
      ASSERT_EQ(fw.CreateWindow("full screen at once", 0, &bounds), S_OK);
      ASSERT_EQ(fw.CreateDevice(false, 0, 0), S_OK);
      EXPECT_EQ(settled(fw, {left, top, displayW, displayH}), fullScreen);
      EXPECT_EQ(watch.Requests() > 0, manager);
    }
    const int before = watch.Requests();
    // A window toggled to full screen and back.
    const RECT placed{30, 40, 190, 160};
    Framework fw;
    ASSERT_EQ(fw.Init("-forcevsync:0"), S_OK);
    ASSERT_EQ(fw.CreateWindow("toggled", 0, &placed), S_OK);
    ASSERT_EQ(fw.CreateDevice(true, 0, 0), S_OK);
    ASSERT_TRUE(fw.Step());
    ASSERT_EQ(fw.ToggleFullScreen(), S_OK);
    EXPECT_FALSE(fw.IsWindowed());
    EXPECT_EQ(settled(fw, {left, top, displayW, displayH}), fullScreen);
    EXPECT_EQ(watch.Requests() > before, manager);
    ASSERT_EQ(fw.ToggleFullScreen(), S_OK);
    EXPECT_TRUE(fw.IsWindowed());
    EXPECT_EQ(settled(fw, {30, 40, 160, 120}), (std::array<int, 6>{30, 40, 160, 120, 160, 120}));
  }
  XCloseDisplay(x);
}

// The window shows the first frame, the right way up, without samples and at
// every sample count the device offers: the top-left quarter drawn red is at
// the window's top left and nowhere else. A green block ends half way into a
// column and a row of pixels, which the window shows partly green where there
// are samples to resolve, and every pixel of the window is the frame the
// device reads back (the window copy averages every sample the driver keeps,
// also where it keeps more than were asked).
TEST(FrameworkWindows, PresentShowsTheFrameTheRightWayUp) {
  Display* x = XOpenDisplay(nullptr);
  ASSERT_NE(x, nullptr);
  std::vector<UINT> counts{0};
  {
    Framework probe;
    ASSERT_EQ(probe.Init("-forcevsync:0"), S_OK);
    ASSERT_EQ(probe.CreateWindow("sample counts"), S_OK);
    ASSERT_EQ(probe.CreateDevice(true, 32, 32), S_OK);
    D3DCAPS9 caps;
    ASSERT_EQ(probe.GetDevice()->GetDeviceCaps(&caps), S_OK);
    for (UINT t = 2; t <= 16; ++t) {
      if (caps.MultiSampleTypes & (1u << (t - 1))) counts.push_back(t);
    }
  }
  for (UINT samples : counts) {
    SCOPED_TRACE(testing::Message() << samples << " samples");
    struct Frame {
      UINT width = 0, height = 0;
      std::vector<uint32_t> pixels;  // read back from the device, top row first
    } frame;
    Framework fw;
    ASSERT_EQ(fw.Init("-forcevsync:0"), S_OK);
    fw.SetCallbackFrameRender(
        [](Device* d, double, float, void*) {
          D3DSURFACE_DESC desc;
          ComPtr<Surface> target;
          ASSERT_EQ(d->GetRenderTarget(0, target.ReleaseAndGetAddressOf()), S_OK);
          target->GetDesc(&desc);
          const D3DRECT quarter{0, 0, int32_t(desc.Width / 2), int32_t(desc.Height / 2)};
          EXPECT_EQ(d->BeginScene(), S_OK);
          d->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
          d->Clear(1, &quarter, D3DCLEAR_TARGET, 0xFFFF0000, 1.0f, 0);
          ComPtr<Sprite> sprite;
          ASSERT_EQ(D3DXCreateSprite(d, sprite.ReleaseAndGetAddressOf()), S_OK);
          const SpriteQuad block{100.0f, 70.0f, 130.5f, 110.5f, 0, 0, 0, 0, 0xFF00FF00};
          sprite->Begin(0);
          sprite->DrawQuads(nullptr, &block, 1, nullptr);
          sprite->End();
          EXPECT_EQ(d->EndScene(), S_OK);
        },
        nullptr);
    fw.SetCallbackFrameCapture(
        [](Device* d, double, float, void* context) {
          auto* f = static_cast<Frame*>(context);
          ComPtr<Surface> target, copy;
          ASSERT_EQ(d->GetRenderTarget(0, target.ReleaseAndGetAddressOf()), S_OK);
          D3DSURFACE_DESC desc;
          target->GetDesc(&desc);
          ASSERT_EQ(d->CreateOffscreenPlainSurface(desc.Width, desc.Height, D3DFMT_X8R8G8B8, D3DPOOL_SYSTEMMEM,
                                                   copy.ReleaseAndGetAddressOf()),
                    S_OK);
          ASSERT_EQ(d->GetRenderTargetData(target.Get(), copy.Get()), S_OK);
          D3DLOCKED_RECT locked;
          ASSERT_EQ(copy->LockRect(&locked, nullptr, D3DLOCK_READONLY), S_OK);
          f->width = desc.Width;
          f->height = desc.Height;
          f->pixels.resize(size_t(desc.Width) * desc.Height);
          for (UINT y = 0; y < desc.Height; ++y) {
            const auto* row = static_cast<const uint8_t*>(locked.pBits) + locked.Pitch * int(y);
            std::memcpy(&f->pixels[size_t(y) * desc.Width], row, size_t(desc.Width) * 4);
          }
          copy->UnlockRect();
        },
        &frame);
    ASSERT_EQ(fw.CreateWindow("the right way up"), S_OK);
    ASSERT_EQ(fw.CreateDevice(true, 160, 120, false, D3DMULTISAMPLE_TYPE(samples)), S_OK);
    // The first frame itself reaches the window (the server may take a moment).
    ASSERT_TRUE(fw.Step());
    auto pixel = [&](int px, int py) {
      XImage* image = XGetImage(x, fw.GetWindow(), px, py, 1, 1, AllPlanes, ZPixmap);
      const unsigned long rgb = image ? XGetPixel(image, 0, 0) & 0xFFFFFFu : 0xDEADu;
      if (image) XDestroyImage(image);
      return rgb;
    };
    for (int i = 0; i < 100 && pixel(40, 30) != 0xFF0000; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    const struct {
      int x, y;
      unsigned long rgb;
    } points[] = {{40, 30, 0xFF0000}, {120, 30, 0},         {40, 90, 0},          {150, 90, 0},
                  {2, 2, 0xFF0000},   {157, 117, 0},        {110, 90, 0x00FF00}};
    for (const auto& p : points) EXPECT_EQ(pixel(p.x, p.y), p.rgb) << p.x << "," << p.y;
    const unsigned long edge = pixel(130, 90);
    if (samples) {
      EXPECT_EQ(edge & 0xFF00FFu, 0u);
      EXPECT_GT(edge >> 8, 0x40u);
      EXPECT_LT(edge >> 8, 0xC0u);
    } else {
      EXPECT_TRUE(edge == 0 || edge == 0x00FF00) << std::hex << edge;
    }

    // The whole window against the frame the device reads back.
    ASSERT_EQ(frame.width, 160u);
    ASSERT_EQ(frame.height, 120u);
    XImage* image = XGetImage(x, fw.GetWindow(), 0, 0, 160, 120, AllPlanes, ZPixmap);
    ASSERT_NE(image, nullptr);
    int differing = 0, largest = 0;
    for (int py = 0; py < 120; ++py) {
      for (int px = 0; px < 160; ++px) {
        const uint32_t shown = uint32_t(XGetPixel(image, px, py));
        const uint32_t read = frame.pixels[size_t(py) * 160 + size_t(px)];
        int worst = 0;
        for (int shift : {0, 8, 16}) {
          worst = std::max(worst, std::abs(int((shown >> shift) & 0xFF) - int((read >> shift) & 0xFF)));
        }
        differing += worst > 0;
        largest = std::max(largest, worst);
      }
    }
    XDestroyImage(image);
    EXPECT_EQ(largest, 0) << differing << " pixels differ";
  }
  XCloseDisplay(x);
}

TEST_F(FrameworkTest, CaptureSeesEachFrameAtTheBackBufferSize) {
  Open(96, 72, D3DMULTISAMPLE_TYPE(4));
  ASSERT_TRUE(fw_.Step());
  ASSERT_TRUE(fw_.Step());
  ASSERT_EQ(recorder_.captures.size(), 2u);
  for (const auto& c : recorder_.captures) {
    EXPECT_EQ(c.width, 96u);
    EXPECT_EQ(c.height, 72u);
    EXPECT_EQ(c.pixel & 0x00FFFFFFu, kClearColour & 0x00FFFFFFu);
  }
  // No frame drawn, nothing captured.
  fw_.Pause(false, true);
  fw_.Pause(true, true);
  ASSERT_TRUE(fw_.Step());
  EXPECT_EQ(recorder_.captures.size(), 2u);
}

TEST_F(FrameworkTest, NewSizesAndSampleCountsSendLostThenReset) {
  Open();
  ASSERT_TRUE(fw_.Step());
  size_t mark = recorder_.calls.size();
  fw_.SetWindowClientSize(200, 100);
  ASSERT_TRUE(fw_.Step());
  EXPECT_EQ(recorder_.Sequence(mark), "modify lost reset frame");
  EXPECT_EQ(recorder_.resets.back().Width, 200u);
  EXPECT_EQ(recorder_.resets.back().Height, 100u);
  EXPECT_EQ(recorder_.captures.back().width, 200u);
  // The window shows the whole frame, also beyond the old width.
  Display* x = XOpenDisplay(nullptr);
  ASSERT_NE(x, nullptr);
  XSync(x, False);
  for (int px : {10, 170, 199}) {
    XImage* image = XGetImage(x, fw_.GetWindow(), px, 50, 1, 1, AllPlanes, ZPixmap);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(XGetPixel(image, 0, 0) & 0x00FFFFFFu, kClearColour & 0x00FFFFFFu) << px;
    XDestroyImage(image);
  }
  XCloseDisplay(x);
  EXPECT_NE(std::find(recorder_.messages.begin(), recorder_.messages.end(), WM_SIZE), recorder_.messages.end());

  // More samples than the device has: the reset reports what it granted.
  mark = recorder_.calls.size();
  DeviceSettings s = fw_.GetDeviceSettings();
  s.multiSampleType = D3DMULTISAMPLE_TYPE(16);
  ASSERT_EQ(fw_.ChangeDevice(s), S_OK);
  EXPECT_EQ(recorder_.Sequence(mark), "modify lost reset");
  D3DCAPS9 caps;
  fw_.GetDevice()->GetDeviceCaps(&caps);
  const UINT granted = recorder_.resets.back().MultiSampleType;
  EXPECT_LT(granted, 16u);
  if (granted > 1) {
    EXPECT_TRUE(caps.MultiSampleTypes & (1u << (granted - 1)));
  }
  EXPECT_EQ(fw_.GetDeviceSettings().multiSampleType, granted);
  ASSERT_TRUE(fw_.Step());
  EXPECT_EQ(recorder_.captures.back().pixel & 0x00FFFFFFu, kClearColour & 0x00FFFFFFu);

  // A change the application refuses leaves the device as it is.
  recorder_.modifyResult = false;
  mark = recorder_.calls.size();
  s.multiSampleType = D3DMULTISAMPLE_NONE;
  EXPECT_EQ(fw_.ChangeDevice(s), E_ABORT);
  EXPECT_EQ(recorder_.Sequence(mark), "modify");
  EXPECT_EQ(fw_.GetDeviceSettings().multiSampleType, granted);
  ASSERT_TRUE(fw_.Step());
}

TEST_F(FrameworkTest, FullScreenTogglesResetAtTheDisplaySizeAndBack) {
  Open(160, 120);
  ASSERT_TRUE(fw_.Step());
  const auto displays = EnumerateDisplays();
  ASSERT_FALSE(displays.empty());
  size_t mark = recorder_.calls.size();
  ASSERT_EQ(fw_.ToggleFullScreen(), S_OK);
  ASSERT_TRUE(fw_.Step());
  EXPECT_EQ(recorder_.Sequence(mark).substr(0, 23), "modify acceptable lost ");
  EXPECT_FALSE(fw_.IsWindowed());
  EXPECT_EQ(recorder_.resets.back().Width, UINT(displays[0].bounds.right - displays[0].bounds.left));
  EXPECT_EQ(recorder_.resets.back().Height, UINT(displays[0].bounds.bottom - displays[0].bounds.top));
  ASSERT_EQ(fw_.ToggleFullScreen(), S_OK);
  ASSERT_TRUE(fw_.Step());
  EXPECT_TRUE(fw_.IsWindowed());
  EXPECT_EQ(recorder_.resets.back().Width, 160u);
  EXPECT_EQ(recorder_.resets.back().Height, 120u);

  // A display that does not exist: the last one there is.
  DeviceSettings s = fw_.GetDeviceSettings();
  s.windowed = false;
  s.adapterOrdinal = 7;
  ASSERT_EQ(fw_.ChangeDevice(s), S_OK);
  EXPECT_EQ(recorder_.resets.back().Width, UINT(displays.back().bounds.right - displays.back().bounds.left));
}

TEST_F(FrameworkTest, SwallowedSizeMessagesKeepTheBackBuffer) {
  recorder_.swallow = WM_SIZE;
  Open();
  const size_t mark = recorder_.calls.size();
  fw_.SetWindowClientSize(200, 100);
  ASSERT_TRUE(fw_.Step());
  EXPECT_EQ(recorder_.Sequence(mark), "frame");
  EXPECT_EQ(recorder_.captures.back().width, 160u);
}

TEST_F(FrameworkTest, CountedPausesStopTimeAndFrames) {
  Open();
  ASSERT_TRUE(fw_.Step());  // time starts at 0 with the first frame
  clock_ += 1.0;
  ASSERT_TRUE(fw_.Step());
  EXPECT_DOUBLE_EQ(fw_.GetTime(), 1.0);
  EXPECT_FLOAT_EQ(fw_.GetElapsedTime(), 1.0f);

  clock_ += 1.0;
  fw_.Pause(true, true);
  fw_.Pause(true, true);
  EXPECT_TRUE(fw_.IsTimePaused());
  EXPECT_TRUE(fw_.IsRenderingPaused());
  clock_ += 3.0;
  const size_t renders = recorder_.Count("render");
  ASSERT_TRUE(fw_.Step());
  fw_.Pause(false, false);  // one level left
  clock_ += 1.0;
  ASSERT_TRUE(fw_.Step());
  EXPECT_EQ(recorder_.Count("render"), renders);
  EXPECT_TRUE(fw_.IsRenderingPaused());
  fw_.Pause(false, false);
  clock_ += 1.0;
  ASSERT_TRUE(fw_.Step());
  // Time ran 1 s before the pause and 1 s after it.
  EXPECT_EQ(recorder_.Count("render"), renders + 1);
  EXPECT_DOUBLE_EQ(recorder_.renderTimes.back(), 3.0);
  EXPECT_FLOAT_EQ(recorder_.renderElapsed.back(), 2.0f);

  // Levels never go below zero: one pause after surplus resumes still pauses.
  fw_.Pause(false, false);
  fw_.Pause(true, true);
  EXPECT_TRUE(fw_.IsRenderingPaused());
  fw_.Pause(false, false);

  // Time alone: frames go on at a standing time.
  fw_.Pause(true, false);
  clock_ += 5.0;
  ASSERT_TRUE(fw_.Step());
  EXPECT_DOUBLE_EQ(recorder_.renderTimes.back(), 3.0);
  EXPECT_FLOAT_EQ(recorder_.renderElapsed.back(), 0.0f);
}

TEST_F(FrameworkTest, DeviceFailuresEndTheRunWithTheirCodes) {
  struct Case {
    const char* name;
    bool acceptable, modify;
    HRESULT create, reset;
    const char* sequence;
    int exitCode;
  } cases[] = {
      {"refused", false, true, S_OK, S_OK, "acceptable", kExitNoCompatibleDevice},
      {"settings refused", true, false, S_OK, S_OK, "acceptable modify", kExitNoCompatibleDevice},
      {"create fails", true, true, E_OUTOFMEMORY, S_OK, "acceptable modify created destroyed",
       kExitCreatingDeviceObjects},
      {"reset fails", true, true, S_OK, E_FAIL, "acceptable modify created reset lost destroyed",
       kExitResettingDeviceObjects},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Framework fw;
    Recorder r;
    r.Attach(fw);
    r.acceptable = c.acceptable;
    r.modifyResult = c.modify;
    r.createResult = c.create;
    r.resetResult = c.reset;
    ASSERT_EQ(fw.CreateWindow("failing device"), S_OK);
    EXPECT_TRUE(FAILED(fw.CreateDevice(true, 64, 48)));
    EXPECT_EQ(RunToEnd(fw), c.exitCode);
    EXPECT_EQ(r.Sequence(), c.sequence);
    EXPECT_EQ(fw.GetDevice(), nullptr);
  }
}

TEST_F(FrameworkTest, MinMaxInfoFixesTheWindowSize) {
  recorder_.fixedSize = {240, 180};
  ASSERT_EQ(fw_.CreateWindow("fixed"), S_OK);
  ASSERT_EQ(fw_.CreateDevice(true, 240, 180, true), S_OK);
  EXPECT_EQ(recorder_.resets.back().Width, 240u);
  fw_.SetWindowClientSize(400, 300);  // beyond the maximum the window allows
  ASSERT_TRUE(fw_.Step());
  EXPECT_EQ(recorder_.captures.back().width, 240u);
  EXPECT_EQ(recorder_.captures.back().height, 180u);
}

TEST_F(FrameworkTest, PowerChangesBecomePowerBroadcasts) {
  Open();
  auto powerMessages = [&] {
    std::vector<UINT> out;
    for (UINT m : recorder_.messages) {
      if (m >= 1000) out.push_back(m - 1000);
    }
    recorder_.messages.clear();
    return out;
  };
  struct Case {
    const char* name;
    uint8_t ac, flag;
    double advance;
    std::vector<UINT> expected;
  } cases[] = {
      {"baseline on mains", 1, 1, 0.0, {}},
      {"unplugged", 0, 1, 1.5, {PBT_APMPOWERSTATUSCHANGE}},
      {"within a second: not polled", 0, 2, 0.5, {}},
      {"battery low", 0, 2, 1.0, {PBT_APMPOWERSTATUSCHANGE, PBT_APMBATTERYLOW}},
      {"critical stays low", 0, 6, 1.0, {PBT_APMPOWERSTATUSCHANGE}},
      {"no change", 0, 6, 1.0, {}},
      {"plugged in", 1, 8 | 2, 1.0, {PBT_APMPOWERSTATUSCHANGE}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    power_.ACLineStatus = c.ac;
    power_.BatteryFlag = c.flag;
    clock_ += c.advance;
    ASSERT_TRUE(fw_.Step());
    EXPECT_EQ(powerMessages(), c.expected);
  }
}

TEST_F(FrameworkTest, MonitorPowerChangesBecomeMonitorPowerCommands) {
  int monitor = -1;
  std::vector<LPARAM> commands;
  fw_.SetMonitorPowerSourceForTesting([&] { return monitor; });
  fw_.SetCallbackMsgProc(
      [](WindowId, UINT msg, WPARAM wParam, LPARAM lParam, bool*, void* c) -> LRESULT {
        if (msg == WM_SYSCOMMAND && wParam == SC_MONITORPOWER) static_cast<std::vector<LPARAM>*>(c)->push_back(lParam);
        return 0;
      },
      &commands);
  Open();
  struct Case {
    int state;
    std::vector<LPARAM> expected;
  } cases[] = {{-1, {}}, {2, {2}}, {2, {}}, {-1, {-1}}, {1, {1}}, {-2, {}}, {-1, {-1}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.state);
    monitor = c.state;
    clock_ += 1.0;
    ASSERT_TRUE(fw_.Step());
    EXPECT_EQ(commands, c.expected);
    commands.clear();
  }
}

TEST_F(FrameworkTest, TerminationSignalEndsTheRunCleanly) {
  Open();
  ASSERT_TRUE(fw_.Step());
  std::raise(SIGTERM);
  EXPECT_EQ(RunToEnd(fw_), 0);
  EXPECT_EQ(recorder_.calls.back(), "destroyed");
}

TEST(Displays, TheVirtualScreenIsThePrimaryDisplay) {
  Display* x = XOpenDisplay(nullptr);
  ASSERT_NE(x, nullptr);
  const int width = DisplayWidth(x, DefaultScreen(x)), height = DisplayHeight(x, DefaultScreen(x));
  XCloseDisplay(x);
  const auto displays = EnumerateDisplays();
  ASSERT_EQ(displays.size(), 1u);
  EXPECT_TRUE(displays[0].primary);
  EXPECT_EQ(displays[0].bounds.left, 0);
  EXPECT_EQ(displays[0].bounds.top, 0);
  EXPECT_EQ(displays[0].bounds.right, width);
  EXPECT_EQ(displays[0].bounds.bottom, height);
}

TEST(KeepAwake, ExecutionStateInhibitsTheScreenSaverWhileTheDisplayIsRequired) {
  Framework fw;
  ASSERT_EQ(fw.Init(), S_OK);
  EXPECT_TRUE(SDL_IsScreenSaverEnabled());  // allowed unless asked for
  SetThreadExecutionState(ES_CONTINUOUS | ES_DISPLAY_REQUIRED);
  EXPECT_FALSE(SDL_IsScreenSaverEnabled());
  EXPECT_EQ(SetThreadExecutionState(ES_CONTINUOUS), ES_CONTINUOUS | ES_DISPLAY_REQUIRED);
  EXPECT_TRUE(SDL_IsScreenSaverEnabled());
}

}  // namespace
}  // namespace platform::gfx::test
