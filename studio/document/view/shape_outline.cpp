/*
 * Turns a shape code and box into a display list. ShapeFamilyOf picks a family from the code
 * table, and BuildShapeDrawing pushes that family's fill first and, unless picking, its guide
 * lines and outline, using small builders for polygons, triangles and closed curves. Vertex angles
 * run clockwise from the top of the box, matching y downward. Two standalone helpers turn a closed
 * cardinal curve into Bézier segments and a true angle into an ellipse parameter.
 */
#include "studio/document/view/shape_outline.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "platform/core/angles.h"

namespace studio::document {

namespace {

using platform::kPi;

// An inclusive range of codes, first to last, and the family they map to; ShapeFamilyOf takes the
// first row holding the code.
struct FamilyRow {
  uint32_t first;
  uint32_t last;
  ShapeFamily family;
};

// The shape codes of each flat figure; codes in no row are rectangles.
constexpr std::array<FamilyRow, 33> kFamilies{{
    {3, 20, ShapeFamily::RegularPolygon},
    {24, 24, ShapeFamily::RegularPolygon},
    {36, 36, ShapeFamily::RegularPolygon},
    {48, 48, ShapeFamily::RegularPolygon},
    {50, 50, ShapeFamily::RegularPolygon},
    {0x703, 0x70C, ShapeFamily::RegularPolygon},
    {0x10000703, 0x1000070C, ShapeFamily::RegularPolygon},
    {0x603, 0x60A, ShapeFamily::Star},
    {0x60C, 0x60C, ShapeFamily::Star},
    {0x618, 0x618, ShapeFamily::Star},
    {0x10000603, 0x1000060A, ShapeFamily::Star},
    {0x1000060C, 0x1000060C, ShapeFamily::Star},
    {0x10000618, 0x10000618, ShapeFamily::Star},
    {0x10000303, 0x10000306, ShapeFamily::Rhombus},
    {0x10000308, 0x10000308, ShapeFamily::Rhombus},
    {0x1000030C, 0x1000030C, ShapeFamily::Rhombus},
    {0x10001005, 0x10001005, ShapeFamily::Rhombus},
    {0x10000203, 0x10000206, ShapeFamily::Triangle},
    {0x10000208, 0x10000208, ShapeFamily::Triangle},
    {0x1000020C, 0x1000020C, ShapeFamily::Triangle},
    {0x10001004, 0x10001004, ShapeFamily::Triangle},
    {0x101, 0x101, ShapeFamily::Ellipse},
    {0x368, 0x368, ShapeFamily::Ellipse},
    {0x10001001, 0x10001002, ShapeFamily::Sphere},
    {0x11000001, 0x11000001, ShapeFamily::Sphere},
    {0x10001006, 0x10001006, ShapeFamily::Hemisphere},
    {0x102, 0x103, ShapeFamily::Ring},
    {0x11000005, 0x11000005, ShapeFamily::RingWithCentreLine},
    {0x11000002, 0x11000004, ShapeFamily::ClosedCurve},
    {0x11000006, 0x11000006, ShapeFamily::ClosedCurve},
    {0x201, 0x367, ShapeFamily::Segment},
    {0x401, 0x567, ShapeFamily::Slice},
    {0xF0000000, 0xFFFFFFFF, ShapeFamily::Text},
}};

// Codes that CurvePoints handles by name; any other closed-curve code, such as 0x11000006, takes
// the same x formula as kBalloon without being turned over.
constexpr uint32_t kDroplet = 0x11000002;
constexpr uint32_t kBalloon = 0x11000003;
constexpr uint32_t kHotAirBalloon = 0x11000004;
// Caps the corner count taken from the code's low byte: code 50 gives 48. A star doubles it, so a
// star has at most 96 vertices.
constexpr uint32_t kMaxPolygonVertices = 48;

// Fills carry ViewPen::Outline only because DrawStep needs some pen; the pen matters for strokes
// alone.
DrawStep Fill(Figure figure) { return {DrawStep::Op::Fill, ViewPen::Outline, std::move(figure)}; }
DrawStep Stroke(ViewPen pen, Figure figure) { return {DrawStep::Op::Stroke, pen, std::move(figure)}; }

Figure Line(PointF a, PointF b) {
  Figure f;
  f.kind = Figure::Kind::Line;
  f.points = {a, b};
  return f;
}

Figure Shape(Figure::Kind kind, RectF rect) {
  Figure f;
  f.kind = kind;
  f.rect = rect;
  return f;
}

Figure Pie(RectF rect, float start, float sweep) {
  Figure f = Shape(Figure::Kind::Pie, rect);
  f.startDegrees = start;
  f.sweepDegrees = sweep;
  return f;
}

Figure Points(Figure::Kind kind, std::vector<PointF> points) {
  Figure f;
  f.kind = kind;
  f.points = std::move(points);
  return f;
}

// Two guide lines through the box centre, one across and one down, each spanning the whole box.
void AddCrosshair(std::vector<DrawStep>& steps, const RectF& box) {
  const PointF c = box.Centre();
  steps.push_back(Stroke(ViewPen::Guide, Line({box.left, c.y}, {box.Right(), c.y})));
  steps.push_back(Stroke(ViewPen::Guide, Line({c.x, box.top}, {c.x, box.Bottom()})));
}

// The box itself as a closed polygon, for figures whose fill (a pie or text) is not their own
// outline.
void AddBoxOutline(std::vector<DrawStep>& steps, const RectF& box) {
  steps.push_back(Stroke(ViewPen::Outline, Points(Figure::Kind::Polygon, {{box.left, box.top},
                                                                          {box.Right(), box.top},
                                                                          {box.Right(), box.Bottom()},
                                                                          {box.left, box.Bottom()}})));
}

// Builds regular polygons, stars and rhombi on the ellipse inscribed in the box; vertex i sits at
// start + i·step clockwise from the top.
void BuildPolygonLike(ShapeDrawing& out, const ShapeInput& in, bool picking) {
  const RectF& box = in.box;
  const PointF c = box.Centre();
  const float rx = box.width / 2, ry = box.height / 2;
  // The code's low byte is the corner count: 0x706 gives 6, 0x618 gives 24 points and so a
  // 48-vertex star.
  uint32_t n = std::min(in.code & 0xFF, kMaxPolygonVertices);
  float q = 1.0f;
  uint32_t count = n;
  // A rhombus has four vertices whatever the code; a star alternates outer vertices with inner
  // ones at in.variable times the radius.
  if (out.family == ShapeFamily::Rhombus) {
    count = n = 4;
  } else if (out.family == ShapeFamily::Star) {
    count = 2 * n;
    q = in.variable;
  }
  // Keeps at least a triangle, so step is finite and the figure closes.
  if (count < 3) count = 3;
  const double step = 2 * kPi / count;
  // An even polygon of six or more corners turns by half a step to put an edge at the top: a
  // hexagon's vertices sit at 30°, 90° and so on. A square (count 4) keeps a corner on top.
  const bool flatTop = out.family == ShapeFamily::RegularPolygon && count % 2 == 0 && count >= 6;
  const double start = flatTop ? step / 2 : 0.0;
  std::vector<PointF> vertices;
  vertices.reserve(count);
  for (uint32_t i = 0; i < count; ++i) {
    const double a = start + i * step;
    const double r = (i % 2 == 0) ? 1.0 : q;
    vertices.push_back({float(c.x + std::sin(a) * r * rx), float(c.y - std::cos(a) * r * ry)});
  }
  // The fill gets a copy of vertices because the guides and outline below still read them; the
  // outline takes them last, by move.
  out.steps.push_back(Fill(Points(Figure::Kind::Polygon, vertices)));
  // Picking wants only the filled area, so guides and outline are skipped.
  if (picking) return;
  if (out.family == ShapeFamily::Rhombus) {
    // At angles 0°, 90°, 180° and 270°, vertices 1 and 3 are the right and left corners, so the
    // rhombus shows one horizontal diagonal.
    out.steps.push_back(Stroke(ViewPen::Guide, Line(c, vertices[1])));
    out.steps.push_back(Stroke(ViewPen::Guide, Line(c, vertices[3])));
  } else {
    for (const PointF& v : vertices) out.steps.push_back(Stroke(ViewPen::Guide, Line(c, v)));
  }
  out.steps.push_back(Stroke(ViewPen::Outline, Points(Figure::Kind::Polygon, std::move(vertices))));
}

// Corners sit at −138°, 0° and 138° from the top (120° times 1.15), so the base is lower and
// narrower than an equilateral layout. In a 100×100 box at the origin they are (50,0), (16.5,87.2)
// and (83.5,87.2). No guide lines are drawn.
void BuildTriangle(ShapeDrawing& out, const ShapeInput& in, bool picking) {
  const PointF c = in.box.Centre();
  const double step = (2 * kPi / 3) * 1.15;
  std::vector<PointF> vertices;
  for (double a : {-step, 0.0, step})
    vertices.push_back({float(c.x + std::sin(a) * in.box.width / 2), float(c.y - std::cos(a) * in.box.height / 2)});
  out.steps.push_back(Fill(Points(Figure::Kind::Polygon, vertices)));
  if (!picking) out.steps.push_back(Stroke(ViewPen::Outline, Points(Figure::Kind::Polygon, std::move(vertices))));
}

// Returns 22 points at angles i·2π/21, so point 21 lands back on point 0. The droplet runs over
// the whole turn; the other curves compute points 0 to 10 and mirror each about the centre line
// into 21−i, making them symmetric left to right.
std::vector<PointF> CurvePoints(const ShapeInput& in) {
  const RectF& box = in.box;
  const PointF c = box.Centre();
  const double bw = box.width, bh = box.height, wf = in.widthFactor;
  const double d = 2 * kPi / 21;
  std::vector<PointF> points(22);
  if (in.code == kDroplet) {
    for (int i = 0; i < 22; ++i) {
      const double a = i * d;
      // sin(a/2) is never negative on [0, 2π], so x follows the sign of sin a: right side first,
      // then left, with both ends at the top centre.
      points[i] = {float(c.x + std::sin(a) * std::sin(a / 2) * bw * (wf - 0.01)), float(c.y - std::cos(a) * bh / 2)};
    }
    return points;
  }
  for (int i = 0; i <= 10; ++i) {
    const double a = i * d;
    double x;
    double y = c.y - std::cos(a) * bh / 2;
    if (in.code == kHotAirBalloon) {
      x = c.x + std::sin(a) * std::sin((a + kPi) / 2) * bw * wf / 1.15;
    } else {
      x = c.x + std::sin(a) * std::sin((2 * kPi - a) * 0.425) * bw * wf / 1.4;
      if (in.code == kBalloon) y = c.y + std::cos(a) * bh / 2;  // upside down
    }
    points[i] = {float(x), float(y)};
    points[21 - i] = {float(2 * c.x - x), float(y)};
  }
  return points;
}

}  // namespace

// A linear scan; a text code without a usable font becomes a rectangle, as does any code in no
// row.
ShapeFamily ShapeFamilyOf(uint32_t code, bool textFontUsable) {
  for (const FamilyRow& row : kFamilies) {
    if (code < row.first || code > row.last) continue;
    if (row.family == ShapeFamily::Text && !textFontUsable) return ShapeFamily::Rectangle;
    return row.family;
  }
  return ShapeFamily::Rectangle;
}

// Every family pushes its fill first, so a picking list holds exactly one fill step.
ShapeDrawing BuildShapeDrawing(const ShapeInput& in, bool picking) {
  ShapeDrawing out;
  out.family = ShapeFamilyOf(in.code, in.textFontUsable);
  const RectF& box = in.box;
  const PointF c = box.Centre();
  auto& steps = out.steps;
  switch (out.family) {
    case ShapeFamily::RegularPolygon:
    case ShapeFamily::Star:
    case ShapeFamily::Rhombus:
      BuildPolygonLike(out, in, picking);
      break;
    case ShapeFamily::Triangle:
      BuildTriangle(out, in, picking);
      break;
    case ShapeFamily::Ellipse:
    case ShapeFamily::Sphere:
      steps.push_back(Fill(Shape(Figure::Kind::Ellipse, box)));
      if (picking) break;
      AddCrosshair(steps, box);
      // The sphere's meridian is an ellipse of full height and 60% of the box's width, inset 20%
      // on each side.
      if (out.family == ShapeFamily::Sphere)
        steps.push_back(Stroke(ViewPen::Inner, Shape(Figure::Kind::Ellipse, {box.left + 0.2f * box.width, box.top,
                                                                             0.6f * box.width, box.height})));
      steps.push_back(Stroke(ViewPen::Outline, Shape(Figure::Kind::Ellipse, box)));
      break;
    case ShapeFamily::Hemisphere:
      // Start −180 and sweep 180, clockwise on screen, run from the left through the top to the
      // right. That is the upper half of the box's ellipse, with its flat side on the box's middle
      // line.
      steps.push_back(Fill(Pie(box, -180, 180)));
      if (picking) break;
      steps.push_back(Stroke(ViewPen::Guide, Line({c.x, box.top}, c)));
      steps.push_back(Stroke(ViewPen::Inner, Pie({box.left + 0.2f * box.width, box.top, 0.6f * box.width, box.height},
                                                 -180, 180)));
      steps.push_back(Stroke(ViewPen::Outline, Pie(box, -180, 180)));
      break;
    case ShapeFamily::Ring:
    case ShapeFamily::RingWithCentreLine: {
      // The clamp keeps the inner ellipse neither empty nor as large as the outer one. The inner
      // box is inset by v/2 of each side at both ends: v = 0.4 in a 100-wide box gives left +20
      // and width 60.
      const float v = std::clamp(in.variable, 0.00001f, 0.99999f);
      const RectF inner{box.left + box.width * v / 2, box.top + box.height * v / 2, box.width * (1 - v),
                        box.height * (1 - v)};
      Figure ring = Shape(Figure::Kind::Ring, box);
      ring.inner = inner;
      steps.push_back(Fill(ring));
      if (picking) break;
      AddCrosshair(steps, box);
      // The centre line is the ellipse halfway between outer and inner, whose box is the mean of
      // the two boxes.
      if (out.family == ShapeFamily::RingWithCentreLine)
        steps.push_back(Stroke(ViewPen::Guide, Shape(Figure::Kind::Ellipse,
                                                     {(box.left + inner.left) / 2, (box.top + inner.top) / 2,
                                                      (box.width + inner.width) / 2, (box.height + inner.height) / 2})));
      steps.push_back(Stroke(ViewPen::Outline, Shape(Figure::Kind::Ellipse, box)));
      steps.push_back(Stroke(ViewPen::Outline, Shape(Figure::Kind::Ellipse, inner)));
      break;
    }
    case ShapeFamily::ClosedCurve: {
      std::vector<PointF> points = CurvePoints(in);
      steps.push_back(Fill(Points(Figure::Kind::ClosedCurve, points)));
      if (picking) break;
      steps.push_back(Stroke(ViewPen::Guide, Line({c.x, box.top}, {c.x, box.Bottom()})));
      steps.push_back(Stroke(ViewPen::Outline, Points(Figure::Kind::ClosedCurve, std::move(points))));
      break;
    }
    case ShapeFamily::Segment:
      // Codes 0x201 to 0x367 sweep 1° to 359° clockwise from the top; 0x368, a full turn, falls in
      // the Ellipse row instead.
      steps.push_back(Fill(Pie(box, -90, float(in.code - 0x200))));
      if (picking) break;
      AddCrosshair(steps, box);
      AddBoxOutline(steps, box);
      break;
    case ShapeFamily::Slice: {
      const float angle = float(in.code - 0x400);
      // The pie's box is k times the shape box. k is 2 up to 90° and from 270°, 1.17 above 90° and
      // below 180°, and 1 from 180° to below 270°. With k = 2 the pie is centred on the box's
      // bottom-left corner, so a 90° slice fills the box as a quarter ellipse.
      const float f = (angle >= 180 && angle < 270) ? 2.0f : (angle > 90 && angle < 180) ? 1.83f : 1.0f;
      const float k = 3 - f;
      steps.push_back(Fill(Pie({box.left + box.width / 2 - 0.75f * k * box.width, box.top, k * box.width,
                                k * box.height},
                               -90, angle)));
      if (picking) break;
      AddCrosshair(steps, box);
      AddBoxOutline(steps, box);
      break;
    }
    case ShapeFamily::Text:
      // Picking fills the plain box rather than the Text figure.
      if (picking) {
        steps.push_back(Fill(Shape(Figure::Kind::Rectangle, box)));
        break;
      }
      steps.push_back(Fill(Shape(Figure::Kind::Text, box)));
      AddCrosshair(steps, box);
      AddBoxOutline(steps, box);
      break;
    case ShapeFamily::Rectangle:
      steps.push_back(Fill(Shape(Figure::Kind::Rectangle, box)));
      if (picking) break;
      AddCrosshair(steps, box);
      AddBoxOutline(steps, box);
      break;
  }
  return out;
}

// Each segment from p_i to p_{i+1} gets controls p_i + k(p_{i+1} − p_{i−1}) and p_{i+1} −
// k(p_{i+2} − p_i), where k = tension/3 and indices wrap. The last segment therefore ends at
// points[0], giving 1 + 3n points. For the square (0,0),(10,0),(10,10),(0,10) at tension 0.5, the
// first control is (1.67, −1.67). With two points every control equals an end, so both segments
// are straight.
std::vector<PointF> ClosedCardinalToBeziers(const std::vector<PointF>& points, float tension) {
  std::vector<PointF> out;
  const size_t n = points.size();
  if (n == 0) return out;
  out.push_back(points[0]);
  // A single point yields only itself, with no segment.
  if (n < 2) return out;
  const float k = tension / 3;
  for (size_t i = 0; i < n; ++i) {
    const PointF& prev = points[(i + n - 1) % n];
    const PointF& p0 = points[i];
    const PointF& p1 = points[(i + 1) % n];
    const PointF& next = points[(i + 2) % n];
    out.push_back({p0.x + k * (p1.x - prev.x), p0.y + k * (p1.y - prev.y)});
    out.push_back({p1.x - k * (next.x - p0.x), p1.y - k * (next.y - p0.y)});
    out.push_back(p1);
  }
  return out;
}

// Inverts tan θ = ry sin t / (rx cos t), with atan2 keeping the quadrant, so t lies in (−π, π].
// For rx = 2, ry = 1 at 45° it gives atan 2 ≈ 63.4°, whose point (0.894, 0.894) lies on the 45°
// ray.
double EllipseParameterOfAngle(double rx, double ry, double degrees) {
  const double a = platform::DegreesToRadians(degrees);
  return std::atan2(rx * std::sin(a), ry * std::cos(a));
}

}  // namespace studio::document
