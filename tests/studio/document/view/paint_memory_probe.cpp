// Takes and frees memory as a view's paints do, with the heap's policy of the
// editing view set or not, and prints whether the second paint took its
// pages' faults again. Built without the sanitizers, whose allocators are not
// the C library's heap.
//   paint_memory_probe kept|none
#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "studio/document/view/kept_images.h"

namespace {

constexpr size_t kImage = size_t(4) << 20;  // about a colour image at 1280 x 720
constexpr int kImages = 4;                  // the kept drawing, its copy, a mask, a canvas
constexpr long kPaintPages = long(kImages * (kImage >> 12));

long Faults() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_minflt;
}

// Keeps the compiler from dropping memory that is only written and freed.
void Touch(void* p, size_t bytes) {
  std::memset(p, 1, bytes);
  asm volatile("" : : "r"(p) : "memory");
}

long Paint() {
  const long before = Faults();
  void* images[kImages];
  for (void*& image : images) {
    image = std::malloc(kImage);
    Touch(image, kImage);
  }
  for (int i = kImages - 1; i >= 0; --i) std::free(images[i]);
  return Faults() - before;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string mode = argc > 1 ? argv[1] : "";
  if (mode == "kept") studio::document::KeepPaintMemory();
  // A larger block first, freed: a view's first image before a resize.
  void* first = std::malloc(kImage + kImage / 4);
  Touch(first, kImage + kImage / 4);
  std::free(first);
  Paint();
  const long again = Paint();
  std::printf("second paint faulted=%s\n", again > kPaintPages / 2 ? "yes" : "no");
  return 0;
}
