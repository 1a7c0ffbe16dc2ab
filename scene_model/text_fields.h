// Inline fields of a text line: clocks, countdowns and template variables.
// A field lives inside a line as a marker "<PREFIX" name "=" value ">"; while a
// text is used each line is split into TextSegment records. Everything here is
// pure text and time arithmetic; the record that stores the lines is CdxDataText.
#pragma once

#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>
#include <vector>

namespace scene_model {

// The stored marker prefix and the short form shown while editing.
inline constexpr std::u16string_view kFieldMarkerPrefix = u"<15200B02-4170-4CB2-B25F-AA5642F1481C:";
inline constexpr std::u16string_view kShortFieldMarkerPrefix = u"<!";

// Field flags of a text: which kinds of fields its lines hold.
inline constexpr uint32_t kTextHasTimeField = 0x1;
inline constexpr uint32_t kTextHasVariable = 0x2;

// Segment kinds.
inline constexpr uint32_t kSegmentLiteral = 0;
inline constexpr uint32_t kSegmentClock = 1;
inline constexpr uint32_t kSegmentCountdown = 2;
inline constexpr uint32_t kSegmentTextVariable = 0x1000000;
inline constexpr uint32_t kSegmentVariableCountdownFlag = 0x3000000;
inline constexpr uint32_t kSegmentVariableCountdown = kSegmentCountdown + kSegmentVariableCountdownFlag;
inline constexpr uint32_t kSegmentPictureVariable = 0x10000000;
inline constexpr uint32_t kSegmentFolderVariable = 0x20000000;

// Parse status of a countdown target.
inline constexpr uint32_t kCountdownValid = 0;
inline constexpr uint32_t kCountdownNotNumeric = 2;
inline constexpr uint32_t kCountdownSingleNumber = 3;
inline constexpr uint32_t kCountdownBadYear = 0x20000;
inline constexpr uint32_t kCountdownBadMonth = 0x20001;
inline constexpr uint32_t kCountdownBadDay = 0x20002;
inline constexpr uint32_t kCountdownBadHour = 0x20003;
inline constexpr uint32_t kCountdownBadMinute = 0x20004;
inline constexpr uint32_t kCountdownBadSecond = 0x20005;

inline constexpr std::u16string_view kDefaultClockFormat = u"%c";
inline constexpr std::u16string_view kDefaultCountdownFormat = u"%D:%H:%M:%S";

// The time a countdown is measured from. `now` 0 means "ask the clock"; the
// reference time (the player's display conditions) moves a repeating target
// that lies before it forward by one period; 0 means none.
struct CountdownTimes {
  int64_t now = 0;
  int64_t reference = 0;
};

struct TextSegment {
  TextSegment(std::u16string_view text, uint32_t kind, CountdownTimes times = {});

  // When the countdown target starts with "?@" the segment becomes a variable
  // countdown named by the rest; `target` is replaced by the variable's target.
  void ParseVariableCountdown(std::u16string& target, int64_t now);

  uint32_t kind = 0;
  std::u16string text;   // literal text, clock format or countdown format
  std::u16string name;   // variable name ("$..." or "@..."), else empty
  int64_t lastFormatTime = -1;
  std::u16string value;  // variable value or variable countdown target
  int64_t targetTime = 0;
  uint16_t pictureSourceKind = 0;
  uint32_t parseStatus = 0;
  uint8_t repeating = 0;

  bool operator==(const TextSegment&) const = default;

 private:
  void ParseCountdown(std::u16string_view target, CountdownTimes times);
};

using TextSegmentList = std::vector<TextSegment>;

// Splits `line` into segments (the list is emptied first). Field flags found are
// OR-ed into `fieldFlags`. True when the line holds a clock, countdown or variable.
bool BuildTextSegments(std::u16string_view line, TextSegmentList& list, uint32_t& fieldFlags,
                       CountdownTimes times = {});

// Concatenates the shown form of segments: literal, clock and countdown texts,
// variable values. `hasVariables` tells whether any variable segment was seen.
std::u16string JoinSegments(const TextSegmentList& list, bool* hasVariables);

// Rewrites every marker "from" name "=" value ">" into "to" name "=" value ">".
// True when anything was rewritten.
bool ReplaceFieldMarkerPrefix(std::u16string& s, std::u16string_view from, std::u16string_view to);

// True when the broken-down local time names a time that exists, as the C
// runtime's 64-bit mktime sees it (the year itself is not compared).
bool IsValidBrokenDownTime(const std::tm& tm);

// "YYYY/12/31 23:59:59" of the local year of t; throws E_INVALIDARG when t has no
// local time.
std::u16string FormatEndOfYear(int64_t t);

}  // namespace scene_model
