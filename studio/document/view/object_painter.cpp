#include "studio/document/view/object_painter.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <type_traits>
#include <vector>

#include "platform/core/angles.h"
#include "scene_model/object_record.h"
#include "studio/document/view/cairo_handles.h"
#include "studio/document/view/kept_images.h"
#include "studio/document/view/picture_cache.h"
#include "studio/document/view/view_text.h"

using namespace scene_model;

namespace studio::document {

namespace {

using platform::kPi;
constexpr uint8_t kLinearGradient = 0x80;
constexpr uint8_t kSphericalGradient = 0x81;

enum class Dash : uint8_t { Solid, Dash, Dot, DashDot };

struct Pen {
  uint32_t colour;
  double width;
  Dash dash;
};

void AddStop(cairo_pattern_t* pattern, double offset, uint32_t argb) {
  cairo_pattern_add_color_stop_rgba(pattern, offset, ((argb >> 16) & 0xFF) / 255.0, ((argb >> 8) & 0xFF) / 255.0,
                                    (argb & 0xFF) / 255.0, (argb >> 24) / 255.0);
}

void SetCornerColour(cairo_pattern_t* mesh, unsigned corner, uint32_t argb) {
  cairo_mesh_pattern_set_corner_color_rgba(mesh, corner, ((argb >> 16) & 0xFF) / 255.0, ((argb >> 8) & 0xFF) / 255.0,
                                           (argb & 0xFF) / 255.0, (argb >> 24) / 255.0);
}

// Dash lengths are multiples of the pen's width, as the outline styles define them.
void DashPattern(Dash dash, double width, double (&scaled)[4], int* count) {
  static const double kDash[] = {3, 1}, kDot[] = {1, 1}, kDashDot[] = {3, 1, 1, 1};
  const double* pattern = nullptr;
  *count = 0;
  switch (dash) {
    case Dash::Solid: break;
    case Dash::Dash: pattern = kDash; *count = 2; break;
    case Dash::Dot: pattern = kDot; *count = 2; break;
    case Dash::DashDot: pattern = kDashDot; *count = 4; break;
  }
  for (int i = 0; i < *count; ++i) scaled[i] = pattern[i] * width;
}

void SetPen(cairo_t* cr, const Pen& pen) {
  SetSourceArgb(cr, pen.colour);
  cairo_set_line_width(cr, pen.width);
  double scaled[4];
  int count = 0;
  DashPattern(pen.dash, pen.width, scaled, &count);
  cairo_set_dash(cr, count ? scaled : nullptr, count, 0);
}

// Cairo strokes a dashed line dash by dash, each with its own caps and faces:
// a star's dashed spokes cost more than the rest of the object. Drawn without
// smoothing a pen one pixel wide covers one pixel a step along the line's
// longer axis, the one its middle passes through, so the dashes of straight
// guide lines are set pixel by pixel here: the same dashes (each pixel on or
// off by where along the line it lies, the pattern restarting at the line's
// start) and the same colour. False (nothing drawn) where cairo must draw: a
// pen of another width or a translucent colour, a scaled or skewed matrix, a
// target other than a whole unclipped image.
bool SetDashedLinePixels(cairo_t* cr, const PointF& from, const PointF& to, const Pen& pen, const double* pattern,
                         int count) {
  if (pen.width != 1 || (pen.colour >> 24) != 0xFF) return false;
  cairo_matrix_t m;
  cairo_get_matrix(cr, &m);
  if (std::fabs(m.xx * m.xx + m.yx * m.yx - 1) > 1e-6 || std::fabs(m.xy * m.xy + m.yy * m.yy - 1) > 1e-6 ||
      std::fabs(m.xx * m.xy + m.yx * m.yy) > 1e-6)
    return false;
  double x0 = from.x, y0 = from.y, x1 = to.x, y1 = to.y;
  cairo_user_to_device(cr, &x0, &y0);
  cairo_user_to_device(cr, &x1, &y1);
  const double dx = x1 - x0, dy = y1 - y0, length = std::hypot(dx, dy);
  if (!std::isfinite(length) || std::fabs(x0) > 1e6 || std::fabs(y0) > 1e6 || std::fabs(x1) > 1e6 ||
      std::fabs(y1) > 1e6)
    return false;
  if (!(length > 0)) return true;
  cairo_surface_t* target = cairo_get_target(cr);
  cairo_surface_flush(target);
  unsigned char* data = cairo_image_surface_get_data(target);
  const int width = cairo_image_surface_get_width(target), height = cairo_image_surface_get_height(target);
  const int stride = cairo_image_surface_get_stride(target);
  double period = 0;
  for (int i = 0; i < count; ++i) period += pattern[i];
  const uint32_t pixel = pen.colour;  // opaque: premultiplied as it stands
  const bool alongX = std::fabs(dx) >= std::fabs(dy);
  // Steps along the longer axis through the pixel middles between the ends;
  // a step moves less than a period along the line.
  const double a0 = alongX ? x0 : y0, a1 = alongX ? x1 : y1, da = alongX ? dx : dy, db = alongX ? dy : dx;
  const double b0 = alongX ? y0 : x0;
  const int limit = alongX ? width : height, other = alongX ? height : width;
  const int first = std::max(0, int(std::ceil(std::min(a0, a1) - 0.5)));
  const int last = std::min(limit - 1, int(std::ceil(std::max(a0, a1) - 0.5)) - 1);
  if (first > last) return true;
  const double slope = db / da, stepAlong = length / da;
  // Across the line the pen covers the pixel middles within half its width,
  // measured square to the line: more than one pixel a step when slanted.
  const double half = std::fabs(stepAlong) / 2;
  double along = std::fmod((first + 0.5 - a0) * stepAlong, period);
  if (along < 0) along += period;
  double b = b0 + (first + 0.5 - a0) * slope;
  // Whole pixel numbers from here on: the ends lie within a million pixels.
  constexpr double kShift = 1 << 22;
  auto ceiling = [&](double v) { return int(kShift) - int(kShift - v); };
  // Each pixel is on or off by where its middle lies along the line: a dash
  // ends square to the line, as the pen's flat end does.
  const double acrossAlong = db / length;
  for (int a = first; a <= last; ++a, b += slope) {
    const int from = std::max(0, ceiling(b - half - 0.5)), to = std::min(other, ceiling(b + half - 0.5));
    for (int across = from; across < to; ++across) {
      double at = along + (across + 0.5 - b) * acrossAlong;
      if (at < 0) at += period;
      else if (at >= period) at -= period;
      int i = 0;
      while (i < count && at >= pattern[i]) at -= pattern[i++];
      if (i % 2 != 0 || i == count) continue;
      const size_t row = size_t(alongX ? across : a), column = size_t(alongX ? a : across);
      reinterpret_cast<uint32_t*>(data + row * size_t(stride))[column] = pixel;
    }
    along += stepAlong;
    if (along >= period) along -= period;
    else if (along < 0) along += period;
  }
  cairo_surface_mark_dirty(target);
  return true;
}

// Part of an ellipse from parameter t0 to t1 as Bézier segments of at most a
// quarter turn each; the path continues from the current point.
void AppendEllipseArc(cairo_t* cr, double cx, double cy, double rx, double ry, double t0, double t1, bool lineToStart) {
  const double sx = cx + rx * std::cos(t0), sy = cy + ry * std::sin(t0);
  if (lineToStart) cairo_line_to(cr, sx, sy);
  else cairo_move_to(cr, sx, sy);
  const int segments = std::max(1, int(std::ceil(std::fabs(t1 - t0) / (kPi / 2) - 1e-9)));
  const double step = (t1 - t0) / segments;
  const double alpha = 4.0 / 3.0 * std::tan(step / 4);
  double a = t0;
  for (int i = 0; i < segments; ++i, a += step) {
    const double b = a + step;
    const double ax = cx + rx * std::cos(a), ay = cy + ry * std::sin(a);
    const double bx = cx + rx * std::cos(b), by = cy + ry * std::sin(b);
    cairo_curve_to(cr, ax - alpha * rx * std::sin(a), ay + alpha * ry * std::cos(a), bx + alpha * rx * std::sin(b),
                   by - alpha * ry * std::cos(b), bx, by);
  }
}

void AppendEllipse(cairo_t* cr, const RectF& r) {
  AppendEllipseArc(cr, r.left + r.width / 2.0, r.top + r.height / 2.0, r.width / 2.0, r.height / 2.0, 0, 2 * kPi,
                   false);
  cairo_close_path(cr);
}

void AppendPie(cairo_t* cr, const RectF& r, float startDegrees, float sweepDegrees) {
  const double rx = r.width / 2.0, ry = r.height / 2.0, cx = r.left + rx, cy = r.top + ry;
  const double sweep = std::clamp(double(sweepDegrees), -360.0, 360.0);
  // The angles are true angles on the ellipse, not the circle's parameter.
  const double t0 = EllipseParameterOfAngle(rx, ry, startDegrees);
  double t1;
  if (std::fabs(sweep) >= 360) {
    t1 = t0 + (sweep > 0 ? 2 * kPi : -2 * kPi);
  } else {
    double d = EllipseParameterOfAngle(rx, ry, startDegrees + sweep) - t0;
    if (sweep >= 0) d = std::fmod(d + 4 * kPi, 2 * kPi);
    else d = -std::fmod(-d + 4 * kPi, 2 * kPi);
    t1 = t0 + d;
  }
  cairo_move_to(cr, cx, cy);
  AppendEllipseArc(cr, cx, cy, rx, ry, t0, t1, true);
  cairo_close_path(cr);
}

void AppendPolygon(cairo_t* cr, const std::vector<PointF>& points, bool close) {
  for (size_t i = 0; i < points.size(); ++i) {
    if (i == 0) cairo_move_to(cr, points[i].x, points[i].y);
    else cairo_line_to(cr, points[i].x, points[i].y);
  }
  if (close && !points.empty()) cairo_close_path(cr);
}

bool IsFinitePositive(double v) { return std::isfinite(v) && v != 0; }

// The pattern of a picture fill over the object's box, or null when the
// picture cannot be laid out (a box or scale of zero).
// `cr` draws in the object's space. On screen the picture comes from the
// halving nearest the size it is drawn at; `tint` (0xAARRGGBB) multiplies
// its channels, its alpha the picture's opacity.
PatternPtr PicturePattern(cairo_t* cr, PictureCache& pictures, const std::u16string& path, cairo_surface_t* picture,
                          uint32_t tint, const CdxDataObject& object, const Placement& p, const ViewLayout& layout,
                          PictureWrap wrap, DrawMode mode, bool threads) {
  const double pw = cairo_image_surface_get_width(picture), ph = cairo_image_surface_get_height(picture);
  const float pictureAspect = float(pw / ph);
  const float boxAspect = std::fabs(p.w) / std::fabs(p.h);
  const float screenAspect = float(layout.Screen().Width()) / float(layout.Screen().Height());
  float tsx = 1, tsy = 1;
  object.GetPictureScale(&pictureAspect, boxAspect, screenAspect, &tsx, &tsy);
  const double kx = std::fabs(p.w) / (pw * tsx), ky = std::fabs(p.h) / (ph * tsy);
  if (!IsFinitePositive(kx) || !IsFinitePositive(ky)) return nullptr;
  const double sw = pw * kx, sh = ph * ky;
  uint8_t centre = 0;
  float offsetX = 0, offsetY = 0;
  object.GetMaterialPictureScaling(kOwnMaterialKey, nullptr, nullptr, nullptr, &centre);
  object.GetMaterialPictureOffset(kOwnMaterialKey, &offsetX, &offsetY);
  const RectF& box = p.drawBox;
  double ox, oy;
  if (centre) {
    ox = box.left + (box.width - sw) / 2;
    oy = box.top + (box.height - sh) / 2;
  } else {
    ox = (sw > 0 ? box.left : box.Right()) - offsetX * sw;
    oy = (sh > 0 ? box.top : box.Bottom()) - offsetY * sh;
  }
  if (!std::isfinite(ox) || !std::isfinite(oy)) return nullptr;
  int level = 0;
  if (mode == DrawMode::Screen) {
    double ux = 1, uy = 0, vx = 0, vy = 1;
    cairo_user_to_device_distance(cr, &ux, &uy);
    cairo_user_to_device_distance(cr, &vx, &vy);
    level = PictureCache::LevelFor(std::max(kx * std::hypot(ux, uy), ky * std::hypot(vx, vy)));
  }
  SurfacePtr own;
  if (threads) own = pictures.DrawnVariant(path, tint & 0xFFFFFF, wrap, level, uint8_t(tint >> 24));
  cairo_surface_t* variant =
      threads ? own.get() : pictures.Variant(path, tint & 0xFFFFFF, wrap, level, uint8_t(tint >> 24));
  if (!variant) return nullptr;
  // The variant's pixels per picture pixel (one copy of a mirrored pair).
  const double fx = cairo_image_surface_get_width(variant) / (wrap == PictureWrap::FlipX ? 2 : 1) / pw;
  const double fy = cairo_image_surface_get_height(variant) / (wrap == PictureWrap::FlipY ? 2 : 1) / ph;
  PatternPtr pattern(cairo_pattern_create_for_surface(variant));
  cairo_matrix_t m;
  cairo_matrix_init_translate(&m, ox, oy);
  cairo_matrix_scale(&m, kx / fx, ky / fy);
  cairo_matrix_invert(&m);
  cairo_pattern_set_matrix(pattern.get(), &m);
  switch (wrap) {
    case PictureWrap::Clamp: cairo_pattern_set_extend(pattern.get(), CAIRO_EXTEND_NONE); break;
    case PictureWrap::FlipXY: cairo_pattern_set_extend(pattern.get(), CAIRO_EXTEND_REFLECT); break;
    default: cairo_pattern_set_extend(pattern.get(), CAIRO_EXTEND_REPEAT); break;
  }
  cairo_pattern_set_filter(pattern.get(), mode == DrawMode::Print ? CAIRO_FILTER_GOOD : CAIRO_FILTER_BILINEAR);
  return pattern;
}

// A gradient over device pixels: each pixel the colour at its middle, in 256
// steps from the first colour to the second (finer than a channel changes
// between them).
class DeviceGradient {
 public:
  // A linear one, repeating beyond the ends; false when they coincide or
  // `cr`'s matrix cannot be inverted.
  bool SetLinear(cairo_t* cr, const PointF& start, const PointF& end, uint32_t colour1, uint32_t colour2) {
    cairo_matrix_t inverse;
    cairo_get_matrix(cr, &inverse);
    if (cairo_matrix_invert(&inverse) != CAIRO_STATUS_SUCCESS) return false;
    const double dx = double(end.x) - start.x, dy = double(end.y) - start.y, length2 = dx * dx + dy * dy;
    if (!(length2 > 0) || !std::isfinite(length2)) return false;
    // t at device (x, y): the user point's projection onto start..end, in 1/256ths.
    tx_ = (inverse.xx * dx + inverse.yx * dy) / length2 * 256;
    ty_ = (inverse.xy * dx + inverse.yy * dy) / length2 * 256;
    t0_ = ((inverse.x0 - start.x) * dx + (inverse.y0 - start.y) * dy) / length2 * 256;
    if (!std::isfinite(tx_ + ty_ + t0_)) return false;
    path_ = false;
    // Whole numbers while they stay far within 64 bits across any image.
    constexpr double kFixedLimit = 1 << 20;
    fixed_ = std::fabs(t0_) < kFixedLimit && std::fabs(tx_) < kFixedLimit && std::fabs(ty_) < kFixedLimit;
    tx16_ = fixed_ ? std::llround(tx_ * 65536) : 0;
    SetSteps(colour1, colour2, 0.5);
    return true;
  }
  // A path gradient over `box`: the first colour at its middle, the second
  // on its edge and beyond, each side's triangle shaded from the middle out.
  bool SetPath(cairo_t* cr, const RectF& box, uint32_t colour1, uint32_t colour2) {
    cairo_matrix_t inverse;
    cairo_get_matrix(cr, &inverse);
    if (cairo_matrix_invert(&inverse) != CAIRO_STATUS_SUCCESS) return false;
    const double hw = std::fabs(box.width) / 2, hh = std::fabs(box.height) / 2;
    if (!(hw > 0) || !(hh > 0)) return false;
    const PointF c = box.Centre();
    // The user point from the box's middle at device (x, y), in half sizes.
    ux_ = inverse.xx / hw, uy_ = inverse.xy / hw, u0_ = (inverse.x0 - c.x) / hw;
    vx_ = inverse.yx / hh, vy_ = inverse.yy / hh, v0_ = (inverse.y0 - c.y) / hh;
    if (!std::isfinite(ux_ + uy_ + u0_ + vx_ + vy_ + v0_)) return false;
    path_ = true;
    SetSteps(colour1, colour2, 0);
    return true;
  }
  // `count` pixels of row `y` from `x` on. Each pixel's place along the
  // gradient is worked out from its own position, so a pixel has the same
  // colour whichever run it is drawn in.
  void Row(int32_t x, int32_t y, int32_t count, uint32_t* out) const {
    if (path_) {
      const double ub = u0_ + uy_ * (y + 0.5), vb = v0_ + vy_ * (y + 0.5);
      if (vx_ == 0) {
        // Upright: v is the same along the row.
        const int v = PathStep(vb + vx_ * (x + 0.5));
        for (int32_t i = 0; i < count; ++i) out[i] = steps_[std::max(PathStep(ub + ux_ * (x + i + 0.5)), v)];
        return;
      }
      for (int32_t i = 0; i < count; ++i)
        out[i] = steps_[std::max(PathStep(ub + ux_ * (x + i + 0.5)), PathStep(vb + vx_ * (x + i + 0.5)))];
      return;
    }
    if (fixed_) {
      // In 1/65536ths of a step: the repeat is the low byte of the step.
      int64_t t = std::llround((t0_ + ty_ * (y + 0.5) + tx_ * 0.5) * 65536) + int64_t(x) * tx16_;
      for (int32_t i = 0; i < count; ++i, t += tx16_) out[i] = steps_[(t >> 16) & 0xFF];
      return;
    }
    double t = t0_ + tx_ * (x + 0.5) + ty_ * (y + 0.5);
    t -= 256 * std::floor(t / 256);
    for (int32_t i = 0; i < count; ++i, t += tx_) {
      if (t >= 256) t -= 256 * std::floor(t / 256);
      else if (t < 0) t -= 256 * std::floor(t / 256);
      out[i] = steps_[int(t) & 0xFF];
    }
  }
  // The `width` x `height` pixels from device (0, 0) on, row after row, as
  // Row gives them. A path gradient whose axes are the device's (a picture of
  // its own) has the same u down each column and the same v along each row,
  // and the step of the larger is the larger step: each column's step is
  // found once.
  void Rows(int32_t width, int32_t height, unsigned char* data, int stride) const {
    if (!path_ || uy_ != 0 || vx_ != 0) {
      for (int32_t y = 0; y < height; ++y) Row(0, y, width, reinterpret_cast<uint32_t*>(data + size_t(y) * size_t(stride)));
      return;
    }
    std::vector<int> columns(size_t(std::max(width, 0)));
    const double ub = u0_ + uy_ * (0 + 0.5);
    for (int32_t i = 0; i < width; ++i) columns[size_t(i)] = PathStep(ub + ux_ * (i + 0.5));
    for (int32_t y = 0; y < height; ++y) {
      const int v = PathStep(v0_ + vy_ * (y + 0.5) + vx_ * (0 + 0.5));
      uint32_t* out = reinterpret_cast<uint32_t*>(data + size_t(y) * size_t(stride));
      for (int32_t i = 0; i < width; ++i) out[i] = steps_[std::max(columns[size_t(i)], v)];
    }
  }

 private:
  // Step i is the colour at (i + offset) / (256 - 1 + 2 offset) of the way.
  void SetSteps(uint32_t colour1, uint32_t colour2, double offset) {
    auto part = [](uint32_t c, int shift) { return ((c >> shift) & 0xFF) / 255.0; };
    for (int i = 0; i < 256; ++i) {
      const double f = (i + offset) / (255 + 2 * offset);
      auto mix = [&](int shift) { return part(colour1, shift) * (1 - f) + part(colour2, shift) * f; };
      const double a = mix(24);
      // Rounded to the nearest level (all values are positive).
      auto level = [](double v) { return uint32_t(v * 255 + 0.5); };
      steps_[i] = level(a) << 24 | level(mix(16) * a) << 16 | level(mix(8) * a) << 8 | level(mix(0) * a);
    }
  }

  // A path gradient's step where the larger of |u| and |v| is `a`; it grows
  // with `a`, so the step of the larger is the larger of the two steps.
  static int PathStep(double a) { return int(std::min(1.0, std::fabs(a)) * 255 + 0.5); }

  bool path_ = false;
  bool fixed_ = false;  // a linear one worked out in whole numbers
  int64_t tx16_ = 0;
  double t0_ = 0, tx_ = 0, ty_ = 0;
  double u0_ = 0, ux_ = 0, uy_ = 0, v0_ = 0, vx_ = 0, vy_ = 0;
  uint32_t steps_[256] = {};
};

// A path gradient over a box at the origin, set once into a picture of the
// box's size and kept while paints use it.
PatternPtr CachedGradient(GradientTileCache& cache, const FillColours& colours, float fillAngle, const RectF& box) {
  const int w = std::clamp(int(std::ceil(box.width)), 1, GradientTileCache::kMaxSide);
  const int h = std::clamp(int(std::ceil(box.height)), 1, GradientTileCache::kMaxSide);
  const GradientTileCache::Key key{colours.fillType, colours.colour1, colours.colour2,
                                   colours.fillType == kLinearGradient ? fillAngle : 0.0f, w, h};
  cairo_surface_t* tile = cache.Find(key);
  if (!tile) {
    SurfacePtr made(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h));
    if (cairo_surface_status(made.get()) != CAIRO_STATUS_SUCCESS) return nullptr;
    // Set pixel by pixel as the view's own path gradients are: cairo's mesh
    // costs many times more for the same picture.
    DeviceGradient gradient;
    {
      ContextPtr cr(cairo_create(made.get()));
      if (!gradient.SetPath(cr.get(), RectF{0, 0, float(w), float(h)}, colours.colour1, colours.colour2))
        return nullptr;
    }
    cairo_surface_flush(made.get());
    unsigned char* data = cairo_image_surface_get_data(made.get());
    const int stride = cairo_image_surface_get_stride(made.get());
    gradient.Rows(w, h, data, stride);
    cairo_surface_mark_dirty(made.get());
    tile = cache.Store(key, std::move(made));
  }
  PatternPtr pattern(cairo_pattern_create_for_surface(tile));
  cairo_matrix_t m;
  cairo_matrix_init_translate(&m, box.left, box.top);
  cairo_matrix_scale(&m, box.width / w, box.height / h);
  if (cairo_matrix_invert(&m) != CAIRO_STATUS_SUCCESS) return nullptr;
  cairo_pattern_set_matrix(pattern.get(), &m);
  // A tile smaller than its box is stretched smoothly; the edge colour goes on
  // beyond the box, which only the outline can reach.
  const bool fullSize = w == int(std::ceil(box.width)) && h == int(std::ceil(box.height));
  cairo_pattern_set_filter(pattern.get(), fullSize ? CAIRO_FILTER_FAST : CAIRO_FILTER_BILINEAR);
  cairo_pattern_set_extend(pattern.get(), CAIRO_EXTEND_PAD);
  return pattern;
}

// The device pixels a path on `cr` can cover within its target (of `width`
// x `height`); empty when none.
IntRect DevicePathArea(cairo_t* cr, int width, int height) {
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  cairo_path_extents(cr, &x1, &y1, &x2, &y2);
  IntRect area{};
  DeviceArea(cr, x1, y1, x2, y2, 1, width, height, &area);
  return area;
}

// Cairo fills a shape without smoothing run by run and sets a gradient up
// anew for every run, pixel by pixel. Here the shape goes onto the clear mask
// as a colour (a fill of plain runs), and the gradient's pixels are
// composited over the runs it covers, rounded as cairo composites them.
// `path` builds the path on a context with `cr`'s matrix; `cr` draws into the
// whole of an image (DrawsIntoWholeImage).
bool FillGradient(cairo_t* cr, const DeviceGradient& gradient, GradientTileCache& tiles,
                        const std::function<void(cairo_t*)>& path) {
  cairo_surface_t* target = cairo_get_target(cr);
  const int width = cairo_image_surface_get_width(target), height = cairo_image_surface_get_height(target);
  if (!tiles.MakeCanvas(width, height)) return false;
  cairo_t* m = tiles.Mask();
  cairo_matrix_t matrix;
  cairo_get_matrix(cr, &matrix);
  cairo_save(m);
  cairo_set_matrix(m, &matrix);
  cairo_set_antialias(m, cairo_get_antialias(cr));
  cairo_set_tolerance(m, cairo_get_tolerance(cr));
  cairo_set_fill_rule(m, cairo_get_fill_rule(cr));
  cairo_new_path(m);
  path(m);
  const IntRect area = DevicePathArea(m, width, height);
  cairo_set_source_rgba(m, 0, 0, 0, 1);
  cairo_fill(m);
  cairo_restore(m);
  cairo_surface_t* mask = cairo_get_target(m);
  cairo_surface_flush(mask);
  cairo_surface_flush(target);
  unsigned char* coverage = cairo_image_surface_get_data(mask);
  const int maskStride = cairo_image_surface_get_stride(mask);
  unsigned char* pixels = cairo_image_surface_get_data(target);
  const int stride = cairo_image_surface_get_stride(target);
  std::vector<uint32_t> row(size_t(std::max(area.Width(), 0)));
  for (int32_t y = area.top; y < area.bottom; ++y) {
    unsigned char* covered = coverage + size_t(y) * size_t(maskStride);
    uint32_t* d = reinterpret_cast<uint32_t*>(pixels + size_t(y) * size_t(stride));
    for (int32_t x = area.left; x < area.right;) {
      x = Skip(covered, x, area.right, false);
      if (x == area.right) break;
      const int32_t start = x;
      x = Skip(covered, x, area.right, true);
      gradient.Row(start, y, x - start, row.data());
      OverRun(d + start, row.data(), 1, x - start);
    }
    // Cleared again for the next shape.
    std::memset(covered + area.left, 0, size_t(area.Width()));
  }
  cairo_surface_mark_dirty_rectangle(mask, area.left, area.top, area.Width(), area.Height());
  cairo_surface_mark_dirty_rectangle(target, area.left, area.top, area.Width(), area.Height());
  return true;
}

// The gradient painted over the path's pixels onto the canvas, which becomes
// `cr`'s source under the identity matrix: a fill with it puts there what
// FillGradient does. False (nothing changed) without a canvas.
bool SetGradientCanvas(cairo_t* cr, const DeviceGradient& gradient, GradientTileCache& tiles) {
  cairo_surface_t* target = cairo_get_target(cr);
  const int width = cairo_image_surface_get_width(target), height = cairo_image_surface_get_height(target);
  if (!tiles.MakeCanvas(width, height)) return false;
  const IntRect area = DevicePathArea(cr, width, height);
  cairo_surface_t* canvas = tiles.Canvas();
  cairo_surface_flush(canvas);
  unsigned char* data = cairo_image_surface_get_data(canvas);
  const int stride = cairo_image_surface_get_stride(canvas);
  for (int32_t y = area.top; y < area.bottom; ++y)
    gradient.Row(area.left, y, area.Width(), reinterpret_cast<uint32_t*>(data + size_t(y) * size_t(stride)) + area.left);
  cairo_surface_mark_dirty_rectangle(canvas, area.left, area.top, area.Width(), area.Height());
  cairo_identity_matrix(cr);
  cairo_set_source_surface(cr, canvas, 0, 0);
  return true;
}

PatternPtr GradientPattern(const FillColours& colours, float fillAngle, const RectF& box) {
  if (colours.fillType == kLinearGradient) {
    PointF a, b;
    LinearGradientEnds(box, platform::RadiansToDegrees(fillAngle) - 90, &a, &b);
    PatternPtr pattern(cairo_pattern_create_linear(a.x, a.y, b.x, b.y));
    AddStop(pattern.get(), 0, colours.colour1);
    AddStop(pattern.get(), 1, colours.colour2);
    cairo_pattern_set_extend(pattern.get(), CAIRO_EXTEND_REPEAT);
    return pattern;
  }
  if (colours.fillType == kSphericalGradient) {
    // The centre colour in the middle, the surround colour on the rectangle's
    // edge: four triangles from the centre to each side.
    PatternPtr mesh(cairo_pattern_create_mesh());
    const PointF c = box.Centre();
    const PointF corners[4] = {{box.left, box.top}, {box.Right(), box.top}, {box.Right(), box.Bottom()},
                               {box.left, box.Bottom()}};
    for (int i = 0; i < 4; ++i) {
      const PointF& a = corners[i];
      const PointF& b = corners[(i + 1) % 4];
      cairo_mesh_pattern_begin_patch(mesh.get());
      cairo_mesh_pattern_move_to(mesh.get(), c.x, c.y);
      cairo_mesh_pattern_line_to(mesh.get(), a.x, a.y);
      cairo_mesh_pattern_line_to(mesh.get(), b.x, b.y);
      SetCornerColour(mesh.get(), 0, colours.colour1);
      SetCornerColour(mesh.get(), 1, colours.colour2);
      SetCornerColour(mesh.get(), 2, colours.colour2);
      cairo_mesh_pattern_end_patch(mesh.get());
    }
    return mesh;
  }
  return nullptr;
}

}  // namespace

cairo_surface_t* GradientTileCache::Find(const Key& key) {
  auto it = tiles_.find(key);
  if (it == tiles_.end()) return nullptr;
  it->second.used = true;
  return it->second.surface.get();
}

cairo_surface_t* GradientTileCache::Store(const Key& key, SurfacePtr tile) {
  Tile& entry = tiles_[key];
  entry.surface = std::move(tile);
  entry.used = true;
  return entry.surface.get();
}

bool GradientTileCache::MakeCanvas(int width, int height) {
  if (canvas_ && cairo_image_surface_get_width(canvas_.get()) == width &&
      cairo_image_surface_get_height(canvas_.get()) == height)
    return true;
  // The old size's images go first, so the new ones can take their memory.
  maskCr_.reset();
  mask_.reset();
  canvas_.reset();
  // The canvas is written where a fill reads it; the mask is kept clear.
  canvas_ = CreateKeptImage(CAIRO_FORMAT_ARGB32, width, height, false);
  mask_ = CreateKeptImage(CAIRO_FORMAT_A8, width, height, true);
  maskCr_.reset(cairo_create(mask_.get()));
  if (cairo_surface_status(canvas_.get()) == CAIRO_STATUS_SUCCESS && cairo_status(maskCr_.get()) == CAIRO_STATUS_SUCCESS)
    return true;
  maskCr_.reset();
  mask_.reset();
  canvas_.reset();
  return false;
}

void GradientTileCache::ResetUse() {
  for (auto& [key, tile] : tiles_) tile.used = false;
}

void GradientTileCache::PurgeUnused() {
  std::erase_if(tiles_, [](const auto& item) { return !item.second.used; });
}

void SetSourceArgb(cairo_t* cr, uint32_t argb) {
  cairo_set_source_rgba(cr, ((argb >> 16) & 0xFF) / 255.0, ((argb >> 8) & 0xFF) / 255.0, (argb & 0xFF) / 255.0,
                        (argb >> 24) / 255.0);
}

FillColours AdjustFillColours(uint32_t colour1, uint32_t colour2, uint8_t fillType, DrawMode mode, bool selected) {
  if (mode == DrawMode::Pick) return {0xFFFFFFFFu, colour2, 0};
  auto alpha = [&](uint32_t c) {
    const uint32_t a = c >> 24;
    const uint32_t adjusted = (selected && mode == DrawMode::Screen) ? a * 7 / 10 : a / 4;
    return (c & 0xFFFFFF) | (adjusted << 24);
  };
  return {alpha(colour1), alpha(colour2), fillType};
}

void LinearGradientEnds(const RectF& box, float degrees, PointF* start, PointF* end) {
  const double a = platform::DegreesToRadians(double(degrees));
  const double ux = std::cos(a), uy = std::sin(a);
  const double half = (box.width * std::fabs(ux) + box.height * std::fabs(uy)) / 2;
  const PointF c = box.Centre();
  *start = {float(c.x - half * ux), float(c.y - half * uy)};
  *end = {float(c.x + half * ux), float(c.y + half * uy)};
}

void AppendFigurePath(cairo_t* cr, const Figure& f) {
  switch (f.kind) {
    case Figure::Kind::Polygon: AppendPolygon(cr, f.points, true); break;
    case Figure::Kind::Line: AppendPolygon(cr, f.points, false); break;
    case Figure::Kind::Rectangle:
    case Figure::Kind::Text: cairo_rectangle(cr, f.rect.left, f.rect.top, f.rect.width, f.rect.height); break;
    case Figure::Kind::Ellipse: AppendEllipse(cr, f.rect); break;
    case Figure::Kind::Pie: AppendPie(cr, f.rect, f.startDegrees, f.sweepDegrees); break;
    case Figure::Kind::ClosedCurve: {
      const std::vector<PointF> b = ClosedCardinalToBeziers(f.points);
      if (b.empty()) break;
      cairo_move_to(cr, b[0].x, b[0].y);
      for (size_t i = 1; i + 2 < b.size(); i += 3) cairo_curve_to(cr, b[i].x, b[i].y, b[i + 1].x, b[i + 1].y, b[i + 2].x, b[i + 2].y);
      cairo_close_path(cr);
      break;
    }
    case Figure::Kind::Ring:
      AppendEllipse(cr, f.rect);
      AppendEllipse(cr, f.inner);
      break;
  }
}

namespace {

// Whether anything `steps` draw under `world` can reach the image `cr` draws
// into. False only when every figure, widened by the widest pen's miter
// joins, lies outside it; text (laid out by Pango) always may.
bool CanReachTarget(cairo_t* cr, const Affine& world, const std::vector<DrawStep>& steps) {
  cairo_surface_t* target = cairo_get_target(cr);
  if (cairo_surface_get_type(target) != CAIRO_SURFACE_TYPE_IMAGE) return true;
  double dx = 0, dy = 0, sx = 1, sy = 1;
  cairo_surface_get_device_offset(target, &dx, &dy);
  cairo_surface_get_device_scale(target, &sx, &sy);
  if (dx != 0 || dy != 0 || sx != 1 || sy != 1) return true;
  double x0 = HUGE_VAL, y0 = HUGE_VAL, x1 = -HUGE_VAL, y1 = -HUGE_VAL;
  bool finite = true;
  auto add = [&](double x, double y) {
    finite = finite && std::isfinite(x) && std::isfinite(y);
    x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
  };
  for (const DrawStep& step : steps) {
    const Figure& f = step.figure;
    switch (f.kind) {
      case Figure::Kind::Text: return true;
      case Figure::Kind::Polygon:
      case Figure::Kind::Line:
        for (const PointF& q : f.points) add(q.x, q.y);
        break;
      // A curve lies within its Bezier segments' control points.
      case Figure::Kind::ClosedCurve:
        for (const PointF& q : ClosedCardinalToBeziers(f.points)) add(q.x, q.y);
        break;
      // Rectangles, and ellipses, pies and rings within their rectangle.
      default:
        add(f.rect.left, f.rect.top);
        add(double(f.rect.left) + f.rect.width, double(f.rect.top) + f.rect.height);
        break;
    }
  }
  if (!finite || !(x0 <= x1 && y0 <= y1)) return true;
  // A pen 3 wide with cairo's miter limit of 10 reaches 15 beyond a corner.
  constexpr double kPenReach = 16;
  cairo_matrix_t m, w;
  cairo_get_matrix(cr, &m);
  cairo_matrix_init(&w, world.xx, world.yx, world.xy, world.yy, world.x0, world.y0);
  cairo_matrix_multiply(&m, &w, &m);
  double d0x = HUGE_VAL, d0y = HUGE_VAL, d1x = -HUGE_VAL, d1y = -HUGE_VAL;
  for (double x : {x0 - kPenReach, x1 + kPenReach}) {
    for (double y : {y0 - kPenReach, y1 + kPenReach}) {
      double tx = x, ty = y;
      cairo_matrix_transform_point(&m, &tx, &ty);
      if (!std::isfinite(tx) || !std::isfinite(ty)) return true;
      d0x = std::min(d0x, tx), d1x = std::max(d1x, tx), d0y = std::min(d0y, ty), d1y = std::max(d1y, ty);
    }
  }
  // Two pixels more for the curves' flattening and the rounding to pixels.
  return d1x >= -2 && d0x <= cairo_image_surface_get_width(target) + 2 && d1y >= -2 &&
         d0y <= cairo_image_surface_get_height(target) + 2;
}

}  // namespace

bool DrawObject(cairo_t* cr, const CdxDataObject& object, const DrawContext& ctx) {
  const Placement p = PlaceObject(object, *ctx.layout, ctx.text);
  if (!p.drawn) return false;
  const bool selected = ctx.mode == DrawMode::Screen && ctx.selected == &object;

  uint32_t c1 = 0xFFFFFFFF, c2 = 0xFF00FFFF;
  uint8_t fillType = 0;
  float fillAngle = 0;
  object.GetMaterialFill(kOwnMaterialKey, &c1, &c2, &fillType, &fillAngle);
  // A damaged value must not put the whole paint's context into an error state.
  if (!std::isfinite(fillAngle)) fillAngle = 0;
  const FillColours colours = AdjustFillColours(c1, c2, fillType, ctx.mode, selected);
  Pen outline{ctx.unselectedOutline, 1, Dash::Solid};
  if (ctx.mode == DrawMode::Print) outline = {kPrintOutlineColour, 1, Dash::Solid};
  else if (selected) outline = {kSelectedOutlineColour, 3, Dash::Dash};
  const Pen guide{kGuideColour, 1, Dash::DashDot};
  const Pen inner{kInnerLineColour, 1, Dash::Solid};
  if (selected && ctx.markers) (*ctx.markers)[MarkerKind::Position].SetPosition(p.position.x, p.position.y);

  float variable = 1;
  object.mesh.GetVariable(&variable);
  if (!std::isfinite(variable)) variable = 1;
  const ShapeInput input{p.shapeCode, variable, p.widthFactor, p.drawBox, p.textFont.has_value()};
  const ShapeDrawing drawing = BuildShapeDrawing(input, ctx.mode == DrawMode::Pick);
  // The view's drawing is made in bands of rows: an object none of whose
  // pixels lie in this one costs nothing here (the selected one places the
  // markers, so it is always drawn).
  if (ctx.pixels && ctx.mode == DrawMode::Screen && !selected && !CanReachTarget(cr, p.transform, drawing.steps))
    return false;

  DrawnPixelCache::Drawing* kept = nullptr;
  if (ctx.pixels && ctx.mode == DrawMode::Screen)
    kept = ctx.pixels->Begin(
        cr, {DrawnStateDigest(object), selected, ctx.unselectedOutline, ctx.layout->Screen(), ctx.layout->Client()});
  cairo_save(cr);
  cairo_matrix_t world;
  cairo_matrix_init(&world, p.transform.xx, p.transform.yx, p.transform.xy, p.transform.yy, p.transform.x0,
                    p.transform.y0);
  cairo_transform(cr, &world);

  // The fill: a picture when the material shows a file or an embedded picture, else by fill type.
  PatternPtr fill;
  if (ctx.mode != DrawMode::Pick && ctx.pictures) {
    const std::u16string path =
        PictureSourceOf(object, ctx.galleryFolder ? *ctx.galleryFolder : std::u16string()).key;
    cairo_surface_t* picture = path.empty() ? nullptr : ctx.pictures->Use(path);
    if (picture) {
      uint8_t tilingX = 0, tilingY = 0;
      object.GetMaterialPictureTiling(kOwnMaterialKey, &tilingX, &tilingY);
      const PictureWrap wrap = WrapFromTiling(tilingX, tilingY);
      fill = PicturePattern(cr, *ctx.pictures, path, picture, colours.colour1, object, p, *ctx.layout, wrap, ctx.mode,
                            ctx.threads);
    }
  }
  const bool pictureFill = fill != nullptr;
  // On screen a path gradient comes from a picture of it drawn once (a mesh
  // pattern is slow to draw). A slice reaches beyond its box, where the
  // gradient is clear: it keeps the mesh.
  if (!fill && colours.fillType == kSphericalGradient && ctx.mode == DrawMode::Screen && ctx.gradientTiles &&
      ShapeFamilyOf(p.shapeCode, p.textFont.has_value()) != ShapeFamily::Slice)
    fill = CachedGradient(*ctx.gradientTiles, colours, fillAngle, p.drawBox);
  if (!fill) fill = GradientPattern(colours, fillAngle, p.drawBox);

  // Whether `cr` draws into the whole of an image, found when first asked.
  int wholeImage = -1;
  auto WholeImage = [&](cairo_t* c) {
    if (wholeImage < 0) wholeImage = DrawsIntoWholeImage(c);
    return wholeImage > 0;
  };
  cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
  // Solid colours, linear gradients and gradient tiles cover the same pixels
  // whatever lies below; a picture's clip, a text's glyphs and a mesh stay
  // with cairo.
  const bool keptFill = kept && !pictureFill &&
                        (!fill || cairo_pattern_get_type(fill.get()) == CAIRO_PATTERN_TYPE_LINEAR ||
                         (cairo_pattern_get_type(fill.get()) == CAIRO_PATTERN_TYPE_SURFACE &&
                          cairo_pattern_get_extend(fill.get()) == CAIRO_EXTEND_PAD));
  // On the view's drawing the pixels of a linear gradient, and of a path
  // gradient within its box, are set here.
  // Worked out when first needed: a kept fill needs none.
  DeviceGradient gradient;
  int gradientState = -1;
  auto ownGradient = [&] {
    if (gradientState < 0)
      gradientState = fill && !pictureFill && ctx.mode == DrawMode::Screen && ctx.gradientTiles && WholeImage(cr) && [&] {
        if (cairo_pattern_get_type(fill.get()) == CAIRO_PATTERN_TYPE_LINEAR) {
          PointF a, b;
          LinearGradientEnds(p.drawBox, platform::RadiansToDegrees(fillAngle) - 90, &a, &b);
          return gradient.SetLinear(cr, a, b, colours.colour1, colours.colour2);
        }
        return colours.fillType == kSphericalGradient &&
               ShapeFamilyOf(p.shapeCode, p.textFont.has_value()) != ShapeFamily::Slice &&
               gradient.SetPath(cr, p.drawBox, colours.colour1, colours.colour2);
      }();
    return gradientState > 0;
  };
  const std::vector<DrawStep>& steps = drawing.steps;
  size_t operation = 0;
  for (size_t i = 0; i < steps.size(); ++i, ++operation) {
    const DrawStep& step = steps[i];
    const size_t first = i;
    // Strokes of one pen in a row (spokes, crosshairs) go out as one path.
    while (step.op == DrawStep::Op::Stroke && i + 1 < steps.size() && steps[i + 1].op == DrawStep::Op::Stroke &&
           steps[i + 1].pen == step.pen)
      ++i;
    const bool text = step.figure.kind == Figure::Kind::Text && step.op == DrawStep::Op::Fill && ctx.text;
    bool joins = false;
    for (size_t k = first; k <= i; ++k) joins = joins || steps[k].figure.kind != Figure::Kind::Line;
    const size_t last = i;
    auto path = [&](cairo_t* c) {
      if (text) ctx.text->AppendTextPath(c, *p.textFont, p.text, step.figure.rect);
      else AppendFigurePath(c, step.figure);
      for (size_t k = first + 1; k <= last; ++k) AppendFigurePath(c, steps[k].figure);
    };
    const Pen& pen = step.pen == ViewPen::Outline ? outline : step.pen == ViewPen::Guide ? guide : inner;
    if (step.op == DrawStep::Op::Stroke && !joins && pen.dash != Dash::Solid && ctx.mode == DrawMode::Screen) {
      double dashes[4];
      int dashCount = 0;
      DashPattern(pen.dash, pen.width, dashes, &dashCount);
      bool set = WholeImage(cr);
      for (size_t k = first; set && k <= last; ++k) {
        const std::vector<PointF>& ends = steps[k].figure.points;
        set = ends.size() == 2 && SetDashedLinePixels(cr, ends[0], ends[1], pen, dashes, dashCount);
      }
      if (set) continue;
    }
    const uint32_t tag = uint32_t(step.op) | uint32_t(step.pen) << 2 | uint32_t(step.figure.kind) << 4 |
                         uint32_t(last - first) << 8 | (fill ? uint32_t(cairo_pattern_get_type(fill.get())) + 1 : 0) << 24;
    if (step.op == DrawStep::Op::Fill && keptFill && !text) {
      ctx.pixels->Draw(*kept, operation, cr, {tag, false, joins, [&](cairo_t* c) {
                                                path(c);
                                                if (!fill) SetSourceArgb(c, colours.colour1);
                                                else if (!ownGradient() || !SetGradientCanvas(c, gradient, *ctx.gradientTiles))
                                                  cairo_set_source(c, fill.get());
                                              }});
      continue;
    }
    if (step.op == DrawStep::Op::Stroke && kept) {
      ctx.pixels->Draw(*kept, operation, cr, {tag, true, joins, [&](cairo_t* c) {
                                                path(c);
                                                SetPen(c, pen);
                                              }});
      continue;
    }
    cairo_new_path(cr);
    path(cr);
    if (step.op == DrawStep::Op::Fill) {
      if (pictureFill) {
        cairo_set_source(cr, fill.get());
        cairo_fill(cr);
      } else if (!ownGradient() || !FillGradient(cr, gradient, *ctx.gradientTiles, path)) {
        if (fill) cairo_set_source(cr, fill.get());
        else SetSourceArgb(cr, colours.colour1);
        cairo_fill(cr);
      }
    } else {
      SetPen(cr, pen);
      cairo_stroke(cr);
    }
  }
  if (ctx.centreOut) *ctx.centreOut = p.boxCentre;

  if (selected && ctx.markers) {
    const RectF& box = p.drawBox;
    const PointF pos = p.drawPosition;
    const PointF handle{pos.x, (box.top + pos.y) / 2};
    cairo_new_path(cr);
    SetPen(cr, {kSelectionFrameColour, 1, Dash::Dot});
    cairo_rectangle(cr, box.left, box.top, box.width, box.height);
    cairo_stroke(cr);
    SetPen(cr, guide);
    cairo_move_to(cr, pos.x, pos.y);
    cairo_line_to(cr, handle.x, handle.y);
    cairo_stroke(cr);

    const Affine& t = p.transform;
    const PointF topLeft = t.Apply({box.left, box.top}), topRight = t.Apply({box.Right(), box.top});
    const PointF bottomLeft = t.Apply({box.left, box.Bottom()}), bottomRight = t.Apply({box.Right(), box.Bottom()});
    const PointF c = box.Centre();
    const PointF topCentre = t.Apply({c.x, box.top}), bottomCentre = t.Apply({c.x, box.Bottom()});
    const PointF leftMiddle = t.Apply({box.left, c.y}), rightMiddle = t.Apply({box.Right(), c.y});
    MarkerSet& m = *ctx.markers;
    if (!(p.position == p.boxCentre)) m[MarkerKind::Position].visible = true;
    m.Show(MarkerKind::BoxCentre, t.Apply(c));
    const bool hasHeight = !(topCentre == bottomCentre), hasWidth = !(leftMiddle == rightMiddle);
    if (hasHeight) {
      m.Show(MarkerKind::TopCentre, topCentre);
      m.Show(MarkerKind::BottomCentre, bottomCentre);
      m.Show(MarkerKind::RotationHandle, t.Apply(handle));
    }
    if (hasWidth) {
      m.Show(MarkerKind::LeftMiddle, leftMiddle);
      m.Show(MarkerKind::RightMiddle, rightMiddle);
    }
    if (hasHeight && hasWidth) {
      m.Show(MarkerKind::TopLeft, topLeft);
      m.Show(MarkerKind::TopRight, topRight);
      m.Show(MarkerKind::BottomLeft, bottomLeft);
      m.Show(MarkerKind::BottomRight, bottomRight);
    }
  }
  cairo_restore(cr);
  return true;
}

namespace {

// The bytes of each part in turn, eight at a time (every paint digests every
// object), each word multiplied in and folded down.
class Digest {
 public:
  template <typename T>
  void Bytes(const T& value) {
    static_assert(std::is_trivially_copyable_v<T>);
    const auto* p = reinterpret_cast<const unsigned char*>(&value);
    size_t i = 0;
    for (; i + 8 <= sizeof(T); i += 8) {
      uint64_t word;
      std::memcpy(&word, p + i, 8);
      Word(word);
    }
    for (; i < sizeof(T); ++i) Word(p[i]);
  }
  void Text(const std::u16string& text) {
    Bytes(text.size());
    for (char16_t c : text) Bytes(c);
  }
  void Source(const CdxDataBase& record) {
    Bytes(record.GetSourceKind());
    Bytes(record.SourceGuid());
    Bytes(record.SourceNumber());
    Text(record.SourceText());
  }
  uint64_t Value() const { return value_; }

 private:
  void Word(uint64_t w) {
    value_ = (value_ ^ w) * 0x9E3779B97F4A7C15ull;
    value_ ^= value_ >> 32;
  }
  uint64_t value_ = 0xCBF29CE484222325ull;
};

}  // namespace

uint64_t DrawnStateDigest(const CdxDataObject& object) {
  Digest d;
  d.Bytes(object.values);
  const CdxDataMesh& mesh = object.mesh;
  d.Source(mesh);
  d.Bytes(mesh.shapeScale);
  d.Bytes(mesh.shapeVariable);
  d.Bytes(mesh.hasTemplateVariables);
  d.Bytes(mesh.tessellationLevel);
  d.Bytes(mesh.importFlags);
  d.Text(mesh.text3D);
  d.Text(mesh.displayText);
  d.Bytes(mesh.font.Style());
  d.Bytes(mesh.font.Weight());
  d.Bytes(mesh.font.Size());
  d.Text(mesh.font.FaceName());
  const CdxDataMaterial& material = object.ownMaterial;
  d.Bytes(material.Fields());
  d.Bytes(material.IsTransparent());
  d.Source(material.Picture());
  d.Bytes(material.Picture().IsTemplateVariable());
  d.Text(material.Picture().VariableText());
  return d.Value();
}

}  // namespace studio::document
