#include "studio/document/templates/template_catalogue.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <map>
#include <set>

#include "platform/core/atomic_file.h"
#include "platform/core/blanks.h"
#include "platform/core/file_checks.h"
#include "platform/core/folders.h"
#include "platform/core/text.h"
#include "platform/net/http_get.h"
#include "studio/document/templates/template_folders.h"

namespace studio::document::templates {
namespace {

constexpr size_t kMaxCatalogueBytes = size_t{4} << 20;

std::string ToUtf8(std::string_view bytes, bool utf8) {
  if (utf8) return std::string(bytes);
  return platform::Utf16ToUtf8(platform::Cp1252ToUtf16(bytes));
}

bool HasControl(std::string_view s) {
  return std::any_of(s.begin(), s.end(), [](char c) {
    const auto u = static_cast<unsigned char>(c);
    return u < 0x20 || u == 0x7F;
  });
}

// One entry line: op, '"', group, '\', title, '"', remote name.
bool ParseEntry(std::string_view line, bool utf8, TemplateCatalogEntry& entry) {
  if (line[0] != '+' && line[0] != '-') return false;
  const std::string_view rest = line.substr(2);
  const size_t slash = rest.find('\\');
  if (slash == std::string_view::npos) return false;
  const size_t quote = rest.find('"', slash + 1);
  if (quote == std::string_view::npos) return false;
  entry.operation = line[0];
  entry.group = ToUtf8(platform::Trim(rest.substr(0, slash)), utf8);
  entry.title = ToUtf8(platform::Trim(rest.substr(slash + 1, quote - slash - 1)), utf8);
  entry.remoteName = ToUtf8(platform::Trim(rest.substr(quote + 1)), utf8);
  // An entry to add names what to download; without that it could only be listed and never fetched.
  if (entry.operation == '+' && entry.remoteName.empty()) return false;
  return IsSafeTemplateName(entry.group) && IsSafeTemplateName(entry.title) && !HasControl(entry.remoteName);
}

// Group folders are written into and placeholders removed: the names
// themselves, never links.
using platform::EntryExists;
using platform::IsFolderItself;

}  // namespace

bool IsSafeTemplateName(std::string_view name) {
  if (name.empty() || name.size() > kMaxTemplateNameBytes || !platform::IsValidUtf8(name)) return false;
  if (name.front() == '.' || name.find("..") != std::string_view::npos) return false;
  if (name.find_first_of("/\\") != std::string_view::npos || HasControl(name)) return false;
  const std::u16string wide = platform::Utf8ToUtf16(name);
  if (wide.size() > kMaxTemplateNameChars) return false;
  // C1 controls and the Unicode line and paragraph separators would break a listing as well.
  return std::none_of(wide.begin(), wide.end(), [](char16_t c) {
    return (c >= 0x80 && c <= 0x9F) || c == 0x2028 || c == 0x2029;
  });
}

TemplateCatalogue ParseTemplateCatalogue(std::string_view bytes) {
  TemplateCatalogue out;
  // One decision for the whole file, so every name of it reads the same way.
  const bool utf8 = platform::IsValidUtf8(bytes);
  size_t lineNumber = 0;
  size_t pos = 0;
  while (pos < bytes.size()) {
    size_t end = bytes.find('\n', pos);
    if (end == std::string_view::npos) end = bytes.size();
    std::string_view line = bytes.substr(pos, end - pos);
    pos = end + 1;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    ++lineNumber;
    // A line beyond the limit is refused whole, so no part of it reads as a line of its own.
    const bool tooLong = line.size() > kCatalogueMaxLine;
    if (!out.hasMarker) {
      if (lineNumber > kCatalogueMarkerLines) break;
      if (!tooLong && line.find(kCatalogueMarker) != std::string_view::npos) out.hasMarker = true;
      continue;
    }
    if (tooLong) {
      out.refusedLines.push_back(lineNumber);
      continue;
    }
    if (line.size() < 6 || line[1] != '"') continue;
    if (out.entries.size() == kCatalogueMaxEntries) {
      out.refusedLines.push_back(lineNumber);
      break;
    }
    TemplateCatalogEntry entry;
    if (ParseEntry(line, utf8, entry)) {
      out.entries.push_back(std::move(entry));
    } else {
      out.refusedLines.push_back(lineNumber);
    }
  }
  return out;
}

HRESULT ReadTemplateCatalogue(const std::string& path, TemplateCatalogue& out) {
  out = {};
  const int fd = platform::OpenFileToRead(path, O_NOFOLLOW);
  if (fd < 0) return HrFromErrno(errno);
  std::string bytes;
  char buffer[16384];
  HRESULT hr = S_OK;
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      hr = HrFromErrno(errno);
      break;
    }
    if (n == 0) break;
    if (bytes.size() + static_cast<size_t>(n) > kMaxCatalogueBytes) {
      hr = HRESULT_FROM_WIN32(platform::net::ERROR_FILE_TOO_LARGE);
      break;
    }
    bytes.append(buffer, static_cast<size_t>(n));
  }
  ::close(fd);
  if (FAILED(hr)) return hr;
  out = ParseTemplateCatalogue(bytes);
  return S_OK;
}

CatalogueChanges ApplyTemplateCatalogue(const TemplateCatalogue& catalogue, const TemplateFolders& folders,
                                        const CatalogueProgress& progress, std::stop_token stop) {
  constexpr size_t kProgressStep = 100;
  CatalogueChanges changes;
  size_t done = 0;
  // Each group's folders are listed once for the whole catalogue: entries only
  // add or remove placeholders, which never change the local templates.
  struct Group {
    std::set<std::string> localTitles;
    bool existed = false;  // in either tree before this catalogue
    bool ready = false;    // the per-user folder exists
    bool changed = false;  // listed in changes.changedGroups
  };
  std::map<std::string, Group> groups;
  bool wrote = false;
  for (const TemplateCatalogEntry& e : catalogue.entries) {
    if (stop.stop_requested()) {
      changes.stopped = true;
      break;
    }
    if (progress && done % kProgressStep == 0 && done > 0) progress(done, catalogue.entries.size());
    ++done;
    auto [it, fresh] = groups.try_emplace(e.group);
    Group& group = it->second;
    const std::string folder = folders.UserGroup(e.group);
    if (fresh) {
      for (const GroupFile& f : ListGroupFiles(folders, e.group)) {
        if (!f.downloadable) group.localTitles.insert(f.title);
      }
      group.existed = IsFolderItself(folders.InstalledGroup(e.group)) || IsFolderItself(folder);
    }
    if (group.localTitles.count(e.title) != 0) continue;
    const std::string placeholder = folder + e.title + kPlaceholderExtension;
    if (e.operation == '+') {
      if (!group.ready) {
        if (FAILED(platform::EnsureFolder(folder.substr(0, folder.size() - 1), 0755))) {
          ++changes.failedEntries;
          continue;
        }
        // Each group becomes ready once, so each is listed once.
        group.ready = true;
        if (!group.existed) changes.newGroups.push_back(e.group);
      }
      const bool existed = EntryExists(placeholder);
      // A placeholder can be written again from the catalogue: one flush at the
      // end instead of one each.
      if (FAILED(platform::WriteFileAtomically(placeholder, e.remoteName, {.flush = false}))) {
        ++changes.failedEntries;
        continue;
      }
      wrote = true;
      if (!existed) {
        if (!group.changed) changes.changedGroups.push_back(e.group);
        group.changed = true;
        changes.addedPlaceholders.push_back({e.group, e.title});
      }
    } else if (IsFolderItself(folder.substr(0, folder.size() - 1)) && ::unlink(placeholder.c_str()) == 0) {
      // Only inside a real group folder: a link in its place is not followed.
      ::unlink((folder + e.title + kPictureExtension).c_str());
      changes.removedTemplates.push_back({e.group, e.title});
    }
  }
  if (wrote) {
    const int fd = ::open(folders.user.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
      ::syncfs(fd);
      ::close(fd);
    }
  }
  if (progress && !changes.stopped) progress(catalogue.entries.size(), catalogue.entries.size());
  return changes;
}

}  // namespace studio::document::templates
