#include "platform/registry/key_change_notifier.h"

#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/atomic_file.h"
#include "platform/core/hresult.h"

namespace platform::registry {

LONG KeyChangeNotifier::Open(HKEY key, const char16_t* subKey,
                             std::unique_ptr<KeyChangeNotifier>& out) {
  std::vector<std::string> folders;
  const LONG err = ExistingKeyFolders(key, subKey, folders);
  if (err != ERROR_SUCCESS) return err;
  const int fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  if (fd < 0) return static_cast<LONG>(Win32FromErrno(errno));
  std::unique_ptr<KeyChangeNotifier> notifier(new KeyChangeNotifier(fd));
  // Values are written to temporary files beside them; only the rename that
  // puts a finished value in place counts (see ConsumeEvents).
  constexpr uint32_t kMask = IN_MOVED_TO | IN_MOVED_FROM | IN_CREATE | IN_DELETE;
  for (const auto& folder : folders) {
    if (inotify_add_watch(fd, folder.c_str(), kMask) < 0) {
      return static_cast<LONG>(Win32FromErrno(errno));
    }
  }
  out = std::move(notifier);
  return ERROR_SUCCESS;
}

KeyChangeNotifier::~KeyChangeNotifier() { close(fd_); }

bool KeyChangeNotifier::ConsumeEvents() {
  bool any = false;
  alignas(inotify_event) char buf[4096];
  for (;;) {
    const ssize_t n = read(fd_, buf, sizeof buf);
    if (n > 0) {
      for (ssize_t at = 0; at < n;) {
        const auto* event = reinterpret_cast<const inotify_event*>(buf + at);
        const std::string_view name = event->len ? std::string_view(event->name) : std::string_view();
        if (!IsAtomicFileTempName(name)) any = true;
        at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
      }
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    return any;
  }
}

}  // namespace platform::registry
