/*
 * Checks the one-line text form of a stored registry value and the mapping of key and value names
 * to file names. Each value case goes through FormatValueFile and back through ParseValueFile,
 * which must return the same name, type and bytes. The name cases check that ValueFileName and
 * KeyFileName escape or hash a name into one file name, that UnescapeFileName reverses the key
 * form, and which names the two validity checks refuse.
 */
#include <gtest/gtest.h>

#include "platform/core/text.h"
#include "platform/registry/key_names.h"
#include "platform/registry/registry.h"
#include "platform/registry/value_file.h"

using namespace platform::registry;

namespace {

// Lays out each UTF-16 unit low byte first and, unless terminate is false, adds two zero bytes;
// u"ab" gives 61 00 62 00 00 00, or 61 00 62 00 without the terminator as in the hex(1) row.
std::string Utf16Bytes(std::u16string_view s, bool terminate = true) {
  std::string b;
  for (char16_t u : s) {
    b.push_back(static_cast<char>(u & 0xFF));
    b.push_back(static_cast<char>(u >> 8));
  }
  if (terminate) b.append(2, '\0');
  return b;
}

}  // namespace

// Each value is written in its most readable form that still reads back byte
// for byte; anything a quoted string cannot carry falls back to hex(1).
TEST(ValueFile, ReadableFormRoundTrips) {
  struct Case {
    const char* what;
    StoredValue value;
    std::string text;
  } cases[] = {
      {"dword", {u"Quality", REG_DWORD, std::string("\x1e\0\0\0", 4)}, "\"Quality\"=dword:0000001e\n"},
      {"default value", {u"", REG_DWORD, std::string("\xff\xff\xff\xff", 4)}, "@=dword:ffffffff\n"},
      {"text", {u"Dir", REG_SZ, Utf16Bytes(u"/opt/a b/\u00e9")}, "\"Dir\"=\"/opt/a b/\xc3\xa9\"\n"},
      {"quote and backslash",
       {u"N\"\\", REG_SZ, Utf16Bytes(u"C:\\\"x\"")},
       "\"N\\\"\\\\\"=\"C:\\\\\\\"x\\\"\"\n"},
      {"empty text", {u"E", REG_SZ, Utf16Bytes(u"")}, "\"E\"=\"\"\n"},
      {"text without terminator", {u"T", REG_SZ, Utf16Bytes(u"ab", false)}, "\"T\"=hex(1):61,00,62,00\n"},
      {"text with newline", {u"T", REG_SZ, Utf16Bytes(u"a\n")}, "\"T\"=hex(1):61,00,0a,00,00,00\n"},
      {"text with inner NUL", {u"T", REG_SZ, Utf16Bytes(std::u16string(u"a\0b", 3))},
       "\"T\"=hex(1):61,00,00,00,62,00,00,00\n"},
      {"lone surrogate", {u"T", REG_SZ, Utf16Bytes(u"\xd800")}, "\"T\"=hex(1):00,d8,00,00\n"},
      {"odd byte count", {u"T", REG_SZ, std::string("a", 1)}, "\"T\"=hex(1):61\n"},
      {"binary", {u"B", REG_BINARY, std::string("\x00\x01\xfe", 3)}, "\"B\"=hex:00,01,fe\n"},
      {"empty binary", {u"B", REG_BINARY, ""}, "\"B\"=hex:\n"},
      {"qword", {u"Q", REG_QWORD, std::string("\1\0\0\0\0\0\0\x80", 8)},
       "\"Q\"=hex(b):01,00,00,00,00,00,00,80\n"},
      {"dword of wrong size", {u"D", REG_DWORD, std::string("\1\2", 2)}, "\"D\"=hex(4):01,02\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The text must match exactly, not merely round-trip; the dword bytes 1e 00 00 00 read as 0x1e
    // and print as 0000001e.
    EXPECT_EQ(FormatValueFile(c.value), c.text);
    auto back = ParseValueFile(c.text);
    ASSERT_TRUE(back.has_value());
    // All three fields must come back, so the unterminated, odd-length and wrong-size rows show
    // that the hex fallbacks keep both the raw bytes and the original type.
    EXPECT_EQ(back->name, c.value.name);
    EXPECT_EQ(back->type, c.value.type);
    EXPECT_EQ(back->data, c.value.data);
  }
}

TEST(ValueFile, HandWrittenFormsAndDamage) {
  // What a person may write: wrapped hex, no final newline, upper-case digits.
  auto v = ParseValueFile("\"B\"=hex(3):0A,0b,\\\n  0c");
  ASSERT_TRUE(v.has_value());
  EXPECT_EQ(v->data, "\x0a\x0b\x0c");
  // Each string is refused for one reason: empty, no '=', no data, an empty dword, nine digits for
  // a dword, an odd or non-hex digit in hex, an unclosed quote, an unquoted name, a non-hex
  // hex(...) type, an empty quoted name where the default value is written @, or text after the
  // string.
  for (const char* bad : {"", "\"N\"", "\"N\"=", "\"N\"=dword:", "\"N\"=dword:123456789",
                          "\"N\"=hex:0", "\"N\"=hex:0g", "\"N\"=\"open", "N=dword:1",
                          "\"N\"=hex(zz):00", "\"\"=dword:1", "\"N\"=\"a\" trailing"}) {
    EXPECT_FALSE(ParseValueFile(bad).has_value()) << bad;
  }
}

TEST(KeyNames, EscapedFileNamesStayInsideTheFolder) {
  struct Case {
    std::u16string name;
    std::string key;
    std::string value;
  } cases[] = {
      {u"Settings", "settings", "settings.v"},
      {u"ScreenSaver Active", "screensaver active", "screensaver active.v"},
      {u".name", "%2Ename", "%2Ename.v"},
      {u"..x", "%2E.x", "%2E.x.v"},
      {u"a%b~c", "a%25b%7Ec", "a%25b%7Ec.v"},
      {u"x.v", "x%2Ev", "x.v.v"},  // a key never looks like a value file
      {u"\\back", "", "%5Cback.v"},
      {u"\u00c9t\u00e9", "%u00C9t%u00E9", "%u00C9t%u00E9.v"},
      {u"", "", ".v"},  // the default value
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ValueFileName(c.name), c.value);
    // An empty key marks a name that is not a valid key (a leading backslash, or the empty
    // default-value name), so only its value file name is checked.
    if (c.key.empty()) continue;
    EXPECT_EQ(KeyFileName(c.name), c.key);
    // Key file names are lower-cased, so unescaping gives the lower-cased name: Settings comes
    // back as settings.
    EXPECT_EQ(UnescapeFileName(c.key), platform::AsciiLower(c.name));
  }
  // A folder a person made by hand, named in UTF-8.
  EXPECT_EQ(UnescapeFileName("caf\xc3\xa9%20x"), u"caf\u00e9 x");

  // Too long for a file name: a hash of the lower-cased name, the same for any case.
  const std::u16string longName(200, u'\u00e9');
  EXPECT_EQ(ValueFileName(longName).size(), 17u + 2u);
  std::u16string upper, lower;
  for (int i = 0; i < 100; ++i) upper += u"A%", lower += u"a%";
  EXPECT_EQ(KeyFileName(upper), KeyFileName(lower));
  EXPECT_EQ(KeyFileName(upper).size(), 17u);
  // Two hundred characters of A% would escape to a%25 each, far too long, so the 17-character
  // hashed form is used; escaping wrote ~ as %7E in a%b~c above.
  EXPECT_EQ(KeyFileName(upper)[0], '~');

  for (const char16_t* refused : {u"..", u".", u"a/b", u"/", u"\xd800", u"a\nb"}) {
    EXPECT_FALSE(IsValidKeyName(refused));
    EXPECT_FALSE(IsValidValueName(refused));
  }
  EXPECT_FALSE(IsValidKeyName(u""));
  EXPECT_FALSE(IsValidKeyName(u"a\\b"));
  EXPECT_TRUE(IsValidValueName(u"a\\b"));
  // Key names stop at 255 UTF-16 units: 255 passes and 256 is refused.
  EXPECT_FALSE(IsValidKeyName(std::u16string(256, u'k')));
  EXPECT_TRUE(IsValidKeyName(std::u16string(255, u'k')));
}
