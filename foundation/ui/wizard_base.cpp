#include "foundation/ui/wizard_base.h"

#include <wx/button.h>
#include <wx/dcclient.h>
#include <wx/settings.h>
#include <wx/simplebook.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/statline.h>
#include <wx/stattext.h>

#include <algorithm>

#include "foundation/ui/dialog_placement.h"

namespace nsTolvar {

namespace {

wxString& FinishTextStore() {
  static wxString text;
  return text;
}

CpsWizardBase::HelpHandler& HelpStore() {
  static CpsWizardBase::HelpHandler handler;
  return handler;
}

constexpr int kHeaderHeight = 58;

}  // namespace

CppWizardBase::CppWizardBase(const wxString& captionText, uint32_t id) : templateId(id), caption(captionText) {}

CpsWizardBase* CppWizardBase::Sheet() const {
  return dynamic_cast<CpsWizardBase*>(wxGetTopLevelParent(const_cast<CppWizardBase*>(this)));
}

bool CppWizardBase::OnInitDialog() {
  CpsWizardBase* sheet = Sheet();
  if (sheet && !titleControlName.empty() && IsExteriorPage(kind)) {
    if (wxWindow* title = FindWindow(titleControlName)) {
      title->SetFont(sheet->GetTitleFont(this));
      title->InvalidateBestSize();
    }
  }
  if (sheet) {
    const int index = sheet->PageIndex(this);
    const WizardPageButtons resolved = ResolveWizardButtons(kind, buttons, sheet->PageCount(), index);
    const bool backDropped = kind == WizardPageKind::Finish && resolved.declared != buttons.declared;
    buttons = resolved;
    if (backDropped) sheet->SetWizardButtons(buttons.current);
  }
  if (helpContextId != -1) SetHelpText(wxString::Format("%d", helpContextId));
  return true;
}

bool CppWizardBase::OnSetActive() {
  if (CpsWizardBase* sheet = Sheet()) sheet->SetWizardButtons(buttons.current);
  TransferDataToWindow();
  return true;
}

CpsWizardBase::CpsWizardBase(wxWindow* parent, const wxString& caption)
    : wxDialog(parent, wxID_ANY, caption, wxDefaultPosition, wxDefaultSize,
               wxDEFAULT_DIALOG_STYLE) {
  auto* top = new wxBoxSizer(wxVERTICAL);

  header_ = new wxPanel(this, wxID_ANY, wxDefaultPosition, wxSize(-1, kHeaderHeight));
  header_->SetBackgroundColour(*wxWHITE);
  auto* headerSizer = new wxBoxSizer(wxHORIZONTAL);
  auto* headerTexts = new wxBoxSizer(wxVERTICAL);
  headerTitle_ = new wxStaticText(header_, wxID_ANY, wxString());
  // The caption of the header band: the window's own font in bold, at its size.
  headerTitle_->SetFont(headerTitle_->GetFont().Bold());
  headerSubtitle_ = new wxStaticText(header_, wxID_ANY, wxString());
  headerTexts->Add(headerTitle_, 0, wxLEFT | wxTOP, 10);
  headerTexts->Add(headerSubtitle_, 0, wxLEFT | wxTOP, 4);
  headerSizer->Add(headerTexts, 1, wxEXPAND);
  headerPicture_ = new wxStaticBitmap(header_, wxID_ANY, wxNullBitmap);
  headerSizer->Add(headerPicture_, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 4);
  header_->SetSizer(headerSizer);
  top->Add(header_, 0, wxEXPAND);
  top->Add(new wxStaticLine(this), 0, wxEXPAND);

  auto* middle = new wxBoxSizer(wxHORIZONTAL);
  watermarkPicture_ = new wxStaticBitmap(this, wxID_ANY, wxNullBitmap);
  middle->Add(watermarkPicture_, 0, wxEXPAND);
  book_ = new wxSimplebook(this, wxID_ANY);
  middle->Add(book_, 1, wxEXPAND | wxALL, 10);
  top->Add(middle, 1, wxEXPAND);
  top->Add(new wxStaticLine(this), 0, wxEXPAND);

  auto* row = new wxBoxSizer(wxHORIZONTAL);
  help_ = new wxButton(this, wxID_HELP, "Help");
  row->Add(help_, 0, wxALL, 8);
  row->AddStretchSpacer();
  back_ = new wxButton(this, wxID_BACKWARD, "< &Back");
  next_ = new wxButton(this, wxID_FORWARD, "&Next >");
  finish_ = new wxButton(this, wxID_APPLY, "Finish");
  cancel_ = new wxButton(this, wxID_CANCEL, "Cancel");
  for (wxButton* b : {back_, next_, finish_}) row->Add(b, 0, wxTOP | wxBOTTOM | wxLEFT, 8);
  row->Add(cancel_, 0, wxALL, 8);
  top->Add(row, 0, wxEXPAND);
  SetSizer(top);
  KeepWholeOverParent(*this);

  back_->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnBack(); });
  next_->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnNext(); });
  finish_->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnFinish(); });
  help_->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnHelpRequest(); });
  Bind(wxEVT_HELP, [this](wxHelpEvent&) { OnHelpRequest(); });
}

CpsWizardBase::~CpsWizardBase() = default;

void CpsWizardBase::AddPage(CppWizardBase* page) { pages_.push_back(page); }

int CpsWizardBase::PageIndex(const CppWizardBase* page) const {
  const auto it = std::find(pages_.begin(), pages_.end(), page);
  return it == pages_.end() ? -1 : static_cast<int>(it - pages_.begin());
}

CppWizardBase* CpsWizardBase::ActivePage() const {
  const int index = book_->GetSelection();
  return index >= 0 && index < PageCount() ? pages_[index] : nullptr;
}

void CpsWizardBase::SetFinishText(const wxString& text) { FinishTextStore() = text; }
const wxString& CpsWizardBase::FinishText() { return FinishTextStore(); }
void CpsWizardBase::SetHelpHandler(HelpHandler handler) { HelpStore() = std::move(handler); }

void CpsWizardBase::Prepare() {
  if (prepared_) return;
  prepared_ = true;
  for (CppWizardBase* page : pages_) page->CreatePage(book_);
  // The book sizes each page it takes to its own size; still unsized, it would
  // lay a page's grid and description box out narrower than nothing, which
  // GTK refuses. It starts at the size the largest page wants.
  wxSize pages;
  for (CppWizardBase* page : pages_) pages.IncTo(page->GetBestSize());
  if (book_->GetSize().x < pages.x || book_->GetSize().y < pages.y) book_->SetSize(pages);
  for (CppWizardBase* page : pages_) book_->AddPage(page, page->caption);
  // A single automatic-button page makes this a plain property dialog.
  if (pages_.size() == 1 && pages_[0]->kind == WizardPageKind::AutoButtons && !FinishText().empty()) {
    finish_->SetLabel(FinishText());
  }
  help_->Show(static_cast<bool>(HelpStore()));
  if (!pages_.empty()) Activate(0);
  Layout();
  Fit();
  Centre();
}

int CpsWizardBase::DoModal() {
  Prepare();
  const int result = ShowModal();
  return result == ID_WIZFINISH ? ID_WIZFINISH : IDCANCEL;
}

void CpsWizardBase::ShowChrome(CppWizardBase* page) {
  const bool exterior = IsExteriorPage(page->kind);
  header_->Show(!exterior);
  headerTitle_->SetLabel(page->headerTitle);
  headerSubtitle_->SetLabel(page->headerSubtitle);
  headerPicture_->SetBitmap(headerBitmap_);
  watermarkPicture_->SetBitmap(watermark_);
  watermarkPicture_->Show(exterior && watermark_.IsOk());
  if (!page->caption.empty()) SetTitle(page->caption);
}

void CpsWizardBase::Activate(int index) {
  CppWizardBase* page = pages_[index];
  book_->ChangeSelection(index);
  ShowChrome(page);
  if (!page->initialised_) {
    page->initialised_ = true;
    page->OnInitDialog();
  }
  page->OnSetActive();
  Layout();
}

void CpsWizardBase::SetWizardButtons(uint32_t flags) {
  buttons_ = flags;
  back_->Show((flags & PSWIZB_BACK) != 0);
  const bool finishing = (flags & (PSWIZB_FINISH | PSWIZB_DISABLEDFINISH)) != 0;
  next_->Show((flags & PSWIZB_NEXT) != 0 && !finishing);
  finish_->Show(finishing);
  finish_->Enable((flags & PSWIZB_FINISH) != 0);
  if (finishing) finish_->SetDefault();
  else if (next_->IsShown()) next_->SetDefault();
  Layout();
}

void CpsWizardBase::OnBack() {
  const int index = book_->GetSelection();
  if (index > 0) Activate(index - 1);
}

void CpsWizardBase::OnNext() {
  CppWizardBase* page = ActivePage();
  if (page && !page->Validate()) return;
  if (page) page->TransferDataFromWindow();
  const int index = book_->GetSelection();
  if (index + 1 < PageCount()) Activate(index + 1);
}

void CpsWizardBase::OnFinish() {
  CppWizardBase* page = ActivePage();
  if (page && !page->OnWizardFinish()) return;
  EndModal(ID_WIZFINISH);
}

bool CpsWizardBase::FinishPages() {
  for (CppWizardBase* page : pages_) {
    if (page->kind != WizardPageKind::Ordinary && page->kind != WizardPageKind::AutoButtons) continue;
    if (!page->OnWizardFinish()) return false;
  }
  return true;
}

void CpsWizardBase::OnHelpRequest() {
  const HelpHandler& handler = HelpStore();
  if (!handler) return;
  CppWizardBase* page = ActivePage();
  if (!page) {
    handler(0, HELP_CONTENTS);
    return;
  }
  const uint32_t windowId = page->helpContextId > 0 ? static_cast<uint32_t>(page->helpContextId) : 0;
  handler(WizardHelpId(0, windowId, page->templateId, static_cast<uint32_t>(page->GetId())), HELP_CONTEXT);
}

const wxFont& CpsWizardBase::GetTitleFont(wxWindow* page) {
  if (!titleFont_.IsOk() && page) {
    wxFont font = wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT);
    std::optional<int32_t> dialogHeight;
    const wxFont pageFont = page->GetFont();
    if (pageFont.IsOk() && pageFont.GetPixelSize().GetHeight() > 0) {
      dialogHeight = -pageFont.GetPixelSize().GetHeight();
    }
    wxClientDC dc(page);
    const int32_t height = WizardTitleFontHeight(dialogHeight, dc.GetPPI().GetHeight());
    font.SetPixelSize(wxSize(0, -height));
    font.SetWeight(wxFONTWEIGHT_BOLD);
    titleFont_ = font;
  }
  return titleFont_;
}

}  // namespace nsTolvar
