/*
 * Checks the studio's number texts. FormatRangeText and FormatFloat turn values into a single
 * number or a "min < max" range in %g style. RangeTextValue parses typed text back, converting
 * display units to stored ones (degrees to radians, percent to fractions), and refuses bad text
 * without touching its value. FontValueText and ChoiceOptions build font and choice texts. One
 * test switches the C locale to show that parsing and formatting ignore a decimal comma.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include <stdlib.h>

#include "platform/core/angles.h"
#include "studio/document/range_text.h"

using namespace scene_model;
using namespace studio::document;

namespace {

struct FormatCase {
  RangeValueType type;
  float minimum, maximum;
  const char16_t* text;
};

TEST(RangeText, FormatsOneNumberOrARange) {
  // Equal ends print one number. Unsigned clamps to 0..4294967295 and prints integers, and Text
  // gives no text at all.
  const FormatCase cases[] = {
      {RangeValueType::Float, 0, 0, u"0"},
      {RangeValueType::Float, 0.1f, 0.1f, u"0.1"},
      {RangeValueType::Float, 30.0000011920929f, 30.0000011920929f, u"30"},
      {RangeValueType::Float, -2.5f, 1e7f, u"-2.5 < 1e+07"},
      {RangeValueType::Float, 1234567.0f, 1234567.0f, u"1.23457e+06"},
      {RangeValueType::Unsigned, 5, 25, u"5 < 25"},
      {RangeValueType::Unsigned, 3, 3, u"3"},
      {RangeValueType::Unsigned, 5e9f, 5e9f, u"4294967295"},
      {RangeValueType::Unsigned, -4, -4, u"0"},
      {RangeValueType::Text, 1, 2, u""},
  };
  // 30.0000011920929f prints 30 because six significant digits round the float error away. 1234567
  // needs seven digits and so switches to exponent form.
  for (const auto& c : cases)
    EXPECT_EQ(FormatRangeText(c.type, c.minimum, c.maximum), c.text) << static_cast<int>(c.type) << " " << c.minimum;
}

// The one number format of the studio's texts: ranges, the ribbon's edits, the
// editing view's status line and the movie's frame rate.
TEST(RangeText, FormatsNumbersAsPercentG) {
  // %g gives six significant digits and uses exponent form when the exponent is below -4 or at
  // least 6. For example, 30000/1001 is 29.97002997…, printed 29.97, and 999999.7 rounds up to
  // 1e+06.
  const struct {
    double value;
    const char16_t* text;
  } cases[] = {
      {0, u"0"},
      {-0.0, u"-0"},
      {90.6f, u"90.6"},  // a float's widening stays hidden
      {30000.0 / 1001, u"29.97"},
      {123456.7, u"123457"},
      {999999.7, u"1e+06"},
      {0.0001, u"0.0001"},
      {0.00001, u"1e-05"},
      {-FLT_MAX, u"-3.40282e+38"},
      {INFINITY, u"inf"},
      {-INFINITY, u"-inf"},
      {NAN, u"nan"},
  };
  for (const auto& c : cases) EXPECT_EQ(FormatFloat(c.value), c.text) << c.value;
}

// shown is null for text that must be refused; otherwise minimum and maximum are the expected
// stored values.
struct ParseCase {
  RangeValueType type;
  RangeKind kind;
  bool zeroAllowed;
  const char16_t* typed;
  const char16_t* shown;  // null: refused
  float minimum, maximum;
};

TEST(RangeText, ReadsTypedTextOrRefusesItUnchanged) {
  using T = RangeValueType;
  using K = RangeKind;
  // PercentRange and Single keep only the first number, and with zero disallowed a typed 0 reads
  // as 1. Refused cases cover missing digits, trailing letters, "<=", values past the float range,
  // inf, nan and a comma decimal. For Unsigned they also cover negatives, fractions and
  // 4294967296.
  const ParseCase cases[] = {
      {T::Float, K::Range, true, u"0 <.5", u"0 < 0.5", 0, 0.5f},  // the unit after "<" is read, not skipped
      {T::Float, K::Range, true, u"1<2", u"1 < 2", 1, 2},
      {T::Float, K::Range, true, u"  -3 < -1  ", u"-3 < -1", -3, -1},
      {T::Float, K::PercentRange, true, u"30 < 10", u"30", 30, 30},
      {T::Float, K::Single, true, u"2 < 5", u"2", 2, 2},
      {T::Float, K::Range, false, u"0", u"1", 1, 1},
      {T::Float, K::Range, false, u"0 < 4", u"1 < 4", 1, 4},
      {T::Float, K::PercentRange, true, u"50%", u"50", 50, 50},
      {T::Float, K::Range, true, u"1e3", u"1000", 1000, 1000},
      {T::Float, K::Single, true, u"45\u00B0", u"45", 45, 45},         // a typed degree sign, as the labels show it
      {T::Float, K::Range, true, u"\t10 <\t20 \u00B0\t", u"10 < 20", 10, 20},  // a tab is a blank
      {T::Unsigned, K::Range, true, u"3 < 27", u"3 < 27", 3, 27},
      {T::Unsigned, K::Range, true, u"4294967295", u"4294967295", 4294967295.0f, 4294967295.0f},
      // refused
      {T::Float, K::Range, true, u"", nullptr, 0, 0},
      {T::Float, K::Range, true, u"abc", nullptr, 0, 0},
      {T::Float, K::Range, true, u"12abc", nullptr, 0, 0},
      {T::Float, K::Range, true, u"1 <= 2", nullptr, 0, 0},
      {T::Float, K::Range, true, u"1e39", nullptr, 0, 0},
      {T::Float, K::Range, true, u"-1e39", nullptr, 0, 0},
      {T::Float, K::Range, true, u"inf", nullptr, 0, 0},
      {T::Float, K::Range, true, u"nan", nullptr, 0, 0},
      {T::Float, K::Range, true, u"1,5", nullptr, 0, 0},
      {T::Unsigned, K::Range, true, u"-1", nullptr, 0, 0},
      {T::Unsigned, K::Range, true, u"2 < -3", nullptr, 0, 0},
      {T::Unsigned, K::Range, true, u"4294967296", nullptr, 0, 0},
      {T::Unsigned, K::Range, true, u"2.5", nullptr, 0, 0},
  };
  for (const auto& c : cases) {
    RangeTextValue item(c.type);
    item.SetKind(c.kind);
    item.SetZeroAllowed(c.zeroAllowed);
    // Every case starts from 7 < 8 with flag 1, so a refusal can be seen to leave the value
    // untouched.
    item.SetRangeValue(7, 8, 1);
    const auto error = item.ParseRangeText(c.typed);
    const std::string label(c.typed, c.typed + std::char_traits<char16_t>::length(c.typed));
    if (!c.shown) {
      ASSERT_TRUE(error) << label;
      // The error message names the accepted range, which differs by value type.
      EXPECT_NE(error->message.find(c.type == T::Unsigned ? u"0 to 4294967295" : u"to 3.40282e+38"),
                std::u16string::npos)
          << label;
      EXPECT_EQ(item.Text(), u"7 < 8") << label;
      EXPECT_EQ(item.Minimum(), 7) << label;
      continue;
    }
    ASSERT_FALSE(error) << label;
    EXPECT_EQ(item.Text(), c.shown) << label;
    EXPECT_EQ(item.Minimum(), c.minimum) << label;
    EXPECT_EQ(item.Maximum(), c.maximum) << label;
  }
}

TEST(RangeText, TypedRangeClearsTheFlagOnlyForRangeKinds) {
  RangeTextValue range(RangeValueType::Float);
  // The flag starts at 1. A typed range clears it for the default Range kind, but Single keeps it.
  range.SetRangeValue(1, 1, 1);
  ASSERT_FALSE(range.ParseRangeText(u"1 < 2"));
  EXPECT_EQ(range.Flag(), 0);
  RangeTextValue single(RangeValueType::Float);
  single.SetKind(RangeKind::Single);
  single.SetRangeValue(1, 1, 1);
  ASSERT_FALSE(single.ParseRangeText(u"1 < 2"));
  EXPECT_EQ(single.Flag(), 1);
}

TEST(RangeText, ReadsBackInStoredUnits) {
  RangeTextValue angle(RangeValueType::Float);
  // An angle range stores radians, so typed 90 reads back as pi/2.
  angle.SetAngleRange(ValueRange::Of(0, 0));
  ASSERT_FALSE(angle.ParseRangeText(u"0 < 90"));
  EXPECT_EQ(angle.GetRange().minimum, 0.0f);
  EXPECT_FLOAT_EQ(angle.GetRange().maximum, platform::kPiF / 2);

  RangeTextValue percent(RangeValueType::Float);
  percent.SetPercentRange(ValueRange::Of(0.5f, 0.5f));
  EXPECT_EQ(percent.Text(), u"50");
  // Percent stores a fraction: 0.5 shows as 50, and typed 30 stores 0.3 for both ends, with the 10
  // after "<" dropped.
  ASSERT_FALSE(percent.ParseRangeText(u"30 < 10"));
  EXPECT_EQ(percent.Text(), u"30");
  EXPECT_FLOAT_EQ(percent.GetRange().minimum, 0.3f);
  EXPECT_FLOAT_EQ(percent.GetRange().maximum, 0.3f);

  RangeTextValue single(RangeValueType::Float);
  single.SetSingleAngle(platform::kPiF);
  EXPECT_EQ(single.Text(), u"180");
  EXPECT_EQ(single.Kind(), RangeKind::SingleAngle);
  ASSERT_FALSE(single.ParseRangeText(u"-90"));
  EXPECT_FLOAT_EQ(single.GetRange().minimum, -platform::kPiF / 2);
  const ValueRange ordered = [] {
    RangeTextValue r(RangeValueType::Float);
    // Reversed ends are put in order, so 5 and -5 become -5..5, and the third argument comes back
    // as second with set also 1.
    r.SetRangeValue(5, -5, 1);
    return r.GetRange();
  }();
  EXPECT_EQ(ordered.minimum, -5);
  EXPECT_EQ(ordered.maximum, 5);
  EXPECT_EQ(ordered.second, 1);
  EXPECT_EQ(ordered.set, 1);
}

TEST(RangeText, IgnoresTheUsersDecimalComma) {
  // The current locale name is saved so it can be restored after the check.
  const char* previous = std::setlocale(LC_ALL, nullptr);
  const std::string saved = previous ? previous : "C";
  std::string built;
  // Tries an installed German or French locale first. If neither exists, it builds one with
  // localedef in a fresh temporary folder and points LOCPATH at it.
  if (!std::setlocale(LC_ALL, "de_DE.UTF-8") && !std::setlocale(LC_ALL, "fr_FR.UTF-8")) {
    // Build the locale beside the test when the system has none installed.
    char folder[] = "/tmp/range-text-locale.XXXXXX";
    if (::mkdtemp(folder)) {
      built = folder;
      const std::string cmd = "localedef -i de_DE -f UTF-8 '" + built + "/de_DE.UTF-8' >/dev/null 2>&1";
      if (std::system(cmd.c_str()) == 0) {
        ::setenv("LOCPATH", built.c_str(), 1);
        std::setlocale(LC_ALL, "de_DE.UTF-8");
      }
    }
  }
  // Records whether a comma locale is really active, since every setup step above may fail.
  const bool comma = std::string(std::localeconv()->decimal_point) == ",";
  RangeTextValue item(RangeValueType::Float);
  const bool parsed = !item.ParseRangeText(u"0.25 < 1.5");
  const std::u16string text = item.Text();
  // The locale, LOCPATH and the folder are restored before any expectation or the skip, so later
  // tests never run under a comma locale.
  std::setlocale(LC_ALL, saved.c_str());
  if (!built.empty()) {
    ::unsetenv("LOCPATH");
    std::error_code ignored;
    std::filesystem::remove_all(built, ignored);
  }
  if (!comma) GTEST_SKIP() << "no locale with a decimal comma installed, nor localedef to build one";
  EXPECT_TRUE(parsed);
  EXPECT_EQ(text, u"0.25 < 1.5");
}

TEST(RangeText, FontAndChoiceTexts) {
  platform::LogFont font;
  font.lfHeight = -16;
  font.lfWeight = 700;
  font.lfItalic = 1;
  font.SetFaceName(u"Arial");
  // At 96 dpi a height of -16 pixels is 16 × 72 / 96 = 12 points, and weight 700 adds Bold.
  EXPECT_EQ(FontValueText(font, 96), u"Arial (12, Bold, Italic)");
  font.lfWeight = 400;
  font.lfItalic = 0;
  EXPECT_EQ(FontValueText(font, 96), u"Arial (12)");
  // A default-constructed LogFont gives empty text.
  EXPECT_EQ(FontValueText(platform::LogFont{}, 96), u"");

  const std::u16string none = u"None", edit = u"Edit...", file = u"pic.png";
  // The current file is listed between None and Edit... only when one is given and it differs from
  // the none text.
  EXPECT_EQ(ChoiceOptions(none, edit, nullptr), (std::vector<std::u16string>{none, edit}));
  EXPECT_EQ(ChoiceOptions(none, edit, &none), (std::vector<std::u16string>{none, edit}));
  EXPECT_EQ(ChoiceOptions(none, edit, &file), (std::vector<std::u16string>{none, file, edit}));
}

}  // namespace
