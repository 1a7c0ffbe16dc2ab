/*
 * Tells whether the D-Bus buses can be reached without talking to them. It checks the environment
 * first, then the usual socket, then whether a dbus-launch executable exists. The system check
 * makes a real connection, because a socket file can outlive its bus.
 */
#include "platform/core/session_bus.h"

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

namespace platform {

bool SessionBusOutOfReach() {
  if (const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS"); address && *address) return false;
  struct stat st {};
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (runtime && *runtime && ::stat((std::string(runtime) + "/bus").c_str(), &st) == 0) return false;
  // libdbus runs its own build's dbus-launch, else the first on the PATH.
  if (::access("/usr/bin/dbus-launch", X_OK) == 0) return false;
  const char* path = std::getenv("PATH");
  const std::string dirs = path ? path : "";
  // The loop runs once more when pos equals the size, so the last entry is tried. An empty entry
  // stands for the current directory. For example, "/bin:" tries "/bin" and then ".", and an unset
  // or empty PATH tries only ".".
  for (size_t pos = 0; pos <= dirs.size();) {
    const size_t end = std::min(dirs.find(':', pos), dirs.size());
    const std::string dir = end > pos ? dirs.substr(pos, end - pos) : ".";
    if (::access((dir + "/dbus-launch").c_str(), X_OK) == 0) return false;
    pos = end + 1;
  }
  return true;
}

bool LocalSocketAnswers(const char* path) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  if (!path || std::strlen(path) >= sizeof address.sun_path) return false;
  std::strcpy(address.sun_path, path);
  // Without waiting: a listener whose queue is full still listens.
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0) return false;
  // errno is read only when connect failed. EAGAIN from a nonblocking local connect means the
  // backlog is full, and EINPROGRESS means the connection is under way; both still count as an
  // answer.
  const bool answers = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 ||
                       errno == EAGAIN || errno == EINPROGRESS;
  ::close(fd);
  return answers;
}

bool SystemBusOutOfReach(const char* socketPath) {
  if (const char* address = std::getenv("DBUS_SYSTEM_BUS_ADDRESS"); address && *address) return false;
  // The address GLib and libdbus use when none is given.
  return !LocalSocketAnswers(socketPath ? socketPath : "/var/run/dbus/system_bus_socket");
}

}  // namespace platform
