/*
 * Tests the library's pure helpers without a fixture or a display: hint ids named as lower-case
 * hex, launcher code text parsed with a 32-bit range check, numbered inserts filled into message
 * text, and a resource text for each hint id that is sent. Each test walks a table of inputs and
 * expected results.
 */
#include <gtest/gtest.h>

#include "options_library/message_format.h"
#include "options_library/option_codes.h"
#include "platform/core/resources.h"

using namespace mendrix;

// Each id is written as hex without a prefix or leading zeros, for example 49000 = 0xbf68 and
// 50001 = 0xc351.
TEST(OptionCodes, HintMarksAreNamedByLowerCaseHex) {
  const std::pair<int, std::u16string> cases[] = {
      {49000, u"bf68"}, {49003, u"bf6b"}, {49201, u"c031"}, {50001, u"c351"}, {0, u"0"}};
  for (const auto& [id, name] : cases) EXPECT_EQ(HintValueName(id), name) << id;
}

TEST(OptionCodes, LauncherNumbersThatDoNotFit32BitsAreRefused) {
  struct Case {
    const char* text;
    bool accepted;
    int code;
  };
  // Leading spaces, a sign and trailing letters are accepted, but zero counts as a refusal.
  // 4294968396 is 2^32 + 1100 and 4294967297 is 2^32 + 1, so wrapping them would give working
  // codes.
  const Case cases[] = {
      {"1100", true, 1100},       {"  +1103xyz", true, 1103},   {"-5", true, -5},
      {"0", false, 0},            {"", false, 0},               {"abc", false, 0},
      {"2147483647", true, 2147483647}, {"-2147483648", true, -2147483647 - 1},
      // Would wrap to 1100 and to 1 as a 32-bit number.
      {"4294968396", false, 0},   {"4294967297", false, 0},     {"2147483648", false, 0},
      {"99999999999999999999999", false, 0},
  };
  for (const Case& c : cases) {
    int code = 0;
    EXPECT_EQ(ParseOptionCodeText(c.text, &code), c.accepted) << c.text;
    if (c.accepted) {
      EXPECT_EQ(code, c.code) << c.text;
    }
  }
}

TEST(OptionCodes, MessageInsertsFillNumberedPlaces) {
  // The "!d!" format after a place number is dropped and the insert's text is used as it is.
  EXPECT_EQ(FormatMessageText(u"%1!d! Hertz", {u"30"}), u"30 Hertz");
  EXPECT_EQ(FormatMessageText(u"a %2 b %1 100%%", {u"x", u"y"}), u"a y b x 100%");
  // A place with no insert, here %3 with one insert given, becomes empty text.
  EXPECT_EQ(FormatMessageText(u"%3 missing", {u"x"}), u" missing");
  EXPECT_EQ(FormatString(40100, {u"http://a/b"}),
            u"There was a problem launching your system's Web Browser.\nPlease open your Web Browser and "
            u"visit:\n\nhttp://a/b");
}

TEST(OptionCodes, EveryHintThatIsSentHasAText) {
  // Each id must load a string, and that string must not mention Windows.
  for (int id : {49000, 49002, 49003, 49200, 49201, 49300, 49301, 49400, 49500}) {
    const auto text = platform::LoadString(static_cast<uint32_t>(id));
    ASSERT_TRUE(text.has_value()) << id;
    EXPECT_EQ(text->find(u"Windows"), std::u16string::npos) << id;
  }
}
