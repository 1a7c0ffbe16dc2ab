#include "platform/registry/registry.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <unordered_map>

#include "platform/core/atomic_file.h"
#include "platform/core/file_checks.h"
#include "platform/core/folders.h"
#include "platform/core/hresult.h"
#include "platform/core/text.h"
#include "platform/registry/key_names.h"
#include "platform/registry/value_file.h"

namespace platform::registry {
namespace {

enum class Root { User, Machine };

constexpr std::u16string_view kVirtualStore[] = {u"Software", u"Classes", u"VirtualStore",
                                                 u"MACHINE"};

// A key as the caller names it: root and path components (original spelling).
struct KeyRef {
  Root root = Root::User;
  std::vector<std::u16string> path;
};

struct OpenKey {
  KeyRef ref;
  REGSAM access = 0;
  int dirFd = -1;  // the folder found at open; once it is removed the key is deleted
};

std::mutex g_mutex;
std::unordered_map<uintptr_t, OpenKey> g_openKeys;
uintptr_t g_nextHandle = 0x1000;
std::atomic<bool> g_writable[4] = {true, true, false, false};

// One folder that may hold a key: hive, path inside the hive, folder path.
struct Location {
  Hive hive;
  std::vector<std::u16string> path;
  std::string dir;
};

bool IsDenied(int err) { return err == EACCES || err == EPERM || err == EROFS; }

std::string JoinDir(Hive hive, const std::vector<std::u16string>& path) {
  std::string dir = HivePath(hive);
  for (const auto& c : path) {
    dir += '/';
    dir += KeyFileName(c);
  }
  return dir;
}

Location MakeLocation(Hive hive, std::vector<std::u16string> path) {
  Location loc{hive, std::move(path), {}};
  loc.dir = JoinDir(hive, loc.path);
  return loc;
}

bool IsPolicyPath(const std::vector<std::u16string>& path) {
  return path.size() >= 2 && AsciiEqualsNoCase(path[0], u"Software") &&
         AsciiEqualsNoCase(path[1], u"Policies");
}

// Where reads look, in order.
std::vector<Location> ReadLocations(const KeyRef& ref) {
  if (IsPolicyPath(ref.path)) {
    std::vector<std::u16string> rest(ref.path.begin() + 2, ref.path.end());
    return {MakeLocation(ref.root == Root::User ? Hive::PolicyCurrentUser : Hive::PolicyLocalMachine,
                         std::move(rest))};
  }
  if (ref.root == Root::User) return {MakeLocation(Hive::CurrentUser, ref.path)};
  std::vector<std::u16string> store(std::begin(kVirtualStore), std::end(kVirtualStore));
  store.insert(store.end(), ref.path.begin(), ref.path.end());
  return {MakeLocation(Hive::CurrentUser, std::move(store)),
          MakeLocation(Hive::LocalMachine, ref.path)};
}

// Where writes go, in order: a machine write that is refused goes to the
// virtual store.
std::vector<Location> WriteLocations(const KeyRef& ref) {
  auto locs = ReadLocations(ref);
  if (locs.size() == 2) std::swap(locs[0], locs[1]);
  return locs;
}

unsigned FolderMode(Hive hive) { return hive == Hive::CurrentUser ? 0700 : 0755; }
unsigned FileMode(Hive hive) { return hive == Hive::CurrentUser ? 0600 : 0644; }

int RemoveTree(int dirFd);

// Removes what deleters that died left in .tmp: entries named after a process
// that no longer runs, and anything older than any write can take.
void RemoveLeftovers(const std::string& tmpDir) {
  DIR* d = opendir(tmpDir.c_str());
  if (!d) return;
  const time_t now = time(nullptr);
  while (dirent* e = readdir(d)) {
    std::string_view n = e->d_name;
    if (n == "." || n == "..") continue;
    if (n.starts_with("deleted-")) n.remove_prefix(8);
    const long pid = std::strtol(std::string(n).c_str(), nullptr, 10);
    struct stat st;
    if (fstatat(dirfd(d), e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
    const bool dead = pid > 0 && kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH;
    if (!dead && now - st.st_mtime < 600) continue;
    if (S_ISDIR(st.st_mode)) {
      const int fd = openat(dirfd(d), e->d_name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
      if (fd >= 0) RemoveTree(fd);
      unlinkat(dirfd(d), e->d_name, AT_REMOVEDIR);
    } else {
      unlinkat(dirfd(d), e->d_name, 0);
    }
  }
  closedir(d);
}

// Writes `bytes` to `target` so that readers see the old or the new value,
// never a part. 0 or an errno.
int WriteFileAtomically(Hive hive, const std::string& target, const std::string& bytes) {
  if (!g_writable[static_cast<int>(hive)]) return EACCES;
  // The writer removes what earlier writers of this value left when they died.
  // So a quit need not wait for a value: readers see the old one or the new.
  int err = 0;
  const HRESULT hr =
      platform::WriteFileAtomically(target, bytes, {.newMode = FileMode(hive), .finishOnQuit = false}, &err);
  if (SUCCEEDED(hr)) return 0;
  return err != 0 ? err : EIO;
}

// Makes the key folder `dir` named `name` whole or not at all: it is made with
// its .name file in .tmp and renamed into place, so a full disk or a crash
// never leaves a key without its name. 0 (also when another writer made it
// meanwhile) or an errno.
int MakeKeyFolder(Hive hive, const std::string& dir, std::u16string_view name) {
  const std::string tmpDir = HivePath(hive) + "/.tmp";
  if (mkdir(tmpDir.c_str(), 0700) != 0 && errno != EEXIST) return errno;
  RemoveLeftovers(tmpDir);
  std::string fresh = tmpDir + "/" + std::to_string(getpid()) + "-key-XXXXXX";
  if (!mkdtemp(fresh.data())) return errno;
  int err = chmod(fresh.c_str(), FolderMode(hive)) == 0 ? 0 : errno;
  if (err == 0) err = WriteFileAtomically(hive, fresh + "/" + kKeyNameFile, Utf16ToUtf8(name));
  if (err == 0 && rename(fresh.c_str(), dir.c_str()) != 0) {
    err = errno;
    // Another writer made the same key first: theirs stands.
    if ((err == EEXIST || err == ENOTEMPTY) && platform::IsFolder(dir)) err = 0;
  }
  if (platform::IsFolderItself(fresh)) {
    unlink((fresh + "/" + kKeyNameFile).c_str());
    rmdir(fresh.c_str());
  }
  return err;
}

// Creates the folders of `loc` that are missing, each with its .name file.
// 0 or an errno.
int CreateKeyFolders(const Location& loc) {
  if (!g_writable[static_cast<int>(loc.hive)]) return EACCES;
  std::string dir = HivePath(loc.hive);
  const HRESULT hr = EnsureFolder(dir, FolderMode(loc.hive));
  if (FAILED(hr)) return hr == E_ACCESSDENIED ? EACCES : EIO;
  for (const auto& c : loc.path) {
    dir += '/';
    dir += KeyFileName(c);
    if (platform::IsFolder(dir)) continue;
    if (platform::EntryExists(dir)) return ENOTDIR;
    if (const int err = MakeKeyFolder(loc.hive, dir, c); err != 0) return err;
  }
  return 0;
}

// The whole file, or nullopt when it cannot be read or is larger than any
// file the store writes.
std::optional<std::string> ReadWholeFile(const std::string& path) {
  const int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  std::string out;
  char buf[16384];
  bool ok = true;
  for (;;) {
    const ssize_t n = read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 || out.size() + static_cast<size_t>(n) > kMaxValueFileBytes) {
      ok = false;
      break;
    }
    if (n == 0) break;
    out.append(buf, static_cast<size_t>(n));
  }
  close(fd);
  if (!ok) return std::nullopt;
  return out;
}

// The value stored in `dir` under `name`, or nullopt (missing or damaged).
std::optional<StoredValue> ReadValue(const std::string& dir, std::u16string_view name) {
  auto text = ReadWholeFile(dir + "/" + ValueFileName(name));
  if (!text) return std::nullopt;
  auto value = ParseValueFile(*text);
  if (!value || !AsciiEqualsNoCase(value->name, name)) return std::nullopt;
  return value;
}

std::vector<std::string> ListDir(const std::string& dir, bool folders) {
  std::vector<std::string> names;
  DIR* d = opendir(dir.c_str());
  if (!d) return names;
  while (dirent* e = readdir(d)) {
    const std::string n = e->d_name;
    // Dot files are the store's own, except the default value's ".v".
    const bool isValue = n.ends_with(kValueSuffix);
    if (n.empty() || (n[0] == '.' && !(isValue && n == kValueSuffix))) continue;
    if (folders ? (!isValue && platform::IsFolder(dir + "/" + n)) : isValue) names.push_back(n);
  }
  closedir(d);
  std::sort(names.begin(), names.end());
  return names;
}

std::u16string KeyNameOfFolder(const std::string& dir, const std::string& fileName) {
  if (auto name = ReadWholeFile(dir + "/" + fileName + "/" + kKeyNameFile);
      name && IsValidUtf8(*name)) {
    std::u16string n = Utf8ToUtf16(*name);
    if (IsValidKeyName(n) && KeyFileName(n) == fileName) return n;
  }
  return UnescapeFileName(fileName);
}

int RemoveTree(int dirFd) {
  DIR* d = fdopendir(dirFd);
  if (!d) {
    close(dirFd);
    return errno;
  }
  int err = 0;
  while (dirent* e = readdir(d)) {
    const std::string n = e->d_name;
    if (n == "." || n == "..") continue;
    struct stat st;
    if (fstatat(dirfd(d), n.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
    if (S_ISDIR(st.st_mode)) {
      const int sub = openat(dirfd(d), n.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
      if (sub >= 0 && RemoveTree(sub) == 0 && unlinkat(dirfd(d), n.c_str(), AT_REMOVEDIR) != 0) {
        err = errno;
      }
    } else if (unlinkat(dirfd(d), n.c_str(), 0) != 0) {
      err = errno;
    }
  }
  closedir(d);
  return err;
}

// Removes a key folder: first renamed into .tmp, so it disappears at once,
// then emptied. 0 or an errno.
int RemoveKeyFolder(const Location& loc) {
  if (!g_writable[static_cast<int>(loc.hive)]) return EACCES;
  const std::string tmpDir = HivePath(loc.hive) + "/.tmp";
  if (mkdir(tmpDir.c_str(), 0700) != 0 && errno != EEXIST) return errno;
  RemoveLeftovers(tmpDir);
  std::string grave = tmpDir + "/deleted-" + std::to_string(getpid()) + "-XXXXXX";
  if (!mkdtemp(grave.data())) return errno;
  const std::string target = grave + "/key";
  if (rename(loc.dir.c_str(), target.c_str()) != 0) {
    const int err = errno;
    rmdir(grave.c_str());
    return err;
  }
  const int fd = open(target.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd >= 0) RemoveTree(fd);
  rmdir(target.c_str());
  rmdir(grave.c_str());
  return 0;
}

LONG Win32Of(int err) {
  if (IsDenied(err)) return ERROR_ACCESS_DENIED;
  if (err == ENOENT) return ERROR_FILE_NOT_FOUND;
  return static_cast<LONG>(Win32FromErrno(err));
}

// Splits a sub-key path at its backslashes; one trailing backslash is allowed.
bool SplitSubKey(const char16_t* subKey, std::vector<std::u16string>& out) {
  if (!subKey) return true;
  std::u16string_view s(subKey);
  if (s.ends_with(u'\\')) s.remove_suffix(1);
  while (!s.empty()) {
    const size_t cut = s.find(u'\\');
    const std::u16string_view part = s.substr(0, cut);
    if (!IsValidKeyName(part)) return false;
    out.emplace_back(part);
    if (cut == std::u16string_view::npos) break;
    s.remove_prefix(cut + 1);
    if (s.empty()) return false;
  }
  return true;
}

// Looks up an open or predefined key; 0 or a Win32 error.
LONG Resolve(HKEY key, REGSAM needed, KeyRef& ref) {
  if (key == HKEY_CURRENT_USER || key == HKEY_LOCAL_MACHINE) {
    ref = KeyRef{key == HKEY_CURRENT_USER ? Root::User : Root::Machine, {}};
    return ERROR_SUCCESS;
  }
  std::lock_guard lock(g_mutex);
  auto it = g_openKeys.find(reinterpret_cast<uintptr_t>(key));
  if (it == g_openKeys.end()) return ERROR_INVALID_HANDLE;
  struct stat st;
  if (fstat(it->second.dirFd, &st) != 0 || st.st_nlink == 0) return ERROR_KEY_DELETED;
  if ((it->second.access & needed) != needed) return ERROR_ACCESS_DENIED;
  ref = it->second.ref;
  return ERROR_SUCCESS;
}

LONG ResolveWithSubKey(HKEY key, const char16_t* subKey, REGSAM needed, KeyRef& ref) {
  const LONG err = Resolve(key, needed, ref);
  if (err != ERROR_SUCCESS) return err;
  return SplitSubKey(subKey, ref.path) ? ERROR_SUCCESS : ERROR_INVALID_PARAMETER;
}

// Policy keys are read-only: asking for write access to one is refused.
bool PolicyRefused(const KeyRef& ref, REGSAM access) {
  const Hive hive = ref.root == Root::User ? Hive::PolicyCurrentUser : Hive::PolicyLocalMachine;
  return IsPolicyPath(ref.path) && (access & (KEY_SET_VALUE | KEY_CREATE_SUB_KEY)) &&
         !g_writable[static_cast<int>(hive)];
}

LONG NewHandle(KeyRef ref, REGSAM access, const std::string& dir, HKEY* result) {
  const int fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return Win32Of(errno);
  std::lock_guard lock(g_mutex);
  const uintptr_t handle = g_nextHandle;
  g_nextHandle += 4;
  g_openKeys[handle] = OpenKey{std::move(ref), access, fd};
  *result = reinterpret_cast<HKEY>(handle);
  return ERROR_SUCCESS;
}

// The first existing folder of the key, in read order.
std::optional<Location> FindKey(const KeyRef& ref) {
  for (auto& loc : ReadLocations(ref)) {
    if (platform::IsFolder(loc.dir)) return loc;
  }
  return std::nullopt;
}

bool CheckName(const char16_t* name, std::u16string_view& out) {
  out = name ? std::u16string_view(name) : std::u16string_view();
  return IsValidValueName(out);
}

// The values of a key as reads see them: per file name, the first folder wins.
std::map<std::string, StoredValue> MergedValues(const KeyRef& ref) {
  std::map<std::string, StoredValue> values;
  for (const auto& loc : ReadLocations(ref)) {
    for (const auto& file : ListDir(loc.dir, false)) {
      if (values.count(file)) continue;
      auto text = ReadWholeFile(loc.dir + "/" + file);
      if (!text) continue;
      auto value = ParseValueFile(*text);
      if (value && ValueFileName(value->name) == file) values.emplace(file, std::move(*value));
    }
  }
  return values;
}

std::map<std::string, std::u16string> MergedSubKeys(const KeyRef& ref) {
  std::map<std::string, std::u16string> keys;
  for (const auto& loc : ReadLocations(ref)) {
    for (const auto& file : ListDir(loc.dir, true)) {
      if (!keys.count(file)) keys.emplace(file, KeyNameOfFolder(loc.dir, file));
    }
  }
  return keys;
}

LONG CopyName(std::u16string_view name, char16_t* out, DWORD* length) {
  if (!out || !length) return ERROR_INVALID_PARAMETER;
  if (name.size() + 1 > *length) return ERROR_MORE_DATA;
  std::copy(name.begin(), name.end(), out);
  out[name.size()] = 0;
  *length = static_cast<DWORD>(name.size());
  return ERROR_SUCCESS;
}

LONG CopyData(const std::string& bytes, uint8_t* data, DWORD* size) {
  if (data && !size) return ERROR_INVALID_PARAMETER;
  if (!size) return ERROR_SUCCESS;
  const DWORD needed = static_cast<DWORD>(bytes.size());
  if (data && *size < needed) {
    *size = needed;
    return ERROR_MORE_DATA;
  }
  if (data) std::memcpy(data, bytes.data(), bytes.size());
  *size = needed;
  return ERROR_SUCCESS;
}

LONG DeleteKey(HKEY key, const char16_t* subKey, bool tree) {
  KeyRef ref;
  LONG err = ResolveWithSubKey(key, subKey, 0, ref);
  if (err != ERROR_SUCCESS) return err;
  if (ref.path.empty()) return ERROR_INVALID_PARAMETER;
  bool found = false;
  LONG result = ERROR_SUCCESS;
  for (const auto& loc : ReadLocations(ref)) {
    if (!platform::IsFolder(loc.dir)) continue;
    found = true;
    if (!tree && !ListDir(loc.dir, true).empty()) return ERROR_ACCESS_DENIED;
    if (const int e = RemoveKeyFolder(loc); e != 0) result = Win32Of(e);
  }
  return found ? result : ERROR_FILE_NOT_FOUND;
}

}  // namespace

std::string HivePath(Hive hive) {
  const char* root = std::getenv("PRISMADEL_REGISTRY_ROOT");
  const bool moved = root && *root;
  switch (hive) {
    case Hive::CurrentUser:
      return moved ? std::string(root) + "/HKCU" : ConfigHome() + "/Vexmora/registry/HKCU";
    case Hive::LocalMachine:
      return moved ? std::string(root) + "/HKLM" : "/var/lib/Vexmora/registry/HKLM";
    case Hive::PolicyCurrentUser:
      return moved ? std::string(root) + "/policies/HKCU" : "/etc/Vexmora/policies/HKCU";
    case Hive::PolicyLocalMachine:
      return moved ? std::string(root) + "/policies/HKLM" : "/etc/Vexmora/policies/HKLM";
  }
  return {};
}

void SetHiveWritableForTesting(Hive hive, bool writable) {
  g_writable[static_cast<int>(hive)] = writable;
}

LONG ExistingKeyFolders(HKEY key, const char16_t* subKey, std::vector<std::string>& folders) {
  KeyRef ref;
  const LONG err = ResolveWithSubKey(key, subKey, 0, ref);
  if (err != ERROR_SUCCESS) return err;
  folders.clear();
  for (const auto& loc : ReadLocations(ref)) {
    if (platform::IsFolder(loc.dir)) folders.push_back(loc.dir);
  }
  return folders.empty() ? ERROR_FILE_NOT_FOUND : ERROR_SUCCESS;
}

LONG DamagedValueFiles(HKEY key, std::vector<std::string>& paths) {
  KeyRef ref;
  const LONG err = Resolve(key, KEY_QUERY_VALUE, ref);
  if (err != ERROR_SUCCESS) return err;
  paths.clear();
  for (const auto& loc : ReadLocations(ref)) {
    for (const auto& file : ListDir(loc.dir, false)) {
      const std::string path = loc.dir + "/" + file;
      auto text = ReadWholeFile(path);
      auto value = text ? ParseValueFile(*text) : std::nullopt;
      if (!value || ValueFileName(value->name) != file) paths.push_back(path);
    }
  }
  return ERROR_SUCCESS;
}

}  // namespace platform::registry

using namespace platform::registry;

LONG RegCreateKeyExW(HKEY key, const char16_t* subKey, DWORD, char16_t*, DWORD, REGSAM access,
                     void*, HKEY* result, DWORD* disposition) {
  if (!result) return ERROR_INVALID_PARAMETER;
  KeyRef ref;
  LONG err = ResolveWithSubKey(key, subKey, 0, ref);
  if (err != ERROR_SUCCESS) return err;
  if (auto loc = FindKey(ref)) {
    if (PolicyRefused(ref, access)) return ERROR_ACCESS_DENIED;
    if (disposition) *disposition = REG_OPENED_EXISTING_KEY;
    return NewHandle(std::move(ref), access, loc->dir, result);
  }
  const auto locs = WriteLocations(ref);
  for (size_t i = 0; i < locs.size(); ++i) {
    const int e = CreateKeyFolders(locs[i]);
    if (e == 0) {
      if (disposition) *disposition = REG_CREATED_NEW_KEY;
      return NewHandle(std::move(ref), access, locs[i].dir, result);
    }
    if (!IsDenied(e) || i + 1 == locs.size()) return Win32Of(e);
  }
  return ERROR_ACCESS_DENIED;
}

LONG RegOpenKeyExW(HKEY key, const char16_t* subKey, DWORD, REGSAM access, HKEY* result) {
  if (!result) return ERROR_INVALID_PARAMETER;
  KeyRef ref;
  LONG err = ResolveWithSubKey(key, subKey, 0, ref);
  if (err != ERROR_SUCCESS) return err;
  auto loc = FindKey(ref);
  if (!loc) {
    // The roots exist before anything is written to them.
    if (ref.path.empty()) {
      *result = key;
      return ERROR_SUCCESS;
    }
    return ERROR_FILE_NOT_FOUND;
  }
  if (PolicyRefused(ref, access)) return ERROR_ACCESS_DENIED;
  return NewHandle(std::move(ref), access, loc->dir, result);
}

LONG RegCloseKey(HKEY key) {
  if (key == HKEY_CURRENT_USER || key == HKEY_LOCAL_MACHINE) return ERROR_SUCCESS;
  std::lock_guard lock(g_mutex);
  auto it = g_openKeys.find(reinterpret_cast<uintptr_t>(key));
  if (it == g_openKeys.end()) return ERROR_INVALID_HANDLE;
  close(it->second.dirFd);
  g_openKeys.erase(it);
  return ERROR_SUCCESS;
}

LONG RegQueryValueExW(HKEY key, const char16_t* valueName, DWORD*, DWORD* type, uint8_t* data,
                      DWORD* size) {
  KeyRef ref;
  LONG err = Resolve(key, KEY_QUERY_VALUE, ref);
  if (err != ERROR_SUCCESS) return err;
  std::u16string_view name;
  if (!CheckName(valueName, name)) return ERROR_INVALID_PARAMETER;
  if (data && !size) return ERROR_INVALID_PARAMETER;
  for (const auto& loc : ReadLocations(ref)) {
    if (auto value = ReadValue(loc.dir, name)) {
      if (type) *type = value->type;
      return CopyData(value->data, data, size);
    }
  }
  return ERROR_FILE_NOT_FOUND;
}

LONG RegSetValueExW(HKEY key, const char16_t* valueName, DWORD, DWORD type, const uint8_t* data,
                    DWORD size) {
  KeyRef ref;
  LONG err = Resolve(key, KEY_SET_VALUE, ref);
  if (err != ERROR_SUCCESS) return err;
  std::u16string_view name;
  if (!CheckName(valueName, name) || (!data && size != 0)) return ERROR_INVALID_PARAMETER;
  if (!ref.path.empty() && !FindKey(ref)) return ERROR_KEY_DELETED;
  StoredValue value{std::u16string(name), type,
                    std::string(reinterpret_cast<const char*>(data), data ? size : 0)};
  const std::string text = FormatValueFile(value);
  // What readers would refuse is not written either.
  if (text.size() > kMaxValueFileBytes) return ERROR_INVALID_PARAMETER;
  const auto locs = WriteLocations(ref);
  for (size_t i = 0; i < locs.size(); ++i) {
    const bool last = i + 1 == locs.size();
    int e = 0;
    if (!platform::IsFolder(locs[i].dir)) e = (last || ref.path.empty()) ? CreateKeyFolders(locs[i]) : ENOENT;
    if (e == 0) e = WriteFileAtomically(locs[i].hive, locs[i].dir + "/" + ValueFileName(name), text);
    if (e == 0) return ERROR_SUCCESS;
    if (last || !(IsDenied(e) || e == ENOENT)) return Win32Of(e);
  }
  return ERROR_ACCESS_DENIED;
}

LONG RegDeleteValueW(HKEY key, const char16_t* valueName) {
  KeyRef ref;
  LONG err = Resolve(key, KEY_SET_VALUE, ref);
  if (err != ERROR_SUCCESS) return err;
  std::u16string_view name;
  if (!CheckName(valueName, name)) return ERROR_INVALID_PARAMETER;
  for (const auto& loc : ReadLocations(ref)) {
    if (!ReadValue(loc.dir, name)) continue;
    if (!g_writable[static_cast<int>(loc.hive)]) return ERROR_ACCESS_DENIED;
    if (unlink((loc.dir + "/" + ValueFileName(name)).c_str()) != 0) return Win32Of(errno);
    return ERROR_SUCCESS;
  }
  return ERROR_FILE_NOT_FOUND;
}

LONG RegDeleteKeyW(HKEY key, const char16_t* subKey) {
  if (!subKey || !*subKey) return ERROR_INVALID_PARAMETER;
  return DeleteKey(key, subKey, false);
}

LONG RegDeleteTreeW(HKEY key, const char16_t* subKey) {
  if (subKey && *subKey) return DeleteKey(key, subKey, true);
  KeyRef ref;
  LONG err = Resolve(key, KEY_SET_VALUE, ref);
  if (err != ERROR_SUCCESS) return err;
  for (const auto& [file, name] : MergedSubKeys(ref)) {
    if (LONG e = DeleteKey(key, name.c_str(), true); e != ERROR_SUCCESS) return e;
  }
  for (const auto& [file, value] : MergedValues(ref)) {
    if (LONG e = RegDeleteValueW(key, value.name.c_str()); e != ERROR_SUCCESS) return e;
  }
  return ERROR_SUCCESS;
}

LONG RegEnumValueW(HKEY key, DWORD index, char16_t* name, DWORD* nameLength, DWORD*, DWORD* type,
                   uint8_t* data, DWORD* size) {
  KeyRef ref;
  LONG err = Resolve(key, KEY_QUERY_VALUE, ref);
  if (err != ERROR_SUCCESS) return err;
  const auto values = MergedValues(ref);
  if (index >= values.size()) return ERROR_NO_MORE_ITEMS;
  const auto& value = std::next(values.begin(), index)->second;
  err = CopyName(value.name, name, nameLength);
  if (err != ERROR_SUCCESS) return err;
  if (type) *type = value.type;
  return CopyData(value.data, data, size);
}

LONG RegEnumKeyExW(HKEY key, DWORD index, char16_t* name, DWORD* nameLength, DWORD*, char16_t*,
                   DWORD* classLength, void*) {
  KeyRef ref;
  LONG err = Resolve(key, KEY_ENUMERATE_SUB_KEYS, ref);
  if (err != ERROR_SUCCESS) return err;
  const auto keys = MergedSubKeys(ref);
  if (index >= keys.size()) return ERROR_NO_MORE_ITEMS;
  if (classLength) *classLength = 0;
  return CopyName(std::next(keys.begin(), index)->second, name, nameLength);
}
