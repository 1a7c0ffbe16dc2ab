// The one rule for "blank" in entered, stored and downloaded text: white space
// as isspace sees it in the "C" locale (blank, tab, line feed, vertical tab,
// form feed, carriage return), whatever the user's locale.
#pragma once

#include <string_view>

namespace platform {

constexpr bool IsSpace(char32_t c) { return c == U' ' || (c >= U'\t' && c <= U'\r'); }

// The text without leading and trailing white space (IsSpace).
template <typename Char>
constexpr std::basic_string_view<Char> Trim(std::basic_string_view<Char> s) {
  while (!s.empty() && IsSpace(static_cast<char32_t>(s.front()))) s.remove_prefix(1);
  while (!s.empty() && IsSpace(static_cast<char32_t>(s.back()))) s.remove_suffix(1);
  return s;
}
constexpr std::u16string_view Trim(std::u16string_view s) { return Trim<char16_t>(s); }
constexpr std::string_view Trim(std::string_view s) { return Trim<char>(s); }

}  // namespace platform
