// Kept apart: Xlib's macros clash with names of the player's headers.
#include <X11/Xlib.h>

namespace player::orvanta {

unsigned long DefaultRootWindowId() {
  Display* display = XOpenDisplay(nullptr);
  if (!display) return 0;
  const unsigned long root = XDefaultRootWindow(display);
  XCloseDisplay(display);
  return root;
}

}  // namespace player::orvanta
