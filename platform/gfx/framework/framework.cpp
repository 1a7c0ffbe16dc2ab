// The framework's window, device lifecycle and main loop.
#include "platform/gfx/framework/framework.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_syswm.h>
#include <X11/Xlib.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>

#include "platform/core/session_bus.h"
#include "platform/gfx/backend/device_backend.h"
#include "platform/gfx/framework/framework_window.h"

namespace platform::gfx {

struct Framework::Impl {
  SDL_Window* window = nullptr;           // the SDL main window; null in a foreign parent
  std::unique_ptr<GlContext> context;     // SDL context or the child window
  ChildWindowContext* child = nullptr;    // `context` when it is a foreign parent's child
  struct Popup {
    SDL_Window* window;
    WindowId id;
    PopupProcFn proc;
    void* context;
  };
  std::vector<Popup> popups;
  uint32_t buttons = 0;  // mouse buttons down on the main window, SDL_BUTTON masks
  MonitorPowerProbe monitor;
  // Full screen on a display without a window manager: the window covers the
  // display by its own place and size, and SDL knows it as an ordinary window.
  bool coversDisplay = false;
  int windowedX = 0, windowedY = 0;  // where the window was before full screen
  // The window's size when its context was made, the driver's idea of it until
  // the first swap; -1 once a device was made (frames of any size followed).
  int boundWidth = -1, boundHeight = -1;

  ~Impl() {
    context.reset();
    for (const Popup& p : popups) SDL_DestroyWindow(p.window);
    if (window) SDL_DestroyWindow(window);
  }
  GlContext* Gl() const { return context.get(); }
};

namespace {

WindowId X11Id(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return 0;
  return WindowId(info.info.x11.window);
}

// Whether a window manager runs on the window's screen: every manager selects
// SubstructureRedirect on the root (one client at a time may), to place the
// windows it manages. Other window systems count as managed.
bool WindowManagerRuns(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return true;
  Display* display = info.info.x11.display;
  XWindowAttributes self{}, root{};
  if (!XGetWindowAttributes(display, info.info.x11.window, &self) ||
      !XGetWindowAttributes(display, RootWindowOfScreen(self.screen), &root)) {
    return true;
  }
  return (root.all_event_masks & SubstructureRedirectMask) != 0;
}

// Mesa's software rasteriser reads a window's size again only after a swap, so
// the first frame after a change would be drawn at the old size (into a window
// grown or shrunk before its first frame, nothing of it in sight). One black
// frame swapped at once makes the next one fill the window. The GL state the
// device relies on is put back.
void SwapBlackFrame(GlContext* context) {
  GLint drawFramebuffer = 0;
  glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &drawFramebuffer);
  GLfloat clear[4];
  glGetFloatv(GL_COLOR_CLEAR_VALUE, clear);
  GLboolean mask[4];
  glGetBooleanv(GL_COLOR_WRITEMASK, mask);
  const GLboolean scissor = glIsEnabled(GL_SCISSOR_TEST);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
  glDisable(GL_SCISSOR_TEST);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT);
  context->SwapBuffers();
  glClearColor(clear[0], clear[1], clear[2], clear[3]);
  glColorMask(mask[0], mask[1], mask[2], mask[3]);
  if (scissor) glEnable(GL_SCISSOR_TEST);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, GLuint(drawFramebuffer));
}

constexpr int kDefaultWidth = 640, kDefaultHeight = 480;
constexpr Uint32 kIdleMs = 20;  // a turn of the loop while nothing is drawn

// SDL's video start asks for the session's message bus (its input-method
// support). Given no address of it, libdbus forks to run dbus-launch, which
// finds the bus of the X display or starts one. Where it cannot (no address,
// no bus socket of the user's, no dbus-launch installed) that fork cost each
// start a millisecond or more for nothing: the address is then set to one that
// fails at once while the video starts, and taken away again. SDL goes on
// without the bus, as after the launch that failed. (The environment is
// changed before the threads that read it start, as for the compose table.)
class HopelessBusLaunchSkipped {
 public:
  HopelessBusLaunchSkipped() {
    if (!platform::SessionBusOutOfReach()) return;
    wasEmpty_ = std::getenv(kName) != nullptr;
    setenv(kName, "disabled:", 1);
    set_ = true;
  }
  ~HopelessBusLaunchSkipped() {
    if (!set_) return;
    if (wasEmpty_) {
      setenv(kName, "", 1);
    } else {
      unsetenv(kName);
    }
  }
  HopelessBusLaunchSkipped(const HopelessBusLaunchSkipped&) = delete;
  HopelessBusLaunchSkipped& operator=(const HopelessBusLaunchSkipped&) = delete;

 private:
  static constexpr const char* kName = "DBUS_SESSION_BUS_ADDRESS";

  bool set_ = false, wasEmpty_ = false;
};

}  // namespace

Framework::Framework() : impl_(std::make_unique<Impl>()) {
  clock_ = [] {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
  };
  powerSource_ = GetSystemPowerStatus;
  monitorSource_ = [this] { return impl_->monitor.Read(); };
}

Framework::~Framework() { Shutdown(); }

HRESULT Framework::Init(std::string_view extraCommandLine) {
  // Switches of the form -name:value separated by blanks; only -forcevsync is known.
  size_t pos = 0;
  while (pos < extraCommandLine.size()) {
    const size_t end = std::min(extraCommandLine.find(' ', pos), extraCommandLine.size());
    const std::string_view word = extraCommandLine.substr(pos, end - pos);
    constexpr std::string_view kVsync = "-forcevsync:";
    if (word.substr(0, kVsync.size()) == kVsync) {
      const std::string_view value = word.substr(kVsync.size());
      if (value == "0" || value == "1") forceVsync_ = value == "1" ? 1 : 0;
      else Log("framework: bad switch " + std::string(word));
    } else if (!word.empty()) {
      Log("framework: unknown switch " + std::string(word));
    }
    pos = end + 1;
  }
  bool video = false;
  {
    const HopelessBusLaunchSkipped noBusLaunch;
    video = InitFrameworkVideo();
  }
  if (!video) {
    Fail(kExitNoDisplay, std::string("no window system could be opened: ") + SDL_GetError());
    return E_FAIL;
  }
  initialised_ = true;
  return S_OK;
}

void Framework::SetHotkeyHandling(bool altEnter, bool escape, bool pause) {
  hotkeyAltEnter_ = altEnter, hotkeyEscape_ = escape, hotkeyPause_ = pause;
}

void Framework::SetCursorSettings(bool show, bool clip) {
  showCursorFullScreen_ = show, clipCursorFullScreen_ = clip;
  ApplyCursor();
}

void Framework::SetCallbackDeviceAcceptable(IsDeviceAcceptableFn fn, void* c) { acceptable_ = {fn, c}; }
void Framework::SetCallbackModifyDeviceSettings(ModifyDeviceSettingsFn fn, void* c) { modify_ = {fn, c}; }
void Framework::SetCallbackDeviceCreated(DeviceCreatedFn fn, void* c) { created_ = {fn, c}; }
void Framework::SetCallbackDeviceReset(DeviceResetFn fn, void* c) { reset_ = {fn, c}; }
void Framework::SetCallbackDeviceLost(DeviceLostFn fn, void* c) { lost_ = {fn, c}; }
void Framework::SetCallbackDeviceDestroyed(DeviceDestroyedFn fn, void* c) { destroyed_ = {fn, c}; }
void Framework::SetCallbackFrameMove(FrameMoveFn fn, void* c) { frameMove_ = {fn, c}; }
void Framework::SetCallbackFrameRender(FrameRenderFn fn, void* c) { frameRender_ = {fn, c}; }
void Framework::SetCallbackMsgProc(MsgProcFn fn, void* c) { msgProc_ = {fn, c}; }
void Framework::SetCallbackKeyboard(KeyboardFn fn, void* c) { keyboard_ = {fn, c}; }
void Framework::SetCallbackMouse(MouseFn fn, bool moves, void* c) {
  mouse_ = {fn, c};
  mouseMoves_ = moves;
}
void Framework::SetCallbackFrameCapture(FrameRenderFn fn, void* c) { capture_ = {fn, c}; }
void Framework::SetCallbackQuit(QuitFn fn, void* c) { quit_ = {fn, c}; }

void Framework::SetClockForTesting(std::function<double()> seconds) { clock_ = std::move(seconds); }
void Framework::SetPowerSourceForTesting(std::function<bool(SystemPowerStatus*)> source) {
  powerSource_ = std::move(source);
}
void Framework::SetMonitorPowerSourceForTesting(std::function<int()> source) { monitorSource_ = std::move(source); }

double Framework::Now() const { return clock_(); }

void Framework::Fail(int exitCode, std::string_view what) {
  if (exitCode_ == kExitOk) {
    // The first failure is the caller's to report (FailureText), once.
    exitCode_ = exitCode;
    failureText_ = what;
  } else {
    Log("framework: " + std::string(what));
  }
  quitting_ = true;
}

bool Framework::SendMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
  if (!msgProc_.fn) return false;
  bool handled = false;
  msgProc_.fn(GetWindow(), msg, wParam, lParam, &handled, msgProc_.context);
  return handled;
}

// The callback may narrow the window's sizes; equal minimum and maximum make a
// window of fixed size. Our windows have no frame, so these are client sizes.
void Framework::SendMinMaxInfo() {
  if (!impl_->window) return;
  MINMAXINFO info;
  int w = 0, h = 0;
  SDL_GetWindowSize(impl_->window, &w, &h);
  SDL_Rect bounds{0, 0, 16384, 16384};
  SDL_GetDisplayBounds(std::max(SDL_GetWindowDisplayIndex(impl_->window), 0), &bounds);
  info.ptMaxSize = {bounds.w, bounds.h};
  info.ptMaxPosition = {bounds.x, bounds.y};
  info.ptMaxTrackSize = {16384, 16384};
  info.ptMinTrackSize = {1, 1};
  const MINMAXINFO before = info;
  if (!SendMessage(WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info))) return;
  if (info.ptMinTrackSize.x != before.ptMinTrackSize.x || info.ptMinTrackSize.y != before.ptMinTrackSize.y) {
    SDL_SetWindowMinimumSize(impl_->window, std::max(info.ptMinTrackSize.x, 1), std::max(info.ptMinTrackSize.y, 1));
  }
  if (info.ptMaxTrackSize.x != before.ptMaxTrackSize.x || info.ptMaxTrackSize.y != before.ptMaxTrackSize.y) {
    SDL_SetWindowMaximumSize(impl_->window, std::max(info.ptMaxTrackSize.x, 1), std::max(info.ptMaxTrackSize.y, 1));
  }
  const bool fixed = info.ptMinTrackSize.x == info.ptMaxTrackSize.x && info.ptMinTrackSize.y == info.ptMaxTrackSize.y;
  SDL_SetWindowResizable(impl_->window, fixed ? SDL_FALSE : SDL_TRUE);
  if (fixed && (w != info.ptMaxTrackSize.x || h != info.ptMaxTrackSize.y)) {
    SDL_SetWindowSize(impl_->window, info.ptMaxTrackSize.x, info.ptMaxTrackSize.y);
  }
}

HRESULT Framework::CreateWindow(std::string_view title, WindowId parent, const RECT* bounds) {
  if (impl_->context || impl_->window) return E_FAIL;  // one window per framework
  if (!initialised_ && FAILED(Init())) return E_FAIL;
  title_ = std::string(title);
  std::string error;
  if (parent) {
    auto child = CreateChildWindow(parent, &error);
    if (!child) {
      Fail(kExitNoDisplay, "no window in the parent: " + error);
      return E_FAIL;
    }
    impl_->child = child.get();
    impl_->context = std::move(child);
    parent_ = parent;
  } else {
    int x = SDL_WINDOWPOS_CENTERED, y = SDL_WINDOWPOS_CENTERED, w = kDefaultWidth, h = kDefaultHeight;
    if (bounds && bounds->right > bounds->left && bounds->bottom > bounds->top) {
      x = bounds->left, y = bounds->top;
      w = bounds->right - bounds->left, h = bounds->bottom - bounds->top;
    }
    const auto make = [&] {
      SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
      SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);  // the device draws into a framebuffer of its own
      SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
      SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, 0);
      impl_->window = SDL_CreateWindow(title_.c_str(), x, y, w, h,
                                       SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE);
      if (!impl_->window) {
        error = std::string("no window: ") + SDL_GetError();
        return false;
      }
      impl_->context = CreateSdlContext(impl_->window, &error);
      if (impl_->context) return true;
      SDL_DestroyWindow(impl_->window);
      impl_->window = nullptr;
      return false;
    };
    // The popup windows would go with a restart of the video.
    if (!make() && !(impl_->popups.empty() && RestartFrameworkVideoWithGlx() && make())) {
      Fail(kExitNoDisplay, error);
      return E_FAIL;
    }
    KeepGlLibraryLoaded();
    // With EGL's software renderer every swap sends the frame through the X
    // connection's socket: the frames go through shared memory instead.
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetHintBoolean(SDL_HINT_VIDEO_X11_FORCE_EGL, SDL_FALSE) && SDL_GetWindowWMInfo(impl_->window, &info) &&
        info.subsystem == SDL_SYSWM_X11) {
      impl_->context = PutFramesThroughSharedMemory(std::move(impl_->context), DisplayString(info.info.x11.display),
                                                    info.info.x11.window);
    }
  }
  impl_->context->DrawableSize(&impl_->boundWidth, &impl_->boundHeight);
  SendMessage(WM_CREATE, 0, 0);
  SendMinMaxInfo();
  return S_OK;
}

HRESULT Framework::CreateDevice(bool windowed, UINT width, UINT height, bool allowLarger,
                                D3DMULTISAMPLE_TYPE multiSample) {
  DeviceSettings s;
  s.windowed = windowed;
  s.width = width;
  s.height = height;
  s.allowLargerThanDisplay = allowLarger;
  s.multiSampleType = multiSample;
  return CreateDevice(s);
}

// Puts the window into the wanted mode and size; the back buffer then takes the
// window's drawable size.
HRESULT Framework::ApplyWindowMode(const DeviceSettings& wanted) {
  SDL_Window* window = impl_->window;
  if (!window) return S_OK;  // a foreign parent decides our size
  const int display = std::clamp(int(wanted.adapterOrdinal), 0, std::max(SDL_GetNumVideoDisplays() - 1, 0));
  const bool fullScreenNow =
      impl_->coversDisplay || (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
  if (!wanted.windowed) {
    if (fullScreenNow && SDL_GetWindowDisplayIndex(window) == display) return S_OK;
    if (!fullScreenNow) {
      int w = 0, h = 0;
      SDL_GetWindowSize(window, &w, &h);
      windowedWidth_ = UINT(w), windowedHeight_ = UINT(h);
      SDL_GetWindowPosition(window, &impl_->windowedX, &impl_->windowedY);
    }
    SDL_SetWindowFullscreen(window, 0);
    SDL_Rect bounds;
    const bool placed = SDL_GetDisplayBounds(display, &bounds) == 0;
    if (placed) SDL_SetWindowPosition(window, bounds.x, bounds.y);
    // SDL asks the window manager for the full-screen state and then waits for
    // the window to move and grow, up to a tenth of a second at every start.
    // Without a manager nothing answers, and nothing would place the window
    // either: it covers the display by its own place and size.
    if (placed && !WindowManagerRuns(window)) {
      SDL_SetWindowSize(window, bounds.w, bounds.h);
      impl_->coversDisplay = true;
      return S_OK;
    }
    impl_->coversDisplay = false;
    if (SDL_SetWindowFullscreen(window, SDL_WINDOW_FULLSCREEN_DESKTOP) != 0) {
      Log(std::string("framework: no full screen: ") + SDL_GetError());
      return E_FAIL;
    }
    return S_OK;
  }
  // A size of 0 keeps the window's present size, or the one it had before full screen.
  int cw = 0, ch = 0;
  SDL_GetWindowSize(window, &cw, &ch);
  if (fullScreenNow) {
    SDL_SetWindowFullscreen(window, 0);
    impl_->coversDisplay = false;
    // Back where it was: SDL's own memory of the place holds the display's
    // corner, where the window went before full screen.
    SDL_SetWindowPosition(window, impl_->windowedX, impl_->windowedY);
    cw = int(windowedWidth_ ? windowedWidth_ : kDefaultWidth);
    ch = int(windowedHeight_ ? windowedHeight_ : kDefaultHeight);
  }
  int w = wanted.width ? int(wanted.width) : cw;
  int h = wanted.height ? int(wanted.height) : ch;
  if (!wanted.allowLargerThanDisplay) {
    SDL_Rect usable;
    if (SDL_GetDisplayUsableBounds(std::max(SDL_GetWindowDisplayIndex(window), 0), &usable) == 0) {
      w = std::min(w, usable.w);
      h = std::min(h, usable.h);
    }
  }
  SDL_GetWindowSize(window, &cw, &ch);
  if (cw != w || ch != h) SDL_SetWindowSize(window, w, h);
  return S_OK;
}

HRESULT Framework::CreateDevice(const DeviceSettings& requested) {
  if (device_) return E_FAIL;
  if (!impl_->context && FAILED(CreateWindow("Direct3D Window"))) return E_FAIL;
  DeviceSettings wanted = requested;
  if (parent_) wanted.windowed = true;  // a child of a foreign window is never full screen
  if (forceVsync_ >= 0) wanted.vsync = forceVsync_ == 1;
  if (!impl_->context->MakeCurrent()) {
    Fail(kExitCreatingDevice, "the window's context did not become current");
    return E_FAIL;
  }
  if (FAILED(ApplyWindowMode(wanted))) {
    Fail(kExitCreatingDevice, "the window mode could not be set");
    return E_FAIL;
  }
  if (impl_->window) SDL_ShowWindow(impl_->window);
  int w = 0, h = 0;
  impl_->context->DrawableSize(&w, &h);
  if (impl_->context->HasWindow() && (w != impl_->boundWidth || h != impl_->boundHeight)) {
    SwapBlackFrame(impl_->context.get());
  }
  impl_->boundWidth = impl_->boundHeight = -1;
  Device::Settings deviceSettings;
  deviceSettings.width = UINT(std::max(w, 1));
  deviceSettings.height = UINT(std::max(h, 1));
  deviceSettings.samples = wanted.multiSampleType;
  HRESULT hr = CreateGlDevice(deviceSettings, device_.ReleaseAndGetAddressOf());
  if (FAILED(hr)) {
    Fail(kExitCreatingDevice, "no device");
    return hr;
  }
  D3DCAPS9 caps;
  device_->GetDeviceCaps(&caps);
  const bool acceptable = !acceptable_.fn || acceptable_.fn(caps, wanted.adapterFormat, wanted.backBufferFormat,
                                                            wanted.windowed, acceptable_.context);
  if (!acceptable || (modify_.fn && !modify_.fn(&wanted, modify_.context))) {
    device_.Reset();
    Fail(kExitNoCompatibleDevice, "no compatible device");
    return E_FAIL;
  }
  if (wanted.multiSampleType != deviceSettings.samples) {
    hr = Backend(device_.Get())->ResizeBackBuffer(deviceSettings.width, deviceSettings.height, wanted.multiSampleType);
    if (FAILED(hr)) {
      device_.Reset();
      Fail(kExitCreatingDevice, "no back buffer");
      return hr;
    }
  }
  settings_ = wanted;
  settings_.width = device_->BackBufferWidth();
  settings_.height = device_->BackBufferHeight();
  settings_.multiSampleType = device_->Samples() > 1 ? D3DMULTISAMPLE_TYPE(device_->Samples()) : D3DMULTISAMPLE_NONE;
  Backend(device_.Get())->SetPresentContext(impl_->context.get());
  impl_->context->SetSwapInterval(settings_.vsync ? 1 : 0);

  const D3DSURFACE_DESC desc = GetBackBufferSurfaceDesc();
  if (created_.fn) {
    hr = created_.fn(device_.Get(), &desc, created_.context);
    if (FAILED(hr)) {
      // Whatever the callback made before it failed is released by its destroyed twin.
      if (destroyed_.fn) destroyed_.fn(destroyed_.context);
      Backend(device_.Get())->SetPresentContext(nullptr);
      device_.Reset();
      Fail(kExitCreatingDeviceObjects, "the device-created callback failed");
      return hr;
    }
  }
  deviceObjectsCreated_ = true;
  hr = ResetDeviceObjects();
  if (FAILED(hr)) return hr;
  timeStarted_ = false;
  ApplyCursor();
  return S_OK;
}

HRESULT Framework::ChangeDevice(const DeviceSettings& requested) {
  if (!device_) return E_FAIL;
  DeviceSettings wanted = requested;
  if (parent_) wanted.windowed = true;
  if (forceVsync_ >= 0) wanted.vsync = forceVsync_ == 1;
  // The application may refuse the change; the device then stays as it is.
  if (modify_.fn && !modify_.fn(&wanted, modify_.context)) return E_ABORT;
  if (wanted.windowed != settings_.windowed && acceptable_.fn) {
    D3DCAPS9 caps;
    device_->GetDeviceCaps(&caps);
    if (!acceptable_.fn(caps, wanted.adapterFormat, wanted.backBufferFormat, wanted.windowed, acceptable_.context)) {
      return E_ABORT;
    }
  }
  if (FAILED(ApplyWindowMode(wanted))) return E_FAIL;
  impl_->context->MakeCurrent();
  if (deviceObjectsReset_ && lost_.fn) lost_.fn(lost_.context);
  deviceObjectsReset_ = false;
  int w = 0, h = 0;
  impl_->context->DrawableSize(&w, &h);
  if (UINT(w) != settings_.width || UINT(h) != settings_.height) SwapBlackFrame(impl_->context.get());
  HRESULT hr = Backend(device_.Get())->ResizeBackBuffer(UINT(std::max(w, 1)), UINT(std::max(h, 1)), wanted.multiSampleType);
  if (FAILED(hr)) {
    Fail(kExitResettingDevice, "no back buffer of the new size");
    FinishDevice();
    return hr;
  }
  settings_ = wanted;
  settings_.width = device_->BackBufferWidth();
  settings_.height = device_->BackBufferHeight();
  settings_.multiSampleType = device_->Samples() > 1 ? D3DMULTISAMPLE_TYPE(device_->Samples()) : D3DMULTISAMPLE_NONE;
  impl_->context->SetSwapInterval(settings_.vsync ? 1 : 0);
  hr = ResetDeviceObjects();
  if (FAILED(hr)) return hr;
  ApplyCursor();
  return S_OK;
}

HRESULT Framework::ToggleFullScreen() {
  if (!device_ || parent_) return E_FAIL;
  DeviceSettings wanted = settings_;
  wanted.windowed = !settings_.windowed;
  wanted.width = wanted.height = 0;  // the display's size, or the window's size before
  return ChangeDevice(wanted);
}

// Lost (when reset), destroyed, and the device goes.
HRESULT Framework::ResetDeviceObjects() {
  const D3DSURFACE_DESC desc = GetBackBufferSurfaceDesc();
  if (reset_.fn) {
    const HRESULT hr = reset_.fn(device_.Get(), &desc, reset_.context);
    if (FAILED(hr)) {
      if (lost_.fn) lost_.fn(lost_.context);
      Fail(kExitResettingDeviceObjects, "the device-reset callback failed");
      FinishDevice();
      return hr;
    }
  }
  deviceObjectsReset_ = true;
  return S_OK;
}

void Framework::FinishDevice() {
  if (!device_) return;
  if (impl_->context) impl_->context->MakeCurrent();
  if (deviceObjectsReset_ && lost_.fn) lost_.fn(lost_.context);
  deviceObjectsReset_ = false;
  if (deviceObjectsCreated_ && destroyed_.fn) destroyed_.fn(destroyed_.context);
  deviceObjectsCreated_ = false;
  Backend(device_.Get())->SetPresentContext(nullptr);
  device_.Reset();
}

void Framework::Shutdown() {
  FinishDevice();
  if (impl_->window) {
    SDL_ShowCursor(SDL_ENABLE);  // the cursor is the process's, not the window's
    SDL_SetWindowGrab(impl_->window, SDL_FALSE);
  }
  impl_ = std::make_unique<Impl>();
  parent_ = 0;
}

void Framework::PostQuit(int exitCode) {
  if (!quitting_) exitCode_ = exitCode;
  quitting_ = true;
}

void Framework::Pause(bool pauseTime, bool pauseRendering) {
  const bool timeWasPaused = IsTimePaused();
  timePauses_ = std::max(0, timePauses_ + (pauseTime ? 1 : -1));
  renderPauses_ = std::max(0, renderPauses_ + (pauseRendering ? 1 : -1));
  // Time skips the paused span: the base moves forward by its length.
  if (!timeWasPaused && IsTimePaused()) pausedAt_ = Now();
  if (timeWasPaused && !IsTimePaused()) baseTime_ += Now() - pausedAt_;
}

Device* Framework::GetDevice() const { return device_.Get(); }

D3DSURFACE_DESC Framework::GetBackBufferSurfaceDesc() const {
  D3DSURFACE_DESC desc;
  if (!device_) return desc;
  desc = device_->BackBufferDesc();
  desc.Format = settings_.backBufferFormat;
  return desc;
}

WindowId Framework::GetWindow() const {
  if (impl_->child) return impl_->child->Window();
  return X11Id(impl_->window);
}

void Framework::SetWindowTitle(std::string_view title) {
  title_ = std::string(title);
  if (impl_->window) SDL_SetWindowTitle(impl_->window, title_.c_str());
}

void Framework::HideWindow() {
  if (impl_->window) SDL_HideWindow(impl_->window);
}

void Framework::SetWindowClientSize(UINT width, UINT height) {
  if (!impl_->window || width == 0 || height == 0) return;
  SDL_SetWindowSize(impl_->window, int(width), int(height));
}

void Framework::ApplyCursor() {
  if (!impl_->window) return;
  const bool fullScreen = !settings_.windowed && device_;
  SDL_ShowCursor(!fullScreen || showCursorFullScreen_ ? SDL_ENABLE : SDL_DISABLE);
  SDL_SetWindowGrab(impl_->window, fullScreen && clipCursorFullScreen_ ? SDL_TRUE : SDL_FALSE);
}

// A new drawable size gives the device a new back buffer (lost, then reset).
void Framework::CheckSize() {
  if (!device_ || minimised_) return;
  int w = 0, h = 0;
  impl_->context->DrawableSize(&w, &h);
  if (w <= 0 || h <= 0 || (UINT(w) == settings_.width && UINT(h) == settings_.height)) return;
  DeviceSettings wanted = settings_;
  wanted.width = UINT(w);
  wanted.height = UINT(h);
  ChangeDevice(wanted);
}

// Losing the focus in full screen pauses until it comes back (one level).
void Framework::Deactivate(bool active) {
  if (active == active_) return;
  active_ = active;
  if (!active && !settings_.windowed && !pausedForDeactivation_) {
    pausedForDeactivation_ = true;
    Pause(true, true);
  } else if (active && pausedForDeactivation_) {
    pausedForDeactivation_ = false;
    Pause(false, false);
  }
}

void Framework::PollPower(double now) {
  if (lastPowerPoll_ >= 0.0 && now - lastPowerPoll_ < 1.0) return;
  lastPowerPoll_ = now;
  // The monitor going to low power or off, and coming back on.
  const int monitor = monitorSource_ ? monitorSource_() : kMonitorUnknown;
  if (monitor != kMonitorUnknown && monitor != lastMonitor_) {
    lastMonitor_ = monitor;
    SendMessage(WM_SYSCOMMAND, SC_MONITORPOWER, LPARAM(monitor));
  }
  SystemPowerStatus status;
  if (!powerSource_ || !powerSource_(&status)) return;
  const std::optional<SystemPowerStatus> before = lastPower_;
  lastPower_ = status;
  if (!before) return;  // the first reading is the baseline
  if (status.ACLineStatus == before->ACLineStatus && status.BatteryFlag == before->BatteryFlag) return;
  SendMessage(WM_POWERBROADCAST, PBT_APMPOWERSTATUSCHANGE, 0);
  const auto low = [](const SystemPowerStatus& s) { return s.ACLineStatus == 0 && s.BatteryFlag != 255 && (s.BatteryFlag & 2); };
  if (low(status) && !low(*before)) SendMessage(WM_POWERBROADCAST, PBT_APMBATTERYLOW, 0);
}

void Framework::Render() {
  const double now = Now();
  if (!timeStarted_) {
    timeStarted_ = true;
    baseTime_ = now;
    if (IsTimePaused()) pausedAt_ = now;
    time_ = 0.0;
    elapsed_ = 0.0f;
  } else if (IsTimePaused()) {
    elapsed_ = 0.0f;
  } else {
    const double t = now - baseTime_;
    elapsed_ = float(std::max(t - time_, 0.0));
    time_ = std::max(t, time_);
  }
  if (IsRenderingPaused() || minimised_) {
    SDL_Delay(kIdleMs);  // nothing to draw: yield rather than spin
    return;
  }
  impl_->context->MakeCurrent();
  if (frameMove_.fn) frameMove_.fn(time_, elapsed_, frameMove_.context);
  if (frameRender_.fn) frameRender_.fn(device_.Get(), time_, elapsed_, frameRender_.context);
  if (!device_) return;  // the render callback shut the framework down
  device_->Present();
  if (capture_.fn) capture_.fn(device_.Get(), time_, elapsed_, capture_.context);
}

bool Framework::Step() {
  if (ended_) return false;
  ProcessEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
  if (!quitting_ && impl_->child && impl_->child->Closed()) PostQuit(0);
  if (!quitting_ && impl_->child && device_) {
    int w = 0, h = 0;
    impl_->child->DrawableSize(&w, &h);
    if ((UINT(w) != settings_.width || UINT(h) != settings_.height) &&
        !SendMessage(WM_SIZE, SIZE_RESTORED, MakeLParam(w, h))) {
      CheckSize();
    }
  }
  if (!quitting_) PollPower(Now());
  if (!quitting_ && device_) Render();
  if (quitting_) {
    if (quit_.fn && failureText_.empty()) quit_.fn(exitCode_, quit_.context);
    Shutdown();
    ended_ = true;
    return false;
  }
  return true;
}

bool Framework::ProcessInputEvents() {
  if (initialised_ && !ended_ && !inEvents_ && impl_->window && !quitting_) ProcessEvents(SDL_KEYDOWN, SDL_MOUSEWHEEL);
  return quitting_;
}

void Framework::ProcessEvents(uint32_t first, uint32_t last) {
  // Every queued event, also those queued after the last pump (polling would
  // stop at SDL's pump marker and leave them for the next turn).
  SDL_PumpEvents();
  inEvents_ = true;
  struct Done {
    bool& flag;
    ~Done() { flag = false; }
  } done{inEvents_};
  SDL_Event e;
  while (SDL_PeepEvents(&e, 1, SDL_GETEVENT, first, last) > 0) {
    const Uint32 mainId = impl_->window ? SDL_GetWindowID(impl_->window) : 0;
    Uint32 windowId = 0;
    switch (e.type) {
      case SDL_WINDOWEVENT: windowId = e.window.windowID; break;
      case SDL_KEYDOWN:
      case SDL_KEYUP: windowId = e.key.windowID; break;
      case SDL_MOUSEMOTION: windowId = e.motion.windowID; break;
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP: windowId = e.button.windowID; break;
      case SDL_MOUSEWHEEL: windowId = e.wheel.windowID; break;
      default: break;
    }
    if (e.type == SDL_QUIT) {  // SIGTERM or SIGINT: a clean end
      PostQuit(0);
      continue;
    }
    // Popup windows get their own messages.
    auto popup = std::find_if(impl_->popups.begin(), impl_->popups.end(), [&](const Impl::Popup& p) {
      return windowId != 0 && SDL_GetWindowID(p.window) == windowId;
    });
    if (popup != impl_->popups.end()) {
      const Impl::Popup p = *popup;
      switch (e.type) {
        case SDL_MOUSEMOTION: p.proc(p.id, WM_MOUSEMOVE, 0, MakeLParam(e.motion.x, e.motion.y), p.context); break;
        case SDL_MOUSEBUTTONDOWN: {
          const UINT msg = e.button.button == SDL_BUTTON_LEFT     ? WM_LBUTTONDOWN
                           : e.button.button == SDL_BUTTON_RIGHT  ? WM_RBUTTONDOWN
                           : e.button.button == SDL_BUTTON_MIDDLE ? WM_MBUTTONDOWN
                                                                  : WM_XBUTTONDOWN;
          p.proc(p.id, msg, 0, MakeLParam(e.button.x, e.button.y), p.context);
          break;
        }
        case SDL_MOUSEWHEEL: p.proc(p.id, WM_MOUSEWHEEL, WPARAM(uint16_t(e.wheel.y * 120)) << 16, 0, p.context); break;
        default: break;
      }
      continue;
    }
    if (windowId != mainId || mainId == 0) continue;
    switch (e.type) {
      case SDL_WINDOWEVENT:
        switch (e.window.event) {
          case SDL_WINDOWEVENT_SIZE_CHANGED: {
            const WPARAM kind = (SDL_GetWindowFlags(impl_->window) & SDL_WINDOW_MAXIMIZED) ? SIZE_MAXIMIZED : SIZE_RESTORED;
            if (!SendMessage(WM_SIZE, kind, MakeLParam(e.window.data1, e.window.data2))) CheckSize();
            break;
          }
          case SDL_WINDOWEVENT_MINIMIZED:
            if (!SendMessage(WM_SIZE, SIZE_MINIMIZED, 0)) minimised_ = true;
            break;
          case SDL_WINDOWEVENT_RESTORED:
          case SDL_WINDOWEVENT_MAXIMIZED:
            if (minimised_) {
              minimised_ = false;
              CheckSize();
            }
            break;
          case SDL_WINDOWEVENT_FOCUS_GAINED:
          case SDL_WINDOWEVENT_FOCUS_LOST: {
            const bool active = e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED;
            if (!SendMessage(WM_ACTIVATEAPP, active ? 1 : 0, 0)) Deactivate(active);
            break;
          }
          case SDL_WINDOWEVENT_CLOSE:
            if (!SendMessage(WM_CLOSE, 0, 0)) PostQuit(0);
            break;
          default: break;
        }
        break;
      case SDL_KEYDOWN:
      case SDL_KEYUP: {
        const bool down = e.type == SDL_KEYDOWN;
        const UINT vk = VirtualKeyFromSdl(e.key.keysym.sym);
        const bool alt = (e.key.keysym.mod & KMOD_ALT) != 0;
        if (keyboard_.fn) keyboard_.fn(vk, down, alt, keyboard_.context);
        if (!down || e.key.repeat) break;
        if (vk == VK_ESCAPE && hotkeyEscape_) {
          if (!SendMessage(WM_CLOSE, 0, 0)) PostQuit(0);
        } else if (vk == VK_RETURN && alt && hotkeyAltEnter_) {
          ToggleFullScreen();
        } else if (vk == VK_PAUSE && hotkeyPause_) {
          // Toggles the time pause alone; the rendering level stays as it is.
          const int renderLevel = renderPauses_;
          Pause(!IsTimePaused(), false);
          renderPauses_ = renderLevel;
        }
        break;
      }
      case SDL_MOUSEMOTION:
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP:
      case SDL_MOUSEWHEEL: {
        int x = 0, y = 0, wheel = 0;
        if (e.type == SDL_MOUSEMOTION) {
          if (!mouseMoves_) break;
          x = e.motion.x, y = e.motion.y;
        } else if (e.type == SDL_MOUSEWHEEL) {
          SDL_GetMouseState(&x, &y);
          wheel = e.wheel.y * 120 * (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1 : 1);
        } else {
          x = e.button.x, y = e.button.y;
          const uint32_t bit = SDL_BUTTON(e.button.button);
          impl_->buttons = e.type == SDL_MOUSEBUTTONDOWN ? impl_->buttons | bit : impl_->buttons & ~bit;
        }
        const uint32_t b = impl_->buttons;
        if (mouse_.fn) {
          mouse_.fn(b & SDL_BUTTON_LMASK, b & SDL_BUTTON_RMASK, b & SDL_BUTTON_MMASK, b & SDL_BUTTON_X1MASK,
                    b & SDL_BUTTON_X2MASK, wheel, x, y, mouse_.context);
        }
        break;
      }
      default: break;
    }
  }
}

WindowId Framework::CreatePopupWindow(const RECT& rect, PopupProcFn proc, void* userContext) {
  if (!proc || (!initialised_ && FAILED(Init()))) return 0;
  const int w = std::max(rect.right - rect.left, 1), h = std::max(rect.bottom - rect.top, 1);
  SDL_Window* window = SDL_CreateWindow("", rect.left, rect.top, w, h,
                                        SDL_WINDOW_BORDERLESS | SDL_WINDOW_ALWAYS_ON_TOP | SDL_WINDOW_SKIP_TASKBAR);
  if (!window) {
    Log(std::string("framework: no popup window: ") + SDL_GetError());
    return 0;
  }
  if (SDL_Surface* surface = SDL_GetWindowSurface(window)) {
    SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
    SDL_UpdateWindowSurface(window);
  }
  const WindowId id = X11Id(window);
  impl_->popups.push_back({window, id, proc, userContext});
  return id;
}

void Framework::DestroyPopupWindow(WindowId window) {
  auto& popups = impl_->popups;
  for (auto it = popups.begin(); it != popups.end(); ++it) {
    if (it->id == window) {
      SDL_DestroyWindow(it->window);
      popups.erase(it);
      return;
    }
  }
}

}  // namespace platform::gfx
