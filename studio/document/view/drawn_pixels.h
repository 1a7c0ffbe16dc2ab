// The pixels each drawing operation of an object (a fill or a stroke with its
// source) put into the view's kept drawing, kept while the object draws the
// same. Cairo finds them once, drawing the operation alone with the same
// state onto a cleared scratch image of the same size; every later drawing
// composites them over what lies below exactly as cairo composites a shape
// without smoothing (over, rounded the same way), so a drawing made from them
// equals one cairo makes, pixel for pixel. Outlines of many dashes and fills
// of a translucent colour, which cairo draws run by run, then cost a copy.
#pragma once

#include <cairo.h>

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <unordered_map>
#include <vector>

#include "studio/document/view/cairo_handles.h"
#include "studio/document/view/view_geometry.h"

namespace studio::document {

// The device pixels, `margin` more on each side and held to a target of
// `width` x `height`, of the user-space box (x1, y1)-(x2, y2) on `cr`; false
// (and `area` untouched) when the box does not map to finite coordinates.
bool DeviceArea(cairo_t* cr, double x1, double y1, double x2, double y2, int margin, int width, int height,
                IntRect* area);

// Whether `cr` draws straight into the whole of an ARGB image, unclipped and
// unshifted, so its pixels can be written as cairo would write them.
bool DrawsIntoWholeImage(cairo_t* cr);

// `source` over `count` pixels of `d`, both premultiplied, rounded as cairo
// composites a shape without smoothing: one colour when `step` is 0, else a
// pixel each.
void OverRun(uint32_t* d, const uint32_t* source, int32_t step, int32_t count);

// The first pixel of an A8 `row` from `x` on (before `end`) that is clear when
// `covered`, covered otherwise; `end` when none is.
int32_t Skip(const unsigned char* row, int32_t x, int32_t end, bool covered);

class DrawnPixelCache {
 public:
  // Everything an object's drawing depends on: objects with equal keys draw
  // the same, so the copies an undo puts back find what the originals drew.
  struct Key {
    uint64_t digest = 0;  // DrawnStateDigest
    bool selected = false;
    uint32_t outline = 0;
    IntRect screen;
    IntRect client;
    bool operator==(const Key&) const = default;
  };
  struct KeyHash {
    size_t operator()(const Key& key) const;
  };

  // What one operation drew: runs of pixels along rows.
  struct Run {
    int32_t y = 0, x = 0, length = 0;
    uint32_t first = 0;  // index of its first pixel in `pixels`
  };
  struct Operation {
    bool found = false;
    uint32_t tag = 0;
    bool uniform = false;  // every pixel is `colour`
    uint32_t colour = 0;
    std::vector<Run> runs;
    std::vector<uint32_t> pixels;  // premultiplied, one per run pixel unless uniform
    IntRect area;
  };

  // One object's kept operations, in the order it draws them.
  struct Drawing {
    bool used = false;
    bool finding = false;  // its operations are kept as they are drawn
    size_t bytes = 0;      // held by its operations
    std::vector<Operation> operations;
  };

  // What an operation draws: `path` builds its path and sets its source (and
  // pen) on the context given; `stroke` strokes it (else it is filled);
  // `joins`: a stroke with corners, whose miters reach farther.
  struct Shape {
    uint32_t tag = 0;  // what kind of operation; a different one is found again
    bool stroke = false;
    bool joins = false;
    std::function<void(cairo_t*)> path;
  };

  // Starts an object's drawing onto `cr`; null when cairo draws it as usual:
  // the first time the key is drawn (a resize or a scene shown once costs what
  // cairo costs), or when `cr` draws into no image this cache can composite into.
  Drawing* Begin(cairo_t* cr, const Key& key);
  // The object's operation number `index`, drawn onto `cr` (whose matrix,
  // smoothing, tolerance and fill rule it is drawn with).
  void Draw(Drawing& drawing, size_t index, cairo_t* cr, const Shape& shape);

  // Objects whose pixels are found in one drawing (from ResetUse to ResetUse).
  static constexpr int kFindsPerDrawing = 16;
  // Beyond this many bytes kept, further objects are left to cairo.
  static constexpr size_t kMaxBytes = size_t(96) << 20;

  // Marks every object unused and starts a drawing; PurgeUnused then drops
  // the objects it did not use.
  void ResetUse();
  void PurgeUnused();
  void Clear();
  size_t Size() const { return drawings_.size(); }
  size_t Bytes() const { return bytes_; }

 private:
  void Find(Operation& operation, cairo_t* cr, const Shape& shape);
  // The premultiplied pixel of a solid source.
  uint32_t PixelOf(cairo_pattern_t* solid);
  static void Composite(const Operation& operation, cairo_surface_t* target);

  std::unordered_map<Key, Drawing, KeyHash> drawings_;
  int width_ = 0, height_ = 0;  // of the images drawn into
  int findsLeft_ = kFindsPerDrawing;
  size_t bytes_ = 0;
  SurfacePtr mask_;  // which pixels an operation covers; clear between operations
  ContextPtr maskCr_;
  SurfacePtr scratch_;  // what a pattern puts on them
  ContextPtr scratchCr_;
  std::map<std::array<double, 4>, uint32_t> pixels_;
};

}  // namespace studio::document
