// The template chooser's lists and decisions: groups (template folders plus
// "Backgrounds"), the three blanks, local and downloadable templates, the
// buttons for a selection, the picture shown for an item and the result of
// Create. The window draws what this decides.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "studio/document/templates/template_folders.h"

namespace studio::document::templates {

inline constexpr char kBackgroundsGroup[] = "Backgrounds";

// Group-list item data.
enum class GroupKind : uint32_t { Backgrounds = 0, Folder = 1 };
// Template-list item data.
enum class TemplateItemKind : uint32_t { Blank = 1, Local = 2, Downloadable = 3 };

// Images of the 160 x 120 strip; overlay 1 is image 0, overlay 2 is image 5.
enum TemplateImage : int {
  kImageLoading = 0,
  kImageBlackBlank = 1,
  kImageBlueBlank = 2,
  kImageWhiteBlank = 3,
  kImageNoPicture = 4,
  kImageDownloadable = 5,
};
inline constexpr int kOverlayPlain = 1;
inline constexpr int kOverlayDownloadable = 2;
inline constexpr int kPictureWidth = 160;
inline constexpr int kPictureHeight = 120;

// Strings of the chooser.
inline constexpr uint32_t kTextDownload = 800;
inline constexpr uint32_t kTextCreate = 801;
inline constexpr uint32_t kTextDownloading = 802;
inline constexpr uint32_t kStatusCheckingCatalogue = 3100;
inline constexpr uint32_t kStatusDownloadingTemplate = 3101;
// The hint shown when a download starts.
inline constexpr uint32_t kHintTemplateDownload = 49500;

struct ChooserGroup {
  std::string name;
  GroupKind kind = GroupKind::Folder;
  bool hasNew = false;  // drawn highlighted: a placeholder lacks its picture
};

struct ChooserItem {
  std::string label;  // the title, or "Blank\n... Background"
  TemplateItemKind kind = TemplateItemKind::Blank;
  int image = kImageLoading;
  int overlay = kOverlayPlain;
  std::string title;     // empty for blanks
  std::string folder;    // where the template (or its placeholder) lives, ending with "/"
  std::string fileName;  // the template's or placeholder's file name in that folder
};

// The group folders of both trees plus "Backgrounds" (a folder of that name
// takes its place), sorted as the list shows them.
std::vector<ChooserGroup> ChooserGroups(const TemplateFolders& folders);
// The group to select first: the stored one, else "Backgrounds", else the first.
size_t InitialGroupIndex(const std::vector<ChooserGroup>& groups, const std::string& storedGroup);
// The items of a group: the blanks for "Backgrounds", then its templates.
std::vector<ChooserItem> ChooserItems(const TemplateFolders& folders, const ChooserGroup& group);

// Whether the online catalogue is checked when the chooser opens: more than
// three groups and no check within a day.
bool ShouldCheckCatalogue(size_t groupCount, std::optional<int64_t> lastCheck, int64_t now);

struct ChooserButtons {
  bool previewEnabled = false;
  bool okEnabled = false;
  uint32_t okTextId = kTextCreate;
};
ChooserButtons ButtonsFor(const ChooserItem* selected);

// What to show for an item once its picture was tried: `loaded` with the
// picture's size, or not loaded (missing or unreadable).
struct PictureDecision {
  int image = kImageNoPicture;
  bool usePicture = false;    // add the loaded picture to the strip and show it
  bool queueDownload = false;  // fetch the picture (downloadable items only)
};
PictureDecision DecidePicture(const ChooserItem& item, bool loaded, int width, int height);
// The item's picture: title + ".jpg" beside it; empty for blanks.
std::string PicturePath(const ChooserItem& item);

// The result of Create (or a double click) on an item.
struct ChooserChoice {
  bool closeWithOk = false;   // also store the group shown as "TemplateGroup"
  uint32_t background = 0;    // COLORREF of a blank: 0, 0x800000 or 0xFFFFFF
  std::string templatePath;   // the template to open; empty for a blank
  std::string archiveToQueue;  // a downloadable template: the archive to fetch first
};
ChooserChoice ChooseItem(const TemplateFolders& folders, const ChooserGroup& group, const ChooserItem& item);

}  // namespace studio::document::templates
