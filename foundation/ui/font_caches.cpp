#include "foundation/ui/font_caches.h"

#include <fontconfig/fontconfig.h>

#if defined(__SANITIZE_ADDRESS__)
#include <cairo.h>
#include <gdk/gdk.h>
#include <glib-object.h>
#include <pango/pangocairo.h>

#include <cstdio>
#endif

#include "platform/core/leak_check_pause.h"

namespace nsTolvar {

#if defined(__SANITIZE_ADDRESS__)
namespace {

// How long the end waits for Pango's fontconfig thread to finish its queue.
constexpr gint64 kFontThreadWait = 30 * G_USEC_PER_SEC;

// GTK keeps the tooltip it made for a display, with its window and that
// window's Pango context, until a timer half a second after the tooltip was
// hidden drops it; a program that ends sooner (its last window with a tooltip
// just closed) still holds the font map through it. That timer, found by the
// name GTK gives it, is run now, alone: raised above every other source, it is
// the only one the main loop's one turn dispatches. A tooltip still shown, or
// not yet shown, has no such timer and is left as it is.
constexpr const char* kTooltipKey = "gdk-display-current-tooltip";
constexpr const char* kTooltipExpiry = "[gtk+] tooltip_browse_mode_expired";

GSource* FindTooltipExpiry() {
  // Sources are numbered in turn: a new one's number bounds the search.
  GSource* probe = g_idle_source_new();
  const guint next = g_source_attach(probe, nullptr);
  g_source_destroy(probe);
  g_source_unref(probe);
  for (guint id = 1; id < next; ++id) {
    GSource* source = g_main_context_find_source_by_id(nullptr, id);
    if (source != nullptr && g_strcmp0(g_source_get_name(source), kTooltipExpiry) == 0) return source;
  }
  return nullptr;
}

void DropToolkitTooltip() {
  if (g_type_from_name("GtkTooltip") == 0) return;
  GdkDisplay* display = gdk_display_get_default();
  if (display == nullptr || g_object_get_data(G_OBJECT(display), kTooltipKey) == nullptr) return;
  GSource* expiry = FindTooltipExpiry();
  if (expiry == nullptr) return;
  g_source_set_priority(expiry, G_PRIORITY_HIGH - 1000);
  g_source_set_ready_time(expiry, 0);
  g_main_context_iteration(nullptr, FALSE);
}

}  // namespace
#endif

bool ReleaseFontCachesAtExit([[maybe_unused]] bool windowSystemEnded) {
#if defined(__SANITIZE_ADDRESS__)
  // A process that never laid text out has no font map to free; asking for the
  // default one would make one.
  if (g_type_from_name("PangoCairoFcFontMap") == 0) return true;
  DropToolkitTooltip();
  // The default font map is this thread's; the studio's text is laid out on
  // its main thread. Its fontsets hold the cached patterns and, through its
  // fonts, cairo's scaled fonts. Freed only if nothing but Pango holds it.
  PangoFontMap* map = pango_cairo_font_map_get_default();
  // Each text's font lookup queues a match and a sort of every font on Pango's
  // fontconfig thread, each holding the map until done; the sort is seldom
  // waited for, so on a busy machine some are still queued at the end. They
  // need no main loop: wait for them (nothing queues more now), for a bounded
  // time.
  const gint64 deadline = g_get_monotonic_time() + kFontThreadWait;
  while (g_atomic_int_get(&G_OBJECT(map)->ref_count) != 1 && g_get_monotonic_time() < deadline) {
    g_usleep(10 * 1000);
  }
  const int holders = static_cast<int>(g_atomic_int_get(&G_OBJECT(map)->ref_count));
  if (holders != 1) {
    std::fprintf(stderr, "font caches: not freed, Pango's font map is still held (%d references)\n", holders);
    return false;
  }
  pango_cairo_font_map_set_default(nullptr);
  if (!windowSystemEnded) return true;
  // cairo's font face and scaled font caches: safe once no cairo object is left.
  cairo_debug_reset_static_data();
  // fontconfig's configuration and the font caches it loaded.
  FcFini();
#endif
  return true;
}

void LoadFontConfiguration() {
  const platform::LeakCheckPause configurationLoad;
  FcInit();
}

}  // namespace nsTolvar
