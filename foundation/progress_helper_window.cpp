// The progress window as a separate program (prismadel-progress) driven over
// two pipes, so the toolkit is never touched from the worker thread.
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>

#include "foundation/progress_dialog_worker.h"
#include "foundation/progress_helper_protocol.h"
#include "platform/core/folders.h"
#include "platform/core/process.h"
#include "platform/core/session_display.h"

namespace nsTolvar {
namespace {

namespace proto = progress_protocol;

constexpr int kExitWaitMs = 5000;

// The program beside the running executable, or the one named by
// PRISMADEL_PROGRESS_HELPER (tests and development trees).
std::string HelperPath() {
  if (const char* path = std::getenv("PRISMADEL_PROGRESS_HELPER"); path && *path) return path;
  return platform::ExecutableFolder() + "/prismadel-progress";
}

class HelperProgressWindow : public ProgressWindow {
 public:
  explicit HelperProgressWindow(platform::ChildProcess child) : child_(std::move(child)) {
    ::fcntl(child_.StdoutFd(), F_SETFL, ::fcntl(child_.StdoutFd(), F_GETFL) | O_NONBLOCK);
  }
  ~HelperProgressWindow() override { Hide(); }

  void SetTitle(const std::u16string& title) override { Send(proto::FormatTitle(title)); }
  void SetCancelMessage(const std::u16string& message) override { Send(proto::FormatCancelMessage(message)); }
  void SetLine(int line, const std::u16string& text, bool compactPath) override {
    Send(proto::FormatLine(line, text, compactPath));
  }
  void Show() override { Send(proto::FormatShow()); }
  void SetProgress64(uint64_t completed, uint64_t total) override { Send(proto::FormatProgress(completed, total)); }
  void ResetTimer() override { Send(proto::FormatTimer()); }

  bool HasUserCancelled() override {
    char buffer[256];
    for (;;) {
      const ssize_t n = ::read(child_.StdoutFd(), buffer, sizeof buffer);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;  // nothing more now, or the program has gone
      replies_.append(buffer, static_cast<size_t>(n));
    }
    for (size_t end; (end = replies_.find('\n')) != std::string::npos; replies_.erase(0, end + 1)) {
      if (std::string_view(replies_).substr(0, end) == proto::kCancelReply) cancelled_ = true;
    }
    return cancelled_;
  }

  // Closing its input ends the program; one that hangs is ended.
  void Hide() override {
    if (!child_.Running()) return;
    child_.CloseStdin();
    if (child_.Wait(kExitWaitMs) == -2) {
      child_.Kill(SIGKILL);
      child_.Wait();
    }
    child_.CloseStdout();
  }

 private:
  // A program that has gone (no display, or closed) no longer takes commands;
  // the job goes on without its window.
  void Send(const std::string& command) {
    if (broken_ || child_.StdinFd() < 0) return;
    const char* data = command.data();
    size_t left = command.size();
    while (left > 0) {
      const ssize_t n = ::write(child_.StdinFd(), data, left);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        broken_ = true;
        return;
      }
      data += n;
      left -= static_cast<size_t>(n);
    }
  }

  platform::ChildProcess child_;
  std::string replies_;
  bool cancelled_ = false;
  bool broken_ = false;
};

}  // namespace

std::unique_ptr<ProgressWindow> CreateHelperProgressWindow() {
  if (platform::SessionDisplay().empty()) return nullptr;
  // A program that has gone must not kill the process through SIGPIPE; the
  // window is only ever driven from this (the worker's) thread.
  sigset_t pipeSignal;
  sigemptyset(&pipeSignal);
  sigaddset(&pipeSignal, SIGPIPE);
  pthread_sigmask(SIG_BLOCK, &pipeSignal, nullptr);

  platform::SpawnOptions options;
  options.argv = {HelperPath()};
  options.pipeStdin = true;
  options.pipeStdout = true;
  platform::ChildProcess child;
  if (FAILED(platform::SpawnProcess(options, child))) return nullptr;
  return std::make_unique<HelperProgressWindow>(std::move(child));
}

}  // namespace nsTolvar
