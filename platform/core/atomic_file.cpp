#include "platform/core/atomic_file.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <ctime>
#include <cstdlib>
#include <map>
#include <mutex>
#include <optional>
#include <random>
#include <set>
#include <vector>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fmt/format.h>

#include "platform/core/quit_hold.h"

namespace platform {
namespace {

constexpr std::string_view kTempSuffix = ".tmp";
constexpr size_t kRandomDigits = 8;  // ".%08x" before the suffix

uint32_t NextTempNumber() {
  static std::atomic<uint32_t> counter{0};
  static const uint32_t start = static_cast<uint32_t>(std::random_device{}());
  return start + counter.fetch_add(1) * 0x9E3779B9u;
}

std::string FolderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string BaseOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// At most `limit` bytes of `s`, cut before a UTF-8 continuation byte so the
// name stays readable.
std::string_view Prefix(std::string_view s, size_t limit) {
  if (s.size() <= limit) return s;
  size_t n = limit;
  while (n > 0 && (static_cast<unsigned char>(s[n]) & 0xC0) == 0x80) --n;
  return s.substr(0, n);
}

// "." + as much of the target's name as fits + ".": what every temporary
// name of this target begins with.
std::string TempStem(const std::string& folder, const std::string& base) {
  long nameMax = ::pathconf(folder.c_str(), _PC_NAME_MAX);
  if (nameMax <= 0 || nameMax > 4096) nameMax = NAME_MAX;
  const size_t fixed = 1 + 1 + kRandomDigits + kTempSuffix.size();
  const size_t room = static_cast<size_t>(nameMax) > fixed ? static_cast<size_t>(nameMax) - fixed : 0;
  return fmt::format(".{}.", Prefix(base, room));
}

// The stem + ".xxxxxxxx.tmp": hidden, and within the folder's name limit
// whatever the target's name length.
std::string TempName(const std::string& stem, uint32_t number) {
  return fmt::format("{}{:08x}{}", stem, number, kTempSuffix);
}

// A writer holds an exclusive lock on its temporary file until it is renamed
// or removed, so one that can be locked was left by a writer that died. The
// age keeps clear of a writer between creating its file and locking it.
constexpr time_t kLeftoverSeconds = 10;
// A folder's leftovers are listed at most this often, so many files written
// into one folder do not list it once each.
constexpr auto kListingReuse = std::chrono::seconds(5);

struct FolderLeftovers {
  std::chrono::steady_clock::time_point listed;
  std::set<std::string> names;  // temporary names seen, not yet looked at closely
};

std::mutex g_leftoverMutex;
std::map<std::string, FolderLeftovers> g_leftovers;

bool AllDigits(std::string_view s) {
  return !s.empty() && s.find_first_not_of("0123456789") == std::string_view::npos;
}

// The target's name when `name` is a temporary name of the earlier writers
// ("X.part-PID-N", ".X.partial-N", "X.tmpPID"), otherwise empty. Their files
// are swept by the same rules as the current ones.
std::string_view OldTempTarget(std::string_view name) {
  if (size_t at = name.rfind(".part-"); at != std::string_view::npos && at > 0) {
    const std::string_view tail = name.substr(at + 6);
    const size_t dash = tail.find('-');
    if (dash != std::string_view::npos && AllDigits(tail.substr(0, dash)) && AllDigits(tail.substr(dash + 1))) {
      return name.substr(0, at);
    }
  }
  if (size_t at = name.rfind(".partial-"); at != std::string_view::npos && at > 1 && name[0] == '.' &&
                                            AllDigits(name.substr(at + 9))) {
    return name.substr(1, at - 1);
  }
  if (size_t at = name.rfind(".tmp"); at != std::string_view::npos && at > 0 && AllDigits(name.substr(at + 4))) {
    return name.substr(0, at);
  }
  return {};
}

std::set<std::string> ListTempNames(const std::string& folder) {
  std::set<std::string> names;
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) return names;
  while (const dirent* e = ::readdir(dir)) {
    if (IsAtomicFileTempName(e->d_name) || !OldTempTarget(e->d_name).empty()) names.insert(e->d_name);
  }
  ::closedir(dir);
  return names;
}

// Removes the file when it is a dead writer's: a regular file of this user,
// older than kLeftoverSeconds, that nobody holds locked.
void RemoveIfLeftOver(const std::string& folder, const std::string& name) {
  const std::string path = folder + "/" + name;
  struct stat named {};
  // Nothing but a plain file is opened: opening a device may do something.
  if (::lstat(path.c_str(), &named) != 0 || !S_ISREG(named.st_mode)) return;
  const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return;
  struct stat st {};
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid() &&
      ::time(nullptr) - st.st_mtim.tv_sec > kLeftoverSeconds && ::flock(fd, LOCK_EX | LOCK_NB) == 0) {
    ::unlink(path.c_str());
  }
  ::close(fd);
}

// Removes what earlier writers of `base` (whose temporary names begin with
// `stem`) in `folder` left when they died.
void RemoveLeftovers(const std::string& folder, const std::string& stem, const std::string& base) {
  std::vector<std::string> mine;
  {
    std::lock_guard<std::mutex> lock(g_leftoverMutex);
    const auto now = std::chrono::steady_clock::now();
    auto it = g_leftovers.find(folder);
    if (it == g_leftovers.end() || now - it->second.listed > kListingReuse) {
      if (g_leftovers.size() > 64) g_leftovers.clear();
      it = g_leftovers.insert_or_assign(folder, FolderLeftovers{now, ListTempNames(folder)}).first;
    }
    std::set<std::string>& names = it->second.names;
    for (auto n = names.lower_bound(stem); n != names.end() && n->compare(0, stem.size(), stem) == 0;) {
      // Only this target's own names: the stem, the number and the suffix.
      if (n->size() == stem.size() + kRandomDigits + kTempSuffix.size()) {
        mine.push_back(*n);
        n = names.erase(n);
      } else {
        ++n;
      }
    }
    for (auto n = names.begin(); n != names.end();) {
      if (OldTempTarget(*n) == base) {
        mine.push_back(*n);
        n = names.erase(n);
      } else {
        ++n;
      }
    }
  }
  for (const std::string& name : mine) RemoveIfLeftOver(folder, name);
}

}  // namespace

HRESULT AtomicFile::Fail(int err) {
  lastErrno_ = err;
  return HrFromErrno(err, HR_PATH_NOT_FOUND);
}

AtomicFile::~AtomicFile() { Discard(); }

HRESULT AtomicFile::Begin(const std::string& target, const AtomicFileOptions& options) {
  if (fd_ >= 0) return E_UNEXPECTED;
  lastErrno_ = 0;
  if (target.empty()) return E_INVALIDARG;
  flush_ = options.flush;
  target_ = target;
  if (options.userPath) {
    if (char* real = ::realpath(target.c_str(), nullptr)) {
      target_ = real;
      std::free(real);
    }
  }
  struct stat existing {};
  const bool exists = ::lstat(target_.c_str(), &existing) == 0;
  if (exists && S_ISDIR(existing.st_mode)) return Fail(EISDIR);
  if (exists && options.userPath && !S_ISREG(existing.st_mode) && !S_ISLNK(existing.st_mode)) {
    fd_ = ::open(target_.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    return fd_ >= 0 ? S_OK : Fail(errno);
  }
  const bool replacing = exists && S_ISREG(existing.st_mode);
  // Renaming needs only the folder to be writable; the file itself must be too,
  // or a read-only file would be replaced where opening it would be refused.
  if (replacing && ::faccessat(AT_FDCWD, target_.c_str(), W_OK, AT_EACCESS) != 0) return Fail(errno);

  const std::string folder = FolderOf(target_);
  const std::string base = BaseOf(target_);
  const std::string stem = TempStem(folder, base);
  RemoveLeftovers(folder, stem, base);
  const bool keepMode = replacing && !options.forceMode;
  const unsigned mode = keepMode ? 0600 : options.newMode;
  int err = 0;
  for (int attempt = 0; fd_ < 0 && attempt < 100; ++attempt) {
    tempPath_ = folder + "/" + TempName(stem, NextTempNumber());
    fd_ = ::open(tempPath_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    err = errno;
    if (fd_ < 0 && err != EEXIST) break;
  }
  if (fd_ < 0) {
    tempPath_.clear();
    return Fail(err);
  }
  // Held until the file is renamed or removed: it tells a live writer from a dead one.
  ::flock(fd_, LOCK_EX | LOCK_NB);
  if (keepMode) {
    // The replacement keeps the owner; a file of someone else that the caller
    // cannot hand back to them is not the caller's to replace.
    if (existing.st_uid != ::geteuid() || existing.st_gid != ::getegid()) {
      if (::fchown(fd_, existing.st_uid, existing.st_gid) != 0 && existing.st_uid != ::geteuid()) {
        Discard();
        return Fail(EACCES);
      }
    }
    if (::fchmod(fd_, existing.st_mode & 07777) != 0) {
      err = errno;
      Discard();
      return Fail(err);
    }
  }
  return S_OK;
}

HRESULT AtomicFile::Write(const void* data, size_t size) {
  if (fd_ < 0) return E_UNEXPECTED;
  const auto* p = static_cast<const char*>(data);
  while (size > 0) {
    const ssize_t n = ::write(fd_, p, size);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return Fail(errno);
    if (n == 0) return Fail(EIO);
    p += n;
    size -= static_cast<size_t>(n);
  }
  return S_OK;
}

HRESULT AtomicFile::Commit() {
  if (fd_ < 0) return E_UNEXPECTED;
  if (tempPath_.empty()) {  // a device written in place
    const int fd = fd_;
    fd_ = -1;
    return ::close(fd) == 0 ? S_OK : Fail(errno);
  }
  // Renamed while still open, so its lock covers it until it has its new name.
  int err = !flush_ || ::fsync(fd_) == 0 ? 0 : errno;
  if (err == 0 && ::rename(tempPath_.c_str(), target_.c_str()) != 0) err = errno;
  if (err != 0) {
    Discard();
    return Fail(err);
  }
  tempPath_.clear();
  // The file has its name: a close failing now changes nothing the caller could act on.
  ::close(fd_);
  fd_ = -1;
  if (!flush_) return S_OK;
  const int dir = ::open(FolderOf(target_).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
  return S_OK;
}

void AtomicFile::Discard() {
  if (!tempPath_.empty()) ::unlink(tempPath_.c_str());
  tempPath_.clear();
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

HRESULT WriteFileAtomically(const std::string& target, std::string_view bytes, const AtomicFileOptions& options,
                            int* failedErrno) {
  // A small file is written whole even when the program is quitting, unless its writer can do without it.
  std::optional<QuitHold> hold;
  if (options.finishOnQuit) hold.emplace();
  AtomicFile file;
  HRESULT hr = file.Begin(target, options);
  if (SUCCEEDED(hr)) hr = file.Write(bytes.data(), bytes.size());
  if (SUCCEEDED(hr)) hr = file.Commit();
  if (failedErrno) *failedErrno = file.LastErrno();
  return hr;
}

bool IsAtomicFileTempName(std::string_view fileName) {
  const size_t tail = 1 + kRandomDigits + kTempSuffix.size();
  if (fileName.size() < 1 + tail || fileName[0] != '.' || !fileName.ends_with(kTempSuffix)) return false;
  const std::string_view digits = fileName.substr(fileName.size() - tail, tail - kTempSuffix.size());
  if (digits[0] != '.') return false;
  for (char c : digits.substr(1)) {
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  }
  return true;
}

}  // namespace platform
