// The display that this session's windows go to, as its environment names it.
#pragma once

#include <cstdlib>
#include <string>

namespace platform {

// DISPLAY (an X server) when set, else WAYLAND_DISPLAY; empty when the session
// names neither, as on a text console or in a service.
inline std::string SessionDisplay() {
  for (const char* variable : {"DISPLAY", "WAYLAND_DISPLAY"}) {
    const char* value = std::getenv(variable);
    if (value && *value) return value;
  }
  return {};
}

}  // namespace platform
