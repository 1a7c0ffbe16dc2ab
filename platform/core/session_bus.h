// Whether the session's message bus can be reached at all.
#pragma once

namespace platform {

// True when nothing can reach the session's message bus: no address of it in
// the environment (DBUS_SESSION_BUS_ADDRESS), no bus socket of the user's
// ($XDG_RUNTIME_DIR/bus), and no dbus-launch (in /usr/bin or on the PATH) to
// find or start one for the X display.
bool SessionBusOutOfReach();

}  // namespace platform
