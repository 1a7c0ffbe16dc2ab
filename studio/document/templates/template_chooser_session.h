// One run of the template chooser without its window: the lists shown, the
// picture timer's position, the download queue, and what each event of the
// dialog (a group chosen, a picture tried, Create, a background job's report)
// does to them. The dialog shows the lists and hands each download it is
// given to its background jobs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

#include "platform/core/hresult.h"
#include "studio/document/templates/template_catalogue.h"
#include "studio/document/templates/template_chooser.h"
#include "studio/document/templates/template_downloads.h"

namespace studio::document::templates {

class TemplateChooserSession {
 public:
  // `server` is the maker's server address (scheme and host); `productName` the product's name.
  TemplateChooserSession(TemplateFolders folders, std::string server, std::string productName);

  struct Opening {
    size_t shownGroup = 0;
    bool checkCatalogue = false;  // start the catalogue job; the session is busy until it reports
  };
  // Lists the groups and shows the stored one (else "Backgrounds").
  Opening Open(const std::string& storedGroup, std::optional<int64_t> lastCatalogueCheck, int64_t now);

  const std::vector<ChooserGroup>& Groups() const { return groups_; }
  const std::vector<ChooserItem>& Items() const { return items_; }
  std::optional<size_t> ShownGroupIndex() const;
  const std::string& ShownGroupName() const { return shownGroup_; }
  const TemplateDownloadQueue& Queue() const { return queue_; }
  const TemplateFolders& Folders() const { return folders_; }

  // Shows another group: its items from the first picture on; waiting downloads are dropped.
  // `listed`: its items as ChooserItems listed them on another thread (a group
  // may hold thousands); without them they are listed here.
  void ShowGroup(size_t index, std::optional<std::vector<ChooserItem>> listed = std::nullopt);

  // The picture timer's next item (blanks are passed over); nothing when all were tried.
  std::optional<size_t> NextPictureItem();
  // Whether the timer has items left to try.
  bool PicturesLeft() const;
  struct PictureOutcome {
    PictureDecision decision;
    std::optional<TemplateDownload> start;  // a download to hand to the jobs now
  };
  // The item's picture was tried (see DecidePicture); a downloadable item without one queues its picture.
  PictureOutcome PictureTried(size_t item, bool loaded, int width, int height);

  struct Choice {
    ChooserChoice choice;
    std::optional<TemplateDownload> start;  // the archive, when nothing else was running
  };
  // Create (or a double click) on an item.
  Choice Choose(size_t item);

  struct CatalogueOutcome {
    bool renewStamp = false;         // write "TemplateCheck" = now (also for a catalogue without marker)
    uint32_t statusStringId = 0;     // the failure's status text; 0: hide the status line
    bool itemsReloaded = false;      // the shown group changed: its items start again from the first picture
    CatalogueChanges changes;
    std::optional<TemplateDownload> start;
  };
  // The catalogue job reported, in two halves, so a window can apply a large
  // catalogue on a thread of its own: ApplyCatalogueFile touches only the disk
  // (any thread) the catalogue at `cataloguePath` after a success, then
  // CatalogueApplied (the window's thread) takes its changes. The session stays
  // busy, so no download starts, until CatalogueApplied. `onDisk`: the groups
  // as ChooserGroups lists them after the application, when that thread listed
  // them already (thousands of group folders are walked off the window's thread).
  // `listed`: the items of one group as ChooserItems lists them after the
  // application; taken when that group is still the one shown (a group of
  // thousands of templates is listed off the window's thread too).
  static CatalogueChanges ApplyCatalogueFile(const TemplateFolders& folders, const std::string& cataloguePath,
                                             const CatalogueProgress& progress = {}, std::stop_token stop = {});
  struct ListedItems {
    std::string group;
    std::vector<ChooserItem> items;
  };
  CatalogueOutcome CatalogueApplied(bool succeeded, HRESULT hr, CatalogueChanges changes,
                                    std::optional<std::vector<ChooserGroup>> onDisk = std::nullopt,
                                    std::optional<ListedItems> listed = std::nullopt);

  struct FileOutcome {
    FinishedDownload result;
    std::optional<size_t> updatedItem;  // an item of the shown group whose picture (and kind) changed
    std::optional<TemplateDownload> start;
  };
  // A single-file job reported for `target`.
  FileOutcome FileDownloaded(const std::string& target, bool succeeded, HRESULT hr);

 private:
  std::optional<TemplateDownload> StartNext() { return queue_.StartNext(server_, productName_); }
  // The shown group's items from the first picture on: `listed` when given, else read now.
  void ReloadItems(std::optional<std::vector<ChooserItem>> listed = std::nullopt);

  TemplateFolders folders_;
  std::string server_, productName_;
  std::vector<ChooserGroup> groups_;
  std::vector<ChooserItem> items_;
  std::string shownGroup_;
  size_t nextPicture_ = 0;
  TemplateDownloadQueue queue_;
};

}  // namespace studio::document::templates
