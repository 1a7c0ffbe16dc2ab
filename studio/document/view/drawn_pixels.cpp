/*
 * Replays the pixels an object's drawing operations produced instead of letting cairo draw them
 * again. Begin decides for each object whether cairo draws it: on its first drawing, onto targets
 * it cannot write into directly, or beyond the find and byte budgets. Otherwise it returns the
 * kept Drawing. Draw finds an operation once through Find, which takes covered runs from an A8
 * mask and non-solid colours from an ARGB scratch image. Composite then writes them into the
 * target with OverRun. ResetUse and PurgeUnused bracket one paint of the view, and a change of
 * image size drops everything.
 */
#include "studio/document/view/drawn_pixels.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "studio/document/view/kept_images.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace studio::document {

namespace {

// `s` over `d`, both premultiplied, each channel rounded as pixman rounds
// when cairo composites a source over its destination.
inline uint32_t Over(uint32_t s, uint32_t d) {
  // Red and blue are handled together in alternate bytes of one word, and alpha and green in
  // another, each channel scaled by 255 minus the source alpha.
  const uint32_t inverse = 255 - (s >> 24);
  uint32_t rb = (d & 0xFF00FFu) * inverse + 0x800080u;
  // Adding 128, then the result shifted by 8, then shifting by 8 divides by 255 with rounding. For
  // example, 200 times 128 plus 128 is 25728, which shifts to 100; 25728 plus 100 shifts to 100,
  // the rounded value of 200 times 128 divided by 255.
  rb = ((rb + ((rb >> 8) & 0xFF00FFu)) >> 8) & 0xFF00FFu;
  rb += s & 0xFF00FFu;
  // Saturating add: a channel whose sum carried into its ninth bit gets its low byte filled with
  // ones, so it ends at 255.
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
  // Shuffling with 0xFF copies each pixel's top 16-bit lane, its alpha, into all four of its
  // lanes, and xor with 255 gives 255 minus alpha.
  __m128i il = _mm_xor_si128(_mm_shufflehi_epi16(_mm_shufflelo_epi16(sl, 0xFF), 0xFF), full);
  __m128i ih = _mm_xor_si128(_mm_shufflehi_epi16(_mm_shufflelo_epi16(sh, 0xFF), 0xFF), full);
  // The products fit 16 bits: 255 times 255 plus 128 is 65153.
  __m128i dl = _mm_mulhi_epu16(_mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(d, zero), il), half), scale);
  __m128i dh = _mm_mulhi_epu16(_mm_add_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(d, zero), ih), half), scale);
  return _mm_adds_epu8(s, _mm_packus_epi16(dl, dh));
}
#endif

}  // namespace

void OverRun(uint32_t* d, const uint32_t* source, int32_t step, int32_t count) {
  int32_t i = 0;
#if defined(__SSE2__)
  // With `step` 0, every pixel takes `*source`; the broadcast value is unused otherwise.
  const __m128i uniform = _mm_set1_epi32(int(*source));
  for (; i + 4 <= count; i += 4) {
    const __m128i s = step ? _mm_loadu_si128(reinterpret_cast<const __m128i*>(source + i)) : uniform;
    __m128i* p = reinterpret_cast<__m128i*>(d + i);
    _mm_storeu_si128(p, Over4(s, _mm_loadu_si128(p)));
  }
#endif
  // The scalar loop finishes the last fewer-than-four pixels, or all of them without SSE2.
  for (; i < count; ++i) d[i] = Over(source[i * step], d[i]);
}

int32_t Skip(const unsigned char* row, int32_t x, int32_t end, bool covered) {
#if defined(__SSE2__)
  const __m128i zero = _mm_setzero_si128();
  for (; x + 16 <= end; x += 16) {
    // The movemask has a bit set for each zero byte of the 16; covered pixels are sought among the
    // non-zero ones, limited to 16 bits.
    const int clear = _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(row + x)), zero));
    const int found = covered ? clear : ~clear & 0xFFFF;
    if (found) return x + __builtin_ctz(unsigned(found));
  }
#endif
  while (x < end && (row[x] != 0) == covered) ++x;
  return x;
}

bool DrawsIntoWholeImage(cairo_t* cr) {
  cairo_surface_t* target = cairo_get_target(cr);
  if (cairo_surface_get_type(target) != CAIRO_SURFACE_TYPE_IMAGE ||
      cairo_image_surface_get_format(target) != CAIRO_FORMAT_ARGB32 ||
      cairo_surface_status(target) != CAIRO_STATUS_SUCCESS)
    return false;
  double dx = 0, dy = 0, sx = 1, sy = 1;
  cairo_surface_get_device_offset(target, &dx, &dy);
  cairo_surface_get_device_scale(target, &sx, &sy);
  // A device offset or scale would move cairo's pixels away from the row and column that Find and
  // Composite compute.
  if (dx != 0 || dy != 0 || sx != 1 || sy != 1) return false;
  // The clip in device pixels: cairo gives it in user space.
  cairo_matrix_t matrix;
  cairo_get_matrix(cr, &matrix);
  // The matrix is set to identity only while the clip is read, so that its rectangles come out in
  // device pixels, and is then put back.
  cairo_identity_matrix(cr);
  cairo_rectangle_list_t* clip = cairo_copy_clip_rectangle_list(cr);
  cairo_set_matrix(cr, &matrix);
  // A clip that is not a list of rectangles fails the status check and is not taken as whole.
  const bool whole = clip->status == CAIRO_STATUS_SUCCESS && clip->num_rectangles == 1 && clip->rectangles[0].x <= 0 &&
                     clip->rectangles[0].y <= 0 &&
                     clip->rectangles[0].x + clip->rectangles[0].width >= cairo_image_surface_get_width(target) &&
                     clip->rectangles[0].y + clip->rectangles[0].height >= cairo_image_surface_get_height(target);
  cairo_rectangle_list_destroy(clip);
  return whole;
}

size_t DrawnPixelCache::KeyHash::operator()(const Key& key) const {
  uint64_t h = key.digest;
  for (int64_t part : {int64_t(key.selected), int64_t(key.outline), int64_t(key.screen.left), int64_t(key.screen.top),
                       int64_t(key.screen.right), int64_t(key.screen.bottom), int64_t(key.client.right),
                       int64_t(key.client.bottom)}) {
    h = (h ^ uint64_t(part)) * 0x9E3779B97F4A7C15ull;
    h ^= h >> 32;
  }
  return size_t(h);
}

DrawnPixelCache::Drawing* DrawnPixelCache::Begin(cairo_t* cr, const Key& key) {
  if (!DrawsIntoWholeImage(cr)) return nullptr;
  cairo_surface_t* target = cairo_get_target(cr);
  const int width = cairo_image_surface_get_width(target), height = cairo_image_surface_get_height(target);
  // Kept runs refer to rows and columns of the old size, so all drawings go, and so do the scratch
  // images, which are created again at the new size.
  if (width != width_ || height != height_) {
    // Pixels found on an image of another size may be cut elsewhere.
    Clear();
    maskCr_.reset();
    mask_.reset();
    scratchCr_.reset();
    scratch_.reset();
    width_ = width;
    height_ = height;
  }
  auto [found, added] = drawings_.try_emplace(key);
  Drawing& drawing = found->second;
  drawing.used = true;
  // Drawn once, by cairo; drawn the same again, it is kept.
  if (added) return nullptr;
  if (!drawing.finding) {
    // Finding an object's pixels costs about half again what drawing it does:
    // a few objects a drawing, so no single paint takes much longer.
    if (findsLeft_ <= 0 || bytes_ > kMaxBytes) return nullptr;
    --findsLeft_;
    drawing.finding = true;
  }
  // The mask and the scratch image are created together and lazily, by the first object that is
  // found.
  if (!mask_) {
    mask_ = CreateKeptImage(CAIRO_FORMAT_A8, width, height, true);
    maskCr_.reset(cairo_create(mask_.get()));
    scratch_ = CreateKeptImage(CAIRO_FORMAT_ARGB32, width, height, true);
    scratchCr_.reset(cairo_create(scratch_.get()));
  }
  // Both are dropped on failure, so a later Begin tries to create them again.
  if (cairo_status(scratchCr_.get()) != CAIRO_STATUS_SUCCESS || cairo_status(maskCr_.get()) != CAIRO_STATUS_SUCCESS) {
    // Without memory for the scratch images: cairo draws.
    maskCr_.reset();
    mask_.reset();
    scratchCr_.reset();
    scratch_.reset();
    return nullptr;
  }
  return &drawing;
}

void DrawnPixelCache::Draw(Drawing& drawing, size_t index, cairo_t* cr, const Shape& shape) {
  if (drawing.operations.size() <= index) drawing.operations.resize(index + 1);
  Operation& operation = drawing.operations[index];
  // An operation is found again when it is new or when its tag changed; otherwise its kept pixels
  // are reused.
  if (!operation.found || operation.tag != shape.tag) {
    const size_t before = operation.runs.capacity() * sizeof(Run) + operation.pixels.capacity() * sizeof(uint32_t);
    Find(operation, cr, shape);
    const size_t after = operation.runs.capacity() * sizeof(Run) + operation.pixels.capacity() * sizeof(uint32_t);
    // The sizes are unsigned, but the difference wraps back correctly when the capacities shrink.
    drawing.bytes += after - before;
    bytes_ += after - before;
  }
  // Find draws only onto the mask and the scratch image, so the target gets its pixels here in
  // every case.
  Composite(operation, cairo_get_target(cr));
}

namespace {

// `target`'s matrix, smoothing, tolerance and fill rule on `c`.
void CopyDrawingState(cairo_t* target, cairo_t* c) {
  // The clip is not copied: the scratch images are drawn whole, and DrawsIntoWholeImage has
  // already required an unclipped target.
  cairo_matrix_t matrix;
  cairo_get_matrix(target, &matrix);
  cairo_set_matrix(c, &matrix);
  cairo_set_antialias(c, cairo_get_antialias(target));
  cairo_set_tolerance(c, cairo_get_tolerance(target));
  cairo_set_fill_rule(c, cairo_get_fill_rule(target));
}

}  // namespace

// Colours are looked up by their exact RGBA doubles; a new colour is painted onto a 1x1 image with
// SOURCE, so its premultiplication and rounding are cairo's own.
uint32_t DrawnPixelCache::PixelOf(cairo_pattern_t* solid) {
  double r = 0, g = 0, b = 0, a = 0;
  cairo_pattern_get_rgba(solid, &r, &g, &b, &a);
  const std::array<double, 4> colour{r, g, b, a};
  auto known = pixels_.find(colour);
  if (known != pixels_.end()) return known->second;
  // The pixel cairo makes of the colour, premultiplied and rounded its way.
  SurfacePtr one(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1));
  {
    ContextPtr c(cairo_create(one.get()));
    cairo_set_operator(c.get(), CAIRO_OPERATOR_SOURCE);
    cairo_set_source(c.get(), solid);
    cairo_paint(c.get());
  }
  cairo_surface_flush(one.get());
  const unsigned char* data = cairo_image_surface_get_data(one.get());
  const uint32_t pixel = data ? *reinterpret_cast<const uint32_t*>(data) : 0;
  // The colour cache is simply emptied once it holds more than 4096 colours.
  if (pixels_.size() > 4096) pixels_.clear();
  pixels_.emplace(colour, pixel);
  return pixel;
}

bool DeviceArea(cairo_t* cr, double x1, double y1, double x2, double y2, int margin, int width, int height,
                IntRect* area) {
  double left = INFINITY, top = INFINITY, right = -INFINITY, bottom = -INFINITY;
  // All four corners are mapped, because a rotating matrix can move any of them to an extreme of
  // the device box.
  for (double cx : {x1, x2})
    for (double cy : {y1, y2}) {
      double dx = cx, dy = cy;
      cairo_user_to_device(cr, &dx, &dy);
      left = std::min(left, dx), right = std::max(right, dx);
      top = std::min(top, dy), bottom = std::max(bottom, dy);
    }
  // A NaN or infinite corner makes the sum non-finite, so one test covers all four.
  if (!std::isfinite(left + top + right + bottom)) return false;
  *area = {int32_t(std::clamp(std::floor(left) - margin, 0.0, double(width))),
           int32_t(std::clamp(std::floor(top) - margin, 0.0, double(height))),
           int32_t(std::clamp(std::ceil(right) + margin, 0.0, double(width))),
           int32_t(std::clamp(std::ceil(bottom) + margin, 0.0, double(height)))};
  return true;
}

void DrawnPixelCache::Find(Operation& operation, cairo_t* cr, const Shape& shape) {
  operation = Operation{};
  operation.tag = shape.tag;
  cairo_t* m = maskCr_.get();
  cairo_surface_t* mask = mask_.get();
  const int width = cairo_image_surface_get_width(mask), height = cairo_image_surface_get_height(mask);
  cairo_save(m);
  CopyDrawingState(cr, m);
  cairo_new_path(m);
  shape.path(m);
  // shape.path has set the operation's source on the mask context; it is referenced here because
  // the opaque black below replaces it.
  PatternPtr source(cairo_pattern_reference(cairo_get_source(m)));
  // Where the operation can reach: the path, the pen's half width (a miter's
  // reach at corners) around it, and a pixel more on each side.
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  cairo_path_extents(m, &x1, &y1, &x2, &y2);
  if (shape.stroke) {
    // With joins, a miter can reach out the miter limit times the half width, and never less than
    // the half width itself.
    const double reach = cairo_get_line_width(m) / 2 * (shape.joins ? std::max(1.0, cairo_get_miter_limit(m)) : 1.0);
    x1 -= reach, y1 -= reach, x2 += reach, y2 += reach;
  }
  IntRect& area = operation.area;
  // A box that does not map falls back to the whole image, so the scan still sees every pixel.
  if (!DeviceArea(m, x1, y1, x2, y2, 2, width, height, &area)) area = {0, 0, width, height};
  // Which pixels: the same shape, opaque, on the clear mask.
  cairo_set_source_rgba(m, 0, 0, 0, 1);
  if (shape.stroke) cairo_stroke(m);
  else cairo_fill(m);
  cairo_restore(m);

  // Taken out of the mask row by row, so it is clear again.
  cairo_surface_flush(mask);
  unsigned char* data = cairo_image_surface_get_data(mask);
  const int stride = cairo_image_surface_get_stride(mask);
  uint32_t count = 0;
  for (int32_t y = area.top; y < area.bottom; ++y) {
    unsigned char* row = data + size_t(y) * size_t(stride);
    // Each run spans from the first non-zero mask byte to the next zero one; `first` is the run's
    // offset into `pixels`.
    for (int32_t x = area.left; x < area.right;) {
      x = Skip(row, x, area.right, false);
      if (x == area.right) break;
      const int32_t start = x;
      x = Skip(row, x, area.right, true);
      operation.runs.push_back({y, start, x - start, count});
      count += uint32_t(x - start);
      // Clearing the bytes as they are read leaves the mask clear for the next operation without
      // clearing the whole image.
      std::memset(row + start, 0, size_t(x - start));
    }
  }
  // The mask was written through its data pointer, so cairo is told which pixels changed.
  cairo_surface_mark_dirty_rectangle(mask, area.left, area.top, area.Width(), area.Height());
  operation.found = true;
  // A solid source needs no scratch pass: every covered pixel gets its one premultiplied colour.
  if (cairo_pattern_get_type(source.get()) == CAIRO_PATTERN_TYPE_SOLID) {
    operation.uniform = true;
    operation.colour = PixelOf(source.get());
    return;
  }

  // What the source puts there: the shape drawn again with it, alone, over
  // the clear colour scratch image (over nothing, a pixel is the source's own).
  cairo_t* s = scratchCr_.get();
  cairo_save(s);
  CopyDrawingState(cr, s);
  cairo_new_path(s);
  shape.path(s);
  if (shape.stroke) cairo_stroke(s);
  else cairo_fill(s);
  cairo_restore(s);
  cairo_surface_flush(scratch_.get());
  unsigned char* colours = cairo_image_surface_get_data(scratch_.get());
  const int colourStride = cairo_image_surface_get_stride(scratch_.get());
  // `count` is the total length of the runs, so the pixels fill exactly one slot per run pixel.
  operation.pixels.reserve(count);
  for (const Run& run : operation.runs) {
    uint32_t* row = reinterpret_cast<uint32_t*>(colours + size_t(run.y) * size_t(colourStride)) + run.x;
    operation.pixels.insert(operation.pixels.end(), row, row + run.length);
    // The scratch pixels are cleared as they are copied, keeping the image clear for the next
    // operation.
    std::fill_n(row, run.length, 0u);
  }
  cairo_surface_mark_dirty_rectangle(scratch_.get(), area.left, area.top, area.Width(), area.Height());
}

void DrawnPixelCache::Composite(const Operation& operation, cairo_surface_t* target) {
  if (operation.runs.empty()) return;
  cairo_surface_flush(target);
  unsigned char* data = cairo_image_surface_get_data(target);
  const int stride = cairo_image_surface_get_stride(target);
  // An opaque colour over anything is that colour, so it is filled in directly.
  const bool opaque = operation.uniform && (operation.colour >> 24) == 0xFF;
  for (const Run& run : operation.runs) {
    uint32_t* d = reinterpret_cast<uint32_t*>(data + size_t(run.y) * size_t(stride)) + run.x;
    if (opaque) std::fill_n(d, run.length, operation.colour);
    else if (operation.uniform) OverRun(d, &operation.colour, 0, run.length);
    else OverRun(d, operation.pixels.data() + run.first, 1, run.length);
  }
  const IntRect& a = operation.area;
  // Only the operation's area is marked dirty, telling cairo which pixels were written outside it.
  cairo_surface_mark_dirty_rectangle(target, a.left, a.top, a.Width(), a.Height());
}

void DrawnPixelCache::ResetUse() {
  // The find budget starts again for each paint.
  findsLeft_ = kFindsPerDrawing;
  for (auto& [object, drawing] : drawings_) drawing.used = false;
}

void DrawnPixelCache::PurgeUnused() {
  std::erase_if(drawings_, [this](const auto& item) {
    if (item.second.used) return false;
    // The kept bytes of the drawings erased are taken off the total.
    bytes_ -= item.second.bytes;
    return true;
  });
}

void DrawnPixelCache::Clear() {
  // The mask and the scratch images are kept; only Begin drops them, on a change of size.
  drawings_.clear();
  bytes_ = 0;
}

}  // namespace studio::document
