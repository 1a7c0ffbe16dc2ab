// Asks for huge pages as a program's main does, then tells what it sees:
//   pid=<1: the same process> restarted=<0|1> tunables=<GLIBC_TUNABLES or (unset)>
//   before=<0|1: the restart's own variable is left> name=<the process's name>
// "restarted": the environment this image started with asks for huge pages.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/core/huge_pages.h"

int main(int, char** argv) {
  const pid_t before = ::getpid();
  platform::AskForHugePages(argv);
  std::ifstream in("/proc/self/environ");
  std::stringstream environ;
  environ << in.rdbuf();
  const bool restarted = environ.str().find("glibc.malloc.hugetlb=1") != std::string::npos;
  const char* tunables = std::getenv("GLIBC_TUNABLES");
  std::ifstream comm("/proc/self/comm");
  std::string name;
  std::getline(comm, name);
  std::printf("pid=%d restarted=%d tunables=%s before=%d name=%s\n", before == ::getpid() ? 1 : 0, restarted ? 1 : 0,
              tunables ? tunables : "(unset)", std::getenv("PRISMADEL_TUNABLES_BEFORE") ? 1 : 0, name.c_str());
  return 0;
}
