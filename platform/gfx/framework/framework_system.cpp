// What the framework tells of the system: displays, power status, keep-awake,
// and the start of SDL's video subsystem that these need.
#include <SDL2/SDL.h>
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <sys/mman.h>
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

// How long a display that took the connection may take to answer it (a busy
// server answers seconds late and is waited for), as the options library waits.
constexpr int kDisplayAnswerSeconds = 30;

// Xlib waits for ever on a display that takes the connection and never
// answers, and SDL's start of its video with it: past the limit the program
// is ended from here, with the display named as any other start failure is
// (exit code kExitNoDisplay). Nothing is written yet while the video starts.
class SilentDisplayWatch {
 public:
  // `out` is the program's standard error (set aside while the video starts).
  SilentDisplayWatch(const std::string& name, int out) : name_(name), out_(out), thread_([this] { Watch(); }) {}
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
    if (changed_.wait_for(lock, std::chrono::seconds(kDisplayAnswerSeconds), [this] { return done_; })) return;
    const std::string line = std::string(program_invocation_short_name) +
                             ": no window system could be opened: the display " + name_ +
                             " took the connection but did not answer within " +
                             std::to_string(kDisplayAnswerSeconds) + " seconds\n";
    WriteWhole(out_, line);
    ::_exit(kExitNoDisplay);
  }

  const std::string name_;
  const int out_;
  std::mutex mutex_;
  std::condition_variable changed_;
  bool done_ = false;
  std::thread thread_;
};

// Xlib writes a server's refusal of the connection on standard error itself
// ("Authorization required, ..." and a blank line), at each attempt. While the
// video starts, standard error goes to a memory file instead; afterwards what
// was written there is written on, except a refusal the program words in its
// own line (Refusal()), so nothing else is lost.
class StartWords {
 public:
  StartWords() {
    saved_ = ::fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 3);
    caught_ = ::memfd_create("video-start-words", MFD_CLOEXEC);
    if (saved_ < 0 || caught_ < 0 || ::dup2(caught_, STDERR_FILENO) < 0) Restore();
  }
  ~StartWords() {
    Restore();
    const std::string text = Text();
    if (caught_ >= 0) ::close(caught_);
    if (refusalWorded_ && Refused(text)) return;
    WriteWhole(STDERR_FILENO, text);
  }
  StartWords(const StartWords&) = delete;
  StartWords& operator=(const StartWords&) = delete;

  // Where the program's own words go meanwhile.
  int Out() const { return saved_ >= 0 && active_ ? saved_ : STDERR_FILENO; }
  // Whether the server turned the connection away, saying why; the caller
  // then says so in its own words, and Xlib's are not written on.
  bool Refusal() {
    if (!Refused(Text())) return false;
    refusalWorded_ = true;
    return true;
  }

 private:
  static bool Refused(const std::string& text) { return text.find("uthorization") != std::string::npos; }

  std::string Text() const {
    std::string text;
    if (caught_ < 0) return text;
    char buffer[4096];
    off_t at = 0;
    for (;;) {
      const ssize_t n = ::pread(caught_, buffer, sizeof buffer, at);
      if (n <= 0) break;
      text.append(buffer, size_t(n));
      at += n;
    }
    return text;
  }


  void Restore() {
    if (active_ && saved_ >= 0) ::dup2(saved_, STDERR_FILENO);
    active_ = false;
    if (saved_ >= 0) ::close(saved_);
    saved_ = -1;
  }

  int saved_ = -1;
  int caught_ = -1;
  bool active_ = true;
  bool refusalWorded_ = false;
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
  // When no display can be opened (none running, or this user may not use
  // it), SDL settles on a driver that shows nothing. Only a user who names
  // such a driver in SDL_VIDEODRIVER gets one; anyone else is told. A display
  // that is named is asked twice more first: a server starting up, or one on
  // a loaded machine, can turn a connection away and take the next. (One that
  // takes the connection and answers late is waited for: Xlib waits.)
  EndRunOnDisplayLoss();
  const std::string name = platform::SessionDisplay();
  StartWords words;
  std::optional<SilentDisplayWatch> watch;
  if (!name.empty()) watch.emplace(name, words.Out());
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
  for (int attempt = 0;; ++attempt) {
    int started = 0;
    {
      const ComposeTableSkipped noComposeTable;
      // SDL's start connects to the session bus, whose connection D-Bus keeps
      // for the process's life in a way the leak check cannot follow.
      const platform::LeakCheckPause videoStart;
      started = SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    }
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
    // A server that answered and turned this user away says so every time.
    if (words.Refusal()) {
      SDL_SetError("the display %s could not be opened (it is running, but this user may not use it)", name.c_str());
      return false;
    }
    if (attempt == 2) {
      SDL_SetError("the display %s could not be opened (it is not running)", name.c_str());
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
