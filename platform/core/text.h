// UTF-16 text, the form every stored and shown text takes, and its conversions.
// UTF-8 is the form for paths, logs and the OS; UTF-32 for font rasterisers.
// Invalid input never fails a conversion: a bad sequence becomes U+FFFD.
#pragma once

#include <climits>
#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

std::u16string Utf8ToUtf16(std::string_view utf8);
std::string Utf16ToUtf8(std::u16string_view utf16);
std::u32string Utf16ToUtf32(std::u16string_view utf16);

// Windows code page 1252 (western), used where old files carry 8-bit text.
std::u16string Cp1252ToUtf16(std::string_view bytes);
// True when the bytes are well-formed UTF-8.
bool IsValidUtf8(std::string_view bytes);

// ASCII-only case folding, so results never depend on the user's locale.
constexpr char16_t AsciiToLower(char16_t c) { return (c >= u'A' && c <= u'Z') ? char16_t(c + 32) : c; }
constexpr char16_t AsciiToUpper(char16_t c) { return (c >= u'a' && c <= u'z') ? char16_t(c - 32) : c; }
std::u16string AsciiLower(std::u16string_view s);
std::u16string AsciiUpper(std::u16string_view s);
std::string AsciiLower(std::string_view s);
bool AsciiEqualsNoCase(std::u16string_view a, std::u16string_view b);
bool AsciiStartsWithNoCase(std::u16string_view s, std::u16string_view prefix);
bool AsciiEndsWithNoCase(std::u16string_view s, std::u16string_view suffix);
// Ordinal comparison ignoring ASCII case: <0, 0, >0.
int AsciiCompareNoCase(std::u16string_view a, std::u16string_view b);

// Length of a terminated UTF-16 buffer (wcslen).
size_t Utf16Length(const char16_t* s);

// The one integer reader (atol, wcstol, scanf's %d and %x), whatever the locale:
// blanks (IsSpace), an optional sign, an optional "0x" when base is 16 or 0, then
// digits; anything else ends the number. The value saturates at the caller's
// limits (lowest <= 0 <= highest) instead of overflowing and is 0 when no digit is
// there. *consumed gets the units used (0 when no digits); *saturated says
// whether the number lay beyond the limits.
long long ReadInteger(std::u16string_view s, long long lowest, long long highest, int base = 10,
                      size_t* consumed = nullptr, bool* saturated = nullptr);
long long ReadInteger(std::string_view s, long long lowest, long long highest, int base = 10,
                      size_t* consumed = nullptr, bool* saturated = nullptr);
// wcstol: ReadInteger within LONG_MIN..LONG_MAX.
inline long ParseLong(std::u16string_view s, size_t* consumed = nullptr, int base = 10) {
  return static_cast<long>(ReadInteger(s, LONG_MIN, LONG_MAX, base, consumed));
}
// _wtol / atol: ParseLong in base 10, 0 when nothing parses.
inline long WToL(std::u16string_view s) { return ParseLong(s, nullptr, 10); }
// _wtof / atof, independent of the locale: leading white space, then the longest
// prefix that forms a decimal number; 0.0 when nothing parses.
double ParseDouble(std::u16string_view s, size_t* consumed = nullptr);
double ParseDouble(std::string_view s, size_t* consumed = nullptr);

// Printf-free conversions of integers.
std::u16string ToU16(long long value);
inline std::u16string ToU16(std::string_view ascii) { return Utf8ToUtf16(ascii); }

}  // namespace platform
