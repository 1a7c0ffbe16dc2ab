#include "platform/core/huge_pages.h"

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>

namespace platform {

namespace {

constexpr char kTunables[] = "GLIBC_TUNABLES";
constexpr char kHugeHeap[] = "glibc.malloc.hugetlb";
// In the restarted process: GLIBC_TUNABLES before the restart, "=" and its
// value, or "-" where it was not set.
constexpr char kBefore[] = "PRISMADEL_TUNABLES_BEFORE";

std::optional<std::string> Variable(const char* name) {
  const char* value = std::getenv(name);
  return value ? std::optional<std::string>(value) : std::nullopt;
}

void Restore(const char* name, const std::optional<std::string>& value) {
  if (value) {
    ::setenv(name, value->c_str(), 1);
  } else {
    ::unsetenv(name);
  }
}

bool HugePagesOnlyWhenAsked() {
  std::ifstream in("/sys/kernel/mm/transparent_hugepage/enabled");
  std::string modes;
  std::getline(in, modes);
  return modes.find("[madvise]") != std::string::npos;
}

}  // namespace

void AskForHugePages(char** argv) {
  if (const std::optional<std::string> before = Variable(kBefore)) {
    Restore(kTunables, before->starts_with("=") ? std::optional(before->substr(1)) : std::nullopt);
    ::unsetenv(kBefore);
    return;
  }
  const std::optional<std::string> tunables = Variable(kTunables);
  if ((tunables && tunables->find(kHugeHeap) != std::string::npos) || !HugePagesOnlyWhenAsked()) return;
  const std::string asked = std::string(kHugeHeap) + "=1";
  ::setenv(kBefore, tunables ? ("=" + *tunables).c_str() : "-", 1);
  ::setenv(kTunables, tunables && !tunables->empty() ? (*tunables + ":" + asked).c_str() : asked.c_str(), 1);
  // The program's own path, not /proc/self/exe: the process is named after the
  // file it starts (ps, top, killall).
  char self[4096];
  const ssize_t length = ::readlink("/proc/self/exe", self, sizeof self - 1);
  if (length > 0) {
    self[length] = '\0';
    ::execv(self, argv);
  }
  Restore(kTunables, tunables);
  ::unsetenv(kBefore);
}

}  // namespace platform
