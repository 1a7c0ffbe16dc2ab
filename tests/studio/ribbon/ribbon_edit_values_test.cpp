/*
 * Tests the ribbon's edit helpers: reading typed "a < b" text into a minimum, a maximum and a
 * flag; finding tick steps and snapping ranges to them; converting between stored values and the
 * percents or degrees shown to the user; normalising typed minutes and seconds; keying combo
 * items; and planning the rectangles and colours of a material swatch row.
 */
#include <string>

#include <gtest/gtest.h>

#include "scene_model/object_record.h"
#include "scene_model/record_stream.h"
#include "studio/shell/ribbon/combo_item_map.h"
#include "studio/shell/ribbon/material_swatch.h"
#include "studio/shell/ribbon/ribbon_edit_values.h"

using namespace studio::ribbon;

TEST(RangeText, ReadsOneValueOrARange) {
  struct Case {
    const char* text;
    uint16_t type;
    float minimum;
    float maximum;
    uint8_t flag;  // starts at 7; a range clears it
  };
  // A single value leaves the flag at 7, and any range clears it to 0. A reversed range keeps the
  // first value for both ends. Unreadable or empty text reads 0. Unsigned reading truncates 3.9
  // and 9.9, and 1e60 clamps to the largest float.
  const Case cases[] = {
      {"5", kValueTypeFloat, 5, 5, 7},
      {"2 < 8", kValueTypeFloat, 2, 8, 0},
      {"8 < 2", kValueTypeFloat, 8, 8, 0},
      {"1<=3", kValueTypeFloat, 1, 3, 0},
      {"-2<-1", kValueTypeFloat, -2, -1, 0},
      {"  2.5 <  7.25", kValueTypeFloat, 2.5f, 7.25f, 0},
      {"abc", kValueTypeFloat, 0, 0, 7},
      {"", kValueTypeFloat, 0, 0, 7},
      {"3.9 < 9.9", kValueTypeUnsigned, 3, 9, 0},
      {"1e60", kValueTypeFloat, 3.40282347e38f, 3.40282347e38f, 7},
  };
  for (const Case& c : cases) {
    // Starting at −100 shows that unreadable text writes 0 rather than leaving the outputs alone.
    float minimum = -100;
    float maximum = -100;
    uint8_t flag = 7;
    EXPECT_EQ(ParseRangeText(c.text, minimum, flag, c.type, maximum), S_OK) << c.text;
    EXPECT_FLOAT_EQ(minimum, c.minimum) << c.text;
    EXPECT_FLOAT_EQ(maximum, c.maximum) << c.text;
    EXPECT_EQ(flag, c.flag) << c.text;
  }
  float minimum = 1, maximum = 1;
  uint8_t flag = 0;
  // A null text is the only failure here; unreadable text still returns S_OK.
  EXPECT_EQ(ParseRangeText(nullptr, minimum, flag, kValueTypeFloat, maximum), E_POINTER);
  // Another value type reads nothing.
  minimum = 4;
  maximum = 9;
  // Type 8 succeeds but leaves both outputs untouched.
  EXPECT_EQ(ParseRangeText("1 < 2", minimum, flag, 8, maximum), S_OK);
  EXPECT_EQ(minimum, 4);
  EXPECT_EQ(maximum, 9);
}

TEST(RangeText, TickStepsAndSnapping) {
  struct Case {
    float minimum, maximum;
    int64_t first, step;
    float snappedMin, snappedMax;
  };
  const Case cases[] = {
      {2.5f, 22.5f, 2, 2, 2, 22},
      {5, 5, 5, 0, 5, 5},
      {0, 9, 0, 0, 0, 0},
      {-3.7f, 10, -3, 1, 0, 7},  // unsigned reading: below 0 is 0
  };
  for (const Case& c : cases) {
    const TickStep ticks = GetRangeTickStep(c.minimum, c.maximum);
    EXPECT_EQ(ticks.firstTick, c.first) << c.minimum;
    EXPECT_EQ(ticks.step, c.step) << c.minimum;
    FloatRange range{1, c.minimum, c.maximum};
    SnapRangeToTicks(range);
    EXPECT_EQ(range.minimum, c.snappedMin) << c.minimum;
    EXPECT_EQ(range.maximum, c.snappedMax) << c.minimum;
    // Snapping changes only the two ends and leaves the flag as it was.
    EXPECT_EQ(range.flag, 1);
  }
}

TEST(RangeEdit, ShowsAndReadsPercentsAndDegrees) {
  RangeEditValue percent(kRangeKindPercent);
  // Percent values are stored as fractions, so 0.5 shows as "50"; angles are stored in radians, so
  // 1.5707964 shows as 90.
  EXPECT_EQ(percent.SetRange(0.5f, 0.5f), "50");
  EXPECT_EQ(percent.SetRange(0.125f, 0.75f), "12.5 < 75");
  RangeEditValue angle(kRangeKindAngle);
  EXPECT_EQ(angle.SetRange(0, 1.5707964f), "0 < 90");
  float maximum = 0, minimum = 0;
  // The arguments are in (maximum, minimum) order and receive the shown degrees, not radians.
  angle.GetValues(maximum, minimum);
  EXPECT_FLOAT_EQ(maximum, 90);
  EXPECT_EQ(angle.GetRange("45", minimum, maximum), S_OK);
  // A single typed value sets both ends: "45" becomes π/4 ≈ 0.785398 radians.
  EXPECT_NEAR(minimum, 0.785398f, 1e-5);
  EXPECT_NEAR(maximum, 0.785398f, 1e-5);
  EXPECT_EQ(percent.GetRange("10 < 30", minimum, maximum), S_OK);
  EXPECT_FLOAT_EQ(minimum, 0.1f);
  EXPECT_FLOAT_EQ(maximum, 0.3f);
  RangeEditValue plain(0);
  EXPECT_EQ(plain.SetRange(1.5f, 1.5f), "1.5");
  EXPECT_EQ(plain.GetRange("no number", minimum, maximum), S_OK);
  // With no unit conversion, unreadable text reads as 0 and still returns S_OK.
  EXPECT_EQ(minimum, 0);
}

TEST(TimeEdit, ReadsMinutesAndSeconds) {
  struct Case {
    const char* typed;
    const char* shown;
    uint32_t seconds;
  };
  const Case cases[] = {
      {"2:30", "2:30", 150}, {"90", "1:30", 90},   {"0:00", "0:01", 1},       {"1:75", "1:60", 120},
      {"0", "0:01", 1},      {"59", "0:59", 59},   {"abc", "0:01", 1},        {"-1:-5", "0:01", 1},
      {"3:5", "3:05", 185},  {"99999:00", "65535:00", 65535u * 60}, {" 2:30 ", "2:30", 150},
      {"1200:00", "1200:00", 72000}, {"0:05", "0:05", 5},
  };
  for (const Case& c : cases) {
    TimeEditValue time;
    EXPECT_EQ(time.ReadSeconds(c.typed), c.shown) << c.typed;
    EXPECT_EQ(time.seconds(), c.seconds) << c.typed;
  }
  TimeEditValue time;
  // Unlike typed text, SetTime caps the seconds at 59: 3 × 60 + 59 = 239.
  EXPECT_EQ(time.SetTime(3, 75), "3:59");
  EXPECT_EQ(time.seconds(), 239u);
}

TEST(ComboItems, KeysAdvanceAndCallerDataIsFoundInKeyOrder) {
  ComboItemMap map;
  // Keys count up from 0 in the order of adding, even for repeated caller data. The second
  // argument is the item's image.
  EXPECT_EQ(map.Add(640), 0u);
  EXPECT_EQ(map.Add(1280, 3), 1u);
  EXPECT_EQ(map.Add(640), 2u);
  // Caller data shared by keys 0 and 2 finds the lower key.
  EXPECT_EQ(map.KeyOfCallerData(640), 0u);
  EXPECT_EQ(map.KeyOfCallerData(7), std::nullopt);
  ASSERT_NE(map.Find(1), nullptr);
  EXPECT_EQ(map.Find(1)->image, 3);
  EXPECT_EQ(map.Find(9), nullptr);
}

TEST(MaterialSwatch, PlansEdgesFillsMarksAndLabel) {
  constexpr uint32_t kCube = 0x10000000;
  CdxDataObject object(kCube);
  const SwatchRect row{10, 20, 200, 18};

  // Own material: an edge, the colour inside, no marks on a plain material.
  ASSERT_EQ(object.SetMaterialColors(kOwnMaterialKey, 0, 0xFF123456, 0xFF00FF00, 0), S_OK);
  SwatchPlan plan = PlanMaterialSwatch(&object, row, kOwnMaterialKey, true);
  ASSERT_EQ(plan.steps.size(), 2u);
  // The raised edge is a 24 by 18 card at the row origin. The fill is inset one pixel on each side
  // (22 by 16) and takes the colour without its alpha byte.
  EXPECT_EQ(plan.steps[0], (SwatchStep{SwatchStep::Kind::RaisedEdge, {10, 20, 24, 18}, 0}));
  EXPECT_EQ(plan.steps[1], (SwatchStep{SwatchStep::Kind::Fill, {11, 21, 22, 16}, 0x123456}));
  EXPECT_EQ(plan.marks, "");
  // With the last argument true, the label starts at 10 + 24 + 4 = 38; with false it is left
  // unset.
  EXPECT_EQ(plan.labelX, 38);

  // A gradient shows both colours side by side; a file picture and reflection mark it.
  ASSERT_EQ(object.SetMaterialColors(kOwnMaterialKey, 1, 0xFF123456, 0xFF00FF00, 0), S_OK);
  const std::u16string path = u"/tmp/p.png";
  ASSERT_EQ(object.SetMaterialPicture(kOwnMaterialKey, &path, KindBit(SourceKind::File)), S_OK);
  ASSERT_EQ(object.SetMaterialReflectivity(kOwnMaterialKey, 25), S_OK);
  plan = PlanMaterialSwatch(&object, row, kOwnMaterialKey, false);
  ASSERT_EQ(plan.steps.size(), 4u);
  // A gradient splits the inner 22 pixels into two 11-wide halves, the first colour on the left.
  EXPECT_EQ(plan.steps[2], (SwatchStep{SwatchStep::Kind::Fill, {11, 21, 11, 16}, 0x123456}));
  EXPECT_EQ(plan.steps[3], (SwatchStep{SwatchStep::Kind::Fill, {22, 21, 11, 16}, 0x00FF00}));
  EXPECT_EQ(plan.marks, "P\u00F7");
  EXPECT_FALSE(plan.labelX.has_value());

  // A subset without its own material draws nothing but the label.
  plan = PlanMaterialSwatch(&object, row, 3, true);
  EXPECT_TRUE(plan.steps.empty());
  EXPECT_EQ(plan.labelX, 38);
  ASSERT_EQ(object.EnsureMaterial(3), S_OK);
  EXPECT_EQ(PlanMaterialSwatch(&object, row, 3, true).steps.size(), 2u);

  // Several subsets: three red cards; "Select Multiple...": three bare cards.
  plan = PlanMaterialSwatch(&object, row, kSwatchSeveralSubsets, true);
  ASSERT_EQ(plan.steps.size(), 6u);
  // The first card is drawn offset by 4 pixels, and the last step is the edge at the row origin,
  // so the front card is drawn last.
  EXPECT_EQ(plan.steps[0], (SwatchStep{SwatchStep::Kind::Fill, {14, 24, 24, 18}, 0x9B0000}));
  EXPECT_EQ(plan.steps[5], (SwatchStep{SwatchStep::Kind::RaisedEdge, {10, 20, 24, 18}, 0}));
  plan = PlanMaterialSwatch(&object, row, kSwatchSelectMultiple, true);
  ASSERT_EQ(plan.steps.size(), 3u);
  EXPECT_EQ(plan.steps[2].rect, (SwatchRect{10, 20, 24, 18}));

  // No object, or an item that is no subset: only the label.
  EXPECT_TRUE(PlanMaterialSwatch(nullptr, row, kOwnMaterialKey, true).steps.empty());
  // An unknown item key or a null object plans no drawing steps.
  EXPECT_TRUE(PlanMaterialSwatch(&object, row, 0x10000, true).steps.empty());
}
