// Kept apart: Xlib's header defines macros (None, Status, Success) that other
// files of the library must not see.
#include <X11/Xlib.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>

#include "options_library/ui_app.h"

namespace mendrix {

namespace {

// Opens a connection in a child process, so a server that takes the
// connection but never answers cannot hold this one. The child ends with its
// parent (a killed host leaves nothing blocked behind), and the wait ends as
// soon as the host is asked to quit.
DisplayAnswer ProbeOnce(int timeoutMs) {
  const pid_t parent = ::getpid();
  const pid_t child = ::fork();
  if (child < 0) return DisplayAnswer::Answers;  // cannot tell: the toolkit tries itself
  if (child == 0) {
    if (::prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || ::getppid() != parent) ::_exit(1);
    Display* connection = XOpenDisplay(nullptr);
    ::_exit(connection ? 0 : 1);
  }
  int status = 0;
  DisplayAnswer answer = DisplayAnswer::Silent;
  // By the clock: on a loaded machine each short sleep takes longer than asked.
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (std::chrono::steady_clock::now() < end) {
    if (QuitAsked()) {
      answer = DisplayAnswer::QuitAsked;
      break;
    }
    const pid_t done = ::waitpid(child, &status, WNOHANG);
    if (done == child) {
      return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? DisplayAnswer::Answers : DisplayAnswer::Refused;
    }
    if (done < 0) return DisplayAnswer::Answers;
    ::usleep(20 * 1000);
  }
  ::kill(child, SIGKILL);
  ::waitpid(child, &status, 0);
  return answer;
}

}  // namespace

DisplayAnswer AskDisplay(int timeoutMs) {
  const char* display = std::getenv("DISPLAY");
  if (!display || !*display) {
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return wayland && *wayland ? DisplayAnswer::Answers : DisplayAnswer::Refused;
  }
  // A refused connection is asked again: a busy server can turn one away
  // while it starts; a server that never answers is not waited for twice.
  for (int attempt = 0;; ++attempt) {
    const DisplayAnswer answer = ProbeOnce(timeoutMs);
    if (answer != DisplayAnswer::Refused || attempt == 2) return answer;
    if (QuitAsked()) return DisplayAnswer::QuitAsked;
    ::usleep(200 * 1000);
  }
}

}  // namespace mendrix
