/*
 * Splits a text line at field markers (prefix, name, "=", value, ">") into literals, text
 * variables, clocks and countdowns, and joins segments back into text. A countdown value is parsed
 * into targetTime. An absolute target fills fields of the current local time, starting with the
 * last token as the second. A relative target begins with "-" and adds seconds, minutes and hours
 * to now. BuildTextSegments uses ReplaceFieldMarkerPrefix to keep unknown markers as literals with
 * the short prefix.
 */
#include "scene_model/text_fields.h"

#include <string>

#include "platform/core/blanks.h"
#include "platform/core/hresult.h"
#include "platform/core/text.h"
#include "platform/core/clock.h"

namespace scene_model {

namespace {

bool IsCountdownSeparator(char16_t c) {
  return c == u':' || c == u'/' || c == u'-' || c == u'.' || c == u' ';
}

// Runs of separators are skipped, so "10::30 " gives two tokens and a text of separators alone
// gives none.
std::vector<std::u16string_view> SplitCountdownTokens(std::u16string_view t) {
  std::vector<std::u16string_view> tokens;
  size_t i = 0;
  while (i < t.size()) {
    while (i < t.size() && IsCountdownSeparator(t[i])) ++i;
    const size_t start = i;
    while (i < t.size() && !IsCountdownSeparator(t[i])) ++i;
    if (i > start) tokens.push_back(t.substr(start, i - start));
  }
  return tokens;
}

bool AllDigits(std::u16string_view s) {
  for (char16_t c : s)
    if (c < u'0' || c > u'9') return false;
  return true;
}

// Field of a broken-down time by countdown position (0 second ... 5 year).
enum Position { kSecond = 0, kMinute, kHour, kDay, kMonth, kYear };

// Moves a repeating target forward by one period of its shortest given unit.
void AdvanceOnePeriod(std::tm& tm, size_t tokenCount) {
  // The period is the unit just above the largest field given: two tokens (minute and second)
  // repeat every hour.
  switch (tokenCount) {
    case 1: tm.tm_min += 1; break;
    case 2: tm.tm_hour += 1; break;
    case 3: tm.tm_mday += 1; break;
    case 4: tm.tm_mon += 1; break;
    default: tm.tm_year += 1; break;
  }
}

// The next marker "prefix ... >" at or after pos: where it starts and where its
// first ">" is. False when there is no prefix or no ">" after it.
bool FindMarker(std::u16string_view s, std::u16string_view prefix, size_t pos, size_t& start, size_t& close) {
  // The search starts at pos, so text already consumed is not matched again. The ">" is looked for
  // only after the prefix.
  start = s.find(prefix, pos);
  if (start == std::u16string_view::npos) return false;
  close = s.find(u'>', start + prefix.size());
  return close != std::u16string_view::npos;
}

}  // namespace

TextSegment::TextSegment(std::u16string_view source, uint32_t segmentKind, CountdownTimes times)
    : kind(segmentKind) {
  if (kind == kSegmentPictureVariable) pictureSourceKind = 2;
  // Every kind from kSegmentTextVariable up is a variable. Its "name=value" splits at the first
  // "=", and a text without one goes to text.
  if (kind >= kSegmentTextVariable) {
    const size_t eq = source.find(u'=');
    if (eq != std::u16string_view::npos) {
      name = source.substr(0, eq);
      value = source.substr(eq + 1);
    } else {
      text = source;
    }
    return;
  }
  if (kind == kSegmentClock) {
    text = source.empty() ? std::u16string(kDefaultClockFormat) : std::u16string(source);
    return;
  }
  if (kind != kSegmentCountdown) {
    text = source;
    return;
  }
  // A countdown value is "target=format". Without "=" the whole value is the target, and the
  // format stays empty until the default below.
  std::u16string target(source);
  const size_t eq = source.find(u'=');
  if (eq != std::u16string_view::npos) {
    text = source.substr(eq + 1);
    target = source.substr(0, eq);
  }
  target = std::u16string(platform::Trim(target));
  // A zero now means none was given, so the clock is read. Storing it in the by-value times passes
  // it on to ParseCountdown.
  const int64_t now = times.now != 0 ? times.now : platform::Time64();
  times.now = now;
  ParseVariableCountdown(target, now);
  ParseCountdown(target, times);
  if (text.empty()) text = kDefaultCountdownFormat;
}

void TextSegment::ParseVariableCountdown(std::u16string& target, int64_t now) {
  // Only a target starting with "?@" is a variable countdown. The name keeps "@" and the rest, and
  // the format part's own "=" splits off the real target. Example: "?@x=10:30=fmt" gives name
  // "@x", target "10:30" and text "fmt".
  if (target.size() < 2 || target[0] != u'?' || target[1] != u'@') return;
  name = target.substr(1);
  kind += kSegmentVariableCountdownFlag;
  target.clear();
  const size_t eq = text.find(u'=');
  if (eq != std::u16string::npos) {
    target = text.substr(0, eq);
    text = text.substr(eq + 1);
  }
  // With no target and a kind whose top byte is 3, the target becomes the last second of the
  // current year. value keeps the target text.
  if (target.empty() && (kind >> 24) == 0x03) target = FormatEndOfYear(now);
  if (!target.empty()) value = target;
}

void TextSegment::ParseCountdown(std::u16string_view t, CountdownTimes times) {
  // Relative targets start from now. Absolute ones start from the local broken-down now, so fields
  // that aren't given keep their current values, and they repeat unless a year is given.
  targetTime = times.now;
  bool relative = false;
  std::tm tm{};
  if (!t.empty() && t.front() == u'-') {
    relative = true;
    t.remove_prefix(1);
  } else {
    if (!platform::LocalTime64(times.now, tm)) tm = std::tm{};
    repeating = 1;
  }
  const std::vector<std::u16string_view> tokens = SplitCountdownTokens(t);
  const size_t n = tokens.size();
  // A lone number also keeps the digit check below from running, since that check runs only while
  // the status is kCountdownValid.
  if (n == 1) parseStatus = kCountdownSingleNumber;

  bool yearFirst = false;
  for (size_t k = 0; k < n; ++k) {
    const std::u16string_view token = platform::Trim(tokens[k]);
    const long number = platform::WToL(token);
    // Positions count from the end, with the last token as the second: "10:30" is minute 10 and
    // second 30, and "1:10:30" adds hour 1. Year-first texts count down from kYear instead.
    long position = yearFirst ? long(kYear) - long(k) : long(n - 1 - k);
    // Example: with three tokens and a first token of 100, the tokens become year, month and day,
    // and hour, minute and second are zeroed.
    if (!relative && k == 0 && n > 1 && number > 31 && position != kYear) {
      // A leading number too large for a day is a year; the later tokens follow it.
      // A lone number is always the second of the current minute.
      yearFirst = true;
      position = kYear;
      tm.tm_hour = tm.tm_min = tm.tm_sec = 0;
    }
    // Only a non-numeric token met while no other status is set is noted; range errors below still
    // overwrite it.
    if (parseStatus == kCountdownValid && !AllDigits(token)) parseStatus = kCountdownNotNumeric;

    if (relative) {
      // Fields above the hour are ignored here: "-1:30" adds 90 seconds.
      if (position == kSecond) targetTime += number;
      else if (position == kMinute) targetTime += int64_t(number) * 60;
      else if (position == kHour) targetTime += int64_t(number) * 3600;
      continue;
    }
    switch (position) {
      case kSecond:
        tm.tm_sec = int(number);
        // Out-of-range fields are clamped, and the status names the failing field; the last
        // failing field wins.
        if (number > 59) tm.tm_sec = 59, parseStatus = kCountdownBadSecond;
        break;
      case kMinute:
        tm.tm_min = int(number);
        if (number > 59) tm.tm_min = 59, parseStatus = kCountdownBadMinute;
        break;
      case kHour:
        tm.tm_hour = int(number);
        if (number > 23) tm.tm_hour = 23, parseStatus = kCountdownBadHour;
        break;
      case kDay: {
        // The day is clamped to 1..31; whether the month has that day is checked later by
        // IsValidBrokenDownTime.
        const long day = number < 1 ? 1 : (number > 31 ? 31 : number);
        tm.tm_mday = int(day);
        if (day != number) parseStatus = kCountdownBadDay;
        break;
      }
      case kMonth: {
        // The month token counts from 1 and tm_mon from 0, so token 13 becomes 11 with
        // kCountdownBadMonth.
        const long month = number - 1;
        const long clamped = month < 0 ? 0 : (month > 11 ? 11 : month);
        tm.tm_mon = int(clamped);
        if (clamped != month) parseStatus = kCountdownBadMonth;
        break;
      }
      case kYear:
        tm.tm_year = int(number - 1900);
        if (tm.tm_year < 0) parseStatus = kCountdownBadYear;
        // A target with a year is a single moment and never repeats.
        repeating = 0;
        break;
      // Positions above kYear (more than six tokens) or below kSecond are ignored.
      default:
        break;
    }
  }
  if (relative) return;

  // A day the month lacks, such as 31 in a 30-day month, would be rolled over by MkTime64; the
  // validity check turns that into -1 instead.
  targetTime = IsValidBrokenDownTime(tm) ? platform::MkTime64(tm) : -1;
  if (repeating == 1 && targetTime == -1) {
    // A repeating day that the current month lacks is tried in the next month, with December
    // wrapping to January of the next year. With five tokens the next year is tried, and MkTime64
    // normalizes what remains.
    if (n == 4) {
      if (++tm.tm_mon > 11) tm.tm_mon = 0, ++tm.tm_year;
      targetTime = IsValidBrokenDownTime(tm) ? platform::MkTime64(tm) : -1;
    } else if (n == 5) {
      ++tm.tm_year;
      targetTime = platform::MkTime64(tm);
    }
  }
  // A repeating target that already lies before reference is moved forward by exactly one step.
  if (repeating == 1 && times.reference != 0 && targetTime != -1 && targetTime < times.reference) {
    AdvanceOnePeriod(tm, n);
    targetTime = platform::MkTime64(tm);
  }
}

bool BuildTextSegments(std::u16string_view line, TextSegmentList& list, uint32_t& fieldFlags,
                       CountdownTimes times) {
  // The list is always cleared, but fieldFlags is only ORed into, so bits from earlier calls
  // remain.
  list.clear();
  if (line.empty()) return false;
  bool result = false;
  size_t pos = 0;
  size_t start = 0, close = 0;
  while (pos < line.size() && FindMarker(line, kFieldMarkerPrefix, pos, start, close)) {
    const std::u16string_view marker = line.substr(start, close + 1 - start);
    const size_t eq = marker.find(u'=');
    if (eq == std::u16string_view::npos) {
      // A marker without "=" becomes part of one literal together with the plain text before it.
      list.emplace_back(line.substr(pos, close + 1 - pos), kSegmentLiteral);
      pos = close + 1;
      continue;
    }
    if (pos < start) list.emplace_back(line.substr(pos, start - pos), kSegmentLiteral);
    const std::u16string_view body = marker.substr(kFieldMarkerPrefix.size(), marker.size() - kFieldMarkerPrefix.size() - 1);
    const std::u16string_view name = marker.substr(kFieldMarkerPrefix.size(), eq - kFieldMarkerPrefix.size());
    // "?$" names a text variable. body drops only the "?", so the segment splits "$name" from the
    // value after "=".
    if (name.size() >= 2 && name[0] == u'?' && name[1] == u'$') {
      list.emplace_back(body.substr(1), kSegmentTextVariable);
      fieldFlags |= kTextHasVariable;
      result = true;
    } else {
      const std::u16string_view value = marker.substr(eq + 1, marker.size() - eq - 2);
      if (name == u"CLOCK") {
        list.emplace_back(value, kSegmentClock, times);
        fieldFlags |= kTextHasTimeField;
        result = true;
      } else if (name == u"COUNTDOWN") {
        list.emplace_back(value, kSegmentCountdown, times);
        fieldFlags |= kTextHasTimeField;
        result = true;
      } else {
        // Any other named marker stays text, with its prefix swapped for kShortFieldMarkerPrefix.
        std::u16string literal(marker);
        ReplaceFieldMarkerPrefix(literal, kFieldMarkerPrefix, kShortFieldMarkerPrefix);
        list.emplace_back(literal, kSegmentLiteral);
      }
    }
    pos = close + 1;
  }
  // Text after the last marker, or a line with no marker at all, ends as one literal.
  if (pos < line.size()) list.emplace_back(line.substr(pos), kSegmentLiteral);
  return result;
}

std::u16string JoinSegments(const TextSegmentList& list, bool* hasVariables) {
  std::u16string out;
  bool variables = false;
  for (const TextSegment& s : list) {
    // Clocks and countdowns give back their format text, not a computed time; variables give their
    // value.
    if (s.kind < kSegmentTextVariable) {
      out += s.text;
    } else {
      out += s.value;
      variables = true;
    }
  }
  if (hasVariables) *hasVariables = variables;
  return out;
}

bool ReplaceFieldMarkerPrefix(std::u16string& s, std::u16string_view from, std::u16string_view to) {
  // An empty prefix would match at every position, so it is rejected.
  if (from.empty()) return false;
  bool result = false;
  size_t pos = 0;
  size_t start = 0, close = 0;
  while (pos < s.size() && FindMarker(s, from, pos, start, close)) {
    const std::u16string oldMarker = s.substr(start, close + 1 - start);
    const size_t eq = oldMarker.find(u'=', from.size());
    if (eq == std::u16string::npos) {
      pos = close + 1;
      continue;
    }
    const std::u16string_view name = std::u16string_view(oldMarker).substr(from.size(), eq - from.size());
    // A name that itself holds the prefix means another marker starts inside it. Resuming one past
    // start lets that inner marker be found.
    if (name.find(from) != std::u16string_view::npos) {
      pos = start + 1;
      continue;
    }
    std::u16string newMarker(to);
    newMarker += oldMarker.substr(from.size());
    // Every copy of the same marker in the line becomes the new form.
    for (size_t at = s.find(oldMarker); at != std::u16string::npos; at = s.find(oldMarker, at + newMarker.size()))
      s.replace(at, oldMarker.size(), newMarker);
    pos = start + newMarker.size();
    result = true;
  }
  return result;
}

bool IsValidBrokenDownTime(const std::tm& tm) {
  std::tm copy = tm;
  // MkTime64 normalizes copy, so comparing the fields shows whether any of them rolled over. The
  // year is not compared.
  if (platform::MkTime64(copy) == -1) return false;
  return copy.tm_mon == tm.tm_mon && copy.tm_mday == tm.tm_mday && copy.tm_hour == tm.tm_hour &&
         copy.tm_min == tm.tm_min && copy.tm_sec == tm.tm_sec;
}

std::u16string FormatEndOfYear(int64_t t) {
  std::tm tm{};
  // A time that LocalTime64 cannot convert throws E_INVALIDARG. The result has six tokens whose
  // first exceeds 31, so ParseCountdown reads it year first.
  if (!platform::LocalTime64(t, tm)) ThrowHr(E_INVALIDARG);
  return platform::ToU16(static_cast<long long>(tm.tm_year) + 1900) + u"/12/31 23:59:59";
}

}  // namespace scene_model
