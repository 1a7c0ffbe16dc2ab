#include "platform/core/leak_check_pause.h"

#if defined(__SANITIZE_ADDRESS__)
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>

// The allocator's free hook (the runtime's interface; GCC ships no header for it).
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*mallocHook)(const volatile void*, size_t),
                                                        void (*freeHook)(const volatile void*));
#endif

namespace platform {

#if defined(__SANITIZE_ADDRESS__)

namespace {

// The check's own status for a run that leaked (LSAN_OPTIONS exitcode).
constexpr int kLeaksFound = 23;

// Few blocks are watched at once (each only while our code reads it): a fixed
// table the free hook reads without a lock or an allocation. A slot holds the
// block's address, with a mark in its low bits (the allocator aligns blocks to
// 8 bytes at least): none while its scope uses it, kFreed once freed there
// (the slot is the scope's until it ends, so no other watch takes it and an
// address the allocator gives again meanwhile is never mistaken for it), kDue
// once its scope ended without freeing it.
constexpr uintptr_t kFreed = 1, kDue = 2, kMarks = kFreed | kDue;
constexpr size_t kSlots = 64;
std::atomic<uintptr_t> g_watched[kSlots];
const char* g_what[kSlots];
std::atomic<size_t> g_watching{0};
std::atomic<bool> g_failed{false};

constexpr size_t kMaxChecks = 8;
std::atomic<ExitCheck> g_checks[kMaxChecks];

void WriteText(const char* text) {
  for (size_t size = std::strlen(text); size > 0;) {
    const ssize_t n = ::write(STDERR_FILENO, text, size);
    if (n <= 0) return;
    text += n;
    size -= size_t(n);
  }
}

// The runtime takes the hooks only in pairs.
void OnMalloc(const volatile void*, size_t) {}

void OnFree(const volatile void* block) {
  if (g_watching.load(std::memory_order_acquire) == 0 || !block) return;
  const uintptr_t address = reinterpret_cast<uintptr_t>(const_cast<const void*>(block));
  for (auto& slot : g_watched) {
    uintptr_t expected = address;
    if (slot.compare_exchange_strong(expected, address | kFreed)) return;
    // Freed after its scope ended: late, but freed.
    expected = address | kDue;
    if (slot.compare_exchange_strong(expected, 0)) {
      g_watching.fetch_sub(1);
      return;
    }
  }
}

void NameWatched(size_t i) {
  WriteText("leak check: ");
  WriteText(g_what[i]);
  WriteText(" was never freed\n");
}

// Each exit check's line; true when one found something.
bool RunExitChecks() {
  bool found = false;
  for (auto& entry : g_checks) {
    const ExitCheck check = entry.load();
    if (!check) continue;
    char line[512];
    line[0] = '\0';
    if (!check(line, sizeof line)) continue;
    line[sizeof line - 1] = '\0';
    WriteText(line);
    found = true;
  }
  return found;
}

// Runs before the check's own end-of-process check (registered later, so
// called sooner): the check runs first here, so its reports are kept, and a
// run that left something unseen then ends with its status.
void AtExit() {
  for (size_t i = 0; i < kSlots; ++i) {
    const uintptr_t value = g_watched[i].load();
    if (value == 0 || (value & kFreed)) continue;
    NameWatched(i);
    g_failed = true;
  }
  if (RunExitChecks()) g_failed = true;
  if (!g_failed.load()) return;
  __lsan_do_leak_check();
  ::_exit(kLeaksFound);
}

void ArmOnce() {
  static std::once_flag once;
  std::call_once(once, [] {
    __sanitizer_install_malloc_and_free_hooks(OnMalloc, OnFree);
    std::atexit(AtExit);
  });
}

}  // namespace

BlockWatch WatchUntilFreed(const void* block, const char* what) {
  if (!block) return BlockWatch(-1, nullptr);
  ArmOnce();
  const uintptr_t address = reinterpret_cast<uintptr_t>(block);
  for (size_t i = 0; i < kSlots; ++i) {
    uintptr_t empty = 0;
    if (g_watched[i].compare_exchange_strong(empty, address)) {
      g_what[i] = what;
      g_watching.fetch_add(1, std::memory_order_release);
      return BlockWatch(int(i), block);
    }
  }
  // More blocks held at once than our code ever holds: some were never freed.
  static std::atomic<bool> told{false};
  if (!told.exchange(true)) ReportUnseenLeak("leak check: too many blocks watched at once (some are never freed)\n");
  return BlockWatch(-1, nullptr);
}

BlockWatch::~BlockWatch() {
  if (slot_ < 0) return;
  auto& slot = g_watched[slot_];
  const uintptr_t address = reinterpret_cast<uintptr_t>(block_);
  // Freed in the scope, or not (then due); the free may come between the tries.
  for (uintptr_t value = slot.load(); value == address || value == (address | kFreed);) {
    const uintptr_t next = value == address ? address | kDue : 0;
    if (!slot.compare_exchange_strong(value, next)) continue;
    if (next == 0) g_watching.fetch_sub(1);
    return;
  }
}

size_t WatchedBlocksNotFreed() {
  size_t count = 0;
  for (const auto& slot : g_watched) {
    const uintptr_t value = slot.load();
    count += value != 0 && !(value & kFreed);
  }
  return count;
}

void ReportUnseenLeak(const char* line) {
  ArmOnce();
  WriteText(line);
  g_failed = true;
}

void AddExitCheck(ExitCheck check) {
  ArmOnce();
  for (auto& entry : g_checks) {
    ExitCheck empty = nullptr;
    if (entry.load() == check || entry.compare_exchange_strong(empty, check)) return;
  }
}

bool UnseenLeaksAtQuickExit() {
  bool failed = g_failed.load();
  for (size_t i = 0; i < kSlots; ++i) {
    if ((g_watched[i].load() & kMarks) != kDue) continue;
    NameWatched(i);
    failed = true;
  }
  return RunExitChecks() || failed;
}

#else

BlockWatch WatchUntilFreed(const void*, const char*) { return BlockWatch(-1, nullptr); }
BlockWatch::~BlockWatch() { static_cast<void>(slot_), static_cast<void>(block_); }
size_t WatchedBlocksNotFreed() { return 0; }
void ReportUnseenLeak(const char*) {}
void AddExitCheck(ExitCheck) {}
bool UnseenLeaksAtQuickExit() { return false; }

#endif

}  // namespace platform
