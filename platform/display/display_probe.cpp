// Kept apart: Xlib's header defines macros (None, Status, Success) that other
// files must not see.
#include "platform/display/display_probe.h"

#include <X11/Xlib.h>
#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string_view>

namespace platform::display {

namespace {

// How the probe's child ends when it has no connection.
constexpr int kChildNoServer = 1;
constexpr int kChildTurnedAway = 3;
constexpr int kChildFull = 4;

// What the server says (and Xlib writes) when it has all the clients it takes.
constexpr std::string_view kFullWords = "Maximum number of clients reached";

using Clock = std::chrono::steady_clock;

// The answering child that holds its connection, and the pipe whose end
// releases it.
pid_t g_heldChild = -1;
int g_holdPipe = -1;

// The child: opens the display; Xlib's words on a refusal go to a pipe of its
// own. A server that is not there says nothing; one that answered says why it
// turned the connection away (full, or any other cause: this user may not use
// it). Once open, it says so and keeps the connection until the parent lets go
// (or dies).
[[noreturn]] void ProbeChild(pid_t parent, const int (&ready)[2], const int (&hold)[2]) {
  if (::prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || ::getppid() != parent) ::_exit(kChildNoServer);
  // The parent's ends: the hold ends only when no process keeps its writing end.
  ::close(ready[0]);
  ::close(hold[1]);
  const int readyFd = ready[1], holdFd = hold[0];
  int said[2];
  if (::pipe(said) != 0 || ::dup2(said[1], STDERR_FILENO) < 0) ::_exit(kChildNoServer);
  Display* connection = XOpenDisplay(nullptr);
  if (!connection) {
    ::fcntl(said[0], F_SETFL, O_NONBLOCK);
    char buffer[4096];
    size_t size = 0;
    for (ssize_t n; size < sizeof buffer && (n = ::read(said[0], buffer + size, sizeof buffer - size)) > 0;) {
      size += size_t(n);
    }
    if (size == 0) ::_exit(kChildNoServer);
    ::_exit(std::string_view(buffer, size).find(kFullWords) != std::string_view::npos ? kChildFull : kChildTurnedAway);
  }
  const char opened = 1;
  if (::write(readyFd, &opened, 1) != 1) ::_exit(0);
  char c;
  while (::read(holdFd, &c, 1) < 0 && errno == EINTR) {
  }
  ::_exit(0);
}

// One attempt, in a child process, so a server that takes the connection but
// never answers cannot hold this one. The child ends with its parent (a killed
// program leaves nothing blocked behind), and the wait ends as soon as a quit
// is asked.
DisplayAnswer ProbeOnce(Clock::time_point end, bool (*quitAsked)()) {
  const pid_t parent = ::getpid();
  int ready[2], hold[2];
  if (::pipe2(ready, O_CLOEXEC) != 0) return DisplayAnswer::Answers;  // cannot tell: the toolkit tries itself
  if (::pipe2(hold, O_CLOEXEC) != 0) {
    ::close(ready[0]), ::close(ready[1]);
    return DisplayAnswer::Answers;
  }
  const pid_t child = ::fork();
  if (child == 0) ProbeChild(parent, ready, hold);
  ::close(ready[1]);
  ::close(hold[0]);
  if (child < 0) {
    ::close(ready[0]), ::close(hold[1]);
    return DisplayAnswer::Answers;
  }
  int status = 0;
  DisplayAnswer answer = DisplayAnswer::Silent;
  // By the clock: on a loaded machine each short wait takes longer than asked.
  while (Clock::now() < end) {
    if (quitAsked && quitAsked()) {
      answer = DisplayAnswer::QuitAsked;
      break;
    }
    pollfd watch{ready[0], POLLIN, 0};
    if (::poll(&watch, 1, 20) <= 0) continue;
    char opened = 0;
    ssize_t n;
    while ((n = ::read(ready[0], &opened, 1)) < 0 && errno == EINTR) {
    }
    ::close(ready[0]);
    if (n == 1) {
      g_heldChild = child;
      g_holdPipe = hold[1];
      return DisplayAnswer::Answers;
    }
    // Ended without a connection.
    ::close(hold[1]);
    if (::waitpid(child, &status, 0) != child) return DisplayAnswer::Answers;
    if (!WIFEXITED(status)) return DisplayAnswer::NotRunning;
    if (WEXITSTATUS(status) == kChildTurnedAway) return DisplayAnswer::Refused;
    if (WEXITSTATUS(status) == kChildFull) return DisplayAnswer::Full;
    return DisplayAnswer::NotRunning;
  }
  ::close(ready[0]);
  ::close(hold[1]);
  ::kill(child, SIGKILL);
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  return answer;
}

}  // namespace

void ReleaseDisplayProbe() {
  if (g_heldChild < 0) return;
  ::close(g_holdPipe);
  g_holdPipe = -1;
  int status = 0;
  while (::waitpid(g_heldChild, &status, 0) < 0 && errno == EINTR) {
  }
  g_heldChild = -1;
}

DisplayAnswer AskDisplay(int waitMs, bool (*quitAsked)()) {
  ReleaseDisplayProbe();
  const char* display = std::getenv("DISPLAY");
  if (!display || !*display) {
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return wayland && *wayland ? DisplayAnswer::Answers : DisplayAnswer::NotRunning;
  }
  const Clock::time_point end = Clock::now() + std::chrono::milliseconds(waitMs);
  bool full = false;
  for (int notThere = 0;;) {
    const DisplayAnswer answer = ProbeOnce(end, quitAsked);
    // The wait ended while a full server was asked again (its answer can take
    // longer than the little left on a loaded machine): it is still full.
    if (answer == DisplayAnswer::Silent && full) return DisplayAnswer::Full;
    full = full || answer == DisplayAnswer::Full;
    if (answer == DisplayAnswer::NotRunning && ++notThere == 3) return answer;
    if (answer != DisplayAnswer::NotRunning && answer != DisplayAnswer::Full) return answer;
    if (quitAsked && quitAsked()) return DisplayAnswer::QuitAsked;
    // A full server is asked again until the wait ends, a little apart.
    if (answer == DisplayAnswer::Full && Clock::now() + std::chrono::milliseconds(200) >= end) return answer;
    ::usleep(200 * 1000);
  }
}

}  // namespace platform::display
