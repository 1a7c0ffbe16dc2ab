// Points and rectangles of the editing view: client pixels, y downward.
#pragma once

#include <cstdint>

namespace studio::document {

struct PointF {
  float x = 0.0f;
  float y = 0.0f;
  bool operator==(const PointF&) const = default;
};

struct RectF {
  float left = 0.0f;
  float top = 0.0f;
  float width = 0.0f;
  float height = 0.0f;
  float Right() const { return left + width; }
  float Bottom() const { return top + height; }
  PointF Centre() const { return {left + width / 2, top + height / 2}; }
  bool operator==(const RectF&) const = default;
};

struct IntRect {
  int32_t left = 0;
  int32_t top = 0;
  int32_t right = 0;
  int32_t bottom = 0;
  int32_t Width() const { return right - left; }
  int32_t Height() const { return bottom - top; }
  bool IsEmpty() const { return right <= left || bottom <= top; }
  // The smallest rectangle holding both; an empty one adds nothing.
  IntRect Union(const IntRect& other) const {
    if (other.IsEmpty()) return *this;
    if (IsEmpty()) return other;
    return {left < other.left ? left : other.left, top < other.top ? top : other.top,
            right > other.right ? right : other.right, bottom > other.bottom ? bottom : other.bottom};
  }
  bool operator==(const IntRect&) const = default;
};

// Whether two rectangles share a pixel.
inline bool Intersect(const IntRect& a, const IntRect& b) {
  return !a.IsEmpty() && !b.IsEmpty() && a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

// A 2D affine transform in cairo's order: x' = xx x + xy y + x0, y' = yx x + yy y + y0.
struct Affine {
  double xx = 1, yx = 0, xy = 0, yy = 1, x0 = 0, y0 = 0;
  PointF Apply(PointF p) const {
    return {static_cast<float>(xx * p.x + xy * p.y + x0), static_cast<float>(yx * p.x + yy * p.y + y0)};
  }
};

}  // namespace studio::document
