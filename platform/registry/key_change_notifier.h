// Change notification for one key of the settings store: a pollable file
// descriptor that becomes readable when a value of the key is written or
// deleted, or a sub-key is added or removed (not for changes deeper down).
//
//   std::unique_ptr<platform::registry::KeyChangeNotifier> n;
//   if (KeyChangeNotifier::Open(HKEY_CURRENT_USER, u"Software\\Vexmora\\Prismadel", n) == 0) {
//     pollfd p{n->fd(), POLLIN, 0};
//     while (poll(&p, 1, -1) > 0 && n->ConsumeEvents()) { /* re-read the key */ }
//   }
//
// Events that arrive together count as one change: ConsumeEvents reads every
// pending event and reports whether there was any. Deleting the watched key
// gives one last change; after that the notifier stays silent (open a new one
// once the key exists again). A machine key is watched in every folder that
// held it when the notifier was opened (the virtual store and the machine hive).
#pragma once

#include <memory>

#include "platform/registry/registry.h"

namespace platform::registry {

class KeyChangeNotifier {
 public:
  // ERROR_FILE_NOT_FOUND when the key does not exist, ERROR_INVALID_HANDLE or
  // ERROR_INVALID_PARAMETER as the registry functions report them; an inotify
  // failure as its Win32 error.
  static LONG Open(HKEY key, const char16_t* subKey, std::unique_ptr<KeyChangeNotifier>& out);

  ~KeyChangeNotifier();
  KeyChangeNotifier(const KeyChangeNotifier&) = delete;
  KeyChangeNotifier& operator=(const KeyChangeNotifier&) = delete;

  // Non-blocking descriptor, readable (POLLIN) while a change is pending.
  int fd() const { return fd_; }
  // Reads every pending event without blocking; true when there was at least one.
  bool ConsumeEvents();

 private:
  explicit KeyChangeNotifier(int fd) : fd_(fd) {}
  int fd_;
};

}  // namespace platform::registry
