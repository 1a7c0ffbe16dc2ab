// A device's targets faulted in ahead on a helper thread: a target taken after
// the warm-up costs the taking thread no faults, the warm-up costs it none
// either, and a warm-up that learns no size faults nothing in. Run in a probe
// built without the sanitizers, whose allocators are not the C library's heap.
#include <cstdio>
#include <string>

#include <gtest/gtest.h>

namespace {

std::string Probe(const char* mode) {
  const std::string command = std::string(PRISMADEL_FRESH_MEMORY_PROBE) + " " + mode;
  FILE* out = ::popen(command.c_str(), "r");
  if (!out) return "(no probe)";
  char line[128] = {};
  if (!std::fgets(line, sizeof line, out)) line[0] = '\0';
  ::pclose(out);
  return line;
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
