#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

std::string Probe(const char* mode) {
  const std::string command = std::string(PRISMADEL_PAINT_MEMORY_PROBE) + " " + mode;
  FILE* out = ::popen(command.c_str(), "r");
  if (!out) return "(no probe)";
  char line[128] = {};
  if (!std::fgets(line, sizeof line, out)) line[0] = '\0';
  ::pclose(out);
  return line;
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
