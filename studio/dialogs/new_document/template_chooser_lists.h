// The template chooser's two lists. The groups: tooltip colours, a selected
// group in swapped colours and a group with new downloadable templates black
// on yellow with its mark. The templates: 160 x 120 pictures with their
// labels below, three to a row.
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
  // New tiles; nothing is selected.
  void SetTiles(std::vector<Tile> tiles);
  void SetPicture(size_t index, const wxBitmap& picture);
  size_t Count() const { return tiles_.size(); }
  const Tile& At(size_t index) const { return tiles_.at(index); }
  std::optional<size_t> Selection() const { return selected_; }
  // Selects without telling onSelect.
  void Select(std::optional<size_t> index);

  std::function<void()> onSelect;    // the user changed the selection
  std::function<void()> onActivate;  // a double click or Enter on a tile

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

  std::vector<Tile> tiles_;
  std::optional<size_t> selected_;
};

}  // namespace studio::dialogs
