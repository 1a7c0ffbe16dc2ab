#include "platform/core/folders.h"
#include "platform/core/file_checks.h"
#include "platform/core/text.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

namespace platform {
namespace {

std::string EnvOr(const char* name, const std::string& fallback) {
  const char* v = std::getenv(name);
  // XDG says relative values are invalid and must be ignored.
  return (v && v[0] == '/') ? std::string(v) : fallback;
}

std::string StripTrailingSlash(std::string p) {
  while (p.size() > 1 && p.back() == '/') p.pop_back();
  return p;
}

}  // namespace

std::string HomeFolder() {
  if (const char* h = std::getenv("HOME"); h && h[0] == '/') return StripTrailingSlash(h);
  if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir) return StripTrailingSlash(pw->pw_dir);
  return "/";
}

std::string ConfigHome() { return StripTrailingSlash(EnvOr("XDG_CONFIG_HOME", HomeFolder() + "/.config")); }
std::string CacheHome() { return StripTrailingSlash(EnvOr("XDG_CACHE_HOME", HomeFolder() + "/.cache")); }
std::string DataHome() { return StripTrailingSlash(EnvOr("XDG_DATA_HOME", HomeFolder() + "/.local/share")); }
std::string ProductCacheFolder() {
  return CacheHome() + "/" + Utf16ToUtf8(kMakerWord) + "/" + Utf16ToUtf8(kProductWord);
}
std::string CommonDataFolder() { return StripTrailingSlash(EnvOr("PRISMADEL_COMMON_DATA", "/var/lib")); }

std::string UserFolderPath(UserFolder which) {
  static const struct {
    const char* key;
    const char* fallback;
  } kNames[] = {{"XDG_DESKTOP_DIR", "Desktop"},
                {"XDG_DOCUMENTS_DIR", "Documents"},
                {"XDG_PICTURES_DIR", "Pictures"},
                {"XDG_VIDEOS_DIR", "Videos"}};
  const auto& entry = kNames[static_cast<int>(which)];
  const std::string home = HomeFolder();
  // Lines look like: XDG_PICTURES_DIR="$HOME/Pictures"
  std::ifstream in(ConfigHome() + "/user-dirs.dirs");
  std::string line;
  const std::string prefix = std::string(entry.key) + "=\"";
  while (std::getline(in, line)) {
    if (line.rfind(prefix, 0) != 0 || line.back() != '"') continue;
    std::string value = line.substr(prefix.size(), line.size() - prefix.size() - 1);
    if (value.rfind("$HOME", 0) == 0) value = home + value.substr(5);
    if (!value.empty() && value[0] == '/') return StripTrailingSlash(value);
  }
  return home + "/" + entry.fallback;
}

std::string ExecutablePath() {
  char buf[PATH_MAX];
  const ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  return n > 0 ? std::string(buf, static_cast<size_t>(n)) : std::string();
}

std::string ExecutableFolder() {
  const std::string exe = ExecutablePath();
  const size_t slash = exe.rfind('/');
  return slash == std::string::npos ? std::string() : (slash == 0 ? std::string("/") : exe.substr(0, slash));
}

namespace {

// Whether `st`'s group is this user's own: named after the user with no other
// member (the user-private groups of a umask of 002), so its write permission
// is nobody else's.
bool OwnPrivateGroup(const struct stat& st) {
  const passwd* pw = getpwuid(geteuid());
  if (!pw || !pw->pw_name) return false;
  const std::string me = pw->pw_name;
  const group* gr = getgrgid(st.st_gid);
  if (!gr || !gr->gr_name || me != gr->gr_name) return false;
  for (char** member = gr->gr_mem; member && *member; ++member) {
    if (me != *member) return false;
  }
  return true;
}

// Whether a folder above a private one can be trusted not to have its entries
// swapped by another user: owned by this user or root and writable by nobody
// else, or a root-owned sticky folder (/tmp), where others cannot rename or
// remove what is ours. A folder found too open is refused, never narrowed: it
// is the user's (a home folder, a shared folder) and not ours to change.
bool SafeParent(int dir) {
  struct stat st{};
  if (fstat(dir, &st) != 0) return false;
  const uid_t me = geteuid();
  if (st.st_uid != me && st.st_uid != 0) return false;
  if ((st.st_mode & 022) == 0) return true;
  if (st.st_uid == 0 && (st.st_mode & S_ISVTX) != 0) return true;
  return (st.st_mode & 002) == 0 && st.st_uid == me && OwnPrivateGroup(st);
}

}  // namespace

HRESULT EnsureFolder(const std::string& path, unsigned mode, bool requirePrivate) {
  if (path.empty()) return E_INVALIDARG;
  std::vector<std::string> names;
  for (size_t pos = 0; pos < path.size();) {
    size_t end = path.find('/', pos);
    if (end == std::string::npos) end = path.size();
    if (end > pos && path.compare(pos, end - pos, ".") != 0) names.push_back(path.substr(pos, end - pos));
    pos = end + 1;
  }
  // Each folder is made and opened below the handle of the one above it, so
  // what is checked is what the next step works in, whatever is renamed meanwhile.
  int dir = open(path[0] == '/' ? "/" : ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir < 0) return HrFromErrno(errno, HR_PATH_NOT_FOUND);
  // Create parents with the usual permissions, the last folder with `mode`. A
  // private folder's missing parents are made private too (the per-user cache
  // folder itself is one of them on a fresh account).
  const unsigned parentMode = requirePrivate ? 0700 : 0755;
  for (size_t i = 0; i < names.size(); ++i) {
    const bool last = i + 1 == names.size();
    const char* name = names[i].c_str();
    if (requirePrivate && !SafeParent(dir)) {
      close(dir);
      return E_ACCESSDENIED;
    }
    if (mkdirat(dir, name, last ? mode : parentMode) != 0 && errno != EEXIST) {
      const int err = errno;
      close(dir);
      return HrFromErrno(err, HR_PATH_NOT_FOUND);
    }
    // A private folder itself is never reached through a link.
    const int next = openat(dir, name, O_RDONLY | O_DIRECTORY | O_CLOEXEC | (last ? O_NOFOLLOW : 0));
    const int err = errno;
    close(dir);
    if (next < 0) return err == ELOOP || err == ENOTDIR ? E_ACCESSDENIED : HrFromErrno(err, HR_PATH_NOT_FOUND);
    dir = next;
  }
  HRESULT hr = S_OK;
  struct stat st{};
  if (requirePrivate) {
    if (fstat(dir, &st) != 0 || st.st_uid != geteuid()) {
      hr = E_ACCESSDENIED;
    } else if ((st.st_mode & 07777 & ~mode) != 0 && fchmod(dir, st.st_mode & mode & 07777) != 0) {
      // A folder found wider than asked (made by an older release, or by hand) is narrowed.
      hr = E_ACCESSDENIED;
    }
  }
  close(dir);
  return hr;
}

bool IsRegularFile(const std::string& path) {
  struct stat st{};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool IsRegularFileItself(const std::string& path) {
  struct stat st{};
  return ::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool Exists(const std::string& path) {
  struct stat st{};
  return ::stat(path.c_str(), &st) == 0;
}

bool EntryExists(const std::string& path) {
  struct stat st{};
  return ::lstat(path.c_str(), &st) == 0;
}

bool IsFolder(const std::string& path) {
  struct stat st{};
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool IsFolderItself(const std::string& path) {
  struct stat st{};
  return ::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

const char* NonFileKind(const std::string& path) {
  struct stat st{};
  if (::stat(path.c_str(), &st) != 0 || S_ISREG(st.st_mode)) return nullptr;
  if (S_ISDIR(st.st_mode)) return "a folder";
  if (S_ISFIFO(st.st_mode)) return "a pipe";
  if (S_ISSOCK(st.st_mode)) return "a socket";
  return "a device";
}

int OpenFileToRead(const std::string& path, int extraFlags) {
  // Non-blocking only for the open itself: a pipe would wait there for a writer.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | extraFlags);
  if (fd < 0) return -1;
  struct stat st{};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    const int err = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
    ::close(fd);
    errno = err;
    return -1;
  }
  if ((extraFlags & O_NONBLOCK) == 0) ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return fd;
}

int OpenNoFollow(const std::string& path, int flags, unsigned mode) {
  return ::open(path.c_str(), flags | O_NOFOLLOW | O_CLOEXEC, mode);
}

}  // namespace platform
