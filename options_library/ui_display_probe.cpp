// Kept apart: Xlib's header defines macros (None, Status, Success) that other
// files of the library must not see.
#include <X11/Xlib.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

#include "options_library/ui_app.h"

namespace mendrix {

bool DisplayAnswers(int timeoutMs) {
  const char* display = std::getenv("DISPLAY");
  if (!display || !*display) return true;
  const pid_t child = ::fork();
  if (child < 0) return true;  // cannot tell: the toolkit tries itself
  if (child == 0) {
    Display* connection = XOpenDisplay(nullptr);
    ::_exit(connection ? 0 : 1);
  }
  int status = 0;
  for (int waited = 0; waited < timeoutMs; waited += 20) {
    const pid_t done = ::waitpid(child, &status, WNOHANG);
    if (done == child) return WIFEXITED(status) && WEXITSTATUS(status) == 0;
    if (done < 0) return true;
    ::usleep(20 * 1000);
  }
  ::kill(child, SIGKILL);
  ::waitpid(child, &status, 0);
  return false;
}

}  // namespace mendrix
