/*
 * Folds a ribbon panel into one large drop-down button, and opens the folded panel in a borderless
 * floating frame under that button. The panel's sizer frame_ holds both the content sizer and the
 * button, and SetFolded shows one or the other. Widths are measured through the art provider, so
 * the ribbon can choose which panels fold. Open detaches the content and reparents every child
 * except the button into a fresh panel inside an OpenedPanelFrame. Close moves them back, and
 * meanwhile the frame forwards command events to this panel, so handlers bound here still run.
 */
#include "studio/shell/ribbon/ribbon_folding_panel.h"

#include <algorithm>
#include <utility>
#include <vector>

#include <wx/dcclient.h>
#include <wx/display.h>
#include <wx/frame.h>
#include <wx/ribbon/art.h>
#include <wx/ribbon/buttonbar.h>
#include <wx/ribbon/page.h>
#include <wx/sizer.h>

#include "studio/shell/ribbon/ribbon_popup_closer.h"

namespace studio::shell::ribbon {
namespace {

// The window a folded panel opens in. It is a top-level window, so the
// commands of the controls it holds go on from the panel in the bar, as they
// would from the panel's own place.
class OpenedPanelFrame : public wxFrame {
 public:
  // The frame takes the panel's label as its title; the style gives it no taskbar entry and no
  // border, and keeps it above its owner.
  OpenedPanelFrame(wxWindow* owner, wxRibbonPanel* origin)
      : wxFrame(owner, wxID_ANY, origin->GetLabel(), wxDefaultPosition, wxDefaultSize,
                wxFRAME_NO_TASKBAR | wxFRAME_FLOAT_ON_PARENT | wxFRAME_TOOL_WINDOW | wxBORDER_NONE),
        origin_(origin) {}

  // The panel is closing it: nothing goes to the panel any more (the window
  // is deleted later, perhaps with the frame, after the panel).
  void Forget() { origin_ = nullptr; }

 protected:
  // Command events that nothing in the frame handled are retried on the panel's handler while
  // origin_ is set; focus events and events that must not propagate stay with the frame.
  bool TryAfter(wxEvent& event) override {
    if (origin_ && event.IsCommandEvent() && event.ShouldPropagate() && event.GetEventType() != wxEVT_CHILD_FOCUS) {
      // Lets the event climb one more level once it reaches the panel, without looping back
      // through this frame.
      wxPropagateOnce once(event, this);
      return origin_->GetEventHandler()->ProcessEvent(event);
    }
    return wxFrame::TryAfter(event);
  }

 private:
  wxRibbonPanel* origin_;
};

// Width of the panel's caption in the art provider's label font, plus 16 DIPs of margin, so a
// folded button is never narrower than its caption.
int CaptionWidth(const wxWindow* panel, wxRibbonArtProvider* art) {
  if (!art) return 0;
  const wxFont font = art->GetFont(wxRIBBON_ART_PANEL_LABEL_FONT);
  int width = 0;
  panel->GetTextExtent(panel->GetLabel(), &width, nullptr, nullptr, nullptr, &font);
  return width + panel->FromDIP(16);
}

}  // namespace

// Auto-minimising is turned off because folding is decided by the ribbon. Both the drop-down arrow
// and the button body toggle the opened window.
FoldingPanel::FoldingPanel(wxRibbonPage* page, const wxString& label, const wxBitmap& icon)
    : wxRibbonPanel(page, wxID_ANY, label, icon, wxDefaultPosition, wxDefaultSize, wxRIBBON_PANEL_NO_AUTO_MINIMISE) {
  foldButton_ = new wxRibbonButtonBar(this);
  const int id = wxWindow::NewControlId();
  foldButton_->AddButton(id, label, icon, label, wxRIBBON_BUTTON_DROPDOWN);
  foldButton_->SetButtonMinSizeClass(id, wxRIBBON_BUTTONBAR_BUTTON_LARGE);
  foldButton_->Bind(wxEVT_RIBBONBUTTONBAR_DROPDOWN_CLICKED, &FoldingPanel::OnFoldButton, this);
  foldButton_->Bind(wxEVT_RIBBONBUTTONBAR_CLICKED, &FoldingPanel::OnFoldButton, this);
  frame_ = new wxBoxSizer(wxVERTICAL);
  frame_->Add(foldButton_, 1, wxALIGN_CENTER_HORIZONTAL);
  // Starts unfolded: the button stays in the sizer but hidden until SetFolded(true).
  frame_->Show(foldButton_, false);
  SetSizer(frame_);
}

FoldingPanel::~FoldingPanel() { Close(); }

void FoldingPanel::SetContent(wxSizer* content) {
  content_ = content;
  // Goes in front of the button; it stays visible unless the panel was already folded.
  frame_->Insert(0, content, 1, wxEXPAND);
  frame_->Show(content, !folded_);
}

bool FoldingPanel::SetFolded(bool folded) {
  // No change, or no content yet to fold, answers false and leaves everything as it is.
  if (folded == folded_ || !content_) return false;
  Close();
  // Only an unfolded panel measures, so fullWidth_ keeps the width of the controls as last shown.
  if (!folded_) FullWidth();  // measured while the controls still show
  folded_ = folded;
  frame_->Show(content_, !folded);
  frame_->Show(foldButton_, folded);
  Refresh();
  return true;
}

int FoldingPanel::FullWidth() {
  // While folded this answers the cached width, because the content is hidden or reparented then.
  if (!folded_ && content_) fullWidth_ = PanelSizeFor(content_->CalcMin()).x;
  return fullWidth_;
}

int FoldingPanel::FoldedWidth() {
  wxSize inner = foldButton_->GetBestSize();
  // The folded width is the wider of the button and the caption, wrapped in the panel frame.
  inner.x = std::max(inner.x, CaptionWidth(this, GetArtProvider()));
  return PanelSizeFor(inner).x;
}

int FoldingPanel::TallestHeight() const {
  const int button = PanelSizeFor(foldButton_->GetBestSize()).y;
  return content_ ? std::max(button, PanelSizeFor(content_->CalcMin()).y) : button;
}

wxSize FoldingPanel::InnerSize() const {
  if (!folded_ && content_) return content_->CalcMin();
  wxSize inner = foldButton_->GetBestSize();
  inner.x = std::max(inner.x, CaptionWidth(this, GetArtProvider()));
  return inner;
}

wxSize FoldingPanel::PanelSizeFor(wxSize inner) const {
  wxRibbonArtProvider* art = GetArtProvider();
  if (!art) return inner;
  // The art provider needs a DC to measure text, and a client DC needs a non-const window.
  wxClientDC dc(const_cast<FoldingPanel*>(this));
  return art->GetPanelSize(dc, this, inner, nullptr);
}

// Both the minimum and the best size are the size of the current state, so the page does not
// resize the panel.
wxSize FoldingPanel::GetMinSize() const { return PanelSizeFor(InnerSize()); }

wxSize FoldingPanel::DoGetBestSize() const { return GetMinSize(); }

void FoldingPanel::OnFoldButton(wxRibbonButtonBarEvent&) {
  if (opened_) Close();
  else Open();
}

bool FoldingPanel::Open() {
  if (!folded_ || opened_ || !content_) return false;
  // Owned by the top-level window, so it closes with the application even if the panel outlives
  // it.
  opened_ = new OpenedPanelFrame(wxGetTopLevelParent(this), this);
  openedPanel_ = new wxRibbonPanel(opened_, wxID_ANY, GetLabel(), wxNullBitmap, wxDefaultPosition, wxDefaultSize,
                                   wxRIBBON_PANEL_NO_AUTO_MINIMISE);
  openedPanel_->SetArtProvider(GetArtProvider());
  // The controls move over with their layout, and come back on closing.
  frame_->Detach(content_);
  // The children are collected first, because reparenting changes GetChildren while it is being
  // walked.
  std::vector<wxWindow*> moving;
  for (wxWindow* child : GetChildren()) {
    if (child != foldButton_) moving.push_back(child);
  }
  for (wxWindow* child : moving) child->Reparent(openedPanel_);
  // The items were hidden by the fold and must show in the opened window.
  content_->ShowItems(true);
  // false keeps the opened panel from deleting a previous sizer. Close clears this link again
  // before the frame is destroyed, so content_ survives.
  openedPanel_->SetSizer(content_, false);
  openedPanel_->Realize();
  wxSize size;
  {
    wxClientDC dc(openedPanel_);
    // Without an art provider the size is the content alone.
    size = GetArtProvider() ? GetArtProvider()->GetPanelSize(dc, openedPanel_, content_->CalcMin(), nullptr)
                            : content_->CalcMin();
  }
  opened_->SetClientSize(size);
  openedPanel_->SetSize(size);
  openedPanel_->Layout();

  // Under the panel's button, kept on the button's screen.
  wxRect place(GetScreenPosition() + wxPoint(0, GetSize().y), size);
  const int display = wxDisplay::GetFromWindow(this);
  const wxRect area = wxDisplay(display == wxNOT_FOUND ? 0 : static_cast<unsigned>(display)).GetClientArea();
  // Pushed left to fit the display's right edge; for example, with area right 1279 and width 300,
  // x becomes 980.
  if (place.GetRight() > area.GetRight()) place.x = area.GetRight() - place.width + 1;
  if (place.x < area.x) place.x = area.x;
  // If there is no room below, it opens above the panel instead; for example, a panel at y 900
  // with a 200-high window gives y 700.
  if (place.GetBottom() > area.GetBottom()) place.y = GetScreenPosition().y - place.height;
  opened_->Move(place.GetPosition());
  opened_->Show();
  opened_->Raise();
  // The closer calls Close on a click outside the frame.
  closer_ = std::make_unique<PopupCloser>(opened_, this, [this] { Close(); });
  // The fold button is passed to Ignore; a press on it then reaches OnFoldButton, which closes an
  // open window itself.
  closer_->Ignore(foldButton_);
  return true;
}

void FoldingPanel::Close() {
  if (!opened_) return;
  closer_.reset();
  // The pointers are cleared first, so a second Close, for example from the destructor, returns at
  // once.
  wxFrame* opened = std::exchange(opened_, nullptr);
  wxRibbonPanel* panel = std::exchange(openedPanel_, nullptr);
  // Unhooks content_ without deleting it, so frame_ can own it again.
  panel->SetSizer(nullptr, false);
  std::vector<wxWindow*> moving(panel->GetChildren().begin(), panel->GetChildren().end());
  for (wxWindow* child : moving) child->Reparent(this);
  frame_->Insert(0, content_, 1, wxEXPAND);
  // Shown again only if the panel was unfolded while the window was open.
  frame_->Show(content_, !folded_);
  // Unmapped now, not at the next idle time when the window is deleted.
  static_cast<OpenedPanelFrame*>(opened)->Forget();
  opened->Hide();
  opened->Destroy();
  Layout();
  Refresh();
  // The button was lit when it was pressed; the window held the pointer since.
  wxMouseEvent leave(wxEVT_LEAVE_WINDOW);
  leave.SetEventObject(foldButton_);
  foldButton_->GetEventHandler()->ProcessEvent(leave);
}

}  // namespace studio::shell::ribbon
