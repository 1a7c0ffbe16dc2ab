/*
 * Converts between typed range text and stored float pairs without using the locale. The Set
 * methods record a kind and move stored values into shown units (×100 for percent, degrees for
 * angles) before SetRangeValue keeps them and rewrites text_; GetRange uses the same kind to
 * convert back. ParseRangeText splits at the first "<", reads each side with ReadNumber, clamps by
 * kind and zeroAllowed_, and only then stores.
 */
#include "studio/document/range_text.h"

#include <algorithm>
#include <cfloat>
#include <charconv>
#include <cmath>

#include "platform/core/angles.h"
#include "platform/core/blanks.h"
#include "platform/core/text.h"

namespace studio::document {

using namespace scene_model;

namespace {

constexpr double kMaxUnsigned = 4294967295.0;

// One number of a typed text: blanks, an optional sign, the number, and an
// optional unit sign ("%" or "°") as the labels show it. Anything else, a
// number that does not fit the value's type, or infinity and NaN is refused.
std::optional<double> ReadNumber(std::u16string_view text, RangeValueType type) {
  std::u16string_view s = platform::Trim(text);
  // One trailing "%" or "°" is dropped whatever the item's kind, then the blanks before it, so "12
  // %" reads as "12".
  if (!s.empty() && (s.back() == u'%' || s.back() == u'\u00B0')) s = platform::Trim(s.substr(0, s.size() - 1));
  if (s.empty() || s.size() > 64) return std::nullopt;
  std::string ascii;
  for (char16_t c : s) {
    // Any non-ASCII character, such as a full-width digit, refuses the text; the narrow copy is
    // what from_chars reads.
    if (c >= 0x80) return std::nullopt;
    ascii.push_back(static_cast<char>(c));
  }
  std::string_view digits = ascii;
  bool negative = false;
  // from_chars takes no "+", and the sign is applied afterwards, so one sign is removed here.
  if (digits.front() == '+' || digits.front() == '-') {
    negative = digits.front() == '-';
    digits.remove_prefix(1);
  }
  if (digits.empty() || !(std::isdigit(static_cast<unsigned char>(digits.front())) || digits.front() == '.'))
    return std::nullopt;  // no "inf", "nan" or a second sign
  if (type == RangeValueType::Unsigned) {
    if (negative) return std::nullopt;
    uint64_t v = 0;
    // Reading into 64 bits lets "4294967296" be caught by the bound; "1.5" or "1e3" stop at '.' or
    // 'e' and are refused because the whole text must be read.
    auto [ptr, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), v);
    if (ec != std::errc() || ptr != digits.data() + digits.size() || v > 4294967295u) return std::nullopt;
    return static_cast<double>(v);
  }
  double v = 0;
  auto [ptr, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), v, std::chars_format::general);
  // Only the magnitude is checked, so the bound also covers -FLT_MAX and the float cast in
  // ParseRangeText cannot overflow.
  if (ec != std::errc() || ptr != digits.data() + digits.size() || !std::isfinite(v) || v > FLT_MAX)
    return std::nullopt;
  return negative ? -v : v;
}

std::u16string Ascii(std::string_view s) { return std::u16string(s.begin(), s.end()); }

std::u16string FormatUnsigned(float value) {
  // Values beyond the type show as its largest; negative and NaN values as 0.
  uint32_t v = 0;
  if (value >= 4294967296.0f) v = 4294967295u;
  else if (value > 0.0f) v = static_cast<uint32_t>(value);
  return Ascii(std::to_string(v));
}

std::u16string RefusalMessage(std::u16string_view text, RangeValueType type, RangeKind kind) {
  // For "abc" on a whole-number single item this gives: "abc" is not accepted. Enter a whole
  // number from 0 to 4294967295.
  std::u16string m = u"\"" + std::u16string(platform::Trim(text)) + u"\" is not accepted. Enter ";
  m += type == RangeValueType::Unsigned ? u"a whole number from 0 to 4294967295"
                                        : u"a number from " + FormatFloat(-FLT_MAX) + u" to " + FormatFloat(FLT_MAX);
  if (IsRangeKind(kind)) m += u", or a minimum and a maximum joined by \"<\"";
  m += u".";
  return m;
}

}  // namespace

std::u16string FormatFloat(double value) {
  char buf[64];
  // Six significant digits in general form: 1234567 becomes "1.23457e+06" and 0.5 becomes "0.5".
  auto [ptr, ec] = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::general, 6);
  return ec == std::errc() ? Ascii(std::string_view(buf, ptr - buf)) : u"0";
}

std::u16string FormatRangeText(RangeValueType type, float minimum, float maximum) {
  if (type == RangeValueType::Text) return {};
  auto one = [type](float v) { return type == RangeValueType::Unsigned ? FormatUnsigned(v) : FormatFloat(v); };
  // Equal ends show one number; 10 and 20 on a float item give "10 < 20".
  if (minimum == maximum) return one(minimum);
  return one(minimum) + u" < " + one(maximum);
}

RangeTextValue::RangeTextValue(RangeValueType type) : type_(type) {
  if (type != RangeValueType::Text) text_ = FormatRangeText(type, 0.0f, 0.0f);
}

void RangeTextValue::SetRange(const ValueRange& range) { SetRangeValue(range.minimum, range.maximum, range.second); }

void RangeTextValue::SetPercentRange(const ValueRange& range) {
  kind_ = RangeKind::PercentRange;
  // 0.25 to 0.5 shows as "25 < 50"; setting the kind first tells GetRange to divide by 100 again.
  SetRangeValue(range.minimum * 100.0f, range.maximum * 100.0f, range.second);
}

void RangeTextValue::SetAngleRange(const ValueRange& range) {
  kind_ = RangeKind::AngleRange;
  SetRangeValue(platform::RadiansToDegrees(range.minimum), platform::RadiansToDegrees(range.maximum), range.second);
}

void RangeTextValue::SetSingleValue(float value) {
  kind_ = RangeKind::Single;
  SetRangeValue(value, value, 0);
}

void RangeTextValue::SetSinglePercent(float fraction) {
  kind_ = RangeKind::SinglePercent;
  SetRangeValue(fraction * 100.0f, fraction * 100.0f, 0);
}

void RangeTextValue::SetSingleAngle(float radians) {
  kind_ = RangeKind::SingleAngle;
  const float d = platform::RadiansToDegrees(radians);
  SetRangeValue(d, d, 0);
}

void RangeTextValue::SetRangeValue(float minimum, float maximum, uint8_t flag) {
  minimum_ = minimum;
  maximum_ = maximum;
  flag_ = flag;
  // The only place text_ is rewritten, so Minimum, Maximum and Text agree; the pair is stored in
  // the order given.
  text_ = FormatRangeText(type_, minimum, maximum);
}

ValueRange RangeTextValue::GetRange() const {
  float a = minimum_, b = maximum_;
  if (kind_ == RangeKind::SinglePercent || kind_ == RangeKind::PercentRange) {
    a /= 100.0f;
    b /= 100.0f;
  } else if (kind_ == RangeKind::SingleAngle || kind_ == RangeKind::AngleRange) {
    // In float, as stored: a document keeps the radians this gives for the degrees typed.
    a = platform::DegreesToRadians(a);
    b = platform::DegreesToRadians(b);
  }
  ValueRange r = ValueRange::Of(a, b);
  r.second = flag_;
  return r;
}

std::optional<RangeTextError> RangeTextValue::ParseRangeText(std::u16string_view text) {
  if (type_ == RangeValueType::Text) return std::nullopt;
  const size_t lt = text.find(u'<');
  // Without "<", or on a single kind, the previous flag is kept; a range typed on a range kind
  // clears it.
  uint8_t flag = flag_;
  std::optional<double> minimum, maximum;
  if (lt == std::u16string_view::npos) {
    minimum = maximum = ReadNumber(text, type_);
  } else {
    if (IsRangeKind(kind_)) flag = 0;
    // A single kind still needs both sides to read, then keeps only the first.
    minimum = ReadNumber(text.substr(0, lt), type_);
    maximum = ReadNumber(text.substr(lt + 1), type_);
  }
  // Either side failing refuses the whole text and nothing stored changes, since SetRangeValue is
  // reached only on success.
  if (!minimum || !maximum) return RangeTextError{RefusalMessage(text, type_, kind_)};
  float lo = static_cast<float>(*minimum), hi = static_cast<float>(*maximum);
  // A reversed range collapses to its minimum: "30 < 10" on a range item becomes "30".
  if (!IsRangeKind(kind_) || hi < lo) hi = lo;
  if (!zeroAllowed_) {
    // With zero refused, "0 < 5" stores 1 < 5; each end is replaced on its own.
    if (lo == 0.0f) lo = 1.0f;
    if (hi == 0.0f) hi = 1.0f;
  }
  SetRangeValue(lo, hi, flag);
  return std::nullopt;
}

std::u16string FontValueText(const platform::LogFont& font, int pixelsPerInch) {
  std::u16string text = font.FaceName();
  if (text.empty()) return text;
  // A negative lfHeight gives a positive size: -16 at 96 pixels per inch is 12 points.
  const int32_t points = -platform::MulDiv(font.lfHeight, 72, pixelsPerInch);
  text += u" (" + Ascii(std::to_string(points));
  // Heavier than weight 400 reads as bold; italic only for exactly 1.
  if (font.lfWeight > 400) text += u", Bold";
  if (font.lfItalic == 1) text += u", Italic";
  text += u")";
  return text;
}

std::vector<std::u16string> ChoiceOptions(const std::u16string& first, const std::u16string& second,
                                          const std::u16string* text) {
  // With "None", "Edit..." and text "Foo" the list is None, Foo, Edit...; a null text or "None"
  // gives just the two choices.
  std::vector<std::u16string> options{first};
  if (text && *text != first) options.push_back(*text);
  options.push_back(second);
  return options;
}

}  // namespace studio::document
