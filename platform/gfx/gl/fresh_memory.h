// How the heap serves the software rasterizer's memory.
//
// The rasterizer takes its targets and each frame's binned scene (tens of
// megabytes at full screen) from the C library's heap, and the kernel hands
// fresh memory out a page (4 KiB) at a time, a fault each. Faults, not drawing,
// were most of a start's CPU beyond the driver's own, and of every frame when
// the heap gave memory back after each one.
#pragma once

#include <cstddef>

namespace platform::gfx {

// The heap keeps freed memory below these sizes mapped for reuse, once per
// process: a frame's memory is then faulted in once, not every frame.
inline constexpr size_t kKeptTopBytes = size_t(64) << 20;
inline constexpr size_t kMappedAllocationBytes = size_t(16) << 20;
void KeepFrameMemoryMapped();

// Grows the heap's top by `bytes` (at most kKeptTopBytes less one block), asks
// for transparent huge pages on that stretch (2 MiB a fault, where the kernel
// gives them on request) and gives it back to the heap, where the next large
// allocations land. Only a stretch that grew in one piece is asked for: any
// other allocation inside the range stays as it was.
void OfferHugePages(size_t bytes);

}  // namespace platform::gfx
