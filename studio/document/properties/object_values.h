// Showing an object's values in a pane's items: where each value comes from,
// the display form it takes, and which items are shown or enabled. The loader
// writes through PropertyValueSink, which the wx pane implements over its grid
// and the tests implement as a table; items a pane does not have are skipped.
#pragma once

#include <cstdint>
#include <string>

#include "platform/core/logfont.h"
#include "scene_model/value_range.h"
#include "studio/document/range_text.h"

namespace scene_model {
class CdxDataFile;
class CdxDataObject;
class CdxDataScene;
}  // namespace scene_model

namespace studio::document {

// How a range item shows its value.
enum class RangeForm : uint8_t { Plain, Percent, Angle, Single, SinglePercent, SingleAngle };

// Sets a range item's display: plain ranges keep the item's kind.
void ShowRangeForm(RangeTextValue& item, RangeForm form, const scene_model::ValueRange& range);

class PropertyValueSink {
 public:
  virtual ~PropertyValueSink() = default;
  // Whether the pane created the item of this slot.
  virtual bool Has(int slot) const = 0;
  // Text, option-list and choice items.
  virtual void SetText(int slot, const std::u16string& text) = 0;
  virtual void SetYesNo(int slot, bool yes) = 0;
  virtual void SetUnsigned(int slot, uint32_t value) = 0;
  // 0x00BBGGRR.
  virtual void SetColour(int slot, uint32_t colorref) = 0;
  virtual void SetRange(int slot, RangeForm form, const scene_model::ValueRange& range) = 0;
  // Null clears the font.
  virtual void SetFont(int slot, const platform::LogFont* font) = 0;
  virtual void Show(int slot, bool shown) = 0;
  virtual void Enable(int slot, bool enabled) = 0;
};

struct ObjectShowContext {
  const scene_model::CdxDataScene* scene = nullptr;     // for the text parts' child objects
  const scene_model::CdxDataFile* document = nullptr;   // for album names
  uint16_t subset = 0xFFFF;                // the material shown; 0xFFFF the object's own
  int pixelsPerInch = platform::kDefaultPixelsPerInch;
};

// Every item of the sink's pane receives the object's value, visibility and
// enabled state.
void ShowObjectValues(scene_model::CdxDataObject& object, const ObjectShowContext& context, PropertyValueSink& sink);

// The overlay's padding and effect items follow whether any part is shown;
// each part's items follow its own flag.
void EnableTextPartItems(PropertyValueSink& sink, bool title, bool body, bool footer);

}  // namespace studio::document
