/*
 * Every time read goes through one clock pointer. It defaults to a system clock that reads
 * wall-clock seconds from time() and milliseconds from CLOCK_MONOTONIC, and SetClockForTesting can
 * swap it for any other Clock. The local-time conversions accept only seconds from 0 to kMaxTime,
 * checked in both directions. FormatTime rewrites the Windows '#' flag into glibc's forms before
 * calling strftime.
 */
#include "platform/core/clock.h"

#include <atomic>
#include <time.h>

namespace platform {
namespace {

class SystemClock : public Clock {
 public:
  int64_t Now() override { return static_cast<int64_t>(::time(nullptr)); }
  uint64_t MonotonicMs() override {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    // Seconds and nanoseconds are both brought to milliseconds: tv_sec 5 and tv_nsec 2500000 give
    // 5000 + 2 = 5002.
    return static_cast<uint64_t>(ts.tv_sec) * 1000u + static_cast<uint64_t>(ts.tv_nsec) / 1000000u;
  }
};

SystemClock g_systemClock;
std::atomic<Clock*> g_clock{&g_systemClock};

// Earliest and latest times the 64-bit runtime conversions accept.
constexpr int64_t kMinTime = 0;
constexpr int64_t kMaxTime = 32535215999;  // 3000-12-31 23:59:59 UTC

}  // namespace

void SetClockForTesting(Clock* clock) { g_clock.store(clock ? clock : &g_systemClock); }

uint32_t GetTickCount() { return static_cast<uint32_t>(g_clock.load()->MonotonicMs()); }

int64_t Time64() { return g_clock.load()->Now(); }

bool LocalTime64(int64_t t, std::tm& out) {
  // The range is checked before localtime_r is called, so values outside it give false instead of
  // a converted time.
  if (t < kMinTime || t > kMaxTime) return false;
  const time_t tt = static_cast<time_t>(t);
  return localtime_r(&tt, &out) != nullptr;
}

int64_t MkTime64(std::tm& tm) {
  // tm_year counts from 1900, so 60..1110 keeps the years 1960..3010. The check at the end still
  // decides which results are accepted.
  if (tm.tm_year < 60 || tm.tm_year > 1110) return -1;  // far outside; keeps mktime's arithmetic small
  tm.tm_isdst = -1;
  const time_t t = mktime(&tm);
  if (t == static_cast<time_t>(-1)) return -1;
  const int64_t result = static_cast<int64_t>(t);
  return (result < kMinTime || result > kMaxTime) ? -1 : result;
}

std::string FormatTime(const std::string& format, const std::tm& tm, size_t maxLength) {
  // Translate the Windows '#' flag into what glibc reads.
  std::string glibc;
  glibc.reserve(format.size() + 16);
  for (size_t i = 0; i < format.size(); ++i) {
    // A '%' that is the last character is copied as it stands.
    if (format[i] != '%' || i + 1 >= format.size()) {
      glibc.push_back(format[i]);
      continue;
    }
    if (format[i + 1] == '#' && i + 2 < format.size()) {
      const char conv = format[i + 2];
      i += 2;
      switch (conv) {
        case 'x': glibc += "%A, %B %-d, %Y"; break;
        case 'c': glibc += "%A, %B %-d, %Y, %H:%M:%S"; break;
        // '#' before one of these becomes glibc's '-' flag, so "%#d" for the 5th gives "5" instead
        // of "05".
        case 'd': case 'H': case 'I': case 'j': case 'm': case 'M':
        case 'S': case 'U': case 'w': case 'W': case 'y': case 'Y':
          glibc += "%-";
          glibc.push_back(conv);
          break;
        default:
          glibc.push_back('%');
          glibc.push_back(conv);
      }
      continue;
    }
    glibc.push_back('%');
    glibc.push_back(format[++i]);
  }
  // One byte beyond maxLength leaves room for the terminator. strftime returns 0 when the text
  // does not fit, and also for an empty result, so either case returns an empty string.
  std::string out(maxLength + 1, '\0');
  const size_t n = strftime(out.data(), out.size(), glibc.c_str(), &tm);
  if (n == 0 || n > maxLength) return {};
  out.resize(n);
  return out;
}

}  // namespace platform
