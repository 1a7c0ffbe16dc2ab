// Where files live on Linux: the XDG base and user folders in place of the
// Windows shell folders. Paths are UTF-8 and have no trailing slash.
#pragma once

#include <string>

#include "platform/core/hresult.h"

namespace platform {

std::string HomeFolder();
std::string ConfigHome();  // $XDG_CONFIG_HOME or ~/.config
std::string CacheHome();   // $XDG_CACHE_HOME or ~/.cache: temporary files, downloads, logs
std::string DataHome();    // $XDG_DATA_HOME or ~/.local/share: per-user application data
// All-users application data: $PRISMADEL_COMMON_DATA or /var/lib.
std::string CommonDataFolder();

// The maker's and the product's words: the folders below the XDG folders and
// the settings keys (Software\<maker>\<product>) are named by them.
inline constexpr char16_t kMakerWord[] = u"Vexmora";
inline constexpr char16_t kProductWord[] = u"Prismadel";
// The product's own folder below the user's cache folder, CacheHome()/<maker>/<product>:
// downloads, the preview document, the log, the job files, the driver's programs.
std::string ProductCacheFolder();

enum class UserFolder { Desktop, Documents, Pictures, Videos };
// The XDG user directory (from user-dirs.dirs), or a default below the home folder.
std::string UserFolderPath(UserFolder which);

// The running executable (from /proc/self/exe) and its folder.
std::string ExecutablePath();
std::string ExecutableFolder();

// Creates `path` and any missing parents; the last folder gets `mode` (0700 for
// private folders). With requirePrivate, missing parents are made 0700, an
// existing last folder (the program's own) with more permissions than `mode` is
// narrowed to it, and E_ACCESSDENIED comes for a last folder that is a symbolic
// link or not owned by this user, and for a parent that another user owns or
// may write (a root-owned sticky folder such as /tmp excepted; a group of the
// user's own name and no other member is the user's), so a private folder
// cannot be redirected or read by others. A parent the program did not make is
// never changed.
HRESULT EnsureFolder(const std::string& path, unsigned mode = 0700, bool requirePrivate = false);

// open() with O_NOFOLLOW | O_CLOEXEC added: a symbolic link in the last component fails.
int OpenNoFollow(const std::string& path, int flags, unsigned mode = 0600);

}  // namespace platform
