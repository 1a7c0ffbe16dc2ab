#include "studio/document/view/kept_images.h"

#include <malloc.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <new>

namespace studio::document {

namespace {

using Memory = std::unique_ptr<unsigned char[]>;

struct Pool {
  std::mutex mutex;
  std::multimap<size_t, Memory> waiting;  // by size
  size_t waitingBytes = 0;
  size_t heldBytes = 0;  // by images now
  size_t mostHeld = 0;   // by images at once, the bound of what waits
};

// Never destroyed: an image may go after the static destructors ran.
Pool& ThePool() {
  static Pool* pool = new Pool;
  return *pool;
}

// The memory under one image.
struct Block {
  size_t size = 0;
  Memory data;
};

const cairo_user_data_key_t kBlockKey{};

void GiveBack(void* pointer) {
  std::unique_ptr<Block> block(static_cast<Block*>(pointer));
  Pool& pool = ThePool();
  std::lock_guard<std::mutex> lock(pool.mutex);
  pool.heldBytes -= block->size;
  if (pool.waitingBytes + block->size > pool.mostHeld) return;
  pool.waitingBytes += block->size;
  pool.waiting.emplace(block->size, std::move(block->data));
}

// Whether memory of `size` bytes serves an image of `bytes`: up to twice
// that, so a larger block is not spent on a small image.
bool Fits(size_t size, size_t bytes) { return size >= bytes && size <= 2 * bytes; }

size_t ImageBytes(cairo_format_t format, int width, int height) {
  const int stride = cairo_format_stride_for_width(format, width);
  if (stride <= 0 || width <= 0 || height <= 0) return 0;
  return size_t(stride) * size_t(height);
}

}  // namespace

SurfacePtr CreateKeptImage(cairo_format_t format, int width, int height, bool clear) {
  const size_t bytes = ImageBytes(format, width, height);
  if (bytes == 0) return SurfacePtr(cairo_image_surface_create(format, width, height));
  auto block = std::make_unique<Block>();
  Pool& pool = ThePool();
  {
    std::lock_guard<std::mutex> lock(pool.mutex);
    auto it = pool.waiting.lower_bound(bytes);
    if (it != pool.waiting.end() && Fits(it->first, bytes)) {
      block->size = it->first;
      block->data = std::move(it->second);
      pool.waitingBytes -= it->first;
      pool.waiting.erase(it);
    }
  }
  if (!block->data) {
    // A quarter more, so a window growing step by step takes it again.
    block->size = bytes + bytes / 4;
    block->data.reset(new (std::nothrow) unsigned char[block->size]);
    if (!block->data) return SurfacePtr(cairo_image_surface_create(format, width, height));
  }
  if (clear) std::memset(block->data.get(), 0, bytes);
  SurfacePtr surface(cairo_image_surface_create_for_data(block->data.get(), format, width, height,
                                                         cairo_format_stride_for_width(format, width)));
  if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS) return surface;
  {
    std::lock_guard<std::mutex> lock(pool.mutex);
    pool.heldBytes += block->size;
    pool.mostHeld = std::max(pool.mostHeld, pool.heldBytes);
  }
  Block* held = block.get();
  if (cairo_surface_set_user_data(surface.get(), &kBlockKey, held, GiveBack) != CAIRO_STATUS_SUCCESS) {
    // Without the hook the memory could go before the image: cairo's own.
    surface.reset();
    GiveBack(block.release());
    return SurfacePtr(cairo_image_surface_create(format, width, height));
  }
  block.release();
  return surface;
}

void TrimKeptImages(int width, int height) {
  const size_t colour = ImageBytes(CAIRO_FORMAT_ARGB32, width, height);
  const size_t mask = ImageBytes(CAIRO_FORMAT_A8, width, height);
  Pool& pool = ThePool();
  std::lock_guard<std::mutex> lock(pool.mutex);
  for (auto it = pool.waiting.begin(); it != pool.waiting.end();) {
    if (Fits(it->first, colour) || Fits(it->first, mask)) {
      ++it;
      continue;
    }
    pool.waitingBytes -= it->first;
    it = pool.waiting.erase(it);
  }
}

void ReleaseKeptImages() {
  Pool& pool = ThePool();
  std::lock_guard<std::mutex> lock(pool.mutex);
  pool.waiting.clear();
  pool.waitingBytes = 0;
}

void KeepPaintMemory() {
  static std::once_flag once;
  std::call_once(once, [] {
    mallopt(M_TRIM_THRESHOLD, int(kHeapKeptTopBytes));
    mallopt(M_MMAP_THRESHOLD, int(kHeapMappedBytes));
  });
}

size_t KeptImageBytesWaiting() {
  Pool& pool = ThePool();
  std::lock_guard<std::mutex> lock(pool.mutex);
  return pool.waitingBytes;
}

}  // namespace studio::document
