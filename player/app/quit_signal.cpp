#include "player/app/quit_signal.h"

#include <dirent.h>
#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <ucontext.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <iterator>
#include <thread>
#include <utility>

#include "platform/core/leak_check_pause.h"
#include "platform/core/quit_hold.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace player::app {

std::atomic<bool> g_terminate{false};

namespace {

// The plan in fixed buffers: the way out may start on any thread while another
// holds a lock of the C library, so it neither allocates nor locks.
struct Fixed {
  int exitCode = 0;
  bool traceEnd = false;
  char message[1024] = {};
  char logPath[4096] = {};
  char logLine[1024] = {};
  char lostDisplayLogLine[1024] = {};
  char removeFile[4096] = {};
};
Fixed g_plan;
std::atomic<uint64_t> g_frames{0};

void Copy(char* to, size_t size, const std::string& from) {
  const size_t n = from.size() < size ? from.size() : size - 1;
  std::memcpy(to, from.data(), n);
  to[n] = '\0';
}

void WriteAll(int fd, const char* text, size_t size) {
  while (size > 0) {
    const ssize_t n = ::write(fd, text, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    text += n;
    size -= size_t(n);
  }
}

void WriteText(int fd, const char* text) { WriteAll(fd, text, std::strlen(text)); }

// Decimal digits by hand: printf is not async-signal-safe.
char* FormatNumber(uint64_t value, char* end) {
  *--end = '\0';
  do {
    *--end = char('0' + value % 10);
    value /= 10;
  } while (value != 0);
  return end;
}

// SIGHUP (the terminal or the ssh session closed) quits as SIGTERM does,
// unless the player was started with it ignored (nohup).
sigset_t g_quitSignals;

const sigset_t& QuitSignals() { return g_quitSignals; }

void ChooseQuitSignals() {
  sigemptyset(&g_quitSignals);
  sigaddset(&g_quitSignals, SIGTERM);
  sigaddset(&g_quitSignals, SIGINT);
  struct sigaction hangUp {};
  if (::sigaction(SIGHUP, nullptr, &hangUp) != 0 || hangUp.sa_handler != SIG_IGN) sigaddset(&g_quitSignals, SIGHUP);
}

// The signal that stops a thread where it stands on the way out.
int g_stopSignal = 0;
// The signal that hands a lost display's way out to the watch thread.
int g_handOverSignal = 0;
std::atomic<pid_t> g_watchThread{0};
std::atomic<int> g_childrenEnd{0};
pid_t g_forkingProcess = 0;

void StandStill(int) {
  sigset_t all;
  sigfillset(&all);
  for (;;) sigsuspend(&all);
}

// Stops every thread of the process but the caller's: each one leaves only
// into a handler that never returns, before it runs another instruction of its
// own. Threads that block every signal (the GL driver's) draw only and touch no
// connection. A thread started meanwhile is found by the next pass; one whose
// starter has its stop pending cannot be started.
void StopOtherThreads() {
  if (g_stopSignal <= 0) return;
  struct sigaction stand {};
  stand.sa_handler = StandStill;
  sigfillset(&stand.sa_mask);
  if (::sigaction(g_stopSignal, &stand, nullptr) != 0) return;
  const pid_t process = ::getpid(), self = ::gettid();
  pid_t stopped[1024];
  size_t count = 0;
  for (int pass = 0; pass < 16; ++pass) {
    const int dir = ::open("/proc/self/task", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0) return;
    bool found = false;
    alignas(dirent64) char buffer[4096];
    for (ssize_t n; (n = ::getdents64(dir, buffer, sizeof buffer)) > 0;) {
      for (ssize_t at = 0; at < n;) {
        const auto* entry = reinterpret_cast<const dirent64*>(buffer + at);
        at += entry->d_reclen;
        pid_t tid = 0;
        const char* c = entry->d_name;
        for (; *c >= '0' && *c <= '9'; ++c) tid = tid * 10 + (*c - '0');
        if (*c || tid <= 0 || tid == self) continue;
        bool known = false;
        for (size_t i = 0; i < count && !known; ++i) known = stopped[i] == tid;
        if (known) continue;
        if (count < std::size(stopped)) stopped[count++] = tid;
        ::syscall(SYS_tgkill, process, tid, g_stopSignal);
        found = true;
      }
    }
    ::close(dir);
    if (!found) return;
  }
}

// The quit signals are blocked in every thread and taken here, on a thread
// that sleeps until one comes and keeps normal priority. However many come,
// and from wherever, they only ask the one way out; the drawing threads, at
// idle priority, never run a handler of their own.
void WatchQuitSignals() {
  pthread_setname_np(pthread_self(), "orvanta-quit");
  AskForShortSlices();
  sigset_t taken = QuitSignals();
  sigaddset(&taken, g_handOverSignal);
  pthread_sigmask(SIG_BLOCK, &taken, nullptr);
  g_watchThread.store(::gettid());
  g_watchThread.notify_all();
  for (;;) {
    siginfo_t info;
    const int signal = ::sigwaitinfo(&taken, &info);
    if (signal < 0) continue;
    // A display that went away is no quit asked: the way out says the loss.
    if (signal == g_handOverSignal) {
      platform::TakeHandedOverWayOut();
      continue;
    }
    g_terminate.store(true);
    platform::LeaveWhenFree();
  }
}

// A lost display is found by whichever thread next talks to it, at idle
// priority once the drawing is; the way out (the sanitizer build's leak check,
// and the tracer it starts, which takes its thread's priority) then runs here.
bool HandOverWayOut() {
  const pid_t watch = g_watchThread.load();
  if (watch <= 0 || watch == ::gettid()) return false;
  return ::syscall(SYS_tgkill, ::getpid(), watch, g_handOverSignal) == 0;
}

// A thread that unblocked the signals itself (a library's) passes one it is
// given on to the process, blocked in that thread from then on, so that the
// watch takes it: neither the system's default end nor a way out of its own.
void PassOn(int signal, siginfo_t*, void* context) {
  const int savedErrno = errno;
  auto* interrupted = static_cast<ucontext_t*>(context);
  sigorset(&interrupted->uc_sigmask, &interrupted->uc_sigmask, &QuitSignals());
  ::kill(::getpid(), signal);
  errno = savedErrno;
}

void RememberParent() { g_forkingProcess = ::getpid(); }

// A child forked by a library (the toolkit shows its message boxes from one)
// is not the player: it takes the signals as any program does, never runs the
// player's way out, and while a message box shows it ends with the player.
void ResetForkedChild() {
  struct sigaction byDefault {};
  byDefault.sa_handler = SIG_DFL;
  if (g_stopSignal > 0) ::sigaction(g_stopSignal, &byDefault, nullptr);
  for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
    if (sigismember(&QuitSignals(), signal) == 1) ::sigaction(signal, &byDefault, nullptr);
  }
  platform::SetQuitWayOut(nullptr);
  platform::SetWayOutHandOver(nullptr);
  pthread_sigmask(SIG_UNBLOCK, &QuitSignals(), nullptr);
  if (g_childrenEnd.load() > 0) {
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (::getppid() != g_forkingProcess) ::_exit(1);
  }
}

void WayOut() {
#if defined(__SANITIZE_ADDRESS__)
  // The leak check a sanitizer build runs at exit never runs after _exit, so
  // the way out runs it, before it stops the other threads: the check stops
  // them itself once it holds the locks they take (the allocator's, the
  // loader's), where a thread stopped below may stand holding one and the
  // check would wait for it for ever. A thread that asks to quit meanwhile
  // waits for the exit (platform::HoldQuit). Leaks end the process with the
  // check's own status once the rest of the way out is done.
  const bool leaked = __lsan_do_recoverable_leak_check() != 0;
#endif
  // Every other thread stops first: the drawing ends at once, and a thread
  // still in an X call would find its connection closed below, to which
  // Xlib answers with exit(), running the libraries' exit handlers in a
  // process half taken down.
  StopOtherThreads();
#if defined(__SANITIZE_ADDRESS__)
  // What our code left where the check cannot look fails the run as a leak
  // does, though no teardown ran: the GL names the device's last frame left
  // beyond its own, a block its scope never freed, what was reported before.
  const bool leftUnseen = platform::UnseenLeaksAtQuickExit();
#endif
  const Fixed& plan = g_plan;
  // A display that went away is said in its own line and status, in place of the quit's.
  int exitCode = plan.exitCode;
  const char* lostDisplay = platform::LostDisplayLine(&exitCode);
  const char* logLine = lostDisplay && plan.lostDisplayLogLine[0] ? plan.lostDisplayLogLine : plan.logLine;
  if (plan.removeFile[0]) ::unlink(plan.removeFile);
  if (plan.logPath[0] && logLine[0]) {
    const int fd = ::open(plan.logPath, O_WRONLY | O_APPEND | O_CLOEXEC | O_NOFOLLOW);
    if (fd >= 0) {
      WriteText(fd, logLine);
      ::close(fd);
    }
  }
  if (lostDisplay) {
    WriteText(STDERR_FILENO, lostDisplay);
  } else if (plan.message[0]) {
    WriteText(STDERR_FILENO, "orvanta: ");
    WriteText(STDERR_FILENO, plan.message);
    WriteText(STDERR_FILENO, "\n");
  }
  if (plan.traceEnd) {
    char frames[24], code[24];
    WriteText(STDERR_FILENO, "orvanta: ended after ");
    WriteText(STDERR_FILENO, FormatNumber(g_frames.load(), frames + sizeof frames));
    WriteText(STDERR_FILENO, " frames (exit code ");
    if (exitCode < 0) WriteText(STDERR_FILENO, "-");
    WriteText(STDERR_FILENO, FormatNumber(uint64_t(exitCode < 0 ? -exitCode : exitCode), code + sizeof code));
    WriteText(STDERR_FILENO, ")\n");
  }
  // Connections end before the memory is given back, which at idle priority
  // on a busy machine takes a while: the X server takes the windows down and
  // a download's server sees the client gone at once.
  ::close_range(3, ~0u, 0);
#if defined(__SANITIZE_ADDRESS__)
  constexpr int kLeaksFound = 23;
  if (leaked || leftUnseen) ::_exit(kLeaksFound);
#endif
  ::_exit(exitCode);
}

}  // namespace

void CatchTermination() {
  static_assert(std::atomic<bool>::is_always_lock_free, "set from another thread");
  g_stopSignal = SIGRTMAX - 1;
  g_handOverSignal = SIGRTMAX - 2;
  ChooseQuitSignals();
  const sigset_t quit = QuitSignals();
  pthread_sigmask(SIG_BLOCK, &quit, nullptr);
  struct sigaction passOn {};
  passOn.sa_sigaction = PassOn;
  passOn.sa_flags = SA_SIGINFO | SA_RESTART;
  sigfillset(&passOn.sa_mask);
  for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
    if (sigismember(&quit, signal) == 1) ::sigaction(signal, &passOn, nullptr);
  }
  static bool childrenReset = false;
  if (!std::exchange(childrenReset, true)) pthread_atfork(RememberParent, nullptr, ResetForkedChild);
  std::thread(WatchQuitSignals).detach();
  // Lowering the threads' priority passes the watch over from the start.
  g_watchThread.wait(0);
  platform::SetWayOutHandOver(HandOverWayOut);
}

pid_t QuitWatchThreadId() { return g_watchThread.load(); }

// Where every CPU is busy a thread that wakes runs ahead of the one on the CPU
// only with a shorter slice than that one's; otherwise the other finishes its
// slice first, milliseconds in which a start-up at normal priority goes on
// working after the signal. Kernels without slices of their own (before 6.12)
// take the call and change nothing.
void AskForShortSlices() {
  errno = 0;
  const int nice = ::getpriority(PRIO_PROCESS, 0);
  if (nice == -1 && errno != 0) return;
  // The system call's argument (glibc has no declaration of it yet).
  struct {
    uint32_t size, sched_policy;
    uint64_t sched_flags;
    int32_t sched_nice;
    uint32_t sched_priority;
    uint64_t sched_runtime, sched_deadline, sched_period;
  } attr{};
  static_assert(sizeof attr == 48, "the first version of the kernel's struct sched_attr");
  attr.size = sizeof attr;
  attr.sched_policy = SCHED_OTHER;
  attr.sched_nice = nice;
  attr.sched_runtime = 100 * 1000;  // nanoseconds: the shortest slice there is
  ::syscall(SYS_sched_setattr, 0, &attr, 0);
}

ChildrenEndWithPlayer::ChildrenEndWithPlayer() { g_childrenEnd.fetch_add(1); }
ChildrenEndWithPlayer::~ChildrenEndWithPlayer() { g_childrenEnd.fetch_sub(1); }

void QuitNow() {
  g_terminate.store(true);
  platform::LeaveWhenFree();
}

extern "C" int PlayerQuitRequested(void) { return g_terminate.load() ? 1 : 0; }

void ArmQuickQuit(const QuitPlan& plan) {
  {
    // The handler never sees a plan half copied.
    const platform::QuitHold hold;
    g_plan.exitCode = plan.exitCode;
    g_plan.traceEnd = plan.traceEnd;
    Copy(g_plan.message, sizeof g_plan.message, plan.message);
    Copy(g_plan.logPath, sizeof g_plan.logPath, plan.logPath);
    Copy(g_plan.logLine, sizeof g_plan.logLine, plan.logLine);
    Copy(g_plan.lostDisplayLogLine, sizeof g_plan.lostDisplayLogLine, plan.lostDisplayLogLine);
    Copy(g_plan.removeFile, sizeof g_plan.removeFile, plan.removeFile);
    platform::SetQuitWayOut(WayOut);
  }
  // A quit asked before the plan existed leaves now.
  if (g_terminate.load()) platform::LeaveWhenFree();
}

void DisarmQuickQuit() { platform::SetQuitWayOut(nullptr); }

void CountFramesForQuit(uint64_t frames) { g_frames.store(frames, std::memory_order_relaxed); }

}  // namespace player::app
