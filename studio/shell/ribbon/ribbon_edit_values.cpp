/*
 * Converts the Length of Movie edit's text to a count of seconds, kept in seconds_ for seconds(),
 * and back to "m:ss" text; SetTime formats a known pair, and ReadSeconds parses typed text and
 * answers the corrected text.
 */
#include "studio/shell/ribbon/ribbon_edit_values.h"

#include <cstdio>
#include <limits>

#include "platform/core/text.h"

namespace studio::shell::ribbon {
namespace {

// Like atol: leading whole number, 0 when none; saturates instead of overflowing.
int64_t ReadLong(std::string_view text) {
  return platform::ReadInteger(text, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max());
}

}  // namespace

std::string TimeEditValue::SetTime(uint16_t minutes, uint8_t seconds) {
  if (seconds > 59) seconds = 59;
  seconds_ = minutes * 60u + seconds;
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%d:%02d", minutes, seconds);
  return buffer;
}

// With a colon, each side is read as a number; for example "2:30" gives 2 and 30, so seconds_ is
// 150 and the text is "2:30".
std::string TimeEditValue::ReadSeconds(std::string_view typed) {
  int64_t minutes = 0;
  int64_t seconds = 0;
  const size_t colon = typed.find(':');
  if (colon != std::string_view::npos) {
    minutes = ReadLong(typed.substr(0, colon));
    seconds = ReadLong(typed.substr(colon + 1));
  } else {
    // A bare count is split into minutes and seconds, and anything under 1 counts as 1; for
    // example "150" becomes "2:30", and "-5" becomes "0:01".
    int64_t count = ReadLong(typed);
    if (count < 1) count = 1;
    seconds = count % 60;
    minutes = count / 60;
  }
  // A length is never negative and minutes are a 16-bit count.
  if (minutes < 0) minutes = 0;
  if (minutes > 0xFFFF) minutes = 0xFFFF;
  if (seconds < 0) seconds = 0;
  if (seconds >= 60) seconds = 60;
  // A length of zero is not kept: "0:00" becomes "0:01".
  if (minutes == 0 && seconds == 0) seconds = 1;
  seconds_ = static_cast<uint32_t>(minutes * 60 + seconds);
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%d:%02d", static_cast<int>(minutes), static_cast<int>(seconds));
  return buffer;
}

}  // namespace studio::shell::ribbon
