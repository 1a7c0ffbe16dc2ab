// The template chooser's two lists. The groups: tooltip colours, a selected
// group in swapped colours and a group with new downloadable templates black
// on yellow with its mark. The templates: 160 x 120 pictures with their
// labels below, three to a row; a group may hold thousands, so the view asks
// its owner only for the tiles in sight.
#pragma once

#include <wx/bitmap.h>
#include <wx/vlbox.h>
#include <wx/vscroll.h>

#include <cstddef>
#include <functional>
#include <optional>
#include <vector>

#include "studio/document/templates/template_chooser.h"

namespace studio::dialogs {

class TemplateGroupList : public wxVListBox {
 public:
  explicit TemplateGroupList(wxWindow* parent);
  void SetGroups(std::vector<studio::document::templates::ChooserGroup> groups, std::optional<size_t> selected);
  const std::vector<studio::document::templates::ChooserGroup>& Groups() const { return groups_; }

 private:
  void OnDrawItem(wxDC& dc, const wxRect& rect, size_t n) const override;
  void OnDrawBackground(wxDC& dc, const wxRect& rect, size_t n) const override;
  wxCoord OnMeasureItem(size_t n) const override;

  std::vector<studio::document::templates::ChooserGroup> groups_;
  wxBitmap newMark_;
};

class TemplateTileView : public wxVScrolledWindow {
 public:
  struct Tile {
    wxString label;  // may hold a line break
    wxBitmap picture;
  };

  explicit TemplateTileView(wxWindow* parent);
  // `count` new tiles, drawn as tileAt gives them; nothing is selected.
  void SetCount(size_t count);
  // Tile `index` shows something else now.
  void RefreshTile(size_t index);
  size_t Count() const { return count_; }
  Tile At(size_t index) const { return tileAt ? tileAt(index) : Tile{}; }
  std::optional<size_t> Selection() const { return selected_; }
  // Selects without telling onSelect.
  void Select(std::optional<size_t> index);

  std::function<Tile(size_t index)> tileAt;  // what a tile shows, asked as it comes in sight
  std::function<void()> onSelect;            // the user changed the selection
  std::function<void()> onActivate;          // a double click or Enter on a tile

 private:
  wxCoord OnGetRowHeight(size_t row) const override;
  int Spacing() const;
  int Columns() const;
  void Relayout();
  std::optional<size_t> TileAt(const wxPoint& point) const;
  void Choose(size_t index, bool activate);
  void OnPaint(wxPaintEvent& event);
  void OnMouse(wxMouseEvent& event);
  void OnKey(wxKeyEvent& event);

  size_t count_ = 0;
  std::optional<size_t> selected_;
};

}  // namespace studio::dialogs
