/*
 * Starts child programs with posix_spawnp from an argument vector and an environment merged from
 * the parent's, optionally wiring pipes or /dev/null to the standard streams. SpawnProcess fills a
 * ChildProcess, which owns the parent's pipe ends and the pid until Wait reaps it; a move hands
 * both over and empties the source. SpawnDetached reaps on a detached thread, and OpenWithDesktop
 * checks its target before passing it to xdg-open.
 */
#include "platform/core/process.h"

#include <string_view>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <utility>
#include <cctype>
#include <memory>

extern char** environ;

namespace platform {
namespace {

void CloseFd(int& fd) {
  if (fd >= 0) {
    ::close(fd);
    fd = -1;
  }
}

// A normal end gives its exit code, a signalled one 128 plus the signal number (SIGKILL, 9, gives
// 137), anything else -1.
int DecodeStatus(int status) {
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return -1;
}

}  // namespace

ChildProcess::ChildProcess(ChildProcess&& other) noexcept
    : pid_(std::exchange(other.pid_, -1)),
      stdinFd_(std::exchange(other.stdinFd_, -1)),
      stdoutFd_(std::exchange(other.stdoutFd_, -1)) {}

// The child held before is neither waited for nor signalled: only its pipes are closed and its pid
// is dropped.
ChildProcess& ChildProcess::operator=(ChildProcess&& other) noexcept {
  if (this != &other) {
    CloseStdin();
    CloseStdout();
    pid_ = std::exchange(other.pid_, -1);
    stdinFd_ = std::exchange(other.stdinFd_, -1);
    stdoutFd_ = std::exchange(other.stdoutFd_, -1);
  }
  return *this;
}

ChildProcess::~ChildProcess() {
  CloseStdin();
  CloseStdout();
}

void ChildProcess::CloseStdin() { CloseFd(stdinFd_); }
void ChildProcess::CloseStdout() { CloseFd(stdoutFd_); }

int ChildProcess::Wait(int timeoutMs) {
  if (pid_ <= 0) return -1;
  int status = 0;
  // A blocking wait retries on EINTR; pid_ is cleared even on failure, so later calls return -1.
  if (timeoutMs < 0) {
    pid_t r;
    do {
      r = waitpid(pid_, &status, 0);
    } while (r < 0 && errno == EINTR);
    pid_ = -1;
    return r < 0 ? -1 : DecodeStatus(status);
  }
  // Polls with WNOHANG every 5 ms: 0 means still running, EINTR polls again, and -2 keeps pid_ so
  // Wait can be called again.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    const pid_t r = waitpid(pid_, &status, WNOHANG);
    if (r == pid_) {
      pid_ = -1;
      return DecodeStatus(status);
    }
    if (r < 0 && errno != EINTR) {
      pid_ = -1;
      return -1;
    }
    if (std::chrono::steady_clock::now() >= deadline) return -2;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

void ChildProcess::Kill(int signal) {
  if (pid_ > 0) ::kill(pid_, signal);
}

HRESULT SpawnProcess(const SpawnOptions& options, ChildProcess& child) {
  if (options.argv.empty() || options.argv[0].empty()) return E_INVALIDARG;

  std::vector<char*> argv;
  for (const auto& a : options.argv) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);

  // An extra entry replaces the parent's variable of the same name: with two,
  // the child's getenv would find only the first.
  auto nameOf = [](std::string_view entry) { return entry.substr(0, entry.find('=')); };
  std::vector<char*> envp;
  // Example: with PATH in the parent and env {"PATH=/x"}, the parent's entry is skipped and
  // PATH=/x is appended at the end.
  for (char** e = environ; e && *e; ++e) {
    const std::string_view name = nameOf(*e);
    bool replaced = false;
    for (const auto& extra : options.env) replaced = replaced || nameOf(extra) == name;
    if (!replaced) envp.push_back(*e);
  }
  for (const auto& e : options.env) envp.push_back(const_cast<char*>(e.c_str()));
  envp.push_back(nullptr);

  int inPipe[2] = {-1, -1};
  int outPipe[2] = {-1, -1};
  auto closeAll = [&] {
    for (int* fd : {&inPipe[0], &inPipe[1], &outPipe[0], &outPipe[1]}) CloseFd(*fd);
  };
  // Both pipes are close-on-exec, so no end reaches the child by itself; the copies made on 0 and
  // 1 by dup2 do not carry the flag.
  if (options.pipeStdin && pipe2(inPipe, O_CLOEXEC) != 0) return HrFromErrno(errno);
  if (options.pipeStdout && pipe2(outPipe, O_CLOEXEC) != 0) {
    const int err = errno;
    closeAll();
    return HrFromErrno(err);
  }

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (options.pipeStdin) posix_spawn_file_actions_adddup2(&actions, inPipe[0], STDIN_FILENO);
  if (options.pipeStdout) posix_spawn_file_actions_adddup2(&actions, outPipe[1], STDOUT_FILENO);
  // Piped streams stay pipes; standard error goes to /dev/null whenever nullStdio is set.
  if (options.nullStdio) {
    if (!options.pipeStdin) posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    if (!options.pipeStdout) posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  }

  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  // The child starts with default signal handling whatever the parent ignores.
  sigset_t defaults;
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGPIPE);
  sigaddset(&defaults, SIGCHLD);
  posix_spawnattr_setsigdefault(&attr, &defaults);
  sigset_t none;
  sigemptyset(&none);
  posix_spawnattr_setsigmask(&attr, &none);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);

  pid_t pid = -1;
  const int rc = posix_spawnp(&pid, argv[0], &actions, &attr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attr);
  if (rc != 0) {
    closeAll();
    // Missing, forbidden and unrecognised executables all report ERROR_FILE_NOT_FOUND; other spawn
    // errors go through HrFromErrno.
    return (rc == ENOENT || rc == EACCES || rc == ENOEXEC) ? HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND)
                                                          : HrFromErrno(rc);
  }
  // The parent keeps only its own ends, so the child sees end of file once CloseStdin runs, and
  // reads of its output end once the child's side closes.
  CloseFd(inPipe[0]);
  CloseFd(outPipe[1]);
  // Move-assigning an empty object first closes any pipes the passed object still held.
  child = ChildProcess();
  child.pid_ = pid;
  child.stdinFd_ = inPipe[1];
  child.stdoutFd_ = outPipe[0];
  return S_OK;
}

HRESULT SpawnDetached(const std::vector<std::string>& argv, bool ownOutput, const std::vector<std::string>& env) {
  SpawnOptions options;
  options.argv = argv;
  options.nullStdio = ownOutput;
  options.env = env;
  auto child = std::make_shared<ChildProcess>();
  const HRESULT hr = SpawnProcess(options, *child);
  if (FAILED(hr)) return hr;
  // The shared pointer keeps the ChildProcess alive on the detached thread that reaps it after
  // this call returns.
  std::thread([child] { child->Wait(); }).detach();
  return S_OK;
}

HRESULT OpenWithDesktop(const std::string& target) {
  const auto startsWith = [&](const char* prefix) {
    const std::string p(prefix);
    if (target.size() < p.size()) return false;
    for (size_t i = 0; i < p.size(); ++i) {
      if (std::tolower(static_cast<unsigned char>(target[i])) != p[i]) return false;
    }
    return true;
  };
  struct stat st{};
  const bool isWeb = startsWith("http://") || startsWith("https://");
  // A file must be an absolute path that stat finds, which also rules out a leading '-'.
  const bool isFile = !isWeb && !target.empty() && target[0] == '/' && ::stat(target.c_str(), &st) == 0;
  if (!isWeb && !isFile) return E_INVALIDARG;
  // "--" is not understood by xdg-open; a leading '-' cannot occur after the checks above.
  return SpawnDetached({"xdg-open", target});
}

}  // namespace platform
