// A TOOLKIT test's own leak check records whole stacks (cmake/Prismadel.cmake);
// the player or renderer it starts walks its stacks the fast way, since the
// software GL driver allocates far too much for whole stacks. LeakSanitizer
// reads its options once, at the start, so this changes only what the test's
// children are given.
#pragma once

#include <stdlib.h>

#include <string>

inline void ChildrenWalkStacksFast() {
  const char* options = ::getenv("LSAN_OPTIONS");
  if (!options) return;
  std::string value = options;
  const std::string wholeStacks = ":fast_unwind_on_malloc=0";
  const auto at = value.find(wholeStacks);
  if (at == std::string::npos) return;
  value.erase(at, wholeStacks.size());
  ::setenv("LSAN_OPTIONS", value.c_str(), 1);
}
