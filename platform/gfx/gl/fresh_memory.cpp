#include "platform/gfx/gl/fresh_memory.h"

#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <mutex>
#include <system_error>
#include <utility>

namespace platform::gfx {

namespace {

constexpr size_t kBlockBytes = size_t(8) << 20;  // below the mapping threshold: from the heap
constexpr size_t kStretchBytes = size_t(256) << 10;  // mapped by the kernel at a time, between looks at `stop`

bool Stopped(const std::atomic<bool>* stop) { return stop && stop->load(std::memory_order_relaxed); }

}  // namespace

void WritePages(char* data, size_t size, const std::atomic<bool>* stop) {
  const long pageSize = sysconf(_SC_PAGESIZE);
  const uintptr_t page = pageSize > 0 ? uintptr_t(pageSize) : 4096;
  const uintptr_t start = reinterpret_cast<uintptr_t>(data), end = start + size;
  // From the page the start lies in: the kernel maps page-aligned stretches.
  for (uintptr_t at = start / page * page; at < end && !Stopped(stop); at += kStretchBytes) {
    const uintptr_t last = std::min<uintptr_t>(at + kStretchBytes, end);
#ifdef MADV_POPULATE_WRITE
    // Where the kernel has no such walk, the writes below fault the pages in.
    madvise(reinterpret_cast<void*>(at), (last - at + page - 1) / page * page, MADV_POPULATE_WRITE);
#endif
    for (uintptr_t p = at; p < last && !Stopped(stop); p += page) {
      *reinterpret_cast<volatile char*>(std::max(p, start)) = 0;
    }
  }
}

void KeepFrameMemoryMapped() {
  static std::once_flag once;
  std::call_once(once, [] {
    mallopt(M_TRIM_THRESHOLD, int(kKeptTopBytes));
    mallopt(M_MMAP_THRESHOLD, int(kMappedAllocationBytes));
  });
}

size_t HeapBytesOfTargets(uint32_t width, uint32_t height, uint32_t samples) {
  const size_t target = size_t(width) * size_t(height) * 4 * std::max<uint32_t>(samples, 1);
  return target < kMappedAllocationBytes ? 2 * target : 0;
}

FreshMemoryWarmUp::FreshMemoryWarmUp(size_t most, std::function<size_t()> bytes) {
  // Freed, the stretch must stay with the heap, not go back to the kernel.
  KeepFrameMemoryMapped();
  most = std::min(most, kKeptTopBytes - kBlockBytes);
  // Reserved first: the list's own growth between the blocks would keep them
  // from joining into one stretch when freed, and a target larger than a block
  // would then land above them.
  blocks_.reserve((most + kBlockBytes - 1) / kBlockBytes);
  for (size_t taken = 0; taken < most; taken += kBlockBytes) {
    void* block = std::malloc(kBlockBytes);
    if (!block) break;
    blocks_.push_back(block);
  }
  if (blocks_.empty()) return;
  // From the lowest address up: a large allocation takes a free stretch from its start.
  std::vector<char*> order;
  for (void* block : blocks_) order.push_back(static_cast<char*>(block));
  std::sort(order.begin(), order.end());
  // Without a helper thread the device faults the memory in itself.
  try {
    thread_ = std::thread([this, order = std::move(order), bytes = std::move(bytes)] {
      size_t left = bytes ? bytes() : 0;
      for (char* block : order) {
        if (left == 0) break;
        const size_t here = std::min(left, kBlockBytes);
        WritePages(block, here, &stop_);
        left -= here;
      }
    });
  } catch (const std::system_error&) {
  }
}

void FreshMemoryWarmUp::Finish() {
  stop_.store(true, std::memory_order_relaxed);
  if (thread_.joinable()) thread_.join();
  for (void* block : blocks_) std::free(block);
  blocks_.clear();
}

}  // namespace platform::gfx
