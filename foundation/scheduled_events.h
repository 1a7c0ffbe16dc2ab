// Numbered events that fire at wall-clock times on a worker thread: once at a
// given time, or every so many seconds. A derived class does the work in
// OnEvent; the studio's background tasks (upgrade check, template downloads)
// are built on it.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <thread>

#include "platform/core/clock.h"

namespace nsTolvar {

// Times are seconds since 1970; -1 means never.
struct ScheduledEvent {
  ScheduledEvent(uint32_t id, int64_t firstDueTime, uint64_t period, int64_t now);

  uint32_t id;
  int64_t firstDueTime;  // 0: one period after the event was added
  uint64_t period;       // seconds; 0 = one-shot
  bool fired = false;    // fired at least once since it was last added
  int64_t nextDueTime;
  bool finished = false;  // a one-shot that has fired; removed after the pass
};

class CThreadScheduledEventsManager {
 public:
  // `clock` supplies the current time (tests inject one); null reads the system clock.
  explicit CThreadScheduledEventsManager(platform::Clock* clock = nullptr);
  CThreadScheduledEventsManager(const CThreadScheduledEventsManager&) = delete;
  CThreadScheduledEventsManager& operator=(const CThreadScheduledEventsManager&) = delete;
  // Ends and joins a worker that is still running. A derived class must call
  // Stop(false) in its own destructor, since the worker calls its OnEvent.
  virtual ~CThreadScheduledEventsManager();

  // Starts the worker unless it runs. Events added before wait for it.
  void Start();

  // Adds the event or replaces the times of the one with that id, clearing its
  // fired state. The next due time is `firstDue`, or now + period when
  // `firstDue` is 0; a time in the past fires at the worker's next pass. Call
  // Wake() afterwards so that a waiting worker sees the new time.
  void AddEvent(uint32_t id, int64_t firstDue, uint64_t periodSeconds);
  // Makes the worker recompute its wait.
  void Wake();

  // The earliest next due time of all events; -1 when none is due ever.
  int64_t GetNextDueTime() const;

  // Ends the worker. With false, waits until the worker has ended (an event in
  // progress finishes first) unless called from OnEvent itself; Start may
  // follow. With true, the worker deletes this manager when it ends (at once
  // when there is no worker); the caller must not touch it afterwards.
  virtual void Stop(bool deleteOnExit);
  // True from Stop until the next Start: work in OnEvent that waits (a
  // download) asks it and gives up.
  bool StopRequested() const { return stop_.load(); }

 protected:
  // The derived class's work for event `id`, on the worker thread. It may call
  // AddEvent; it must not wait for the thread that owns the manager.
  virtual void OnEvent(uint32_t id) = 0;

  // One pass in ascending id order: every due event gets its next due time
  // (now + period, or never for a one-shot) and its OnEvent; finished one-shots
  // are removed afterwards. A stop request ends the pass between events. The
  // table is not locked while OnEvent runs.
  void FireDueEvents();

 private:
  void ThreadProc();
  int64_t Now() const;
  bool OnWorkerThread() const;

  platform::Clock* clock_;
  std::atomic<bool> stop_{false};

  // The worker's stop and wake signals. stopSignalled_ stays set until Start;
  // wakePending_ is cleared by the worker that sees it.
  std::mutex signalMutex_;
  std::condition_variable signal_;
  bool stopSignalled_ = false;
  bool wakePending_ = false;
  bool deleteOnExit_ = false;
  std::thread thread_;
  std::atomic<std::thread::id> workerId_{};

  mutable std::mutex tableMutex_;
  std::map<uint32_t, ScheduledEvent> table_;
};

}  // namespace nsTolvar
