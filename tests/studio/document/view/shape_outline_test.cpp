/*
 * Tests how shape codes are sorted into families and how BuildShapeDrawing turns a code and its
 * variable into an ordered list of fill and stroke steps inside one fixed box. The helpers below
 * all draw into kBox and pick out the first fill or count strokes by pen and figure kind, so
 * expected coordinates read straight in box units. The last two tests check the free helpers
 * ClosedCardinalToBeziers and EllipseParameterOfAngle on their own.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "platform/core/angles.h"
#include "studio/document/view/shape_outline.h"

namespace studio::document {
namespace {

// Every expected coordinate in this file is in this 100 by 100 box at the origin, so its centre is
// (50, 50) and its half-size is 50.
constexpr RectF kBox{0, 0, 100, 100};

// The variable carries each shape's own parameter, such as a star's inner ratio or a ring's hole.
// The font flag decides whether text codes build as Text or fall back to a rectangle.
ShapeDrawing Draw(uint32_t code, float variable = 1.0f, bool picking = false, bool font = false) {
  return BuildShapeDrawing(ShapeInput{code, variable, 1.0f, kBox, font}, picking);
}

// If a drawing has no fill, this records a non-fatal failure and returns an empty Figure, so the
// caller's later asserts on kind or point count fail instead of reading past the end.
Figure FirstFill(const ShapeDrawing& d) {
  for (const DrawStep& s : d.steps)
    if (s.op == DrawStep::Op::Fill) return s.figure;
  ADD_FAILURE() << "no fill";
  return {};
}

// Both pen and figure kind must match, so guide spokes and outline polygons of one drawing are
// counted apart.
size_t CountStrokes(const ShapeDrawing& d, ViewPen pen, Figure::Kind kind) {
  return std::count_if(d.steps.begin(), d.steps.end(), [&](const DrawStep& s) {
    return s.op == DrawStep::Op::Stroke && s.pen == pen && s.figure.kind == kind;
  });
}

TEST(ShapeOutlineTest, FamiliesOfShapeCodes) {
  const std::pair<uint32_t, ShapeFamily> cases[] = {
      {3, ShapeFamily::RegularPolygon},          {50, ShapeFamily::RegularPolygon},
      {21, ShapeFamily::Rectangle},              {0x707, ShapeFamily::RegularPolygon},
      {0x1000070C, ShapeFamily::RegularPolygon}, {0x605, ShapeFamily::Star},
      {0x60B, ShapeFamily::Rectangle},           {0x10000618, ShapeFamily::Star},
      {0x10000304, ShapeFamily::Rhombus},        {0x10000307, ShapeFamily::Rectangle},
      {0x10001005, ShapeFamily::Rhombus},        {0x10000204, ShapeFamily::Triangle},
      {0x10000207, ShapeFamily::Rectangle},      {0x10001004, ShapeFamily::Triangle},
      {0x101, ShapeFamily::Ellipse},             {0x368, ShapeFamily::Ellipse},
      {0x10001002, ShapeFamily::Sphere},         {0x11000001, ShapeFamily::Sphere},
      {0x10001006, ShapeFamily::Hemisphere},     {0x103, ShapeFamily::Ring},
      {0x11000005, ShapeFamily::RingWithCentreLine}, {0x11000006, ShapeFamily::ClosedCurve},
      {0x11000007, ShapeFamily::Rectangle},      {0x2B4, ShapeFamily::Segment},
      {0x45A, ShapeFamily::Slice},               {0x10001003, ShapeFamily::Rectangle},
      {0, ShapeFamily::Rectangle},               {1, ShapeFamily::Rectangle},
  };
  // The false argument means no font is available; the text codes are checked separately with and
  // without one.
  for (const auto& [code, family] : cases) EXPECT_EQ(ShapeFamilyOf(code, false), family) << std::hex << code;
  EXPECT_EQ(ShapeFamilyOf(0xF0000000, true), ShapeFamily::Text);
  EXPECT_EQ(ShapeFamilyOf(0xF1000141, true), ShapeFamily::Text);
  // Without a font the same text code still gets a box to draw and pick.
  EXPECT_EQ(ShapeFamilyOf(0xF0000000, false), ShapeFamily::Rectangle);  // no font: a rectangle
}

TEST(ShapeOutlineTest, PolygonVertexCountsAndWhichOnesHaveAVertexOnTop) {
  struct Case {
    uint32_t code;
    size_t vertices;
    bool vertexOnTop;
  };
  // The vertex count is not always the code itself (50 gives 48). Odd counts here have a vertex at
  // the top, the even ones a flat top, except 4 and the rhombus code.
  const Case cases[] = {
      {3, 3, true}, {5, 5, true}, {6, 6, false}, {8, 8, false}, {50, 48, false},
      {0x10000304, 4, true},  // a diamond
      {4, 4, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    const Figure f = FirstFill(Draw(c.code));
    ASSERT_EQ(f.kind, Figure::Kind::Polygon);
    ASSERT_EQ(f.points.size(), c.vertices);
    // A vertex on top means the first point is exactly the top centre of the box, (50, 0).
    EXPECT_EQ(f.points[0].x == 50.0f && f.points[0].y == 0.0f, c.vertexOnTop);
    if (!c.vertexOnTop) {  // a flat top edge
      EXPECT_FLOAT_EQ(f.points[0].y, f.points.back().y);
    }
  }
}

TEST(ShapeOutlineTest, StarsAlternateBetweenTheBoxAndTheInnerRatio) {
  // With ratio 0.5 the outer points lie on the box radius, 50, and the inner points at 0.5 × 50 =
  // 25.
  const ShapeDrawing d = Draw(0x605, 0.5f);
  const Figure f = FirstFill(d);
  ASSERT_EQ(f.points.size(), 10u);
  for (size_t i = 0; i < f.points.size(); ++i) {
    const float r = std::hypot(f.points[i].x - 50, f.points[i].y - 50);
    EXPECT_NEAR(r, i % 2 == 0 ? 50.0f : 25.0f, 1e-3) << i;
  }
  // A spoke to every vertex, then the outline.
  EXPECT_EQ(CountStrokes(d, ViewPen::Guide, Figure::Kind::Line), 10u);
  EXPECT_EQ(CountStrokes(d, ViewPen::Outline, Figure::Kind::Polygon), 1u);
  // A rhombus has only its equator.
  EXPECT_EQ(CountStrokes(Draw(0x10000306), ViewPen::Guide, Figure::Kind::Line), 2u);
}

// Vertex 1 is the apex at the top centre. The others are 2π/3 × 1.15 = 138° away from it, so point
// 0 has x = 50 − sin 138° × 50 ≈ 16.5 and point 2 has y = 50 − cos 138° × 50 ≈ 87.2, both inside
// the box.
TEST(ShapeOutlineTest, PyramidsAreTrianglesInsideTheBox) {
  const Figure f = FirstFill(Draw(0x10000204));
  ASSERT_EQ(f.points.size(), 3u);
  EXPECT_FLOAT_EQ(f.points[1].x, 50);
  EXPECT_FLOAT_EQ(f.points[1].y, 0);
  const float step = float(2 * platform::kPi / 3 * 1.15);
  EXPECT_NEAR(f.points[0].x, 50 - std::sin(step) * 50, 1e-3);
  EXPECT_NEAR(f.points[2].y, 50 - std::cos(step) * 50, 1e-3);
  for (const PointF& p : f.points) EXPECT_TRUE(p.x >= 0 && p.x <= 100 && p.y >= 0 && p.y <= 100);
  // A heptagon pyramid is a rectangle with a crosshair.
  const ShapeDrawing rect = Draw(0x10000207);
  EXPECT_EQ(FirstFill(rect).kind, Figure::Kind::Rectangle);
  EXPECT_EQ(CountStrokes(rect, ViewPen::Guide, Figure::Kind::Line), 2u);
}

TEST(ShapeOutlineTest, RingsClampTheirHoleAndTheTorusShowsThreeEllipses) {
  // Each pair is the variable passed in and the hole it should yield: values above 0.99999 or
  // below 0.00001 are clamped to those limits.
  const std::pair<float, float> holes[] = {{1.0f, 0.99999f}, {5.0f, 0.99999f}, {0.0f, 0.00001f}, {-1.0f, 0.00001f},
                                           {0.5f, 0.5f}};
  for (const auto& [variable, v] : holes) {
    const Figure f = FirstFill(Draw(0x102, variable));
    ASSERT_EQ(f.kind, Figure::Kind::Ring);
    EXPECT_NEAR(f.inner.width, 100 * (1 - v), 1e-4) << variable;
    // A left edge of 100·v/2 keeps the hole centred; for v = 0.5 the hole spans 25 to 75.
    EXPECT_NEAR(f.inner.left, 100 * v / 2, 1e-4) << variable;
  }
  const ShapeDrawing torus = Draw(0x11000005, 0.5f);
  EXPECT_EQ(CountStrokes(torus, ViewPen::Outline, Figure::Kind::Ellipse), 2u);
  EXPECT_EQ(CountStrokes(torus, ViewPen::Guide, Figure::Kind::Ellipse), 1u);
  const Figure* mean = nullptr;
  for (const DrawStep& s : torus.steps)
    if (s.pen == ViewPen::Guide && s.figure.kind == Figure::Kind::Ellipse) mean = &s.figure;
  ASSERT_TRUE(mean);
  // The guide ellipse lies halfway between the outer edge (0 to 100) and the hole (25 to 75), so
  // its left is 12.5 and its width 75.
  EXPECT_FLOAT_EQ(mean->rect.left, 12.5f);
  EXPECT_FLOAT_EQ(mean->rect.width, 75);
}

TEST(ShapeOutlineTest, PiesOfSegmentsSlicesAndHemispheres) {
  struct Case {
    uint32_t code;
    RectF rect;
    float start, sweep;
  };
  // Rect is the pie's full bounding rectangle, which may reach outside the box; start and sweep
  // are in degrees.
  const Case cases[] = {
      {0x2B4, kBox, -90, 180},                       // a half-disc segment
      {0x45A, {-100, 0, 200, 200}, -90, 90},         // 90-degree slice: centred on the lower-left corner
      {0x4B4, {50 - 0.75f * 1.0f * 100, 0, 100, 100}, -90, 180},  // 180 degrees: f = 2, k = 1
      {0x478, {50 - 0.75f * 1.17f * 100, 0, 117, 117}, -90, 120},  // 120 degrees: f = 1.83
      {0x10001006, kBox, -180, 180},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    const Figure f = FirstFill(Draw(c.code));
    ASSERT_EQ(f.kind, Figure::Kind::Pie);
    EXPECT_NEAR(f.rect.left, c.rect.left, 1e-3);
    EXPECT_NEAR(f.rect.width, c.rect.width, 1e-3);
    EXPECT_NEAR(f.rect.height, c.rect.height, 1e-3);
    EXPECT_FLOAT_EQ(f.startDegrees, c.start);
    EXPECT_FLOAT_EQ(f.sweepDegrees, c.sweep);
  }
}

// Curve 0x11000002 is checked only for its point count; the others must be symmetric.
TEST(ShapeOutlineTest, ClosedCurvesHave22PointsAndMirrorTheirRightHalf) {
  for (uint32_t code : {0x11000002u, 0x11000003u, 0x11000004u, 0x11000006u}) {
    SCOPED_TRACE(code);
    const Figure f = FirstFill(Draw(code));
    ASSERT_EQ(f.kind, Figure::Kind::ClosedCurve);
    ASSERT_EQ(f.points.size(), 22u);
    if (code == 0x11000002u) continue;
    for (int i = 0; i <= 10; ++i) {
      // Point 21 − i mirrors point i about x = 50 with the same y, for i from 0 to 10, which
      // covers all 22 points.
      EXPECT_NEAR(f.points[21 - i].x, 100 - f.points[i].x, 1e-4);
      EXPECT_FLOAT_EQ(f.points[21 - i].y, f.points[i].y);
    }
  }
  // The egg's top is at the box's top, the balloon is upside down.
  EXPECT_FLOAT_EQ(FirstFill(Draw(0x11000006)).points[0].y, 0);
  // The curve's first point lies on the bottom edge, y = 100.
  EXPECT_FLOAT_EQ(FirstFill(Draw(0x11000003)).points[0].y, 100);
}

TEST(ShapeOutlineTest, PickingDrawsOnlyTheFill) {
  for (uint32_t code : {1u, 5u, 0x605u, 0x101u, 0x10001001u, 0x10001006u, 0x11000005u, 0x11000006u, 0x2B4u}) {
    const ShapeDrawing d = Draw(code, 0.5f, true);
    // When picking, guides and outlines are left out, so hit-testing sees only the filled area.
    ASSERT_EQ(d.steps.size(), 1u) << code;
    EXPECT_EQ(d.steps[0].op, DrawStep::Op::Fill);
  }
  // Text is picked by its box.
  EXPECT_EQ(FirstFill(Draw(0xF0000000, 1, true, true)).kind, Figure::Kind::Rectangle);
  EXPECT_EQ(FirstFill(Draw(0xF0000000, 1, false, true)).kind, Figure::Kind::Text);
}

TEST(ShapeOutlineTest, SpheresAddAnInnerMeridianBetweenCrosshairAndOutline) {
  const ShapeDrawing d = Draw(0x10001001);
  // Step 3 is the inner-pen meridian: an ellipse 60 wide centred at x = 50 and as tall as the box.
  // The outline in step 4 is drawn after it.
  ASSERT_EQ(d.steps.size(), 5u);
  EXPECT_EQ(d.steps[3].pen, ViewPen::Inner);
  const RectF meridian = d.steps[3].figure.rect;
  EXPECT_NEAR(meridian.left, 20, 1e-4);
  EXPECT_NEAR(meridian.width, 60, 1e-4);
  EXPECT_FLOAT_EQ(meridian.height, 100);
  EXPECT_EQ(d.steps[4].pen, ViewPen::Outline);
}

TEST(ShapeOutlineTest, CardinalCurvesBecomeBeziersThroughEveryPoint) {
  const std::vector<PointF> square = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
  const std::vector<PointF> b = ClosedCardinalToBeziers(square);
  // One start point plus three points per segment: two controls and the segment's end.
  ASSERT_EQ(b.size(), 1 + 3 * square.size());
  // Each segment ends on the next input point, and the last one closes back on square[0].
  for (size_t i = 0; i < square.size(); ++i) EXPECT_EQ(b[3 * (i + 1)], square[(i + 1) % 4]);
  // Tension 0.5: the tangent at a point is a sixth of the chord between its neighbours.
  EXPECT_FLOAT_EQ(b[1].x, 0 + (10 - 0) / 6.0f);
  // b[1] = P0 + (P1 − P3)/6 = (0, 0) + ((10, 0) − (0, 10))/6 = (10/6, −10/6).
  EXPECT_FLOAT_EQ(b[1].y, 0 + (0 - 10) / 6.0f);
  // Smooth: the controls on both sides of a point are collinear with it.
  const PointF in = b[2], at = b[3], out = b[4];
  // A zero cross product of the incoming and outgoing control vectors means the curve has no
  // corner at b[3].
  EXPECT_NEAR((at.x - in.x) * (out.y - at.y) - (at.y - in.y) * (out.x - at.x), 0, 1e-4);
}

TEST(ShapeOutlineTest, EllipseAnglesAreTrueAngles) {
  const auto deg = [](double d) { return platform::DegreesToRadians(d); };
  // On a circle the parameter and the true angle are the same.
  EXPECT_NEAR(EllipseParameterOfAngle(5, 5, 30), deg(30), 1e-9);
  // On a 2:1 ellipse the point at a true 45 degrees has parameter atan(2).
  const double t = EllipseParameterOfAngle(2, 1, 45);
  EXPECT_NEAR(t, std::atan(2.0), 1e-9);
  // On the point (2 cos t, sin t) at a true 45° both coordinates are equal, hence 2 cos t = sin t
  // and t = atan 2.
  EXPECT_NEAR(2 * std::cos(t), std::sin(t), 1e-9);
  EXPECT_NEAR(EllipseParameterOfAngle(2, 1, -90), deg(-90), 1e-9);
  EXPECT_NEAR(EllipseParameterOfAngle(3, 1, 180), deg(180), 1e-9);
}

}  // namespace
}  // namespace studio::document
