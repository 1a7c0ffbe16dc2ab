// The heap's top offered huge pages: memory taken after the offer lies in a
// stretch asked for them, memory taken without it does not, and a heap that
// did not grow in one piece is left as it was (the range would hold another
// allocation). Run in a probe built without the sanitizers, whose allocators
// are not the C library's heap.
#include <sys/stat.h>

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

TEST(FreshMemory, OnlyAStretchTheHeapGrewInOnePieceIsAskedForHugePages) {
  struct stat st;
  if (::stat("/sys/kernel/mm/transparent_hugepage", &st) != 0) GTEST_SKIP() << "no transparent huge pages here";
  const struct {
    const char* mode;
    const char* seen;
  } cases[] = {{"offer", "advised=1\n"}, {"none", "advised=0\n"}, {"pieces", "advised=0\n"}};
  for (const auto& c : cases) EXPECT_EQ(Probe(c.mode), c.seen) << c.mode;
}

}  // namespace
