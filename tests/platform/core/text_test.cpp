/*
 * Checks the text helpers: conversion between UTF-8, UTF-16, UTF-32 and code page 1252,
 * replacement of bad sequences, ASCII-only case folding, integer reading with C-runtime rules and
 * caller-given limits, number parsing that ignores the locale, and trimming. Each test runs a
 * table of inputs and checks the value, how many units were consumed and, where there is one, the
 * saturation flag.
 */
#include "platform/core/blanks.h"
#include "platform/core/text.h"

#include <climits>
#include <clocale>
#include <gtest/gtest.h>

using namespace platform;

TEST(Text, Utf8Utf16Utf32RoundTrip) {
  // The four characters take one, two, three and four bytes; only the last needs a surrogate pair
  // in UTF-16, which is where the UTF-16 and UTF-32 lengths differ.
  const std::string utf8 = "A\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80";  // A é € 😀
  const std::u16string utf16 = u"A\u00E9\u20AC\U0001F600";
  EXPECT_EQ(Utf8ToUtf16(utf8), utf16);
  EXPECT_EQ(Utf16ToUtf8(utf16), utf8);
  EXPECT_EQ(Utf16ToUtf32(utf16), U"A\u00E9\u20AC\U0001F600");
}

// The cases show that a bad or cut-short sequence is replaced per byte, not once per sequence: the
// overlong pair gives two U+FFFD and the encoded surrogate three. An embedded NUL survives because
// both sides carry an explicit length.
TEST(Text, BadSequencesBecomeReplacementCharacters) {
  struct Case {
    std::string in;
    std::u16string out;
  } cases[] = {
      {"\xFF", u"\uFFFD"},
      {"a\xC3", u"a\uFFFD"},                 // truncated pair at the end
      {"\xE2\x82", u"\uFFFD\uFFFD"},         // truncated triple
      {"\xC0\xAF", u"\uFFFD\uFFFD"},         // overlong
      {"\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},  // encoded surrogate
      {std::string("a\0b", 3), std::u16string(u"a\0b", 3)},
  };
  for (const auto& c : cases) EXPECT_EQ(Utf8ToUtf16(c.in), c.out) << c.in;
  // A lone high surrogate in UTF-16 comes out as U+FFFD in its three-byte UTF-8 form.
  EXPECT_EQ(Utf16ToUtf8(std::u16string(1, char16_t(0xD800))), "\xEF\xBF\xBD");
  EXPECT_FALSE(IsValidUtf8("\xC3"));
  EXPECT_TRUE(IsValidUtf8("\xC3\xA9"));
}

TEST(Text, Cp1252AndAsciiCase) {
  EXPECT_EQ(Cp1252ToUtf16("\x80\xE9\x9F"), u"\u20AC\u00E9\u0178");
  EXPECT_TRUE(AsciiEqualsNoCase(u"Gallery", u"gALLERY"));
  EXPECT_FALSE(AsciiEqualsNoCase(u"\u00C9", u"\u00E9"));  // only ASCII folds
  EXPECT_TRUE(AsciiStartsWithNoCase(u"HTTPS://x", u"https://"));
  EXPECT_TRUE(AsciiEndsWithNoCase(u"a.JPG", u".jpg"));
  EXPECT_LT(AsciiCompareNoCase(u"abc", u"ABD"), 0);
  EXPECT_EQ(AsciiLower(std::u16string_view(u"MiXeD")), u"mixed");
}

// Follows strtol: leading blanks count toward the length consumed, base 0 picks the base from the
// prefix ("010" is octal 8), and overflow clamps to LONG_MAX or LONG_MIN with every digit
// consumed. For "0x" with no hex digit after it, only the "0" is consumed.
TEST(Text, IntegerParsingLikeTheCRuntime) {
  struct Case {
    std::u16string in;
    int base;
    long value;
    size_t used;
  } cases[] = {
      {u"  42abc", 10, 42, 4},   {u"-17", 10, -17, 3},     {u"+8", 10, 8, 2},
      {u"0x1F", 16, 31, 4},      {u"0x1F", 0, 31, 4},      {u"010", 0, 8, 3},
      {u"abc", 10, 0, 0},        {u"", 10, 0, 0},          {u"-", 10, 0, 0},
      {u"99999999999999999999", 10, LONG_MAX, 20},         {u"-99999999999999999999", 10, LONG_MIN, 21},
      {u"0x", 16, 0, 1},
  };
  for (const auto& c : cases) {
    // Starts at a value no case expects, so the test fails if ParseLong leaves the length
    // unwritten.
    size_t used = 123;
    EXPECT_EQ(ParseLong(c.in, &used, c.base), c.value) << Utf16ToUtf8(c.in);
    EXPECT_EQ(used, c.used) << Utf16ToUtf8(c.in);
  }
  // Reading stops at the decimal point.
  EXPECT_EQ(WToL(u"12.5"), 12);
}

// The one reader behind every caller's atol: the limits are the caller's, the
// rest (blanks, sign, digits, what ends the number) is the same in both text forms.
TEST(Text, ReadIntegerSaturatesAtTheCallersLimits) {
  struct Case {
    const char* in;
    long long lowest, highest;
    int base;
    long long value;
    size_t used;
    bool saturated;
  } cases[] = {
      {" \t\v+12:30", INT32_MIN, INT32_MAX, 10, 12, 6, false},
      {"2147483647", INT32_MIN, INT32_MAX, 10, INT32_MAX, 10, false},
      {"2147483648", INT32_MIN, INT32_MAX, 10, INT32_MAX, 10, true},
      {"-2147483648", INT32_MIN, INT32_MAX, 10, INT32_MIN, 11, false},
      {"-2147483649", INT32_MIN, INT32_MAX, 10, INT32_MIN, 11, true},
      {"-9223372036854775808", LLONG_MIN, LLONG_MAX, 10, LLONG_MIN, 20, false},
      {"99999999999999999999999", LLONG_MIN, LLONG_MAX, 10, LLONG_MAX, 23, true},
      {"-5", 0, 100, 10, 0, 2, true},
      {"-0", 0, 100, 10, 0, 2, false},
      {"+-5", INT32_MIN, INT32_MAX, 10, 0, 0, false},
      {"0x1fZ", -0xFFFFFFFFLL, 0xFFFFFFFFLL, 16, 31, 4, false},
      {"-ffffffff0", -0xFFFFFFFFLL, 0xFFFFFFFFLL, 16, -0xFFFFFFFFLL, 10, true},
      {"\xA0" "7", INT32_MIN, INT32_MAX, 10, 0, 0, false},  // a high byte is no blank
      {"", INT32_MIN, INT32_MAX, 10, 0, 0, false},
  };
  // Each case runs twice. The UTF-16 input widens each byte on its own, so 0xA0 becomes U+00A0,
  // which must not count as a blank in that form either.
  for (const auto& c : cases) {
    for (bool wide : {false, true}) {
      size_t used = 99;
      // Set to the opposite of the expected flag, so the flag must actually be written. Together
      // with used = 99, this covers the no-digit cases too.
      bool saturated = !c.saturated;
      const std::string narrow(c.in);
      const long long value =
          wide ? ReadInteger(std::u16string(narrow.begin(), narrow.end()), c.lowest, c.highest, c.base, &used, &saturated)
               : ReadInteger(std::string_view(narrow), c.lowest, c.highest, c.base, &used, &saturated);
      EXPECT_EQ(value, c.value) << c.in << (wide ? " (UTF-16)" : "");
      EXPECT_EQ(used, c.used) << c.in << (wide ? " (UTF-16)" : "");
      EXPECT_EQ(saturated, c.saturated) << c.in << (wide ? " (UTF-16)" : "");
    }
  }
}

TEST(Text, NumbersIgnoreTheLocale) {
  // A decimal-comma locale must not change how numbers read or print.
  const char* previous = std::setlocale(LC_NUMERIC, nullptr);
  // The returned name is copied because the next setlocale call may overwrite the buffer it points
  // to.
  std::string saved = previous ? previous : "C";
  // If this locale is not installed, setlocale fails and the checks run under the previous locale.
  std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
  size_t used = 0;
  EXPECT_DOUBLE_EQ(ParseDouble(u" 1.5e2x", &used), 150.0);
  EXPECT_EQ(used, 6u);
  EXPECT_DOUBLE_EQ(ParseDouble(u"+0.25"), 0.25);
  // The comma ends the number even under a decimal-comma locale, so "1,5" reads as 1.
  EXPECT_DOUBLE_EQ(ParseDouble(u"1,5"), 1.0);
  EXPECT_DOUBLE_EQ(ParseDouble(u"nothing", &used), 0.0);
  EXPECT_EQ(used, 0u);
  std::setlocale(LC_NUMERIC, saved.c_str());
}

// The one rule for blank: the C locale's white space, nothing else.
TEST(Text, TrimTakesTheCLocalesWhiteSpaceOnly) {
  const struct {
    const char16_t* in;
    const char16_t* out;
  } cases[] = {
      {u"", u""},
      {u" \t\r\n\v\f", u""},
      {u"\t a b \r\n", u"a b"},
      {u"\u00A0x\u3000", u"\u00A0x\u3000"},  // no-break and ideographic spaces are text
      {u"\x85x\x1C", u"\x85x\x1C"},  // as are the other control characters
  };
  // Trim returns a view, so it is copied into a string before the comparison.
  for (const auto& c : cases) EXPECT_EQ(std::u16string(Trim(std::u16string_view(c.in))), c.out) << Utf16ToUtf8(c.in);
  EXPECT_EQ(std::string(Trim(std::string_view("\v name\xE9 \f"))), "name\xE9");  // a high byte is not a blank
}
