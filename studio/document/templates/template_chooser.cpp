#include "studio/document/templates/template_chooser.h"

#include <algorithm>

#include "platform/core/text.h"

namespace studio::document::templates {
namespace {

struct Blank {
  const char* label;
  int image;
  uint32_t colour;
};
constexpr Blank kBlanks[] = {
    {"Blank\nBlack Background", kImageBlackBlank, 0x000000},
    {"Blank\nBlue Background", kImageBlueBlank, 0x800000},
    {"Blank\nWhite Background", kImageWhiteBlank, 0xFFFFFF},
};

bool ListLess(const std::string& a, const std::string& b) {
  const int c = platform::AsciiCompareNoCase(platform::Utf8ToUtf16(a), platform::Utf8ToUtf16(b));
  return c != 0 ? c < 0 : a < b;
}

}  // namespace

std::vector<ChooserGroup> ChooserGroups(const TemplateFolders& folders) {
  std::vector<ChooserGroup> groups;
  bool haveBackgrounds = false;
  for (const GroupFolder& g : ListGroupFolders(folders)) {
    const bool backgrounds = g.name == kBackgroundsGroup;
    haveBackgrounds = haveBackgrounds || backgrounds;
    groups.push_back({g.name, backgrounds ? GroupKind::Backgrounds : GroupKind::Folder, g.hasNew});
  }
  if (!haveBackgrounds) groups.push_back({kBackgroundsGroup, GroupKind::Backgrounds, false});
  std::sort(groups.begin(), groups.end(),
            [](const ChooserGroup& a, const ChooserGroup& b) { return ListLess(a.name, b.name); });
  return groups;
}

size_t InitialGroupIndex(const std::vector<ChooserGroup>& groups, const std::string& storedGroup) {
  for (const std::string& name : {storedGroup, std::string(kBackgroundsGroup)}) {
    for (size_t i = 0; i < groups.size(); ++i) {
      if (groups[i].name == name) return i;
    }
  }
  return 0;
}

std::vector<ChooserItem> ChooserItems(const TemplateFolders& folders, const ChooserGroup& group) {
  std::vector<ChooserItem> items;
  if (group.kind == GroupKind::Backgrounds) {
    for (const Blank& b : kBlanks) {
      items.push_back({b.label, TemplateItemKind::Blank, b.image, kOverlayPlain, {}, {}, {}});
    }
  }
  for (const GroupFile& f : ListGroupFiles(folders, group.name)) {
    items.push_back({f.title, f.downloadable ? TemplateItemKind::Downloadable : TemplateItemKind::Local,
                     kImageLoading, f.downloadable ? kOverlayDownloadable : kOverlayPlain, f.title, f.folder,
                     f.fileName});
  }
  std::stable_sort(items.begin(), items.end(),
                   [](const ChooserItem& a, const ChooserItem& b) { return ListLess(a.label, b.label); });
  return items;
}

bool ShouldCheckCatalogue(size_t groupCount, std::optional<int64_t> lastCheck, int64_t now) {
  return groupCount > 3 && (!lastCheck || now - *lastCheck >= 86400);
}

ChooserButtons ButtonsFor(const ChooserItem* selected) {
  ChooserButtons b;
  if (selected == nullptr) return b;
  b.previewEnabled = selected->kind == TemplateItemKind::Local;
  b.okEnabled = true;
  b.okTextId = selected->kind == TemplateItemKind::Downloadable ? kTextDownload : kTextCreate;
  return b;
}

PictureDecision DecidePicture(const ChooserItem& item, bool loaded, int width, int height) {
  PictureDecision d;
  if (item.kind == TemplateItemKind::Blank) {
    d.image = item.image;
    return d;
  }
  if (loaded) {
    d.usePicture = width == kPictureWidth && height == kPictureHeight;
    return d;
  }
  d.queueDownload = item.kind == TemplateItemKind::Downloadable;
  return d;
}

std::string PicturePath(const ChooserItem& item) {
  if (item.kind == TemplateItemKind::Blank) return {};
  return item.folder + item.title + kPictureExtension;
}

ChooserChoice ChooseItem(const TemplateFolders& folders, const ChooserGroup& group, const ChooserItem& item) {
  ChooserChoice c;
  switch (item.kind) {
    case TemplateItemKind::Blank:
      c.background = item.image == kImageBlueBlank ? 0x800000u : item.image == kImageWhiteBlank ? 0xFFFFFFu : 0u;
      c.closeWithOk = true;
      break;
    case TemplateItemKind::Local:
      c.templatePath = item.folder + item.fileName;
      c.closeWithOk = true;
      break;
    case TemplateItemKind::Downloadable:
      // The archive unpacks into the per-user folder, where the template then lives.
      c.templatePath = folders.UserGroup(group.name) + item.title + kTemplateExtension;
      c.archiveToQueue = folders.UserGroup(group.name) + item.title + kArchiveExtension;
      break;
  }
  return c;
}

}  // namespace studio::document::templates
