// A live, cancellable progress window for a long operation that runs on the
// main thread without pumping messages (the studio's test movie run). The busy
// thread only writes into a small shared state under a lock; a worker thread
// polls that state every 100 ms, drives the window, and reports the user's
// Cancel back through the same state.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "platform/core/hresult.h"

namespace nsTolvar {

// The window the worker drives; every call comes from the worker thread.
class ProgressWindow {
 public:
  virtual ~ProgressWindow() = default;
  virtual void SetTitle(const std::u16string& title) = 0;
  virtual void SetCancelMessage(const std::u16string& message) = 0;
  // line is 1, 2 or 3; a compact line is shortened in the middle like a path.
  virtual void SetLine(int line, const std::u16string& text, bool compactPath) = 0;
  virtual void Show() = 0;
  virtual void SetProgress64(uint64_t completed, uint64_t total) = 0;
  // Restarts the time estimate.
  virtual void ResetTimer() = 0;
  virtual bool HasUserCancelled() = 0;
  // Removes the window.
  virtual void Hide() = 0;
};

// Makes the window for a worker, on the worker thread; null when no window can
// be shown (the job then runs without one and cannot be cancelled).
using ProgressWindowFactory = std::function<std::unique_ptr<ProgressWindow>()>;

// The progress window program, prismadel-progress (progress_helper_window.cpp).
std::unique_ptr<ProgressWindow> CreateHelperProgressWindow();

// Shared by the caller and the worker; reference-counted and freed by whichever
// side drops the last reference. Created with new (count 1, the caller's).
class ProgressDialogState {
 public:
  ProgressDialogState();
  ProgressDialogState(const ProgressDialogState&) = delete;
  ProgressDialogState& operator=(const ProgressDialogState&) = delete;

  // line 1, 2 or 3 (else TYPE_E_OUTOFBOUNDS, nothing changes); null empties it.
  HRESULT SetLine(uint8_t line, const char16_t* text, bool compactPath);
  HRESULT SetProgress(uint64_t completed, uint64_t total);

  int AddRef();
  // Deletes the state when the count reaches 0.
  int Release();

  // The worker's side: copy out and clear the matching changed flag; true when
  // something had changed since the last take.
  bool TakeProgress(uint64_t& completed, uint64_t& total);
  bool TakeLines(std::u16string& l1, bool& c1, std::u16string& l2, bool& c2, std::u16string& l3, bool& c3);

  // Set by Start before the worker runs; read by the worker.
  void SetStartTexts(uintptr_t owner, const char16_t* title, std::u16string cancelMessage);
  void GetStartTexts(std::u16string& title, std::u16string& cancelMessage);

  std::atomic<bool> stopRequested{false};  // set by the caller's Close
  std::atomic<bool> cancelled{false};      // set by the worker when the user cancels

  // The caller's Close: sets stopRequested and wakes the worker at once.
  void RequestStop();
  // The worker between polls: waits `interval` or until a stop is requested.
  void WaitForStop(std::chrono::milliseconds interval);
  // The worker, once its window is gone (or none was made).
  void MarkWindowGone();
  // True once the window is gone, waiting up to `limit` for it.
  bool WaitWindowGone(std::chrono::milliseconds limit);

 private:
  ~ProgressDialogState() = default;

  std::mutex lock_;
  std::condition_variable changed_;
  bool windowGone_ = false;
  uintptr_t owner_ = 0;  // the caller's window; kept, the window is not parented
  std::u16string title_;
  std::u16string cancelMessage_;
  int refCount_ = 1;
  bool progressChanged_ = false;
  uint64_t completed_ = 0;
  uint64_t total_ = 0;
  bool linesChanged_ = false;
  std::u16string lines_[3];
  bool compact_[3] = {false, false, false};
};

// The caller's handle: the state (holding the caller's reference) and whether
// a worker was started.
class ProgressDialogWorker {
 public:
  // Takes over the caller's reference to `state` (null: every call reports
  // E_ABORT or cancelled). `factory` makes the window on the worker thread.
  explicit ProgressDialogWorker(ProgressDialogState* state,
                                ProgressWindowFactory factory = CreateHelperProgressWindow);
  ProgressDialogWorker(const ProgressDialogWorker&) = delete;
  ProgressDialogWorker& operator=(const ProgressDialogWorker&) = delete;
  ~ProgressDialogWorker() { Close(); }

  // Stores the title (when given), the owner and the cancel message
  // "Canceling", then starts the worker. S_OK also when no worker could be
  // started (no window appears then); E_ABORT without a state.
  HRESULT Start(const char16_t* title, uintptr_t owner);
  HRESULT SetProgress(uint64_t completed, uint64_t total);
  // True once the user pressed Cancel, and always without a state.
  bool IsCancelled() const;
  // Asks the worker to remove the window and drops the caller's reference.
  // Does not wait for the worker.
  void Close();
  // Close, returning once the window is off the screen (at most `limit`), so
  // that what the caller shows next is not drawn over it.
  void CloseAndWaitForWindow(std::chrono::milliseconds limit);

  ProgressDialogState* State() const { return state_; }

 private:
  ProgressDialogState* state_;
  ProgressWindowFactory factory_;
  bool started_ = false;
};

}  // namespace nsTolvar
