// Posting messages from worker threads to the thread that owns a window.
// A worker holds a PostHandle; the owner Clear()s it before it goes away, after
// which posts are dropped instead of reaching a destroyed window.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>

namespace platform {

inline constexpr uint32_t WM_APP = 0x8000;

class PostTarget {
 public:
  virtual ~PostTarget() = default;
  // Queues the message for the owner's thread; never waits for it to be handled.
  virtual void Post(uint32_t msg, uintptr_t wParam, intptr_t lParam) = 0;
};

class PostHandle {
 public:
  explicit PostHandle(PostTarget* target = nullptr) : target_(target) {}

  // False when the handle has been cleared (nothing was posted).
  bool Post(uint32_t msg, uintptr_t wParam = 0, intptr_t lParam = 0) {
    std::lock_guard lock(mutex_);
    if (!target_) return false;
    target_->Post(msg, wParam, lParam);
    return true;
  }
  void Clear() { Reset(nullptr); }
  void Reset(PostTarget* target) {
    std::lock_guard lock(mutex_);
    target_ = target;
  }

 private:
  mutable std::mutex mutex_;
  PostTarget* target_;
};

// A thread-safe message queue, for tests and for owners without a window.
class QueuePostTarget : public PostTarget {
 public:
  struct Message {
    uint32_t msg;
    uintptr_t wParam;
    intptr_t lParam;
  };

  void Post(uint32_t msg, uintptr_t wParam, intptr_t lParam) override {
    {
      std::lock_guard lock(mutex_);
      queue_.push_back({msg, wParam, lParam});
    }
    cv_.notify_all();
  }
  // Waits up to `timeoutMs` for a message; false when none came.
  bool Wait(Message& out, int timeoutMs) {
    std::unique_lock lock(mutex_);
    if (!cv_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return !queue_.empty(); })) return false;
    out = queue_.front();
    queue_.pop_front();
    return true;
  }
  size_t Size() const {
    std::lock_guard lock(mutex_);
    return queue_.size();
  }

 private:
  mutable std::mutex mutex_;
  std::condition_variable cv_;
  std::deque<Message> queue_;
};

}  // namespace platform
