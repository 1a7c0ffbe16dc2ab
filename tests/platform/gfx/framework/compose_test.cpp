// The start of the framework's video reads no compose table: the input method
// SDL opens would otherwise parse the locale's table, thousands of lines, on
// every start of the player. The environment is left as it was found.
// A process of its own: the video starts once per process.
#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/gfx/framework/framework_window.h"

namespace platform::gfx::test {
namespace {

TEST(FrameworkVideo, StartsWithoutReadingTheComposeTableAndKeepsTheVariable) {
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("compose-test-" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  const std::string table = (dir / "Compose").string();
  std::ofstream(table) << "<Multi_key> <a> <e> : \"\\303\\246\" ae\n";
  setenv("XCOMPOSEFILE", table.c_str(), 1);

  const int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  ASSERT_GE(watch, 0);
  ASSERT_GE(inotify_add_watch(watch, table.c_str(), IN_OPEN), 0);

  ASSERT_TRUE(InitFrameworkVideo());

  alignas(inotify_event) char events[4096];
  EXPECT_LT(read(watch, events, sizeof events), 0) << "the compose table was opened";
  close(watch);
  ASSERT_NE(std::getenv("XCOMPOSEFILE"), nullptr);
  EXPECT_EQ(std::string(std::getenv("XCOMPOSEFILE")), table);
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace platform::gfx::test
