/*
 * Checks how ViewLayout places the screen rectangle and its rulers in the client area, the ruler
 * marks computed from that layout, how client points map to fractions of the screen, and the floor
 * on the picture budget setting. Each layout test sets metrics, ruler visibility and client size
 * before ComputeScreenRect, and the other queries read what it computed.
 */
#include <gtest/gtest.h>

#include "studio/document/view/picture_cache.h"
#include "studio/document/view/view_layout.h"

namespace studio::document {
namespace {

// The expected rectangles reserve these 36 pixels: with no document the screen spans 40 to 796
// across, which is a 4-pixel margin plus the ruler.
constexpr RulerMetrics kMetrics{30, 13};  // ruler thickness 36

struct ScreenCase {
  const char* what;
  int32_t clientW, clientH;
  bool ruler;
  std::optional<ScreenShapeSize> shape;
  bool valid;
  IntRect screen;
  // The lesser of the screen's sides, for example 429 for the wide shape's 756 x 429 rectangle.
  int32_t smaller;
};

TEST(ViewLayoutTest, ScreenRectangleKeepsTheShapeInsideTheMargins) {
  const ScreenCase cases[] = {
      // Wider shape than the room: full width, centred vertically, 4 pixels taller.
      {"wide shape", 800, 600, true, ScreenShapeSize{1920, 1080}, true, {40, 67, 796, 496}, 429},
      // Taller shape: full height, centred in the room right of the ruler.
      {"tall shape", 800, 600, true, ScreenShapeSize{900, 1600}, true, {262, 4, 574, 560}, 312},
      {"ruler off", 800, 600, false, ScreenShapeSize{1920, 1080}, true, {4, 75, 796, 524}, 449},
      {"no document", 800, 600, true, std::nullopt, true, {40, 4, 796, 560}, 556},
      {"too small for margins and ruler", 50, 40, true, ScreenShapeSize{1920, 1080}, false, {40, 4, 46, 4}, 0},
  };
  for (const ScreenCase& c : cases) {
    SCOPED_TRACE(c.what);
    ViewLayout layout;
    layout.SetRulerMetrics(kMetrics);
    layout.SetRulerShown(c.ruler);
    layout.SetClientSize(c.clientW, c.clientH);
    layout.ComputeScreenRect(c.shape);
    EXPECT_EQ(layout.Valid(), c.valid);
    EXPECT_EQ(layout.Screen(), c.screen);
    EXPECT_EQ(layout.SmallerSide(), c.smaller);
  }
}

TEST(ViewLayoutTest, RulersLieBelowAndLeftOfTheScreenAndTurningThemOffGivesTheRoomBack) {
  ViewLayout layout;
  layout.SetRulerMetrics(kMetrics);
  layout.SetClientSize(800, 600);
  layout.ComputeScreenRect(ScreenShapeSize{900, 1600});
  // Both rulers sit 2 pixels off the screen (562 below its bottom at 560, and 260 before its left
  // edge at 262), and each spans the screen along its length.
  EXPECT_EQ(layout.HorizontalRuler(), (IntRect{262, 562, 574, 598}));
  EXPECT_EQ(layout.VerticalRuler(), (IntRect{224, 4, 260, 560}));
  const int32_t withRuler = layout.Screen().Height();
  layout.SetRulerShown(false);
  // Changing the setting needs a recompute, and the height then grows by exactly the thickness
  // because this tall shape is limited by height.
  layout.ComputeScreenRect(ScreenShapeSize{900, 1600});
  EXPECT_EQ(layout.Screen().Height() - withRuler, kMetrics.Thickness());
}

TEST(ViewLayoutTest, RulerMarksEveryFivePercentWithLabelsEveryTen) {
  ViewLayout layout;
  layout.SetRulerMetrics(kMetrics);
  layout.SetClientSize(800, 600);
  layout.ComputeScreenRect(ScreenShapeSize{1920, 1080});  // horizontal ruler (40, 498, 796, 534)
  const RulerMarks marks = ComputeRulerMarks(layout);
  // These counts fit 21 ticks (0 to 100 by 5) and 11 labels on each of the two rulers.
  ASSERT_EQ(marks.ticks.size(), 42u);
  ASSERT_EQ(marks.labels.size(), 22u);
  // 50 % of f = 755 pixels; majors are 4 pixels long, minors 2.
  EXPECT_EQ(marks.ticks[10].x0, 417);
  EXPECT_EQ(marks.ticks[10].y1 - marks.ticks[10].y0, 4);
  EXPECT_EQ(marks.ticks[1].y1 - marks.ticks[1].y0, 2);
  // The label 100 is right-aligned and moved in so it stays under the ruler.
  const RulerLabel& last = marks.labels[10];
  EXPECT_EQ(last.value, 100);
  EXPECT_EQ(last.horizontal, RulerLabel::Align::Right);
  EXPECT_FLOAT_EQ(last.box.left, 795 - 15 - 2 + (3 - 15));
  // Vertical labels count upward: 0 at the bottom.
  const RulerLabel& zero = marks.labels[11];
  EXPECT_EQ(zero.value, 0);
  EXPECT_FLOAT_EQ(zero.box.top + zero.box.height / 2, float(layout.Screen().bottom));
  layout.SetRulerShown(false);
  layout.ComputeScreenRect(ScreenShapeSize{1920, 1080});
  EXPECT_TRUE(ComputeRulerMarks(layout).ticks.empty());
}

TEST(ViewLayoutTest, PointsBecomeFractionsFromTheLeftAndFromTheBottom) {
  ViewLayout layout;
  layout.SetRulerShown(false);
  layout.SetClientSize(1000, 548);
  layout.ComputeScreenRect(ScreenShapeSize{1920, 1080});  // (20, 4, 980, 544)
  ASSERT_EQ(layout.Screen(), (IntRect{20, 4, 980, 544}));
  const PointF a = layout.PointToViewFraction(20, 544);
  EXPECT_FLOAT_EQ(a.x, 0);
  EXPECT_FLOAT_EQ(a.y, 0);
  // x = (500 − 20) / 960 = 0.5, and y = (544 − 139) / 540 = 0.75, measured up from the bottom
  // edge.
  const PointF b = layout.PointToViewFraction(500, 139);
  EXPECT_FLOAT_EQ(b.x, 0.5f);
  EXPECT_FLOAT_EQ(b.y, 0.75f);
}

TEST(ViewLayoutTest, PictureBudgetSettingHasAFloor) {
  // An unset value gives 1048576, stored values below 16384 (zero included) are raised to 16384,
  // and larger ones pass through unchanged.
  const std::pair<std::optional<uint32_t>, uint32_t> cases[] = {
      {std::nullopt, 1048576}, {0u, 16384}, {100u, 16384}, {16384u, 16384}, {16385u, 16385}, {4000000u, 4000000},
  };
  for (const auto& [stored, budget] : cases) EXPECT_EQ(PictureBudgetFromSetting(stored), budget);
}

}  // namespace
}  // namespace studio::document
