/*
 * Converts text between UTF-8, UTF-16, UTF-32 and code page 1252, compares text ignoring ASCII
 * case, and reads integers and doubles from byte or UTF-16 strings. Both decoders turn malformed
 * input into U+FFFD instead of failing, so conversions never fail, and only IsValidUtf8 reports
 * bad input. One digit scanner serves both character types, and its result is clamped to limits
 * the caller gives. The UTF-16 double parser copies the ASCII prefix and hands it to the byte
 * version.
 */
#include "platform/core/text.h"

#include "platform/core/blanks.h"

#include <charconv>
#include <climits>
#include <cmath>
#include <cstring>

namespace platform {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

// Picks 1 to 4 bytes by range. For example, U+00E9 is below 0x800, so it becomes 0xC0|3 = 0xC3
// followed by 0x80|0x29 = 0xA9.
void AppendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

// For U+1F600, cp - 0x10000 = 0xF600, which gives the pair 0xD800 + 0x3D = 0xD83D and 0xDC00 +
// 0x200 = 0xDE00.
void AppendUtf16(std::u16string& out, char32_t cp) {
  if (cp >= 0x10000) {
    cp -= 0x10000;
    out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
    out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
  } else {
    out.push_back(static_cast<char16_t>(cp));
  }
}

// Decodes one code point at s[i]; advances i. Bad sequences give U+FFFD and
// consume one byte, as most decoders do.
char32_t DecodeUtf8(std::string_view s, size_t& i, bool& ok) {
  const auto b0 = static_cast<unsigned char>(s[i]);
  ok = true;
  if (b0 < 0x80) {
    ++i;
    return b0;
  }
  int extra;
  char32_t cp;
  char32_t min;
  if ((b0 & 0xE0) == 0xC0) {
    extra = 1; cp = b0 & 0x1F; min = 0x80;
  } else if ((b0 & 0xF0) == 0xE0) {
    extra = 2; cp = b0 & 0x0F; min = 0x800;
  } else if ((b0 & 0xF8) == 0xF0) {
    extra = 3; cp = b0 & 0x07; min = 0x10000;
  } else {
    ++i; ok = false;
    return kReplacement;
  }
  // s[i + extra] must exist. A sequence cut short at the end gives U+FFFD for its lead byte, and
  // each continuation byte left over then fails the lead patterns and gives U+FFFD too.
  if (i + extra >= s.size()) {
    ++i; ok = false;
    return kReplacement;
  }
  for (int k = 1; k <= extra; ++k) {
    const auto b = static_cast<unsigned char>(s[i + k]);
    if ((b & 0xC0) != 0x80) {
      ++i; ok = false;
      return kReplacement;
    }
    cp = (cp << 6) | (b & 0x3F);
  }
  // Refuses overlong forms, values above U+10FFFF and encoded surrogates. For example, C0 80
  // decodes to 0, which is below min 0x80, so only the 0xC0 is consumed.
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
    ++i; ok = false;
    return kReplacement;
  }
  i += extra + 1;
  return cp;
}

// Decodes one code point of UTF-16 at s[i]; a lone surrogate gives U+FFFD.
char32_t DecodeUtf16(std::u16string_view s, size_t& i) {
  // Requires i < s.size(). A high surrogate without a low one after it yields U+FFFD and leaves
  // the next unit unread, so that unit is decoded on its own.
  const char16_t u = s[i++];
  if (u >= 0xD800 && u <= 0xDBFF) {
    if (i < s.size() && s[i] >= 0xDC00 && s[i] <= 0xDFFF) {
      return 0x10000 + ((char32_t(u) - 0xD800) << 10) + (char32_t(s[i++]) - 0xDC00);
    }
    return kReplacement;
  }
  if (u >= 0xDC00 && u <= 0xDFFF) return kReplacement;
  return u;
}

int DigitValue(char16_t c) {
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (c >= u'a' && c <= u'z') return c - u'a' + 10;
  if (c >= u'A' && c <= u'Z') return c - u'A' + 10;
  // 99 is not below any base up to 36, so a non-digit ends ScanInteger's loop.
  return 99;
}

// Digit scanner of ReadInteger: magnitude saturates at ULLONG_MAX.
template <typename Char>
size_t ScanInteger(std::basic_string_view<Char> s, int base, bool& negative, unsigned long long& magnitude,
                   bool& overflow) {
  size_t i = 0;
  negative = false;
  magnitude = 0;
  overflow = false;
  while (i < s.size() && IsSpace(static_cast<char16_t>(s[i]))) ++i;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
  // The prefix is taken only when a hex digit follows it. So "0xg" with base 0 falls to octal,
  // reads the single digit 0, and consumes 1.
  if ((base == 0 || base == 16) && i + 1 < s.size() && s[i] == '0' && (s[i + 1] == 'x' || s[i + 1] == 'X') &&
      i + 2 < s.size() && DigitValue(s[i + 2]) < 16) {
    i += 2;
    base = 16;
  } else if (base == 0) {
    base = (i < s.size() && s[i] == '0') ? 8 : 10;
  }
  const size_t firstDigit = i;
  while (i < s.size() && DigitValue(s[i]) < base) {
    const unsigned long long next = magnitude * base + DigitValue(s[i]);
    // The test is made on magnitude because next may already have wrapped. Once overflow is set,
    // the magnitude stays ULLONG_MAX while the remaining digits are still consumed.
    if (magnitude > (ULLONG_MAX - DigitValue(s[i])) / base) overflow = true;
    magnitude = overflow ? ULLONG_MAX : next;
    ++i;
  }
  // Blanks or a sign with no digits count as nothing consumed.
  return i == firstDigit ? 0 : i;
}

}  // namespace

std::u16string Utf8ToUtf16(std::string_view utf8) {
  std::u16string out;
  out.reserve(utf8.size());
  bool ok;
  for (size_t i = 0; i < utf8.size();) AppendUtf16(out, DecodeUtf8(utf8, i, ok));
  return out;
}

bool IsValidUtf8(std::string_view bytes) {
  bool ok = true;
  // Stops at the first bad sequence; an empty string counts as valid.
  for (size_t i = 0; i < bytes.size() && ok;) DecodeUtf8(bytes, i, ok);
  return ok;
}

std::string Utf16ToUtf8(std::u16string_view utf16) {
  std::string out;
  out.reserve(utf16.size());
  for (size_t i = 0; i < utf16.size();) AppendUtf8(out, DecodeUtf16(utf16, i));
  return out;
}

std::u32string Utf16ToUtf32(std::u16string_view utf16) {
  std::u32string out;
  out.reserve(utf16.size());
  for (size_t i = 0; i < utf16.size();) out.push_back(DecodeUtf16(utf16, i));
  return out;
}

std::u16string Cp1252ToUtf16(std::string_view bytes) {
  // 0x80..0x9F differ from Latin-1; the five undefined positions map to themselves.
  static constexpr char16_t kHigh[32] = {
      0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
      0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
      0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};
  std::u16string out;
  out.reserve(bytes.size());
  for (char ch : bytes) {
    const auto b = static_cast<unsigned char>(ch);
    // Only 0x80 to 0x9F go through kHigh, indexed from 0. Every other byte widens unchanged, so
    // the output has one unit per byte.
    out.push_back((b >= 0x80 && b <= 0x9F) ? kHigh[b - 0x80] : char16_t(b));
  }
  return out;
}

std::u16string AsciiLower(std::u16string_view s) {
  std::u16string out(s);
  for (auto& c : out) c = AsciiToLower(c);
  return out;
}

std::u16string AsciiUpper(std::u16string_view s) {
  std::u16string out(s);
  for (auto& c : out) c = AsciiToUpper(c);
  return out;
}

std::string AsciiLower(std::string_view s) {
  std::string out(s);
  for (auto& c : out) {
    // Bytes of multibyte UTF-8 are never in A to Z, so they pass through.
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  }
  return out;
}

// When one string is a prefix of the other, the shorter sorts first: "ab" comes before "AbC".
int AsciiCompareNoCase(std::u16string_view a, std::u16string_view b) {
  const size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    const char16_t x = AsciiToLower(a[i]);
    const char16_t y = AsciiToLower(b[i]);
    if (x != y) return x < y ? -1 : 1;
  }
  return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

bool AsciiEqualsNoCase(std::u16string_view a, std::u16string_view b) {
  return a.size() == b.size() && AsciiCompareNoCase(a, b) == 0;
}

bool AsciiStartsWithNoCase(std::u16string_view s, std::u16string_view prefix) {
  return s.size() >= prefix.size() && AsciiEqualsNoCase(s.substr(0, prefix.size()), prefix);
}

bool AsciiEndsWithNoCase(std::u16string_view s, std::u16string_view suffix) {
  return s.size() >= suffix.size() && AsciiEqualsNoCase(s.substr(s.size() - suffix.size()), suffix);
}

size_t Utf16Length(const char16_t* s) {
  size_t n = 0;
  if (s) {
    while (s[n]) ++n;
  }
  return n;
}

namespace {

template <typename Char>
long long ReadIntegerOf(std::basic_string_view<Char> s, long long lowest, long long highest, int base,
                        size_t* consumed, bool* saturated) {
  bool negative, overflow;
  unsigned long long magnitude;
  const size_t used = ScanInteger(s, base, negative, magnitude, overflow);
  if (consumed) *consumed = used;
  if (saturated) *saturated = false;
  if (used == 0) return 0;
  // The limit's magnitude; 0 - lowest in unsigned arithmetic is exact even for LLONG_MIN.
  const unsigned long long limit = negative ? 0ull - static_cast<unsigned long long>(lowest)
                                            : static_cast<unsigned long long>(highest);
  // Out-of-range values saturate to the nearer limit. With lowest = -128, "-129" has magnitude
  // 129, which exceeds limit 128, so it returns -128 with saturated set.
  if (overflow || magnitude > limit) {
    if (saturated) *saturated = true;
    return negative ? lowest : highest;
  }
  // Equal to the limit is handled apart, because negating 2^63 as long long would overflow when
  // lowest is LLONG_MIN.
  if (negative) return magnitude == limit ? lowest : -static_cast<long long>(magnitude);
  return static_cast<long long>(magnitude);
}

}  // namespace

long long ReadInteger(std::u16string_view s, long long lowest, long long highest, int base, size_t* consumed,
                      bool* saturated) {
  return ReadIntegerOf(s, lowest, highest, base, consumed, saturated);
}

long long ReadInteger(std::string_view s, long long lowest, long long highest, int base, size_t* consumed,
                      bool* saturated) {
  return ReadIntegerOf(s, lowest, highest, base, consumed, saturated);
}

double ParseDouble(std::string_view s, size_t* consumed) {
  size_t i = 0;
  while (i < s.size() && IsSpace(static_cast<unsigned char>(s[i]))) ++i;
  size_t start = i;
  if (i < s.size() && s[i] == '+') start = ++i;  // from_chars takes no '+'
  double value = 0.0;
  auto [ptr, ec] = std::from_chars(s.data() + start, s.data() + s.size(), value, std::chars_format::general);
  // Nothing numeric after the blanks and the '+' leaves consumed at 0, so callers can tell that
  // case from a real 0.
  if (ec == std::errc::invalid_argument) {
    if (consumed) *consumed = 0;
    return 0.0;
  }
  if (consumed) *consumed = static_cast<size_t>(ptr - s.data());
  if (ec == std::errc::result_out_of_range) {
    // from_chars leaves the value untouched; atof gives ±HUGE_VAL or 0.
    const bool negative = s[start] == '-';
    const std::string_view digits(s.data() + start, static_cast<size_t>(ptr - (s.data() + start)));
    // A negative exponent marks underflow. So "1e-999" gives a signed zero and "1e999" gives a
    // signed HUGE_VAL.
    const bool tiny = digits.find_first_of("eE") != std::string_view::npos &&
                      digits[digits.find_first_of("eE") + 1] == '-';
    if (tiny) return negative ? -0.0 : 0.0;
    return negative ? -HUGE_VAL : HUGE_VAL;
  }
  return value;
}

double ParseDouble(std::u16string_view s, size_t* consumed) {
  // Numbers are ASCII; stop at the first unit that cannot belong to one.
  std::string ascii;
  ascii.reserve(std::min<size_t>(s.size(), 512));
  for (char16_t c : s) {
    // Since each copied unit is one byte, consumed in bytes equals consumed in UTF-16 units.
    if (c >= 0x80) break;
    ascii.push_back(static_cast<char>(c));
  }
  return ParseDouble(std::string_view(ascii), consumed);
}

std::u16string ToU16(long long value) { return Utf8ToUtf16(std::to_string(value)); }

}  // namespace platform
