// The flat figure of each built-in shape code: a display list of fills and
// strokes in the coordinates the shape is drawn in (the object's box after
// mirroring). Every 3D shape is shown by a flat stand-in: a sphere as a disc
// with a meridian, a cone as a triangle, a prism as a rectangle.
#pragma once

#include <cstdint>
#include <vector>

#include "studio/document/view/view_geometry.h"

namespace studio::document {

enum class ShapeFamily : uint8_t {
  Rectangle,
  RegularPolygon,
  Star,
  Rhombus,
  Triangle,
  Ellipse,
  Sphere,
  Hemisphere,
  Ring,
  RingWithCentreLine,
  ClosedCurve,
  Segment,
  Slice,
  Text,
};

// The family of a shape code; text codes without a usable font are rectangles.
ShapeFamily ShapeFamilyOf(uint32_t code, bool textFontUsable);

enum class ViewPen : uint8_t {
  Outline,  // the object's outline pen (selected, unselected or print)
  Guide,    // dash-dot guide lines
  Inner,    // solid inner meridians
};

struct Figure {
  enum class Kind : uint8_t {
    Polygon,      // points, closed
    Line,         // points[0] to points[1]
    Rectangle,    // rect
    Ellipse,      // rect
    Pie,          // rect, startDegrees, sweepDegrees (true angles, clockwise on screen)
    ClosedCurve,  // points: a closed cardinal curve through them
    Ring,         // rect minus inner (both ellipses)
    Text,         // rect: the text box
  };
  Kind kind = Kind::Rectangle;
  std::vector<PointF> points;
  RectF rect;
  RectF inner;
  float startDegrees = 0.0f;
  float sweepDegrees = 0.0f;
};

struct DrawStep {
  enum class Op : uint8_t { Fill, Stroke };
  Op op = Op::Fill;
  ViewPen pen = ViewPen::Outline;  // strokes only
  Figure figure;
};

struct ShapeInput {
  uint32_t code = 0;
  float variable = 1.0f;  // the mesh's shape variable, clamped to the shape's range
  float widthFactor = 1.0f;  // the proportion wf after the shape's own factor
  RectF box;               // in drawing coordinates
  bool textFontUsable = false;
};

struct ShapeDrawing {
  ShapeFamily family = ShapeFamily::Rectangle;
  std::vector<DrawStep> steps;
};

// The fill (and, unless picking, the guide lines and the outline) of a shape.
ShapeDrawing BuildShapeDrawing(const ShapeInput& input, bool picking);

// A cardinal spline through `points` (closed) as cubic Bézier segments: the
// result starts with the first point and holds three points per segment
// (two controls, the end). Tension 0.5 is the default curve.
std::vector<PointF> ClosedCardinalToBeziers(const std::vector<PointF>& points, float tension = 0.5f);

// The parameter t of the point (rx cos t, ry sin t) of an ellipse that lies at
// the true angle `degrees` seen from its centre (y downward, clockwise).
double EllipseParameterOfAngle(double rx, double ry, double degrees);

}  // namespace studio::document
