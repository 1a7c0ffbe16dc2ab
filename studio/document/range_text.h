// The text a range-aware grid item or ribbon edit shows and reads: one number,
// or a minimum and a maximum joined by "<", in plain, percent or degree units,
// for float or whole-number values. Reading and writing never depend on the
// user's locale. The wx property and the ribbon edits hold one of these.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/logfont.h"
#include "scene_model/value_range.h"

namespace studio::document {

// What the item's value is, which decides how its numbers are written and read.
enum class RangeValueType : uint8_t { Float, Unsigned, Text };

// How the shown numbers relate to the stored ones. Kinds with bit 0x80 are ranges.
enum class RangeKind : uint32_t {
  Choice = 0,
  Single = 1,
  SinglePercent = 2,
  SingleAngle = 3,
  Range = 129,
  PercentRange = 130,
  AngleRange = 131,
};

constexpr bool IsRangeKind(RangeKind kind) { return (static_cast<uint32_t>(kind) & 0x80) != 0; }

// Angles are shown in degrees and stored in radians (platform/core/angles.h).

// "%g" (or "%u" for whole numbers) of one value, or "min < max".
std::u16string FormatRangeText(RangeValueType type, float minimum, float maximum);
// "%g" of one number (six significant digits, trailing zeros dropped), never
// with a decimal comma: the one number format of the studio's texts.
std::u16string FormatFloat(double value);

// Why a typed text was refused; the message names the accepted range.
struct RangeTextError {
  std::u16string message;
};

class RangeTextValue {
 public:
  RangeTextValue() = default;
  // Float and whole-number items start as the range 0..0 ("0").
  explicit RangeTextValue(RangeValueType type);

  RangeValueType Type() const { return type_; }
  RangeKind Kind() const { return kind_; }
  void SetKind(RangeKind kind) { kind_ = kind; }
  float Minimum() const { return minimum_; }
  float Maximum() const { return maximum_; }
  uint8_t Flag() const { return flag_; }
  // Items that must never be 0 (scales, the mesh variable) show 1 for a typed 0.
  void SetZeroAllowed(bool allowed) { zeroAllowed_ = allowed; }
  const std::u16string& Text() const { return text_; }

  // The stored range as it is (kind unchanged), × 100, or in degrees.
  void SetRange(const scene_model::ValueRange& range);
  void SetPercentRange(const scene_model::ValueRange& range);
  void SetAngleRange(const scene_model::ValueRange& range);
  // One number: plain, shown × 100, or shown in degrees.
  void SetSingleValue(float value);
  void SetSinglePercent(float fraction);
  void SetSingleAngle(float radians);
  void SetRangeValue(float minimum, float maximum, uint8_t flag);

  // The stored range (percent and degree conversions undone), smaller first,
  // set, with the item's flag as its second flag.
  scene_model::ValueRange GetRange() const;

  // Reads a typed text. On success the text is shown again in its normal form;
  // a text that is no number, a negative or fractional number for a whole-number
  // item, or a number beyond the value's range is refused and nothing changes.
  std::optional<RangeTextError> ParseRangeText(std::u16string_view text);

 private:
  RangeValueType type_ = RangeValueType::Float;
  RangeKind kind_ = RangeKind::Range;
  float minimum_ = 0.0f;
  float maximum_ = 0.0f;
  uint8_t flag_ = 0;
  bool zeroAllowed_ = true;
  std::u16string text_;
};

// The text of a font item: the face name, then " (size" with ", Bold" and
// ", Italic" as they apply and ")"; empty for an empty face.
std::u16string FontValueText(const platform::LogFont& font, int pixelsPerInch);

// The options of a two-choice list ("None", "Edit...") showing `text`: the
// first choice, then the text when it is given and differs from the first,
// then the second choice.
std::vector<std::u16string> ChoiceOptions(const std::u16string& first, const std::u16string& second,
                                          const std::u16string* text);

}  // namespace studio::document
