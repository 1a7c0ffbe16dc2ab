// A check list in groups: a heading row per group, a check box per item, and
// locked items drawn grey that refuse to change. The list shows what its
// owner's model says; a click on a box or the space bar asks the owner to
// change an item (`SetToggleHandler`), and the owner then shows the new checks.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include <wx/vlbox.h>

namespace studio::dialogs {

class EffectPage;

struct GroupedCheckItem {
  std::u16string name;
  int group = -1;  // index into the headings; -1 for items without a group
  bool checked = false;
  bool locked = false;
};

class GroupedCheckList : public wxVListBox {
 public:
  GroupedCheckList(wxWindow* parent, wxWindowID id = wxID_ANY, const wxPoint& pos = wxDefaultPosition,
                   const wxSize& size = wxDefaultSize);

  // Items without a group come first; then each group's heading and its items
  // in their order.
  void SetItems(const std::vector<std::u16string>& headings, const std::vector<GroupedCheckItem>& items);
  // New check marks for every item, in item order.
  void SetChecks(const std::vector<bool>& checks);
  // `handler(item, checked)` is asked for every change the user makes.
  void SetToggleHandler(std::function<void(size_t item, bool checked)> handler) { toggle_ = std::move(handler); }

  size_t ItemCount() const { return items_.size(); }
  bool IsItemChecked(size_t item) const { return item < items_.size() && items_[item].checked; }
  bool IsItemLocked(size_t item) const { return item < items_.size() && items_[item].locked; }
  // The row an item is shown in, or -1; and the item of a row, or -1 for a heading.
  int RowOfItem(size_t item) const;
  int ItemOfRow(size_t row) const;
  bool IsHeadingRow(size_t row) const { return ItemOfRow(row) < 0; }
  // Where a row's check box is drawn, in client coordinates of a visible row.
  wxRect CheckBoxRect(size_t row) const;
  // Scrolls so that the first checked item is visible.
  void ShowFirstChecked();

 protected:
  void OnDrawItem(wxDC& dc, const wxRect& rect, size_t n) const override;
  wxCoord OnMeasureItem(size_t n) const override;
  void OnDrawBackground(wxDC& dc, const wxRect& rect, size_t n) const override;

 private:
  struct Row {
    int item;  // -1 for a heading
    int group;
  };
  void OnLeftDown(wxMouseEvent& event);
  void OnKeyDown(wxKeyEvent& event);
  void RequestToggle(int item);
  wxRect BoxRectIn(const wxRect& rowRect) const;

  std::vector<std::u16string> headings_;
  std::vector<GroupedCheckItem> items_;
  std::vector<Row> rows_;
  std::function<void(size_t, bool)> toggle_;
};

// Shows an effect page's list in `list` and routes the user's ticks through
// the page, whose answer (exclusive groups, locked rows) the list then shows.
void BindEffectList(GroupedCheckList& list, EffectPage& page);

}  // namespace studio::dialogs
