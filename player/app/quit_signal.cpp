#include "player/app/quit_signal.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/core/quit_hold.h"

namespace player::app {

std::atomic<bool> g_terminate{false};

namespace {

// The plan in fixed buffers: the way out runs in a signal handler, where
// nothing may allocate or lock.
struct Fixed {
  int exitCode = 0;
  bool traceEnd = false;
  char message[1024] = {};
  char logPath[4096] = {};
  char logLine[1024] = {};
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

void WayOut() {
  const Fixed& plan = g_plan;
  if (plan.removeFile[0]) ::unlink(plan.removeFile);
  if (plan.logPath[0] && plan.logLine[0]) {
    const int fd = ::open(plan.logPath, O_WRONLY | O_APPEND | O_CLOEXEC | O_NOFOLLOW);
    if (fd >= 0) {
      WriteText(fd, plan.logLine);
      ::close(fd);
    }
  }
  if (plan.message[0]) {
    WriteText(STDERR_FILENO, "orvanta: ");
    WriteText(STDERR_FILENO, plan.message);
    WriteText(STDERR_FILENO, "\n");
  }
  if (plan.traceEnd) {
    char frames[24], code[24];
    const int exitCode = plan.exitCode;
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
  ::_exit(plan.exitCode);
}

void OnTerminate(int) {
  const int savedErrno = errno;
  g_terminate.store(true);
  platform::LeaveWhenFree();
  errno = savedErrno;
}

}  // namespace

void CatchTermination() {
  static_assert(std::atomic<bool>::is_always_lock_free, "set from a signal handler");
  struct sigaction action {};
  action.sa_handler = OnTerminate;
  sigemptyset(&action.sa_mask);
  sigaction(SIGTERM, &action, nullptr);
  sigaction(SIGINT, &action, nullptr);
}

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
    Copy(g_plan.removeFile, sizeof g_plan.removeFile, plan.removeFile);
    platform::SetQuitWayOut(WayOut);
  }
  // A quit asked before the plan existed leaves now.
  if (g_terminate.load()) platform::LeaveWhenFree();
}

void DisarmQuickQuit() { platform::SetQuitWayOut(nullptr); }

void CountFramesForQuit(uint64_t frames) { g_frames.store(frames, std::memory_order_relaxed); }

}  // namespace player::app
