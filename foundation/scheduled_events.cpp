// The timed-event scheduler's worker and its firing pass.
#include "foundation/scheduled_events.h"

#include <algorithm>
#include <chrono>
#include <limits>
#include <system_error>

namespace nsTolvar {
namespace {

constexpr int64_t kNever = -1;
// A longer wait is cut short: the worker finds nothing due and waits again.
constexpr uint64_t kLongestWaitSeconds = 24 * 60 * 60;

// now + period, held at the largest time instead of wrapping round.
int64_t AddPeriod(int64_t now, uint64_t period) {
  const int64_t max = std::numeric_limits<int64_t>::max();
  if (now >= 0 && period > static_cast<uint64_t>(max - now)) return max;
  if (now < 0 && period > static_cast<uint64_t>(max)) return max;
  return now + static_cast<int64_t>(period);
}

int64_t FirstNextDueTime(int64_t firstDue, uint64_t period, int64_t now) {
  return firstDue == 0 ? AddPeriod(now, period) : firstDue;
}

}  // namespace

ScheduledEvent::ScheduledEvent(uint32_t id, int64_t firstDueTime, uint64_t period, int64_t now)
    : id(id), firstDueTime(firstDueTime), period(period), nextDueTime(FirstNextDueTime(firstDueTime, period, now)) {}

CThreadScheduledEventsManager::CThreadScheduledEventsManager(platform::Clock* clock) : clock_(clock) {}

CThreadScheduledEventsManager::~CThreadScheduledEventsManager() {
  stop_ = true;
  {
    std::lock_guard lock(signalMutex_);
    stopSignalled_ = true;
  }
  signal_.notify_all();
  if (thread_.joinable()) {
    if (OnWorkerThread()) {
      thread_.detach();
    } else {
      thread_.join();
    }
  }
}

int64_t CThreadScheduledEventsManager::Now() const { return clock_ ? clock_->Now() : platform::Time64(); }

bool CThreadScheduledEventsManager::OnWorkerThread() const {
  return workerId_.load() == std::this_thread::get_id();
}

void CThreadScheduledEventsManager::Start() {
  stop_ = false;
  if (thread_.joinable()) return;
  {
    std::lock_guard lock(signalMutex_);
    stopSignalled_ = false;
    wakePending_ = false;
    deleteOnExit_ = false;
  }
  try {
    thread_ = std::thread([this] { ThreadProc(); });
  } catch (const std::system_error&) {
    // Without a worker nothing fires; the manager stays usable.
  }
}

void CThreadScheduledEventsManager::AddEvent(uint32_t id, int64_t firstDue, uint64_t periodSeconds) {
  const int64_t now = Now();
  std::lock_guard lock(tableMutex_);
  table_.insert_or_assign(id, ScheduledEvent(id, firstDue, periodSeconds, now));
}

void CThreadScheduledEventsManager::Wake() {
  {
    std::lock_guard lock(signalMutex_);
    wakePending_ = true;
  }
  signal_.notify_all();
}

int64_t CThreadScheduledEventsManager::GetNextDueTime() const {
  std::lock_guard lock(tableMutex_);
  int64_t next = kNever;
  for (const auto& [id, event] : table_) {
    // An event that will never fire must not hide the others behind "never".
    if (event.nextDueTime == kNever) continue;
    if (next == kNever || event.nextDueTime < next) next = event.nextDueTime;
  }
  return next;
}

void CThreadScheduledEventsManager::Stop(bool deleteOnExit) {
  stop_ = true;
  const bool onWorker = OnWorkerThread();
  if (deleteOnExit) {
    if (!thread_.joinable()) {
      delete this;
      return;
    }
    // The worker may delete this manager as soon as it can take the lock
    // after the stop signal, so everything done here on `this` (the notify
    // too) happens while the lock is held.
    thread_.detach();
    std::lock_guard lock(signalMutex_);
    deleteOnExit_ = true;
    stopSignalled_ = true;
    signal_.notify_all();
    return;
  }
  {
    std::lock_guard lock(signalMutex_);
    stopSignalled_ = true;
  }
  signal_.notify_all();
  if (thread_.joinable() && !onWorker) thread_.join();
}

void CThreadScheduledEventsManager::ThreadProc() {
  workerId_ = std::this_thread::get_id();
  std::unique_lock lock(signalMutex_);
  while (!stopSignalled_) {
    lock.unlock();
    const int64_t now = Now();
    const int64_t next = GetNextDueTime();
    lock.lock();
    const auto signalled = [this] { return stopSignalled_ || wakePending_; };
    if (next == kNever) {
      signal_.wait(lock, signalled);
    } else if (next > now) {
      const uint64_t seconds = std::min(static_cast<uint64_t>(next) - static_cast<uint64_t>(now), kLongestWaitSeconds);
      signal_.wait_for(lock, std::chrono::seconds(seconds), signalled);
    }
    if (stopSignalled_) break;
    if (wakePending_) {
      wakePending_ = false;
      continue;
    }
    lock.unlock();
    FireDueEvents();
    lock.lock();
  }
  const bool deleteSelf = deleteOnExit_;
  lock.unlock();
  if (deleteSelf) delete this;
}

void CThreadScheduledEventsManager::FireDueEvents() {
  bool started = false;
  uint32_t cursor = 0;
  for (;;) {
    if (stop_) return;
    uint32_t id = 0;
    {
      std::lock_guard lock(tableMutex_);
      auto it = started ? table_.upper_bound(cursor) : table_.begin();
      if (it == table_.end()) break;
      started = true;
      cursor = it->first;
      ScheduledEvent& event = it->second;
      const int64_t now = Now();
      // A finished one-shot still waiting for removal is never due again.
      if (event.nextDueTime == kNever || now < event.nextDueTime) continue;
      event.fired = true;
      if (event.period == 0) event.finished = true;
      event.nextDueTime = event.finished ? kNever : AddPeriod(now, event.period);
      id = event.id;
    }
    // Unlocked: the event may add events, also its own id again (a retry).
    OnEvent(id);
  }
  if (stop_) return;
  std::lock_guard lock(tableMutex_);
  std::erase_if(table_, [](const auto& entry) { return entry.second.finished; });
}

}  // namespace nsTolvar
