// A clock the test thread moves while a worker reads it.
#pragma once

#include <atomic>

#include "platform/core/clock.h"

class SharedTestClock : public platform::Clock {
 public:
  explicit SharedTestClock(int64_t now) : now_(now) {}
  int64_t Now() override { return now_.load(); }
  uint64_t MonotonicMs() override { return static_cast<uint64_t>(now_.load()) * 1000; }
  void Advance(int64_t seconds) { now_ += seconds; }

 private:
  std::atomic<int64_t> now_;
};
