#include "studio/shell/ribbon/ribbon_edit_values.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <numbers>

#include "scene_model/value_range.h"

namespace studio::ribbon {
namespace {

std::string_view SkipBlanks(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t' || text.front() == '\n' ||
                           text.front() == '\r' || text.front() == '\v' || text.front() == '\f')) {
    text.remove_prefix(1);
  }
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  return text;
}

// Reads the number at the start of the text, 0 when there is none (as atof
// does, but never with the locale's decimal comma).
float ReadFloat(std::string_view text) {
  text = SkipBlanks(text);
  double value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec == std::errc::result_out_of_range) {
    return text.starts_with("-") ? -std::numeric_limits<float>::max() : std::numeric_limits<float>::max();
  }
  if (ec != std::errc()) return 0;
  if (value > std::numeric_limits<float>::max()) return std::numeric_limits<float>::max();
  if (value < -std::numeric_limits<float>::max()) return -std::numeric_limits<float>::max();
  return static_cast<float>(value);
}

// Like atol: leading whole number, 0 when none; saturates instead of overflowing.
int64_t ReadLong(std::string_view text) {
  text = SkipBlanks(text);
  int64_t value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec == std::errc::result_out_of_range) {
    return text.starts_with("-") ? std::numeric_limits<int32_t>::min() : std::numeric_limits<int32_t>::max();
  }
  if (ec != std::errc()) return 0;
  if (value > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
  if (value < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
  return value;
}

int64_t TruncateToInt(float value) {
  if (std::isnan(value)) return 0;
  const double truncated = std::trunc(static_cast<double>(value));
  if (truncated >= 9.2e18) return std::numeric_limits<int64_t>::max() / 16;
  if (truncated <= -9.2e18) return std::numeric_limits<int64_t>::min() / 16;
  return static_cast<int64_t>(truncated);
}

float AsUnsigned32(int64_t value) {
  if (value < 0) return 0;
  if (value > std::numeric_limits<uint32_t>::max()) return static_cast<float>(std::numeric_limits<uint32_t>::max());
  return static_cast<float>(static_cast<uint32_t>(value));
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

HRESULT ParseRangeText(const char* text, float& minimum, uint8_t& flag, uint16_t valueType, float& maximum) {
  if (!text) return E_POINTER;
  const std::string_view whole(text);
  const auto read = [valueType](std::string_view part, float& out) {
    if (valueType == kValueTypeFloat) {
      out = ReadFloat(part);
    } else if (valueType == kValueTypeUnsigned) {
      out = static_cast<float>(ReadLong(part));
    }
  };
  const size_t less = whole.find('<');
  if (less == std::string_view::npos) {
    read(whole, minimum);
    if (valueType == kValueTypeFloat || valueType == kValueTypeUnsigned) maximum = minimum;
  } else {
    flag = 0;
    size_t after = less + 1;
    // "2<=5": a sign glued to "<" that is not part of the number is skipped.
    if (after < whole.size() && whole[after] != ' ' && whole[after] != '-' && !IsDigit(whole[after])) ++after;
    read(whole.substr(after), maximum);
    read(whole.substr(0, less), minimum);
  }
  if (maximum < minimum) maximum = minimum;
  return S_OK;
}

TickStep GetRangeTickStep(float minimum, float maximum) {
  TickStep out;
  out.firstTick = TruncateToInt(minimum);
  out.step = minimum == maximum ? 0 : TruncateToInt((maximum - minimum) / 10.0f);
  return out;
}

void SnapRangeToTicks(FloatRange& range) {
  const TickStep ticks = GetRangeTickStep(range.minimum, range.maximum);
  range.minimum = AsUnsigned32(ticks.firstTick);
  range.maximum = AsUnsigned32(ticks.firstTick + 10 * ticks.step);
}

std::string FormatG(float value) {
  char buffer[64];
  const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, static_cast<double>(value),
                                       std::chars_format::general, 6);
  return ec == std::errc() ? std::string(buffer, end) : std::string("0");
}

float RangeEditValue::Scale() const {
  if (kind_ == kRangeKindPercent) return 100.0f;
  if (kind_ == kRangeKindAngle) return kDegreesPerRadian;
  return 1.0f;
}

std::string RangeEditValue::SetRange(float minimum, float maximum) {
  minimum_ = minimum * Scale();
  maximum_ = maximum * Scale();
  valueType_ = kValueTypeFloat;
  if (minimum_ == maximum_) return FormatG(minimum_);
  return FormatG(minimum_) + " < " + FormatG(maximum_);
}

HRESULT RangeEditValue::GetRange(std::string_view text, float& minimum, float& maximum) {
  const std::string copy(text);
  const HRESULT hr = ParseRangeText(copy.c_str(), minimum_, flag_, valueType_, maximum_);
  if (FAILED(hr)) return hr;
  minimum = minimum_ / Scale();
  maximum = maximum_ / Scale();
  return S_OK;
}

std::string TimeEditValue::SetTime(uint16_t minutes, uint8_t seconds) {
  if (seconds > 59) seconds = 59;
  seconds_ = minutes * 60u + seconds;
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%d:%02d", minutes, seconds);
  return buffer;
}

std::string TimeEditValue::ReadSeconds(std::string_view typed) {
  int64_t minutes = 0;
  int64_t seconds = 0;
  const size_t colon = typed.find(':');
  if (colon != std::string_view::npos) {
    minutes = ReadLong(typed.substr(0, colon));
    seconds = ReadLong(typed.substr(colon + 1));
  } else {
    int64_t count = ReadLong(typed);
    if (count < 1) count = 1;
    seconds = count % 60;
    minutes = count / 60;
  }
  // A length is never negative and minutes are a 16-bit count.
  if (minutes < 0) minutes = 0;
  if (minutes > 0xFFFF) minutes = 0xFFFF;
  if (seconds < 0) seconds = 0;
  if (seconds >= 60) seconds = 60;
  if (minutes == 0 && seconds == 0) seconds = 1;
  seconds_ = static_cast<uint32_t>(minutes * 60 + seconds);
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%d:%02d", static_cast<int>(minutes), static_cast<int>(seconds));
  return buffer;
}

}  // namespace studio::ribbon
