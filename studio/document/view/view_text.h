// Text of the editing view through Pango: measuring and drawing the text of
// 3D text and glyph objects, and the ruler's font and labels. Pixel sizes at
// 96 pixels per inch. An object's text scales as its outline does: laid out
// once at one size, without hinting, and measured and drawn scaled from it.
// The view's drawing threads may call it at once: one call at a time goes
// through Pango.
#pragma once

#include <cairo.h>

#include <mutex>
#include <string>

#include "studio/document/view/cairo_handles.h"
#include "studio/document/view/object_placement.h"
#include "studio/document/view/view_layout.h"

namespace studio::document {

class ViewText : public TextMeasurer {
 public:
  ViewText();
  ~ViewText() override;
  ViewText(const ViewText&) = delete;
  ViewText& operator=(const ViewText&) = delete;

  bool Measure(const TextFontSpec& font, const std::u16string& text, float* width, float* height) override;
  // The text's outline as the current path of `cr`: one line, centred in the
  // box both ways, cut with an ellipsis where it does not fit.
  void AppendTextPath(cairo_t* cr, const TextFontSpec& font, const std::u16string& text, const RectF& box);

  // The ruler font: a regular UI face, 10 points.
  RulerMetrics MeasureRuler();
  void DrawRulerLabel(cairo_t* cr, const RulerLabel& label);

 private:
  PangoLayout* LayoutFor(const TextFontSpec& font, const std::u16string& text);
  PangoLayout* RulerLayout(const std::string& text);

  PangoFontMap* fontMap_ = nullptr;  // not owned
  PangoContext* context_ = nullptr;      // the ruler's
  PangoContext* textContext_ = nullptr;  // objects' text, unhinted
  LayoutPtr layout_;
  LayoutPtr rulerLayout_;
  std::mutex calls_;
};

}  // namespace studio::document
