// The settings change watcher's worker: one poll over its own stop and wake
// signals and the watched keys' change notifications.
#include "foundation/registry_watcher.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>
#include <vector>

namespace nsTolvar {
namespace {

// One wait covers the two signals and at most this many watches.
constexpr size_t kMaxWatchesPerWait = 62;

int NewSignal() { return ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC); }

void CloseSignal(int& fd) {
  if (fd >= 0) ::close(fd);
  fd = -1;
}

void ClearSignal(int fd) {
  eventfd_t value;
  ::eventfd_read(fd, &value);
}

}  // namespace

CThreadEventWatcher::CThreadEventWatcher()
    : table_(std::make_unique<std::map<uint32_t, std::unique_ptr<RegistryWatch>>>()) {}

CThreadEventWatcher::~CThreadEventWatcher() {
  stop_ = true;
  if (thread_.joinable()) {
    Signal(stopFd_);
    if (OnWorkerThread()) {
      thread_.detach();
    } else {
      thread_.join();
    }
  }
  CloseSignal(stopFd_);
  CloseSignal(wakeFd_);
}

bool CThreadEventWatcher::OnWorkerThread() const { return workerId_.load() == std::this_thread::get_id(); }

void CThreadEventWatcher::Signal(int fd) {
  if (fd >= 0) ::eventfd_write(fd, 1);
}

HRESULT CThreadEventWatcher::AddWatch(std::shared_ptr<platform::PostHandle> target, const char16_t* subKey) {
  if (!table_) return E_WATCHER_NO_TABLE;
  if (!target) return E_HANDLE;
  const HRESULT hr = HrGuard(
      [&]() -> HRESULT {
        std::lock_guard lock(tableMutex_);
        if (table_->count(1)) return E_WATCHER_ALREADY_WATCHING;
        auto watch = std::make_unique<RegistryWatch>();
        watch->target = std::move(target);
        // A key nobody has written yet would otherwise fail here and stay
        // unwatched until the next start of the program.
        HKEY key = nullptr;
        if (LONG e = RegCreateKeyExW(HKEY_CURRENT_USER, subKey, 0, nullptr, 0, KEY_NOTIFY, nullptr, &key, nullptr);
            e != 0) {
          return HRESULT_FROM_WIN32(static_cast<uint32_t>(e));
        }
        RegCloseKey(key);
        if (LONG e = platform::registry::KeyChangeNotifier::Open(HKEY_CURRENT_USER, subKey, watch->notifier);
            e != 0) {
          return HRESULT_FROM_WIN32(static_cast<uint32_t>(e));
        }
        (*table_)[watch->id] = std::move(watch);
        return S_OK;
      },
      E_UNEXPECTED);
  if (SUCCEEDED(hr)) Signal(wakeFd_);
  return hr;
}

void CThreadEventWatcher::Start() {
  stop_ = false;
  if (thread_.joinable()) return;
  CloseSignal(stopFd_);
  CloseSignal(wakeFd_);
  stopFd_ = NewSignal();
  wakeFd_ = NewSignal();
  deleteOnExit_ = false;
  if (stopFd_ < 0 || wakeFd_ < 0) return;  // without its signals the worker could never be stopped
  try {
    thread_ = std::thread([this] { ThreadProc(); });
  } catch (const std::system_error&) {
    // Without a worker nothing is reported; the watcher stays usable.
  }
}

void CThreadEventWatcher::Stop(bool deleteOnExit) {
  stop_ = true;
  const int stopFd = stopFd_;
  if (deleteOnExit) {
    bool detached = false;
    {
      std::lock_guard lock(controlMutex_);
      if (thread_.joinable()) {
        deleteOnExit_ = true;
        thread_.detach();
        detached = true;
      }
    }
    if (!detached) {
      delete this;
      return;
    }
    // From this signal on the worker may delete the watcher at any moment.
    Signal(stopFd);
    return;
  }
  Signal(stopFd);
  if (thread_.joinable() && !OnWorkerThread()) thread_.join();
}

void CThreadEventWatcher::ThreadProc() {
  workerId_ = std::this_thread::get_id();
  const int stopFd = stopFd_;
  const int wakeFd = wakeFd_;
  std::vector<pollfd> waits;
  std::vector<uint32_t> ids;
  for (;;) {
    waits.assign({{stopFd, POLLIN, 0}, {wakeFd, POLLIN, 0}});
    ids.clear();
    {
      std::lock_guard lock(tableMutex_);
      for (const auto& [id, watch] : *table_) {
        if (ids.size() == kMaxWatchesPerWait) break;
        if (!watch->notifier) continue;
        waits.push_back({watch->notifier->fd(), POLLIN, 0});
        ids.push_back(id);
      }
    }
    const int n = ::poll(waits.data(), waits.size(), -1);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) break;
    if (waits[0].revents) {
      // Taking the signal orders this thread after the Stop that gave it.
      ClearSignal(stopFd);
      break;
    }
    if (waits[1].revents) {
      ClearSignal(wakeFd);
      continue;
    }
    for (size_t i = 2; i < waits.size(); ++i) {
      if (waits[i].revents) {
        NotifyWatch(ids[i - 2]);
        break;
      }
    }
  }
  bool deleteSelf;
  {
    std::lock_guard lock(controlMutex_);
    deleteSelf = deleteOnExit_;
  }
  if (deleteSelf) delete this;
}

void CThreadEventWatcher::NotifyWatch(uint32_t id) {
  std::lock_guard lock(tableMutex_);
  auto it = table_->find(id);
  if (it == table_->end()) return;
  RegistryWatch& watch = *it->second;
  // Reading the pending events re-arms the notification; changes that came
  // together give one message.
  if (watch.registryWatch && watch.notifier && !watch.notifier->ConsumeEvents()) return;
  watch.target->Post(watch.message, watch.wParam, watch.lParam);
}

}  // namespace nsTolvar
