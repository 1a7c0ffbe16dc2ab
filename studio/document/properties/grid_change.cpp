/*
 * Converts one changed grid item into a value, plus a maximum where one applies, and hands it to a
 * PropertyEditTarget. It also snaps typed Quantity ranges onto whole-number steps and enables or
 * disables the pane slots that depend on certain edits. The change's kind picks the field the
 * value comes from; for range items, the property family picks how the minimum and maximum are
 * taken.
 */
#include "studio/document/properties/grid_change.h"

#include <cmath>

#include "scene_model/studio_texts.h"
#include "scene_model/value_names.h"
#include "studio/document/properties/property_groups.h"

namespace studio::document {

using namespace scene_model;

namespace {

namespace pc = property_code;

// Zero, negative values and NaN give 0, values from 2^32 up give the largest uint32, and anything
// else is truncated, so 3.7 gives 3.
uint32_t ToUnsigned(float v) {
  if (!(v > 0.0f)) return 0;
  if (v >= 4294967296.0f) return 4294967295u;
  return static_cast<uint32_t>(v);
}

}  // namespace

bool ApplyGridPropertyChange(const GridItemChange& change, PropertyEditTarget* document, bool viaFrame,
                             SourcePane source, int32_t subset) {
  const PropertyCode code = change.code;
  const uint32_t family = pc::Family(code);
  // A subset of -1 becomes 0xFFFF through this cast.
  const uint16_t key = static_cast<uint16_t>(subset);
  PropertyValue value, maximum;
  switch (change.kind) {
    case GridItemKind::Range: {
      if (change.inOwnCommit) return false;  // raised again once the text is parsed
      if (family == pc::kText || family == pc::kNamed) {
        value = change.value;
        break;
      }
      // Goes through ApplyFontChange with viaFrame as the refresh flag, and only when a document,
      // a selected object and a font are all present.
      if (family == pc::kFont) {
        if (!document || !document->SelectedObject() || !change.font) return false;
        return document->ApplyFontChange(*change.font, code, viaFrame);
      }
      if (!change.range) return false;
      const ValueRange r = change.range->GetRange();
      // Float properties take only the minimum; unsigned ranges clamp both ends through
      // ToUnsigned.
      if (family == pc::kFloat) {
        value = r.minimum;
      } else if (family == pc::kUnsignedRange) {
        value = ToUnsigned(r.minimum);
        maximum = ToUnsigned(r.maximum);
      } else {
        value = r.minimum;
        maximum = r.maximum;
      }
      break;
    }
    case GridItemKind::Colour:
      value = change.colorref;
      break;
    case GridItemKind::Other:
      value = change.value;
      break;
  }
  if (!document) return false;
  return document->ApplyPropertyChange(nullptr, code, value, maximum, source, viaFrame, key);
}

ValueRange SnapQuantity(const ValueRange& typed) {
  // For example, 2.7 to 57.9 gives start 2 and step trunc(55.2 / 10) = 5, so the result is 2 to
  // 52; equal ends give step 0 and a single point. The second field is carried over unchanged.
  const float start = std::trunc(typed.minimum);
  const float step = typed.minimum == typed.maximum ? 0.0f : std::trunc((typed.maximum - typed.minimum) / 10.0f);
  ValueRange r = ValueRange::Of(start, start + 10.0f * step);
  r.second = typed.second;
  return r;
}

void UpdateDependentItems(PropertyCode code, const PropertyValue& value, PropertyValueSink& sink) {
  auto enable = [&sink](int slot, bool on) {
    if (sink.Has(slot)) sink.Enable(slot, on);
  };
  switch (pc::Item(code)) {
    case 0x20003: {
      // A missing yes/no value counts as No and disables the dependent slots.
      const bool lit = value.Yes().value_or(false);
      for (int slot : {kSlotSpecularPower, kSlotSpecularColour, kSlotReflectivity}) enable(slot, lit);
      break;
    }
    case 0x20004: {
      const bool centred = value.Yes().value_or(false);
      enable(kSlotPictureOffsetX, !centred);
      enable(kSlotPictureOffsetY, !centred);
      break;
    }
    case 0x100006: {
      if (!value.Text()) break;
      const uint8_t fill = TextToFillType(*value.Text());
      // Any nonzero high nibble enables the second colour and its alpha, and only 0x80 enables the
      // angle: 0x80 turns on all three, while 0x10 turns on the colours only.
      enable(kSlotColour2, (fill & 0xF0) != 0);
      enable(kSlotColour2Alpha, (fill & 0xF0) != 0);
      enable(kSlotFillAngle, fill == 0x80);
      break;
    }
    case 0x10000E:
      // Only the None text disables the text-part items; any other text leaves them as they are.
      if (value.Text() && *value.Text() == g_strNone) EnableTextPartItems(sink, false, false, false);
      break;
    default:
      break;
  }
}

}  // namespace studio::document
