#include "player/orvanta/message_box_owner.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <poll.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <set>
#include <thread>

namespace player {

namespace {

// Windows come and go while the box is looked for; an error about one that
// went is not the program's.
int IgnoreError(Display*, XErrorEvent*) { return 0; }

bool CardinalsOf(Display* display, Window window, const char* name, long* out, unsigned long count) {
  Atom type = None;
  int format = 0;
  unsigned long items = 0, after = 0;
  unsigned char* data = nullptr;
  const bool read = XGetWindowProperty(display, window, XInternAtom(display, name, False), 0, static_cast<long>(count),
                                       False, XA_CARDINAL, &type, &format, &items, &after, &data) == Success &&
                    type == XA_CARDINAL && format == 32 && items == count;
  if (read)
    for (unsigned long i = 0; i < count; ++i) out[i] = reinterpret_cast<long*>(data)[i];
  if (data) XFree(data);
  return read;
}

// The window's title, as UTF-8 (_NET_WM_NAME) or else WM_NAME.
std::string TitleOf(Display* display, Window window) {
  std::string title;
  Atom type = None;
  int format = 0;
  unsigned long items = 0, after = 0;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(display, window, XInternAtom(display, "_NET_WM_NAME", False), 0, 1024, False,
                         XInternAtom(display, "UTF8_STRING", False), &type, &format, &items, &after, &data) == Success &&
      data && format == 8)
    title.assign(reinterpret_cast<char*>(data), items);
  if (data) XFree(data);
  if (!title.empty()) return title;
  char* name = nullptr;
  if (XFetchName(display, window, &name) && name) {
    title = name;
    XFree(name);
  }
  return title;
}

struct Rect {
  long x = 0, y = 0, w = 0, h = 0;
};

// The whole window on the screen, frame included (_NET_FRAME_EXTENTS; none
// before a window manager has framed it, or without one). False once it is gone.
bool WholeWindow(Display* display, Window window, Rect& rect, bool* framed = nullptr) {
  XWindowAttributes attributes;
  Window child = None;
  int x = 0, y = 0;
  if (!XGetWindowAttributes(display, window, &attributes) ||
      !XTranslateCoordinates(display, window, DefaultRootWindow(display), 0, 0, &x, &y, &child))
    return false;
  long extents[4] = {0, 0, 0, 0};  // left, right, top, bottom
  const bool hasExtents = CardinalsOf(display, window, "_NET_FRAME_EXTENTS", extents, 4);
  if (framed) *framed = hasExtents;
  rect = {x - extents[0], y - extents[2], attributes.width + extents[0] + extents[1],
          attributes.height + extents[2] + extents[3]};
  return true;
}

bool WindowManagerRuns(Display* display) {
  Atom type = None;
  int format = 0;
  unsigned long items = 0, after = 0;
  unsigned char* data = nullptr;
  const bool runs = XGetWindowProperty(display, DefaultRootWindow(display),
                                       XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False), 0, 1, False, XA_WINDOW,
                                       &type, &format, &items, &after, &data) == Success &&
                    items == 1;
  if (data) XFree(data);
  return runs;
}

}  // namespace

unsigned long OwnerWindowFromEnvironment() {
  const char* named = std::getenv("PRISMADEL_OWNER_WINDOW");
  if (!named || !*named) return 0;
  char* end = nullptr;
  const unsigned long window = std::strtoul(named, &end, 0);
  return end && *end == '\0' ? window : 0;
}

struct MessageBoxOwner::Watch {
  std::atomic<bool> stop{false};
  std::thread thread;
};

MessageBoxOwner::MessageBoxOwner(unsigned long owner, std::string title) {
  if (!owner) return;
  Display* display = XOpenDisplay(nullptr);
  if (!display) return;
  XErrorHandler previous = XSetErrorHandler(IgnoreError);
  XWindowAttributes attributes;
  const bool ownerShown = XGetWindowAttributes(display, owner, &attributes) && attributes.map_state == IsViewable;
  XSetErrorHandler(previous);
  if (!ownerShown) {
    XCloseDisplay(display);
    return;
  }
  // New windows on the screen are watched from before the box is made.
  const Window root = DefaultRootWindow(display);
  XSelectInput(display, root, SubstructureNotifyMask);
  XSync(display, False);
  watch_ = std::make_unique<Watch>();
  watch_->thread = std::thread([display, owner, root, title = std::move(title), stop = &watch_->stop] {
    XErrorHandler previous = XSetErrorHandler(IgnoreError);
    const bool managed = WindowManagerRuns(display);
    std::set<Window> made;
    Window box = None;
    // The manager may place the box again after a move asked too early; a few
    // moves set it right, and one that never settles is left alone.
    int moves = 0;
    const auto look = [&](Window window) {
      if (box == None) {
        if (TitleOf(display, window) != title) return;
        box = window;
        XSetTransientForHint(display, box, owner);
      }
      if (window != box || moves >= 5) return;
      XWindowAttributes shown;
      Rect whole, over;
      bool framed = false;
      if (!XGetWindowAttributes(display, box, &shown) || shown.map_state != IsViewable) return;
      if (!WholeWindow(display, box, whole, &framed) || (managed && !framed)) return;
      if (!WholeWindow(display, owner, over)) return;  // the owner has gone: the box stays where it is
      // The request names where the whole window's top left goes (the box's
      // gravity is NorthWest); without a manager the window has no frame.
      const long x = over.x + (over.w - whole.w) / 2, y = over.y + (over.h - whole.h) / 2;
      if (whole.x == x && whole.y == y) return;
      XMoveWindow(display, box, static_cast<int>(x), static_cast<int>(y));
      XFlush(display);
      ++moves;
    };
    while (!stop->load()) {
      while (XPending(display)) {
        XEvent event;
        XNextEvent(display, &event);
        Window window = None;
        if (event.type == CreateNotify && event.xcreatewindow.parent == root) {
          window = event.xcreatewindow.window;
          made.insert(window);
          XSelectInput(display, window, PropertyChangeMask | StructureNotifyMask);
        } else if (event.type == PropertyNotify) {
          window = event.xproperty.window;
        } else if (event.type == MapNotify) {
          window = event.xmap.window;
        } else if (event.type == ConfigureNotify) {
          window = event.xconfigure.window;
        }
        if (window != None && made.count(window)) look(window);
      }
      pollfd connection{ConnectionNumber(display), POLLIN, 0};
      ::poll(&connection, 1, 50);
    }
    XSetErrorHandler(previous);
    XCloseDisplay(display);
  });
}

MessageBoxOwner::~MessageBoxOwner() {
  if (!watch_) return;
  watch_->stop = true;
  watch_->thread.join();
}

}  // namespace player
