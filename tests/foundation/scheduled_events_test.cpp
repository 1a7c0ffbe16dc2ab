/*
 * Tests a scheduler of repeating and one-shot events keyed by id. RecordingScheduler derives from
 * CThreadScheduledEventsManager and exposes FireDueEvents, so the first group of tests can run
 * single firing passes by hand against SharedTestClock; it also records each fired id for
 * checking. The second group starts the worker with Start and waits on the recorded ids through a
 * condition variable. Those tests call Wake after each clock move, since the clock signals no one
 * when it changes. Callbacks passed to the constructor run inside OnEvent, which lets tests add
 * events or stop the manager while a pass is firing.
 */
#include "foundation/scheduled_events.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <limits>
#include <mutex>
#include <vector>

#include "test_clock.h"

using nsTolvar::CThreadScheduledEventsManager;

namespace {

// A fixed starting second for every clock, so each expected due time is a plain offset from it.
constexpr int64_t kStart = 1'700'000'000;

class RecordingScheduler : public CThreadScheduledEventsManager {
 public:
  using CThreadScheduledEventsManager::FireDueEvents;

  // onEvent defaults to empty, and then OnEvent only records the id.
  explicit RecordingScheduler(platform::Clock* clock, std::function<void(RecordingScheduler&, uint32_t)> onEvent = {})
      : CThreadScheduledEventsManager(clock), onEvent_(std::move(onEvent)) {}
  // Stopping in the derived destructor happens while onEvent_, mutex_ and fired_, which OnEvent
  // uses, are still alive.
  ~RecordingScheduler() override { Stop(false); }

  // Returns a copy taken under the lock, since the worker may append while the test reads.
  std::vector<uint32_t> Fired() {
    std::lock_guard lock(mutex_);
    return fired_;
  }
  // Waits (generously) until `count` events have fired.
  bool WaitForFired(size_t count) {
    std::unique_lock lock(mutex_);
    // Returns false after 20 seconds if fewer than count ids arrived, so an ASSERT fails instead
    // of the test hanging.
    return changed_.wait_for(lock, std::chrono::seconds(20), [&] { return fired_.size() >= count; });
  }

 protected:
  void OnEvent(uint32_t id) override {
    // The callback runs before the id is recorded and outside mutex_. A callback that calls
    // AddEvent or Stop therefore holds no test lock, and WaitForFired(n) returning means the nth
    // callback has finished.
    if (onEvent_) onEvent_(*this, id);
    {
      std::lock_guard lock(mutex_);
      fired_.push_back(id);
    }
    // Notified after the lock is released, so a woken waiter can take mutex_ at once.
    changed_.notify_all();
  }

 private:
  std::function<void(RecordingScheduler&, uint32_t)> onEvent_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<uint32_t> fired_;
};

using Ids = std::vector<uint32_t>;

// The firing pass, driven by hand with the clock.

TEST(ScheduledEvents, FirstDueZeroFiresOnePeriodAfterAddingThenEveryPeriod) {
  SharedTestClock clock(kStart);
  RecordingScheduler s(&clock);
  // A first due time of 0 with period 3600 means one period after adding: kStart + 3600.
  s.AddEvent(1, 0, 3600);
  EXPECT_EQ(s.GetNextDueTime(), kStart + 3600);
  clock.Advance(3599);
  s.FireDueEvents();
  EXPECT_EQ(s.Fired(), Ids{});
  clock.Advance(1);
  s.FireDueEvents();
  EXPECT_EQ(s.Fired(), Ids{1});
  // A late firing counts the next period from the firing, not from the old due time.
  EXPECT_EQ(s.GetNextDueTime(), kStart + 7200);
  clock.Advance(3600 + 1000);
  s.FireDueEvents();
  EXPECT_EQ(s.Fired(), (Ids{1, 1}));
  // The second firing happens at kStart + 8200, so the next due time is 8200 + 3600 past kStart.
  EXPECT_EQ(s.GetNextDueTime(), kStart + 7200 + 1000 + 3600);
}

TEST(ScheduledEvents, PastOneShotFiresAtTheNextPassAndIsRemoved) {
  SharedTestClock clock(kStart);
  RecordingScheduler s(&clock);
  s.AddEvent(4, kStart - 100, 0);
  EXPECT_EQ(s.GetNextDueTime(), kStart - 100);
  s.FireDueEvents();
  // The second pass fires nothing because the one-shot was removed, and -1 reports an empty
  // schedule.
  s.FireDueEvents();
  EXPECT_EQ(s.Fired(), Ids{4});
  EXPECT_EQ(s.GetNextDueTime(), -1);
}

TEST(ScheduledEvents, EventsDueTogetherFireInIdOrderInOnePass) {
  SharedTestClock clock(kStart);
  RecordingScheduler s(&clock);
  s.AddEvent(9, kStart + 10, 0);
  s.AddEvent(2, kStart + 10, 60);
  s.AddEvent(5, kStart + 10, 0);
  s.AddEvent(7, kStart + 11, 0);
  clock.Advance(10);
  s.FireDueEvents();
  // Ids 2, 5 and 9 share a due time and fire sorted by id, not in the order added; 7 is due a
  // second later and stays.
  EXPECT_EQ(s.Fired(), (Ids{2, 5, 9}));
  EXPECT_EQ(s.GetNextDueTime(), kStart + 11);
}

TEST(ScheduledEvents, ReAddingReplacesTheTimes) {
  SharedTestClock clock(kStart);
  RecordingScheduler s(&clock);
  s.AddEvent(1, kStart + 100, 10);
  // The second AddEvent for id 1 replaces both the due time and the period, so nothing fires at
  // kStart + 100.
  s.AddEvent(1, kStart + 500, 0);
  EXPECT_EQ(s.GetNextDueTime(), kStart + 500);
  clock.Advance(100);
  s.FireDueEvents();
  EXPECT_EQ(s.Fired(), Ids{});
  clock.Advance(400);
  s.FireDueEvents();
  s.FireDueEvents();
  EXPECT_EQ(s.Fired(), Ids{1});  // now a one-shot
}

TEST(ScheduledEvents, OneShotThatReAddsItselfWhileFiringStays) {
  SharedTestClock clock(kStart);
  int retries = 0;
  RecordingScheduler s(&clock, [&](RecordingScheduler& self, uint32_t id) {
    // Re-adding its own id during the firing survives the removal of the one-shot; retries limits
    // this to a single re-add.
    if (retries++ < 1) self.AddEvent(id, clock.Now() + 300, 0);  // try again in five minutes
  });
  s.AddEvent(3, kStart, 0);
  s.FireDueEvents();
  EXPECT_EQ(s.GetNextDueTime(), kStart + 300);
  clock.Advance(300);
  s.FireDueEvents();
  EXPECT_EQ(s.Fired(), (Ids{3, 3}));
  EXPECT_EQ(s.GetNextDueTime(), -1);
}

TEST(ScheduledEvents, HugePeriodsHoldAtTheLatestTime) {
  SharedTestClock clock(kStart);
  RecordingScheduler s(&clock);
  // The period overflows any due time, so the next due time is clamped to the largest int64_t
  // instead of wrapping.
  s.AddEvent(1, 0, std::numeric_limits<uint64_t>::max());
  EXPECT_EQ(s.GetNextDueTime(), std::numeric_limits<int64_t>::max());
  // After firing at kStart, kStart plus a period beyond the int64_t maximum clamps the same way.
  s.AddEvent(2, kStart, std::numeric_limits<uint64_t>::max() / 2 + 5);
  s.FireDueEvents();
  EXPECT_EQ(s.Fired(), Ids{2});
  EXPECT_EQ(s.GetNextDueTime(), std::numeric_limits<int64_t>::max());
}

TEST(ScheduledEvents, PassCutShortByStopNeitherRefiresNorHidesTheOthers) {
  SharedTestClock clock(kStart);
  RecordingScheduler s(&clock, [](RecordingScheduler& self, uint32_t id) {
    // Stopping from inside the first callback ends the pass before event 2, which is also due.
    if (id == 1) self.Stop(false);
  });
  s.AddEvent(1, kStart, 0);
  s.AddEvent(2, kStart, 0);
  s.AddEvent(3, kStart + 50, 0);
  s.FireDueEvents();
  EXPECT_EQ(s.Fired(), Ids{1});
  // Event 1 has fired but was not cleaned up: it must not read as "never"
  // ahead of the others, nor fire again.
  EXPECT_EQ(s.GetNextDueTime(), kStart);
  // Start, Stop, Start shows the manager can be restarted; the running worker then fires event 2,
  // which is still due.
  s.Start();
  s.Stop(false);
  s.Start();
  ASSERT_TRUE(s.WaitForFired(2));
  clock.Advance(50);
  s.Wake();
  ASSERT_TRUE(s.WaitForFired(3));
  s.Stop(false);
  EXPECT_EQ(s.Fired(), (Ids{1, 2, 3}));
  EXPECT_EQ(s.GetNextDueTime(), -1);
}

// The worker thread.

TEST(ScheduledEventsWorker, IdleWorkerWakesForAnAddedEvent) {
  SharedTestClock clock(kStart);
  RecordingScheduler s(&clock);
  s.Start();
  s.AddEvent(8, kStart, 0);
  // Wake makes the idle worker look at the schedule again after the event is added.
  s.Wake();
  ASSERT_TRUE(s.WaitForFired(1));
  EXPECT_EQ(s.Fired(), Ids{8});
}

TEST(ScheduledEventsWorker, WaitingWorkerFiresWhenTheTimeHasComeAndAgainEachPeriod) {
  SharedTestClock clock(kStart);
  RecordingScheduler s(&clock);
  s.AddEvent(1, 0, 3600);
  s.AddEvent(2, 0, std::numeric_limits<uint64_t>::max());  // a wait beyond any timeout
  s.Start();
  // Both events start with due time 0, so event 1 becomes due at kStart + 3600 and event 2 never
  // within the test.
  clock.Advance(3600);
  s.Wake();
  ASSERT_TRUE(s.WaitForFired(1));
  clock.Advance(3600);
  s.Wake();
  ASSERT_TRUE(s.WaitForFired(2));
  EXPECT_EQ(s.Fired(), (Ids{1, 1}));
}

TEST(ScheduledEventsWorker, EventMayAddEventsWhileTheWorkerRuns) {
  SharedTestClock clock(kStart);
  RecordingScheduler s(&clock, [](RecordingScheduler& self, uint32_t id) {
    // Each callback adds the next id as a one-shot due at time 0, already past, so the chain from
    // 1 to 4 runs without any clock move.
    if (id < 4) self.AddEvent(id + 1, 0, 0);
  });
  s.AddEvent(1, kStart, 0);
  s.Start();
  ASSERT_TRUE(s.WaitForFired(4));
  EXPECT_EQ(s.Fired(), (Ids{1, 2, 3, 4}));
}

TEST(ScheduledEventsWorker, StopWithDeleteOnExitLetsTheWorkerDeleteTheManager) {
  struct Deleted {
    std::mutex mutex;
    std::condition_variable cv;
    bool done = false;
  } deleted;
  class Owned : public RecordingScheduler {
   public:
    Owned(platform::Clock* clock, Deleted& d) : RecordingScheduler(clock), d_(d) {}
    ~Owned() override {
      std::lock_guard lock(d_.mutex);
      d_.done = true;
      d_.cv.notify_all();
    }

   private:
    Deleted& d_;
  };
  SharedTestClock clock(kStart);
  // Allocated with new and never deleted by the test: Stop(true) hands the deletion to the
  // manager.
  auto* owned = new Owned(&clock, deleted);
  owned->AddEvent(1, kStart, 0);
  owned->Start();
  ASSERT_TRUE(owned->WaitForFired(1));
  // With the worker running, the deletion happens on the worker's side, so the test waits for the
  // destructor's signal.
  owned->Stop(true);
  std::unique_lock lock(deleted.mutex);
  EXPECT_TRUE(deleted.cv.wait_for(lock, std::chrono::seconds(20), [&] { return deleted.done; }));
  lock.unlock();
  // Without a worker the manager goes at once.
  Deleted never;
  (new Owned(&clock, never))->Stop(true);
  // done is already true when Stop(true) returns, with no waiting.
  EXPECT_TRUE(never.done);
}

}  // namespace
