// The application framework around the device: one window (an SDL2 window, or
// a child of a foreign X window), its OpenGL context and device, the device's
// created/reset/lost/destroyed callbacks, the frame loop with a counted pause
// of time and of rendering, a capture hook after each presented frame, and the
// display and power information the player reads.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/gfx/context.h"
#include "platform/gfx/device.h"

union SDL_Event;

namespace gfx {

struct DeviceSettings {
  bool windowed = true;
  UINT width = 640, height = 480;  // back buffer; windowed it follows the window's client size
  UINT multiSampleType = 0;        // 0 none, 2..16 samples (the device grants at most what it has)
  bool vsync = true;
  D3DFORMAT backBufferFormat = D3DFMT_X8R8G8B8;
};

enum class WindowMode {
  Windowed,           // resizable window
  FixedSize,          // window of exactly the requested size, not resizable
  FullScreenDesktop,  // borderless, the whole of the chosen display at its desktop mode
};

struct WindowOptions {
  std::string titleUtf8 = "";
  WindowMode mode = WindowMode::Windowed;
  int display = 0;  // display for full screen (and where a window is centred)
  UINT width = 640, height = 480;
  // A foreign X window to draw into (the screen saver's preview): we create a
  // child window of our own inside it. 0: none.
  unsigned long parentWindow = 0;
  bool hidden = false;  // for tests: no window shown
};

struct FrameworkCallbacks {
  std::function<bool(const D3DCAPS9& caps, D3DFORMAT adapterFormat, D3DFORMAT backBufferFormat, bool windowed)>
      isDeviceAcceptable;
  std::function<bool(DeviceSettings& settings)> modifyDeviceSettings;
  std::function<HRESULT(Device* device, const D3DSURFACE_DESC& backBuffer)> onCreateDevice;
  std::function<HRESULT(Device* device, const D3DSURFACE_DESC& backBuffer)> onResetDevice;
  std::function<void()> onLostDevice;
  std::function<void()> onDestroyDevice;
  std::function<void(double time, float elapsed)> onFrameMove;
  std::function<void(Device* device, double time, float elapsed)> onFrameRender;
  // Runs right after a frame was presented (only when rendering ran).
  std::function<void(Device* device, double time, float elapsed)> onCapture;
  // Every window event first; true means handled (no keyboard or mouse callback).
  std::function<bool(const SDL_Event& event)> onMessage;
  std::function<void(int32_t key, bool down, bool altDown)> onKeyboard;
  std::function<void(bool left, bool right, bool middle, int wheelDelta, int x, int y)> onMouse;
};

struct DisplayInfo {
  int index = 0;
  std::string name;
  int x = 0, y = 0, width = 0, height = 0;
  int refreshRate = 0;
};

struct PowerInfo {
  uint8_t acLineStatus = 255;        // 0 battery, 1 mains, 255 unknown
  uint8_t batteryLifePercent = 255;  // 255 unknown
  int32_t batteryLifeSeconds = -1;   // -1 unknown
};

// An X window id as given on a command line: "0x1a00003" (hexadecimal) or
// "27262979" (decimal). Nothing for text that is neither or is 0.
std::optional<unsigned long> ParseWindowId(std::string_view text);

class Framework {
 public:
  explicit Framework(FrameworkCallbacks callbacks);
  ~Framework();
  Framework(const Framework&) = delete;
  Framework& operator=(const Framework&) = delete;

  HRESULT CreateWindow(const WindowOptions& options);
  // Asks the acceptance and modify callbacks, makes the device and runs the
  // created and reset callbacks. E_FAIL when the device is not acceptable.
  HRESULT CreateDevice(const DeviceSettings& settings);
  // Runs until Quit (or the window is closed); returns the exit code.
  int MainLoop();
  // One pass of the loop: events, then (unless paused) frame move, render,
  // present and capture. False once the loop should end.
  bool Step();
  void Quit(int exitCode);

  // Counted like the original: each true adds one, each false takes one away.
  void Pause(bool pauseTime, bool pauseRendering);
  bool IsTimePaused() const { return timePauses_ > 0; }
  bool IsRenderingPaused() const { return renderPauses_ > 0; }
  double GetTime() const { return time_; }
  float GetElapsedTime() const { return elapsed_; }

  void SetVsync(bool on);
  // New back-buffer size or multisampling: lost, then reset.
  HRESULT ResetDevice(const DeviceSettings& settings);
  HRESULT ToggleFullScreen();
  void SetWindowTitle(std::u16string_view title);

  Device* GetDevice() const { return device_.Get(); }
  const DeviceSettings& GetDeviceSettings() const { return settings_; }
  bool IsWindowed() const { return settings_.windowed; }

  static std::vector<DisplayInfo> EnumerateDisplays();
  static PowerInfo GetPowerInfo();

 private:
  void HandleEvent(const SDL_Event& event);
  void DestroyDevice();
  void UpdateTime();
  D3DSURFACE_DESC BackBufferDesc() const;

  FrameworkCallbacks callbacks_;
  WindowOptions options_;
  DeviceSettings settings_;
  struct Window;
  std::unique_ptr<Window> window_;
  std::unique_ptr<GlContext> context_;
  ComPtr<Device> device_;
  bool running_ = true;
  int exitCode_ = 0;
  int timePauses_ = 0, renderPauses_ = 0;
  double time_ = 0.0;
  float elapsed_ = 0.0f;
  uint64_t lastCounter_ = 0;
};

}  // namespace gfx
