#include "platform/core/session_bus.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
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
  for (size_t pos = 0; pos <= dirs.size();) {
    const size_t end = std::min(dirs.find(':', pos), dirs.size());
    const std::string dir = end > pos ? dirs.substr(pos, end - pos) : ".";
    if (::access((dir + "/dbus-launch").c_str(), X_OK) == 0) return false;
    pos = end + 1;
  }
  return true;
}

}  // namespace platform
