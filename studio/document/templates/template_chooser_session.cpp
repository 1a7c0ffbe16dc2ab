/*
 * Holds the chooser's state for one opening: the groups, the shown group (kept by name so it
 * survives re-sorting), that group's items, a cursor over pictures still to try, and a download
 * queue. Open builds the groups and shows the first group. The window then pulls items through
 * NextPictureItem and reports each try to PictureTried, which may queue a picture download. Choose
 * may put a template archive at the queue's front. Each finished catalogue run or download is
 * reported to CatalogueApplied or FileDownloaded. Both call queue_.Finished first and StartNext
 * last, so the queue moves on.
 */
#include "studio/document/templates/template_chooser_session.h"

#include <algorithm>
#include <unordered_set>

namespace studio::document::templates {
namespace {


}  // namespace

TemplateChooserSession::TemplateChooserSession(TemplateFolders folders, std::string server, std::string productName)
    : folders_(std::move(folders)), server_(std::move(server)), productName_(std::move(productName)) {}

TemplateChooserSession::Opening TemplateChooserSession::Open(const std::string& storedGroup,
                                                             std::optional<int64_t> lastCatalogueCheck, int64_t now) {
  // The groups must exist before InitialGroupIndex and ShowGroup can use them.
  groups_ = ChooserGroups(folders_);
  Opening opening;
  opening.shownGroup = InitialGroupIndex(groups_, storedGroup);
  ShowGroup(opening.shownGroup);
  opening.checkCatalogue = ShouldCheckCatalogue(groups_.size(), lastCatalogueCheck, now);
  // The queue is held busy for the catalogue check. CatalogueApplied releases it with Finished.
  if (opening.checkCatalogue) queue_.SetBusy(true);
  return opening;
}

std::optional<size_t> TemplateChooserSession::ShownGroupIndex() const {
  // A linear search by name. It gives nothing once a new group list no longer holds the shown
  // group.
  for (size_t i = 0; i < groups_.size(); ++i) {
    if (groups_[i].name == shownGroup_) return i;
  }
  return std::nullopt;
}

void TemplateChooserSession::ShowGroup(size_t index, std::optional<std::vector<ChooserItem>> listed) {
  // An out-of-range index is ignored, and the previous group and items stay.
  if (index >= groups_.size()) return;
  shownGroup_ = groups_[index].name;
  ReloadItems(std::move(listed));
}

void TemplateChooserSession::ReloadItems(std::optional<std::vector<ChooserItem>> listed) {
  items_.clear();
  if (listed) items_ = std::move(*listed);
  else if (const std::optional<size_t> shown = ShownGroupIndex()) items_ = ChooserItems(folders_, groups_[*shown]);
  // Indexes into the old list no longer apply, so the picture cursor restarts and the queue is
  // cleared.
  nextPicture_ = 0;
  queue_.Clear();
}

std::optional<size_t> TemplateChooserSession::NextPictureItem() {
  while (nextPicture_ < items_.size()) {
    // The cursor moves past blanks, and each other item is handed out once per list.
    const size_t i = nextPicture_++;
    if (items_[i].kind != TemplateItemKind::Blank) return i;
  }
  return std::nullopt;
}

bool TemplateChooserSession::PicturesLeft() const {
  for (size_t i = nextPicture_; i < items_.size(); ++i) {
    if (items_[i].kind != TemplateItemKind::Blank) return true;
  }
  return false;
}

TemplateChooserSession::PictureOutcome TemplateChooserSession::PictureTried(size_t item, bool loaded, int width,
                                                                            int height) {
  PictureOutcome out;
  // An index from a replaced list is ignored.
  if (item >= items_.size()) return out;
  out.decision = DecidePicture(items_[item], loaded, width, height);
  items_[item].image = out.decision.image;
  if (out.decision.queueDownload) {
    // Picture downloads go to the back, while Choose puts archives at the front, so a chosen
    // template goes ahead of any queued pictures.
    queue_.PushBack(PicturePath(items_[item]));
    out.start = StartNext();
  }
  return out;
}

TemplateChooserSession::Choice TemplateChooserSession::Choose(size_t item) {
  Choice out;
  const std::optional<size_t> shown = ShownGroupIndex();
  // With no shown group there is nothing to choose, and the result is empty.
  if (item >= items_.size() || !shown) return out;
  out.choice = ChooseItem(folders_, groups_[*shown], items_[item]);
  if (!out.choice.archiveToQueue.empty()) {
    queue_.PushFront(out.choice.archiveToQueue);
    out.start = StartNext();
  }
  return out;
}

CatalogueChanges TemplateChooserSession::ApplyCatalogueFile(const TemplateFolders& folders,
                                                            const std::string& cataloguePath,
                                                            const CatalogueProgress& progress,
                                                            std::stop_token stop) {
  TemplateCatalogue catalogue;
  // An unreadable file gives empty changes, the same as a catalogue without entries. This call
  // uses only its arguments, not the session's state.
  if (FAILED(ReadTemplateCatalogue(cataloguePath, catalogue))) return {};
  return ApplyTemplateCatalogue(catalogue, folders, progress, stop);
}

TemplateChooserSession::CatalogueOutcome TemplateChooserSession::CatalogueApplied(bool succeeded, HRESULT hr,
                                                                                  CatalogueChanges changes,
                                                                                  std::optional<std::vector<ChooserGroup>> onDisk,
                                                                                  std::optional<ListedItems> listed) {
  CatalogueOutcome out;
  queue_.Finished();
  if (!succeeded) {
    // A failure reported with a success code is mapped to E_FAIL, so a failure string is always
    // chosen and renewStamp stays false.
    out.statusStringId = DownloadFailureStringId(FAILED(hr) ? hr : E_FAIL);
    out.start = StartNext();
    return out;
  }
  out.renewStamp = true;
  out.changes = std::move(changes);
  // Groups as they now are on disk; those that gained placeholders in this run stay marked
  // even once their pictures arrive. Looked up by name: a catalogue may bring thousands of groups.
  std::unordered_set<std::string> marked(out.changes.changedGroups.begin(), out.changes.changedGroups.end());
  marked.insert(out.changes.newGroups.begin(), out.changes.newGroups.end());
  for (const ChooserGroup& g : groups_) {
    if (g.hasNew) marked.insert(g.name);
  }
  std::vector<ChooserGroup> sorted = onDisk ? std::move(*onDisk) : ChooserGroups(folders_);
  for (ChooserGroup& g : sorted) g.hasNew = g.hasNew || marked.count(g.name) != 0;
  groups_ = std::move(sorted);
  // Only placeholders gained or templates removed in the shown group reload its items; a new group
  // alone does not.
  bool shownChanged = std::ranges::find(out.changes.changedGroups, shownGroup_) != out.changes.changedGroups.end();
  for (const CatalogueChanges::Added& removed : out.changes.removedTemplates) {
    shownChanged = shownChanged || removed.group == shownGroup_;
  }
  if (shownChanged) {
    // Listed items are used only if they belong to the shown group and that group still exists.
    // Items listed for "Nature" while "Space" is shown are listed again from disk.
    const bool current = listed && listed->group == shownGroup_ && ShownGroupIndex();
    ReloadItems(current ? std::optional<std::vector<ChooserItem>>(std::move(listed->items)) : std::nullopt);
    out.itemsReloaded = true;
  }
  out.start = StartNext();
  return out;
}

TemplateChooserSession::FileOutcome TemplateChooserSession::FileDownloaded(const std::string& target, bool succeeded,
                                                                           HRESULT hr) {
  FileOutcome out;
  queue_.Finished();
  out.result = FinishTemplateDownload(target, succeeded, hr);
  // Only a download into the shown group's per-user folder updates the list.
  if (out.result.succeeded && out.result.folder == folders_.UserGroup(shownGroup_)) {
    for (size_t i = 0; i < items_.size(); ++i) {
      ChooserItem& item = items_[i];
      // Only the first item with the downloaded title is updated.
      if (item.kind == TemplateItemKind::Blank || item.title != out.result.title) continue;
      if (out.result.becameLocal) {
        item.kind = TemplateItemKind::Local;
        item.overlay = kOverlayPlain;
        item.folder = out.result.folder;
        item.fileName = out.result.templateFile;
      }
      // The loading image sends the item's picture to be tried again.
      item.image = kImageLoading;
      out.updatedItem = i;
      break;
    }
  }
  out.start = StartNext();
  return out;
}

}  // namespace studio::document::templates
