// A quit asked while work is held waits for the last hold's end; with no hold
// out it leaves at once; without a way out it only counts. Each case runs in a
// child process, as the way out ends the process.
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include <gtest/gtest.h>

#include "platform/core/quit_hold.h"

namespace {

int g_trail = -1;  // the child's end of the pipe that tells what happened

void Note(const char* what) {
  if (::write(g_trail, what, 1) != 1) ::_exit(90);
}

void WayOut() {
  Note("x");
  ::_exit(7);
}

struct Outcome {
  std::string trail;
  int exitCode = -1;
};

template <typename Body>
Outcome InChild(Body body) {
  int fds[2];
  if (::pipe(fds) != 0) return {};
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(fds[0]);
    g_trail = fds[1];
    body();
    ::_exit(2);
  }
  ::close(fds[1]);
  Outcome outcome;
  char c;
  while (::read(fds[0], &c, 1) == 1) outcome.trail += c;
  ::close(fds[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  outcome.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return outcome;
}

TEST(QuitHold, AQuitWaitsForTheLastHold) {
  const Outcome held = InChild([] {
    platform::SetQuitWayOut(WayOut);
    platform::HoldQuit();
    platform::HoldQuit();
    if (platform::LeaveWhenFree()) Note("!");
    Note("a");
    platform::ReleaseQuit();  // one hold still out
    Note("b");
    platform::ReleaseQuit();  // the way out runs here
    Note("c");
  });
  EXPECT_EQ(held.trail, "abx");
  EXPECT_EQ(held.exitCode, 7);

  const Outcome free = InChild([] {
    platform::SetQuitWayOut(WayOut);
    platform::LeaveWhenFree();
    Note("c");
  });
  EXPECT_EQ(free.trail, "x");
  EXPECT_EQ(free.exitCode, 7);
}

TEST(QuitHold, WithoutAWayOutAQuitOnlyCounts) {
  const Outcome outcome = InChild([] {
    platform::SetQuitWayOut(WayOut);
    platform::SetQuitWayOut(nullptr);
    platform::HoldQuit();
    if (!platform::LeaveWhenFree()) Note("a");
    platform::ReleaseQuit();
    Note("b");
  });
  EXPECT_EQ(outcome.trail, "ab");
  EXPECT_EQ(outcome.exitCode, 2);
}

}  // namespace
