/*
 * Shows headings and check boxes in one virtual list box: rows_ maps each shown row to an item
 * index or a heading, and the draw and measure overrides work row by row from it. Clicks on a box
 * and the space bar go through RequestToggle, which hands the change to the owner's handler, or
 * flips the item locally when none is set. SetChecks takes the owner's new check marks and
 * repaints only the rows that changed. BindEffectList connects such a list to an EffectPage so the
 * page decides every tick.
 */
#include "studio/dialogs/effects/wx/grouped_check_list.h"

#include <algorithm>

#include <wx/dc.h>
#include <wx/renderer.h>
#include <wx/settings.h>

#include "foundation/ui/wx_text.h"
#include "studio/dialogs/effects/effect_page.h"

namespace studio::dialogs {

using namespace scene_model;

using nsTolvar::ToWx;

namespace {
// kMargin pads a row above and below and places heading text; kIndent is the gap left of the box
// and between box and text.
constexpr int kMargin = 4;
constexpr int kIndent = 6;
}  // namespace

GroupedCheckList::GroupedCheckList(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size)
    : wxVListBox(parent, id, pos, size, wxBORDER_THEME | wxWANTS_CHARS) {
  Bind(wxEVT_LEFT_DOWN, &GroupedCheckList::OnLeftDown, this);
  Bind(wxEVT_KEY_DOWN, &GroupedCheckList::OnKeyDown, this);
}

void GroupedCheckList::SetItems(const std::vector<std::u16string>& headings,
                                const std::vector<GroupedCheckItem>& items) {
  headings_ = headings;
  items_ = items;
  rows_.clear();
  for (size_t i = 0; i < items_.size(); ++i) {
    // Items whose group is -1 or beyond the headings are ungrouped and lead the list. Example:
    // headings {A}, items x (group 0) and y (group -1) give rows y, heading A, x.
    if (items_[i].group < 0 || static_cast<size_t>(items_[i].group) >= headings_.size()) {
      rows_.push_back({static_cast<int>(i), -1});
    }
  }
  for (size_t g = 0; g < headings_.size(); ++g) {
    rows_.push_back({-1, static_cast<int>(g)});
    for (size_t i = 0; i < items_.size(); ++i) {
      if (items_[i].group == static_cast<int>(g)) rows_.push_back({static_cast<int>(i), static_cast<int>(g)});
    }
  }
  // Tells the virtual list how many rows to ask for.
  SetItemCount(rows_.size());
  Refresh();
}

void GroupedCheckList::SetChecks(const std::vector<bool>& checks) {
  // Extra checks beyond the items are ignored; a shorter vector leaves the remaining items as they
  // are.
  for (size_t i = 0; i < items_.size() && i < checks.size(); ++i) {
    if (items_[i].checked == checks[i]) continue;
    items_[i].checked = checks[i];
    const int row = RowOfItem(i);
    if (row >= 0) RefreshRow(static_cast<size_t>(row));
  }
}

int GroupedCheckList::RowOfItem(size_t item) const {
  for (size_t r = 0; r < rows_.size(); ++r) {
    if (rows_[r].item == static_cast<int>(item)) return static_cast<int>(r);
  }
  return -1;
}

int GroupedCheckList::ItemOfRow(size_t row) const { return row < rows_.size() ? rows_[row].item : -1; }

wxRect GroupedCheckList::BoxRectIn(const wxRect& rowRect) const {
  const wxSize box = wxRendererNative::Get().GetCheckBoxSize(const_cast<GroupedCheckList*>(this));
  return wxRect(rowRect.x + kIndent, rowRect.y + (rowRect.height - box.y) / 2, box.x, box.y);
}

wxRect GroupedCheckList::CheckBoxRect(size_t row) const {
  wxRect rect = GetItemRect(row);
  // GetItemRect gives an empty rectangle for rows not on screen, which is returned unchanged.
  return rect.IsEmpty() ? rect : BoxRectIn(rect);
}

void GroupedCheckList::ShowFirstChecked() {
  for (size_t r = 0; r < rows_.size(); ++r) {
    if (rows_[r].item >= 0 && items_[static_cast<size_t>(rows_[r].item)].checked) {
      // Nothing scrolls when no item is checked.
      ScrollToRow(r > 0 && rows_[r - 1].item < 0 ? r - 1 : r);  // with its heading when it leads the group
      return;
    }
  }
}

wxCoord GroupedCheckList::OnMeasureItem(size_t) const {
  const wxSize box = wxRendererNative::Get().GetCheckBoxSize(const_cast<GroupedCheckList*>(this));
  // Every row has the same height: the taller of a text line and a check box, plus the margins on
  // both sides.
  return std::max(GetCharHeight(), box.y) + 2 * kMargin;
}

void GroupedCheckList::OnDrawBackground(wxDC& dc, const wxRect& rect, size_t n) const {
  // Heading rows get the button-face colour instead of the selection background.
  if (n < rows_.size() && rows_[n].item < 0) {
    dc.SetBrush(wxBrush(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE)));
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.DrawRectangle(rect);
    return;
  }
  wxVListBox::OnDrawBackground(dc, rect, n);
}

void GroupedCheckList::OnDrawItem(wxDC& dc, const wxRect& rect, size_t n) const {
  if (n >= rows_.size()) return;
  const Row& row = rows_[n];
  if (row.item < 0) {
    wxFont bold = GetFont();
    bold.MakeBold();
    dc.SetFont(bold);
    dc.SetTextForeground(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNTEXT));
    dc.DrawText(ToWx(headings_[static_cast<size_t>(row.group)]), rect.x + kMargin,
                rect.y + (rect.height - dc.GetCharHeight()) / 2);
    return;
  }
  const GroupedCheckItem& item = items_[static_cast<size_t>(row.item)];
  int flags = item.checked ? static_cast<int>(wxCONTROL_CHECKED) : 0;
  // Locked items draw a disabled box and grey text whether or not they are selected.
  if (item.locked) flags |= wxCONTROL_DISABLED;
  const wxRect box = BoxRectIn(rect);
  wxRendererNative::Get().DrawCheckBox(const_cast<GroupedCheckList*>(this), dc, box, flags);
  dc.SetFont(GetFont());
  wxColour text = wxSystemSettings::GetColour(IsSelected(n) ? wxSYS_COLOUR_HIGHLIGHTTEXT : wxSYS_COLOUR_LISTBOXTEXT);
  if (item.locked) text = wxSystemSettings::GetColour(wxSYS_COLOUR_GRAYTEXT);
  dc.SetTextForeground(text);
  dc.DrawText(ToWx(item.name), box.GetRight() + kIndent, rect.y + (rect.height - dc.GetCharHeight()) / 2);
}

void GroupedCheckList::RequestToggle(int item) {
  // Out-of-range indices (-1 for a heading) and locked items are ignored.
  if (item < 0 || static_cast<size_t>(item) >= items_.size()) return;
  const GroupedCheckItem& entry = items_[static_cast<size_t>(item)];
  if (entry.locked) return;
  // With a handler the list does not change itself; the handler has to call SetChecks.
  if (toggle_) {
    toggle_(static_cast<size_t>(item), !entry.checked);
  } else {
    std::vector<bool> checks;
    for (const GroupedCheckItem& i : items_) checks.push_back(i.checked);
    checks[static_cast<size_t>(item)] = !entry.checked;
    SetChecks(checks);
  }
}

void GroupedCheckList::OnLeftDown(wxMouseEvent& event) {
  const int row = VirtualHitTest(event.GetPosition().y);
  if (row == wxNOT_FOUND) {
    event.Skip();
    return;
  }
  const int item = ItemOfRow(static_cast<size_t>(row));
  // Returning without Skip keeps heading rows from being selected.
  if (item < 0) return;  // headings are neither selected nor ticked
  const wxRect rect = GetItemRect(static_cast<size_t>(row));
  // The box counts with two pixels of slack; a click elsewhere on the row only selects it.
  if (BoxRectIn(rect).Inflate(2).Contains(event.GetPosition())) RequestToggle(item);
  event.Skip();  // selection and focus as usual
}

void GroupedCheckList::OnKeyDown(wxKeyEvent& event) {
  // The space bar is consumed; on a heading row RequestToggle gets -1 and nothing changes.
  if (event.GetKeyCode() == WXK_SPACE && GetSelection() != wxNOT_FOUND) {
    RequestToggle(ItemOfRow(static_cast<size_t>(GetSelection())));
    return;
  }
  event.Skip();
}

void BindEffectList(GroupedCheckList& list, EffectPage& page) {
  const ValueListModel& model = page.List();
  std::vector<GroupedCheckItem> items;
  for (size_t i = 0; i < model.items.size(); ++i) {
    // Locks come from the page, not the list model's items.
    items.push_back({model.items[i].name, model.items[i].group, model.items[i].checked, page.IsLocked(i)});
  }
  list.SetItems(model.groups, items);
  // The handler holds references, so list and page have to outlive it; all checks are read back
  // because the page may change items other than the one ticked.
  list.SetToggleHandler([&list, &page](size_t item, bool checked) {
    page.SetChecked(item, checked);
    std::vector<bool> checks;
    for (const ValueListItem& i : page.List().items) checks.push_back(i.checked);
    list.SetChecks(checks);
  });
  list.ShowFirstChecked();
}

}  // namespace studio::dialogs
