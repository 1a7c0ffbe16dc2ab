// The player's diagnostic log: one line per event, prefixed with the event's
// HRESULT or a short label for well-known codes. Writes nothing while
// Player().logPath is empty and never fails towards its caller.
//
// The log lives in the product's private folder below the per-user cache
// folder (never a shared temporary folder another user could redirect): start-up
// makes the folder (0700, this user's) and names the file; the file is opened
// without following a symbolic link.
#pragma once

#include <string>
#include <string_view>

#include <fmt/printf.h>

#include "platform/core/hresult.h"

namespace player::runtime {

struct PlayerState;

void WriteLogLine(HRESULT code, std::string_view text);
// The line WriteLogLine writes for `code` and `text`, newline included.
std::string LogLineText(HRESULT code, std::string_view text);

// printf-style formatting on UTF-8 text.
template <typename... Args>
void WriteLog(HRESULT code, std::string_view format, const Args&... args) {
  WriteLogLine(code, fmt::sprintf(format, args...));
}

// The local date and time as the log's event lines give it ("%x %X").
std::string LogTimeText();

// The 10-character label of a well-known code, or null.
const char* LogLabel(HRESULT code);

// Device creation and reset start a new block of the log with a "-" line.
void RequestLogHeader();

}  // namespace player::runtime
