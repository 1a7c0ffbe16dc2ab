// Kept apart: Xlib's macros clash with names of the player's headers.
#include <X11/Xlib.h>
#include <xcb/xcb.h>

#include <cstdint>
#include <cstdlib>

namespace player::orvanta {

unsigned long DefaultRootWindowId() {
  Display* display = XOpenDisplay(nullptr);
  if (!display) return 0;
  const unsigned long root = XDefaultRootWindow(display);
  XCloseDisplay(display);
  return root;
}

// Through XCB: errors come back as values, not through Xlib's handler, which
// is the process's and may be another thread's at the time.
bool WindowSizeOf(unsigned long window, uint32_t* width, uint32_t* height) {
  xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
  bool found = false;
  if (!xcb_connection_has_error(connection)) {
    xcb_generic_error_t* error = nullptr;
    xcb_get_geometry_reply_t* geometry =
        xcb_get_geometry_reply(connection, xcb_get_geometry(connection, xcb_drawable_t(window)), &error);
    if (geometry) {
      *width = geometry->width;
      *height = geometry->height;
      found = true;
    }
    std::free(geometry);
    std::free(error);
  }
  xcb_disconnect(connection);
  return found;
}

}  // namespace player::orvanta
