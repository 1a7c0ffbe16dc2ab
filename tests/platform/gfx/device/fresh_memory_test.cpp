// A device's targets faulted in ahead on a helper thread: a target taken after
// the warm-up costs the taking thread no faults, the warm-up costs it none
// either, and a warm-up that learns no size faults nothing in. Run in a probe
// built without the sanitizers, whose allocators are not the C library's heap.
// The pages of a stretch of memory made present (the warm-up's and the shared
// frame image's way), on memory of the test's own mapping.
#include <sys/mman.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/gfx/gl/fresh_memory.h"
#include "support/probe_output.h"

namespace {

std::string Probe(const char* mode) {
  return test_support::ProbeOutput(PRISMADEL_FRESH_MEMORY_PROBE, mode);
}

TEST(FreshMemory, AWarmedUpTargetCostsTheDrawingThreadNoFaults) {
  const struct {
    const char* mode;
    const char* seen;
  } cases[] = {{"warm", "warm-up here=no target here=no\n"},
               {"none", "warm-up here=no target here=yes\n"},
               {"unsized", "warm-up here=no target here=yes\n"}};
  for (const auto& c : cases) EXPECT_EQ(Probe(c.mode), c.seen) << c.mode;
}

// Which pages of the `pages` at `base` are present.
std::vector<bool> Present(char* base, size_t pages) {
  std::vector<unsigned char> in(pages);
  std::vector<bool> present(pages);
  if (mincore(base, pages * size_t(sysconf(_SC_PAGESIZE)), in.data()) != 0) return present;
  for (size_t i = 0; i < pages; ++i) present[i] = in[i] & 1;
  return present;
}

TEST(FreshMemory, WritePagesMakesItsWholeRangePresentAndLeavesWhatLiesAroundIt) {
  const size_t page = size_t(sysconf(_SC_PAGESIZE));
  // Past two of the kernel's stretches, starting and ending inside a page.
  const size_t pages = 2 * ((size_t(256) << 10) / page) + 40;
  const size_t first = 2, last = pages - 3;  // the range's first and last page
  const size_t start = first * page + 123, end = last * page + 77;
  struct Case {
    const char* name;
    bool stop;
  };
  for (const Case c : {Case{"written", false}, Case{"stopped before it starts", true}}) {
    SCOPED_TRACE(c.name);
    void* mapped = mmap(nullptr, pages * page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(mapped, MAP_FAILED);
    char* base = static_cast<char*>(mapped);
    madvise(base, pages * page, MADV_NOHUGEPAGE);  // a page at a time, whatever the system's setting
    // What lies before and after the range in its first and last pages.
    char* const before = base + first * page;
    char* const after = base + end;
    const size_t beforeBytes = start - first * page, afterBytes = (last + 1) * page - end;
    std::memset(before, 0xAB, beforeBytes);
    std::memset(after, 0xCD, afterBytes);
    std::atomic<bool> stop{c.stop};
    platform::gfx::WritePages(base + start, end - start, &stop);
    const std::vector<bool> present = Present(base, pages);
    for (size_t i = 0; i < pages; ++i) {
      const bool marked = i == first || i == last;
      const bool inside = i >= first && i <= last;
      EXPECT_EQ(present[i], marked || (inside && !c.stop)) << "page " << i << " of " << pages;
    }
    EXPECT_EQ(std::vector<char>(before, before + beforeBytes), std::vector<char>(beforeBytes, char(0xAB)));
    EXPECT_EQ(std::vector<char>(after, after + afterBytes), std::vector<char>(afterBytes, char(0xCD)));
    munmap(mapped, pages * page);
  }
}

}  // namespace
