// Owning handles of cairo and Pango objects.
#pragma once

#include <cairo.h>
#include <pango/pangocairo.h>

#include <memory>

namespace studio::document {

// Each deleter hands its pointer to the cairo, Pango or GLib call that releases it, so the
// unique_ptr aliases below free their object when they go out of scope.
struct SurfaceDeleter {
  void operator()(cairo_surface_t* s) const { cairo_surface_destroy(s); }
};
struct PatternDeleter {
  void operator()(cairo_pattern_t* p) const { cairo_pattern_destroy(p); }
};
struct ContextDeleter {
  void operator()(cairo_t* c) const { cairo_destroy(c); }
};
struct FontDescriptionDeleter {
  void operator()(PangoFontDescription* f) const { pango_font_description_free(f); }
};
// It takes void* to fit any GObject type, as LayoutPtr uses it for PangoLayout; g_object_unref
// drops one reference, which the handle must therefore own.
struct GObjectDeleter {
  void operator()(void* o) const { g_object_unref(o); }
};

using SurfacePtr = std::unique_ptr<cairo_surface_t, SurfaceDeleter>;
using PatternPtr = std::unique_ptr<cairo_pattern_t, PatternDeleter>;
using ContextPtr = std::unique_ptr<cairo_t, ContextDeleter>;
using FontDescriptionPtr = std::unique_ptr<PangoFontDescription, FontDescriptionDeleter>;
using LayoutPtr = std::unique_ptr<PangoLayout, GObjectDeleter>;

}  // namespace studio::document
