#include "studio/shell/panes/axis_view.h"

#include <wx/dcbuffer.h>
#include <wx/settings.h>

#include "studio/document/jobs/objects_tree.h"

using namespace studio::document;

namespace studio::shell {

namespace {

template <size_t N>
void Polygon(wxDC& dc, const std::array<AxisPoint, N>& points) {
  wxPoint p[N];
  for (size_t i = 0; i < N; ++i) p[i] = wxPoint(points[i].x, points[i].y);
  dc.DrawPolygon(static_cast<int>(N), p);
}

}  // namespace

AxisView::AxisView(wxWindow* parent, wxWindowID id)
    : wxWindow(parent, id, wxDefaultPosition, wxDefaultSize, wxFULL_REPAINT_ON_RESIZE) {
  SetBackgroundStyle(wxBG_STYLE_PAINT);  // the paint covers everything: no flicker
  Bind(wxEVT_PAINT, &AxisView::OnPaint, this);
  Bind(wxEVT_SIZE, [this](wxSizeEvent& event) {
    Refresh();
    event.Skip();
  });
}

void AxisView::Draw(wxDC& dc, const wxSize& size) {
  const AxisViewGeometry g = ComputeAxisView(size.x, size.y);
  dc.SetBackground(*wxWHITE_BRUSH);
  dc.Clear();
  dc.SetFont(wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT));
  dc.SetTextForeground(*wxBLACK);
  dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);

  const wxRect zero(g.zeroLabel.left, g.zeroLabel.top, g.zeroLabel.right - g.zeroLabel.left,
                    g.zeroLabel.bottom - g.zeroLabel.top);
  dc.DrawLabel(" 0", zero, wxALIGN_CENTRE);
  dc.DrawText("+Y", g.yLabel.x, g.yLabel.y);
  const wxSize x = dc.GetTextExtent("+X");
  dc.DrawText("+X", g.xLabelRight.x - x.x, g.xLabelRight.y - x.y);

  wxPen pen(*wxBLACK, 3, wxPENSTYLE_SOLID);
  pen.SetJoin(wxJOIN_BEVEL);
  dc.SetPen(pen);
  dc.SetBrush(*wxWHITE_BRUSH);
  Polygon(dc, g.front);
  dc.SetBrush(wxBrush(wxColour(0xC0, 0xC0, 0xC0)));
  for (const auto& face : g.lightFaces) Polygon(dc, face);
  dc.SetBrush(wxBrush(wxColour(0x80, 0x80, 0x80)));
  for (const auto& face : g.darkFaces) Polygon(dc, face);

  const wxRect z(g.zLabel.left, g.zLabel.top, g.zLabel.right - g.zLabel.left, g.zLabel.bottom - g.zLabel.top);
  if (z.width > 0 && z.height > 0) dc.DrawLabel("+Z", z, wxALIGN_BOTTOM | wxALIGN_LEFT);
}

void AxisView::OnPaint(wxPaintEvent&) {
  wxAutoBufferedPaintDC dc(this);
  Draw(dc, GetClientSize());
}

}  // namespace studio::shell
