#include "studio/document/templates/template_chooser_session.h"

#include <algorithm>

namespace templates {
namespace {

ChooserGroup* FindGroup(std::vector<ChooserGroup>& groups, const std::string& name) {
  for (ChooserGroup& g : groups) {
    if (g.name == name) return &g;
  }
  return nullptr;
}

bool Contains(const std::vector<std::string>& list, const std::string& value) {
  return std::find(list.begin(), list.end(), value) != list.end();
}

}  // namespace

TemplateChooserSession::TemplateChooserSession(TemplateFolders folders, std::string server, std::string productName)
    : folders_(std::move(folders)), server_(std::move(server)), productName_(std::move(productName)) {}

TemplateChooserSession::Opening TemplateChooserSession::Open(const std::string& storedGroup,
                                                             std::optional<int64_t> lastCatalogueCheck, int64_t now) {
  groups_ = ChooserGroups(folders_);
  Opening opening;
  opening.shownGroup = InitialGroupIndex(groups_, storedGroup);
  ShowGroup(opening.shownGroup);
  opening.checkCatalogue = ShouldCheckCatalogue(groups_.size(), lastCatalogueCheck, now);
  if (opening.checkCatalogue) queue_.SetBusy(true);
  return opening;
}

std::optional<size_t> TemplateChooserSession::ShownGroupIndex() const {
  for (size_t i = 0; i < groups_.size(); ++i) {
    if (groups_[i].name == shownGroup_) return i;
  }
  return std::nullopt;
}

void TemplateChooserSession::ShowGroup(size_t index) {
  if (index >= groups_.size()) return;
  shownGroup_ = groups_[index].name;
  ReloadItems();
}

void TemplateChooserSession::ReloadItems() {
  items_.clear();
  if (const std::optional<size_t> shown = ShownGroupIndex()) items_ = ChooserItems(folders_, groups_[*shown]);
  nextPicture_ = 0;
  queue_.Clear();
}

std::optional<size_t> TemplateChooserSession::NextPictureItem() {
  while (nextPicture_ < items_.size()) {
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
  if (item >= items_.size()) return out;
  out.decision = DecidePicture(items_[item], loaded, width, height);
  items_[item].image = out.decision.image;
  if (out.decision.queueDownload) {
    queue_.PushBack(PicturePath(items_[item]));
    out.start = StartNext();
  }
  return out;
}

TemplateChooserSession::Choice TemplateChooserSession::Choose(size_t item) {
  Choice out;
  const std::optional<size_t> shown = ShownGroupIndex();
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
                                                            const CatalogueProgress& progress) {
  TemplateCatalogue catalogue;
  if (FAILED(ReadTemplateCatalogue(cataloguePath, catalogue))) return {};
  return ApplyTemplateCatalogue(catalogue, folders, progress);
}

TemplateChooserSession::CatalogueOutcome TemplateChooserSession::CatalogueApplied(bool succeeded, HRESULT hr,
                                                                                  CatalogueChanges changes) {
  CatalogueOutcome out;
  queue_.Finished();
  if (!succeeded) {
    out.statusStringId = DownloadFailureStringId(FAILED(hr) ? hr : E_FAIL);
    out.start = StartNext();
    return out;
  }
  out.renewStamp = true;
  out.changes = std::move(changes);
  // Groups as they now are on disk; those that gained placeholders in this run stay marked
  // even once their pictures arrive.
  std::vector<ChooserGroup> sorted = ChooserGroups(folders_);
  for (ChooserGroup& g : sorted) {
    const ChooserGroup* old = FindGroup(groups_, g.name);
    g.hasNew = g.hasNew || Contains(out.changes.changedGroups, g.name) || Contains(out.changes.newGroups, g.name) ||
               (old != nullptr && old->hasNew);
  }
  groups_ = std::move(sorted);
  bool shownChanged = Contains(out.changes.changedGroups, shownGroup_);
  for (const CatalogueChanges::Added& removed : out.changes.removedTemplates) {
    shownChanged = shownChanged || removed.group == shownGroup_;
  }
  if (shownChanged) {
    ReloadItems();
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
  if (out.result.succeeded && out.result.folder == folders_.UserGroup(shownGroup_)) {
    for (size_t i = 0; i < items_.size(); ++i) {
      ChooserItem& item = items_[i];
      if (item.kind == TemplateItemKind::Blank || item.title != out.result.title) continue;
      if (out.result.becameLocal) {
        item.kind = TemplateItemKind::Local;
        item.overlay = kOverlayPlain;
        item.folder = out.result.folder;
        item.fileName = out.result.templateFile;
      }
      item.image = kImageLoading;
      out.updatedItem = i;
      break;
    }
  }
  out.start = StartNext();
  return out;
}

}  // namespace templates
