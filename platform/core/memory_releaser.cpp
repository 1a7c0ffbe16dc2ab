#include "platform/core/memory_releaser.h"

#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <new>

namespace platform {

namespace {

constexpr size_t kStackSize = 64 * 1024;

// What the releaser needs, kept at the foot of its stack (which is never given
// back: it goes with the memory the releaser frees).
struct Start {
  int pidfd = -1;
  char name[16] = {};
};

#if defined(__x86_64__) || defined(__aarch64__)
constexpr bool kCanRelease = true;

// The releaser runs in the memory and with the thread-local storage of the
// thread that started it: it may not set errno, allocate or lock, so it makes
// its system calls by hand.
[[gnu::always_inline]] inline long RawCall(long number, long a = 0, long b = 0, long c = 0, long d = 0,
                                           long e = 0) {
#if defined(__x86_64__)
  long result;
  register long r10 asm("r10") = d;
  register long r8 asm("r8") = e;
  asm volatile("syscall"
               : "=a"(result)
               : "a"(number), "D"(a), "S"(b), "d"(c), "r"(r10), "r"(r8)
               : "rcx", "r11", "memory");
  return result;
#else
  register long x8 asm("x8") = number;
  register long x0 asm("x0") = a;
  register long x1 asm("x1") = b;
  register long x2 asm("x2") = c;
  register long x3 asm("x3") = d;
  register long x4 asm("x4") = e;
  asm volatile("svc 0" : "+r"(x0) : "r"(x8), "r"(x1), "r"(x2), "r"(x3), "r"(x4) : "memory");
  return x0;
#endif
}

__attribute__((no_sanitize("address", "thread", "undefined"), no_stack_protector)) int ReleaserMain(void* arg) {
  const Start* start = static_cast<const Start*>(arg);
  const int pidfd = start->pidfd;
  RawCall(SYS_prctl, PR_SET_NAME, long(start->name));
  // None of the process's files: a pipe, a lock or a connection ends when the
  // process does, not when its memory is freed.
  if ((pidfd > 0 && RawCall(SYS_close_range, 0, pidfd - 1, 0) != 0) ||
      RawCall(SYS_close_range, pidfd + 1, long(~0u), 0) != 0) {
    RawCall(SYS_exit, 0);
  }
  // The process's descriptor is readable once every one of its threads has
  // ended, and so no longer uses the memory.
  pollfd watch{pidfd, POLLIN, 0};
  for (;;) {
    const long ready = RawCall(SYS_ppoll, long(&watch), 1, 0, 0, 8);
    if (ready != -EINTR) break;
  }
  RawCall(SYS_exit, 0);
  return 0;
}
#else
constexpr bool kCanRelease = false;
int ReleaserMain(void*) { return 0; }
#endif

}  // namespace

pid_t StartMemoryReleaser(const char* name) {
  if (!kCanRelease) return -1;
  // Valgrind runs no process that shares memory with another.
  if (const char* preload = std::getenv("LD_PRELOAD"); preload && std::strstr(preload, "vgpreload")) return -1;
  const int pidfd = static_cast<int>(::syscall(SYS_pidfd_open, ::getpid(), 0));
  if (pidfd < 0) return -1;
  void* stack = ::mmap(nullptr, kStackSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_STACK, -1, 0);
  if (stack == MAP_FAILED) {
    ::close(pidfd);
    return -1;
  }
  Start* start = new (stack) Start;
  start->pidfd = pidfd;
  std::strncpy(start->name, name, sizeof start->name - 1);
  // The releaser starts with every signal blocked, the C library's own too:
  // only SIGKILL ends it early. Its priority is this thread's.
  unsigned long all = ~0ul, old = 0;
  ::syscall(SYS_rt_sigprocmask, SIG_SETMASK, &all, &old, sizeof all);
  const pid_t pid = ::clone(ReleaserMain, static_cast<char*>(stack) + kStackSize, CLONE_VM | SIGCHLD, start);
  ::syscall(SYS_rt_sigprocmask, SIG_SETMASK, &old, nullptr, sizeof old);
  ::close(pidfd);
  if (pid < 0) ::munmap(stack, kStackSize);
  return pid < 0 ? -1 : pid;
}

}  // namespace platform
