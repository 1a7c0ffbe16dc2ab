// The application framework of the graphics layer: one window (an SDL2 window,
// or a child window of our own inside a foreign X window), its OpenGL context and
// the device, the main loop with its callbacks, time with counted pauses, input,
// displays, power status and keep-awake.
//
// Every second the loop reads the power status and the monitor's power state
// (DPMS) and sends WM_POWERBROADCAST and WM_SYSCOMMAND (SC_MONITORPOWER) on changes.
//
// Callback order over a run: IsDeviceAcceptable, ModifyDeviceSettings, Created,
// Reset, then frames (FrameMove, FrameRender, present, capture hook); a resize,
// a full-screen toggle or a new sample count sends ModifyDeviceSettings (which
// may refuse it: the device then stays as it is), Lost and Reset; the end sends
// Lost then Destroyed.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/gfx/device/device.h"
#include "platform/gfx/device/device_types.h"

namespace platform::gfx {

// An X11 window id (0 = none). The main window of the framework and the parent
// given for a foreign window are both of this kind.
using WindowId = unsigned long;
using WPARAM = uintptr_t;
using LPARAM = intptr_t;
using LRESULT = intptr_t;

// ---- Window messages the framework sends to the message callback ----------------
inline constexpr UINT WM_CREATE = 0x0001;
inline constexpr UINT WM_SIZE = 0x0005;
inline constexpr UINT WM_CLOSE = 0x0010;
inline constexpr UINT WM_ACTIVATEAPP = 0x001C;
inline constexpr UINT WM_GETMINMAXINFO = 0x0024;  // lParam: MINMAXINFO*
inline constexpr UINT WM_MOUSEMOVE = 0x0200;      // only to popup windows
inline constexpr UINT WM_LBUTTONDOWN = 0x0201;
inline constexpr UINT WM_RBUTTONDOWN = 0x0204;
inline constexpr UINT WM_MBUTTONDOWN = 0x0207;
inline constexpr UINT WM_MOUSEWHEEL = 0x020A;
inline constexpr UINT WM_XBUTTONDOWN = 0x020B;
inline constexpr UINT WM_SYSCOMMAND = 0x0112;  // only SC_MONITORPOWER: lParam 1 low power, 2 off, -1 on
inline constexpr UINT WM_POWERBROADCAST = 0x0218;
inline constexpr UINT WM_ENTERSIZEMOVE = 0x0231;
inline constexpr UINT WM_EXITSIZEMOVE = 0x0232;

inline constexpr WPARAM SIZE_RESTORED = 0;
inline constexpr WPARAM SIZE_MINIMIZED = 1;
inline constexpr WPARAM SIZE_MAXIMIZED = 2;

inline constexpr WPARAM SC_MONITORPOWER = 0xF170;
inline constexpr WPARAM PBT_APMBATTERYLOW = 9;
inline constexpr WPARAM PBT_APMPOWERSTATUSCHANGE = 10;

inline constexpr LPARAM MakeLParam(int low, int high) {
  return LPARAM(uint32_t(uint16_t(low)) | (uint32_t(uint16_t(high)) << 16));
}

struct POINT {
  int32_t x = 0, y = 0;
};
// Sizes are client-area sizes: our windows have no frame of their own.
struct MINMAXINFO {
  POINT ptReserved;
  POINT ptMaxSize;
  POINT ptMaxPosition;
  POINT ptMaxTrackSize;
  POINT ptMinTrackSize;
};

// ---- Virtual-key codes passed to the keyboard callback ----------------------------
inline constexpr UINT VK_BACK = 0x08, VK_TAB = 0x09, VK_RETURN = 0x0D, VK_SHIFT = 0x10, VK_CONTROL = 0x11,
                      VK_MENU = 0x12, VK_PAUSE = 0x13, VK_CAPITAL = 0x14, VK_ESCAPE = 0x1B, VK_SPACE = 0x20,
                      VK_PRIOR = 0x21, VK_NEXT = 0x22, VK_END = 0x23, VK_HOME = 0x24, VK_LEFT = 0x25,
                      VK_UP = 0x26, VK_RIGHT = 0x27, VK_DOWN = 0x28, VK_SNAPSHOT = 0x2C, VK_INSERT = 0x2D,
                      VK_DELETE = 0x2E, VK_LWIN = 0x5B, VK_RWIN = 0x5C, VK_APPS = 0x5D, VK_NUMPAD0 = 0x60,
                      VK_MULTIPLY = 0x6A, VK_ADD = 0x6B, VK_SUBTRACT = 0x6D, VK_DECIMAL = 0x6E,
                      VK_DIVIDE = 0x6F, VK_F1 = 0x70, VK_NUMLOCK = 0x90, VK_SCROLL = 0x91;
// Letters and digits are their upper-case ASCII codes ('A', '0'); keys without a
// code of their own come as 0.
UINT VirtualKeyFromSdl(int sdlKeycode);

// ---- Power and keep-awake ------------------------------------------------------
// The system power status in the usual shape: ACLineStatus 0 offline, 1 online,
// 255 unknown; BatteryFlag bits 1 high, 2 low, 4 critical (always with 2), 8
// charging, 128 no battery, 255 unknown; percent and seconds 255 / 0xFFFFFFFF when unknown.
struct SystemPowerStatus {
  uint8_t ACLineStatus = 255;
  uint8_t BatteryFlag = 255;
  uint8_t BatteryLifePercent = 255;
  uint8_t SystemStatusFlag = 0;
  uint32_t BatteryLifeTime = 0xFFFFFFFFu;
  uint32_t BatteryFullLifeTime = 0xFFFFFFFFu;
};
// From SDL_GetPowerInfo; false when the video subsystem is not initialised.
bool GetSystemPowerStatus(SystemPowerStatus* status);

inline constexpr DWORD ES_SYSTEM_REQUIRED = 0x00000001;
inline constexpr DWORD ES_DISPLAY_REQUIRED = 0x00000002;
inline constexpr DWORD ES_CONTINUOUS = 0x80000000;
// Keeps the display awake while ES_DISPLAY_REQUIRED or ES_SYSTEM_REQUIRED is in
// `flags`, lets it sleep otherwise (the screen saver of the desktop is inhibited
// or allowed). Returns the previous flags.
DWORD SetThreadExecutionState(DWORD flags);

// ---- Displays -----------------------------------------------------------------
struct DisplayInfo {
  int index = 0;
  std::string name;
  RECT bounds;        // desktop coordinates
  RECT usableBounds;  // without panels, where the desktop reports them
  bool primary = false;
};
// Needs the framework initialised (or SDL video). Display 0 is the primary one.
std::vector<DisplayInfo> EnumerateDisplays();

// ---- Device settings -------------------------------------------------------------
enum D3DDEVTYPE : uint32_t { D3DDEVTYPE_HAL = 1, D3DDEVTYPE_REF = 2 };

struct DeviceSettings {
  UINT adapterOrdinal = 0;  // the display used in full screen
  D3DDEVTYPE deviceType = D3DDEVTYPE_HAL;
  D3DFORMAT adapterFormat = D3DFMT_X8R8G8B8;
  D3DFORMAT backBufferFormat = D3DFMT_X8R8G8B8;
  bool windowed = true;
  UINT width = 0, height = 0;  // the window's client size; in full screen the display's
  D3DMULTISAMPLE_TYPE multiSampleType = D3DMULTISAMPLE_NONE;
  DWORD multiSampleQuality = 0;
  bool vsync = true;
  bool allowLargerThanDisplay = false;  // windowed: may the window exceed its display
};

// ---- Callbacks ------------------------------------------------------------------
using IsDeviceAcceptableFn = bool (*)(const D3DCAPS9& caps, D3DFORMAT adapterFormat, D3DFORMAT backBufferFormat,
                                      bool windowed, void* userContext);
using ModifyDeviceSettingsFn = bool (*)(DeviceSettings* settings, void* userContext);
using DeviceCreatedFn = HRESULT (*)(Device* device, const D3DSURFACE_DESC* backBuffer, void* userContext);
using DeviceResetFn = HRESULT (*)(Device* device, const D3DSURFACE_DESC* backBuffer, void* userContext);
using DeviceLostFn = void (*)(void* userContext);
using DeviceDestroyedFn = void (*)(void* userContext);
using FrameMoveFn = void (*)(double time, float elapsedTime, void* userContext);
using FrameRenderFn = void (*)(Device* device, double time, float elapsedTime, void* userContext);
// Sets *noFurtherProcessing to keep the framework's own handling of the message.
using MsgProcFn = LRESULT (*)(WindowId window, UINT msg, WPARAM wParam, LPARAM lParam, bool* noFurtherProcessing,
                              void* userContext);
using KeyboardFn = void (*)(UINT virtualKey, bool keyDown, bool altDown, void* userContext);
// wheelDelta: 120 per notch away from the user.
using MouseFn = void (*)(bool left, bool right, bool middle, bool side1, bool side2, int wheelDelta, int x, int y,
                         void* userContext);
// The end of a run that was asked for (PostQuit, Escape, the window closed),
// before the device and the window are ended.
using QuitFn = void (*)(int exitCode, void* userContext);
// The procedure of a popup window (see CreatePopupWindow).
using PopupProcFn = void (*)(WindowId window, UINT msg, WPARAM wParam, LPARAM lParam, void* userContext);

// Exit codes of a run besides the one given to PostQuit.
enum FrameworkExit : int {
  kExitOk = 0,
  kExitNoDisplay = 2,            // no window system or no OpenGL 3.3 context
  kExitNoCompatibleDevice = 3,   // refused by IsDeviceAcceptable or ModifyDeviceSettings
  kExitCreatingDevice = 5,       // the device could not be made
  kExitResettingDevice = 6,      // a new back buffer could not be made
  kExitCreatingDeviceObjects = 7,   // the created callback failed
  kExitResettingDeviceObjects = 8,  // the reset callback failed
};

class Framework {
 public:
  Framework();
  ~Framework();  // ends the device (lost, destroyed) and the window
  Framework(const Framework&) = delete;
  Framework& operator=(const Framework&) = delete;

  // Starts SDL video. `extraCommandLine` may hold "-forcevsync:0" or "-forcevsync:1".
  HRESULT Init(std::string_view extraCommandLine = {});

  // Escape closes the window; Alt+Enter toggles full screen; Pause toggles the
  // time pause. Defaults: all three on.
  void SetHotkeyHandling(bool altEnterTogglesFullScreen, bool escapeQuits, bool pauseTogglesTimePause);
  // Cursor in full screen: shown or hidden, confined to the window or not. Defaults: shown, not confined.
  void SetCursorSettings(bool showCursorWhenFullScreen, bool clipCursorWhenFullScreen);

  void SetCallbackDeviceAcceptable(IsDeviceAcceptableFn fn, void* userContext = nullptr);
  void SetCallbackModifyDeviceSettings(ModifyDeviceSettingsFn fn, void* userContext = nullptr);
  void SetCallbackDeviceCreated(DeviceCreatedFn fn, void* userContext = nullptr);
  void SetCallbackDeviceReset(DeviceResetFn fn, void* userContext = nullptr);
  void SetCallbackDeviceLost(DeviceLostFn fn, void* userContext = nullptr);
  void SetCallbackDeviceDestroyed(DeviceDestroyedFn fn, void* userContext = nullptr);
  void SetCallbackFrameMove(FrameMoveFn fn, void* userContext = nullptr);
  void SetCallbackFrameRender(FrameRenderFn fn, void* userContext = nullptr);
  void SetCallbackMsgProc(MsgProcFn fn, void* userContext = nullptr);
  void SetCallbackKeyboard(KeyboardFn fn, void* userContext = nullptr);
  // Moves are reported only with `includeMouseMove`.
  void SetCallbackMouse(MouseFn fn, bool includeMouseMove = false, void* userContext = nullptr);
  // Runs once per frame right after the frame was presented, only when the
  // render callback ran in that frame. The device's back buffer still holds the
  // frame then (GetRenderTarget, GetRenderTargetData).
  void SetCallbackFrameCapture(FrameRenderFn fn, void* userContext = nullptr);
  // Runs once when a quit was asked, in the Step that ends the run and before
  // the device (lost, destroyed) and the window are ended; a program with
  // nothing left to keep may leave the process from there. Not for a run ended
  // by a failure.
  void SetCallbackQuit(QuitFn fn, void* userContext = nullptr);

  // Replaces the clock (seconds, monotonic), the power status source and the
  // monitor's power state (-1 on, 1 low power, 2 off, -2 unknown); for tests.
  void SetClockForTesting(std::function<double()> seconds);
  void SetPowerSourceForTesting(std::function<bool(SystemPowerStatus*)> source);
  void SetMonitorPowerSourceForTesting(std::function<int()> source);

  // Creates the main window (hidden until the device exists) and sends WM_CREATE
  // and WM_GETMINMAXINFO. With `parent` (an X window id) the window is a child of
  // our own inside it, filling its client area and following its size. Without
  // one, `bounds` (desktop coordinates) gives its place and client size; the
  // default is 640 x 480 in the middle of the primary display. A window that
  // will be full screen starts with its display's bounds, so it is never shown,
  // nor its context made, at another size.
  HRESULT CreateWindow(std::string_view title, WindowId parent = 0, const RECT* bounds = nullptr);
  // Creates the OpenGL context and the device, then runs the acceptable, modify
  // (which may change the sample count and vsync), created and reset callbacks.
  // Without a window one is made ("Direct3D Window", 640 x 480). Width and
  // height 0 take the window's present size; full screen takes the display's.
  // Full screen is asked of the window manager; where none runs, the window
  // covers the display by its own place and size. Leaving full screen puts the
  // window back at its place and size from before.
  HRESULT CreateDevice(bool windowed, UINT width, UINT height, bool allowLargerThanDisplay = false,
                       D3DMULTISAMPLE_TYPE multiSample = D3DMULTISAMPLE_NONE);
  HRESULT CreateDevice(const DeviceSettings& settings);
  // A new sample count, vsync, display, size or windowed flag on the live device:
  // modify, lost, reset (the device and the created objects stay).
  HRESULT ChangeDevice(const DeviceSettings& settings);
  HRESULT ToggleFullScreen();

  // One turn of the loop: the pending events, the power poll and one frame.
  // False once the run has ended (PostQuit, a closed window or a fatal
  // failure); ExitCode then tells why. Callers loop on it with their own work.
  bool Step();
  // The key and mouse events queued so far, handed to their callbacks now;
  // every other event waits for the next Step. For work on the loop's thread
  // that holds the loop back (a download while the scene is built) yet must
  // notice the input that ends the run. True once the run is ending.
  bool ProcessInputEvents();
  void PostQuit(int exitCode = 0);
  // Ends the device (lost, destroyed) and the window; the last Step does it on its way out.
  void Shutdown();
  int ExitCode() const { return exitCode_; }
  // What made the first failure (empty while none); the caller reports it.
  // Failures after the first go to the log.
  const std::string& FailureText() const { return failureText_; }

  // Counted pauses: true adds a level, false removes one (never below 0). Time
  // stands still while its level is above 0; frames are not drawn while the
  // rendering level is.
  void Pause(bool pauseTime, bool pauseRendering);
  bool IsTimePaused() const { return timePauses_ > 0; }
  bool IsRenderingPaused() const { return renderPauses_ > 0; }
  double GetTime() const { return time_; }             // seconds of unpaused time, at the last frame
  float GetElapsedTime() const { return elapsed_; }     // since the frame before

  Device* GetDevice() const;
  const DeviceSettings& GetDeviceSettings() const { return settings_; }
  D3DSURFACE_DESC GetBackBufferSurfaceDesc() const;
  bool IsWindowed() const { return settings_.windowed; }
  WindowId GetWindow() const;       // the window we draw into (our child in a foreign parent)
  WindowId GetParentWindow() const { return parent_; }
  void SetWindowTitle(std::string_view title);
  // The client size of the window (windowed mode; nothing in a foreign parent).
  void SetWindowClientSize(UINT width, UINT height);
  // Takes the window off the screen at once (a run that has ended and only shuts down).
  void HideWindow();

  // A borderless, always-on-top popup window (black) with its own procedure,
  // which gets WM_MOUSEMOVE (wParam 0, lParam x | y << 16) and the button and
  // wheel messages. Zero on failure.
  WindowId CreatePopupWindow(const RECT& rect, PopupProcFn proc, void* userContext = nullptr);
  void DestroyPopupWindow(WindowId window);

 private:
  struct Impl;  // the window back end (SDL or foreign X parent)

  void Fail(int exitCode, std::string_view what);
  bool SendMessage(UINT msg, WPARAM wParam, LPARAM lParam);  // true: handled by the callback
  void SendMinMaxInfo();
  void PollPower(double now);
  double Now() const;
  HRESULT ApplyWindowMode(const DeviceSettings& wanted);
  void FinishDevice();
  // Runs the reset callback for the current back buffer; on failure sends lost,
  // records the exit code and ends the device.
  HRESULT ResetDeviceObjects();
  void CheckSize();
  void ApplyCursor();
  void Render();
  // The queued events of types first..last (SDL's event type numbers).
  void ProcessEvents(uint32_t first, uint32_t last);
  void Deactivate(bool active);

  std::unique_ptr<Impl> impl_;
  DeviceSettings settings_;
  ComPtr<Device> device_;
  bool initialised_ = false;
  bool deviceObjectsCreated_ = false;
  bool deviceObjectsReset_ = false;
  bool quitting_ = false;
  bool inEvents_ = false;  // ProcessEvents runs: a callback's work must not start another
  bool ended_ = false;
  int exitCode_ = kExitOk;
  std::string failureText_;
  int forceVsync_ = -1;
  bool active_ = true;
  bool minimised_ = false;
  bool pausedForDeactivation_ = false;
  WindowId parent_ = 0;
  UINT windowedWidth_ = 0, windowedHeight_ = 0;  // restored when full screen ends
  std::string title_;

  bool hotkeyAltEnter_ = true, hotkeyEscape_ = true, hotkeyPause_ = true;
  bool showCursorFullScreen_ = true, clipCursorFullScreen_ = false;

  int timePauses_ = 0, renderPauses_ = 0;
  double time_ = 0.0;          // framework time at the last frame
  float elapsed_ = 0.0f;
  double baseTime_ = 0.0;      // clock value at time 0, moved forward over pauses
  double pausedAt_ = 0.0;      // clock value when time was paused
  bool timeStarted_ = false;
  std::function<double()> clock_;

  std::function<bool(SystemPowerStatus*)> powerSource_;
  std::optional<SystemPowerStatus> lastPower_;
  std::function<int()> monitorSource_;
  int lastMonitor_ = -1;  // on
  double lastPowerPoll_ = -1.0;

  template <typename Fn>
  struct Slot {
    Fn fn = nullptr;
    void* context = nullptr;
  };
  Slot<IsDeviceAcceptableFn> acceptable_;
  Slot<ModifyDeviceSettingsFn> modify_;
  Slot<DeviceCreatedFn> created_;
  Slot<DeviceResetFn> reset_;
  Slot<DeviceLostFn> lost_;
  Slot<DeviceDestroyedFn> destroyed_;
  Slot<FrameMoveFn> frameMove_;
  Slot<FrameRenderFn> frameRender_;
  Slot<FrameRenderFn> capture_;
  Slot<QuitFn> quit_;
  Slot<MsgProcFn> msgProc_;
  Slot<KeyboardFn> keyboard_;
  Slot<MouseFn> mouse_;
  bool mouseMoves_ = false;
};

}  // namespace platform::gfx
