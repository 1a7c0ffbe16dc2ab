// Wizard sheet and page bases: a dialog with a header band, a book of pages and
// the row Help / Back / Next / Finish (or the finish text) / Cancel. Pages decide
// their kind and buttons; every page applies its values in OnWizardFinish.
#pragma once

#include <wx/bitmap.h>
#include <wx/dialog.h>
#include <wx/font.h>
#include <wx/panel.h>

#include <functional>
#include <vector>

#include "foundation/ui/wizard_rules.h"

class wxSimplebook;
class wxStaticBitmap;
class wxStaticText;
class wxButton;

namespace nsTolvar {

class CpsWizardBase;

class CppWizardBase : public wxPanel {
 public:
  // caption: the page's title (shown as the sheet's caption while it is active).
  CppWizardBase(const wxString& caption, uint32_t templateId);

  // Makes the page's window as a child of `book` (pages load their layout here).
  virtual bool CreatePage(wxWindow* book) = 0;
  // Called once, when the page is shown for the first time; derived pages call
  // the base first. Sets the title font, the buttons and the help id.
  virtual bool OnInitDialog();
  // Called each time the page becomes the active one: posts its buttons.
  virtual bool OnSetActive();
  // Applies the page's values; false keeps the sheet open.
  virtual bool OnWizardFinish() { return true; }
  // OK of an ordinary sheet applies through the same function as Finish.
  virtual void OnOK() { OnWizardFinish(); }

  CpsWizardBase* Sheet() const;
  bool initialised() const { return initialised_; }

  WizardPageKind kind = WizardPageKind::Ordinary;
  WizardPageButtons buttons;
  wxString titleControlName;  // the control drawn in the sheet's title font
  int32_t helpContextId = 0;  // -1: the page has no help
  uint32_t templateId = 0;
  wxString caption;
  wxString headerTitle;     // interior pages show these in the header band
  wxString headerSubtitle;

 private:
  friend class CpsWizardBase;
  bool initialised_ = false;
};

class CpsWizardBase : public wxDialog {
 public:
  // The application's help: called with a help id and HELP_CONTEXT, or 0 and HELP_CONTENTS.
  using HelpHandler = std::function<void(uint32_t data, uint32_t command)>;

  CpsWizardBase(wxWindow* parent, const wxString& caption);
  ~CpsWizardBase() override;

  // The sheet owns its pages (they are child windows of its book).
  void AddPage(CppWizardBase* page);
  int PageCount() const { return static_cast<int>(pages_.size()); }
  CppWizardBase* Page(int index) const { return pages_.at(index); }
  int PageIndex(const CppWizardBase* page) const;
  CppWizardBase* ActivePage() const;

  // Builds the pages, runs the sheet modally: ID_WIZFINISH after Finish, else IDCANCEL.
  int DoModal();
  // Builds the pages and shows the first one without running (DoModal calls it).
  void Prepare();

  static void SetFinishText(const wxString& text);
  static const wxString& FinishText();
  static void SetHelpHandler(HelpHandler handler);

  // OnWizardFinish of every ordinary and automatic-button page, in page order;
  // false when one of them refused.
  bool FinishPages();
  const wxFont& GetTitleFont(wxWindow* page);
  void SetWizardButtons(uint32_t flags);
  uint32_t WizardButtons() const { return buttons_; }
  void SetWatermark(const wxBitmap& bitmap) { watermark_ = bitmap; }
  void SetHeaderBitmap(const wxBitmap& bitmap) { headerBitmap_ = bitmap; }

  // The buttons of the row, for tests and derived sheets.
  wxButton* BackButton() const { return back_; }
  wxButton* NextButton() const { return next_; }
  wxButton* FinishButton() const { return finish_; }

 private:
  void Activate(int index);
  void OnBack();
  void OnNext();
  void OnFinish();
  void OnHelpRequest();
  void ShowChrome(CppWizardBase* page);

  std::vector<CppWizardBase*> pages_;
  wxSimplebook* book_ = nullptr;
  wxPanel* header_ = nullptr;
  wxStaticText* headerTitle_ = nullptr;
  wxStaticText* headerSubtitle_ = nullptr;
  wxStaticBitmap* headerPicture_ = nullptr;
  wxStaticBitmap* watermarkPicture_ = nullptr;
  wxButton* help_ = nullptr;
  wxButton* back_ = nullptr;
  wxButton* next_ = nullptr;
  wxButton* finish_ = nullptr;
  wxButton* cancel_ = nullptr;
  wxBitmap watermark_;
  wxBitmap headerBitmap_;
  wxFont titleFont_;
  uint32_t buttons_ = PSWIZB_BACK | PSWIZB_NEXT;
  bool prepared_ = false;
};

}  // namespace nsTolvar
