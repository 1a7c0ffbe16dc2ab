#include "foundation/ui/dialog_placement.h"

#include <gtk/gtk.h>
#include <wx/sizer.h>
#include <wx/toplevel.h>

#include <algorithm>

namespace nsTolvar {
namespace {

// Whether the dialog's client area is smaller than its sizer needs.
bool TooSmall(wxTopLevelWindow& dialog) {
  wxSizer* sizer = dialog.GetSizer();
  if (!sizer) return false;
  const wxSize needed = sizer->ComputeFittingClientSize(&dialog), client = dialog.GetClientSize();
  return client.x < needed.x || client.y < needed.y;
}

// Grows the dialog to what its sizer needs, and keeps it from being made
// smaller than that: the window manager, told the least size, frames the
// window at no less, whatever borders the toolkit guessed for it.
void KeepWhole(wxTopLevelWindow& dialog) {
  wxSizer* sizer = dialog.GetSizer();
  if (!sizer) return;
  const wxSize needed = sizer->ComputeFittingClientSize(&dialog);
  const wxSize least = dialog.GetMinClientSize();
  if (least.x < needed.x || least.y < needed.y) {
    dialog.SetMinClientSize(wxSize(std::max(least.x, needed.x), std::max(least.y, needed.y)));
  }
  const wxSize client = dialog.GetClientSize();
  if (client.x < needed.x || client.y < needed.y) {
    dialog.SetClientSize(std::max(client.x, needed.x), std::max(client.y, needed.y));
    dialog.Layout();
  }
}

// The whole of a shown window on the screen: its client area and the frame
// the window manager drew around it, as the manager reports it
// (_NET_FRAME_EXTENTS). The toolkit's own idea of a frame's place and borders
// is a guess until the manager has told it, and it can stay off by a title bar
// for a maximised frame.
GdkRectangle WholeWindow(GdkWindow* window) {
  GdkRectangle whole{};
  gdk_window_get_frame_extents(window, &whole);
  return whole;
}

// Moves the shown `window`, whose whole window is (or is about to be, once a
// change of size asked for has been made) `size` large, so that the middle of
// its whole window lies over the middle of `over`'s whole window (the screen's
// work area when null), kept within the work area when it fits there.
void CentreWholeWindow(GtkWindow* window, GtkWidget* over, GdkRectangle size) {
  GdkWindow* own = gtk_widget_get_window(GTK_WIDGET(window));
  if (!own || !gtk_widget_get_mapped(GTK_WIDGET(window))) return;
  GdkDisplay* display = gdk_window_get_display(own);
  GdkWindow* owner = over && gtk_widget_get_mapped(over) ? gtk_widget_get_window(over) : nullptr;
  GdkMonitor* monitor = owner ? gdk_display_get_monitor_at_window(display, owner)
                              : gdk_display_get_monitor_at_window(display, own);
  GdkRectangle area{};
  if (monitor) gdk_monitor_get_workarea(monitor, &area);
  const GdkRectangle target = owner ? WholeWindow(gdk_window_get_toplevel(owner)) : area;
  const GdkRectangle whole = WholeWindow(own);
  if (target.width <= 0 || target.height <= 0 || size.width <= 1 || size.height <= 1) return;
  int x = target.x + (target.width - size.width) / 2, y = target.y + (target.height - size.height) / 2;
  if (area.width > 0 && size.width <= area.width && size.height <= area.height) {
    x = std::clamp(x, area.x, area.x + area.width - size.width);
    y = std::clamp(y, area.y, area.y + area.height - size.height);
  }
  if (x == whole.x && y == whole.y) return;
  // Under the usual gravity (north-west) the position asked for is the frame's corner.
  gtk_window_move(window, x, y);
}

void SettleOverParent(wxTopLevelWindow& dialog) {
  if (!dialog.IsShown()) return;
  KeepWhole(dialog);
  const wxWindow* parent = dialog.GetParent();
  // The size the toolkit has asked for, the manager's frame included once the
  // manager has told it: a growth asked for may not have reached the server yet.
  const wxSize size = dialog.GetSize();
  CentreWholeWindow(GTK_WINDOW(dialog.GetHandle()), parent && parent->IsShown() ? parent->GetHandle() : nullptr,
                    GdkRectangle{0, 0, size.x, size.y});
}

// A dialog of the toolkit's over the window it is transient for.
void CentreOverOwner(GtkWidget* dialog) {
  GtkWindow* owner = gtk_window_get_transient_for(GTK_WINDOW(dialog));
  GdkWindow* own = gtk_widget_get_window(dialog);
  if (own) CentreWholeWindow(GTK_WINDOW(dialog), owner ? GTK_WIDGET(owner) : nullptr, WholeWindow(own));
}

// Set on a window whose framing is watched.
constexpr char kWatched[] = "prismadel-frame-watched";

// The window manager's frame extents of `widget`'s window changed: the window
// has been framed, and its whole size is known only now.
bool FrameExtentsChanged(GtkWidget* widget, GdkEventProperty* event) {
  static const GdkAtom extents = gdk_atom_intern_static_string("_NET_FRAME_EXTENTS");
  return event->atom == extents && gtk_widget_get_mapped(widget);
}

}  // namespace

void KeepWholeOverParent(wxTopLevelWindow& dialog) {
  dialog.Bind(wxEVT_SIZE, [&dialog](wxSizeEvent& event) {
    // Laid out smaller than they need, the controls are squashed (and the
    // toolkit complains of each): the layout waits until the dialog is grown back.
    if (dialog.IsShown() && TooSmall(dialog)) {
      dialog.CallAfter([&dialog] { KeepWhole(dialog); });
      return;
    }
    event.Skip();
  });
  dialog.Bind(wxEVT_SHOW, [&dialog](wxShowEvent& event) {
    event.Skip();
    if (!event.IsShown()) return;
    KeepWhole(dialog);
    // Once more after the toolkit's own handling of the mapping, and the
    // manager's framing and placing with it.
    dialog.CallAfter([&dialog] { SettleOverParent(dialog); });
    // And again once the manager has framed it: only then is its whole size known.
    GtkWidget* widget = dialog.GetHandle();
    if (!widget || g_object_get_data(G_OBJECT(widget), kWatched)) return;
    g_object_set_data(G_OBJECT(widget), kWatched, widget);
    gtk_widget_add_events(widget, GDK_PROPERTY_CHANGE_MASK);
    g_signal_connect(widget, "property-notify-event",
                     G_CALLBACK(+[](GtkWidget* window, GdkEventProperty* property, gpointer data) -> gboolean {
                       if (FrameExtentsChanged(window, property)) {
                         auto* shown = static_cast<wxTopLevelWindow*>(data);
                         shown->CallAfter([shown] { SettleOverParent(*shown); });
                       }
                       return FALSE;
                     }),
                     &dialog);
  });
}

wxRect WholeWindowOnScreen(wxWindow& window) {
  GdkWindow* own = window.GetHandle() ? gtk_widget_get_window(window.GetHandle()) : nullptr;
  if (!own) return window.GetScreenRect();
  const GdkRectangle whole = WholeWindow(gdk_window_get_toplevel(own));
  return wxRect(whole.x, whole.y, whole.width, whole.height);
}

void CentreDialogsOverOwners() {
  // Once in the process, whichever copy of this code (the studio's or the
  // options library's) comes first.
  GObject* settings = G_OBJECT(gtk_settings_get_default());
  if (!settings || g_object_get_data(settings, "prismadel-dialogs-centred")) return;
  g_object_set_data(settings, "prismadel-dialogs-centred", settings);
  g_signal_add_emission_hook(
      g_signal_lookup("map", GTK_TYPE_WIDGET), 0,
      +[](GSignalInvocationHint*, guint, const GValue* values, gpointer) -> gboolean {
        auto* widget = static_cast<GtkWidget*>(g_value_get_object(&values[0]));
        // Ours are wx's windows, which KeepWholeOverParent settles.
        if (!GTK_IS_DIALOG(widget)) return TRUE;
        if (g_object_get_data(G_OBJECT(widget), kWatched)) return TRUE;
        g_object_set_data(G_OBJECT(widget), kWatched, widget);
        // Placed once the server has it on the screen (the manager has
        // placed it by then), and again when the manager's frame changes.
        gtk_widget_add_events(widget, GDK_PROPERTY_CHANGE_MASK | GDK_STRUCTURE_MASK);
        g_signal_connect(widget, "map-event", G_CALLBACK(+[](GtkWidget* shown, GdkEvent*, gpointer) -> gboolean {
                           CentreOverOwner(shown);
                           return FALSE;
                         }),
                         nullptr);
        g_signal_connect(widget, "property-notify-event",
                         G_CALLBACK(+[](GtkWidget* shown, GdkEventProperty* event, gpointer) -> gboolean {
                           if (FrameExtentsChanged(shown, event)) CentreOverOwner(shown);
                           return FALSE;
                         }),
                         nullptr);
        return TRUE;
      },
      nullptr, nullptr);
}

}  // namespace nsTolvar
