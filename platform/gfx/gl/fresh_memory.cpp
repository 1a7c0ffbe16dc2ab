#include "platform/gfx/gl/fresh_memory.h"

#include <malloc.h>
#include <sys/mman.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <vector>

namespace platform::gfx {

namespace {

constexpr size_t kBlockBytes = size_t(8) << 20;  // below the mapping threshold: from the top
constexpr uintptr_t kHugePage = uintptr_t(2) << 20;
constexpr uintptr_t kChunkHeader = 64;  // the allocator's bookkeeping between neighbours

}  // namespace

void KeepFrameMemoryMapped() {
  static std::once_flag once;
  std::call_once(once, [] {
    mallopt(M_TRIM_THRESHOLD, int(kKeptTopBytes));
    mallopt(M_MMAP_THRESHOLD, int(kMappedAllocationBytes));
  });
}

void OfferHugePages(size_t bytes) {
  // Above the trim threshold the heap would give the stretch back at once.
  bytes = std::min(bytes, kKeptTopBytes - kBlockBytes);
  std::vector<void*> blocks;
  for (size_t taken = 0; taken < bytes; taken += kBlockBytes) {
    void* block = std::malloc(kBlockBytes);
    if (!block) break;
    blocks.push_back(block);
  }
  std::vector<uintptr_t> starts;
  for (void* block : blocks) starts.push_back(reinterpret_cast<uintptr_t>(block));
  std::sort(starts.begin(), starts.end());
  bool oneStretch = !starts.empty();
  for (size_t i = 1; i < starts.size() && oneStretch; ++i) {
    const uintptr_t end = starts[i - 1] + kBlockBytes;
    oneStretch = starts[i] >= end && starts[i] - end <= kChunkHeader;
  }
  if (oneStretch) {
    const uintptr_t first = (starts.front() + kHugePage - 1) & ~(kHugePage - 1);
    const uintptr_t last = (starts.back() + kBlockBytes) & ~(kHugePage - 1);
    // A kernel without transparent huge pages refuses; the pages stay small.
    if (last > first) madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
  }
  for (void* block : blocks) std::free(block);
}

}  // namespace platform::gfx
