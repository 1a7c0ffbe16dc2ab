/*
 * Provides the kit every studio dialog builds on. It keeps a private wxXmlResource into which the
 * compiled layouts are registered once, and loaders that throw DialogLayoutError naming the
 * missing layout or control. It also holds process-wide stores for the sheet caption, the gallery
 * folder and the help handler, set at start-up and read later. PropertySheet records its pages,
 * creates them in a notebook once in Prepare, and on OK runs ApplyPages. It closes only when every
 * page finishes.
 */
#include "studio/dialogs/kit/dialog_kit.h"

#include <wx/app.h>
#include <wx/button.h>
#include <wx/log.h>
#include <wx/notebook.h>
#include <wx/sizer.h>
#include <wx/xrc/xmlres.h>

#include "foundation/ui/dialog_placement.h"
#include "platform/core/text.h"

void InitStudioDialogsXmlResource();

namespace studio::dialogs {

wxXmlResource& StudioLayouts() {
  // The lambda runs once, on first use, and the object is never deleted, so it lasts until the
  // program exits.
  static wxXmlResource* layouts = [] {
    auto* own = new wxXmlResource(0);
    own->InitAllHandlers();
    // The compiled layouts register into the current resource object.
    wxXmlResource* host = wxXmlResource::Set(own);
    InitStudioDialogsXmlResource();
    wxXmlResource::Set(host);
    return own;
  }();
  return *layouts;
}

void LoadDialogLayout(wxDialog* dialog, wxWindow* parent, const char* name) {
  // The error below names the layout; wx's own log would add a second box.
  wxLogNull quiet;
  if (!StudioLayouts().LoadDialog(dialog, parent, name)) {
    throw DialogLayoutError(std::string("studio dialogs: no dialog layout ") + name);
  }
  nsTolvar::KeepWholeOverParent(*dialog);
}

void LoadPanelLayout(wxPanel* panel, wxWindow* parent, const char* name) {
  // wxLogNull silences wx logging while it is in scope.
  wxLogNull quiet;
  if (!StudioLayouts().LoadPanel(panel, parent, name)) {
    throw DialogLayoutError(std::string("studio dialogs: no page layout ") + name);
  }
}

void ThrowMissingControl(const wxWindow* parent, const char* name, const char* kind) {
  // A null parent is named "(none)"; a window name is passed as UTF-8.
  std::string owner = parent ? std::string(parent->GetName().utf8_str()) : std::string("(none)");
  throw DialogLayoutError("studio dialogs: layout " + owner + " has no control " + name + " of kind " + kind);
}

namespace {
// Function-local statics are created on first use, so these stores work whatever order the files'
// globals are initialised in.
wxString& CaptionStore() {
  static wxString caption;
  return caption;
}
}  // namespace

void SetSheetCaption(const wxString& caption) { CaptionStore() = caption; }
wxString SheetCaption() {
  // An unset caption falls back to the application's display name, or an empty string when there
  // is no application object.
  if (!CaptionStore().empty()) return CaptionStore();
  return wxTheApp ? wxTheApp->GetAppDisplayName() : wxString();
}

namespace {
std::u16string& GalleryStore() {
  static std::u16string folder;
  return folder;
}
}  // namespace

void SetGalleryFolder(const std::u16string& folder) { GalleryStore() = folder; }
const std::u16string& GalleryFolder() { return GalleryStore(); }

namespace {
DialogHelpHandler& HelpStore() {
  static DialogHelpHandler handler;
  return handler;
}
}  // namespace

void SetDialogHelpHandler(DialogHelpHandler handler) {
  // The handler is copied to the wizard base before it is moved into the store, because after the
  // move it is empty.
  nsTolvar::CpsWizardBase::SetHelpHandler(handler);
  HelpStore() = std::move(handler);
}

bool ShowDialogHelp(uint32_t templateId) {
  // Help ids of dialog templates start at 0x20000.
  constexpr uint32_t kTemplateHelpBase = 0x20000;
  if (!HelpStore()) return false;
  // Template 375 becomes help id 0x20000 + 0x177 = 0x20177.
  HelpStore()(kTemplateHelpBase + templateId, nsTolvar::HELP_CONTEXT);
  return true;
}

void BindDialogHelp(wxDialog* dialog, uint32_t templateId) {
  dialog->Bind(wxEVT_BUTTON, [templateId](wxCommandEvent&) { ShowDialogHelp(templateId); }, wxID_HELP);
  dialog->Bind(wxEVT_HELP, [templateId](wxHelpEvent&) { ShowDialogHelp(templateId); });
}

PropertySheet::PropertySheet(wxWindow* parent, const wxString& caption)
    : wxDialog(parent, wxID_ANY, caption, wxDefaultPosition, wxDefaultSize, wxDEFAULT_DIALOG_STYLE) {
  // The notebook fills the sheet with an 8 px border; the standard button sizer orders OK and
  // Cancel as the platform does.
  auto* top = new wxBoxSizer(wxVERTICAL);
  book_ = new wxNotebook(this, wxID_ANY);
  top->Add(book_, 1, wxEXPAND | wxALL, 8);
  auto* row = new wxStdDialogButtonSizer();
  row->AddButton(new wxButton(this, wxID_OK, "OK"));
  row->AddButton(new wxButton(this, wxID_CANCEL, "Cancel"));
  row->Realize();
  top->Add(row, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 8);
  SetSizer(top);
  nsTolvar::KeepWholeOverParent(*this);
  // OK closes the sheet only when every page applies; otherwise it stays open on the page that
  // refused.
  Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
    if (ApplyPages()) EndModal(wxID_OK);
  }, wxID_OK);
}

// Pages are only recorded here and created in Prepare, so a page added after Prepare is never
// shown.
void PropertySheet::AddPage(nsTolvar::CppWizardBase* page) { pages_.push_back(page); }

void PropertySheet::Prepare() {
  // Repeated calls do nothing, so a test may call Prepare before DoModal calls it again.
  if (prepared_) return;
  prepared_ = true;
  for (nsTolvar::CppWizardBase* page : pages_) page->CreatePage(book_);
  // The book sizes each page it takes to its own size; unsized, it would lay
  // a page's grid out narrower than nothing, which GTK refuses.
  wxSize pages;
  // IncTo keeps the larger value of each dimension; pages of 300x200 and 250x260 give 300x260.
  for (nsTolvar::CppWizardBase* page : pages_) pages.IncTo(page->GetBestSize());
  if (book_->GetSize().x < pages.x || book_->GetSize().y < pages.y) book_->SetSize(pages);
  for (nsTolvar::CppWizardBase* page : pages_) {
    book_->AddPage(page, page->caption);
    // Each page gets its init and activation calls in page order once it is in the book.
    page->OnInitDialog();
    page->OnSetActive();
  }
  Layout();
  Fit();
  Centre();
}

bool PropertySheet::ApplyPages() {
  // Pages are applied in order, and the first failure stops the loop; pages before it have already
  // taken their controls' values.
  for (nsTolvar::CppWizardBase* page : pages_) {
    page->TransferDataFromWindow();
    if (!page->OnWizardFinish()) {
      book_->SetSelection(static_cast<size_t>(book_->FindPage(page)));
      return false;
    }
  }
  return true;
}

int PropertySheet::DoModal() {
  Prepare();
  // Any ending other than OK, closing the window included, maps to IDCANCEL.
  return ShowModal() == wxID_OK ? nsTolvar::IDOK : nsTolvar::IDCANCEL;
}

}  // namespace studio::dialogs

