// A probe's verdict: the first line a helper program prints when run with a
// mode. A test starts a probe where what it measures cannot be seen from
// inside the test (page faults, in a build without the sanitizers, whose
// allocators are not the C library's heap).
#pragma once

#include <cstdio>
#include <string>

namespace test_support {

inline std::string ProbeOutput(const char* probe, const char* mode) {
  const std::string command = std::string(probe) + " " + mode;
  FILE* out = ::popen(command.c_str(), "r");
  if (!out) return "(no probe)";
  char line[128] = {};
  if (!std::fgets(line, sizeof line, out)) line[0] = '\0';
  ::pclose(out);
  return line;
}

}  // namespace test_support
