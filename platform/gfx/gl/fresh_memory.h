// How the heap serves the software rasterizer's memory.
//
// The rasterizer takes its targets and each frame's binned scene (tens of
// megabytes at full screen) from the C library's heap, and the kernel hands
// fresh memory out a page (4 KiB) at a time, a fault each. Faults, not drawing,
// were most of a start's CPU beyond the driver's own, and of every frame when
// the heap gave memory back after each one.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <thread>
#include <vector>

namespace platform::gfx {

// The heap keeps freed memory below these sizes mapped for reuse, once per
// process: a frame's memory is then faulted in once, not every frame.
inline constexpr size_t kKeptTopBytes = size_t(64) << 20;
inline constexpr size_t kMappedAllocationBytes = size_t(16) << 20;
void KeepFrameMemoryMapped();

// The heap memory a device's colour and depth targets of this size take; 0
// when each is larger than the heap serves (the C library maps those apart,
// fresh at every allocation).
size_t HeapBytesOfTargets(uint32_t width, uint32_t height, uint32_t samples);

// Makes the `size` bytes at `data` (whose contents do not matter: zeros are
// written) present, so that whoever uses them next takes no page faults; stops
// between pages once `stop` (when given) is set. The
// kernel maps them in a walk of its own, a stretch at a time, at about half the
// cost of a fault a page; each page is then written once from here, which
// costs nothing more where the processor's own page tables map it, and takes
// the hypervisor's fault now where a virtual machine keeps page tables of its
// own (the first write of each page there, whoever makes it).
void WritePages(char* data, size_t size, const std::atomic<bool>* stop = nullptr);

// Faults in, on a thread of its own, memory that the next large allocations of
// the thread that makes it will take: a device's targets, made once the window
// and the driver are there. The driver's load keeps one processor busy for
// tens of milliseconds, during which the faults cost nothing on the other;
// taken while the targets are cleared they held the first frame back by more
// than ten. (Huge pages instead made one start in three wait half a second
// where the kernel had to find and clear them.)
class FreshMemoryWarmUp {
 public:
  // Takes up to `most` bytes from this thread's heap (the first large
  // allocations after Finish land there); `bytes`, called on the helper
  // thread, says how many of them to fault in (it may ask the display server).
  FreshMemoryWarmUp(size_t most, std::function<size_t()> bytes);
  // Stops the helper at the next page (on a busy machine the device then
  // faults the rest in itself, as without a warm-up), waits for it and gives
  // the memory back to the heap.
  void Finish();
  ~FreshMemoryWarmUp() { Finish(); }
  FreshMemoryWarmUp(const FreshMemoryWarmUp&) = delete;
  FreshMemoryWarmUp& operator=(const FreshMemoryWarmUp&) = delete;

 private:
  std::vector<void*> blocks_;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

}  // namespace platform::gfx
