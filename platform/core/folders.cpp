#include "platform/core/folders.h"
#include "platform/core/file_checks.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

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

HRESULT EnsureFolder(const std::string& path, unsigned mode, bool requirePrivate) {
  if (path.empty()) return E_INVALIDARG;
  // Create parents with the usual permissions, the last folder with `mode`. A
  // private folder's missing parents are made private too (the per-user cache
  // folder itself is one of them on a fresh account).
  const unsigned parentMode = requirePrivate ? 0700 : 0755;
  for (size_t pos = path.find('/', 1); pos != std::string::npos; pos = path.find('/', pos + 1)) {
    const std::string parent = path.substr(0, pos);
    if (mkdir(parent.c_str(), parentMode) != 0 && errno != EEXIST) return HrFromErrno(errno, HR_PATH_NOT_FOUND);
  }
  if (mkdir(path.c_str(), mode) != 0 && errno != EEXIST) return HrFromErrno(errno, HR_PATH_NOT_FOUND);
  struct stat st{};
  if (lstat(path.c_str(), &st) != 0) return HrFromErrno(errno, HR_PATH_NOT_FOUND);
  if (!S_ISDIR(st.st_mode)) return E_ACCESSDENIED;
  if (requirePrivate) {
    if (st.st_uid != geteuid()) return E_ACCESSDENIED;
    // A folder found wider than asked (made by an older release, or by hand) is narrowed.
    if ((st.st_mode & 07777 & ~mode) != 0 && chmod(path.c_str(), st.st_mode & mode & 07777) != 0) {
      return E_ACCESSDENIED;
    }
  }
  return S_OK;
}

bool IsRegularFile(const std::string& path) {
  struct stat st{};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool EntryExists(const std::string& path) {
  struct stat st{};
  return ::lstat(path.c_str(), &st) == 0;
}

int OpenNoFollow(const std::string& path, int flags, unsigned mode) {
  return ::open(path.c_str(), flags | O_NOFOLLOW | O_CLOEXEC, mode);
}

}  // namespace platform
