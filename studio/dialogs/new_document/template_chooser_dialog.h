// File New's template chooser on wx: the template groups on the left, the
// shown group's blanks, local and downloadable templates with their pictures
// on the right, and the status of the download that runs. Every decision is
// the headless session's; the window shows its lists and hands the downloads
// it is given to its owner's background jobs, whose reports come back here.
#pragma once

#include <wx/dialog.h>
#include <wx/timer.h>

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "platform/core/hresult.h"
#include "studio/dialogs/new_document/template_chooser_lists.h"
#include "studio/document/templates/template_chooser_session.h"

class wxButton;
class wxGauge;
class wxStaticBitmap;
class wxStaticText;

namespace nsTolvar {
class ProductInfo;
}

namespace studio::dialogs {

// Where the chooser's downloads run. The reports come back on the dialog's
// thread through CdlgFileNewTemplate::CatalogueDownloaded and FileDownloaded.
class TemplateChooserJobs {
 public:
  virtual ~TemplateChooserJobs() = default;
  virtual void StartCatalogueCheck() = 0;
  virtual void StartDownload(const studio::document::templates::TemplateDownload& download) = 0;
};

struct TemplateChooserHooks {
  std::function<void(uint32_t hintId)> showHint;                  // the hint when a download starts
  std::function<void(const std::string& templatePath)> preview;  // plays a local template in a window
};

class CdlgFileNewTemplate : public wxDialog {
 public:
  // `server`: the maker's server (scheme and host) the downloads come from.
  CdlgFileNewTemplate(wxWindow* parent, const nsTolvar::ProductInfo& info, studio::document::templates::TemplateFolders folders,
                      std::string server, TemplateChooserJobs& jobs, TemplateChooserHooks hooks = {});
  ~CdlgFileNewTemplate() override;

  // The result of OK: the chosen blank's COLORREF, and the template to open
  // (empty for a blank).
  uint32_t m_crBackground = 0;
  std::string m_strTemplatePath;

  // The background jobs' reports. A downloaded catalogue is applied on a thread
  // of the dialog's own, with its progress shown; the lists change when it is
  // done. Closing the dialog meanwhile stops the application (the catalogue is
  // checked again next time, as its stamp was not renewed).
  void CatalogueDownloaded(bool succeeded, HRESULT hr, const std::string& cataloguePath);
  void FileDownloaded(const std::string& target, bool succeeded, HRESULT hr);

  // As the user does it: show a group, select a template by its label, press
  // Create (or double-click). PressOk is true when the dialog closed with OK.
  // SelectGroup lists the group at once; a click on it lists it on a thread
  // of the dialog's own (ListingGroup meanwhile) and shows it once listed.
  bool SelectGroup(const std::string& name);
  bool SelectTemplate(const std::string& label);
  bool PressOk();
  void PressPreview();
  // Runs the picture timer's remaining ticks at once.
  void LoadPictures();

  const studio::document::templates::TemplateChooserSession& Session() const { return session_; }
  TemplateGroupList* GroupList() const { return groups_; }
  TemplateTileView* TemplateList() const { return tiles_; }
  wxButton* OkButton() const { return ok_; }
  wxButton* PreviewButton() const { return preview_; }
  bool StatusShown() const;
  wxString StatusText() const;
  bool DownloadIconShown() const;
  bool ApplyingCatalogue() const { return applier_.joinable(); }
  bool ListingGroup() const { return lister_.joinable(); }
  // The labels shown, in list order.
  std::vector<std::string> TemplateLabels() const;
  // Whether the item of that label shows a picture of its own (not a stock image).
  bool ShowsPicture(const std::string& label) const;

 private:
  void FillGroups();
  void FillTemplates();
  void StartPictures(int delayMs);
  void OnPictureTimer(wxTimerEvent& event);
  TemplateTileView::Tile TileOf(size_t item);
  void ShowItemImage(size_t item, int stockImage, const wxImage* picture);
  void ShowPictureFile(size_t item, const std::string& path);
  wxBitmap StockImage(int image, int overlay);
  std::optional<size_t> SelectedItem() const;
  void UpdateButtons();
  void HandOver(const std::optional<studio::document::templates::TemplateDownload>& start);
  void ShowStatus(uint32_t textId, bool icon);
  void HideStatus();
  // `stampRenewed`: the applying thread renewed the catalogue's stamp already.
  void FinishCatalogue(const studio::document::templates::TemplateChooserSession::CatalogueOutcome& outcome,
                       bool stampRenewed = false);
  void OnGroupSelected();
  void ListWantedGroup();
  void OnOk(wxCommandEvent& event);
  void Finish(int code);

  const nsTolvar::ProductInfo& info_;
  studio::document::templates::TemplateChooserSession session_;
  TemplateChooserJobs& jobs_;
  TemplateChooserHooks hooks_;
  std::string running_;  // the target of the download that runs
  TemplateGroupList* groups_ = nullptr;
  TemplateTileView* tiles_ = nullptr;
  wxStaticBitmap* icon_ = nullptr;
  wxStaticText* status_ = nullptr;
  wxButton* preview_ = nullptr;
  wxButton* ok_ = nullptr;
  std::vector<wxImage> stock_;                       // the strip's six images
  std::map<std::pair<int, int>, wxBitmap> shown_;    // (image, overlay) as drawn
  std::set<size_t> withPicture_;                     // items showing a picture of their own
  std::unordered_map<size_t, wxBitmap> shownImages_;  // what the picture timer and downloads gave items
  wxTimer pictures_;
  wxGauge* progress_ = nullptr;  // the catalogue's application
  // Applies a downloaded catalogue. A closing dialog stops it between two
  // entries rather than waiting for the whole catalogue.
  std::jthread applier_;
  // Lists the group the user clicked, one at a time; the last click wins. A
  // listing made before a catalogue was taken is made again; one made before
  // SelectGroup showed a group is dropped.
  std::jthread lister_;
  std::optional<std::string> wantedGroup_;
  uint64_t catalogues_ = 0;
  uint64_t selections_ = 0;
};

}  // namespace studio::dialogs
