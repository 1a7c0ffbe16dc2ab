#include "platform/core/leak_check_pause.h"

#if defined(__SANITIZE_ADDRESS__)
#include <unistd.h>

#include <atomic>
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
// table the free hook reads without a lock or an allocation.
constexpr size_t kSlots = 64;
std::atomic<const void*> g_watched[kSlots];
const char* g_what[kSlots];
std::atomic<size_t> g_watching{0};
std::atomic<bool> g_failed{false};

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
  for (auto& slot : g_watched) {
    const void* expected = const_cast<const void*>(block);
    if (slot.compare_exchange_strong(expected, nullptr)) {
      g_watching.fetch_sub(1);
      return;
    }
  }
}

// Runs before the check's own end-of-process check (registered later, so
// called sooner): the check runs first here, so its reports are kept, and a
// run that left something unseen then ends with its status.
void AtExit() {
  for (size_t i = 0; i < kSlots; ++i) {
    if (!g_watched[i].load()) continue;
    WriteText("leak check: ");
    WriteText(g_what[i]);
    WriteText(" was never freed\n");
    g_failed = true;
  }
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

void WatchUntilFreed(const void* block, const char* what) {
  if (!block) return;
  ArmOnce();
  for (size_t i = 0; i < kSlots; ++i) {
    const void* empty = nullptr;
    if (g_watched[i].compare_exchange_strong(empty, block)) {
      g_what[i] = what;
      g_watching.fetch_add(1, std::memory_order_release);
      return;
    }
  }
  // More blocks held at once than our code ever holds: some were never freed.
  static std::atomic<bool> told{false};
  if (!told.exchange(true)) ReportUnseenLeak("leak check: too many blocks watched at once (some are never freed)\n");
}

size_t WatchedBlocksNotFreed() { return g_watching.load(); }

void ReportUnseenLeak(const char* line) {
  ArmOnce();
  WriteText(line);
  g_failed = true;
}

#else

void WatchUntilFreed(const void*, const char*) {}
size_t WatchedBlocksNotFreed() { return 0; }
void ReportUnseenLeak(const char*) {}

#endif

}  // namespace platform
