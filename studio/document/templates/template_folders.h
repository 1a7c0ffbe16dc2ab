// Where templates live: the installed templates folder, read-only, and the
// per-user one beside it that takes placeholders, pictures and unpacked
// downloads. A group is a folder in either tree; its templates are the union.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/hresult.h"

namespace nsTolvar {
class ProductInfo;
}

namespace studio::document::templates {

inline constexpr char kTemplateExtension[] = ".pmdlit";
inline constexpr char kPlaceholderExtension[] = ".pmdlit-downloadable";
inline constexpr char kPictureExtension[] = ".jpg";
inline constexpr char kArchiveExtension[] = ".zip";
inline constexpr char kCatalogueFileName[] = "templates.dat";

struct TemplateFolders {
  std::string installed;  // ends with "/"; may not exist
  std::string user;       // ends with "/"; created when first written

  // The group's folder in each tree ("<tree><group>/").
  std::string InstalledGroup(const std::string& group) const { return installed + group + "/"; }
  std::string UserGroup(const std::string& group) const { return user + group + "/"; }
};

// The install folder's "Templates/" and the per-user data folder's
// "<maker>/<product>/Templates/".
TemplateFolders TemplateFoldersFor(const nsTolvar::ProductInfo& info);

// One template file found in a group, by title.
struct GroupFile {
  std::string title;
  std::string folder;    // the folder holding it, ending with "/"
  std::string fileName;  // as on disk (the extension's case may differ)
  bool downloadable = false;  // a placeholder, not a local template
};

// The group's local templates and placeholders, titles sorted. A local template
// hides a placeholder of the same title; a local template of the per-user tree
// wins over one of the installed tree. Placeholders count only in the per-user
// tree, where downloads go. Files with unsafe titles are passed over.
std::vector<GroupFile> ListGroupFiles(const TemplateFolders& folders, const std::string& group);

// The local template of that title in one folder: its file name as on disk
// (the extension in any case); empty when there is none.
std::string FindTemplateFile(const std::string& folder, const std::string& title);

struct GroupFolder {
  std::string name;
  bool hasNew = false;  // a placeholder without its picture
};
// The group folders of both trees (names starting with a dot and unsafe names
// passed over), sorted by name, each once.
std::vector<GroupFolder> ListGroupFolders(const TemplateFolders& folders);

// The first line of a placeholder (at most 4 KB read, a link not followed),
// line end and surrounding blanks removed; empty when it cannot be read.
std::string ReadPlaceholder(const std::string& path);

// Settings of the chooser: the group shown last (studio profile, "Settings"
// "TemplateGroup") and the time of the last catalogue check (the user's
// "Service" "TemplateCheck", 8 bytes of seconds since 1970). The check's stamp
// is per user because the placeholders it writes are.
inline constexpr char16_t kTemplateGroupValue[] = u"TemplateGroup";
inline constexpr char16_t kTemplateCheckValue[] = u"TemplateCheck";
inline constexpr char kDefaultTemplateGroup[] = "Demos";
std::string ReadTemplateGroup(const nsTolvar::ProductInfo& info);
HRESULT WriteTemplateGroup(const nsTolvar::ProductInfo& info, const std::string& group);
std::optional<int64_t> ReadTemplateCheckStamp(const nsTolvar::ProductInfo& info);
HRESULT WriteTemplateCheckStamp(const nsTolvar::ProductInfo& info, int64_t stamp);

}  // namespace studio::document::templates
