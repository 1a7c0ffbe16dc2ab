// The player's diagnostic log: one line per event, prefixed with the event's
// HRESULT or a short label for well-known codes. Writes nothing while
// Player().logPath is empty and never fails towards its caller.
#pragma once

#include <string_view>

#include <fmt/printf.h>

#include "platform/core/hresult.h"

void WriteLogLine(HRESULT code, std::string_view text);

// printf-style formatting on UTF-8 text.
template <typename... Args>
void WriteLog(HRESULT code, std::string_view format, const Args&... args) {
  WriteLogLine(code, fmt::sprintf(format, args...));
}
