// Kept apart: Xlib's header defines macros (None, Status, Success) that other
// files of the library must not see.
#include <X11/Xlib.h>
#include <dlfcn.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

#include "options_library/ui_app.h"

namespace mendrix {

namespace {

enum class Probe { Answers, Fails, Silent };

// Opens a connection in a child process, so a server that takes the
// connection but never answers cannot hold this one.
Probe ProbeOnce(int timeoutMs) {
  const pid_t child = ::fork();
  if (child < 0) return Probe::Answers;  // cannot tell: the toolkit tries itself
  if (child == 0) {
    Display* connection = XOpenDisplay(nullptr);
    ::_exit(connection ? 0 : 1);
  }
  int status = 0;
  for (int waited = 0; waited < timeoutMs; waited += 20) {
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
  if (!display || !*display) return true;
  // A refused connection is asked again: a busy server can turn one away
  // while it starts; a server that never answers is not waited for twice.
  for (int attempt = 0; attempt < 3; ++attempt) {
    switch (ProbeOnce(timeoutMs)) {
      case Probe::Answers: return true;
      case Probe::Silent: return false;
      case Probe::Fails: ::usleep(200 * 1000); break;
    }
  }
  return false;
}

bool StartToolkit() {
  // Under load the toolkit's first connection can fail where the probe's
  // succeeded ("Unable to initialize GTK+"): it is asked once more. Once
  // started, wx's own start finds it running. GTK is the one wx is built on,
  // already loaded with it.
  void* gtk = ::dlopen("libgtk-3.so.0", RTLD_LAZY | RTLD_NOLOAD);
  using InitCheck = int (*)(int*, char***);
  const auto initCheck = gtk ? reinterpret_cast<InitCheck>(::dlsym(gtk, "gtk_init_check")) : nullptr;
  if (!initCheck) return true;  // another toolkit: wx starts it alone
  for (int attempt = 0; attempt < 2; ++attempt) {
    if (attempt > 0) ::usleep(300 * 1000);
    if (initCheck(nullptr, nullptr)) return true;
  }
  return false;
}

}  // namespace mendrix
