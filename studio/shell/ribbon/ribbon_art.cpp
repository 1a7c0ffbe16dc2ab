#include "studio/shell/ribbon/ribbon_art.h"

#include <memory>

#include <wx/dc.h>
#include <wx/graphics.h>
#include <wx/ribbon/bar.h>
#include <wx/settings.h>

namespace studio::shell::ribbon {

wxColour ContextColourToRGB(ContextColour colour) {
  switch (colour) {
    case ContextColour::Red: return wxColour(230, 95, 95);
    case ContextColour::Orange: return wxColour(240, 160, 60);
    case ContextColour::Yellow: return wxColour(210, 210, 0);
    case ContextColour::Green: return wxColour(100, 180, 80);
    case ContextColour::Blue: return wxColour(90, 150, 230);
    case ContextColour::Indigo: return wxColour(120, 110, 210);
    case ContextColour::Violet: return wxColour(190, 110, 200);
    case ContextColour::None: break;
  }
  return wxNullColour;
}

StudioRibbonArt::StudioRibbonArt() : wxRibbonMSWArtProvider(true) {
  // Flat, in the desktop's own colours.
  const wxColour face = wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE);
  const wxColour highlight = wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHT);
  SetColourScheme(face, highlight, highlight);
  // The stock scheme writes disabled labels like enabled ones; halfway to the
  // face they read as unavailable.
  const wxColour label = GetColour(wxRIBBON_ART_BUTTON_BAR_LABEL_COLOUR);
  const auto half = [](unsigned char a, unsigned char b) { return static_cast<unsigned char>((a + b) / 2); };
  SetColour(wxRIBBON_ART_BUTTON_BAR_LABEL_DISABLED_COLOUR,
            wxColour(half(label.Red(), face.Red()), half(label.Green(), face.Green()), half(label.Blue(), face.Blue())));
}

wxRibbonArtProvider* StudioRibbonArt::Clone() const {
  auto* copy = new StudioRibbonArt;
  CloneTo(copy);
  copy->tints_ = tints_;
  return copy;
}

void StudioRibbonArt::SetPageTint(const wxRibbonPage* page, const wxColour& colour) {
  if (colour.IsOk()) tints_[page] = colour;
  else tints_.erase(page);
}

wxRect StudioRibbonArt::TabRect(const wxRibbonPage* page) const {
  const auto found = tabs_.find(page);
  return found == tabs_.end() ? wxRect() : found->second;
}

void StudioRibbonArt::DrawTab(wxDC& dc, wxWindow* wnd, const wxRibbonPageTabInfo& tab) {
  wxRibbonMSWArtProvider::DrawTab(dc, wnd, tab);
  tabs_[tab.page] = tab.rect;
  const auto found = tints_.find(tab.page);
  if (found == tints_.end() || tab.rect.height <= 0) return;
  const wxColour& colour = found->second;
  std::unique_ptr<wxGraphicsContext> gc(wxGraphicsContext::CreateFromUnknownDC(dc));
  if (gc) {
    gc->SetPen(*wxTRANSPARENT_PEN);
    gc->SetBrush(wxBrush(wxColour(colour.Red(), colour.Green(), colour.Blue(), tab.active ? 40 : 90)));
    gc->DrawRectangle(tab.rect.x, tab.rect.y, tab.rect.width, tab.rect.height);
  }
  // A band over the tab and, when active, an outline in the group's colour.
  dc.SetPen(*wxTRANSPARENT_PEN);
  dc.SetBrush(wxBrush(colour));
  dc.DrawRectangle(tab.rect.x, tab.rect.y, tab.rect.width, 4);
  if (tab.active) {
    dc.SetPen(wxPen(colour));
    dc.DrawLine(tab.rect.x, tab.rect.y + tab.rect.height, tab.rect.x, tab.rect.y);
    dc.DrawLine(tab.rect.x, tab.rect.y, tab.rect.x + tab.rect.width - 1, tab.rect.y);
    dc.DrawLine(tab.rect.x + tab.rect.width - 1, tab.rect.y, tab.rect.x + tab.rect.width - 1,
                tab.rect.y + tab.rect.height);
  }
}

}  // namespace studio::shell::ribbon
