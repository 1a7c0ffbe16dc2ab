// Turns changes of a settings key into posted messages. The studio's main
// frame watches its own settings key, which the options library and the
// player write from other processes, and re-reads what it caches on each
// message (WM_APP + 15, wParam 1, lParam 0).
#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/core/hresult.h"
#include "platform/core/post.h"
#include "platform/registry/key_change_notifier.h"

namespace nsTolvar {

inline constexpr HRESULT E_WATCHER_NO_TABLE = MakeHr(0x80040000u);
inline constexpr HRESULT E_WATCHER_ALREADY_WATCHING = MakeHr(0x80040001u);
inline constexpr uint32_t WM_SETTINGS_CHANGED = platform::WM_APP + 15;

// One watch: a key of the current user's settings and where its changes go.
struct RegistryWatch {
  uint32_t id = 1;
  std::shared_ptr<platform::PostHandle> target;
  uint32_t message = WM_SETTINGS_CHANGED;
  uintptr_t wParam = 1;
  intptr_t lParam = 0;
  bool registryWatch = true;
  // Values of the key and its sub-keys' names; not changes deeper down.
  std::unique_ptr<platform::registry::KeyChangeNotifier> notifier;
};

class CThreadEventWatcher {
 public:
  CThreadEventWatcher();
  CThreadEventWatcher(const CThreadEventWatcher&) = delete;
  CThreadEventWatcher& operator=(const CThreadEventWatcher&) = delete;
  // Ends and joins a worker that still runs, then frees the watches.
  virtual ~CThreadEventWatcher();

  // Watches HKEY_CURRENT_USER\<subKey>, creating the key when it does not
  // exist yet so that the first values written to it are seen. At most one
  // watch: a second gives E_WATCHER_ALREADY_WATCHING. E_HANDLE for a null
  // target; a settings-store failure as its HRESULT.
  HRESULT AddWatch(std::shared_ptr<platform::PostHandle> target, const char16_t* subKey);

  // Starts the worker unless it runs; a watch added before is picked up.
  void Start();

  // Ends the worker. With false, waits until it has ended (unless called on
  // the worker itself); Start may follow. With true, the worker deletes the
  // watcher when it ends (at once when there is no worker); the caller must
  // not touch it afterwards.
  virtual void Stop(bool deleteOnExit);

 private:
  void ThreadProc();
  void NotifyWatch(uint32_t id);
  void Signal(int fd);
  bool OnWorkerThread() const;

  // Readable descriptors for the worker: the stop signal stays set until Start
  // makes new ones; the wake signal is cleared by the worker that sees it.
  int stopFd_ = -1;
  int wakeFd_ = -1;
  std::mutex controlMutex_;  // guards thread_ and deleteOnExit_ against the ending worker
  std::thread thread_;
  std::atomic<std::thread::id> workerId_{};
  std::atomic<bool> stop_{false};
  bool deleteOnExit_ = false;

  std::mutex tableMutex_;
  std::unique_ptr<std::map<uint32_t, std::unique_ptr<RegistryWatch>>> table_;
};

}  // namespace nsTolvar
