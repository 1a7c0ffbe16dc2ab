// A program started on its own (SpawnDetached) is reaped by a waiter thread of
// its own: none is left behind as a zombie, several started at once included.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/core/process.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// The process id a child wrote to `path` once it is all there; 0 until then.
pid_t WrittenPid(const fs::path& path) {
  std::ifstream in(path);
  std::string line;
  if (!std::getline(in, line) || in.eof()) return 0;
  return static_cast<pid_t>(std::atol(line.c_str()));
}

}  // namespace

TEST(SpawnDetached, EveryChildIsReapedInTheBackground) {
  char tmpl[] = "/tmp/spawn-waiter-XXXXXX";
  ASSERT_NE(::mkdtemp(tmpl), nullptr);
  const fs::path dir = tmpl;
  constexpr int kChildren = 4;
  for (int i = 0; i < kChildren; ++i) {
    const std::string file = (dir / std::to_string(i)).string();
    // Its own process id, then its end.
    ASSERT_EQ(platform::SpawnDetached({"sh", "-c", "echo $$ >\"$0.part\" && mv \"$0.part\" \"$0\"", file}, true), S_OK);
  }
  // Generous: a loaded machine under the sanitizers starts a shell slowly.
  const auto deadline = Clock::now() + std::chrono::seconds(60);
  for (int i = 0; i < kChildren; ++i) {
    pid_t pid = 0;
    while ((pid = WrittenPid(dir / std::to_string(i))) == 0 && Clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ASSERT_GT(pid, 0) << "child " << i << " never ran";
    // A child that ended and was not reaped is still there for kill().
    while (::kill(pid, 0) == 0 && Clock::now() < deadline) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(errno, ESRCH) << "child " << i << " (" << pid << ") was not reaped";
  }
  fs::remove_all(dir);
}
