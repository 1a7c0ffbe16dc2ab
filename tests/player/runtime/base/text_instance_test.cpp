// Line building from the frame clock with an injected clock (TZ=UTC): time
// spans, countdowns before and after their target, bad formats, clocks with
// the '#' forms, and formatting at most once per wall-clock second.
#include <gtest/gtest.h>

#include "platform/core/clock.h"
#include "platform/core/text.h"
#include "player/runtime/base/frame_clock.h"
#include "player/runtime/base/text_instance.h"

using namespace player::runtime;
using namespace scene_model;

namespace {

using platform::Utf16ToUtf8;

// FormatTimeSpan stops at the first bad directive, returns false and keeps what it built so far
// ("a%Yb" gives "a", a lone trailing % gives "x"). %D is not bounded (1234 days) and %H stays
// within a day (86399 gives 23:59:59). 90061 is 1 day plus 3661 s, hence 1:01:01:01. %# drops the
// leading zero, but is refused with %D.
TEST(FormatTimeSpan, Conversions) {
  struct Case {
    const char16_t* format;
    int64_t seconds;
    const char* expected;
    bool ok;
  } cases[] = {
      {u"%D:%H:%M:%S", 90061, "1:01:01:01", true},
      {u"%D:%H:%M:%S", 0, "0:00:00:00", true},
      {u"%D days", 86400 * 1234, "1234 days", true},
      {u"%#H h", 3 * 3600, "3 h", true},
      {u"%#H:%#M:%#S", 3600 + 5 * 60 + 7, "1:5:7", true},
      {u"%H:%M:%S", 86399, "23:59:59", true},
      {u"100%%", 0, "100%", true},
      {u"a%Yb", 10, "a", false},
      {u"x%", 10, "x", false},
      {u"%#D", 10, "", false},
  };
  for (const Case& c : cases) {
    std::u16string out;
    EXPECT_EQ(FormatTimeSpan(c.format, c.seconds, out), c.ok) << Utf16ToUtf8(c.format);
    EXPECT_EQ(Utf16ToUtf8(out), c.expected) << Utf16ToUtf8(c.format);
  }
}

// Time comes from a manual clock, and the frame clock is reset with its wall-clock reading
// switched on. TearDown restores the real clock and frees instances, so no test sees another's
// time or cache.
class LineBuilding : public ::testing::Test {
 protected:
  static constexpr int64_t kNow = 1700000000;  // 2023-11-14 22:13:20 UTC, a Tuesday
  void SetUp() override {
    platform::SetClockForTesting(&clock_);
    TheFrameClock() = FrameClock{};
    TheFrameClock().wallClockNeeded = true;
    SetFrameClock(0.0f);
  }
  void TearDown() override {
    platform::SetClockForTesting(nullptr);
    ReleaseAllTextInstances();
    TheFrameClock() = FrameClock{};
  }
  CdxTextInstance* Make(const std::u16string& title, const std::u16string& body, const std::u16string& footer) {
    CdxDataText text;
    text.SetLines(&title, &body, &footer);
    CdxTextInstance* instance = nullptr;
    EXPECT_EQ(CreateTextInstance(&instance, &text), S_OK);
    return instance;
  }
  // The target is written as local time yyyy/mm/dd hh:mm:ss. Under TZ=UTC this equals the UTC time
  // of kNow plus the offset. An optional "=format" follows, and '>' closes the field.
  static std::u16string Countdown(int64_t target, const char16_t* format = nullptr) {
    std::tm tm{};
    platform::LocalTime64(target, tm);
    char buf[64];
    std::snprintf(buf, sizeof buf, "%04d/%02d/%02d %02d:%02d:%02d", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday,
                  tm.tm_hour, tm.tm_min, tm.tm_sec);
    std::u16string field = std::u16string(kFieldMarkerPrefix) + u"COUNTDOWN=" + platform::Utf8ToUtf16(buf);
    if (format) field += std::u16string(u"=") + format;
    return field + u">";
  }
  platform::ManualClock clock_{kNow};
};

// 90061 s ahead shows 1:01:01:01. Once the clock is one second past the target, the span is shown
// negative with a minus sign. SetFrameClock is needed for the instance to read the new second.
TEST_F(LineBuilding, CountdownBeforeAndAfterItsTarget) {
  CdxTextInstance* t = Make(u"T", u"left " + Countdown(kNow + 90061), u"F");
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(Utf16ToUtf8(t->GetBodyText()), "left 1:01:01:01");
  clock_.Set(kNow + 90062);
  SetFrameClock(1.0f);
  EXPECT_EQ(Utf16ToUtf8(t->GetBodyText()), "left -0:00:00:01");
}

// The title's custom "%#H" form gives "3 h". The body's "%Y" is refused, so its line ends at the
// field and " after" is lost.
TEST_F(LineBuilding, CustomAndBadCountdownFormats) {
  CdxTextInstance* t = Make(u"a " + Countdown(kNow + 3 * 3600, u"%#H h") + u" b",
                            u"before " + Countdown(kNow + 60, u"%Y") + u" after", u"");
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(Utf16ToUtf8(t->GetTitleText()), "a 3 h b");
  // The line ends at the bad field, in every frame of the second alike.
  EXPECT_EQ(Utf16ToUtf8(t->GetBodyText()), "before ");
  EXPECT_EQ(Utf16ToUtf8(t->GetBodyText()), "before ");
}

// With no field, the getters return the stored lines and no display copies are built.
TEST_F(LineBuilding, TextWithoutFieldsReturnsTheStoredLines) {
  CdxTextInstance* t = Make(u"Title", u"Body", u"Footer");
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(Utf16ToUtf8(t->GetTitleText()), "Title");
  EXPECT_EQ(Utf16ToUtf8(t->GetBodyText()), "Body");
  EXPECT_EQ(Utf16ToUtf8(t->GetFooterText()), "Footer");
  EXPECT_TRUE(t->titleDisplay.empty() && t->bodyDisplay.empty() && t->footerDisplay.empty());
}

// A clock in one line rebuilds all three, which is why titleDisplay is filled too.
TEST_F(LineBuilding, ClockInTheFooterRebuildsEveryLineOncePerSecond) {
  const std::u16string clockField = std::u16string(kFieldMarkerPrefix) + u"CLOCK=%H:%M:%S>";
  CdxTextInstance* t = Make(u"Title", u"Body", u"at " + clockField);
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(Utf16ToUtf8(t->GetFooterText()), "at 22:13:20");
  EXPECT_EQ(Utf16ToUtf8(t->GetTitleText()), "Title");
  EXPECT_EQ(Utf16ToUtf8(t->titleDisplay), "Title");
  // Within the same second the stored value is reused, not re-formatted.
  t->segments[2].back().text = u"%S";
  EXPECT_EQ(Utf16ToUtf8(t->GetFooterText()), "at 22:13:20");
  // Both the wall clock and the frame must advance before the edited "%S" segment is formatted,
  // giving 20 + 1 = 21.
  clock_.Set(kNow + 1);
  SetFrameClock(0.5f);
  EXPECT_EQ(Utf16ToUtf8(t->GetFooterText()), "at 21");
}

TEST_F(LineBuilding, ClockFormsOfTheOtherRuntime) {
  struct Case {
    const char16_t* format;
    const char* expected;
  } cases[] = {{u"%#x", "Tuesday, November 14, 2023"}, {u"%#d.%#m.", "14.11."}, {u"%c", "11/14/23 22:13:20"}, {u"%x|%%c", "11/14/23|%c"},
               {u"%#c", "Tuesday, November 14, 2023, 22:13:20"}};
  for (const Case& c : cases) {
    const std::u16string field = std::u16string(kFieldMarkerPrefix) + u"CLOCK=" + c.format + u">";
    CdxTextInstance* t = Make(field, u"b", u"");
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(Utf16ToUtf8(t->GetTitleText()), c.expected) << Utf16ToUtf8(c.format);
  }
  // Longer than 127 units: empty, as a full buffer of the other runtime gives.
  const std::u16string longField = std::u16string(kFieldMarkerPrefix) + u"CLOCK=" + std::u16string(130, u'x') + u">";
  // The too-long field becomes empty, but the text around it is kept.
  CdxTextInstance* t = Make(u"[" + longField + u"]", u"b", u"");
  EXPECT_EQ(Utf16ToUtf8(t->GetTitleText()), "[]");
}

// The block is as wide as the widest line (30) and as high as the three added (1 + 2 + 4 = 7). A
// null text gives E_POINTER and nulls the out pointer.
TEST(TextInstance, BlockSizeAndMissingText) {
  CdxTextInstance t;
  t.titleWidth = 10, t.titleHeight = 1;
  t.bodyWidth = 30, t.bodyHeight = 2;
  t.footerWidth = 20, t.footerHeight = 4;
  t.UpdateBlockSize();
  EXPECT_EQ(t.blockWidth, 30.0f);
  EXPECT_EQ(t.blockHeight, 7.0f);
  CdxTextInstance* out = &t;
  EXPECT_EQ(CreateTextInstance(&out, nullptr), E_POINTER);
  EXPECT_EQ(out, nullptr);
}

}  // namespace
