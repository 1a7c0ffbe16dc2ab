/*
 * Builds the template chooser's group and item lists from the template folders, and turns a
 * selected item into button states, a picture decision, a picture path and the result of Create.
 * ChooserGroups lists the group folders and makes sure there is exactly one "Backgrounds" group.
 * ChooserItems puts the three blanks in that group's list before its files. Both lists are ordered
 * by SortAsListed. The remaining functions are pure decisions over a single item and touch no
 * files.
 */
#include "studio/document/templates/template_chooser.h"

#include <algorithm>
#include <numeric>

#include "platform/core/text.h"

namespace studio::document::templates {
namespace {

// A blank's caption (the newline splits it over two lines), its image in the strip and its
// background colour.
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

// Sorted as the lists show them, each name converted once: a catalogue may
// bring thousands of groups, and a group thousands of templates.
template <typename T, typename Name>
void SortAsListed(std::vector<T>& values, Name name) {
  // Each name is converted to UTF-16 once, and an index permutation is sorted, so the comparator
  // does no conversion per comparison.
  std::vector<std::u16string> wide;
  wide.reserve(values.size());
  for (const T& value : values) wide.push_back(platform::Utf8ToUtf16(name(value)));
  std::vector<size_t> order(values.size());
  std::iota(order.begin(), order.end(), size_t{0});
  // Names equal under the case-insensitive ASCII compare fall back to their UTF-8 bytes, so "ABC"
  // comes before "abc". stable_sort keeps exact duplicates in their input order.
  std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
    const int c = platform::AsciiCompareNoCase(wide[a], wide[b]);
    return c != 0 ? c < 0 : name(values[a]) < name(values[b]);
  });
  std::vector<T> sorted;
  sorted.reserve(values.size());
  // The values are moved out in sorted order, and the moved-from vector is then replaced whole.
  for (size_t i : order) sorted.push_back(std::move(values[i]));
  values = std::move(sorted);
}

}  // namespace

std::vector<ChooserGroup> ChooserGroups(const TemplateFolders& folders) {
  std::vector<ChooserGroup> groups;
  bool haveBackgrounds = false;
  for (const GroupFolder& g : ListGroupFolders(folders)) {
    // A folder named exactly "Backgrounds" becomes the Backgrounds kind and keeps its hasNew flag.
    // Otherwise one without a mark is appended below.
    const bool backgrounds = g.name == kBackgroundsGroup;
    haveBackgrounds = haveBackgrounds || backgrounds;
    groups.push_back({g.name, backgrounds ? GroupKind::Backgrounds : GroupKind::Folder, g.hasNew});
  }
  if (!haveBackgrounds) groups.push_back({kBackgroundsGroup, GroupKind::Backgrounds, false});
  SortAsListed(groups, [](const ChooserGroup& g) -> const std::string& { return g.name; });
  return groups;
}

size_t InitialGroupIndex(const std::vector<ChooserGroup>& groups, const std::string& storedGroup) {
  // The stored group is tried first and "Backgrounds" second. For an empty list the 0 returned is
  // out of range, and ShowGroup ignores it.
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
      // Blanks carry no title, folder or file name.
      items.push_back({b.label, TemplateItemKind::Blank, b.image, kOverlayPlain, {}, {}, {}});
    }
  }
  for (const GroupFile& f : ListGroupFiles(folders, group.name)) {
    // Every file starts with the loading image; its picture is decided later by DecidePicture.
    items.push_back({f.title, f.downloadable ? TemplateItemKind::Downloadable : TemplateItemKind::Local,
                     kImageLoading, f.downloadable ? kOverlayDownloadable : kOverlayPlain, f.title, f.folder,
                     f.fileName});
  }
  // Blanks are sorted with the templates by label, so they take their alphabetical places.
  SortAsListed(items, [](const ChooserItem& item) -> const std::string& { return item.label; });
  return items;
}

bool ShouldCheckCatalogue(size_t groupCount, std::optional<int64_t> lastCheck, int64_t now) {
  // With 4 groups and a last check at t, a now of t + 86399 gives false and t + 86400 gives true.
  // With no stored check it gives true. Three groups or fewer never check.
  return groupCount > 3 && (!lastCheck || now - *lastCheck >= 86400);
}

ChooserButtons ButtonsFor(const ChooserItem* selected) {
  ChooserButtons b;
  // With no selection, Preview and OK are both disabled.
  if (selected == nullptr) return b;
  b.previewEnabled = selected->kind == TemplateItemKind::Local;
  b.okEnabled = true;
  b.okTextId = selected->kind == TemplateItemKind::Downloadable ? kTextDownload : kTextCreate;
  return b;
}

PictureDecision DecidePicture(const ChooserItem& item, bool loaded, int width, int height) {
  PictureDecision d;
  // A blank always shows its own strip image, whatever was loaded.
  if (item.kind == TemplateItemKind::Blank) {
    d.image = item.image;
    return d;
  }
  if (loaded) {
    // Only an exact 160 x 120 picture is used; the image index stays kImageNoPicture either way.
    d.usePicture = width == kPictureWidth && height == kPictureHeight;
    return d;
  }
  // A missing picture is fetched only for a downloadable item; a local one just shows no picture.
  d.queueDownload = item.kind == TemplateItemKind::Downloadable;
  return d;
}

std::string PicturePath(const ChooserItem& item) {
  if (item.kind == TemplateItemKind::Blank) return {};
  // For example, folder "/u/Nature/" and title "Lake" give "/u/Nature/Lake" plus
  // kPictureExtension.
  return item.folder + item.title + kPictureExtension;
}

ChooserChoice ChooseItem(const TemplateFolders& folders, const ChooserGroup& group, const ChooserItem& item) {
  ChooserChoice c;
  switch (item.kind) {
    case TemplateItemKind::Blank:
      // Blue gives 0x800000, white gives 0xFFFFFF, and black or any other image gives 0.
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
