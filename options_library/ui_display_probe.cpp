// Kept apart: Xlib's header defines macros (None, Status, Success) that other
// files of the library must not see.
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

#include "options_library/ui_app.h"

namespace mendrix {

namespace {

// How the probe's child ends when it has no connection.
constexpr int kChildNoServer = 1;
constexpr int kChildTurnedAway = 3;

// The answering child that holds its connection, and the pipe whose end
// releases it.
pid_t g_heldChild = -1;
int g_holdPipe = -1;

void CloseFd(int& fd) {
  if (fd >= 0) ::close(fd);
  fd = -1;
}

// The child: opens the display; Xlib's words on a refusal go to a pipe of its
// own, whose content tells a server that turned the connection away (it says
// why) from one that is not there (nothing is said). Once open, it says so
// and keeps the connection until the parent lets go (or dies).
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
    char c;
    ::_exit(::read(said[0], &c, 1) > 0 ? kChildTurnedAway : kChildNoServer);
  }
  const char opened = 1;
  if (::write(readyFd, &opened, 1) != 1) ::_exit(0);
  char c;
  while (::read(holdFd, &c, 1) < 0 && errno == EINTR) {
  }
  ::_exit(0);
}

// Opens a connection in a child process, so a server that takes the
// connection but never answers cannot hold this one. The child ends with its
// parent (a killed host leaves nothing blocked behind), and the wait ends as
// soon as the host is asked to quit.
DisplayAnswer ProbeOnce(int timeoutMs) {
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
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (std::chrono::steady_clock::now() < end) {
    if (QuitAsked()) {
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
    if (WIFEXITED(status) && WEXITSTATUS(status) == kChildTurnedAway) return DisplayAnswer::Denied;
    return DisplayAnswer::Refused;
  }
  ::close(ready[0]);
  ::close(hold[1]);
  ::kill(child, SIGKILL);
  ::waitpid(child, &status, 0);
  return answer;
}

}  // namespace

void ReleaseDisplayProbe() {
  if (g_heldChild < 0) return;
  CloseFd(g_holdPipe);
  int status = 0;
  while (::waitpid(g_heldChild, &status, 0) < 0 && errno == EINTR) {
  }
  g_heldChild = -1;
}

DisplayAnswer AskDisplay(int timeoutMs) {
  ReleaseDisplayProbe();
  const char* display = std::getenv("DISPLAY");
  if (!display || !*display) {
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return wayland && *wayland ? DisplayAnswer::Answers : DisplayAnswer::Refused;
  }
  // A refused connection is asked again: a busy server can turn one away
  // while it starts; a server that never answers is not waited for twice,
  // nor is one that turns this user away asked again.
  for (int attempt = 0;; ++attempt) {
    const DisplayAnswer answer = ProbeOnce(timeoutMs);
    if (answer != DisplayAnswer::Refused || attempt == 2) return answer;
    if (QuitAsked()) return DisplayAnswer::QuitAsked;
    ::usleep(200 * 1000);
  }
}

}  // namespace mendrix
