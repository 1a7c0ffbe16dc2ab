#include "player/orvanta/input_watch.h"

#include <poll.h>
#include <pthread.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "platform/gfx/framework/framework.h"
#include "player/app/input_rules.h"
#include "player/app/player_app_state.h"
#include "player/app/quit_signal.h"

// Xlib's macros (None, Status, Bool) come last, after every header of ours.
#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>
#include <X11/keysym.h>

namespace player::orvanta {

namespace {

// The virtual key the player's rules know a key by; other keys are all alike to them.
unsigned VirtualKeyOf(KeySym sym) {
  namespace gfx = platform::gfx;
  switch (sym) {
    case XK_Escape: return gfx::VK_ESCAPE;
    case XK_Pause: return gfx::VK_PAUSE;
    case XK_Alt_L:
    case XK_Alt_R:
    case XK_Meta_L:
    case XK_Meta_R:
    case XK_ISO_Level3_Shift: return gfx::VK_MENU;
    default: return gfx::VK_SPACE;
  }
}

// Whether the pointer is over `topLevel` (the window of the root's children
// that holds the player's), above every other window.
bool PointerOver(Display* display, Window topLevel) {
  Window root = 0, child = 0;
  int rootX = 0, rootY = 0, x = 0, y = 0;
  unsigned buttons = 0;
  return XQueryPointer(display, DefaultRootWindow(display), &root, &child, &rootX, &rootY, &x, &y, &buttons) &&
         child == topLevel;
}

// Reads the window's input until it ends the run, `wake` is signalled or the
// connection fails; then closes the connection. The toolkit reads the window's
// pointer through the X input extension, whose events then go to no client
// that asks for them the core way: the watch asks the same way. Buttons come
// as the device's raw presses, which every client may have, and count when the
// pointer is over the player's window.
void Watch(Display* display, int xinput, Window topLevel, int wake, const InputWatchRules& rules, void (*quit)()) {
  player::app::PlayerAppState state;
  state.exitOnKey = rules.exitOnKey;
  state.pauseKey = rules.pauseKey;
  state.exitOnMouse = rules.exitOnMouse;
  player::app::MouseRule mouse;
  bool ends = false;
  for (;;) {
    while (!ends && XPending(display) > 0) {
      XEvent event;
      XNextEvent(display, &event);
      XGenericEventCookie* cookie = &event.xcookie;
      if (event.type != GenericEvent || cookie->extension != xinput || !XGetEventData(display, cookie)) continue;
      const auto* device = static_cast<const XIDeviceEvent*>(cookie->data);
      if (cookie->evtype == XI_KeyPress) {
        const unsigned key = VirtualKeyOf(XkbKeycodeToKeysym(display, KeyCode(device->detail), 0, 0));
        ends = (key == platform::gfx::VK_ESCAPE && rules.escapeCloses) ||
               player::app::OnKeyboardRule(state, key, true) == player::app::InputAction::Quit;
      } else if (cookie->evtype == XI_Motion && rules.exitOnMouse) {
        player::app::MouseState m;
        m.x = int(device->event_x);
        m.y = int(device->event_y);
        ends = mouse.OnMouse(state, m) == player::app::InputAction::Quit;
      } else if (cookie->evtype == XI_RawButtonPress && rules.exitOnMouse && PointerOver(display, topLevel)) {
        player::app::MouseState m;
        m.left = true;  // every button and the wheel end the run alike
        ends = mouse.OnMouse(state, m) == player::app::InputAction::Quit;
      }
      XFreeEventData(display, cookie);
    }
    if (ends) break;
    pollfd fds[2] = {{ConnectionNumber(display), POLLIN, 0}, {wake, POLLIN, 0}};
    if (::poll(fds, 2, -1) < 0 && errno != EINTR) break;
    if (fds[1].revents || (fds[0].revents & (POLLHUP | POLLERR))) break;
  }
  // The quit first: closing the connection waits for the server. When the quit
  // cannot leave at once (something holds it), the main thread ends the run as
  // for a quit signal.
  if (ends) quit();
  XCloseDisplay(display);
}

}  // namespace

InputWatch::~InputWatch() { Stop(); }

bool InputWatch::Start(unsigned long window, const InputWatchRules& rules, void (*quit)()) {
  Stop();
  Display* display = XOpenDisplay(nullptr);
  if (!display) return false;
  int xinput = 0, firstEvent = 0, firstError = 0, major = 2, minor = 0;
  if (!XQueryExtension(display, "XInputExtension", &xinput, &firstEvent, &firstError) ||
      XIQueryVersion(display, &major, &minor) != Success) {
    XCloseDisplay(display);
    return false;
  }
  unsigned char bits[XIMaskLen(XI_LASTEVENT)] = {};
  // Rules all off: no input is asked for, the connection's end alone is heard.
  const bool hearsInput = rules.exitOnKey || rules.exitOnMouse || rules.escapeCloses;
  XISetMask(bits, XI_KeyPress);
  XISetMask(bits, XI_Motion);
  XIEventMask mask{XIAllMasterDevices, int(sizeof bits), bits};
  if (hearsInput) XISelectEvents(display, Window(window), &mask, 1);
  // The window's own button presses go to the toolkit's connection alone.
  Window topLevel = Window(window);
  if (rules.exitOnMouse) {
    unsigned char rawBits[XIMaskLen(XI_LASTEVENT)] = {};
    XISetMask(rawBits, XI_RawButtonPress);
    XIEventMask raw{XIAllMasterDevices, int(sizeof rawBits), rawBits};
    XISelectEvents(display, DefaultRootWindow(display), &raw, 1);
    for (;;) {
      Window root = 0, parent = 0, *children = nullptr;
      unsigned count = 0;
      if (!XQueryTree(display, topLevel, &root, &parent, &children, &count)) break;
      if (children) XFree(children);
      if (parent == root || parent == 0) break;
      topLevel = parent;
    }
  }
  XSync(display, False);
  wake_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (wake_ < 0) {
    XCloseDisplay(display);
    return false;
  }
  thread_ = std::thread([this, display, xinput, topLevel, wake = wake_, rules, quit, hearsInput] {
    pthread_setname_np(pthread_self(), hearsInput ? "orvanta-input" : "orvanta-display");
    player::app::AskForShortSlices();
    tid_.store(::gettid());
    tid_.notify_one();
    Watch(display, xinput, topLevel, wake, rules, quit);
  });
  // The thread is known to the scheduler's rule before Start returns.
  tid_.wait(0);
  return true;
}

void InputWatch::Stop() {
  if (!thread_.joinable()) return;
  const uint64_t one = 1;
  (void)!::write(wake_, &one, sizeof one);
  thread_.join();
  ::close(wake_);
  wake_ = -1;
  tid_ = 0;
}

}  // namespace player::orvanta
