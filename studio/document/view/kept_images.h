// The editing view's images (its kept drawing, the scratch copy of it, the
// masks and canvases the painter and the kept pixels draw on) on memory kept
// for the view's next image: a new view's first paint or a resize takes pages
// the process touched before. A fresh page costs a page fault on its first
// touch, and these images are megabytes each (about a thousand pages at
// 1280 x 720), which made a first paint take twice as long.
//
// When an image goes, its memory waits for the next one of a fitting size.
// What waits is bounded by what the views' images held at once; memory that
// suits no image of the view's present size (a size left behind by a resize)
// is freed after the view's next whole drawing, and everything waiting is
// freed when no view is shown any more (ReleaseKeptImages).
#pragma once

#include <cairo.h>

#include <cstddef>

#include "studio/document/view/cairo_handles.h"

namespace studio::document {

// An image of `format`, `width` x `height`, cleared to zero when `clear`,
// else of any content. Falls back to cairo's own image when no memory fits.
SurfacePtr CreateKeptImage(cairo_format_t format, int width, int height, bool clear);

// Frees the waiting memory that no image of a view of `width` x `height` can
// take (an ARGB or an A8 image of that size).
void TrimKeptImages(int width, int height);

// Frees all memory waiting for an image.
void ReleaseKeptImages();

// Bytes waiting for an image.
size_t KeptImageBytesWaiting();

// The C library's heap, once per process, keeps freed memory up to
// kHeapKeptTopBytes at its top and serves blocks below kHeapMappedBytes itself,
// both fixed. Left to itself it lowers the size it gives back after the
// first large block it serves from the heap, then returns the top of the heap
// to the kernel after each paint (a resize's images, the painter's paths and
// glyphs) and faults it in afresh at the next: thousands of faults a paint,
// each slow on a busy machine.
inline constexpr size_t kHeapKeptTopBytes = size_t(64) << 20;
inline constexpr size_t kHeapMappedBytes = size_t(16) << 20;
void KeepPaintMemory();

}  // namespace studio::document
