#include "foundation/ui/font_caches.h"

#include <fontconfig/fontconfig.h>

#if defined(__SANITIZE_ADDRESS__)
#include <cairo.h>
#include <glib-object.h>
#include <pango/pangocairo.h>
#endif

#include "platform/core/leak_check_pause.h"

namespace nsTolvar {

void ReleaseFontCachesAtExit([[maybe_unused]] bool windowSystemEnded) {
#if defined(__SANITIZE_ADDRESS__)
  // A process that never laid text out has no font map to free; asking for the
  // default one would make one.
  if (g_type_from_name("PangoCairoFcFontMap") == 0) return;
  // The default font map is this thread's; the studio's text is laid out on
  // its main thread. Its fontsets hold the cached patterns and, through its
  // fonts, cairo's scaled fonts. Freed only if nothing but Pango holds it.
  PangoFontMap* map = pango_cairo_font_map_get_default();
  if (g_atomic_int_get(&G_OBJECT(map)->ref_count) != 1) return;
  pango_cairo_font_map_set_default(nullptr);
  if (!windowSystemEnded) return;
  // cairo's font face and scaled font caches: safe once no cairo object is left.
  cairo_debug_reset_static_data();
  // fontconfig's configuration and the font caches it loaded.
  FcFini();
#endif
}

void LoadFontConfiguration() {
  const platform::LeakCheckPause configurationLoad;
  FcInit();
}

}  // namespace nsTolvar
