// Starting other programs: always with an argument vector, never through a shell,
// so no argument can change what runs.
#pragma once

#include <string>
#include <sys/types.h>
#include <vector>

#include "platform/core/hresult.h"

namespace platform {

struct SpawnOptions {
  std::vector<std::string> argv;  // argv[0] is the program: a path, or a name looked up in PATH
  bool pipeStdin = false;         // give the parent a pipe to the child's standard input
  bool pipeStdout = false;        // ... and from its standard output
  std::vector<std::string> env;   // NAME=value entries on top of the parent's environment (replacing its own)
  // Standard input, output and error (where not piped) on /dev/null instead of
  // the parent's: a child that outlives the call holds none of the caller's pipes.
  bool nullStdio = false;
};

// A started child. The destructor closes the pipes but neither waits nor kills:
// call Wait() (or Kill() then Wait()) to reap it.
class ChildProcess {
 public:
  ChildProcess() = default;
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;
  ChildProcess(ChildProcess&& other) noexcept;
  ChildProcess& operator=(ChildProcess&& other) noexcept;
  ~ChildProcess();

  pid_t Pid() const { return pid_; }
  int StdinFd() const { return stdinFd_; }    // -1 unless piped
  int StdoutFd() const { return stdoutFd_; }  // -1 unless piped
  void CloseStdin();
  void CloseStdout();

  // Waits for the child to end; returns its exit code, 128 + signal when it was
  // killed, or -1 when there is no child. timeoutMs < 0 waits for ever; when the
  // time runs out the child keeps running and -2 is returned.
  int Wait(int timeoutMs = -1);
  // Sends a signal (SIGTERM by default) to a running child.
  void Kill(int signal = 15);
  bool Running() const { return pid_ > 0; }

 private:
  friend HRESULT SpawnProcess(const SpawnOptions&, ChildProcess&);
  pid_t pid_ = -1;
  int stdinFd_ = -1;
  int stdoutFd_ = -1;
};

// Starts the program. HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND) when it cannot be
// found or executed, E_INVALIDARG for an empty argv.
HRESULT SpawnProcess(const SpawnOptions& options, ChildProcess& child);

// Starts the program and lets it run on its own (it is reaped in the background);
// with ownOutput, on /dev/null instead of the caller's standard streams; `env`
// as SpawnOptions::env.
HRESULT SpawnDetached(const std::vector<std::string>& argv, bool ownOutput = false,
                      const std::vector<std::string>& env = {});

// Opens a web address (http or https only) or an existing file with the desktop's
// handler (xdg-open). E_INVALIDARG for anything else.
HRESULT OpenWithDesktop(const std::string& target);

}  // namespace platform
