// Turning one changed grid item into one edit of the edit engine, and the
// items of the same pane that follow such an edit.
#pragma once

#include <cstdint>

#include "platform/core/logfont.h"
#include "studio/document/property_code.h"
#include "studio/document/property_value.h"
#include "studio/document/studio_host.h"
#include "studio/document/properties/edit_target.h"
#include "studio/document/properties/object_values.h"
#include "studio/document/range_text.h"

namespace studio::document {

enum class GridItemKind : uint8_t { Range, Colour, Other };

// What the grid knows of the changed item.
struct GridItemChange {
  PropertyCode code = 0;
  GridItemKind kind = GridItemKind::Other;
  bool inOwnCommit = false;                  // a range item still inside its own commit
  const RangeTextValue* range = nullptr;     // range items
  PropertyValue value;                       // the current value (text, yes/no, whole number)
  uint32_t colorref = 0;                     // colour items
  const platform::LogFont* font = nullptr;   // font items
};

// `viaFrame`: the pane of the main frame (refresh on); otherwise a page that
// edits its sheet's document (refresh off). A subset of -1 addresses the
// object's own material. Returns whether an edit was applied.
bool ApplyGridPropertyChange(const GridItemChange& change, PropertyEditTarget* document, bool viaFrame,
                             SourcePane source, int32_t subset);

// Quantity is a start and a tick step: the range typed is snapped to
// start .. start + 10 × step.
scene_model::ValueRange SnapQuantity(const scene_model::ValueRange& typed);

// The items of the pane that follow an applied edit of `code` with `value`
// (lighting, picture centre, fill type, overlay text "None").
void UpdateDependentItems(PropertyCode code, const PropertyValue& value, PropertyValueSink& sink);

}  // namespace studio::document
