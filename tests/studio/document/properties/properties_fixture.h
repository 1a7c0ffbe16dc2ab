// A pane's items without a grid: the values, visibility and enabled state the
// loader writes, the range items formatted as the grid would show them.
#pragma once

#include <map>
#include <set>
#include <string>

#include "studio/document/properties/object_values.h"
#include "studio/document/properties/property_groups.h"

// Records each loader write into a map keyed by slot, so tests can read text, shown and enabled
// state without a grid.
class TableSink : public studio::document::PropertyValueSink {
 public:
  struct Item {
    std::u16string text;
    bool shown = true;
    bool enabled = true;
    studio::document::RangeTextValue range{studio::document::RangeValueType::Float};
  };

  // Creates one Item for every slot the pane builds, skipping kSlotNone. Slots with an
  // UnsignedRange editor get an Unsigned RangeTextValue so their ranges print as integers; all
  // others keep Float.
  explicit TableSink(uint32_t pane) {
    for (const studio::document::BuiltItem& b : studio::document::BuildPaneItems(pane)) {
      if (b.slot == studio::document::kSlotNone) continue;
      Item& item = items[b.slot];
      if (b.row->editor == studio::document::ItemEditor::UnsignedRange) item.range = studio::document::RangeTextValue(studio::document::RangeValueType::Unsigned);
    }
  }

  // Only slots created by the constructor count as present.
  bool Has(int slot) const override { return items.count(slot) != 0; }
  void SetText(int slot, const std::u16string& text) override { items[slot].text = text; }
  void SetYesNo(int slot, bool yes) override { items[slot].text = yes ? u"Yes" : u"No"; }
  void SetUnsigned(int slot, uint32_t v) override {
    const std::string s = std::to_string(v);
    items[slot].text.assign(s.begin(), s.end());
  }
  void SetColour(int slot, uint32_t colorref) override {
    char buf[16];
    // %06X pads to at least six hex digits, so 0xFF prints as #0000FF.
    std::snprintf(buf, sizeof buf, "#%06X", colorref);
    items[slot].text.assign(buf, buf + std::char_traits<char>::length(buf));
  }
  void SetRange(int slot, studio::document::RangeForm form, const scene_model::ValueRange& r) override {
    // Goes through the same RangeTextValue the grid uses, so the text carries the same unit
    // conversion and formatting for each form.
    studio::document::ShowRangeForm(items[slot].range, form, r);
    items[slot].text = items[slot].range.Text();
  }
  void SetFont(int slot, const platform::LogFont* font) override {
    // A null font gives empty text. At 96 dpi a height of -16 shows as 12.
    items[slot].text = font ? studio::document::FontValueText(*font, 96) : u"";
  }
  void Show(int slot, bool shown) override { items[slot].shown = shown; }
  void Enable(int slot, bool enabled) override { items[slot].enabled = enabled; }

  // at() throws for a slot the pane never built, so a test that names a wrong slot fails instead
  // of reading defaults.
  const Item& operator[](int slot) const { return items.at(slot); }
  std::map<int, Item> items;
};
