#include "studio/document/view/drawn_pixels.h"

#include <algorithm>
#include <cmath>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace studio::document {

namespace {

// `s` over `d`, both premultiplied, each channel rounded as pixman rounds a
// shape's source over its destination (and its vector code likewise).
inline uint32_t Over(uint32_t s, uint32_t d) {
  const uint32_t inverse = 255 - (s >> 24);
  uint32_t rb = (d & 0xFF00FFu) * inverse + 0x800080u;
  rb = ((rb + ((rb >> 8) & 0xFF00FFu)) >> 8) & 0xFF00FFu;
  rb += s & 0xFF00FFu;
  rb |= 0x10000100u - ((rb >> 8) & 0xFF00FFu);
  uint32_t ag = ((d >> 8) & 0xFF00FFu) * inverse + 0x800080u;
  ag = ((ag + ((ag >> 8) & 0xFF00FFu)) >> 8) & 0xFF00FFu;
  ag += (s >> 8) & 0xFF00FFu;
  ag |= 0x10000100u - ((ag >> 8) & 0xFF00FFu);
  return (rb & 0xFF00FFu) | ((ag & 0xFF00FFu) << 8);
}

#if defined(__SSE2__)
// Over for four pixels at once, with the same rounding: (d * (255 - a) + 128)
// * 257 >> 16 per channel is the division above, then a saturated add.
inline __m128i Over4(__m128i s, __m128i d) {
  const __m128i zero = _mm_setzero_si128(), half = _mm_set1_epi16(0x80), scale = _mm_set1_epi16(0x101);
  const __m128i full = _mm_set1_epi16(0xFF);
  __m128i sl = _mm_unpacklo_epi8(s, zero), sh = _mm_unpackhi_epi8(s, zero);
  __m128i il = _mm_xor_si128(_mm_shufflehi_epi16(_mm_shufflelo_epi16(sl, 0xFF), 0xFF), full);
  __m128i ih = _mm_xor_si128(_mm_shufflehi_epi16(_mm_shufflelo_epi16(sh, 0xFF), 0xFF), full);
  __m128i dl = _mm_mulhi_epu16(_mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(d, zero), il), half), scale);
  __m128i dh = _mm_mulhi_epu16(_mm_add_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(d, zero), ih), half), scale);
  return _mm_adds_epu8(s, _mm_packus_epi16(dl, dh));
}
#endif

// `source` over `count` pixels of `d`: one colour when `step` is 0, else a pixel each.
void OverRun(uint32_t* d, const uint32_t* source, int32_t step, int32_t count) {
  int32_t i = 0;
#if defined(__SSE2__)
  const __m128i uniform = _mm_set1_epi32(int(*source));
  for (; i + 4 <= count; i += 4) {
    const __m128i s = step ? _mm_loadu_si128(reinterpret_cast<const __m128i*>(source + i)) : uniform;
    __m128i* p = reinterpret_cast<__m128i*>(d + i);
    _mm_storeu_si128(p, Over4(s, _mm_loadu_si128(p)));
  }
#endif
  for (; i < count; ++i) d[i] = Over(source[i * step], d[i]);
}

// Whether `cr` draws straight into the whole of an ARGB image, unclipped and
// unshifted.
bool DrawsIntoWholeImage(cairo_t* cr) {
  cairo_surface_t* target = cairo_get_target(cr);
  if (cairo_surface_get_type(target) != CAIRO_SURFACE_TYPE_IMAGE ||
      cairo_image_surface_get_format(target) != CAIRO_FORMAT_ARGB32 ||
      cairo_surface_status(target) != CAIRO_STATUS_SUCCESS)
    return false;
  double dx = 0, dy = 0, sx = 1, sy = 1;
  cairo_surface_get_device_offset(target, &dx, &dy);
  cairo_surface_get_device_scale(target, &sx, &sy);
  if (dx != 0 || dy != 0 || sx != 1 || sy != 1) return false;
  cairo_rectangle_list_t* clip = cairo_copy_clip_rectangle_list(cr);
  const bool whole = clip->status == CAIRO_STATUS_SUCCESS && clip->num_rectangles == 1 && clip->rectangles[0].x <= 0 &&
                     clip->rectangles[0].y <= 0 &&
                     clip->rectangles[0].x + clip->rectangles[0].width >= cairo_image_surface_get_width(target) &&
                     clip->rectangles[0].y + clip->rectangles[0].height >= cairo_image_surface_get_height(target);
  cairo_rectangle_list_destroy(clip);
  return whole;
}

}  // namespace

DrawnPixelCache::Drawing* DrawnPixelCache::Begin(cairo_t* cr, const void* object, const Key& key) {
  if (!DrawsIntoWholeImage(cr)) return nullptr;
  cairo_surface_t* target = cairo_get_target(cr);
  const int width = cairo_image_surface_get_width(target), height = cairo_image_surface_get_height(target);
  if (!scratch_ || cairo_image_surface_get_width(scratch_.get()) != width ||
      cairo_image_surface_get_height(scratch_.get()) != height) {
    // Pixels found on an image of another size may be cut elsewhere.
    Clear();
    scratch_.reset(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height));
    scratchCr_.reset(cairo_create(scratch_.get()));
  }
  if (cairo_status(scratchCr_.get()) != CAIRO_STATUS_SUCCESS) {
    // Without memory for the scratch image: cairo draws.
    scratchCr_.reset();
    scratch_.reset();
    return nullptr;
  }
  Drawing& drawing = drawings_[object];
  if (!(drawing.key == key)) {
    drawing.key = key;
    drawing.operations.clear();
  }
  drawing.used = true;
  return &drawing;
}

void DrawnPixelCache::Draw(Drawing& drawing, size_t index, cairo_t* cr, const Shape& shape) {
  if (drawing.operations.size() <= index) drawing.operations.resize(index + 1);
  Operation& operation = drawing.operations[index];
  if (!operation.found || operation.tag != shape.tag) Find(operation, cr, shape);
  Composite(operation, cairo_get_target(cr));
}

void DrawnPixelCache::Find(Operation& operation, cairo_t* cr, const Shape& shape) {
  operation = Operation{};
  operation.tag = shape.tag;
  cairo_t* s = scratchCr_.get();
  cairo_surface_t* scratch = scratch_.get();
  const int width = cairo_image_surface_get_width(scratch), height = cairo_image_surface_get_height(scratch);
  cairo_save(s);
  cairo_matrix_t matrix;
  cairo_get_matrix(cr, &matrix);
  cairo_set_matrix(s, &matrix);
  cairo_set_antialias(s, cairo_get_antialias(cr));
  cairo_set_tolerance(s, cairo_get_tolerance(cr));
  cairo_set_fill_rule(s, cairo_get_fill_rule(cr));
  // The source itself, not over anything: the scratch image is clear.
  cairo_set_operator(s, CAIRO_OPERATOR_SOURCE);
  cairo_new_path(s);
  shape.path(s);
  // Where the operation can reach: the path, the pen's half width (a miter's
  // reach at corners) around it, and a pixel more on each side.
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  cairo_path_extents(s, &x1, &y1, &x2, &y2);
  if (shape.stroke) {
    const double reach = cairo_get_line_width(s) / 2 * (shape.joins ? std::max(1.0, cairo_get_miter_limit(s)) : 1.0);
    x1 -= reach, y1 -= reach, x2 += reach, y2 += reach;
  }
  double left = INFINITY, top = INFINITY, right = -INFINITY, bottom = -INFINITY;
  for (double cx : {x1, x2})
    for (double cy : {y1, y2}) {
      double dx = cx, dy = cy;
      cairo_user_to_device(s, &dx, &dy);
      left = std::min(left, dx), right = std::max(right, dx);
      top = std::min(top, dy), bottom = std::max(bottom, dy);
    }
  IntRect& area = operation.area;
  if (std::isfinite(left + top + right + bottom)) {
    area = {int32_t(std::clamp(std::floor(left) - 2, 0.0, double(width))),
            int32_t(std::clamp(std::floor(top) - 2, 0.0, double(height))),
            int32_t(std::clamp(std::ceil(right) + 2, 0.0, double(width))),
            int32_t(std::clamp(std::ceil(bottom) + 2, 0.0, double(height)))};
  } else {
    area = {0, 0, width, height};
  }
  if (shape.stroke) cairo_stroke(s);
  else cairo_fill(s);
  cairo_restore(s);

  // The pixels drawn, taken out of the scratch image so it is clear again.
  cairo_surface_flush(scratch);
  unsigned char* data = cairo_image_surface_get_data(scratch);
  const int stride = cairo_image_surface_get_stride(scratch);
  for (int32_t y = area.top; y < area.bottom; ++y) {
    uint32_t* row = reinterpret_cast<uint32_t*>(data + size_t(y) * size_t(stride));
    for (int32_t x = area.left; x < area.right;) {
      if (!row[x]) {
        ++x;
        continue;
      }
      const int32_t start = x;
      while (x < area.right && row[x]) ++x;
      operation.runs.push_back({y, start, x - start, uint32_t(operation.pixels.size())});
      operation.pixels.insert(operation.pixels.end(), row + start, row + x);
      std::fill(row + start, row + x, 0u);
    }
  }
  cairo_surface_mark_dirty_rectangle(scratch, area.left, area.top, area.Width(), area.Height());
  if (!operation.pixels.empty() &&
      std::all_of(operation.pixels.begin(), operation.pixels.end(),
                  [&](uint32_t p) { return p == operation.pixels.front(); })) {
    operation.uniform = true;
    operation.colour = operation.pixels.front();
    operation.pixels = {};
  }
  operation.found = true;
}

void DrawnPixelCache::Composite(const Operation& operation, cairo_surface_t* target) {
  if (operation.runs.empty()) return;
  cairo_surface_flush(target);
  unsigned char* data = cairo_image_surface_get_data(target);
  const int stride = cairo_image_surface_get_stride(target);
  const bool opaque = operation.uniform && (operation.colour >> 24) == 0xFF;
  for (const Run& run : operation.runs) {
    uint32_t* d = reinterpret_cast<uint32_t*>(data + size_t(run.y) * size_t(stride)) + run.x;
    if (opaque) std::fill_n(d, run.length, operation.colour);
    else if (operation.uniform) OverRun(d, &operation.colour, 0, run.length);
    else OverRun(d, operation.pixels.data() + run.first, 1, run.length);
  }
  const IntRect& a = operation.area;
  cairo_surface_mark_dirty_rectangle(target, a.left, a.top, a.Width(), a.Height());
}

void DrawnPixelCache::ResetUse() {
  for (auto& [object, drawing] : drawings_) drawing.used = false;
}

void DrawnPixelCache::PurgeUnused() {
  std::erase_if(drawings_, [](const auto& item) { return !item.second.used; });
}

void DrawnPixelCache::Clear() { drawings_.clear(); }

}  // namespace studio::document
