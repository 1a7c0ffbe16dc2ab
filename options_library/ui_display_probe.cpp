// Kept apart: Xlib's header defines macros (None, Status, Success) that other
// files of the library must not see.
#include <X11/Xlib.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

#include "options_library/ui_app.h"

namespace mendrix {

namespace {

enum class Probe { Answers, Fails, Silent };

// Opens a connection in a child process, so a server that takes the
// connection but never answers cannot hold this one. The child ends with its
// parent (a killed host leaves nothing blocked behind), and the wait ends as
// soon as the host is asked to quit.
Probe ProbeOnce(int timeoutMs) {
  const pid_t parent = ::getpid();
  const pid_t child = ::fork();
  if (child < 0) return Probe::Answers;  // cannot tell: the toolkit tries itself
  if (child == 0) {
    if (::prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || ::getppid() != parent) ::_exit(1);
    Display* connection = XOpenDisplay(nullptr);
    ::_exit(connection ? 0 : 1);
  }
  int status = 0;
  for (int waited = 0; waited < timeoutMs && !QuitAsked(); waited += 20) {
    const pid_t done = ::waitpid(child, &status, WNOHANG);
    if (done == child) return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? Probe::Answers : Probe::Fails;
    if (done < 0) return Probe::Answers;
    ::usleep(20 * 1000);
  }
  ::kill(child, SIGKILL);
  ::waitpid(child, &status, 0);
  return Probe::Silent;
}

}  // namespace

bool DisplayAnswers(int timeoutMs) {
  const char* display = std::getenv("DISPLAY");
  if (!display || !*display) {
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return wayland && *wayland;
  }
  // A refused connection is asked again: a busy server can turn one away
  // while it starts; a server that never answers is not waited for twice.
  for (int attempt = 0; attempt < 3; ++attempt) {
    switch (ProbeOnce(timeoutMs)) {
      case Probe::Answers: return true;
      case Probe::Silent: return false;
      case Probe::Fails:
        if (QuitAsked()) return false;
        ::usleep(200 * 1000);
        break;
    }
  }
  return false;
}

}  // namespace mendrix
