#include "options_library/option_codes.h"

#include <cctype>
#include <climits>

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
  size_t i = 0;
  while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  long long value = 0;
  size_t digits = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i, ++digits) {
    value = value * 10 + (text[i] - '0');
    if (value > static_cast<long long>(INT_MAX) + 1) return false;
  }
  if (negative) value = -value;
  if (digits == 0 || value == 0 || value > INT_MAX || value < INT_MIN) return false;
  *code = static_cast<int>(value);
  return true;
}

}  // namespace mendrix
