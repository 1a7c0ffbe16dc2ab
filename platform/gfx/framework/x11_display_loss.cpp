// The end of a run whose display goes away under it (the server ended, the
// session was logged out, the connection broke). Xlib's own answer is exit()
// from inside whichever call found the connection gone: the program's
// destructors then run beside threads still drawing with a context that went
// with the display, and the run ends in a crash instead of an error. Here the
// run leaves by the quit's way out instead (a movie's temporary removed, the
// log told), with one line that names the display, however many threads find
// the loss.
#include <X11/Xlib.h>

#include "platform/core/quit_hold.h"
#include "platform/gfx/framework/framework.h"
#include "platform/gfx/framework/framework_window.h"

namespace platform::gfx {

namespace {

int EndOnLostDisplay(Display* display) {
  platform::LeaveForLostDisplay(display ? DisplayString(display) : nullptr, kExitNoDisplay);
}

}  // namespace

void EndRunOnDisplayLoss() { XSetIOErrorHandler(EndOnLostDisplay); }

}  // namespace platform::gfx
