// The end of a run whose display goes away under it (the server ended, the
// session was logged out, the connection broke). Xlib's own answer is exit()
// from inside whichever call found the connection gone: the program's
// destructors then run beside threads still drawing with a context that went
// with the display, and the run ends in a crash instead of an error. Here the
// run ends at once instead, with one line that names the display.
#include <X11/Xlib.h>
#include <errno.h>
#include <unistd.h>

#include <string>

#include "platform/gfx/framework/framework.h"
#include "platform/gfx/framework/framework_window.h"

namespace platform::gfx {

namespace {

int EndOnLostDisplay(Display* display) {
  const char* name = display ? DisplayString(display) : nullptr;
  const std::string line = std::string(program_invocation_short_name) + ": the connection to the display " +
                           (name && *name ? name : "of the session") + " was lost, so the run ended\n";
  WriteWhole(STDERR_FILENO, line);
  ::_exit(kExitNoDisplay);
}

}  // namespace

void EndRunOnDisplayLoss() { XSetIOErrorHandler(EndOnLostDisplay); }

}  // namespace platform::gfx
