// File New's template chooser on wx: the template groups on the left, the
// shown group's blanks, local and downloadable templates with their pictures
// on the right, and the status of the download that runs. Every decision is
// the headless session's; the window shows its lists and hands the downloads
// it is given to its owner's background jobs, whose reports come back here.
#pragma once

#include <wx/dialog.h>
#include <wx/timer.h>
#include <wx/vlbox.h>

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/hresult.h"
#include "studio/document/templates/template_chooser_session.h"

class wxButton;
class wxImageList;
class wxListCtrl;
class wxListEvent;
class wxStaticBitmap;
class wxStaticText;

namespace nsTolvar {
class ProductInfo;
}

namespace studio_ui {

// Where the chooser's downloads run. The reports come back on the dialog's
// thread through CdlgFileNewTemplate::CatalogueDownloaded and FileDownloaded.
class TemplateChooserJobs {
 public:
  virtual ~TemplateChooserJobs() = default;
  virtual void StartCatalogueCheck() = 0;
  virtual void StartDownload(const templates::TemplateDownload& download) = 0;
};

struct TemplateChooserHooks {
  std::function<void(uint32_t hintId)> showHint;                  // the hint when a download starts
  std::function<void(const std::string& templatePath)> preview;  // plays a local template in a window
};

// The group list: tooltip colours, a selected group drawn in swapped colours
// and a group with new downloadable templates black on yellow with its mark.
class TemplateGroupList : public wxVListBox {
 public:
  explicit TemplateGroupList(wxWindow* parent);
  void SetGroups(std::vector<templates::ChooserGroup> groups, std::optional<size_t> selected);
  const std::vector<templates::ChooserGroup>& Groups() const { return groups_; }

 private:
  void OnDrawItem(wxDC& dc, const wxRect& rect, size_t n) const override;
  void OnDrawBackground(wxDC& dc, const wxRect& rect, size_t n) const override;
  wxCoord OnMeasureItem(size_t n) const override;

  std::vector<templates::ChooserGroup> groups_;
  wxBitmap newMark_;
};

class CdlgFileNewTemplate : public wxDialog {
 public:
  // `server`: the maker's server (scheme and host) the downloads come from.
  CdlgFileNewTemplate(wxWindow* parent, const nsTolvar::ProductInfo& info, templates::TemplateFolders folders,
                      std::string server, TemplateChooserJobs& jobs, TemplateChooserHooks hooks = {});
  ~CdlgFileNewTemplate() override;

  // The result of OK: the chosen blank's COLORREF, and the template to open
  // (empty for a blank).
  uint32_t m_crBackground = 0;
  std::string m_strTemplatePath;

  // The background jobs' reports.
  void CatalogueDownloaded(bool succeeded, HRESULT hr, const std::string& cataloguePath);
  void FileDownloaded(const std::string& target, bool succeeded, HRESULT hr);

  // As the user does it: show a group, select a template by its label, press
  // Create (or double-click). PressOk is true when the dialog closed with OK.
  bool SelectGroup(const std::string& name);
  bool SelectTemplate(const std::string& label);
  bool PressOk();
  void PressPreview();
  // Runs the picture timer's remaining ticks at once.
  void LoadPictures();

  const templates::TemplateChooserSession& Session() const { return session_; }
  TemplateGroupList* GroupList() const { return groups_; }
  wxListCtrl* TemplateList() const { return list_; }
  wxButton* OkButton() const { return ok_; }
  wxButton* PreviewButton() const { return preview_; }
  bool StatusShown() const;
  wxString StatusText() const;
  bool DownloadIconShown() const;
  // The labels shown, in list order.
  std::vector<std::string> TemplateLabels() const;
  // Whether the item of that label shows a picture of its own (not a stock image).
  bool ShowsPicture(const std::string& label) const;

 private:
  void FillGroups();
  void FillTemplates();
  void SpaceTemplates();
  void StartPictures(int delayMs);
  void OnPictureTimer(wxTimerEvent& event);
  void ShowItemImage(size_t item, int stockImage, const wxImage* picture);
  void ShowPictureFile(size_t item, const std::string& path);
  int StockImageIndex(int image, int overlay);
  std::optional<size_t> SelectedItem() const;
  long ListIndexOf(size_t item) const;
  void UpdateButtons();
  void HandOver(const std::optional<templates::TemplateDownload>& start);
  void ShowStatus(uint32_t textId, bool icon);
  void HideStatus();
  void OnGroupSelected();
  void OnTemplateActivated(wxListEvent& event);
  void OnOk(wxCommandEvent& event);
  void Finish(int code);

  const nsTolvar::ProductInfo& info_;
  templates::TemplateChooserSession session_;
  TemplateChooserJobs& jobs_;
  TemplateChooserHooks hooks_;
  std::string running_;  // the target of the download that runs
  TemplateGroupList* groups_ = nullptr;
  wxListCtrl* list_ = nullptr;
  wxStaticBitmap* icon_ = nullptr;
  wxStaticText* status_ = nullptr;
  wxButton* preview_ = nullptr;
  wxButton* ok_ = nullptr;
  wxImageList* images_ = nullptr;    // owned by the list
  std::vector<wxImage> stock_;       // the strip's six images
  std::map<std::pair<int, int>, int> stockIndex_;  // (image, overlay) -> image-list index
  std::map<size_t, int> pictureIndex_;             // item -> image-list index of its own picture
  wxTimer pictures_;
};

}  // namespace studio_ui
