// Kept apart: GDK's X11 header brings Xlib's macros (None, Status), which
// other files of the shell must not see.
#include <gdk/gdkx.h>
#include <gtk/gtk.h>
#include <wx/window.h>

#include "studio/shell/app/frame_jobs.h"

namespace studio::shell {

std::vector<std::string> PlayerOwnerEnvironment(wxWindow* window) {
  GtkWidget* widget = window ? window->GetHandle() : nullptr;
  GdkWindow* shown = widget ? gtk_widget_get_window(gtk_widget_get_toplevel(widget)) : nullptr;
  if (!shown || !GDK_IS_X11_WINDOW(shown)) return {};
  return {"PRISMADEL_OWNER_WINDOW=" + std::to_string(gdk_x11_window_get_xid(shown))};
}

}  // namespace studio::shell
