/*
 * Lays out the view. ComputeScreenRect, run after the client size, ruler metrics and ruler
 * visibility are set, fixes the screen rectangle, its smaller side and both ruler strips.
 * PointToViewFraction and ComputeRulerMarks then read those results. The vertical ruler lies left
 * of the screen and the horizontal one below it.
 */
#include "studio/document/view/view_layout.h"

#include <algorithm>
#include <cmath>

namespace studio::document {

namespace {
constexpr int32_t kMargin = 4;
constexpr int32_t kRulerGap = 2;
}  // namespace

// Starts from the client minus the margins and the ruler thickness on the left and bottom; for a
// shape it then shrinks one side to the shape's aspect and centres it. Client 800×600 with
// thickness 30 and shape 16×9: the area 34..796 by 4..566 is narrower than 16:9, so h = 428, top =
// (600 − 432 − 30)/2 = 69 and bottom = 501.
void ViewLayout::ComputeScreenRect(std::optional<ScreenShapeSize> shape) {
  const int32_t r = rulerShown_ ? metrics_.Thickness() : 0;
  // The max calls keep the rectangle from inverting on a tiny client; it turns empty instead, and
  // valid_ becomes false.
  screen_ = {r + kMargin, kMargin, std::max(r + kMargin, client_.right - kMargin),
             std::max(kMargin, client_.bottom - r - kMargin)};
  valid_ = !screen_.IsEmpty();
  if (valid_ && shape && shape->width > 0 && shape->height > 0) {
    const int32_t aw = screen_.Width();
    const int32_t ah = screen_.Height();
    const int32_t clientWidth = client_.Width();
    const int32_t clientHeight = client_.Height();
    if (static_cast<float>(aw) / ah > static_cast<float>(shape->width) / shape->height) {
      const float scale = static_cast<float>(ah) / shape->height;
      const auto w = static_cast<int32_t>(shape->width * scale);
      screen_.left = r + (clientWidth - w - r) / 2;
      screen_.right = screen_.left + w;
    } else {
      const float scale = static_cast<float>(aw) / shape->width;
      const auto h = static_cast<int32_t>(shape->height * scale);
      // The rectangle is four pixels taller than the scaled height.
      screen_.top = (clientHeight - (h + kMargin) - r) / 2;
      screen_.bottom = screen_.top + h + kMargin;
    }
  }
  smallerSide_ = std::min(screen_.Width(), screen_.Height());
  if (rulerShown_) {
    // Each ruler sits two pixels off the screen rectangle and spans that whole side.
    horizontalRuler_ = {screen_.left, screen_.bottom + kRulerGap, screen_.right, screen_.bottom + kRulerGap + r};
    verticalRuler_ = {screen_.left - kRulerGap - r, screen_.top, screen_.left - kRulerGap, screen_.bottom};
  } else {
    horizontalRuler_ = verticalRuler_ = {};
  }
}

PointF ViewLayout::PointToViewFraction(float px, float py) const {
  const float w = static_cast<float>(screen_.Width());
  const float h = static_cast<float>(screen_.Height());
  // y is flipped so the bottom edge is 0 and the top 1; a zero-size side gives 0 instead of a
  // division by zero.
  return {w != 0 ? (px - screen_.left) / w : 0.0f, h != 0 ? (screen_.bottom - py) / h : 0.0f};
}

RulerMarks ComputeRulerMarks(const ViewLayout& layout) {
  RulerMarks marks;
  if (!layout.RulerShown() || !layout.Valid()) return marks;
  const int32_t tw = layout.Metrics().textWidth;
  const int32_t th = layout.Metrics().textHeight;
  const IntRect& h = layout.HorizontalRuler();
  // Width − 1 puts the 100 tick on the ruler's last pixel column.
  const int32_t f = h.right - h.left - 1;
  for (int32_t v = 0; v <= 100; v += 5) {
    const int32_t px = h.left + v * f / 100;
    const bool major = v % 10 == 0;
    marks.ticks.push_back({px, h.top, px, h.top + (major ? 4 : 2)});
    if (!major) continue;
    RulerLabel label{v, RectF{float(px - tw / 2 - 2), float(h.top + 4), float(tw + 4), float(h.Height() - 4)},
                     RulerLabel::Align::Centre, false};
    // The 100 label is right-aligned and shifted left, so its box ends about five pixels past the
    // tick.
    if (v == 100) {
      label.box.left += float(3 - tw / 2);
      label.horizontal = RulerLabel::Align::Right;
    }
    marks.labels.push_back(label);
  }
  const IntRect& vr = layout.VerticalRuler();
  for (int32_t v = 0; v <= 100; v += 5) {
    const int32_t d = v * (vr.bottom - vr.top - 1) / 100;
    const bool major = v % 10 == 0;
    marks.ticks.push_back({vr.right, vr.top + d, vr.right - (major ? 4 : 2), vr.top + d});
    if (!major) continue;
    // Labels are centred at vr.bottom − d, so values rise upward while ticks count from the top;
    // with even spacing each label meets a tick up to rounding. The box's right edge, vr.right −
    // 4, is where a major tick ends.
    marks.labels.push_back({v, RectF{float(vr.left - 2), float(vr.bottom - th - d), float(vr.Width() - 2), float(2 * th)},
                            RulerLabel::Align::Right, true});
  }
  return marks;
}

}  // namespace studio::document
