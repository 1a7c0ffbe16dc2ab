// Thin wx controls over the plain ribbon values: the range and time edit
// holders, the combo with item images and caller data, and the material combo
// (its swatches by the dialog kit's painter, shared with the material dialogs).
#pragma once

#include <cstdint>

#include <wx/bitmap.h>
#include <wx/dc.h>
#include <wx/odcombo.h>
#include <wx/textctrl.h>

#include "platform/core/hresult.h"
#include "studio/shell/ribbon/combo_item_map.h"
#include "studio/document/properties/material_subsets.h"
#include "studio/document/properties/material_swatch.h"
#include "studio/shell/ribbon/ribbon_edit_values.h"

namespace scene_model {
class CdxDataObject;
}  // namespace scene_model

namespace studio::shell::ribbon {

// A holder bound to one ribbon edit showing a value or a range of the selected object.
class RibbonEditHolder {
 public:
  explicit RibbonEditHolder(uint32_t kind) : kind_(kind) {}
  virtual ~RibbonEditHolder() = default;

  void Bind(wxTextCtrl* edit) { edit_ = edit; }
  wxTextCtrl* edit() const { return edit_; }
  uint32_t kind() const { return kind_; }

 private:
  wxTextCtrl* edit_ = nullptr;
  uint32_t kind_;
};

// The Length of Movie edit.
class RibbonTimeEdit {
 public:
  virtual ~RibbonTimeEdit() = default;
  void Bind(wxTextCtrl* edit) { edit_ = edit; }
  wxTextCtrl* edit() const { return edit_; }

  HRESULT SetTime(uint16_t minutes, uint8_t seconds);
  HRESULT GetSeconds();  // reads and corrects the edit's text
  HRESULT GetValue(uint32_t& seconds) const;

 private:
  wxTextCtrl* edit_ = nullptr;
  TimeEditValue value_;
};

// A read-only combo whose rows carry caller data and an optional image.
class RibbonImageCombo : public wxOwnerDrawnComboBox {
 public:
  RibbonImageCombo(wxWindow* parent, wxWindowID id, int width);

  int AddItem(const wxString& text, intptr_t callerData) { return AddItemWithImage(text, -1, callerData); }
  int AddItemWithImage(const wxString& text, int image, intptr_t callerData);
  // nullopt when the row's key has no record.
  std::optional<intptr_t> GetItemCallerData(int index) const;
  // Images 20 pixels wide cut from a strip.
  void LoadImages(const wxBitmap& strip);
  void ClearItems();

 protected:
  void OnDrawItem(wxDC& dc, const wxRect& rect, int item, int flags) const override;
  wxCoord OnMeasureItem(size_t item) const override;

 private:
  ComboItemMap items_;
  std::vector<wxBitmap> images_;
  int textOffset_ = 0;
};

// The subset list of the selected object, each row with its swatch. Row data
// is the subset key (0xFFFF base, -2 several subsets, -3 "Select Multiple...").
class RibbonMaterialCombo : public wxOwnerDrawnComboBox {
 public:
  RibbonMaterialCombo(wxWindow* parent, wxWindowID id, int width);

  void SetObject(scene_model::CdxDataObject* object) { object_ = object; }
  scene_model::CdxDataObject* object() const { return object_; }
  int AddSubset(const wxString& text, int64_t key);
  // Empties the list and its keys (wx's Clear would keep the keys).
  void ClearSubsets();
  int64_t SubsetAt(int index) const;
  void RemoveSubset(int index) {
    if (index < 0 || static_cast<size_t>(index) >= keys_.size()) return;
    keys_.erase(keys_.begin() + index);
    Delete(static_cast<unsigned>(index));
  }

 protected:
  void OnDrawItem(wxDC& dc, const wxRect& rect, int item, int flags) const override;
  wxCoord OnMeasureItem(size_t item) const override;

 private:
  scene_model::CdxDataObject* object_ = nullptr;
  std::vector<int64_t> keys_;
};

// Shows a subset list in the material combo, each entry with its swatch, and
// selects the entry the list chose.
void ShowSubsetEntries(RibbonMaterialCombo& combo, scene_model::CdxDataObject* object, const studio::document::SubsetEntries& entries);

}  // namespace studio::shell::ribbon
