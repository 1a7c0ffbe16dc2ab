// The ribbon's look: the flat art in system colours, with contextual tabs
// tinted in their group's colour so they stand out from the ordinary tabs.
#pragma once

#include <map>

#include <wx/ribbon/art.h>

#include "studio/shell/ribbon/ribbon_definition.h"

class wxRibbonPage;

namespace studio::shell::ribbon {

// The colour of a contextual tab group; yellow is darkened so it stays
// readable on a light tab.
wxColour ContextColourToRGB(ContextColour colour);

class StudioRibbonArt : public wxRibbonMSWArtProvider {
 public:
  StudioRibbonArt();

  wxRibbonArtProvider* Clone() const override;
  void SetPageTint(const wxRibbonPage* page, const wxColour& colour);
  void DrawTab(wxDC& dc, wxWindow* wnd, const wxRibbonPageTabInfo& tab) override;
  // Where a page's tab was last drawn (empty before that).
  wxRect TabRect(const wxRibbonPage* page) const;

 private:
  std::map<const wxRibbonPage*, wxColour> tints_;
  std::map<const wxRibbonPage*, wxRect> tabs_;
};

}  // namespace studio::shell::ribbon
