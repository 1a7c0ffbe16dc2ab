#include "studio/document/view/view_text.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "platform/core/logfont.h"
#include "platform/core/text.h"
#include "platform/gfx/text/font_faces.h"

namespace studio::document {

namespace {

constexpr double kPixelsPerInch = 96.0;
constexpr const char* kRulerFace = "Sans";
constexpr int kRulerPoints = 10;
// Object text is laid out at this size, unhinted, and scaled to its own: its
// shape is then the same at every size, and a size never drawn before costs
// no font lookup.
constexpr double kLayoutPixels = 128.0;

}  // namespace

ViewText::ViewText() {
  fontMap_ = pango_cairo_font_map_get_default();
  context_ = pango_font_map_create_context(fontMap_);
  pango_cairo_context_set_resolution(context_, kPixelsPerInch);
  textContext_ = pango_font_map_create_context(fontMap_);
  pango_cairo_context_set_resolution(textContext_, kPixelsPerInch);
  cairo_font_options_t* options = cairo_font_options_create();
  cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
  cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
  pango_cairo_context_set_font_options(textContext_, options);
  cairo_font_options_destroy(options);
  layout_.reset(pango_layout_new(textContext_));
  rulerLayout_.reset(pango_layout_new(context_));
  FontDescriptionPtr ruler(pango_font_description_new());
  pango_font_description_set_family(ruler.get(), kRulerFace);
  pango_font_description_set_absolute_size(ruler.get(),
                                           platform::MulDiv(kRulerPoints, int(kPixelsPerInch), 72) * PANGO_SCALE);
  pango_layout_set_font_description(rulerLayout_.get(), ruler.get());
}

ViewText::~ViewText() {
  layout_.reset();
  rulerLayout_.reset();
  if (textContext_) g_object_unref(textContext_);
  if (context_) g_object_unref(context_);
}

PangoLayout* ViewText::LayoutFor(const TextFontSpec& font, const std::u16string& text) {
  // A symbol face keeps its pictures at U+F000 + c (or c): show the character
  // the player draws for each, from the font that stands in for the face. One
  // the face does not map stays as it is.
  std::string family = font.face;
  std::u16string shown = text;
  const std::u16string face = platform::Utf8ToUtf16(font.face);
  if (platform::gfx::IsSymbolFace(face)) {
    shown.clear();
    for (const char16_t ch : text) {
      platform::gfx::SymbolGlyph glyph;
      if (FAILED(platform::gfx::MapSymbolCharacter(face, ch, &glyph))) {
        shown += ch;
        continue;
      }
      family = platform::Utf16ToUtf8(glyph.family);
      if (glyph.codePoint < 0x10000) {
        shown += static_cast<char16_t>(glyph.codePoint);
      } else {
        const char32_t v = glyph.codePoint - 0x10000;
        shown += static_cast<char16_t>(0xD800 + (v >> 10));
        shown += static_cast<char16_t>(0xDC00 + (v & 0x3FF));
      }
    }
  }
  FontDescriptionPtr desc(pango_font_description_new());
  pango_font_description_set_family(desc.get(), family.c_str());
  pango_font_description_set_absolute_size(desc.get(), kLayoutPixels * PANGO_SCALE);
  pango_font_description_set_style(desc.get(), font.italic ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
  pango_font_description_set_weight(desc.get(), font.bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
  PangoLayout* layout = layout_.get();
  pango_layout_set_font_description(layout, desc.get());
  pango_layout_set_width(layout, -1);
  pango_layout_set_ellipsize(layout, PANGO_ELLIPSIZE_NONE);
  pango_layout_set_single_paragraph_mode(layout, TRUE);
  const std::string utf8 = platform::Utf16ToUtf8(shown);
  pango_layout_set_text(layout, utf8.c_str(), int(utf8.size()));
  return layout;
}

bool ViewText::Measure(const TextFontSpec& font, const std::u16string& text, float* width, float* height) {
  std::lock_guard<std::mutex> lock(calls_);
  if (!(font.pixelSize > 0 && font.pixelSize <= kMaxTextPixelSize)) return false;
  PangoLayout* layout = LayoutFor(font, text);
  PangoRectangle logical{};
  pango_layout_get_extents(layout, nullptr, &logical);
  const double k = font.pixelSize / kLayoutPixels;
  if (width) *width = float(logical.width * k / PANGO_SCALE);
  if (height) *height = float(logical.height * k / PANGO_SCALE);
  return true;
}

void ViewText::AppendTextPath(cairo_t* cr, const TextFontSpec& font, const std::u16string& text, const RectF& box) {
  std::lock_guard<std::mutex> lock(calls_);
  if (!(font.pixelSize > 0)) return;
  const double k = font.pixelSize / kLayoutPixels;
  PangoLayout* layout = LayoutFor(font, text);
  // The box's width in the layout's units, rounded up and a unit more: a box
  // made to the measured text keeps it whole. One wider than Pango can hold
  // at the layout's size needs no cutting.
  const double wide = std::ceil(double(box.width) / k * PANGO_SCALE) + 1;
  pango_layout_set_width(layout, wide < double(INT_MAX) ? int(std::max(0.0, wide)) : -1);
  pango_layout_set_ellipsize(layout, PANGO_ELLIPSIZE_END);
  pango_layout_set_alignment(layout, PANGO_ALIGN_CENTER);
  PangoRectangle logical{};
  pango_layout_get_extents(layout, nullptr, &logical);
  const double textHeight = double(logical.height) / PANGO_SCALE * k;
  // The path is kept in device space: the scale goes with the saved state.
  cairo_save(cr);
  cairo_translate(cr, box.left, box.top + (box.height - textHeight) / 2);
  cairo_scale(cr, k, k);
  cairo_move_to(cr, 0, 0);
  pango_cairo_layout_path(cr, layout);
  cairo_restore(cr);
}

RulerMetrics ViewText::MeasureRuler() {
  std::lock_guard<std::mutex> lock(calls_);
  PangoLayout* layout = RulerLayout("100  ");
  PangoRectangle logical{};
  pango_layout_get_pixel_extents(layout, nullptr, &logical);
  return {logical.width, logical.height};
}

PangoLayout* ViewText::RulerLayout(const std::string& text) {
  PangoLayout* layout = rulerLayout_.get();
  pango_layout_set_text(layout, text.c_str(), int(text.size()));
  return layout;
}

void ViewText::DrawRulerLabel(cairo_t* cr, const RulerLabel& label) {
  std::lock_guard<std::mutex> lock(calls_);
  PangoLayout* layout = RulerLayout(std::to_string(label.value));
  pango_cairo_update_layout(cr, layout);
  PangoRectangle logical{};
  pango_layout_get_pixel_extents(layout, nullptr, &logical);
  double x = label.box.left;
  if (label.horizontal == RulerLabel::Align::Centre) x += (label.box.width - logical.width) / 2;
  else x += label.box.width - logical.width;
  double y = label.box.top;
  if (label.verticalCentre) y += (label.box.height - logical.height) / 2;
  cairo_move_to(cr, x, y);
  pango_cairo_show_layout(cr, layout);
}

}  // namespace studio::document
