/*
 * Draws the chooser's two owner-drawn controls: a virtual list box of template groups that marks
 * groups with new content, and a virtual scrolled grid of tiles. The grid holds only a count and a
 * selection; each tile's picture and label come from its tileAt callback while painting. Mouse and
 * key choices reach the owner through onSelect and onActivate, while Select called by the owner
 * fires neither. Spacing and column count follow the client width, so each resize recounts the
 * rows.
 */
#include "studio/dialogs/new_document/template_chooser_lists.h"

#include <wx/dcbuffer.h>
#include <wx/settings.h>

#include <algorithm>

#include "foundation/ui/image_plus.h"

namespace studio::dialogs {

namespace {

constexpr uint32_t kGroupImagesBitmap = 394;
constexpr int kMinSpacing = 166;  // a picture and its selection border
constexpr int kMargin = 6;

wxColour System(wxSystemColour colour) { return wxSystemSettings::GetColour(colour); }

}  // namespace

// ---- the groups ------------------------------------------------------------------------------

TemplateGroupList::TemplateGroupList(wxWindow* parent)
    : wxVListBox(parent, wxID_ANY, wxDefaultPosition, wxSize(180, 420), wxBORDER_SUNKEN) {
  nsTolvar::CImagePlus marks;
  // The mark is the strip's second 16 x 16 cell; a missing or too small strip leaves newMark_
  // unset, and groups are drawn without it.
  if (SUCCEEDED(marks.LoadFromPngResource(kGroupImagesBitmap)) && marks.GetWidth() >= 32 && marks.GetHeight() >= 16)
    newMark_ = wxBitmap(marks.Image().GetSubImage(wxRect(16, 0, 16, 16)));
  // The list's own colours: the tooltip colours are light on dark in many
  // themes and made the list a black block beside the white tiles.
  SetBackgroundColour(System(wxSYS_COLOUR_LISTBOX));
  SetForegroundColour(System(wxSYS_COLOUR_LISTBOXTEXT));
}

void TemplateGroupList::SetGroups(std::vector<studio::document::templates::ChooserGroup> groups, std::optional<size_t> selected) {
  groups_ = std::move(groups);
  SetItemCount(groups_.size());
  // An absent or out-of-range index clears the selection instead of pointing past the list.
  SetSelection(selected && *selected < groups_.size() ? static_cast<int>(*selected) : wxNOT_FOUND);
  Refresh();
}

void TemplateGroupList::OnDrawBackground(wxDC& dc, const wxRect& rect, size_t n) const {
  const bool marked = n < groups_.size() && groups_[n].hasNew;
  // The selection colour wins over the yellow of a group with new templates.
  const wxColour colour = IsSelected(n) ? System(wxSYS_COLOUR_HIGHLIGHT)
                          : marked      ? wxColour(255, 255, 0)
                                        : System(wxSYS_COLOUR_LISTBOX);
  dc.SetBrush(wxBrush(colour));
  dc.SetPen(*wxTRANSPARENT_PEN);
  dc.DrawRectangle(rect);
}

void TemplateGroupList::OnDrawItem(wxDC& dc, const wxRect& rect, size_t n) const {
  if (n >= groups_.size()) return;
  const studio::document::templates::ChooserGroup& group = groups_[n];
  // Text on the yellow background is fixed black, whatever the theme's list text colour.
  dc.SetTextForeground(IsSelected(n) ? System(wxSYS_COLOUR_HIGHLIGHTTEXT)
                       : group.hasNew ? *wxBLACK
                                      : System(wxSYS_COLOUR_LISTBOXTEXT));
  dc.SetFont(GetFont());
  // The mark sits 2 px in and is centred vertically; text starts at 22 so it clears the 16 px mark
  // whether or not it is drawn.
  if (group.hasNew && newMark_.IsOk()) dc.DrawBitmap(newMark_, rect.x + 2, rect.y + (rect.height - 16) / 2, true);
  dc.DrawText(wxString::FromUTF8(group.name), rect.x + 22, rect.y + (rect.height - dc.GetCharHeight()) / 2);
}

// Rows are at least 20 px high, or the font's height plus 6 when that is larger.
wxCoord TemplateGroupList::OnMeasureItem(size_t) const { return std::max(20, GetCharHeight() + 6); }

// ---- the templates ------------------------------------------------------------------------

TemplateTileView::TemplateTileView(wxWindow* parent)
    : wxVScrolledWindow(parent, wxID_ANY, wxDefaultPosition, wxSize(580, 420), wxBORDER_SUNKEN | wxWANTS_CHARS) {
  // OnPaint clears with the background colour itself; wxAutoBufferedPaintDC needs this paint
  // background style.
  SetBackgroundStyle(wxBG_STYLE_PAINT);
  SetBackgroundColour(System(wxSYS_COLOUR_LISTBOX));
  SetRowCount(0);
  Bind(wxEVT_PAINT, &TemplateTileView::OnPaint, this);
  // Resizing changes the column count, so the rows are recounted; Skip lets the scrolled window
  // handle the size too.
  Bind(wxEVT_SIZE, [this](wxSizeEvent& event) {
    Relayout();
    event.Skip();
  });
  Bind(wxEVT_LEFT_DOWN, &TemplateTileView::OnMouse, this);
  Bind(wxEVT_LEFT_DCLICK, &TemplateTileView::OnMouse, this);
  // wxWANTS_CHARS above lets arrows, Tab and Enter reach this handler.
  Bind(wxEVT_KEY_DOWN, &TemplateTileView::OnKey, this);
}

void TemplateTileView::SetCount(size_t count) {
  count_ = count;
  // A new count drops the selection, and the view returns to the top.
  selected_.reset();
  Relayout();
  ScrollToRow(0);
}

void TemplateTileView::RefreshTile(size_t index) {
  // With 3 columns, tile 7 is on row 2; rows out of sight are redrawn at their next paint.
  const size_t row = index / static_cast<size_t>(Columns());
  if (index < count_ && IsRowVisible(row)) RefreshRow(row);
}

void TemplateTileView::Select(std::optional<size_t> index) {
  // An out-of-range index clears the selection; the owner is not notified either way.
  selected_ = index && *index < count_ ? index : std::nullopt;
  if (selected_) {
    const size_t row = *selected_ / static_cast<size_t>(Columns());
    if (!IsRowVisible(row)) ScrollToRow(row);
  }
  Refresh();
}

wxCoord TemplateTileView::OnGetRowHeight(size_t) const {
  // Every row has the same height: margin, picture, margin, two label lines and two more margins.
  // TileAt and OnPaint rely on this by calling it with 0.
  return kMargin + studio::document::templates::kPictureHeight + kMargin + 2 * GetCharHeight() + 2 * kMargin;
}

int TemplateTileView::Spacing() const {
  // A third of the width that is left beside a scroll bar.
  const int scrollBar = wxSystemSettings::GetMetric(wxSYS_VSCROLL_X, this);
  // The width is counted as if no scroll bar were shown, so the spacing stays put when one
  // appears. A client 560 wide beside a 17 px bar gives (577 - 17) / 3 = 186, the same as 577 with
  // no bar.
  const int width = GetClientSize().x + (HasScrollbar(wxVERTICAL) ? scrollBar : 0);
  // Never below kMinSpacing: at 400 wide the third would be 133, so 166 is used.
  return std::max(kMinSpacing, (width - scrollBar) / 3);
}

// At least one column, even when the client is narrower than a tile; a width of 560 at spacing 186
// gives 3.
int TemplateTileView::Columns() const { return std::max(1, GetClientSize().x / Spacing()); }

void TemplateTileView::Relayout() {
  const size_t columns = static_cast<size_t>(Columns());
  // Rows are rounded up: 7 tiles in 3 columns need 3 rows.
  SetRowCount((count_ + columns - 1) / columns);
  Refresh();
}

std::optional<size_t> TemplateTileView::TileAt(const wxPoint& point) const {
  const int spacing = Spacing();
  const int column = point.x / spacing;
  // A point left of the client, or in the spare strip right of the last column, hits nothing.
  if (point.x < 0 || column >= Columns()) return std::nullopt;
  const size_t first = GetVisibleRowsBegin();
  const int rowHeight = OnGetRowHeight(0);
  // Rows count from the first visible row, and a y above the client is taken as 0.
  const size_t row = first + static_cast<size_t>(std::max(0, point.y) / rowHeight);
  const size_t index = row * static_cast<size_t>(Columns()) + static_cast<size_t>(column);
  // The empty cells of the last row hit nothing.
  if (index >= count_) return std::nullopt;
  return index;
}

void TemplateTileView::Choose(size_t index, bool activate) {
  // onSelect fires only on a change, while activation fires even for an already selected tile.
  const bool changed = selected_ != index;
  Select(index);
  if (changed && onSelect) onSelect();
  if (activate && onActivate) onActivate();
}

void TemplateTileView::OnPaint(wxPaintEvent&) {
  wxAutoBufferedPaintDC dc(this);
  dc.SetBackground(wxBrush(GetBackgroundColour()));
  dc.Clear();
  dc.SetFont(GetFont());
  const int spacing = Spacing();
  const size_t columns = static_cast<size_t>(Columns());
  const int rowHeight = OnGetRowHeight(0);
  const size_t first = GetVisibleRowsBegin();
  for (size_t row = first; row < GetVisibleRowsEnd(); ++row) {
    // y is measured from the first visible row, which is drawn at the client's top.
    const int y = static_cast<int>(row - first) * rowHeight;
    for (size_t column = 0; column < columns; ++column) {
      const size_t index = row * columns + column;
      if (index >= count_) break;
      const Tile tile = At(index);
      const bool selected = selected_ == index;
      const int x = static_cast<int>(column) * spacing;
      // The picture is centred in its column, with a two-line label area below it.
      const wxRect picture(x + (spacing - studio::document::templates::kPictureWidth) / 2, y + kMargin, studio::document::templates::kPictureWidth,
                           studio::document::templates::kPictureHeight);
      if (tile.picture.IsOk()) dc.DrawBitmap(tile.picture, picture.GetTopLeft());
      const wxRect label(x + 2, picture.GetBottom() + kMargin, spacing - 4, 2 * GetCharHeight() + kMargin);
      const wxSize text = dc.GetMultiLineTextExtent(tile.label);
      // The label's highlight is the text width plus 3 px on each side, centred and clipped to the
      // label area.
      const wxRect marked(label.x + std::max(0, (label.width - text.x) / 2 - 3), label.y,
                          std::min(label.width, text.x + 6), std::min(label.height, text.y + 4));
      if (selected) {
        // Without focus, the selection is drawn in the button shadow colour.
        const wxColour highlight = System(HasFocus() ? wxSYS_COLOUR_HIGHLIGHT : wxSYS_COLOUR_BTNSHADOW);
        dc.SetPen(wxPen(highlight, 3));
        dc.SetBrush(*wxTRANSPARENT_BRUSH);
        dc.DrawRectangle(wxRect(picture).Inflate(2));
        dc.SetPen(*wxTRANSPARENT_PEN);
        dc.SetBrush(wxBrush(highlight));
        dc.DrawRectangle(marked);
      }
      dc.SetTextForeground(selected ? System(wxSYS_COLOUR_HIGHLIGHTTEXT) : System(wxSYS_COLOUR_LISTBOXTEXT));
      dc.DrawLabel(tile.label, wxRect(label).Deflate(2, 2), wxALIGN_CENTER_HORIZONTAL | wxALIGN_TOP);
    }
  }
}

void TemplateTileView::OnMouse(wxMouseEvent& event) {
  // A click takes the focus so the keys go to the tiles next; a click between tiles keeps the
  // current selection.
  SetFocus();
  if (const std::optional<size_t> index = TileAt(event.GetPosition()))
    Choose(*index, event.GetEventType() == wxEVT_LEFT_DCLICK);
}

void TemplateTileView::OnKey(wxKeyEvent& event) {
  // With no tiles, every key goes on to other handlers.
  if (count_ == 0) {
    event.Skip();
    return;
  }
  const long columns = Columns();
  const long last = static_cast<long>(count_) - 1;
  // -1 stands for no selection: Down and Right then reach tile 0, while Left and Up fall below 0
  // and do nothing.
  const long at = selected_ ? static_cast<long>(*selected_) : -1;
  long next = at;
  switch (event.GetKeyCode()) {
    case WXK_LEFT: next = at - 1; break;
    // Left and Right run across row ends, so Right from the last tile of a row selects the first
    // of the next.
    case WXK_RIGHT: next = at + 1; break;
    case WXK_UP: next = at - columns; break;
    case WXK_DOWN: next = at < 0 ? 0 : at + columns; break;
    case WXK_HOME: next = 0; break;
    case WXK_END: next = last; break;
    case WXK_TAB:
      // Tab is handled here, since wxWANTS_CHARS keeps it from moving the focus by itself.
      Navigate(event.ShiftDown() ? wxNavigationKeyEvent::IsBackward : wxNavigationKeyEvent::IsForward);
      return;
    case WXK_RETURN:
    case WXK_NUMPAD_ENTER:
      // Enter activates only with a selection and is not passed on to the dialog's default button.
      if (selected_ && onActivate) onActivate();
      return;
    default:
      event.Skip();
      return;
  }
  // Moves past either end are dropped: with 7 tiles in 3 columns, Down from tile 5 gives 8, beyond
  // the last index 6, so the selection stays.
  if (next >= 0 && next <= last) Choose(static_cast<size_t>(next), false);
}

}  // namespace studio::dialogs
