// What the framework tells of the system: displays, power status, keep-awake,
// and the start of SDL's video subsystem that these need.
#include <SDL2/SDL.h>
#include <dlfcn.h>
#include <errno.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "platform/core/leak_check_pause.h"
#include "platform/core/session_display.h"
#include "platform/display/display_probe.h"
#include "platform/gfx/framework/framework.h"
#include "platform/gfx/framework/framework_window.h"

namespace platform::gfx {

void WriteWhole(int fd, const std::string& text) {
  for (size_t at = 0; at < text.size();) {
    const ssize_t n = ::write(fd, text.data() + at, text.size() - at);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    at += size_t(n);
  }
}

namespace {

DWORD g_executionState = ES_CONTINUOUS;

void ApplyExecutionState() {
  if (!SDL_WasInit(SDL_INIT_VIDEO)) return;
  if (g_executionState & (ES_DISPLAY_REQUIRED | ES_SYSTEM_REQUIRED)) {
    SDL_DisableScreenSaver();
  } else {
    SDL_EnableScreenSaver();
  }
}

// SDL opens an X input method when its video starts, and the input method reads
// the whole compose table of the user's locale (thousands of lines for a UTF-8
// locale) on every start. The framework takes keys, never composed text, so the
// table is pointed at an empty file while the video starts; the variable is
// then put back as it was, for any program this one starts. (setenv is not
// safe beside another thread reading the environment: the video starts among
// a program's first steps, before it starts threads that do.)
class ComposeTableSkipped {
 public:
  ComposeTableSkipped() {
    if (const char* value = std::getenv(kName)) previous_ = value;
    setenv(kName, "/dev/null", 1);
  }
  ~ComposeTableSkipped() {
    if (previous_) {
      setenv(kName, previous_->c_str(), 1);
    } else {
      unsetenv(kName);
    }
  }
  ComposeTableSkipped(const ComposeTableSkipped&) = delete;
  ComposeTableSkipped& operator=(const ComposeTableSkipped&) = delete;

 private:
  static constexpr const char* kName = "XCOMPOSEFILE";
  std::optional<std::string> previous_;
};

// Xlib waits for ever on a display that takes the connection and never
// answers, and SDL's start of its video with it (the display asked first
// answered, and this connection may still meet a server gone silent): past
// the display wait the program is ended from here, with the display named as
// any other start failure is (exit code kExitNoDisplay).
class SilentDisplayWatch {
 public:
  explicit SilentDisplayWatch(const std::string& name) : name_(name), thread_([this] { Watch(); }) {}
  ~SilentDisplayWatch() {
    {
      const std::lock_guard lock(mutex_);
      done_ = true;
    }
    changed_.notify_all();
    thread_.join();
  }
  SilentDisplayWatch(const SilentDisplayWatch&) = delete;
  SilentDisplayWatch& operator=(const SilentDisplayWatch&) = delete;

 private:
  void Watch() {
    std::unique_lock lock(mutex_);
    const auto wait = std::chrono::milliseconds(platform::display::kDisplayAnswerMs);
    if (changed_.wait_for(lock, wait, [this] { return done_; })) return;
    const std::string line = std::string(program_invocation_short_name) + ": no window system could be opened: " +
                             platform::display::DisplayFailure(platform::display::DisplayAnswer::Silent, name_) + "\n";
    WriteWhole(STDERR_FILENO, line);
    ::_exit(kExitNoDisplay);
  }

  const std::string name_;
  std::mutex mutex_;
  std::condition_variable changed_;
  bool done_ = false;
  std::thread thread_;
};

RECT ToRect(const SDL_Rect& r) { return RECT{r.x, r.y, r.x + r.w, r.y + r.h}; }

bool g_eglChosen = false;  // asked for by PreferEgl, not by the user
bool g_glLibraryKept = false;  // for the present start of the video

// SDL's GLX path makes an OpenGL context of its own on a window of its own,
// and throws both away, to read the driver's extensions before it makes ours:
// at every start, a sixth of the time to the first frame with a software
// renderer. Its EGL path needs none. EGL is asked for where its library
// loads, unless the user chose (SDL_VIDEO_X11_FORCE_EGL in the environment).
void PreferEgl() {
  if (SDL_GetHint(SDL_HINT_VIDEO_X11_FORCE_EGL)) return;
  // Kept loaded: SDL loads it again with the window.
  static void* const egl = dlopen("libEGL.so.1", RTLD_LAZY | RTLD_LOCAL);
  if (!egl) return;
  SDL_SetHint(SDL_HINT_VIDEO_X11_FORCE_EGL, "1");
  g_eglChosen = true;
}

}  // namespace

// SDL's video subsystem, shared by every framework of the process. The desktop's
// screen saver stays allowed unless someone asks for the display
// (SDL would inhibit it for as long as video runs), and SDL reports no quit of
// its own when the last window closes: the framework decides that.
bool InitFrameworkVideo() {
  if (SDL_WasInit(SDL_INIT_VIDEO)) return true;
  SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
  SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
  PreferEgl();
  // A display that goes away from here on, the video's start included, ends
  // the run with its own line.
  EndRunOnDisplayLoss();
  // When no display can be opened, SDL settles on a driver that shows
  // nothing. Only a user who names such a driver in SDL_VIDEODRIVER gets one;
  // anyone else is told.
  const std::string name = platform::SessionDisplay();
  const char* asked = SDL_GetHint(SDL_HINT_VIDEODRIVER);
  const bool userAsked = asked && *asked;
  // Where the session names an X display and no Wayland one, only X is tried:
  // after X, SDL would try Wayland, whose library writes a complaint of its own
  // on stderr at each attempt when no runtime folder is set (for root, in a
  // service), ahead of the player's one line that names the display.
  const char* x = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  const bool onlyX = !userAsked && x && *x && !(wayland && *wayland);
  if (onlyX) SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
  // The X display is asked first, in a child process, for the cause in the
  // program's own words (not running, this user may not use it, full, silent)
  // and without Xlib's words, which stay in the child; SDL's own connection
  // comes once it answers. A display that answered and still fails SDL's
  // start is asked twice more: a server starting up, or one on a loaded
  // machine, can turn a connection away and take the next.
  const bool askX = onlyX || (userAsked && x && *x && std::strcmp(asked, "x11") == 0);
  for (int attempt = 0;; ++attempt) {
    if (askX) {
      const platform::display::DisplayAnswer answer = platform::display::AskDisplay(platform::display::kDisplayAnswerMs);
      if (answer != platform::display::DisplayAnswer::Answers) {
        SDL_SetError("%s", platform::display::DisplayFailure(answer, x).c_str());
        return false;
      }
    }
    int started = 0;
    {
      std::optional<SilentDisplayWatch> watch;
      if (!name.empty()) watch.emplace(name);
      const ComposeTableSkipped noComposeTable;
      // SDL's start connects to the session bus, whose connection D-Bus keeps
      // for the process's life in a way the leak check cannot follow.
      const platform::LeakCheckPause videoStart;
      started = SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    }
    // SDL holds its own connection now (or has none): the probe's may go.
    platform::display::ReleaseDisplayProbe();
    // X alone fails where its display cannot be opened; that is asked again below.
    if (started != 0 && !onlyX) return false;
    if (started == 0) {
      const char* driver = SDL_GetCurrentVideoDriver();
      if (!driver || (std::strcmp(driver, "offscreen") != 0 && std::strcmp(driver, "dummy") != 0) || userAsked) {
        break;
      }
      SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    }
    if (name.empty()) {
      SDL_SetError("no display to show a window on (DISPLAY is not set)");
      return false;
    }
    if (attempt == 2) {
      SDL_SetError(askX ? "the display %s could not be opened (it answers, but the window system did not start on it)"
                        : "the display %s could not be opened (it is not running)",
                   name.c_str());
      return false;
    }
    SDL_Delay(200);
  }
  g_glLibraryKept = false;
  ApplyExecutionState();
  return true;
}

bool RestartFrameworkVideoWithGlx() {
  if (!g_eglChosen || !SDL_WasInit(SDL_INIT_VIDEO)) return false;
  g_eglChosen = false;
  // SDL takes its OpenGL path once per start of its video.
  SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
  SDL_SetHint(SDL_HINT_VIDEO_X11_FORCE_EGL, "0");
  // Without the compose table's detour through the environment: other
  // threads may read it by now.
  {
    const platform::LeakCheckPause videoStart;
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) return false;
  }
  EndRunOnDisplayLoss();
  g_glLibraryKept = false;
  ApplyExecutionState();
  return true;
}

void KeepGlLibraryLoaded() {
  // With the library loaded already (by the window) this only counts one more user.
  if (!g_glLibraryKept) g_glLibraryKept = SDL_GL_LoadLibrary(nullptr) == 0;
}

std::vector<DisplayInfo> EnumerateDisplays() {
  std::vector<DisplayInfo> displays;
  if (!InitFrameworkVideo()) return displays;
  const int count = SDL_GetNumVideoDisplays();
  for (int i = 0; i < count; ++i) {
    SDL_Rect bounds;
    if (SDL_GetDisplayBounds(i, &bounds) != 0) continue;
    DisplayInfo d;
    d.index = i;
    if (const char* name = SDL_GetDisplayName(i)) d.name = name;
    d.bounds = ToRect(bounds);
    SDL_Rect usable;
    d.usableBounds = SDL_GetDisplayUsableBounds(i, &usable) == 0 ? ToRect(usable) : d.bounds;
    // SDL lists the primary display first.
    d.primary = i == 0;
    displays.push_back(d);
  }
  return displays;
}

bool GetSystemPowerStatus(SystemPowerStatus* status) {
  if (!status) return false;
  *status = SystemPowerStatus{};
  int seconds = -1, percent = -1;
  const SDL_PowerState state = SDL_GetPowerInfo(&seconds, &percent);
  uint8_t level = 0;  // the capacity bits of the battery flag
  if (percent >= 0) {
    status->BatteryLifePercent = uint8_t(std::min(percent, 100));
    level = percent > 66 ? 1 : percent < 5 ? (2 | 4) : percent < 33 ? 2 : 0;
  }
  if (seconds >= 0) status->BatteryLifeTime = uint32_t(seconds);
  switch (state) {
    case SDL_POWERSTATE_ON_BATTERY:
      status->ACLineStatus = 0;
      status->BatteryFlag = percent >= 0 ? level : 255;
      break;
    case SDL_POWERSTATE_NO_BATTERY:
      status->ACLineStatus = 1;
      status->BatteryFlag = 128;
      break;
    case SDL_POWERSTATE_CHARGING:
      status->ACLineStatus = 1;
      status->BatteryFlag = uint8_t(8 | level);
      break;
    case SDL_POWERSTATE_CHARGED:
      status->ACLineStatus = 1;
      status->BatteryFlag = 1;
      break;
    default: break;  // unknown: 255 everywhere
  }
  return true;
}

DWORD SetThreadExecutionState(DWORD flags) {
  const DWORD previous = g_executionState;
  g_executionState = flags;
  ApplyExecutionState();
  return previous;
}

UINT VirtualKeyFromSdl(int key) {
  if (key >= 'a' && key <= 'z') return UINT(key - 'a' + 'A');
  if (key >= '0' && key <= '9') return UINT(key);
  if (key >= SDLK_F1 && key <= SDLK_F12) return VK_F1 + UINT(key - SDLK_F1);
  if (key >= SDLK_KP_1 && key <= SDLK_KP_9) return VK_NUMPAD0 + 1 + UINT(key - SDLK_KP_1);
  struct Pair {
    int sdl;
    UINT vk;
  };
  static constexpr Pair kKeys[] = {
      {SDLK_BACKSPACE, VK_BACK},    {SDLK_TAB, VK_TAB},           {SDLK_RETURN, VK_RETURN},
      {SDLK_KP_ENTER, VK_RETURN},   {SDLK_LSHIFT, VK_SHIFT},      {SDLK_RSHIFT, VK_SHIFT},
      {SDLK_LCTRL, VK_CONTROL},     {SDLK_RCTRL, VK_CONTROL},     {SDLK_LALT, VK_MENU},
      {SDLK_RALT, VK_MENU},         {SDLK_PAUSE, VK_PAUSE},       {SDLK_CAPSLOCK, VK_CAPITAL},
      {SDLK_ESCAPE, VK_ESCAPE},     {SDLK_SPACE, VK_SPACE},       {SDLK_PAGEUP, VK_PRIOR},
      {SDLK_PAGEDOWN, VK_NEXT},     {SDLK_END, VK_END},           {SDLK_HOME, VK_HOME},
      {SDLK_LEFT, VK_LEFT},         {SDLK_UP, VK_UP},             {SDLK_RIGHT, VK_RIGHT},
      {SDLK_DOWN, VK_DOWN},         {SDLK_PRINTSCREEN, VK_SNAPSHOT}, {SDLK_INSERT, VK_INSERT},
      {SDLK_DELETE, VK_DELETE},     {SDLK_LGUI, VK_LWIN},         {SDLK_RGUI, VK_RWIN},
      {SDLK_APPLICATION, VK_APPS},  {SDLK_KP_0, VK_NUMPAD0},      {SDLK_KP_MULTIPLY, VK_MULTIPLY},
      {SDLK_KP_PLUS, VK_ADD},       {SDLK_KP_MINUS, VK_SUBTRACT}, {SDLK_KP_PERIOD, VK_DECIMAL},
      {SDLK_KP_DIVIDE, VK_DIVIDE},  {SDLK_NUMLOCKCLEAR, VK_NUMLOCK}, {SDLK_SCROLLLOCK, VK_SCROLL},
  };
  for (const Pair& p : kKeys) {
    if (p.sdl == key) return p.vk;
  }
  return 0;
}

}  // namespace platform::gfx
