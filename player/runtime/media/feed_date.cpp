/*
 * Turns the date text of a feed item into seconds since 1970. ParseFeedDate tries the RFC 822
 * layout first, then the ISO 8601 layout on an upper-case copy. Both read their fields through
 * Scanner, build a local time with LocalSeconds, and then shift it by the zone found after the
 * time.
 */
#include "player/runtime/media/feed_date.h"

#include <algorithm>
#include <climits>
#include <ctime>
#include <string>
#include <string_view>

#include "platform/core/blanks.h"
#include "platform/core/clock.h"
#include "platform/core/text.h"

namespace player::runtime {

namespace {

// A reader with the rules of the C runtime's scanf over UTF-16 text.
class Scanner {
 public:
  explicit Scanner(std::u16string_view text) : s_(text) {}
  bool AtEnd() const { return i_ >= s_.size(); }
  void SkipSpace() {
    while (i_ < s_.size() && platform::IsSpace(s_[i_])) ++i_;
  }
  // "%d": blanks, a sign, digits; clamped to int's range.
  bool Int(int& out) {
    SkipSpace();
    size_t used = 0;
    // used stays 0 when no digit follows; the field then fails and out is not written.
    const long long v = platform::ReadInteger(s_.substr(std::min(i_, s_.size())), INT_MIN, INT_MAX, 10, &used);
    if (used == 0) return false;
    out = static_cast<int>(v);
    i_ += used;
    return true;
  }
  // "%Ns": blanks, then at most `width` characters up to the next blank.
  bool Word(size_t width, std::u16string& out) {
    SkipSpace();
    // Word stops at a blank or after width units. With width 3, "June" yields "Jun" and leaves
    // "e", where the year read then fails.
    const size_t start = i_;
    while (i_ < s_.size() && !platform::IsSpace(s_[i_]) && i_ - start < width) ++i_;
    out.assign(s_.substr(start, i_ - start));
    return i_ > start;
  }
  bool Literal(char16_t c) {
    // No blanks are skipped here, so "04 :00" fails at the colon.
    if (i_ < s_.size() && s_[i_] == c) {
      ++i_;
      return true;
    }
    return false;
  }

 private:
  std::u16string_view s_;
  size_t i_ = 0;
};

int FeedYear(int year) {
  // 1970 itself is a full year too: as years since 1900 it would be 3870.
  if (year >= 1970) return year;
  // Two-digit years count from 2000 (24 gives 2024); years from 100 to 1969 count from 1900 (103
  // gives 2003).
  if (year < 100) return 2000 + year;
  return 1900 + year;
}

int64_t LocalSeconds(int year, int month0, int day, int hour, int minute, int second) {
  std::tm tm{};
  tm.tm_year = FeedYear(year) - 1900;
  tm.tm_mon = month0;
  tm.tm_mday = day;
  tm.tm_hour = hour;
  tm.tm_min = minute;
  tm.tm_sec = second;
  return platform::MkTime64(tm);
}

bool ParseRfc822(std::u16string_view text, int64_t& time) {
  const size_t comma = text.find(u',');
  // Everything up to the first comma, the weekday, is dropped; a text without a comma is read from
  // its start.
  if (comma != std::u16string_view::npos) text.remove_prefix(comma + 1);
  Scanner in(text);
  in.SkipSpace();
  if (in.AtEnd()) return false;
  int day, year, hour, minute, second;
  std::u16string month, zone;
  if (!(in.Int(day) && in.Word(3, month) && in.Int(year) && in.Int(hour) && in.Literal(u':') &&
        in.Int(minute) && in.Literal(u':') && in.Int(second))) {
    return false;
  }
  // The zone is optional; without one the time stays as read.
  in.Word(20, zone);
  static constexpr std::u16string_view kMonths[] = {u"JAN", u"FEB", u"MAR", u"APR", u"MAY", u"JUN",
                                                    u"JUL", u"AUG", u"SEP", u"OCT", u"NOV", u"DEC"};
  int month0 = -1;
  for (int m = 0; m < 12 && month0 < 0; ++m) {
    if (platform::AsciiEqualsNoCase(month, kMonths[m])) month0 = m;
  }
  if (month0 < 0) return false;  // no month is better than a guessed one
  int64_t t = LocalSeconds(year, month0, day, hour, minute, second);
  if (t == -1) return false;
  // Numeric zones are hhmm. "+0200" gives v = 200 and subtracts 7200 s; "-0530" gives 530 and adds
  // 19800 s.
  if (zone.size() > 1 && (zone[0] == u'+' || zone[0] == u'-') && zone[1] >= u'0' && zone[1] <= u'9') {
    Scanner z(std::u16string_view(zone).substr(1));
    int v = 0;
    z.Int(v);
    if (v != 0) {
      const int sign = zone[0] == u'-' ? -1 : 1;
      t -= int64_t{sign} * ((v / 100) * 60 + v % 100) * 60;
    }
  } else {
    static constexpr struct {
      std::u16string_view name;
      int seconds;
    } kZones[] = {{u"PST", 28800}, {u"PDT", 25200}, {u"MST", 25200}, {u"MDT", 21600},
                  {u"CST", 21600}, {u"CDT", 18000}, {u"EST", 18000}, {u"EDT", 14400}};
    for (const auto& z : kZones) {
      // Named US zones add their offset to reach UTC: "EST" adds 18000 s. Any other name, such as
      // "GMT", leaves the time as read.
      if (zone == z.name) t += z.seconds;
    }
  }
  time = t;
  return true;
}

bool ParseIso8601(std::u16string_view upper, int64_t& time) {
  Scanner in(upper);
  int year, month, day, hour, minute, second;
  // Reading the upper-case copy lets a lower-case "t" separator match too.
  if (!(in.Int(year) && in.Literal(u'-') && in.Int(month) && in.Literal(u'-') && in.Int(day) &&
        in.Literal(u'T') && in.Int(hour) && in.Literal(u':') && in.Int(minute) && in.Literal(u':') &&
        in.Int(second))) {
    return false;
  }
  std::u16string zone;
  in.Word(20, zone);
  int64_t t = LocalSeconds(year, month - 1, day, hour, minute, second);
  if (t == -1) return false;
  if (!zone.empty() && (zone[0] == u'+' || zone[0] == u'-')) {
    Scanner z(std::u16string_view(zone).substr(1));
    int hours, minutes;
    // "+02:00" subtracts 7200 s. A zone that is not in the sign, hours, colon, minutes form, such
    // as "Z", leaves the time unchanged.
    if (z.Int(hours) && z.Literal(u':') && z.Int(minutes)) {
      const int sign = zone[0] == u'-' ? -1 : 1;
      t -= int64_t{sign} * (int64_t{hours} * 60 + minutes) * 60;
    }
  }
  time = t;
  return true;
}

}  // namespace

bool ParseFeedDate(const char16_t* text, int64_t* time) {
  if (!text || !time) return false;
  *time = 0;
  const std::u16string_view view(text);
  const std::u16string upper = platform::AsciiUpper(view);
  int64_t t = 0;
  // A text that half-matches RFC 822 falls through to ISO 8601; *time stays 0 if neither form
  // reads.
  if (ParseRfc822(view, t) || ParseIso8601(upper, t)) {
    *time = t;
    return true;
  }
  return false;
}

}  // namespace player::runtime
