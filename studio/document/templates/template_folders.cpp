/*
 * Locates the installed and per-user template trees and lists them for the chooser: the group
 * folders of both trees, the templates and placeholders of one group merged by title, and the
 * remote name inside a placeholder. Every listing walks folders through ForEachEntry and gathers
 * into a std::map, so results come out sorted by name with each name once. The last group shown
 * and the catalogue-check stamp are read and written as per-user settings under HKEY_CURRENT_USER.
 */
#include "studio/document/templates/template_folders.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <map>

#include "foundation/product_info.h"
#include "foundation/settings.h"
#include "foundation/settings_keys.h"
#include "platform/core/file_checks.h"
#include "platform/core/folders.h"
#include "platform/core/text.h"
#include "platform/registry/registry.h"
#include "studio/document/templates/template_catalogue.h"

namespace studio::document::templates {
namespace {

using nsTolvar::settings_keys::kStudioSettings;
constexpr char16_t kService[] = u"Service";
// The longest setting string read, in char16_t units; the buffer below holds one more unit that
// stays zero.
constexpr size_t kMaxSettingUnits = 260;

std::string Utf8(const std::u16string& s) { return platform::Utf16ToUtf8(s); }

std::string WithSlash(std::string path) {
  if (path.empty() || path.back() != '/') path += '/';
  return path;
}

bool EndsWithNoCase(const std::string& name, std::string_view suffix) {
  return name.size() > suffix.size() &&
         platform::AsciiLower(std::string_view(name).substr(name.size() - suffix.size())) == suffix;
}

using platform::IsFolder;
using platform::IsRegularFile;

// The names in a folder with their kind; an unreadable folder lists nothing.
template <typename Fn>
void ForEachEntry(const std::string& folder, Fn fn) {
  DIR* dir = ::opendir(folder.c_str());
  if (dir == nullptr) return;
  while (const dirent* e = ::readdir(dir)) {
    const std::string name = e->d_name;
    // Skips ".", ".." and every other name starting with a dot.
    if (name.empty() || name[0] == '.') continue;
    fn(name, IsFolder(folder + name));
  }
  ::closedir(dir);
}

HRESULT ReadStudioString(const nsTolvar::ProductInfo& info, const char16_t* value, std::u16string& out) {
  std::u16string key;
  if (!nsTolvar::BuildSettingsKeyPath(false, info.RegistryMakerName().c_str(), info.RegistryProductName().c_str(),
                                      kStudioSettings, key)) {
    return E_INVALIDARG;
  }
  HKEY hkey = nullptr;
  LONG err = RegOpenKeyExW(HKEY_CURRENT_USER, key.c_str(), 0, KEY_READ, &hkey);
  if (err != 0) return HRESULT_FROM_WIN32(static_cast<uint32_t>(err));
  char16_t buffer[kMaxSettingUnits + 1] = {};
  DWORD type = 0;
  // Leaving the last unit out of the size means even a value that fills the buffer keeps a
  // terminating zero, so Utf16Length stops inside it.
  DWORD size = sizeof buffer - sizeof(char16_t);
  err = RegQueryValueExW(hkey, value, nullptr, &type, reinterpret_cast<uint8_t*>(buffer), &size);
  RegCloseKey(hkey);
  if (err != 0) return HRESULT_FROM_WIN32(static_cast<uint32_t>(err));
  // Only a plain string value is accepted; any other stored type gives a type-mismatch error
  // instead of raw bytes.
  if (type != REG_SZ) return TYPE_E_TYPEMISMATCH;
  out.assign(buffer, platform::Utf16Length(buffer));
  return S_OK;
}

}  // namespace

TemplateFolders TemplateFoldersFor(const nsTolvar::ProductInfo& info) {
  TemplateFolders f;
  f.installed = WithSlash(Utf8(info.InstallFolder())) + "Templates/";
  // The per-user tree sits under the platform's data home, so each user has their own templates,
  // placeholders and pictures.
  f.user = platform::DataHome() + "/" + Utf8(info.RelativeDataPath()) + "/Templates/";
  return f;
}

std::vector<GroupFile> ListGroupFiles(const TemplateFolders& folders, const std::string& group) {
  std::map<std::string, GroupFile> byTitle;
  // The installed tree first, so the per-user tree's local templates win.
  for (const bool userTree : {false, true}) {
    const std::string folder = userTree ? folders.UserGroup(group) : folders.InstalledGroup(group);
    ForEachEntry(folder, [&](const std::string& name, bool isFolder) {
      if (isFolder) return;
      bool downloadable;
      std::string title;
      if (EndsWithNoCase(name, kTemplateExtension)) {
        downloadable = false;
        // sizeof counts the terminator, hence the minus one: ".pmdlit" removes 7 characters and
        // ".pmdlit-downloadable" 20; EndsWithNoCase needs a longer name, so a title is never
        // empty.
        title = name.substr(0, name.size() - (sizeof kTemplateExtension - 1));
      } else if (userTree && EndsWithNoCase(name, kPlaceholderExtension)) {
        downloadable = true;
        title = name.substr(0, name.size() - (sizeof kPlaceholderExtension - 1));
      } else {
        return;
      }
      if (!IsSafeTemplateName(title)) return;
      auto it = byTitle.find(title);
      if (it == byTitle.end()) {
        byTitle.emplace(title, GroupFile{title, folder, name, downloadable});
      } else if (!downloadable) {
        it->second = GroupFile{title, folder, name, false};
      }
    });
  }
  std::vector<GroupFile> out;
  out.reserve(byTitle.size());
  for (auto& entry : byTitle) out.push_back(std::move(entry.second));
  return out;
}

std::string FindTemplateFile(const std::string& folder, const std::string& title) {
  const std::string wanted = title + kTemplateExtension;
  std::string found;
  ForEachEntry(folder, [&](const std::string& name, bool isFolder) {
    // The title must match in exact case and the name must be exactly title plus extension, while
    // the extension may differ in case: for "Poster", "Poster.PMDLIT" matches but "poster.pmdlit"
    // does not; the first match in directory order is kept.
    if (!isFolder && found.empty() && name.size() == wanted.size() && name.compare(0, title.size(), title) == 0 &&
        EndsWithNoCase(name, kTemplateExtension)) {
      found = name;
    }
  });
  return found;
}

std::vector<GroupFolder> ListGroupFolders(const TemplateFolders& folders) {
  std::map<std::string, GroupFolder> byName;
  for (const std::string& tree : {folders.installed, folders.user}) {
    ForEachEntry(tree, [&](const std::string& name, bool isFolder) {
      // emplace keeps the first entry, so a group present in both trees appears once.
      if (isFolder && IsSafeTemplateName(name)) byName.emplace(name, GroupFolder{name, false});
    });
  }
  std::vector<GroupFolder> out;
  for (auto& entry : byName) {
    GroupFolder& group = entry.second;
    const std::string userFolder = folders.UserGroup(group.name);
    // Only the per-user tree is searched, because placeholders and their pictures are written
    // there. Example: "Cards/X.pmdlit-downloadable" without "Cards/X.jpg" marks Cards as new.
    ForEachEntry(userFolder, [&](const std::string& file, bool isFolder) {
      // Once hasNew is set, the remaining entries are still walked but ignored.
      if (isFolder || group.hasNew || !EndsWithNoCase(file, kPlaceholderExtension)) return;
      const std::string title = file.substr(0, file.size() - (sizeof kPlaceholderExtension - 1));
      if (!IsRegularFile(userFolder + title + kPictureExtension)) group.hasNew = true;
    });
    out.push_back(std::move(group));
  }
  return out;
}

std::string ReadPlaceholder(const std::string& path) {
  const int fd = platform::OpenNoFollow(path, O_RDONLY);
  if (fd < 0) return {};
  std::string text(4096, '\0');
  size_t got = 0;
  while (got < text.size()) {
    const ssize_t n = ::read(fd, text.data() + got, text.size() - got);
    // A read interrupted by a signal is retried; an error or end of file stops reading and keeps
    // what was read so far.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    got += static_cast<size_t>(n);
  }
  ::close(fd);
  text.resize(got);
  // Without a line end, find_first_of gives npos and the whole text is kept. Example: "  abc
  // \r\nrest" becomes "abc".
  text = text.substr(0, text.find_first_of("\r\n"));
  const size_t first = text.find_first_not_of(" \t");
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

std::string ReadTemplateGroup(const nsTolvar::ProductInfo& info) {
  std::u16string value;
  // A failed read and an empty stored value both fall back to the default group.
  if (FAILED(ReadStudioString(info, kTemplateGroupValue, value)) || value.empty()) return kDefaultTemplateGroup;
  return Utf8(value);
}

HRESULT WriteTemplateGroup(const nsTolvar::ProductInfo& info, const std::string& group) {
  return nsTolvar::WriteSettingString(platform::Utf8ToUtf16(group).c_str(), HKEY_CURRENT_USER,
                                      info.RegistryMakerName().c_str(), info.RegistryProductName().c_str(),
                                      kStudioSettings, kTemplateGroupValue);
}

std::optional<int64_t> ReadTemplateCheckStamp(const nsTolvar::ProductInfo& info) {
  int64_t stamp = 0;
  DWORD size = sizeof stamp;
  if (FAILED(nsTolvar::ReadSettingBinary(HKEY_CURRENT_USER, false, info.RegistryMakerName().c_str(),
                                         info.RegistryProductName().c_str(), kService, kTemplateCheckValue, &stamp,
                                         &size)) ||
      size != sizeof stamp) {
    return std::nullopt;
  }
  return stamp;
}

HRESULT WriteTemplateCheckStamp(const nsTolvar::ProductInfo& info, int64_t stamp) {
  return nsTolvar::WriteSetting64(&stamp, HKEY_CURRENT_USER, info.RegistryMakerName().c_str(),
                                  info.RegistryProductName().c_str(), kService, kTemplateCheckValue);
}

}  // namespace studio::document::templates
