#include "options_library/option_codes.h"

#include <climits>

#include "platform/core/text.h"

namespace mendrix {

std::u16string HintValueName(int hintId) {
  static constexpr char16_t kDigits[] = u"0123456789abcdef";
  uint32_t value = static_cast<uint32_t>(hintId);
  std::u16string out;
  do {
    out.insert(out.begin(), kDigits[value & 0xF]);
    value >>= 4;
  } while (value != 0);
  return out;
}

bool ParseOptionCodeText(std::string_view text, int* code) {
  size_t digits = 0;
  bool saturated = false;
  const long long value = platform::ReadInteger(text, INT_MIN, INT_MAX, 10, &digits, &saturated);
  if (digits == 0 || saturated || value == 0) return false;
  *code = static_cast<int>(value);
  return true;
}

}  // namespace mendrix
