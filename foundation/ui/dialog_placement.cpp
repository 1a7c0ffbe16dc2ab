#include "foundation/ui/dialog_placement.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <gdk/gdkx.h>
#include <gtk/gtk.h>
#include <wx/sizer.h>
#include <wx/toplevel.h>

#include <algorithm>
#include <chrono>
#include <thread>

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

// The borders and title bar a window manager frames a window with.
struct Frame {
  int left = 0, right = 0, top = 0, bottom = 0;
};

// Whether a window manager that frames windows runs on `window`'s screen.
bool FramingManager(GdkWindow* window) {
  return GDK_IS_X11_WINDOW(window) &&
         gdk_x11_screen_supports_net_wm_hint(gdk_window_get_screen(window),
                                             gdk_atom_intern_static_string("_NET_FRAME_EXTENTS"));
}

// The frame the manager reports for `window` (_NET_FRAME_EXTENTS), if any.
bool ReportedFrame(GdkWindow* window, Frame& frame) {
  if (!GDK_IS_X11_WINDOW(window)) return false;
  Display* display = GDK_WINDOW_XDISPLAY(window);
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  gdk_x11_display_error_trap_push(gdk_window_get_display(window));
  const int got = XGetWindowProperty(display, GDK_WINDOW_XID(window), XInternAtom(display, "_NET_FRAME_EXTENTS", False),
                                     0, 4, False, XA_CARDINAL, &type, &format, &count, &after, &data);
  gdk_x11_display_error_trap_pop_ignored(gdk_window_get_display(window));
  const bool found = got == Success && type == XA_CARDINAL && format == 32 && count == 4 && data;
  if (found) {
    const auto* values = reinterpret_cast<const long*>(data);
    frame = Frame{static_cast<int>(values[0]), static_cast<int>(values[1]), static_cast<int>(values[2]),
                  static_cast<int>(values[3])};
  }
  if (data) XFree(data);
  return found;
}

// Whether the manager has taken `window` in (it sets WM_STATE then), so that
// where the window lies is where the manager put it.
bool Managed(GdkWindow* window) {
  if (!FramingManager(window)) return true;
  Display* display = GDK_WINDOW_XDISPLAY(window);
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  const Atom state = XInternAtom(display, "WM_STATE", False);
  gdk_x11_display_error_trap_push(gdk_window_get_display(window));
  const int got = XGetWindowProperty(display, GDK_WINDOW_XID(window), state, 0, 2, False, state, &type, &format, &count,
                                     &after, &data);
  gdk_x11_display_error_trap_pop_ignored(gdk_window_get_display(window));
  if (data) XFree(data);
  return got == Success && type == state && count > 0;
}

// The frame last reported for a dialog: the guess for the next one when the
// manager does not answer in time.
Frame& LastDialogFrame() {
  static Frame frame;
  return frame;
}

// The frame the manager will give the not yet shown `window`, asked of it
// beforehand (_NET_REQUEST_FRAME_EXTENTS) with all of the window's hints set.
// A manager that others starve, or one stopped, may not answer for a while:
// up to a second is waited for (nothing is on the screen meanwhile, and such a
// manager would not show the dialog sooner); then the last dialog's frame,
// else the owner's, is taken.
Frame FrameToCome(GdkWindow* window, GdkWindow* owner) {
  Frame frame;
  if (!FramingManager(window)) return frame;
  if (!gdk_x11_screen_supports_net_wm_hint(gdk_window_get_screen(window),
                                           gdk_atom_intern_static_string("_NET_REQUEST_FRAME_EXTENTS"))) {
    if (ReportedFrame(window, frame)) return frame;
    return owner && ReportedFrame(owner, frame) ? frame : LastDialogFrame();
  }
  // Known already when the window was shown before, or asked for by the
  // toolkit (wx asks before a window's first showing).
  if (ReportedFrame(window, frame)) {
    LastDialogFrame() = frame;
    return frame;
  }
  Display* display = GDK_WINDOW_XDISPLAY(window);
  const Window xid = GDK_WINDOW_XID(window);
  XEvent request{};
  request.xclient.type = ClientMessage;
  request.xclient.window = xid;
  request.xclient.message_type = XInternAtom(display, "_NET_REQUEST_FRAME_EXTENTS", False);
  request.xclient.format = 32;
  XSendEvent(display, DefaultRootWindow(display), False, SubstructureRedirectMask | SubstructureNotifyMask, &request);
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(1);
  while (!ReportedFrame(window, frame)) {
    if (std::chrono::steady_clock::now() > until) {
      frame = LastDialogFrame();
      Frame owners;
      if (frame.top == 0 && owner && ReportedFrame(owner, owners)) frame = owners;
      return frame;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  LastDialogFrame() = frame;
  return frame;
}

// Where the corner of a whole window `size` large goes so that its middle lies
// over the middle of `target`, kept within the work area `area` when it fits there.
GdkPoint CentredCorner(GdkRectangle target, GdkRectangle area, GdkRectangle size) {
  int x = target.x + (target.width - size.width) / 2, y = target.y + (target.height - size.height) / 2;
  // Kept within the work area where it fits there, else from its corner:
  // title bar and buttons in reach.
  if (area.width > 0) {
    x = std::max(std::min(x, area.x + area.width - size.width), area.x);
    y = std::max(std::min(y, area.y + area.height - size.height), area.y);
  }
  return GdkPoint{x, y};
}

// The whole window of `over` (when it is shown), else the work area of the
// monitor `window` (or, before it is placed, `over`, else the first) is on,
// and that work area.
bool Target(GdkWindow* window, GtkWidget* over, GdkRectangle& target, GdkRectangle& area) {
  GdkDisplay* display = gdk_window_get_display(window);
  GdkWindow* owner = over && gtk_widget_get_mapped(over) ? gtk_widget_get_window(over) : nullptr;
  GdkMonitor* monitor =
      owner ? gdk_display_get_monitor_at_window(display, owner) : gdk_display_get_monitor_at_window(display, window);
  if (!monitor) monitor = gdk_display_get_primary_monitor(display);
  if (!monitor) monitor = gdk_display_get_monitor(display, 0);
  area = GdkRectangle{};
  if (monitor) gdk_monitor_get_workarea(monitor, &area);
  target = owner ? WholeWindow(gdk_window_get_toplevel(owner)) : area;
  return target.width > 0 && target.height > 0;
}

// Moves the shown `window`, whose whole window is (or is about to be, once a
// change of size asked for has been made) `size` large, so that the middle of
// its whole window lies over the middle of `over`'s whole window (the screen's
// work area when null), kept within the work area when it fits there. Only
// once the manager has taken the window in: before, where it lies is where it
// was asked to be, not yet where the manager put it.
void CentreWholeWindow(GtkWindow* window, GtkWidget* over, GdkRectangle size) {
  GdkWindow* own = gtk_widget_get_window(GTK_WIDGET(window));
  if (!own || !gtk_widget_get_mapped(GTK_WIDGET(window)) || !Managed(own)) return;
  GdkRectangle target{}, area{};
  if (!Target(own, over, target, area) || size.width <= 1 || size.height <= 1) return;
  Frame frame;
  if (ReportedFrame(own, frame)) LastDialogFrame() = frame;
  const GdkPoint corner = CentredCorner(target, area, size);
  const GdkRectangle whole = WholeWindow(own);
  if (corner.x == whole.x && corner.y == whole.y) return;
  // Under the usual gravity (north-west) the position asked for is the frame's corner.
  gtk_window_move(window, corner.x, corner.y);
}

// The share of the work area's width and height a file chooser may take at most.
constexpr int kChooserShare = 7, kChooserShareOf = 8;
// Set on a file chooser's window: the size it is shown at (a GdkRectangle).
constexpr char kChooserSize[] = "prismadel-chooser-size";

// The file chooser's own part of `widget` (the dialog), if any.
GtkWidget* ChooserPart(GtkWidget* widget) {
  if (GTK_IS_FILE_CHOOSER_WIDGET(widget)) return widget;
  if (!GTK_IS_CONTAINER(widget)) return nullptr;
  GList* children = gtk_container_get_children(GTK_CONTAINER(widget));
  GtkWidget* found = nullptr;
  for (GList* child = children; child && !found; child = child->next) found = ChooserPart(GTK_WIDGET(child->data));
  g_list_free(children);
  return found;
}

// The not yet mapped file chooser `window` is made no larger than a share of
// the work area of its owner's monitor, so that its whole window fits the
// screen with its owner showing round it, and keeps that size once shown. The
// chooser takes the size it saved when last closed, else one it works out
// from its font (1096 x 822 with the usual font, more than a 1024 x 768
// screen holds), and asks for it again as it is mapped (its default size
// changes then): the size decided here is asked for after it each time, so
// the size the window is placed by before it is mapped is the one it keeps.
void FitChooserToScreen(GtkWindow* window) {
  GdkWindow* own = gtk_widget_get_window(GTK_WIDGET(window));
  if (!own) return;
  GtkWindow* owner = gtk_window_get_transient_for(window);
  GdkRectangle target{}, area{};
  if (!Target(own, owner ? GTK_WIDGET(owner) : nullptr, target, area) || area.width <= 0 || area.height <= 0) return;
  int width = 0, height = 0;
  gtk_window_get_size(window, &width, &height);
  auto* size = g_new(GdkRectangle, 1);
  *size = GdkRectangle{0, 0, std::min(width, area.width * kChooserShare / kChooserShareOf),
                       std::min(height, area.height * kChooserShare / kChooserShareOf)};
  g_object_set_data_full(G_OBJECT(window), kChooserSize, size, g_free);
  gtk_window_resize(window, size->width, size->height);
  GtkWidget* part = ChooserPart(GTK_WIDGET(window));
  if (!part || g_object_get_data(G_OBJECT(part), kChooserSize) ||
      !g_signal_lookup("default-size-changed", G_OBJECT_TYPE(part))) {
    return;
  }
  g_object_set_data(G_OBJECT(part), kChooserSize, part);
  // After the dialog's own handler, which asks for the chooser's default size.
  g_signal_connect_after(part, "default-size-changed", G_CALLBACK(+[](GtkWidget*, gpointer data) {
                           auto* chooser = static_cast<GtkWindow*>(data);
                           const auto* kept =
                               static_cast<const GdkRectangle*>(g_object_get_data(G_OBJECT(chooser), kChooserSize));
                           if (kept) gtk_window_resize(chooser, kept->width, kept->height);
                         }),
                         window);
}

// Set on the window of each of our dialogs (KeepWholeOverParent), placed
// before it is mapped: the wx dialog it is.
constexpr char kPlaceFirst[] = "prismadel-place-first";
// Set while a window's first place is asked for and its mapping is to come.
constexpr char kMapping[] = "prismadel-mapping";
// Set on the toolkit's settings once its own dialogs are placed too (CentreDialogsOverOwners).
constexpr char kToolkitDialogs[] = "prismadel-dialogs-centred";

// The not yet mapped `window`, its size and hints set, is placed where it
// belongs, its whole window over its owner's middle, with the frame the
// manager will give it; and the manager is told the place was chosen
// (USPosition), as it honours such a place rather than choosing its own.
// Under the usual gravity (north-west) the place is the frame's corner. So the
// first the user sees of a dialog is where it stays.
void PlaceBeforeMapping(GtkWindow* window, GdkRectangle client, GtkWidget* over) {
  GdkWindow* own = gtk_widget_get_window(GTK_WIDGET(window));
  if (!GDK_IS_X11_WINDOW(own)) return;
  GdkRectangle target{}, area{};
  if (!Target(own, over, target, area)) return;
  GdkWindow* ownerWindow =
      over && gtk_widget_get_mapped(over) ? gdk_window_get_toplevel(gtk_widget_get_window(over)) : nullptr;
  const Frame frame = FrameToCome(own, ownerWindow);
  const GdkRectangle size{0, 0, client.width + frame.left + frame.right, client.height + frame.top + frame.bottom};
  const GdkPoint corner = CentredCorner(target, area, size);
  gdk_window_move(own, corner.x, corner.y);
  Display* display = GDK_WINDOW_XDISPLAY(own);
  XSizeHints* hints = XAllocSizeHints();
  if (!hints) return;
  long supplied = 0;
  if (!XGetWMNormalHints(display, GDK_WINDOW_XID(own), hints, &supplied)) hints->flags = 0;
  hints->flags |= USPosition | PWinGravity;
  hints->win_gravity = NorthWestGravity;
  XSetWMNormalHints(display, GDK_WINDOW_XID(own), hints);
  XFree(hints);
}

// Once per process, whichever copy of this code (the studio's or the options
// library's) comes first: each window marked kPlaceFirst (and each of the
// toolkit's dialogs, once asked for) is placed as it is shown, after the
// toolkit has sized it and set its hints and before it asks for it to be mapped.
void WatchShowings() {
  GObject* settings = G_OBJECT(gtk_settings_get_default());
  if (!settings || g_object_get_data(settings, "prismadel-placed-first")) return;
  g_object_set_data(settings, "prismadel-placed-first", settings);
  // A window being shown is sized (its resize checked) once realized and before it is mapped.
  g_signal_add_emission_hook(
      g_signal_lookup("check-resize", GTK_TYPE_CONTAINER), 0,
      +[](GSignalInvocationHint*, guint, const GValue* values, gpointer) -> gboolean {
        auto* widget = static_cast<GtkWidget*>(g_value_get_object(&values[0]));
        if (!GTK_IS_WINDOW(widget) || !gtk_widget_get_realized(widget) || gtk_widget_get_mapped(widget) ||
            !gtk_widget_get_visible(widget)) {
          return TRUE;
        }
        void* placed = g_object_get_data(G_OBJECT(widget), kPlaceFirst);
        if (!placed &&
            !(GTK_IS_DIALOG(widget) && g_object_get_data(G_OBJECT(gtk_settings_get_default()), kToolkitDialogs))) {
          return TRUE;
        }
        // Ours are grown to what their controls need now, so that they are sized once.
        if (placed) KeepWhole(*static_cast<wxTopLevelWindow*>(placed));
        // The file chooser's own size is cut to the screen now, before it is placed.
        if (GTK_IS_FILE_CHOOSER_DIALOG(widget)) FitChooserToScreen(GTK_WINDOW(widget));
        // The size the toolkit is about to ask for (once mapped, it reads the
        // server's, which is not yet reported then for a window the manager handles).
        int width = 0, height = 0;
        gtk_window_get_size(GTK_WINDOW(widget), &width, &height);
        auto* size = g_new(GdkRectangle, 1);
        *size = GdkRectangle{0, 0, width, height};
        g_object_set_data_full(G_OBJECT(widget), kMapping, size, g_free);
        return TRUE;
      },
      nullptr, nullptr);
  // The toolkit maps a window's child just before it asks for the window
  // itself to be mapped: its size and hints are final by then.
  g_signal_add_emission_hook(
      g_signal_lookup("map", GTK_TYPE_WIDGET), 0,
      +[](GSignalInvocationHint*, guint, const GValue* values, gpointer) -> gboolean {
        auto* widget = static_cast<GtkWidget*>(g_value_get_object(&values[0]));
        GtkWidget* parent = gtk_widget_get_parent(widget);
        if (!parent || !GTK_IS_WINDOW(parent)) return TRUE;
        auto* mapping = static_cast<GdkRectangle*>(g_object_get_data(G_OBJECT(parent), kMapping));
        if (!mapping) return TRUE;
        const GdkRectangle client = *mapping;
        g_object_set_data(G_OBJECT(parent), kMapping, nullptr);
        GdkWindow* own = gtk_widget_get_window(parent);
        if (!own || gdk_window_is_visible(own)) return TRUE;
        // Over the owner the dialog is settled over later: ours over their
        // parent's window, the toolkit's over the window they belong to.
        GtkWidget* over = nullptr;
        void* placed = g_object_get_data(G_OBJECT(parent), kPlaceFirst);
        if (placed) {
          const wxWindow* owner = static_cast<wxTopLevelWindow*>(placed)->GetParent();
          over = owner && owner->IsShown() ? owner->GetHandle() : nullptr;
        } else if (GtkWindow* owner = gtk_window_get_transient_for(GTK_WINDOW(parent))) {
          over = GTK_WIDGET(owner);
        }
        PlaceBeforeMapping(GTK_WINDOW(parent), client, over);
        return TRUE;
      },
      nullptr, nullptr);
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

// The window manager's frame extents of `widget`'s window changed, or the
// manager took it in: the window has been framed, and its whole size and its
// place are known only now.
bool FrameExtentsChanged(GtkWidget* widget, GdkEventProperty* event) {
  static const GdkAtom extents = gdk_atom_intern_static_string("_NET_FRAME_EXTENTS");
  static const GdkAtom state = gdk_atom_intern_static_string("WM_STATE");
  return (event->atom == extents || event->atom == state) && gtk_widget_get_mapped(widget);
}

}  // namespace

void KeepWholeOverParent(wxTopLevelWindow& dialog) {
  // Placed before it is mapped; settled again once shown and framed.
  if (GtkWidget* widget = dialog.GetHandle()) {
    WatchShowings();
    g_object_set_data(G_OBJECT(widget), kPlaceFirst, &dialog);
  }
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
  if (!settings || g_object_get_data(settings, kToolkitDialogs)) return;
  g_object_set_data(settings, kToolkitDialogs, settings);
  // Placed before they are mapped,
  WatchShowings();
  // and again once shown and framed.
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
