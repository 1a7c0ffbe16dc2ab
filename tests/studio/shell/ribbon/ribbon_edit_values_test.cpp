/*
 * Checks three ribbon helpers without any window: how the movie-length edit turns typed text into
 * a clamped count of seconds and a shown minutes:seconds form, how the combo item map hands out
 * keys and finds records by them, and which drawing steps PlanMaterialSwatch lays out for a
 * material row. The swatch test reuses one object and changes its material between plans, so each
 * later plan depends on the setters called before it.
 */
#include <string>

#include <gtest/gtest.h>

#include "scene_model/object_record.h"
#include "scene_model/record_stream.h"
#include "studio/shell/ribbon/combo_item_map.h"
#include "studio/document/properties/material_swatch.h"
#include "studio/shell/ribbon/ribbon_edit_values.h"

using namespace scene_model;
using namespace studio::document;
using namespace studio::shell::ribbon;

TEST(TimeEdit, ReadsMinutesAndSeconds) {
  struct Case {
    const char* typed;
    const char* shown;
    uint32_t seconds;
  };
  // Each case gives the typed text, the text shown back and the seconds kept. Parts out of range
  // are clamped rather than rejected: 1:75 keeps 60 seconds, giving 120; minutes stop at 65535;
  // anything that reads as zero, or does not read at all, becomes one second.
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
  // Through SetTime the seconds stop at 59 instead, so 3:75 becomes 3*60+59 = 239.
  EXPECT_EQ(time.SetTime(3, 75), "3:59");
  EXPECT_EQ(time.seconds(), 239u);
}

TEST(ComboItems, KeysAdvanceAndRecordsAreFoundByKey) {
  ComboItemMap map;
  // Keys count up from 0 in the order of Add, and adding the same value again still takes a new
  // key.
  EXPECT_EQ(map.Add(640), 0u);
  EXPECT_EQ(map.Add(1280, 3), 1u);
  EXPECT_EQ(map.Add(640), 2u);
  ASSERT_NE(map.Find(1), nullptr);
  EXPECT_EQ(map.Find(1)->image, 3);
  EXPECT_EQ(map.Find(1)->callerData, 1280);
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
  // The edge takes the first 24 pixels of the row. The fill sits one pixel inside it (10+1, width
  // 24-2) and drops the colour's top byte, so 0xFF123456 gives 0x123456. The label starts at 38,
  // four pixels past the edge's right side at 34.
  EXPECT_EQ(plan.steps[0], (SwatchStep{SwatchStep::Kind::RaisedEdge, {10, 20, 24, 18}, 0}));
  EXPECT_EQ(plan.steps[1], (SwatchStep{SwatchStep::Kind::Fill, {11, 21, 22, 16}, 0x123456}));
  EXPECT_EQ(plan.marks, "");
  EXPECT_EQ(plan.labelX, 38);

  // A gradient shows both colours side by side; a file picture and reflection mark it.
  ASSERT_EQ(object.SetMaterialColors(kOwnMaterialKey, 1, 0xFF123456, 0xFF00FF00, 0), S_OK);
  const std::u16string path = u"/tmp/p.png";
  ASSERT_EQ(object.SetMaterialPicture(kOwnMaterialKey, &path, KindBit(SourceKind::File)), S_OK);
  ASSERT_EQ(object.SetMaterialReflectivity(kOwnMaterialKey, 25), S_OK);
  // The last argument decides whether a label position is planned at all.
  plan = PlanMaterialSwatch(&object, row, kOwnMaterialKey, false);
  ASSERT_EQ(plan.steps.size(), 4u);
  // A gradient splits the 22-pixel inside into two 11-pixel fills, at x 11 and x 22.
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
  // The stacked cards are planned back to front: the first card is offset 4 pixels down and right,
  // and the last step is the edge at the row's start.
  EXPECT_EQ(plan.steps[0], (SwatchStep{SwatchStep::Kind::Fill, {14, 24, 24, 18}, 0x9B0000}));
  EXPECT_EQ(plan.steps[5], (SwatchStep{SwatchStep::Kind::RaisedEdge, {10, 20, 24, 18}, 0}));
  plan = PlanMaterialSwatch(&object, row, kSwatchSelectMultiple, true);
  ASSERT_EQ(plan.steps.size(), 3u);
  EXPECT_EQ(plan.steps[2].rect, (SwatchRect{10, 20, 24, 18}));

  // No object, or an item that is no subset: only the label.
  EXPECT_TRUE(PlanMaterialSwatch(nullptr, row, kOwnMaterialKey, true).steps.empty());
  EXPECT_TRUE(PlanMaterialSwatch(&object, row, 0x10000, true).steps.empty());
}
