// The application framework on a virtual X server: the order of the device
// callbacks, counted pauses, resets on new sizes, the capture hook, a foreign
// parent window, and the window-id text of the command line.
#include <gtest/gtest.h>

#include <X11/Xlib.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/gfx/framework.h"

namespace gfx::test {
namespace {

// Accepts hexadecimal with a 0x or 0X prefix and decimal with blanks around it. Zero, empty text,
// a bare prefix, trailing non-digits and a minus sign all give no id.
TEST(WindowId, HexadecimalOrDecimal) {
  struct Case {
    const char* text;
    std::optional<unsigned long> id;
  } cases[] = {{"0x1a00003", 0x1a00003ul}, {"0X1A00003", 0x1a00003ul}, {"27262979", 27262979ul}, {" 42 ", 42ul},
               {"0", std::nullopt},        {"", std::nullopt},         {"0x", std::nullopt},     {"12ab", std::nullopt},
               {"-5", std::nullopt}};
  for (const Case& c : cases) EXPECT_EQ(ParseWindowId(c.text), c.id) << c.text;
}

// Records the callbacks in order; renders a clear of a fixed colour and reads it back in the capture hook.
struct Recorder {
  // The names of the callbacks in the order the framework called them.
  std::vector<std::string> calls;
  // One surface description for each reset, in order, so a test can check the size and sample
  // count it was given.
  std::vector<D3DSURFACE_DESC> resets;
  // The first pixel of the render target, read back in the capture hook. It keeps its old value if
  // the read-back fails.
  uint32_t captured = 0;
  // When false, every device is refused, whatever its capabilities.
  bool acceptable = true;

  FrameworkCallbacks Callbacks() {
    FrameworkCallbacks c;
    // A device is accepted only when the flag allows it and the device has pixel shader version
    // 2.0 or later.
    c.isDeviceAcceptable = [this](const D3DCAPS9& caps, D3DFORMAT, D3DFORMAT, bool) {
      calls.push_back("acceptable");
      return acceptable && caps.PixelShaderVersion >= D3DPS_VERSION(2, 0);
    };
    c.modifyDeviceSettings = [this](DeviceSettings&) {
      calls.push_back("modify");
      return true;
    };
    c.onCreateDevice = [this](Device*, const D3DSURFACE_DESC&) {
      calls.push_back("create");
      return S_OK;
    };
    c.onResetDevice = [this](Device*, const D3DSURFACE_DESC& desc) {
      calls.push_back("reset");
      resets.push_back(desc);
      return S_OK;
    };
    c.onLostDevice = [this] { calls.push_back("lost"); };
    c.onDestroyDevice = [this] { calls.push_back("destroy"); };
    c.onFrameMove = [this](double, float) { calls.push_back("move"); };
    c.onFrameRender = [this](Device* d, double, float) {
      calls.push_back("render");
      // A fixed clear colour, so the capture can show that the frame it sees is this render.
      d->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF204060, 1.0f, 0);
    };
    c.onCapture = [this](Device* d, double, float) {
      calls.push_back("capture");
      ComPtr<Surface> target, copy;
      d->GetRenderTarget(0, target.ReleaseAndGetAddressOf());
      // The render target cannot be locked directly. It is copied into a system-memory surface of
      // the same size, and the first 4 bytes of that copy are its first pixel.
      d->CreateOffscreenPlainSurface(d->BackBufferWidth(), d->BackBufferHeight(), D3DFMT_X8R8G8B8, D3DPOOL_SYSTEMMEM,
                                     copy.ReleaseAndGetAddressOf());
      if (SUCCEEDED(d->GetRenderTargetData(target.Get(), copy.Get()))) {
        D3DLOCKED_RECT locked;
        copy->LockRect(&locked, nullptr, D3DLOCK_READONLY);
        std::memcpy(&captured, locked.pBits, 4);
        copy->UnlockRect();
      }
    };
    return c;
  }
  // Returns the log and empties it, so each check sees only the calls made since the last Take.
  std::vector<std::string> Take() { return std::exchange(calls, {}); }
};

// A hidden 96 by 64 window in the given mode, so the tests can run on a virtual server.
WindowOptions Hidden(WindowMode mode = WindowMode::Windowed) {
  WindowOptions o;
  o.titleUtf8 = "test";
  o.mode = mode;
  o.width = 96;
  o.height = 64;
  o.hidden = true;
  return o;
}

TEST(Framework, DeviceLifecycleAndFrames) {
  Recorder r;
  {
    Framework f(r.Callbacks());
    ASSERT_EQ(f.CreateWindow(Hidden(WindowMode::FixedSize)), S_OK);
    DeviceSettings s;
    s.width = 96;
    s.height = 64;
    ASSERT_EQ(f.CreateDevice(s), S_OK);
    // Creation asks modify before acceptable, then runs create and a first reset with the
    // back-buffer description.
    EXPECT_EQ(r.Take(), (std::vector<std::string>{"modify", "acceptable", "create", "reset"}));
    ASSERT_EQ(r.resets.size(), 1u);
    EXPECT_EQ(r.resets[0].Width, 96u);
    EXPECT_EQ(r.resets[0].Height, 64u);
    EXPECT_EQ(r.resets[0].Format, D3DFMT_X8R8G8B8);
    ASSERT_TRUE(f.Step());
    // One Step runs move, render and capture, in that order.
    EXPECT_EQ(r.Take(), (std::vector<std::string>{"move", "render", "capture"}));
    EXPECT_EQ(r.captured, 0xFF204060u);  // the presented frame, read back after Present

    // A new size and sample count: lost, then reset, with the granted samples.
    s.width = 50;
    s.height = 30;
    s.multiSampleType = 16;
    ASSERT_EQ(f.ResetDevice(s), S_OK);
    // A new size goes through modify, then lost, then reset. The sample count granted may be lower
    // than the 16 asked for, and it is reported back through GetDeviceSettings.
    EXPECT_EQ(r.Take(), (std::vector<std::string>{"modify", "lost", "reset"}));
    EXPECT_EQ(r.resets.back().Width, 50u);
    EXPECT_LE(UINT(r.resets.back().MultiSampleType), 16u);
    EXPECT_EQ(UINT(r.resets.back().MultiSampleType), f.GetDeviceSettings().multiSampleType);
  }
  // Destroying the framework calls lost before destroy.
  EXPECT_EQ(r.Take(), (std::vector<std::string>{"lost", "destroy"}));
}

TEST(Framework, CountedPauseStopsTimeAndRendering) {
  Recorder r;
  Framework f(r.Callbacks());
  ASSERT_EQ(f.CreateWindow(Hidden()), S_OK);
  ASSERT_EQ(f.CreateDevice(DeviceSettings{}), S_OK);
  // Pause(time, rendering) is counted, so two pauses need two releases before anything runs again.
  f.Step();
  f.Pause(true, true);
  f.Pause(true, true);
  r.Take();
  const double time = f.GetTime();
  f.Step();
  f.Pause(false, false);  // one of two pauses taken back: still paused
  f.Step();
  // While paused, Step calls no callback, the time stands still and the elapsed time is zero.
  EXPECT_TRUE(r.Take().empty());
  EXPECT_EQ(f.GetTime(), time);
  EXPECT_EQ(f.GetElapsedTime(), 0.0f);
  // The second release ends the pause, and the next Step runs the full frame again.
  f.Pause(false, false);
  f.Step();
  EXPECT_EQ(r.Take(), (std::vector<std::string>{"move", "render", "capture"}));
  // Time alone paused: frames go on with a standing clock.
  f.Pause(true, false);
  const double standing = f.GetTime();
  f.Step();
  EXPECT_EQ(r.Take(), (std::vector<std::string>{"move", "render", "capture"}));
  EXPECT_EQ(f.GetTime(), standing);
}

TEST(Framework, UnacceptableDeviceIsRefused) {
  Recorder r;
  r.acceptable = false;
  Framework f(r.Callbacks());
  ASSERT_EQ(f.CreateWindow(Hidden()), S_OK);
  // The refusal ends creation after modify and acceptable, so create is never called and no device
  // is kept.
  EXPECT_EQ(f.CreateDevice(DeviceSettings{}), E_FAIL);
  EXPECT_EQ(r.Take(), (std::vector<std::string>{"modify", "acceptable"}));
  EXPECT_EQ(f.GetDevice(), nullptr);
}

TEST(Framework, DrawsIntoAForeignParentWindowAndEndsWithIt) {
  Display* display = XOpenDisplay(nullptr);
  ASSERT_NE(display, nullptr);
  // An 80 by 60 window that the test owns, made on the same display the framework uses.
  const Window parent = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 80, 60, 0, 0, 0);
  XMapWindow(display, parent);
  XSync(display, False);
  Recorder r;
  {
    Framework f(r.Callbacks());
    WindowOptions o;
    o.parentWindow = parent;
    ASSERT_EQ(f.CreateWindow(o), S_OK);
    ASSERT_EQ(f.CreateDevice(DeviceSettings{}), S_OK);
    // The back buffer takes the parent window's size, since no size was given in the options.
    EXPECT_EQ(f.GetDevice()->BackBufferWidth(), 80u);
    EXPECT_EQ(f.GetDevice()->BackBufferHeight(), 60u);
    ASSERT_TRUE(f.Step());
    EXPECT_EQ(r.captured, 0xFF204060u);
    // Destroying the host's window from outside must make the next Step report the end of the
    // loop.
    XDestroyWindow(display, parent);
    XSync(display, False);
    EXPECT_FALSE(f.Step());  // the host's window is gone: the loop ends
  }
  XCloseDisplay(display);
  // A window id that names no window is a clean failure.
  Framework f(r.Callbacks());
  WindowOptions o;
  // An id chosen to name no window, so creating a child of it must fail.
  o.parentWindow = 0x7FFFFFF;
  EXPECT_EQ(f.CreateWindow(o), E_FAIL);
}

TEST(Framework, DisplaysAndPower) {
  const auto displays = Framework::EnumerateDisplays();
  ASSERT_FALSE(displays.empty());
  EXPECT_GT(displays[0].width, 0);
  EXPECT_GT(displays[0].height, 0);
  // Each power field must be in range, or else 255.
  const PowerInfo power = Framework::GetPowerInfo();
  EXPECT_TRUE(power.acLineStatus <= 1 || power.acLineStatus == 255);
  EXPECT_TRUE(power.batteryLifePercent <= 100 || power.batteryLifePercent == 255);
}

}  // namespace
}  // namespace gfx::test
