// The framework's window, device lifecycle and frame loop over SDL2.
#include "platform/gfx/framework.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <charconv>

#include "platform/core/text.h"

namespace gfx {

// Owns the SDL window and destroys it. window_ is never created when drawing into a foreign
// parent.
struct Framework::Window {
  SDL_Window* sdl = nullptr;
  ~Window() {
    if (sdl) SDL_DestroyWindow(sdl);
  }
};

namespace {

// SDL's video subsystem, shared by every framework of the process.
bool InitVideo() {
  // When video is already initialized, it returns without initializing again. That makes calls
  // from both CreateWindow and EnumerateDisplays cheap.
  if (SDL_WasInit(SDL_INIT_VIDEO)) return true;
  return SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) == 0;
}

}  // namespace

// Trims only spaces, and the prefix 0x or 0X selects base 16. " 0x1a00003 " parses, but "12ab",
// "0", "-5" and "" all give nothing. "0x" alone is parsed as decimal, stops after the 0 and fails.
std::optional<unsigned long> ParseWindowId(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  int base = 10;
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    text.remove_prefix(2);
    base = 16;
  }
  unsigned long id = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), id, base);
  if (text.empty() || ec != std::errc() || end != text.data() + text.size() || id == 0) return std::nullopt;
  return id;
}

Framework::Framework(FrameworkCallbacks callbacks) : callbacks_(std::move(callbacks)) {}

// The device goes first, so its callbacks still run with a live context. The context goes before
// the window it draws into.
Framework::~Framework() {
  DestroyDevice();
  context_.reset();
  window_.reset();
}

HRESULT Framework::CreateWindow(const WindowOptions& options) {
  // Kept so that CreateDevice and resize handling can check the mode and the parent.
  options_ = options;
  if (!InitVideo()) {
    Log(std::string("framework: no video: ") + SDL_GetError());
    return E_FAIL;
  }
  std::string error;
  // On this path no SDL window exists, so ToggleFullScreen fails and SetWindowTitle does nothing.
  // The framework always counts as windowed.
  if (options.parentWindow) {
    context_ = CreateChildWindowContext(options.parentWindow, &error);
    if (!context_) {
      Log("framework: " + error);
      return E_FAIL;
    }
    settings_.windowed = true;
    return S_OK;
  }
  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
  if (options.hidden) flags |= SDL_WINDOW_HIDDEN;
  // Centred on the chosen display. For full screen, these values are replaced by the display's
  // bounds when they can be read.
  int x = int(SDL_WINDOWPOS_CENTERED_DISPLAY(options.display)), y = x;
  int w = int(options.width), h = int(options.height);
  switch (options.mode) {
    case WindowMode::Windowed: flags |= SDL_WINDOW_RESIZABLE; break;
    case WindowMode::FixedSize: break;
    case WindowMode::FullScreenDesktop: {
      flags |= SDL_WINDOW_FULLSCREEN_DESKTOP | SDL_WINDOW_BORDERLESS;
      SDL_Rect bounds;
      if (SDL_GetDisplayBounds(options.display, &bounds) == 0) {
        x = bounds.x, y = bounds.y, w = bounds.w, h = bounds.h;
      }
      break;
    }
  }
  // SDL reads the GL attributes when it creates the window, so they must be set before
  // SDL_CreateWindow.
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);  // the device draws into its own framebuffer
  window_ = std::make_unique<Window>();
  window_->sdl = SDL_CreateWindow(options.titleUtf8.c_str(), x, y, w, h, flags);
  if (!window_->sdl) {
    Log(std::string("framework: no window: ") + SDL_GetError());
    return E_FAIL;
  }
  context_ = CreateSdlContext(window_->sdl, &error);
  if (!context_) {
    Log("framework: " + error);
    return E_FAIL;
  }
  // FixedSize counts as windowed.
  settings_.windowed = options.mode != WindowMode::FullScreenDesktop;
  return S_OK;
}

D3DSURFACE_DESC Framework::BackBufferDesc() const {
  D3DSURFACE_DESC desc = device_->BackBufferDesc();
  // The device reports its own description, so the format is overridden with the one in the
  // settings.
  desc.Format = settings_.backBufferFormat;
  return desc;
}

HRESULT Framework::CreateDevice(const DeviceSettings& requested) {
  // The context must be current before the GL device is made.
  if (!context_ || !context_->MakeCurrent()) return E_FAIL;
  DeviceSettings settings = requested;
  settings.windowed = settings_.windowed;
  // Windows that follow their window (resizable, full screen, foreign parent) take its drawable size.
  if (options_.mode != WindowMode::FixedSize || options_.parentWindow) {
    int w = 0, h = 0;
    context_->DrawableSize(&w, &h);
    if (w > 0 && h > 0) settings.width = UINT(w), settings.height = UINT(h);
  }
  // The callback may edit settings, and returning false vetoes creation with E_ABORT.
  if (callbacks_.modifyDeviceSettings && !callbacks_.modifyDeviceSettings(settings)) return E_ABORT;
  Device::Settings deviceSettings;
  deviceSettings.width = settings.width;
  deviceSettings.height = settings.height;
  deviceSettings.samples = settings.multiSampleType;
  // ReleaseAndGetAddressOf drops any previous device first.
  HRESULT hr = CreateGlDevice(deviceSettings, device_.ReleaseAndGetAddressOf());
  if (FAILED(hr)) return hr;
  D3DCAPS9 caps;
  device_->GetDeviceCaps(&caps);
  // The adapter format passed to the acceptance callback is always D3DFMT_X8R8G8B8.
  if (callbacks_.isDeviceAcceptable &&
      !callbacks_.isDeviceAcceptable(caps, D3DFMT_X8R8G8B8, settings.backBufferFormat, settings.windowed)) {
    device_.Reset();
    Log("framework: no acceptable device");
    return E_FAIL;
  }
  // The sample count the device actually granted replaces the requested one, so settings_
  // describes the real device.
  settings.multiSampleType = device_->Samples();
  settings_ = settings;
  device_->SetPresentContext(context_.get());
  context_->SetSwapInterval(settings.vsync ? 1 : 0);
  if (callbacks_.onCreateDevice) {
    hr = callbacks_.onCreateDevice(device_.Get(), BackBufferDesc());
    // A failed create callback still gets the destroy callback, so the application can free what
    // it made before failing.
    if (FAILED(hr)) {
      if (callbacks_.onDestroyDevice) callbacks_.onDestroyDevice();
      device_.Reset();
      return hr;
    }
  }
  if (callbacks_.onResetDevice) {
    hr = callbacks_.onResetDevice(device_.Get(), BackBufferDesc());
    if (FAILED(hr)) {
      if (callbacks_.onLostDevice) callbacks_.onLostDevice();
      DestroyDevice();
      return hr;
    }
  }
  // Restarts the clock so that the first frame's elapsed time excludes device creation.
  lastCounter_ = SDL_GetPerformanceCounter();
  return S_OK;
}

void Framework::DestroyDevice() {
  if (!device_) return;
  // Made current so the callbacks can free GL objects. Lost always comes before destroy.
  if (context_) context_->MakeCurrent();
  if (callbacks_.onLostDevice) callbacks_.onLostDevice();
  if (callbacks_.onDestroyDevice) callbacks_.onDestroyDevice();
  device_->SetPresentContext(nullptr);
  device_.Reset();
}

HRESULT Framework::ResetDevice(const DeviceSettings& requested) {
  if (!device_) return E_FAIL;
  DeviceSettings settings = requested;
  settings.windowed = settings_.windowed;
  // A veto returns before the lost callback, so the device stays as it was.
  if (callbacks_.modifyDeviceSettings && !callbacks_.modifyDeviceSettings(settings)) return E_ABORT;
  if (callbacks_.onLostDevice) callbacks_.onLostDevice();
  HRESULT hr = device_->ResizeBackBuffer(settings.width, settings.height, settings.multiSampleType);
  // On failure the device has had its lost callback but gets no reset callback, and settings_
  // keeps the old values.
  if (FAILED(hr)) return hr;
  settings.multiSampleType = device_->Samples();
  settings_ = settings;
  context_->SetSwapInterval(settings.vsync ? 1 : 0);
  return callbacks_.onResetDevice ? callbacks_.onResetDevice(device_.Get(), BackBufferDesc()) : S_OK;
}

HRESULT Framework::ToggleFullScreen() {
  if (!window_ || !window_->sdl) return E_FAIL;
  // Flips the current state, so calling this twice returns to where it started.
  const bool toFullScreen = settings_.windowed;
  if (SDL_SetWindowFullscreen(window_->sdl, toFullScreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) return E_FAIL;
  int w = 0, h = 0;
  context_->DrawableSize(&w, &h);
  DeviceSettings settings = settings_;
  // Set before ResetDevice, because ResetDevice copies windowed from settings_ over the one it is
  // given.
  settings_.windowed = !toFullScreen;
  if (w > 0 && h > 0) settings.width = UINT(w), settings.height = UINT(h);
  settings.windowed = settings_.windowed;
  return ResetDevice(settings);
}

void Framework::SetVsync(bool on) {
  settings_.vsync = on;
  if (context_) context_->SetSwapInterval(on ? 1 : 0);
}

void Framework::SetWindowTitle(std::u16string_view title) {
  if (window_ && window_->sdl) SDL_SetWindowTitle(window_->sdl, platform::Utf16ToUtf8(title).c_str());
}

// Each counter moves by one per call and never goes below zero. Two Pause(true, true) calls need
// two Pause(false, false) calls to resume. Pause(true, false) also lowers the render count.
void Framework::Pause(bool pauseTime, bool pauseRendering) {
  timePauses_ = std::max(0, timePauses_ + (pauseTime ? 1 : -1));
  renderPauses_ = std::max(0, renderPauses_ + (pauseRendering ? 1 : -1));
}

void Framework::Quit(int exitCode) {
  exitCode_ = exitCode;
  running_ = false;
}

void Framework::UpdateTime() {
  // The counter advances even while paused, so resuming gives no huge elapsed time.
  const uint64_t now = SDL_GetPerformanceCounter();
  const double seconds = double(now - lastCounter_) / double(SDL_GetPerformanceFrequency());
  lastCounter_ = now;
  if (IsTimePaused()) {
    elapsed_ = 0.0f;
    return;
  }
  time_ += seconds;
  elapsed_ = float(seconds);
}

void Framework::HandleEvent(const SDL_Event& e) {
  // A true result skips everything below, including quitting on close and resizing.
  if (callbacks_.onMessage && callbacks_.onMessage(e)) return;
  switch (e.type) {
    case SDL_QUIT:
      Quit(0);
      break;
    case SDL_WINDOWEVENT:
      // FixedSize windows ignore size changes. Others reset only when the drawable size really
      // differs, and the result of ResetDevice is ignored.
      if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED && device_ && options_.mode != WindowMode::FixedSize) {
        int w = 0, h = 0;
        context_->DrawableSize(&w, &h);
        if (w > 0 && h > 0 && (UINT(w) != settings_.width || UINT(h) != settings_.height)) {
          DeviceSettings s = settings_;
          s.width = UINT(w), s.height = UINT(h);
          ResetDevice(s);
        }
      } else if (e.window.event == SDL_WINDOWEVENT_CLOSE) {
        Quit(0);
      }
      break;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
      if (callbacks_.onKeyboard) {
        callbacks_.onKeyboard(e.key.keysym.sym, e.type == SDL_KEYDOWN, (e.key.keysym.mod & KMOD_ALT) != 0);
      }
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
    case SDL_MOUSEMOTION:
    case SDL_MOUSEWHEEL:
      if (callbacks_.onMouse) {
        int x = 0, y = 0;
        // The buttons and position come from SDL's current mouse state, not from the event.
        const Uint32 buttons = SDL_GetMouseState(&x, &y);
        // A wheel y of 1 gives 120 and -2 gives -240. Every other mouse event gives 0.
        const int wheel = e.type == SDL_MOUSEWHEEL ? e.wheel.y * 120 : 0;  // 120 per notch
        callbacks_.onMouse(buttons & SDL_BUTTON_LMASK, buttons & SDL_BUTTON_RMASK, buttons & SDL_BUTTON_MMASK, wheel,
                           x, y);
      }
      break;
    default:
      break;
  }
}

bool Framework::Step() {
  SDL_Event e;
  while (running_ && SDL_PollEvent(&e)) HandleEvent(e);
  // A child-window context reports here that its host window has gone.
  if (running_ && context_ && context_->Closed()) Quit(0);
  // Without a device, only events are handled: time does not advance and nothing is drawn.
  if (!running_ || !device_) return running_;
  UpdateTime();
  if (IsRenderingPaused()) {
    // Time still advances while rendering is paused. The short sleep keeps the loop from spinning.
    SDL_Delay(10);
    return running_;
  }
  if (callbacks_.onFrameMove) callbacks_.onFrameMove(time_, elapsed_);
  if (callbacks_.onFrameRender) callbacks_.onFrameRender(device_.Get(), time_, elapsed_);
  device_->Present();
  // Runs after Present, so onCapture sees the frame that was just shown.
  if (callbacks_.onCapture) callbacks_.onCapture(device_.Get(), time_, elapsed_);
  return running_;
}

int Framework::MainLoop() {
  while (Step()) {
  }
  // The device is torn down while the context still exists.
  DestroyDevice();
  return exitCode_;
}

std::vector<DisplayInfo> Framework::EnumerateDisplays() {
  std::vector<DisplayInfo> displays;
  if (!InitVideo()) return displays;
  const int count = SDL_GetNumVideoDisplays();
  for (int i = 0; i < count; ++i) {
    DisplayInfo d;
    d.index = i;
    if (const char* name = SDL_GetDisplayName(i)) d.name = name;
    SDL_Rect r;
    // When a query fails, that field keeps its default of zero or empty.
    if (SDL_GetDisplayBounds(i, &r) == 0) d.x = r.x, d.y = r.y, d.width = r.w, d.height = r.h;
    SDL_DisplayMode mode;
    if (SDL_GetDesktopDisplayMode(i, &mode) == 0) d.refreshRate = mode.refresh_rate;
    displays.push_back(d);
  }
  return displays;
}

PowerInfo Framework::GetPowerInfo() {
  PowerInfo info;
  int seconds = -1, percent = -1;
  // A power state that cannot be determined leaves acLineStatus at 255.
  switch (SDL_GetPowerInfo(&seconds, &percent)) {
    case SDL_POWERSTATE_ON_BATTERY: info.acLineStatus = 0; break;
    case SDL_POWERSTATE_NO_BATTERY:
    case SDL_POWERSTATE_CHARGING:
    case SDL_POWERSTATE_CHARGED: info.acLineStatus = 1; break;
    default: break;
  }
  // Capped at 100. SDL's -1 for an unknown value leaves 255, while seconds are passed on as given,
  // with -1 still meaning unknown.
  if (percent >= 0) info.batteryLifePercent = uint8_t(std::min(percent, 100));
  info.batteryLifeSeconds = seconds;
  return info;
}

}  // namespace gfx
