/*
 * Builds the template chooser window from its stored layout, attaches the two owner-drawn lists,
 * and forwards each user action and download report to the session, then redraws from what the
 * session returns. Pictures load one item per tick of a one-shot timer that re-arms itself.
 * Downloads the session starts go to the jobs object through HandOver, which records the one
 * target in running_. A downloaded catalogue is applied, and a clicked group is listed, each on
 * its own jthread whose results come back by CallAfter. The counters catalogues_ and selections_
 * let a finished listing find out that the lists changed meanwhile.
 */
#include "studio/dialogs/new_document/template_chooser_dialog.h"

#include <wx/button.h>
#include <wx/gauge.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>
#include <wx/utils.h>
#include <wx/xrc/xmlres.h>

#include <algorithm>
#include <ctime>

#include "foundation/product_info.h"
#include "foundation/ui/image_plus.h"
#include "platform/core/resources.h"
#include "platform/core/text.h"
#include "studio/dialogs/kit/dialog_kit.h"

namespace studio::dialogs {

namespace {

using studio::document::templates::ChooserItem;
using studio::document::templates::TemplateItemKind;

constexpr uint32_t kTemplateImagesBitmap = 353;
constexpr uint32_t kDownloadIcon = 393;
constexpr int kStockImages = 6;
constexpr int kPictureTimerId = 316;
constexpr int kFirstPictureDelayMs = 100;
constexpr int kNextPictureDelayMs = 25;

// A missing string resource yields an empty label.
wxString Text(uint32_t id) { return ToWx(platform::LoadString(id).value_or(u"")); }
wxString Utf8(const std::string& text) { return wxString::FromUTF8(text.data(), text.size()); }

// The strip of 160 x 120 images, or plain grey ones when the program carries none.
std::vector<wxImage> LoadStrip(uint32_t id, int width, int height, int count) {
  std::vector<wxImage> out;
  nsTolvar::CImagePlus strip;
  // The strip is cut only when it is wide and tall enough for all `count` cells; otherwise every
  // cell is a flat grey image of the asked size, so callers always get `count` images.
  const bool ok = SUCCEEDED(strip.LoadFromPngResource(id)) && strip.GetWidth() >= width * count &&
                  strip.GetHeight() >= height;
  for (int i = 0; i < count; ++i) {
    if (ok) {
      // Cell i starts at x = i * width: with a width of 100, cell 2 spans x 200 to 299.
      out.push_back(strip.Image().GetSubImage(wxRect(i * width, 0, width, height)));
    } else {
      wxImage plain(width, height);
      plain.SetRGB(wxRect(0, 0, width, height), 200, 200, 200);
      out.push_back(plain);
    }
  }
  return out;
}

// `top` drawn over `base`, both flattened onto `background`: the tiles draw opaque pictures.
wxImage Flatten(const wxImage& base, const wxImage* top, const wxColour& background) {
  wxImage out(base.GetWidth(), base.GetHeight());
  for (int y = 0; y < out.GetHeight(); ++y) {
    for (int x = 0; x < out.GetWidth(); ++x) {
      const auto over = [&](const wxImage& image, unsigned char under[3]) {
        // Pixels outside a smaller image leave what lies under them unchanged.
        if (x >= image.GetWidth() || y >= image.GetHeight()) return;
        // An image without alpha counts as opaque, so an opaque top hides the base entirely.
        const unsigned a = image.HasAlpha() ? image.GetAlpha(x, y) : 255u;
        const unsigned char c[3] = {image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y)};
        // Integer alpha blend: a = 128 with colour 0 over 255 gives (0 + 255 * 127) / 255 = 127.
        for (int k = 0; k < 3; ++k) under[k] = static_cast<unsigned char>((c[k] * a + under[k] * (255u - a)) / 255u);
      };
      // Each pixel starts from the background colour, so the result carries no alpha channel.
      unsigned char rgb[3] = {background.Red(), background.Green(), background.Blue()};
      over(base, rgb);
      if (top) over(*top, rgb);
      out.SetRGB(x, y, rgb[0], rgb[1], rgb[2]);
    }
  }
  return out;
}

}  // namespace

// ---- the dialog ------------------------------------------------------------------------------

CdlgFileNewTemplate::CdlgFileNewTemplate(wxWindow* parent, const nsTolvar::ProductInfo& info,
                                         studio::document::templates::TemplateFolders folders, std::string server,
                                         TemplateChooserJobs& jobs, TemplateChooserHooks hooks)
    : info_(info),
      session_(std::move(folders), std::move(server), platform::Utf16ToUtf8(info.ProductName())),
      jobs_(jobs),
      hooks_(std::move(hooks)),
      pictures_(this, kPictureTimerId) {
  // Both custom lists take the places of the layout's unknown-control placeholders; a missing
  // placeholder is reported through ThrowMissingControl.
  LoadDialogLayout(this, parent, "IDD_FILE_NEW_TEMPLATE");
  groups_ = new TemplateGroupList(this);
  if (!StudioLayouts().AttachUnknownControl("IDC_TEMPLATE_GROUPS", groups_, this)) {
    ThrowMissingControl(this, "IDC_TEMPLATE_GROUPS", "unknown");
  }
  tiles_ = new TemplateTileView(this);
  if (!StudioLayouts().AttachUnknownControl("IDC_TEMPLATE_LIST", tiles_, this)) {
    ThrowMissingControl(this, "IDC_TEMPLATE_LIST", "unknown");
  }
  icon_ = BindControl<wxStaticBitmap>(this, "IDC_DOWNLOAD_ICON");
  status_ = BindControl<wxStaticText>(this, "IDC_DOWNLOAD_STATUS");
  // The gauge is not part of the layout. It is appended at the end of the status text's row when
  // that row has a sizer, and it stays hidden until a catalogue is applied.
  progress_ = new wxGauge(this, wxID_ANY, 100, wxDefaultPosition, FromDIP(wxSize(100, 12)));
  if (wxSizer* row = status_->GetContainingSizer()) {
    row->Insert(static_cast<size_t>(row->GetItemCount()), progress_, 0, wxALIGN_CENTER_VERTICAL | wxLEFT, FromDIP(6));
  }
  progress_->Hide();
  preview_ = BindControl<wxButton>(this, "ID_PREVIEW");
  ok_ = BindControl<wxButton>(this, "wxID_OK");
  // Cancel is only checked to exist; wxDialog's default handling of wxID_CANCEL closes the dialog.
  BindControl<wxButton>(this, "wxID_CANCEL");
  ok_->SetLabel(Text(studio::document::templates::kTextCreate));

  nsTolvar::CImagePlus download;
  // Without the icon resource, the bitmap control keeps what the layout gave it.
  if (SUCCEEDED(download.LoadFromPngResource(kDownloadIcon))) icon_->SetBitmap(download.Bitmap());
  stock_ = LoadStrip(kTemplateImagesBitmap, studio::document::templates::kPictureWidth, studio::document::templates::kPictureHeight, kStockImages);

  groups_->Bind(wxEVT_LISTBOX, [this](wxCommandEvent&) { OnGroupSelected(); });
  // The tile view draws only the tiles in sight and asks for each through this callback, so item
  // images are made on demand.
  tiles_->tileAt = [this](size_t item) { return TileOf(item); };
  tiles_->onSelect = [this] { UpdateButtons(); };
  // Double-click or Enter creates only when the session left OK enabled for the selected item.
  tiles_->onActivate = [this] {
    if (ok_->IsEnabled()) PressOk();
  };
  Bind(wxEVT_BUTTON, &CdlgFileNewTemplate::OnOk, this, wxID_OK);
  preview_->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { PressPreview(); });
  Bind(wxEVT_TIMER, &CdlgFileNewTemplate::OnPictureTimer, this, kPictureTimerId);

  const int64_t now = static_cast<int64_t>(std::time(nullptr));
  // The session weighs the stored group and the stamp of the last catalogue check against the
  // current time. The lists are filled before any check starts, so the window shows templates at
  // once.
  const studio::document::templates::TemplateChooserSession::Opening opening =
      session_.Open(studio::document::templates::ReadTemplateGroup(info_), studio::document::templates::ReadTemplateCheckStamp(info_), now);
  FillGroups();
  FillTemplates();
  if (opening.checkCatalogue) {
    ShowStatus(studio::document::templates::kStatusCheckingCatalogue, true);
    jobs_.StartCatalogueCheck();
  }
  Layout();
  Fit();
  // The fitted size becomes the smallest the user can shrink the dialog to.
  SetMinSize(GetSize());
  CentreOnParent();
#ifdef __WXGTK__
  // Moved into their places in the layout, the two lists would be shown only
  // at the first idle time after the window: until then the templates, which
  // have the keyboard, are not realised, and the keys still on their way (the
  // release of the shortcut that opened the chooser) reached them there. They
  // are shown with the window instead.
  groups_->GTKShowFromOnIdle();
  tiles_->GTKShowFromOnIdle();
#endif
  // The templates take the keys first, so Enter creates from the selected one
  // instead of pressing whichever button the toolkit focused.
  Bind(wxEVT_INIT_DIALOG, [this](wxInitDialogEvent& event) {
    tiles_->SetFocus();
    event.Skip();
  });
}

CdlgFileNewTemplate::~CdlgFileNewTemplate() {
  // The application stops before its next entry; what the thread still posts
  // goes with the dialog's pending events.
  applier_.request_stop();
  // The lister gets no stop request, so this waits until its listing ends; both joins keep the
  // threads from running past the window whose `this` they hold.
  if (applier_.joinable()) applier_.join();
  if (lister_.joinable()) lister_.join();
  // No further picture tick is delivered after this.
  pictures_.Stop();
}

void CdlgFileNewTemplate::FillGroups() { groups_->SetGroups(session_.Groups(), session_.ShownGroupIndex()); }

void CdlgFileNewTemplate::FillTemplates() {
  // The indices in withPicture_ and shownImages_ belong to the previous list, so they are dropped
  // along with any pending tick before the new count is set.
  pictures_.Stop();
  withPicture_.clear();
  shownImages_.clear();
  // Nothing a tile: a group may hold thousands, and the view asks for those in sight.
  tiles_->SetCount(session_.Items().size());
  // Selecting the first tile fires no onSelect, hence the explicit UpdateButtons.
  if (tiles_->Count() > 0) tiles_->Select(0);
  UpdateButtons();
  // Pictures start after a short first delay, then come one item per tick.
  StartPictures(kFirstPictureDelayMs);
}

// One-shot: each handled tick re-arms the timer itself.
void CdlgFileNewTemplate::StartPictures(int delayMs) { pictures_.StartOnce(delayMs); }

wxBitmap CdlgFileNewTemplate::StockImage(int image, int overlay) {
  const auto key = std::make_pair(image, overlay);
  // Cached per (image, overlay) pair, so each stock combination is flattened once and the cache
  // survives list changes.
  if (auto it = shown_.find(key); it != shown_.end()) return it->second;
  // An image number outside the strip falls back to the no-picture image.
  const int base = image >= 0 && image < kStockImages ? image : studio::document::templates::kImageNoPicture;
  // Overlay 1 is the frame of image 0, overlay 2 the download mark of image 5.
  const wxImage* top = overlay == studio::document::templates::kOverlayDownloadable ? &stock_[studio::document::templates::kImageDownloadable]
                       : base != studio::document::templates::kImageLoading      ? &stock_[studio::document::templates::kImageLoading]
                                                                : nullptr;
  // The top is the downloadable image for a downloadable overlay, otherwise the loading image over
  // any other base, and nothing when the base is itself the loading image. The pair is flattened
  // onto the tiles' background because tiles are drawn opaque.
  const wxBitmap bitmap(Flatten(stock_[base], top, tiles_->GetBackgroundColour()));
  shown_[key] = bitmap;
  return bitmap;
}

TemplateTileView::Tile CdlgFileNewTemplate::TileOf(size_t item) {
  // An index past the list, as after the list shrank, gives an empty tile.
  if (item >= session_.Items().size()) return {};
  const ChooserItem& it = session_.Items()[item];
  const auto shown = shownImages_.find(item);
  // An image set by the picture timer or a download wins over the item's default stock image.
  return {Utf8(it.label), shown != shownImages_.end() ? shown->second : StockImage(it.image, it.overlay)};
}

void CdlgFileNewTemplate::ShowItemImage(size_t item, int stockImage, const wxImage* picture) {
  // Reports for an index past either the session's list or the view's count, left over from an
  // earlier list, are ignored.
  if (item >= session_.Items().size() || item >= tiles_->Count()) return;
  const ChooserItem& it = session_.Items()[item];
  if (picture) {
    // An item's own picture gets the download mark drawn over it when downloadable, otherwise the
    // loading image.
    const wxImage* top = it.overlay == studio::document::templates::kOverlayDownloadable ? &stock_[studio::document::templates::kImageDownloadable]
                                                                       : &stock_[studio::document::templates::kImageLoading];
    shownImages_[item] = wxBitmap(Flatten(*picture, top, tiles_->GetBackgroundColour()));
    // withPicture_ records own pictures for ShowsPicture; a stock image removes the item from it.
    withPicture_.insert(item);
  } else {
    shownImages_[item] = StockImage(stockImage, it.overlay);
    withPicture_.erase(item);
  }
  // Only the tile's row is redrawn, and only when it is in sight.
  tiles_->RefreshTile(item);
}

void CdlgFileNewTemplate::ShowPictureFile(size_t item, const std::string& path) {
  nsTolvar::CImagePlus picture;
  // Only a picture of exactly the tile picture size is used; an empty path, a failed load or
  // another size gives the no-picture stock image.
  const bool fits = !path.empty() && SUCCEEDED(picture.Load(path.c_str())) &&
                    picture.GetWidth() == studio::document::templates::kPictureWidth && picture.GetHeight() == studio::document::templates::kPictureHeight;
  ShowItemImage(item, studio::document::templates::kImageNoPicture, fits ? &picture.Image() : nullptr);
}

void CdlgFileNewTemplate::OnPictureTimer(wxTimerEvent&) {
  // The session picks the next item and returns nothing once none remain; returning here without
  // re-arming ends the chain of ticks.
  const std::optional<size_t> next = session_.NextPictureItem();
  if (!next) return;
  const std::string path = studio::document::templates::PicturePath(session_.Items()[*next]);
  nsTolvar::CImagePlus picture;
  const bool loaded = !path.empty() && SUCCEEDED(picture.Load(path.c_str()));
  const studio::document::templates::TemplateChooserSession::PictureOutcome outcome =
      session_.PictureTried(*next, loaded, picture.GetWidth(), picture.GetHeight());
  ShowItemImage(*next, outcome.decision.image, outcome.decision.usePicture ? &picture.Image() : nullptr);
  HandOver(outcome.start);
  // Re-armed after each handled item.
  StartPictures(kNextPictureDelayMs);
}

void CdlgFileNewTemplate::LoadPictures() {
  // A synthetic tick; OnPictureTimer does not read its event.
  wxTimerEvent tick(pictures_);
  while (session_.PicturesLeft()) OnPictureTimer(tick);
  // Each OnPictureTimer call re-armed the timer, so the stop cancels the last one.
  pictures_.Stop();
}

std::optional<size_t> CdlgFileNewTemplate::SelectedItem() const {
  const std::optional<size_t> item = tiles_->Selection();
  // The view's selection may outlast a shrunken session list, and such a selection counts as none.
  if (!item || *item >= session_.Items().size()) return std::nullopt;
  return item;
}

void CdlgFileNewTemplate::UpdateButtons() {
  const std::optional<size_t> item = SelectedItem();
  const ChooserItem* selected = item ? &session_.Items()[*item] : nullptr;
  // With no selection, the buttons the session gives for a null item are used.
  const studio::document::templates::ChooserButtons buttons = studio::document::templates::ButtonsFor(selected);
  preview_->Enable(buttons.previewEnabled);
  ok_->Enable(buttons.okEnabled);
  uint32_t textId = buttons.okTextId;
  // The archive of the selected template is on its way.
  if (selected && selected->kind == TemplateItemKind::Downloadable && !running_.empty() &&
      running_ == session_.Folders().UserGroup(session_.ShownGroupName()) + selected->title +
                      studio::document::templates::kArchiveExtension) {
    // OK reads as downloading when running_ equals the selected downloadable template's archive
    // path. That path is the shown group's user folder, then the title, then the archive
    // extension.
    textId = studio::document::templates::kTextDownloading;
  }
  const wxString label = Text(textId);
  // The label is changed and laid out only when it differs, since this runs on every selection.
  if (ok_->GetLabel() == label) return;
  ok_->SetLabel(label);
  Layout();
}

void CdlgFileNewTemplate::HandOver(const std::optional<studio::document::templates::TemplateDownload>& start) {
  if (!start) return;
  // Only the latest started download is kept in running_; an earlier target is overwritten.
  running_ = start->targetPath;
  ShowStatus(studio::document::templates::kStatusDownloadingTemplate, true);
  // The status appears with the download icon before the job starts; the job's report comes back
  // through FileDownloaded.
  jobs_.StartDownload(*start);
}

void CdlgFileNewTemplate::ShowStatus(uint32_t textId, bool icon) {
  // Layout afterwards resizes the label and places the icon, whether it is shown or hidden.
  status_->SetLabel(Text(textId));
  status_->Show();
  icon_->Show(icon);
  Layout();
}

void CdlgFileNewTemplate::HideStatus() {
  status_->Hide();
  icon_->Hide();
  Layout();
}

bool CdlgFileNewTemplate::StatusShown() const { return status_->IsShown(); }
wxString CdlgFileNewTemplate::StatusText() const { return status_->GetLabel(); }
bool CdlgFileNewTemplate::DownloadIconShown() const { return icon_->IsShown(); }

void CdlgFileNewTemplate::OnGroupSelected() {
  // A negative selection (none) or one beyond the groups is ignored.
  const int n = groups_->GetSelection();
  if (n < 0 || static_cast<size_t>(n) >= session_.Groups().size()) return;
  // A group may hold thousands of templates: listed off the window's thread.
  wantedGroup_ = session_.Groups()[static_cast<size_t>(n)].name;
  // While a listing runs, only the wish is stored, and that listing's completion lists the last
  // wanted group. Rapid clicks therefore cost one listing per finish rather than one per click.
  if (!lister_.joinable()) ListWantedGroup();
}

void CdlgFileNewTemplate::ListWantedGroup() {
  // Requires wantedGroup_ to hold a name. The name is consumed here, and a name no longer among
  // the groups ends the chain.
  const std::vector<studio::document::templates::ChooserGroup>& groups = session_.Groups();
  const auto group = std::ranges::find(groups, *wantedGroup_, &studio::document::templates::ChooserGroup::name);
  wantedGroup_.reset();
  if (group == groups.end()) return;
  // The thread gets copies of the folders, the group and both counters, so it reads no dialog
  // state while the window's thread goes on.
  lister_ = std::jthread([this, folders = session_.Folders(), group = *group, catalogues = catalogues_,
                          selections = selections_] {
    std::vector<ChooserItem> items = studio::document::templates::ChooserItems(folders, group);
    // The items go back to the window's thread; posting them is the thread's last step.
    CallAfter([this, name = group.name, items = std::move(items), catalogues, selections]() mutable {
      // Joined first so ListingGroup reads false and a later click starts its own listing
      // directly.
      if (lister_.joinable()) lister_.join();
      // SelectGroup ran meanwhile, so this older listing is dropped; only a click made since then
      // is listed.
      if (selections != selections_) {
        if (wantedGroup_) ListWantedGroup();
        return;
      }
      // A catalogue taken meanwhile may have changed the group: listed again.
      if (!wantedGroup_ && catalogues != catalogues_) wantedGroup_ = name;
      if (!wantedGroup_) {
        const std::vector<studio::document::templates::ChooserGroup>& now = session_.Groups();
        const auto at = std::ranges::find(now, name, &studio::document::templates::ChooserGroup::name);
        // The group is looked up by name again because a catalogue may have moved it; if the group
        // is gone, nothing is shown.
        if (at != now.end()) {
          const size_t index = static_cast<size_t>(at - now.begin());
          session_.ShowGroup(index, std::move(items));
          groups_->SetSelection(static_cast<int>(index));
          FillTemplates();
        }
      }
      // A click made during this listing is listed now.
      if (wantedGroup_) ListWantedGroup();
    });
  });
}

bool CdlgFileNewTemplate::SelectGroup(const std::string& name) {
  const std::vector<studio::document::templates::ChooserGroup>& groups = session_.Groups();
  for (size_t i = 0; i < groups.size(); ++i) {
    if (groups[i].name != name) continue;
    // Setting the selection directly sends no wxEVT_LISTBOX, so no threaded listing starts.
    groups_->SetSelection(static_cast<int>(i));
    // What a click still waits for is passed by.
    wantedGroup_.reset();
    // Bumping selections_ makes any listing still running drop its result.
    ++selections_;
    // The group is shown at once, without the thread a click uses.
    session_.ShowGroup(i);
    FillTemplates();
    groups_->Refresh();
    return true;
  }
  return false;
}

bool CdlgFileNewTemplate::SelectTemplate(const std::string& label) {
  const std::vector<ChooserItem>& items = session_.Items();
  for (size_t i = 0; i < items.size(); ++i) {
    if (items[i].label != label) continue;
    // Select fires no onSelect, so the buttons are updated here; the first item with that label
    // wins.
    tiles_->Select(i);
    UpdateButtons();
    return true;
  }
  return false;
}

std::vector<std::string> CdlgFileNewTemplate::TemplateLabels() const {
  std::vector<std::string> out;
  // Labels are read back from the tiles the view would draw and converted to UTF-8.
  for (size_t i = 0; i < tiles_->Count(); ++i) out.emplace_back(tiles_->At(i).label.utf8_str());
  return out;
}

bool CdlgFileNewTemplate::ShowsPicture(const std::string& label) const {
  const std::vector<ChooserItem>& items = session_.Items();
  for (size_t i = 0; i < items.size(); ++i) {
    // Only the first item with that label is considered.
    if (items[i].label == label) return withPicture_.count(i) != 0;
  }
  return false;
}

void CdlgFileNewTemplate::OnOk(wxCommandEvent&) { PressOk(); }

bool CdlgFileNewTemplate::PressOk() {
  const std::optional<size_t> item = SelectedItem();
  // OK's state is checked again so that a keyboard or programmatic press cannot bypass a disabled
  // button.
  if (!item || !ok_->IsEnabled()) return false;
  const studio::document::templates::TemplateChooserSession::Choice choice = session_.Choose(*item);
  // On closing, the blank's colour and template path are stored for the caller, and the shown
  // group is saved in the settings for the next opening.
  if (choice.choice.closeWithOk) {
    m_crBackground = choice.choice.background;
    m_strTemplatePath = choice.choice.templatePath;
    studio::document::templates::WriteTemplateGroup(info_, session_.ShownGroupName());
    Finish(wxID_OK);
    return true;
  }
  // Otherwise a download may have started; refreshing the buttons lets OK show the downloading
  // text.
  if (choice.start) HandOver(choice.start);
  UpdateButtons();
  // The hint is modal; the download goes on meanwhile.
  if (choice.start && hooks_.showHint) hooks_.showHint(studio::document::templates::kHintTemplateDownload);
  return false;
}

void CdlgFileNewTemplate::PressPreview() {
  const std::optional<size_t> item = SelectedItem();
  if (!item) return;
  const ChooserItem& it = session_.Items()[*item];
  // Only local templates can be previewed, and only when a preview hook was given; the path is the
  // item's folder followed by its file name.
  if (it.kind != TemplateItemKind::Local || !hooks_.preview) return;
  hooks_.preview(it.folder + it.fileName);
}

void CdlgFileNewTemplate::Finish(int code) {
  // No picture tick runs after closing, even when the dialog is only hidden.
  pictures_.Stop();
  // Works both modal and modeless; a modeless dialog is hidden with its return code set.
  if (IsModal()) {
    EndModal(code);
  } else {
    SetReturnCode(code);
    Hide();
  }
}

void CdlgFileNewTemplate::CatalogueDownloaded(bool succeeded, HRESULT hr, const std::string& cataloguePath) {
  // A failed download goes to the session at once, with no thread and no progress shown.
  if (!succeeded) {
    FinishCatalogue(session_.CatalogueApplied(false, hr, {}));
    return;
  }
  // An earlier application still running is waited for before a new thread replaces it.
  if (applier_.joinable()) applier_.join();
  // A catalogue may bring thousands of placeholders: the window stays live
  // while they are written.
  progress_->SetValue(0);
  progress_->Show();
  Layout();
  applier_ = std::jthread([this, folders = session_.Folders(), cataloguePath,
                           shown = session_.ShownGroupName()](std::stop_token stop) {
    studio::document::templates::CatalogueChanges changes = studio::document::templates::TemplateChooserSession::ApplyCatalogueFile(
        folders, cataloguePath,
        [this](size_t done, size_t total) {
          // The percentage of entries written: 250 of 1000 gives 25, and an empty catalogue
          // reports 100.
          const int percent = total == 0 ? 100 : static_cast<int>(done * 100 / total);
          CallAfter([this, percent] { progress_->SetValue(percent); });
        },
        stop);
    // A stopped application posts nothing more and renews no stamp.
    if (stop.stop_requested()) return;
    // The group folders are walked here too: after a large catalogue they are
    // thousands, and so may be the templates of the group shown.
    std::vector<studio::document::templates::ChooserGroup> groups = studio::document::templates::ChooserGroups(folders);
    std::optional<studio::document::templates::TemplateChooserSession::ListedItems> listed;
    for (const studio::document::templates::ChooserGroup& group : groups) {
      // Only the shown group is listed here; listed stays empty if that group no longer exists.
      if (group.name == shown) listed = {shown, studio::document::templates::ChooserItems(folders, group)};
    }
    // The catalogue is applied whole: its stamp is renewed here too, as the
    // settings store waits for the disk.
    studio::document::templates::WriteTemplateCheckStamp(info_, static_cast<int64_t>(std::time(nullptr)));
    CallAfter([this, changes = std::move(changes), groups = std::move(groups), listed = std::move(listed)]() mutable {
      // Joined first so ApplyingCatalogue reads false once the lists are updated.
      if (applier_.joinable()) applier_.join();
      progress_->Hide();
      // true, because the thread already wrote the stamp.
      FinishCatalogue(session_.CatalogueApplied(true, S_OK, std::move(changes), std::move(groups), std::move(listed)),
                      true);
    });
  });
}

void CdlgFileNewTemplate::FinishCatalogue(const studio::document::templates::TemplateChooserSession::CatalogueOutcome& outcome,
                                          bool stampRenewed) {
  // Counted even when the download failed, so a group listing in flight is made again.
  ++catalogues_;
  // A failed check may still renew the stamp when the session asks; after a successful one, the
  // applier has renewed it already.
  if (outcome.renewStamp && !stampRenewed) studio::document::templates::WriteTemplateCheckStamp(info_, static_cast<int64_t>(std::time(nullptr)));
  // A status id of 0 means nothing to report, so the status line is hidden.
  if (outcome.statusStringId != 0) {
    ShowStatus(outcome.statusStringId, false);
  } else {
    HideStatus();
  }
  FillGroups();
  // Templates are refilled, which clears pictures and selection, only when the session reloaded
  // the items.
  if (outcome.itemsReloaded) FillTemplates();
  // The session may start a download straight away.
  HandOver(outcome.start);
  UpdateButtons();
}

void CdlgFileNewTemplate::FileDownloaded(const std::string& target, bool succeeded, HRESULT hr) {
  // Clearing running_ first lets UpdateButtons below drop that template's downloading label.
  if (target == running_) running_.clear();
  const studio::document::templates::TemplateChooserSession::FileOutcome outcome = session_.FileDownloaded(target, succeeded, hr);
  if (outcome.result.statusStringId != 0) {
    ShowStatus(outcome.result.statusStringId, false);
  } else {
    HideStatus();
  }
  if (outcome.updatedItem) {
    // The picture arrived, or the archive unpacked into a local template with its own.
    ShowPictureFile(*outcome.updatedItem, outcome.result.picturePath);
  }
  // The session may hand over the next download here.
  HandOver(outcome.start);
  UpdateButtons();
}

}  // namespace studio::dialogs
