/*
 * Checks ParseFeedDate on the two date forms feeds use: weekday, day, month name and year with an
 * optional zone, and the dash-separated date with a T before the time. LocalZone fixes the local
 * time zone for each test and restores it after. Parse seeds the output with 12345, so a failure
 * that clears it (kNoTime) can be told from one that leaves it (-1000).
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>

#include "player/runtime/media/feed_date.h"

using namespace player::runtime;

namespace {

// Runs the body with the local time zone set to `tz`, restoring it afterwards.
class LocalZone {
 public:
  // Saves any TZ already set so the destructor can put it back; tzset makes the C library reread
  // the variable.
  explicit LocalZone(const char* tz) {
    if (const char* old = std::getenv("TZ")) old_ = old, hadOld_ = true;
    ::setenv("TZ", tz, 1);
    ::tzset();
  }
  ~LocalZone() {
    if (hadOld_) {
      ::setenv("TZ", old_.c_str(), 1);
    } else {
      ::unsetenv("TZ");
    }
    ::tzset();
  }

 private:
  std::string old_;
  bool hadOld_ = false;
};

// Parse's result for a failure that zeroes the output.
constexpr int64_t kNoTime = -99;

int64_t Parse(const char16_t* text) {
  int64_t t = 12345;
  // On success the parsed seconds are returned as they are.
  return ParseFeedDate(text, &t) ? t : (t == 0 ? kNoTime : -1000);
}

}  // namespace

TEST(FeedDate, BothFormsInUtc) {
  LocalZone utc("UTC");
  // Every day-month case is the same instant, 1055217600 seconds for 10 June 2003 04:00 UTC,
  // shifted by its zone: EST adds five hours and +0530 subtracts 19800 seconds. Zone names match
  // case-sensitively, so "est" counts as no zone. A fraction of a second is dropped. A year past
  // 3000, a full month name, a missing seconds field or a date without a time all fail.
  struct Case {
    const char16_t* text;
    int64_t expected;  // kNoTime: not a feed date
  } cases[] = {
      {u"Tue, 10 Jun 2003 04:00:00 GMT", 1055217600},
      {u"Tue, 10 Jun 2003 04:00:00 EST", 1055217600 + 5 * 3600},
      {u"Tue, 10 Jun 2003 04:00:00 PDT", 1055217600 + 7 * 3600},
      {u"Tue, 10 Jun 2003 04:00:00 +0530", 1055217600 - 19800},
      {u"Tue, 10 Jun 2003 04:00:00 -0100", 1055217600 + 3600},
      {u"Tue, 10 Jun 2003 04:00:00 +0000", 1055217600},
      {u"Tue, 10 Jun 2003 04:00:00 -0000", 1055217600},
      {u"Tue, 10 Jun 2003 04:00:00 est", 1055217600},  // zones compare as written
      {u"Tue, 10 Jun 2003 04:00:00", 1055217600},
      {u"10 jun 03 04:00:00 GMT", 1055217600},
      {u"  Tue,   10 Jun 2003 04:00:00 Z", 1055217600},
      {u"2024-01-15T10:30:00+02:00", 1705314600 - 2 * 3600},
      {u"2024-01-15T10:30:00-01:30", 1705314600 + 5400},
      {u"2024-01-15T10:30:00Z", 1705314600},
      {u"2024-01-15t10:30:00z", 1705314600},
      {u"2024-01-15T10:30:00.5+02:00", 1705314600},
      {u"2024-01-15T10:30:00+02", 1705314600},
      // 1970 is a full year, not 1900 + 1970; dates past 3000 are not dates.
      {u"Thu, 01 Jan 1970 12:00:00 GMT", 43200},
      {u"1970-01-01T00:00:10Z", 10},
      {u"Thu, 01 Jan 3001 00:00:00 GMT", kNoTime},
      {u"Tue, 10 June 2003 04:00:00 GMT", kNoTime},
      {u"Tue, 10 Jun 2003 04:00 GMT", kNoTime},
      {u"Tue, 10 Foo 2003 04:00:00 GMT", kNoTime},
      {u"", kNoTime},
      {u"yesterday", kNoTime},
      {u"2024-01-15", kNoTime},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Parse(c.text), c.expected) << std::string(c.text, c.text + std::char_traits<char16_t>::length(c.text));
  }
  int64_t untouched = 7;
  // A null text fails without touching the output.
  EXPECT_FALSE(ParseFeedDate(nullptr, &untouched));
  EXPECT_EQ(untouched, 7);
}

TEST(FeedDate, FieldsAreLocalTimeBeforeTheZone) {
  // Central Europe is two hours ahead of UTC in June, one in January.
  LocalZone berlin("Europe/Berlin");
  // In Berlin the fields are read as local time before the zone applies. So the expected value is
  // the UTC one plus five hours for EST, minus two for June's offset; in January the offset is one
  // hour.
  EXPECT_EQ(Parse(u"Tue, 10 Jun 2003 04:00:00 EST"), 1055217600 + 5 * 3600 - 2 * 3600);
  EXPECT_EQ(Parse(u"2024-01-15T10:30:00+02:00"), 1705314600 - 2 * 3600 - 3600);
}
