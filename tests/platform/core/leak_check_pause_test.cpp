// What the leak check cannot see, as a way out without the exit handlers
// finds it: a watched block only once the scope that used it ended without
// freeing it (one still in use may belong to a thread the way out stopped),
// and what an exit check says.
#include <cstdio>
#include <cstdlib>

#include <gtest/gtest.h>

#include "platform/core/leak_check_pause.h"

namespace {

#if defined(__SANITIZE_ADDRESS__)

TEST(LeakCheckPause, AQuickWayOutNamesABlockOnlyOnceItsScopeLeftItUnfreed) {
  void* block = nullptr;
  {
    const platform::LeakCheckPause libraryWork;
    block = std::malloc(16);
  }
  {
    const platform::BlockWatch watch = platform::WatchUntilFreed(block, "a test block");
    EXPECT_FALSE(platform::UnseenLeaksAtQuickExit()) << "a block still in use";
  }
  EXPECT_EQ(platform::WatchedBlocksNotFreed(), 1u);
  EXPECT_TRUE(platform::UnseenLeaksAtQuickExit()) << "a block its scope left";
  // Freed late after all: nothing is left for the exit to name.
  std::free(block);
  EXPECT_EQ(platform::WatchedBlocksNotFreed(), 0u);
  EXPECT_FALSE(platform::UnseenLeaksAtQuickExit());

  // Freed within its scope: the slot is given back.
  {
    const platform::LeakCheckPause libraryWork;
    block = std::malloc(16);
  }
  {
    const platform::BlockWatch watch = platform::WatchUntilFreed(block, "a test block");
    std::free(block);
  }
  EXPECT_EQ(platform::WatchedBlocksNotFreed(), 0u);
  EXPECT_FALSE(platform::UnseenLeaksAtQuickExit());
}

bool g_somethingLeft = false;
bool TestCheck(char* line, size_t size) {
  if (!g_somethingLeft) return false;
  std::snprintf(line, size, "test check: 1 thing left\n");
  return true;
}

TEST(LeakCheckPause, AQuickWayOutRunsTheExitChecks) {
  platform::AddExitCheck(TestCheck);
  EXPECT_FALSE(platform::UnseenLeaksAtQuickExit());
  g_somethingLeft = true;
  EXPECT_TRUE(platform::UnseenLeaksAtQuickExit());
  // Nothing left by the time the process exits.
  g_somethingLeft = false;
}

#endif

}  // namespace
