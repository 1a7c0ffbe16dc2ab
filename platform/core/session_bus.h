// Whether the session's and the system's message buses can be reached at all.
#pragma once

namespace platform {

// True when nothing can reach the session's message bus: no address of it in
// the environment (DBUS_SESSION_BUS_ADDRESS), no bus socket of the user's
// ($XDG_RUNTIME_DIR/bus), and no dbus-launch (in /usr/bin or on the PATH) to
// find or start one for the X display.
bool SessionBusOutOfReach();

// True when nothing answers on the system's message bus: no address of it in
// the environment (DBUS_SYSTEM_BUS_ADDRESS) and no listener on the socket
// `socketPath` (the bus's usual one when null), a missing socket or one left
// behind by a bus that has gone.
bool SystemBusOutOfReach(const char* socketPath = nullptr);

// Whether a program listens on the local socket at `path` (a connection is
// made and dropped at once).
bool LocalSocketAnswers(const char* path);

}  // namespace platform
