/*
 * Implements the wx controls behind the ribbon's special edits and combos. The time edit moves
 * text between its bound wxTextCtrl and a TimeEditValue, and each of its methods returns E_POINTER
 * until Bind has supplied an edit. The image combo keeps each row's caller data and image index in
 * a ComboItemMap, reached through a key stored as the row's client data. The material combo keeps
 * one subset key per row in a vector kept parallel to the wx rows, and paints every row as a
 * swatch.
 */
#include "studio/shell/ribbon/ribbon_controls.h"

#include <algorithm>

#include <wx/settings.h>

#include "foundation/ui/wx_text.h"
#include "studio/dialogs/kit/material_swatch_painter.h"

using namespace scene_model;
using namespace studio::dialogs;
using namespace studio::document;

namespace studio::shell::ribbon {

HRESULT RibbonTimeEdit::SetTime(uint16_t minutes, uint8_t seconds) {
  if (!edit_) return E_POINTER;
  // The text comes from value_.SetTime; ChangeValue updates the edit without raising a
  // text-changed event.
  edit_->ChangeValue(wxString::FromUTF8(value_.SetTime(minutes, seconds)));
  return S_OK;
}

HRESULT RibbonTimeEdit::GetSeconds() {
  if (!edit_) return E_POINTER;
  const std::string typed = edit_->GetValue().utf8_string();
  // The edit is rewritten only when the text ReadSeconds returns differs from what was typed, so a
  // valid entry keeps its caret and selection.
  const std::string shown = value_.ReadSeconds(typed);
  if (shown != typed) edit_->ChangeValue(wxString::FromUTF8(shown));
  return S_OK;
}

HRESULT RibbonTimeEdit::GetValue(uint32_t& seconds) const {
  if (!edit_) return E_POINTER;
  seconds = value_.seconds();
  return S_OK;
}

RibbonImageCombo::RibbonImageCombo(wxWindow* parent, wxWindowID id, int width)
    : wxOwnerDrawnComboBox(parent, id, wxEmptyString, wxDefaultPosition, wxSize(width, -1), 0, nullptr,
                           wxCB_READONLY) {}

int RibbonImageCombo::AddItemWithImage(const wxString& text, int image, intptr_t callerData) {
  // The key is stored in the row's client-data pointer, not the caller data itself;
  // GetItemCallerData and OnDrawItem turn it back into a key and look up the record.
  const uint32_t key = items_.Add(callerData, image);
  return Append(text, reinterpret_cast<void*>(static_cast<uintptr_t>(key)));
}

std::optional<intptr_t> RibbonImageCombo::GetItemCallerData(int index) const {
  if (index < 0 || static_cast<unsigned>(index) >= GetCount()) return std::nullopt;
  const auto key = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(GetClientData(index)));
  const ComboItemMap::Record* record = items_.Find(key);
  if (!record) return std::nullopt;
  return record->callerData;
}

void RibbonImageCombo::LoadImages(const wxBitmap& strip) {
  images_.clear();
  constexpr int kWidth = 20;
  // A trailing part narrower than 20 pixels is dropped: a 70-pixel strip gives three images, at x
  // = 0, 20 and 40.
  for (int x = 0; x + kWidth <= strip.GetWidth(); x += kWidth) {
    images_.push_back(strip.GetSubBitmap(wxRect(x, 0, kWidth, strip.GetHeight())));
  }
  // 20 pixels of image plus a 4-pixel gap before the text.
  textOffset_ = 24;
}

void RibbonImageCombo::ClearItems() {
  Clear();
  items_.Clear();
}

void RibbonImageCombo::OnDrawItem(wxDC& dc, const wxRect& rect, int item, int flags) const {
  if (item < 0 || static_cast<unsigned>(item) >= GetCount()) return;
  const auto key = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(GetClientData(item)));
  const ComboItemMap::Record* record = items_.Find(key);
  int textX = rect.x + 2;
  if (!images_.empty() && record) {
    // Images and the text offset apply only to rows drawn in the open list; the closed control's
    // face shows the text at the left edge.
    const bool inList = !(flags & wxODCB_PAINTING_CONTROL);
    // A row added without an image (-1), or with an index past the loaded strip, draws text only
    // but still keeps the offset.
    if (inList && record->image >= 0 && static_cast<size_t>(record->image) < images_.size()) {
      dc.DrawBitmap(images_[record->image], rect.x, rect.y + (rect.height - images_[record->image].GetHeight()) / 2,
                    true);
    }
    if (inList) textX = rect.x + textOffset_;
  }
  const wxString text = GetString(item);
  dc.DrawText(text, textX, rect.y + (rect.height - dc.GetCharHeight()) / 2);
}

// Rows are at least 20 pixels high, the image height; with a 16-pixel character height a row is
// 22.
wxCoord RibbonImageCombo::OnMeasureItem(size_t) const { return std::max(20, GetCharHeight() + 6); }

RibbonMaterialCombo::RibbonMaterialCombo(wxWindow* parent, wxWindowID id, int width)
    : wxOwnerDrawnComboBox(parent, id, wxEmptyString, wxDefaultPosition, wxSize(width, -1), 0, nullptr,
                           wxCB_READONLY) {}

int RibbonMaterialCombo::AddSubset(const wxString& text, int64_t key) {
  keys_.push_back(key);
  return Append(text);
}

void RibbonMaterialCombo::ClearSubsets() {
  Clear();
  keys_.clear();
}

int64_t RibbonMaterialCombo::SubsetAt(int index) const {
  // -1 stands for an index outside the rows.
  return index >= 0 && static_cast<size_t>(index) < keys_.size() ? keys_[index] : -1;
}

void RibbonMaterialCombo::OnDrawItem(wxDC& dc, const wxRect& rect, int item, int) const {
  // Rows are bounded by keys_ rather than GetCount, because the swatch needs the row's key.
  if (item < 0 || static_cast<size_t>(item) >= keys_.size()) return;
  const wxString text = GetString(item);
  // The swatch is painted with the object set by SetObject, inside a rectangle one pixel smaller
  // on every side.
  DrawMaterialSwatch(dc, object_, rect.Deflate(1, 1), keys_[item], &text);
}

wxCoord RibbonMaterialCombo::OnMeasureItem(size_t) const { return std::max(22, GetCharHeight() + 8); }

void ShowSubsetEntries(RibbonMaterialCombo& combo, CdxDataObject* object, const SubsetEntries& entries) {
  combo.ClearSubsets();
  // The object is set before any row is added, so rows drawn while the list is being filled
  // already use it.
  combo.SetObject(object);
  int widest = 0;
  for (const SubsetEntry& entry : entries.entries) {
    const wxString text = nsTolvar::ToWx(entry.text);
    combo.AddSubset(text, entry.data);
    widest = std::max(widest, combo.GetTextExtent(text).x);
  }
  // The list shows whole names beside their swatches, wider than the box if need be.
  combo.SetPopupMinWidth(widest + 3 * combo.GetCharHeight());
  // An out-of-range selected index, such as -1, leaves the selection untouched.
  if (entries.selected >= 0 && static_cast<size_t>(entries.selected) < entries.entries.size()) {
    combo.SetSelection(entries.selected);
  }
}

}  // namespace studio::shell::ribbon
