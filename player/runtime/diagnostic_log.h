// The player's diagnostic log: one line per event, prefixed with the event's
// HRESULT or a short label for well-known codes. Writes nothing while
// Player().logPath is empty and never fails towards its caller.
//
// The log lives in the product's private folder below the per-user cache
// folder (never a shared temporary folder another user could redirect): the
// folder is created 0700 and must belong to this user, and the file is opened
// without following a symbolic link.
#pragma once

#include <string>
#include <string_view>

#include <fmt/printf.h>

#include "platform/core/hresult.h"

struct PlayerState;

void WriteLogLine(HRESULT code, std::string_view text);

// printf-style formatting on UTF-8 text.
template <typename... Args>
void WriteLog(HRESULT code, std::string_view format, const Args&... args) {
  WriteLogLine(code, fmt::sprintf(format, args...));
}

// The 10-character label of a well-known code, or null.
const char* LogLabel(HRESULT code);

// The product's folder below the per-user cache folder ("<cache>/<maker>/<product>"),
// from the relative data path of the product information.
std::string ProductCacheFolder(std::u16string_view relativeDataPath);

// Starts this run's log in `folder`: the folder is created (0700, owned by this
// user), an existing "Result.log" becomes "Result.bak" (replacing an older one)
// and state.logPath names the new "Result.log". A folder that is not private
// leaves logPath empty and returns the failure.
HRESULT StartLogFile(PlayerState& state, const std::string& folder);

// Device creation and reset start a new block of the log with a "-" line.
void RequestLogHeader();
