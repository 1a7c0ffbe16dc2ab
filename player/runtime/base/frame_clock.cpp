#include "player/runtime/base/frame_clock.h"

#include "platform/core/clock.h"

namespace player::runtime {

FrameClock& TheFrameClock() {
  static FrameClock clock;
  return clock;
}

void SetFrameClock(float sceneTime) {
  FrameClock& c = TheFrameClock();
  c.sceneTime = sceneTime;
  if (c.wallClockNeeded) {
    c.now = platform::Time64();
    if (!platform::LocalTime64(c.now, c.localTime)) c.localTime = std::tm{};
  }
}

namespace {

void AppendNumber(std::u16string& out, int64_t v, bool twoDigits) {
  char16_t digits[24];
  int n = 0;
  do {
    digits[n++] = char16_t(u'0' + v % 10);
    v /= 10;
  } while (v > 0);
  if (twoDigits && n < 2) digits[n++] = u'0';
  while (n > 0) out.push_back(digits[--n]);
}

}  // namespace

bool FormatTimeSpan(std::u16string_view format, int64_t seconds, std::u16string& out) {
  if (seconds < 0) seconds = 0;
  const int64_t parts[3] = {(seconds / 3600) % 24, (seconds / 60) % 60, seconds % 60};
  for (size_t i = 0; i < format.size(); ++i) {
    const char16_t c = format[i];
    if (c != u'%') {
      out.push_back(c);
      continue;
    }
    if (++i >= format.size()) return false;
    bool twoDigits = true;
    if (format[i] == u'#') {
      twoDigits = false;
      if (++i >= format.size()) return false;
    }
    switch (format[i]) {
      case u'D':
        if (!twoDigits) return false;
        AppendNumber(out, seconds / 86400, false);
        break;
      case u'H': AppendNumber(out, parts[0], twoDigits); break;
      case u'M': AppendNumber(out, parts[1], twoDigits); break;
      case u'S': AppendNumber(out, parts[2], twoDigits); break;
      case u'%':
        if (!twoDigits) return false;
        out.push_back(u'%');
        break;
      default:
        return false;
    }
  }
  return true;
}

}  // namespace player::runtime
