#include "studio/dialogs/kit/material_swatch_painter.h"

#include <wx/settings.h>

#include "studio/document/properties/material_swatch.h"

using namespace scene_model;
using namespace studio::document;

namespace studio::dialogs {
namespace {

wxColour FromRgb(uint32_t rgb) { return wxColour((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF); }

void DrawRaisedEdge(wxDC& dc, const SwatchRect& r) {
  const wxColour light = wxSystemSettings::GetColour(wxSYS_COLOUR_BTNHIGHLIGHT);
  const wxColour dark = wxSystemSettings::GetColour(wxSYS_COLOUR_BTNSHADOW);
  dc.SetPen(wxPen(light));
  dc.DrawLine(r.x, r.y + r.height - 1, r.x, r.y);
  dc.DrawLine(r.x, r.y, r.x + r.width - 1, r.y);
  dc.SetPen(wxPen(dark));
  dc.DrawLine(r.x + r.width - 1, r.y, r.x + r.width - 1, r.y + r.height - 1);
  dc.DrawLine(r.x + r.width - 1, r.y + r.height - 1, r.x - 1, r.y + r.height - 1);
}

}  // namespace

void DrawMaterialSwatch(wxDC& dc, CdxDataObject* object, const wxRect& rect, int64_t item, const wxString* label) {
  const SwatchPlan plan =
      PlanMaterialSwatch(object, {rect.x, rect.y, rect.width, rect.height}, item, label != nullptr);
  const wxColour savedText = dc.GetTextForeground();
  const wxColour savedBack = dc.GetTextBackground();
  const int savedMode = dc.GetBackgroundMode();
  dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
  for (const SwatchStep& step : plan.steps) {
    if (step.kind == SwatchStep::Kind::Fill) {
      dc.SetPen(*wxTRANSPARENT_PEN);
      dc.SetBrush(wxBrush(FromRgb(step.colour)));
      dc.DrawRectangle(step.rect.x, step.rect.y, step.rect.width, step.rect.height);
    } else {
      DrawRaisedEdge(dc, step.rect);
    }
  }
  if (!plan.marks.empty()) {
    const wxString marks = wxString::FromUTF8(plan.marks);
    const wxFont saved = dc.GetFont();
    dc.SetFont(wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT).Bold());
    const wxSize extent = dc.GetTextExtent(marks);
    const int x = plan.markRect.x + (plan.markRect.width - extent.x) / 2;
    const int y = plan.markRect.y + (plan.markRect.height - extent.y) / 2;
    // A light halo keeps the marks readable on any colour.
    dc.SetTextForeground(wxColour(0xE0, 0xE0, 0xE0));
    for (int dy = -1; dy <= 1; ++dy) {
      for (int dx = -1; dx <= 1; ++dx) dc.DrawText(marks, x + dx, y + dy);
    }
    dc.SetTextForeground(*wxBLACK);
    dc.DrawText(marks, x, y);
    dc.SetFont(saved);
  }
  dc.SetBackgroundMode(savedMode);
  dc.SetTextForeground(savedText);
  dc.SetTextBackground(savedBack);
  if (label && plan.labelX) {
    const wxSize extent = dc.GetTextExtent(*label);
    dc.DrawText(*label, *plan.labelX, rect.y + (rect.height - extent.y) / 2);
  }
}

}  // namespace studio::dialogs
