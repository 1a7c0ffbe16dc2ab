// A crash while the toolkit starts is the display's loss only when the display
// takes no connection any more: then the run ends with the one line naming it
// and status 2; on a display still there, or once the start is over, a crash
// stays a crash for the handler before (the sanitizer's report, or the signal).
// Each case runs in a child that crashes on a real invalid read, as the
// display's driver does, since a crash comes again on the handler's return.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <string>

#include "foundation/ui/display_loss.h"

using namespace nsTolvar;

namespace {

struct ChildEnd {
  bool signalled = false;
  int code = 0;  // The exit status, or the signal.
  std::string errors;
};

bool Connects(const std::string& path) {
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return true;
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::memcpy(address.sun_path, path.data(), path.size());
  const bool taken =
      ::connect(fd, reinterpret_cast<const sockaddr*>(&address), socklen_t(offsetof(sockaddr_un, sun_path) + path.size())) == 0;
  ::close(fd);
  return taken;
}

// A local display number that no server answers on, by either of its sockets;
// far above the numbers the tests' servers take.
int DisplayWithoutServer() {
  for (int number = 700; number < 800; ++number) {
    const std::string path = "/tmp/.X11-unix/X" + std::to_string(number);
    if (!Connects(path) && !Connects(std::string(1, '\0') + path)) return number;
  }
  return -1;
}

// An invalid read: a page that may not be read, not null (the undefined
// behaviour checks would report a null one before the crash).
[[noreturn]] void Crash() {
  void* page = ::mmap(nullptr, 4096, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (page == MAP_FAILED) ::_exit(90);
  (void)*static_cast<volatile int*>(page);
  ::_exit(91);  // Not reached: the read crashes, here or when a handler returns.
}

// Runs `body` in a child with DISPLAY set to `display`, its standard error kept.
template <typename Body>
ChildEnd RunInChild(const std::string& display, Body body) {
  int pipeFds[2];
  if (::pipe(pipeFds) != 0) return {true, -1, "no pipe"};
  const pid_t child = ::fork();
  if (child == 0) {
    ::dup2(pipeFds[1], STDERR_FILENO);
    ::close(pipeFds[0]);
    ::close(pipeFds[1]);
    // A handler that returns without passing the crash on would crash again
    // forever: a hang that ends the child with SIGALRM instead.
    ::alarm(120);
    ::setenv("DISPLAY", display.c_str(), 1);
    body();
    ::_exit(92);
  }
  ::close(pipeFds[1]);
  ChildEnd end;
  char buffer[4096];
  for (ssize_t n; (n = ::read(pipeFds[0], buffer, sizeof buffer)) != 0;) {
    if (n > 0) end.errors.append(buffer, size_t(n));
  }
  ::close(pipeFds[0]);
  int status = 0;
  while (::waitpid(child, &status, 0) < 0) {
  }
  end.signalled = WIFSIGNALED(status);
  end.code = end.signalled ? WTERMSIG(status) : WEXITSTATUS(status);
  return end;
}

// A crash as the handler before the guard's ends it: the sanitizer's report and
// its status, or the signal itself in a build without one.
void ExpectCrash(const ChildEnd& end) {
  EXPECT_EQ(end.errors.find("was lost"), std::string::npos) << end.errors;
  if (end.signalled) {
    EXPECT_EQ(end.code, SIGSEGV) << (end.code == SIGALRM ? "the crash came again forever\n" : "") << end.errors;
  } else {
    EXPECT_NE(end.code, kExitDisplayLost) << end.errors;
    EXPECT_NE(end.errors.find("SEGV"), std::string::npos) << "status " << end.code << ": " << end.errors;
  }
}

TEST(DisplayLossDuringToolkitStart, ACrashWhileTheDisplayTakesNoConnectionEndsWithTheLineNamingIt) {
  const int number = DisplayWithoutServer();
  ASSERT_GE(number, 0) << "every display number from 700 to 799 is taken";
  const std::string n = std::to_string(number);
  // Each way X names a local display.
  for (const std::string& display : {":" + n, ":" + n + ".0", "unix:" + n}) {
    SCOPED_TRACE(display);
    const ChildEnd end = RunInChild(display, [] {
      DisplayLossDuringToolkitStart guard;
      Crash();
    });
    EXPECT_FALSE(end.signalled) << "signal " << end.code << ": " << end.errors;
    EXPECT_EQ(end.code, kExitDisplayLost) << end.errors;
    // One line, naming the display.
    EXPECT_EQ(end.errors.find('\n'), end.errors.size() - 1) << end.errors;
    EXPECT_NE(end.errors.find(" " + display + " "), std::string::npos) << end.errors;
  }
}

TEST(DisplayLossDuringToolkitStart, ACrashIsACrashOnADisplayStillThereAndOnceTheStartIsOver) {
  const char* live = std::getenv("DISPLAY");
  ASSERT_NE(live, nullptr) << "run on an X server (the test's XVFB)";
  {
    SCOPED_TRACE("the display still takes connections");
    ExpectCrash(RunInChild(live, [] {
      DisplayLossDuringToolkitStart guard;
      Crash();
    }));
  }
  const int number = DisplayWithoutServer();
  ASSERT_GE(number, 0);
  {
    SCOPED_TRACE("the display is gone, the start is over");
    ExpectCrash(RunInChild(":" + std::to_string(number), [] {
      { DisplayLossDuringToolkitStart guard; }
      Crash();
    }));
  }
}

}  // namespace
