// Runs a piece of a test as a user who is not the file's owner: the tests run
// as root in CI, and root may write any file, so rights are only seen by a
// child process that gave them up.
#pragma once

#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <functional>

namespace test_support {

// An unprivileged user and group that own nothing in the test's folders.
inline constexpr uid_t kOtherUid = 65533;
inline constexpr gid_t kOtherGid = 65533;

// Runs `body` in a child process as kOtherUid (or as the current user when the
// test does not run as root) and returns what it returned; the low 32 bits of
// an HRESULT survive the trip through a pipe. 0x7FFFFFFF when the child could
// not run.
inline int32_t RunAsOtherUser(const std::function<int32_t()>& body) {
  int fds[2];
  if (::pipe(fds) != 0) return 0x7FFFFFFF;
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(fds[0]);
    if (::geteuid() == 0 && (::setgroups(0, nullptr) != 0 || ::setgid(kOtherGid) != 0 || ::setuid(kOtherUid) != 0)) {
      ::_exit(1);
    }
    const int32_t result = body();
    const ssize_t n = ::write(fds[1], &result, sizeof result);
    ::_exit(n == sizeof result ? 0 : 1);
  }
  ::close(fds[1]);
  int32_t result = 0x7FFFFFFF;
  if (pid < 0 || ::read(fds[0], &result, sizeof result) != sizeof result) result = 0x7FFFFFFF;
  ::close(fds[0]);
  if (pid > 0) ::waitpid(pid, nullptr, 0);
  return result;
}

}  // namespace test_support
