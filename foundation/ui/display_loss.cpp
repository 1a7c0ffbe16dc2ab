#include "foundation/ui/display_loss.h"

#include <gdk/gdkx.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/core/quit_hold.h"

namespace nsTolvar {

namespace {

int EndOnLostDisplay(Display* display) {
  platform::LeaveForLostDisplay(display ? DisplayString(display) : nullptr, kExitDisplayLost);
}

// The display of the toolkit's start and its socket, as X names a local one.
char g_startDisplay[256];
sockaddr_un g_startSocket{};
struct sigaction g_crashBefore {};

// Whether the display's server still takes a connection: on its socket in the
// abstract namespace or in the file system, as Xlib tries them.
bool DisplayTakesConnections() {
  for (const bool abstract : {true, false}) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return true;
    sockaddr_un address = g_startSocket;
    socklen_t size = socklen_t(offsetof(sockaddr_un, sun_path) + std::strlen(g_startSocket.sun_path));
    if (abstract) {
      std::memmove(address.sun_path + 1, g_startSocket.sun_path, sizeof address.sun_path - 1);
      address.sun_path[0] = '\0';
      size += 1;
    }
    const bool taken = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), size) == 0;
    ::close(fd);
    if (taken) return true;
  }
  return false;
}

void OnCrashDuringStart(int, siginfo_t*, void*) {
  if (!DisplayTakesConnections()) platform::LeaveForLostDisplay(g_startDisplay, kExitDisplayLost);
  // Back to the handler before ours: the crash comes again on return and goes there.
  ::sigaction(SIGSEGV, &g_crashBefore, nullptr);
}

}  // namespace

DisplayLossDuringToolkitStart::DisplayLossDuringToolkitStart() {
  // A local display only (":N", ":N.S", "unix:N"): one over the network is not asked.
  const char* name = std::getenv("DISPLAY");
  if (!name) return;
  const char* number = std::strncmp(name, "unix:", 5) == 0 ? name + 4 : name;
  if (number[0] != ':' || number[1] < '0' || number[1] > '9') return;
  std::snprintf(g_startDisplay, sizeof g_startDisplay, "%s", name);
  g_startSocket.sun_family = AF_UNIX;
  std::snprintf(g_startSocket.sun_path, sizeof g_startSocket.sun_path, "/tmp/.X11-unix/X%d", std::atoi(number + 1));
  struct sigaction crash {};
  crash.sa_sigaction = OnCrashDuringStart;
  crash.sa_flags = SA_SIGINFO;
  sigemptyset(&crash.sa_mask);
  ::sigaction(SIGSEGV, &crash, &g_crashBefore);
}

DisplayLossDuringToolkitStart::~DisplayLossDuringToolkitStart() {
  if (g_startDisplay[0]) ::sigaction(SIGSEGV, &g_crashBefore, nullptr);
  g_startDisplay[0] = '\0';
}

void EndRunOnDisplayLoss() {
  // GDK puts its own handler in place (a silent exit) once, when its X display
  // class is first made: as the toolkit's start opens its display, after the
  // connection is open and before the start's requests. Made here first, the
  // class leaves ours in place from now on, the start included.
  static const gpointer displayClass = g_type_class_ref(GDK_TYPE_X11_DISPLAY);
  (void)displayClass;
  XSetIOErrorHandler(EndOnLostDisplay);
}

}  // namespace nsTolvar
