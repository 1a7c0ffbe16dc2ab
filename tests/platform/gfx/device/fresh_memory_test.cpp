// A device's targets faulted in ahead on a helper thread: a target taken after
// the warm-up costs the taking thread no faults, the warm-up costs it none
// either, and a warm-up that learns no size faults nothing in. Run in a probe
// built without the sanitizers, whose allocators are not the C library's heap.
#include <string>

#include <gtest/gtest.h>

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

}  // namespace
