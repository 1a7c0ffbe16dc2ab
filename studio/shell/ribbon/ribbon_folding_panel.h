// A ribbon panel that the ribbon folds into one large button when its tab is
// too narrow for every panel, and whose button opens the panel whole in a
// window of its own under the button.
//
// The bar's own folding is not used: it reparents the controls into a
// top-level window that it closes only on a focus change, and it measures a
// panel of plain controls in sizers once, so after its tab had been hidden and
// shown a folded panel could come back open and cut off, or its button open a
// sliver. Here the ribbon decides which panels fold (StudioRibbon), the panel
// only shows its controls or its button, and the opened window closes on any
// click outside it without taking that click.
#pragma once

#include <memory>

#include <wx/ribbon/panel.h>

class wxFrame;
class wxRibbonButtonBar;
class wxRibbonButtonBarEvent;
class wxRibbonPage;
class wxSizer;

namespace studio::shell::ribbon {

class PopupCloser;

class FoldingPanel : public wxRibbonPanel {
 public:
  FoldingPanel(wxRibbonPage* page, const wxString& label, const wxBitmap& icon);
  ~FoldingPanel() override;

  // The panel's controls (children of this panel) as laid out by content;
  // the panel owns the sizer.
  void SetContent(wxSizer* content);

  bool IsFolded() const { return folded_; }
  // Shows the button or the controls; true when that changed. Closes the
  // opened window first.
  bool SetFolded(bool folded);
  // The panel's width with its controls (the last width measured while they
  // showed) and as a button, each with the panel's frame and caption.
  int FullWidth();
  int FoldedWidth();
  // The panel's height with its controls or as a button, whichever is taller:
  // the height it needs whether it folds or not.
  int TallestHeight() const;

  // The button a folded panel shows.
  wxRibbonButtonBar* foldButton() const { return foldButton_; }
  // The window that shows a folded panel whole, null while closed.
  wxFrame* opened() const { return opened_; }
  // Opens a folded panel's window under its button (false when the panel is
  // not folded or is open already); closes it.
  bool Open();
  void Close();

  wxSize GetMinSize() const override;

 protected:
  wxSize DoGetBestSize() const override;
  // The panel has one size in each state: the page neither shrinks nor grows it.
  wxSize DoGetNextSmallerSize(wxOrientation, wxSize relative_to) const override { return relative_to; }
  wxSize DoGetNextLargerSize(wxOrientation, wxSize relative_to) const override { return relative_to; }

 private:
  wxSize InnerSize() const;
  wxSize PanelSizeFor(wxSize inner) const;
  void OnFoldButton(wxRibbonButtonBarEvent& event);

  wxSizer* frame_ = nullptr;    // the panel's sizer: the content or the button
  wxSizer* content_ = nullptr;  // owned by frame_, or by the opened panel while open
  wxRibbonButtonBar* foldButton_ = nullptr;
  bool folded_ = false;
  int fullWidth_ = 0;
  wxFrame* opened_ = nullptr;
  wxRibbonPanel* openedPanel_ = nullptr;
  std::unique_ptr<PopupCloser> closer_;
};

}  // namespace studio::shell::ribbon
