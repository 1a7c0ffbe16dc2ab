#include <string>

#include <gtest/gtest.h>

#include "support/probe_output.h"

namespace {

std::string Probe(const char* mode) {
  return test_support::ProbeOutput(PRISMADEL_PAINT_MEMORY_PROBE, mode);
}

// Without the view's heap policy the probe's paints give their memory back
// and fault it in again: the case shows the probe sees what it is there for.
TEST(PaintMemory, TheViewsHeapKeepsAPaintsMemoryForTheNext) {
  const struct {
    const char* mode;
    const char* seen;
  } cases[] = {{"kept", "second paint faulted=no\n"}, {"none", "second paint faulted=yes\n"}};
  for (const auto& c : cases) EXPECT_EQ(Probe(c.mode), c.seen) << c.mode;
}

}  // namespace
