#include "platform/registry/key_change_notifier.h"

#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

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
  // Temporary files live in the hive's .tmp folder, so a write shows up here
  // only as the rename that puts the finished value in place.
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
      any = true;
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    return any;
  }
}

}  // namespace platform::registry
