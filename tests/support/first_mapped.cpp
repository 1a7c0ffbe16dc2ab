// Where each top-level window was first mapped, from the X server's notices.
#include <X11/Xlib.h>
#include <gdk/gdkx.h>
#include <gtk/gtk.h>

#include <cstdlib>
#include <map>
#include <optional>

#include "support/placement_faults.h"

namespace test_support {

// Keeps its own X connection, listening on the root window, and from the server's notices tracks
// each child of the root's current place and the place it had when first mapped.
struct FirstMapped::Notices {
  Display *display = nullptr;
  // Each child of the root window's place now, and where it was when first
  // mapped.
  std::map<Window, wxRect> now, first;

  // X reports size without the border, so the border is added on both sides: width 100 with border
  // 2 gives 104.
  static wxRect Whole(int x, int y, int width, int height, int border) {
    return wxRect(x, y, width + 2 * border, height + 2 * border);
  }
  void Drain() {
    const Window root = DefaultRootWindow(display);
    // Reads only the notices already queued, so it never blocks waiting for new ones.
    while (XPending(display)) {
      XEvent event;
      XNextEvent(display, &event);
      switch (event.type) {
        case CreateNotify: {
          const XCreateWindowEvent &e = event.xcreatewindow;
          if (e.parent == root) now[e.window] = Whole(e.x, e.y, e.width, e.height, e.border_width);
          break;
        }
        case ConfigureNotify: {
          const XConfigureEvent &e = event.xconfigure;
          // The notice came from the root's own substructure, so `e.window` is one of its direct
          // children.
          if (e.event == root) now[e.window] = Whole(e.x, e.y, e.width, e.height, e.border_width);
          break;
        }
        case ReparentNotify: {
          // A window the manager takes into its frame is no longer the root's
          // child.
          const XReparentEvent &e = event.xreparent;
          XWindowAttributes attributes;
          if (e.parent != root) {
            now.erase(e.window);
          } else if (XGetWindowAttributes(display, e.window, &attributes)) {
            now[e.window] = Whole(e.x, e.y, attributes.width, attributes.height, attributes.border_width);
          }
          break;
        }
        case MapNotify: {
          const XMapEvent &e = event.xmap;
          const auto place = now.find(e.window);
          // Only the first mapping is kept, and only when its place is known; later remaps change
          // nothing.
          if (e.event == root && place != now.end() && !first.contains(e.window)) first[e.window] = place->second;
          break;
        }
        case DestroyNotify:
          // Both maps drop the window, so a reused id starts afresh.
          now.erase(event.xdestroywindow.window);
          first.erase(event.xdestroywindow.window);
          break;
        default:
          break;
      }
    }
  }
  // Where the top-level window holding `xid` (the manager's frame) was first
  // mapped.
  std::optional<wxRect> FirstOf(Window xid) {
    // Draining first counts every notice up to this call.
    Drain();
    Window window = xid, root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    // Climbs parents until it reaches a direct child of the root: the manager's frame, or the
    // window itself when it has none.
    for (;;) {
      if (!XQueryTree(display, window, &root, &parent, &children, &count)) return std::nullopt;
      // XQueryTree allocates the child list on each step, so it is freed each time.
      if (children) XFree(children);
      if (parent == root || !parent) break;
      window = parent;
    }
    const auto found = first.find(window);
    if (found == first.end()) return std::nullopt;
    return found->second;
  }
};

FirstMapped::FirstMapped() : notices_(new Notices) {
  const char *name = std::getenv("DISPLAY");
  // Without a display `display` stays null, and Faults then reports nothing and Seen reports true.
  if (!name || !*name) return;
  notices_->display = XOpenDisplay(name);
  if (!notices_->display) return;
  XSelectInput(notices_->display, DefaultRootWindow(notices_->display), SubstructureNotifyMask);
  // The sync makes the root listen before any later window maps.
  XSync(notices_->display, False);
}

FirstMapped &FirstMapped::Get() {
  // Built on the first call, which DialogSteps makes in its constructor, so later mappings are
  // recorded.
  static FirstMapped recorder;
  return recorder;
}

std::vector<std::string> FirstMapped::Faults(unsigned long xid, const wxRect &now) {
  if (!notices_->display || !xid) return {};
  const std::optional<wxRect> first = notices_->FirstOf(xid);
  if (!first) return {"its first mapping was not seen"};
  // By each edge: a window first seen larger or smaller than it stays,
  // its middle where it stays, was still seen to change.
  const auto off = [](int a, int b) { return std::abs(a - b) > kCentredWithin; };
  // Each edge is checked apart: a window first seen 400 wide at x 100 and later 500 wide at x 50
  // keeps its middle but moves both edges by 50, so it fails unless kCentredWithin is at least 50.
  if (off(now.GetLeft(), first->GetLeft()) || off(now.GetTop(), first->GetTop()) ||
      off(now.GetRight(), first->GetRight()) || off(now.GetBottom(), first->GetBottom())) {
    return {"first seen at " + RectText(*first) + ", then at " + RectText(now)};
  }
  return {};
}

bool FirstMapped::Seen(unsigned long xid) {
  if (!notices_->display || !xid) return true;
  return notices_->FirstOf(xid).has_value();
}

bool FirstMappingSeen(GdkWindow *window) {
  // A window that is not on X11 is counted as seen, so waiting on it never stalls.
  if (!window || !GDK_IS_X11_WINDOW(window)) return true;
  return FirstMapped::Get().Seen(GDK_WINDOW_XID(window));
}

bool FirstMappingSeen(wxWindow &dialog) {
  GtkWidget *widget = dialog.GetHandle();
  return FirstMappingSeen(widget ? gtk_widget_get_window(widget) : nullptr);
}

std::vector<std::string> FirstSeenFaults(GdkWindow *window, const wxRect &now) {
  if (!window || !GDK_IS_X11_WINDOW(window)) return {};
  return FirstMapped::Get().Faults(GDK_WINDOW_XID(window), now);
}

std::vector<std::string> FirstSeenFaults(wxWindow &dialog) {
  GtkWidget *widget = dialog.GetHandle();
  return FirstSeenFaults(widget ? gtk_widget_get_window(widget) : nullptr, nsTolvar::WholeWindowOnScreen(dialog));
}

}  // namespace test_support
