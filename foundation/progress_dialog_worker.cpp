// The progress state, the caller's handle and the worker thread.
#include "foundation/progress_dialog_worker.h"

#include <chrono>
#include <system_error>
#include <thread>
#include <utility>

namespace nsTolvar {
namespace {

// This is how long the worker waits between polls of the window and of the state; RequestStop
// wakes it sooner.
constexpr auto kPollInterval = std::chrono::milliseconds(100);

void ForwardLines(ProgressDialogState& state, ProgressWindow& window, bool always) {
  std::u16string l[3];
  bool c[3];
  if (!state.TakeLines(l[0], c[0], l[1], c[1], l[2], c[2]) && !always) return;
  for (int i = 0; i < 3; ++i) window.SetLine(i + 1, l[i], c[i]);
}

void ForwardProgress(ProgressDialogState& state, ProgressWindow& window, bool always) {
  uint64_t completed = 0, total = 0;
  // TakeProgress is evaluated before `always`, so a forced send also clears the changed flag.
  if (state.TakeProgress(completed, total) || always) window.SetProgress64(completed, total);
}

// Owns one reference to `state`, taken by Start before this thread existed,
// and drops it on every way out, before the window goes.
void RunWorker(ProgressDialogState* state, ProgressWindowFactory factory) {
  std::unique_ptr<ProgressWindow> window;
  struct Reference {
    ProgressDialogState* state;
    ~Reference() {
      state->MarkWindowGone();
      state->Release();
    }
  } reference{state};
  try {
    window = factory ? factory() : nullptr;
    // With no factory or no window, the Reference still marks the window gone and drops the state,
    // so a caller waiting in WaitWindowGone returns at once.
    if (!window) return;
    std::u16string title, cancelMessage;
    state->GetStartTexts(title, cancelMessage);
    window->SetTitle(title);
    window->SetCancelMessage(cancelMessage);
    // The first forwards send values even when they are unchanged, so the window starts out
    // showing the current state.
    ForwardLines(*state, *window, true);
    window->Show();
    ForwardProgress(*state, *window, true);
    window->ResetTimer();

    // After Cancel the window keeps showing the cancel message until the
    // caller has seen IsCancelled and closes.
    while (!state->stopRequested) {
      // Cancellation only goes one way: once it is set, it stays set and the window is no longer
      // asked.
      if (!state->cancelled && window->HasUserCancelled()) state->cancelled = true;
      ForwardProgress(*state, *window, false);
      ForwardLines(*state, *window, false);
      // Each wait lasts up to kPollInterval and returns at once after RequestStop, so a stop is
      // seen within about one interval.
      state->WaitForStop(kPollInterval);
    }
    window->Hide();
  } catch (...) {
    // A window that fails leaves the job running without it.
    window.reset();
  }
}

}  // namespace

ProgressDialogState::ProgressDialogState() = default;

HRESULT ProgressDialogState::SetLine(uint8_t line, const char16_t* text, bool compactPath) {
  // Lines are numbered 1 to 3 and stored at index line - 1.
  if (line < 1 || line > 3) return TYPE_E_OUTOFBOUNDS;
  return HrGuard(
      [&] {
        // The copy is made before locking, so any allocation happens outside the lock; a null text
        // stores an empty line.
        std::u16string value = text ? std::u16string(text) : std::u16string();
        std::lock_guard lock(lock_);
        lines_[line - 1] = std::move(value);
        compact_[line - 1] = compactPath;
        linesChanged_ = true;
      },
      E_FAIL);
}

HRESULT ProgressDialogState::SetProgress(uint64_t completed, uint64_t total) {
  std::lock_guard lock(lock_);
  completed_ = completed;
  total_ = total;
  progressChanged_ = true;
  return S_OK;
}

int ProgressDialogState::AddRef() {
  std::lock_guard lock(lock_);
  return ++refCount_;
}

int ProgressDialogState::Release() {
  int count;
  {
    std::lock_guard lock(lock_);
    count = --refCount_;
  }
  // The lock is released before delete, because the mutex is a member of the object being deleted.
  if (count == 0) delete this;
  return count;
}

bool ProgressDialogState::TakeProgress(uint64_t& completed, uint64_t& total) {
  std::lock_guard lock(lock_);
  completed = completed_;
  total = total_;
  // exchange reads and clears the flag in one locked step, so each change is reported once.
  return std::exchange(progressChanged_, false);
}

bool ProgressDialogState::TakeLines(std::u16string& l1, bool& c1, std::u16string& l2, bool& c2, std::u16string& l3,
                                    bool& c3) {
  std::lock_guard lock(lock_);
  l1 = lines_[0];
  l2 = lines_[1];
  l3 = lines_[2];
  c1 = compact_[0];
  c2 = compact_[1];
  c3 = compact_[2];
  return std::exchange(linesChanged_, false);
}

void ProgressDialogState::SetStartTexts(uintptr_t owner, const char16_t* title, std::u16string cancelMessage) {
  std::u16string newTitle = title ? std::u16string(title) : std::u16string();
  std::lock_guard lock(lock_);
  owner_ = owner;
  // A null title keeps the earlier title, while the cancel message is replaced on every call.
  if (title) title_ = std::move(newTitle);
  cancelMessage_ = std::move(cancelMessage);
}

void ProgressDialogState::GetStartTexts(std::u16string& title, std::u16string& cancelMessage) {
  std::lock_guard lock(lock_);
  title = title_;
  cancelMessage = cancelMessage_;
}

void ProgressDialogState::RequestStop() {
  {
    std::lock_guard lock(lock_);
    stopRequested = true;
  }
  changed_.notify_all();
}

void ProgressDialogState::WaitForStop(std::chrono::milliseconds interval) {
  std::unique_lock lock(lock_);
  // The predicate covers spurious wakeups and also a RequestStop made before the wait began.
  changed_.wait_for(lock, interval, [this] { return stopRequested.load(); });
}

void ProgressDialogState::MarkWindowGone() {
  {
    std::lock_guard lock(lock_);
    windowGone_ = true;
  }
  changed_.notify_all();
}

bool ProgressDialogState::WaitWindowGone(std::chrono::milliseconds limit) {
  std::unique_lock lock(lock_);
  // True once the window is gone; false when the limit passes first.
  return changed_.wait_for(lock, limit, [this] { return windowGone_; });
}

ProgressDialogWorker::ProgressDialogWorker(ProgressDialogState* state, ProgressWindowFactory factory)
    : state_(state), factory_(std::move(factory)) {}

HRESULT ProgressDialogWorker::Start(const char16_t* title, uintptr_t owner) {
  // state_ is null after Close, so later calls return E_ABORT.
  if (!state_) return E_ABORT;
  return HrGuard(
      [&] {
        // The texts are set on every call, repeated calls included, but the worker reads them only
        // once, through GetStartTexts as it starts.
        state_->SetStartTexts(owner, title, u"Canceling");
        // One window per handle: a second Start leaves the running worker alone.
        if (started_) return;
        // The worker's reference exists before the worker does, so an early
        // Close can never free the state under it.
        state_->AddRef();
        try {
          // The thread is detached and never joined. The reference count, not the life of the
          // thread, decides when the state is freed.
          std::thread(RunWorker, state_, factory_).detach();
          started_ = true;
        } catch (const std::system_error&) {
          state_->Release();
        } catch (...) {
          state_->Release();
          throw;
        }
      },
      E_UNEXPECTED);
}

HRESULT ProgressDialogWorker::SetProgress(uint64_t completed, uint64_t total) {
  if (!state_) return E_ABORT;
  return state_->SetProgress(completed, total);
}

// A missing state counts as cancelled, so a loop that polls this method ends.
bool ProgressDialogWorker::IsCancelled() const { return !state_ || state_->cancelled; }

void ProgressDialogWorker::Close() {
  if (!state_) return;
  // The worker still holds its own reference, so the state outlives this Release until the worker
  // has hidden the window.
  state_->RequestStop();
  state_->Release();
  state_ = nullptr;
  started_ = false;
}

void ProgressDialogWorker::CloseAndWaitForWindow(std::chrono::milliseconds limit) {
  if (!state_) return;
  state_->RequestStop();
  // The caller's reference keeps the state alive while it waits.
  if (started_) state_->WaitWindowGone(limit);
  Close();
}

}  // namespace nsTolvar
