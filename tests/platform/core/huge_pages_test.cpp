// A program asks for huge pages by starting itself once more, in the same
// process, with the C library's tunable set; the programs it starts get the
// environment as it was. Where the user set the tunable, or the system gives
// huge pages without asking, nothing is restarted. The process keeps its name.
#include <cstdio>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

namespace {

bool HugePagesOnlyWhenAsked() {
  std::ifstream in("/sys/kernel/mm/transparent_hugepage/enabled");
  std::string modes;
  std::getline(in, modes);
  return modes.find("[madvise]") != std::string::npos;
}

std::string Probe(const std::string& environment) {
  const std::string command = "env -u GLIBC_TUNABLES " + environment + " " PRISMADEL_HUGE_PAGES_PROBE;
  FILE* out = ::popen(command.c_str(), "r");
  if (!out) return "(no probe)";
  char line[512] = {};
  if (!std::fgets(line, sizeof line, out)) line[0] = '\0';
  ::pclose(out);
  return line;
}

TEST(HugePages, TheProgramStartsOnceMoreAndHandsOnTheEnvironmentAsItWas) {
  if (!HugePagesOnlyWhenAsked()) GTEST_SKIP() << "this system does not give huge pages on request only";
  const struct {
    const char* environment;
    const char* seen;
  } cases[] = {
      {"", "pid=1 restarted=1 tunables=(unset) before=0 name=huge_pages_prob\n"},
      {"GLIBC_TUNABLES=glibc.malloc.check=0", "pid=1 restarted=1 tunables=glibc.malloc.check=0 before=0 name=huge_pages_prob\n"},
      {"GLIBC_TUNABLES=", "pid=1 restarted=1 tunables= before=0 name=huge_pages_prob\n"},
      // The user's own choice stands.
      {"GLIBC_TUNABLES=glibc.malloc.hugetlb=0", "pid=1 restarted=0 tunables=glibc.malloc.hugetlb=0 before=0 name=huge_pages_prob\n"},
  };
  for (const auto& c : cases) EXPECT_EQ(Probe(c.environment), c.seen) << "with '" << c.environment << "'";
}

}  // namespace
