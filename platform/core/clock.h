// Tick counts, wall-clock seconds and local-time conversions, with a clock that
// tests can replace.
#pragma once

#include <cstdint>
#include <ctime>
#include <string>

namespace platform {

// A source of time. The default reads CLOCK_REALTIME and CLOCK_MONOTONIC.
class Clock {
 public:
  virtual ~Clock() = default;
  virtual int64_t Now() = 0;           // seconds since 1970
  virtual uint64_t MonotonicMs() = 0;  // milliseconds since an arbitrary start
};

// Replaces the process clock (nullptr restores the system clock). For tests.
void SetClockForTesting(Clock* clock);

// Low 32 bits of the monotonic clock in milliseconds; wraps after 49.7 days.
uint32_t GetTickCount();
// Seconds since 1970 (the 64-bit time of the C runtime).
int64_t Time64();

// Local time of `t`; false when it cannot be represented.
bool LocalTime64(int64_t t, std::tm& out);

// Local broken-down time to seconds since 1970, daylight saving left to the
// system (tm_isdst is set to -1 first). -1 outside 1970-01-01 00:00:00 ..
// 3000-12-31 23:59:59 or when the time does not exist. Normalises `tm`.
int64_t MkTime64(std::tm& tm);

// strftime that also understands the '#' flag of the Windows runtime: "%#x" is
// the long date ("Tuesday, March 14, 1995"), "%#c" the long date and time, and
// '#' before a numeric conversion drops leading zeros. Returns UTF-8; empty when
// the result would exceed `maxLength` bytes.
std::string FormatTime(const std::string& format, const std::tm& tm, size_t maxLength = 256);

// A clock that only moves when told to, for tests.
class ManualClock : public Clock {
 public:
  explicit ManualClock(int64_t now = 0, uint64_t ms = 0) : now_(now), ms_(ms) {}
  int64_t Now() override { return now_; }
  uint64_t MonotonicMs() override { return ms_; }
  void Set(int64_t now) { now_ = now; }
  void Advance(int64_t seconds) {
    now_ += seconds;
    ms_ += static_cast<uint64_t>(seconds) * 1000;
  }

 private:
  int64_t now_;
  uint64_t ms_;
};

}  // namespace platform
