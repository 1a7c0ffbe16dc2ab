// Field markers, segments and countdown targets of text lines.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>

#include "scene_model/text_fields.h"

using namespace scene_model;

namespace {

// Long marker prefix as a u16string, so cases can build markers as P + "NAME=value>" with +; the
// short form "<!" is written out literally where a case needs it.
const std::u16string P(kFieldMarkerPrefix);

// Seconds since 1970 of a UTC calendar time.
int64_t Utc(int y, int mo, int d, int h, int mi, int s) {
  // Zero-initialised, so tm_isdst and the unset fields start at 0; timegm reads the fields as UTC
  // and ignores TZ, so expected values stay the same under the Berlin zone the fixture sets.
  std::tm tm{};
  // tm_year counts from 1900 and tm_mon from 0: Utc(2026, 3, 10, ...) stores 126 and 2.
  tm.tm_year = y - 1900;
  tm.tm_mon = mo - 1;
  tm.tm_mday = d;
  tm.tm_hour = h;
  tm.tm_min = mi;
  tm.tm_sec = s;
  return static_cast<int64_t>(timegm(&tm));
}

// Every time test runs in a zone with daylight-saving time: Berlin is UTC+1 in
// winter and UTC+2 from 29 March to 25 October 2026.
class BerlinTime : public ::testing::Test {
 protected:
  // Runs once before the suite: saves TZ, switches to Berlin and calls tzset, so local-time
  // conversions in the code under test see the new zone.
  static void SetUpTestSuite() {
    const char* old = std::getenv("TZ");
    saved_ = old ? old : "";
    // saved_ alone cannot tell an unset TZ from an empty one, so had_ records which it was for
    // TearDownTestSuite.
    had_ = old != nullptr;
    setenv("TZ", "Europe/Berlin", 1);
    tzset();
  }
  // Restores the earlier TZ, or unsets it when there was none, and calls tzset again so later
  // suites convert times as before.
  static void TearDownTestSuite() {
    if (had_) setenv("TZ", saved_.c_str(), 1);
    else unsetenv("TZ");
    tzset();
  }
  static inline std::string saved_;
  static inline bool had_ = false;
};

// Expected kind and strings of one segment; strings a kind does not use are left empty.
struct SegmentExpect {
  uint32_t kind;
  std::u16string text, name, value;
};

// One input line with the return value, flags and segment list BuildTextSegments should give for
// it.
struct LineCase {
  const char* label;
  std::u16string line;
  bool result;
  uint32_t flags;
  std::vector<SegmentExpect> segments;
};

TEST(TextSegmentsTest, LinesSplitIntoSegments) {
  // Only CLOCK and a '?' variable are recognised here, and only they make the result true and set
  // flags. An unknown or lower-case name becomes one literal in the short "<!" form. A marker with
  // no '=' or no closing '>' is kept verbatim with the long prefix, and the text after the '>'
  // becomes its own literal. An empty CLOCK format becomes "%c".
  const LineCase cases[] = {
      {"clock after text", u"Now: " + P + u"CLOCK=%H:%M>", true, kTextHasTimeField,
       {{kSegmentLiteral, u"Now: ", u"", u""}, {kSegmentClock, u"%H:%M", u"", u""}}},
      {"empty clock format", P + u"CLOCK=>", true, kTextHasTimeField, {{kSegmentClock, u"%c", u"", u""}}},
      {"text variable", P + u"?$City=Paris>!", true, kTextHasVariable,
       {{kSegmentTextVariable, u"", u"$City", u"Paris"}, {kSegmentLiteral, u"!", u"", u""}}},
      {"unknown name becomes short literal", P + u"Weather=sunny>", false, 0,
       {{kSegmentLiteral, u"<!Weather=sunny>", u"", u""}}},
      {"name is case-sensitive", P + u"clock=%H>", false, 0, {{kSegmentLiteral, u"<!clock=%H>", u"", u""}}},
      {"marker without equals stays long", u"a" + P + u"NoEquals>b", false, 0,
       {{kSegmentLiteral, u"a" + P + u"NoEquals>", u"", u""}, {kSegmentLiteral, u"b", u"", u""}}},
      {"prefix without closing", u"x" + P + u"CLOCK=%H", false, 0,
       {{kSegmentLiteral, u"x" + P + u"CLOCK=%H", u"", u""}}},
      {"short form is not a field", u"<!CLOCK=%H>", false, 0, {{kSegmentLiteral, u"<!CLOCK=%H>", u"", u""}}},
      {"empty line", u"", false, 0, {}},
  };
  for (const LineCase& c : cases) {
    SCOPED_TRACE(c.label);
    TextSegmentList list;
    uint32_t flags = 0;
    // The last argument is the pair {now, reference}: now is 10 March 2026 11:00 UTC and the
    // reference is 0.
    EXPECT_EQ(BuildTextSegments(c.line, list, flags, {Utc(2026, 3, 10, 11, 0, 0), 0}), c.result);
    EXPECT_EQ(flags, c.flags);
    ASSERT_EQ(list.size(), c.segments.size());
    for (size_t i = 0; i < list.size(); ++i) {
      EXPECT_EQ(list[i].kind, c.segments[i].kind) << i;
      EXPECT_EQ(list[i].text, c.segments[i].text) << i;
      EXPECT_EQ(list[i].name, c.segments[i].name) << i;
      EXPECT_EQ(list[i].value, c.segments[i].value) << i;
      // Every freshly built segment, of any kind, has lastFormatTime -1.
      EXPECT_EQ(list[i].lastFormatTime, -1);
    }
  }
}

// JoinSegments puts each variable's value in place of its marker and each clock's format in place
// of its field, and sets the bool because a variable was present.
TEST(TextSegmentsTest, JoinShowsVariableValues) {
  TextSegmentList list;
  uint32_t flags = 0;
  // Called without the time pair, so that argument has a default.
  BuildTextSegments(u"Hello " + P + u"?$City=Paris> at " + P + u"CLOCK=%H>", list, flags);
  bool variables = false;
  EXPECT_EQ(JoinSegments(list, &variables), u"Hello Paris at %H");
  EXPECT_TRUE(variables);
}

// One countdown value with the target, parse status and repeating flag the TextSegment constructor
// should give for it.
struct CountdownCase {
  const char* label;
  std::u16string value;
  int64_t target;
  uint32_t status;
  uint8_t repeating;
};

TEST_F(BerlinTime, CountdownTargets) {
  // 10 March 2026, 12:00:00 local winter time.
  const int64_t now = Utc(2026, 3, 10, 11, 0, 0);
  // Traced examples: 2014/1/1 is midnight Berlin winter time (UTC+1), so 23:00 UTC the day before.
  // "-1:30" is now + 90 s and "-2:0:5" is 2*3600 + 5 = 7205 s. Out-of-range parts are clamped and
  // reported: month 13 becomes 12, so 1 December 00:00 local; day 0 becomes 1 April 00:00 local
  // summer time (UTC+2); hour 25 becomes 23. In "12:70:70" minutes and seconds both become 59 and
  // the seconds status is kept. A value without a year sets repeating to 1.
  const CountdownCase cases[] = {
      {"year first", u"2014/1/1", Utc(2013, 12, 31, 23, 0, 0), kCountdownValid, 0},
      {"this year's date", u"12/31 23:59:59", Utc(2026, 12, 31, 22, 59, 59), kCountdownValid, 1},
      {"relative", u"-1:30", now + 90, kCountdownValid, 0},
      {"relative hours", u"-2:0:5", now + 7205, kCountdownValid, 0},
      {"invalid day moves to next year", u"2/30 12:00:00", Utc(2027, 3, 2, 11, 0, 0), kCountdownValid, 1},
      {"month clamped", u"13/1 0:0:0", Utc(2026, 11, 30, 23, 0, 0), kCountdownBadMonth, 1},
      {"day clamped", u"2026/4/0", Utc(2026, 3, 31, 22, 0, 0), kCountdownBadDay, 0},
      {"hour clamped", u"25:00:00", Utc(2026, 3, 10, 22, 0, 0), kCountdownBadHour, 1},
      {"later error wins", u"12:70:70", Utc(2026, 3, 10, 11, 59, 59), kCountdownBadSecond, 1},
      {"lone number is a second", u"45", Utc(2026, 3, 10, 11, 0, 45), kCountdownSingleNumber, 1},
      {"not numeric", u"1x:30", Utc(2026, 3, 10, 11, 1, 30), kCountdownNotNumeric, 1},
      {"year before 1900", u"1899/1/1", -1, kCountdownBadYear, 0},
      {"before 1970", u"1969/12/31", -1, kCountdownValid, 0},
      // Summer time: the target is 12:00 local summer time, not 13:00.
      {"summer date from winter", u"2026/7/1 12:00:00", Utc(2026, 7, 1, 10, 0, 0), kCountdownValid, 0},
      {"summer date repeating", u"7/1 12:00:00", Utc(2026, 7, 1, 10, 0, 0), kCountdownValid, 1},
      // 02:30 on 29 March 2026 does not exist in Berlin.
      {"dated time in the gap", u"2026/3/29 2:30:00", -1, kCountdownValid, 0},
      {"repeating time in the gap", u"3/29 2:30:00", Utc(2027, 3, 29, 0, 30, 0), kCountdownValid, 1},
  };
  for (const CountdownCase& c : cases) {
    SCOPED_TRACE(c.label);
    // The value has no "=format" part, so the text takes kDefaultCountdownFormat.
    const TextSegment s(c.value, kSegmentCountdown, {now, 0});
    EXPECT_EQ(s.kind, kSegmentCountdown);
    EXPECT_EQ(s.targetTime, c.target);
    EXPECT_EQ(s.parseStatus, c.status);
    EXPECT_EQ(s.repeating, c.repeating);
    EXPECT_EQ(s.text, kDefaultCountdownFormat);
  }
}

TEST_F(BerlinTime, SummerNowWinterTarget) {
  // From summer time, a winter target must not gain the summer hour.
  const int64_t now = Utc(2026, 7, 10, 10, 0, 0);
  // The part after '=' becomes the format. The target is 12:00 local winter time on 1 December, so
  // 11:00 UTC.
  const TextSegment s(u"2026/12/1 12:00:00=%D", kSegmentCountdown, {now, 0});
  EXPECT_EQ(s.targetTime, Utc(2026, 12, 1, 11, 0, 0));
  EXPECT_EQ(s.text, u"%D");
}

TEST_F(BerlinTime, VariableCountdown) {
  const int64_t now = Utc(2026, 3, 10, 11, 0, 0);
  // The '?' makes a variable countdown: the name ends at the first '=', and the empty value
  // between "==" is replaced by the end of the current year. That is 23:59:59 local winter time,
  // so 22:59:59 UTC.
  const TextSegment s(u"?@Launch==%D days", kSegmentCountdown, {now, 0});
  EXPECT_EQ(s.kind, kSegmentVariableCountdown);
  EXPECT_EQ(s.name, u"@Launch");
  EXPECT_EQ(s.value, u"2026/12/31 23:59:59");
  EXPECT_EQ(s.text, u"%D days");
  EXPECT_EQ(s.targetTime, Utc(2026, 12, 31, 22, 59, 59));

  // A value given for the variable is kept as written; midnight on 1 May 2027 in summer time
  // (UTC+2) is 22:00 UTC on 30 April.
  const TextSegment given(u"?@Launch=2027/5/1=%H", kSegmentCountdown, {now, 0});
  EXPECT_EQ(given.value, u"2027/5/1");
  EXPECT_EQ(given.text, u"%H");
  EXPECT_EQ(given.targetTime, Utc(2027, 4, 30, 22, 0, 0));
}

TEST_F(BerlinTime, ReferenceTimeMovesRepeatingTargetOnePeriod) {
  const int64_t now = Utc(2026, 3, 10, 11, 0, 0);
  const int64_t reference = Utc(2026, 6, 1, 0, 0, 0);
  // The repeating target 5 January 2026 08:00 (07:00 UTC) lies before the June reference, so it
  // moves one year on to 2027. With reference 0 it stays in 2026, even though that is before now.
  EXPECT_EQ(TextSegment(u"1/5 08:00:00", kSegmentCountdown, {now, reference}).targetTime,
            Utc(2027, 1, 5, 7, 0, 0));
  EXPECT_EQ(TextSegment(u"1/5 08:00:00", kSegmentCountdown, {now, 0}).targetTime, Utc(2026, 1, 5, 7, 0, 0));
  // Dated targets never move.
  EXPECT_EQ(TextSegment(u"2026/1/5 08:00:00", kSegmentCountdown, {now, reference}).targetTime,
            Utc(2026, 1, 5, 7, 0, 0));
}

TEST(TextSegmentsTest, VariableSegmentsSplitAtFirstEquals) {
  // The name ends at the first '=', so the value keeps any later '=' and the text stays empty.
  const TextSegment v(u"$Name=a=b", kSegmentTextVariable);
  EXPECT_EQ(v.name, u"$Name");
  EXPECT_EQ(v.value, u"a=b");
  EXPECT_TRUE(v.text.empty());
  // A picture variable with no '=' keeps the whole string as its text and gets pictureSourceKind
  // 2.
  const TextSegment picture(u"NoValue", kSegmentPictureVariable);
  EXPECT_EQ(picture.text, u"NoValue");
  EXPECT_EQ(picture.pictureSourceKind, 2);
}

struct ReplaceCase {
  const char* label;
  std::u16string in;
  bool toLong;
  std::u16string out;
  bool result;
};

TEST(FieldMarkerPrefixTest, ConvertsBetweenForms) {
  // Only markers with an '=' and a closing '>' are converted, and the result is true when at least
  // one was. In "<!<!A=1>" only the second "<!" starts a complete marker, so only it is replaced.
  const ReplaceCase cases[] = {
      {"short to long", u"a<!CLOCK=%H>b<!?$X=1>", true, u"a" + P + u"CLOCK=%H>b" + P + u"?$X=1>", true},
      {"long to short", P + u"COUNTDOWN=1/1=%D>", false, u"<!COUNTDOWN=1/1=%D>", true},
      {"repeated marker", u"<!A=1><!A=1>", true, P + u"A=1>" + P + u"A=1>", true},
      {"no markers", u"plain text", true, u"plain text", false},
      {"marker without equals", u"<!plain>", true, u"<!plain>", false},
      {"no closing", u"<!A=1", true, u"<!A=1", false},
      {"name holding the prefix", u"<!<!A=1>", true, u"<!" + P + u"A=1>", true},
  };
  for (const ReplaceCase& c : cases) {
    SCOPED_TRACE(c.label);
    std::u16string s = c.in;
    // The same function works in both directions; the caller picks which prefix is searched for
    // and which replaces it.
    const bool result = c.toLong ? ReplaceFieldMarkerPrefix(s, kShortFieldMarkerPrefix, kFieldMarkerPrefix)
                                 : ReplaceFieldMarkerPrefix(s, kFieldMarkerPrefix, kShortFieldMarkerPrefix);
    EXPECT_EQ(s, c.out);
    EXPECT_EQ(result, c.result);
  }
}

TEST_F(BerlinTime, ValidBrokenDownTimes) {
  std::tm tm{};
  // 126 is 2026 and tm_mon 1 is February, so day 28 is valid and day 29 is not.
  tm.tm_year = 126;
  tm.tm_mon = 1;
  tm.tm_mday = 28;
  tm.tm_hour = 12;
  EXPECT_TRUE(IsValidBrokenDownTime(tm));
  tm.tm_mday = 29;  // 2026 is no leap year
  EXPECT_FALSE(IsValidBrokenDownTime(tm));
  tm.tm_year = 1101;  // beyond 3000
  tm.tm_mday = 1;
  EXPECT_FALSE(IsValidBrokenDownTime(tm));
  // For any time in 2030 the result is the last second of that year in "Y/M/D h:m:s" form, the
  // same form the variable countdown above fills in.
  EXPECT_EQ(FormatEndOfYear(Utc(2030, 6, 1, 0, 0, 0)), u"2030/12/31 23:59:59");
}

}  // namespace
