// The releaser shares its process's memory, keeps normal priority when the
// process goes idle, holds none of its files, takes no signal but SIGKILL, and
// ends once every thread of the process has ended. The process is a child of
// the test; the test is its subreaper, so the releaser comes back to it.
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "platform/core/memory_releaser.h"

namespace {

std::string ProcFile(pid_t pid, const char* name) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/" + name);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Whether `address` lies in a mapping of the process (which may have merged
// with its neighbours).
bool Maps(pid_t pid, uintptr_t address) {
  std::istringstream maps(ProcFile(pid, "maps"));
  std::string line;
  while (std::getline(maps, line)) {
    unsigned long long start = 0, end = 0;
    if (std::sscanf(line.c_str(), "%llx-%llx", &start, &end) == 2 && start <= address && address < end) return true;
  }
  return false;
}

// Waits up to `seconds` for a child to end; its status, or -1.
int WaitFor(pid_t pid, int seconds) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  while (std::chrono::steady_clock::now() < end) {
    int status = 0;
    if (::waitpid(pid, &status, WNOHANG) == pid) return status;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return -1;
}

struct Told {
  pid_t releaser;
  uintptr_t late;  // memory the process mapped after the releaser's start
};

// The process: starts the releaser, maps memory of its own, lowers itself and
// a second thread to idle priority, tells the releaser's id, closes its end of
// that pipe and lives until the test closes the lifeline.
[[noreturn]] void Process(int tell, int lifeline) {
  const pid_t releaser = platform::StartMemoryReleaser("test-releaser");
  void* late = ::mmap(nullptr, 1 << 20, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (late == MAP_FAILED) ::_exit(3);
  static_cast<char*>(late)[0] = 1;
  const sched_param idle{};
  ::sched_setscheduler(0, SCHED_IDLE, &idle);
  std::thread([idle] {
    ::sched_setscheduler(0, SCHED_IDLE, &idle);
    for (;;) ::pause();
  }).detach();
  const Told told{releaser, reinterpret_cast<uintptr_t>(late)};
  if (::write(tell, &told, sizeof told) != sizeof told) ::_exit(4);
  ::close(tell);
  char c;
  while (::read(lifeline, &c, 1) != 0) {
  }
  ::_exit(0);
}

struct Closer {
  int fd;
  ~Closer() { ::close(fd); }
};

TEST(MemoryReleaser, FreesTheMemoryOfItsProcessOnlyOnceEveryThreadHasEnded) {
  ASSERT_EQ(::prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
  int tell[2], lifeline[2];
  ASSERT_EQ(::pipe(tell), 0);
  ASSERT_EQ(::pipe(lifeline), 0);
  const pid_t process = ::fork();
  ASSERT_GE(process, 0);
  if (process == 0) {
    ::close(tell[0]);
    ::close(lifeline[1]);
    Process(tell[1], lifeline[0]);
  }
  ::close(tell[1]);
  ::close(lifeline[0]);
  std::unique_ptr<Closer> endOfProcess(new Closer{lifeline[1]});
  Told told{};
  ASSERT_EQ(::read(tell[0], &told, sizeof told), ssize_t(sizeof told));
  const pid_t releaser = told.releaser;
  ASSERT_GT(releaser, 0) << "no releaser started";

  // The process has closed its end of the pipe: the pipe ends unless the
  // releaser still holds a copy.
  pollfd ends{tell[0], POLLIN, 0};
  ASSERT_EQ(::poll(&ends, 1, 10000), 1);
  char c;
  EXPECT_EQ(::read(tell[0], &c, 1), 0) << "the releaser holds the process's files";
  ::close(tell[0]);

  // One memory: what the process mapped after the start is the releaser's too.
  EXPECT_TRUE(Maps(releaser, told.late)) << "the releaser has memory of its own";
  EXPECT_EQ(ProcFile(releaser, "comm"), "test-releaser\n");
  EXPECT_EQ(::sched_getscheduler(process), SCHED_IDLE);
  EXPECT_EQ(::sched_getscheduler(releaser), SCHED_OTHER);

  // SIGTERM is not for the releaser; it lasts while the process does.
  ASSERT_EQ(::kill(releaser, SIGTERM), 0);
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_EQ(::kill(releaser, 0), 0);
  EXPECT_EQ(ProcFile(releaser, "stat").find(") Z"), std::string::npos) << "the releaser ended early";

  endOfProcess.reset();
  const int processStatus = WaitFor(process, 30);
  EXPECT_TRUE(WIFEXITED(processStatus) && WEXITSTATUS(processStatus) == 0) << "status " << processStatus;
  const int releaserStatus = WaitFor(releaser, 30);
  ASSERT_NE(releaserStatus, -1) << "the releaser outlived its process";
  EXPECT_TRUE(WIFEXITED(releaserStatus) && WEXITSTATUS(releaserStatus) == 0) << "status " << releaserStatus;
  ::prctl(PR_SET_CHILD_SUBREAPER, 0);
}

}  // namespace
