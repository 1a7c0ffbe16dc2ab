/*
 * Checks the value-name tables and the conversions between flag words and readable names: values
 * to comma-separated text, text back to value pairs, and every table row parsed back to its own
 * words. The fixture loads the fallback strings once, because results such as "None", "Unknown"
 * and "Album: " come from them. Tables end at a row whose name is null, which RowCount and the
 * round-trip loop both rely on.
 */
#include "scene_model/value_names.h"

#include <gtest/gtest.h>

#include "platform/core/text.h"
#include "scene_model/studio_texts.h"

using namespace scene_model;
using namespace value_names;

class ValueNames : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { LoadValueNameFallbacks(); }
};

TEST_F(ValueNames, FallbacksComeFromTheStringTable) {
  EXPECT_EQ(g_strNone, u"None");
  EXPECT_EQ(g_strUnknown, u"Unknown");
  EXPECT_EQ(g_strAlbumPrefix, u"Album: ");
  EXPECT_EQ(g_strEdit, u"Edit...");
}

// Rows of a table before its terminating row.
size_t RowCount(const ValueNameEntry* table) {
  // Counts rows up to the null-named terminator, which is not counted.
  size_t n = 0;
  while (table[n].name) ++n;
  return n;
}

TEST_F(ValueNames, TablesAreComplete) {
  // Fixed counts, so a row added to or removed from any table fails here.
  EXPECT_EQ(RowCount(kShapes), 139u);
  EXPECT_EQ(RowCount(kObjectFlags), 15u);
  EXPECT_EQ(RowCount(kMotion), 30u);
  EXPECT_EQ(RowCount(kTwist), 12u);
  EXPECT_EQ(RowCount(kOrbitRotate), 17u);
  EXPECT_EQ(RowCount(kColorEffect), 24u);
  EXPECT_EQ(RowCount(kIntroScroll), 8u);
  EXPECT_EQ(RowCount(kOutroScroll), 8u);
}

TEST_F(ValueNames, ValuesToText) {
  struct Case {
    const char* what;
    std::u16string text;
    bool ok;
    std::u16string expected;
    bool expectedOk;
  };
  std::u16string t;
  std::vector<Case> cases;
  // Each case copies t when it is added, since every conversion below writes into the same t.
  auto add = [&](const char* what, bool ok, std::u16string expected, bool expectedOk = true) {
    cases.push_back({what, t, ok, std::move(expected), expectedOk});
  };
  bool ok;
  // 0x28 names two bits. A bit without a name, such as 0x80000 below, adds "Unknown" and still
  // returns true. The mask 0xF leaves only 0x8 of 0x10228028, hence "Main Layer" alone.
  ok = ObjectFlagsToText(0x28, 0xFFFFFFFF, t);
  add("flags 0x28", ok, u"Main Layer, Cull Back Faces (typical)");
  ok = ObjectFlagsToText(0x10028, 0xFFFFFFFF, t);
  add("flags 0x10028", ok, u"Main Layer, Cull Back Faces (typical), Inverse Normals");
  ok = ObjectFlagsToText(0x80028, 0xFFFFFFFF, t);
  add("flags 0x80028", ok, u"Main Layer, Cull Back Faces (typical), Unknown");
  ok = ObjectFlagsToText(0x10228028, 0xF, t);
  add("layer only", ok, u"Main Layer");
  ok = ObjectFlagsToText(0x50000000, 0xFFFFFFFF, t);
  add("others", ok, u"Hidden, 3D Text Fills Area");
  ok = ObjectFlagsToText(0, 0xFFFFFFFF, t);
  add("no flags", ok, u"None");
  ok = ShapeToText(0xF0000000, t);
  add("text shape", ok, u"Text");
  ok = ShapeToText(0xF0000041, t);
  add("symbol", ok, u"Text Symbol");
  // A shape with no name gives "Unknown" and false.
  ok = ShapeToText(2, t);
  add("no shape 2", ok, u"Unknown", false);
  ok = ShapeToText(0x1000070C, t);
  add("rounded extrusion", ok, u"Dodecagon (12) Rounded Extrusion");
  ok = ShapeToText(0x22D, t);
  add("segment", ok, u"Disc Segment 45\u00B0");
  ok = MotionCycleToText({}, {0, 0x30001}, {}, t);
  add("orbit and clock", ok, u"Orbit Z-axis (Start above), Rotate Z-axis by Hour");
  ok = MotionCycleToText({}, {}, {}, t);
  add("no cycle", ok, u"None");
  ok = ColorEffectToText({0x203, 0x100}, t);
  add("colour effect", ok, u"Slide Color, Throb Full Transparency, Scroll Y-axis");
  ok = ColorEffectToText({0, 0}, t);
  add("no colour effect", ok, u"None");
  ok = LightingToText({0x301, 0}, t);
  add("lighting", ok, u"Illuminate, Fade Half");
  // An unnamed bit gives "Unknown" in its place in the list, and the call still succeeds.
  ok = MotionEffectToText({0x40001, 0x4}, {0, 0x10}, {0x2, 0}, t);
  add("motion", ok, u"Accelerate Up, Accelerate Nearer, Slide Left, Unknown, Shrink X-axis");
  ok = MotionEffectToText({}, {}, {}, t);
  add("no motion", ok, u"None");
  ok = FillTypeToText(0x43, t);
  add("fill 0x43", ok, u"Unknown", false);
  ok = FillTypeToText(0x81, t);
  add("fill 0x81", ok, u"Spherical Gradient");
  // The bool chooses the intro name, which adds "to Bottom" to the outro name.
  ok = ScrollModeToText(0x10001, false, t);
  add("outro scroll", ok, u"Vertical Scroll Down");
  ok = ScrollModeToText(0x10001, true, t);
  add("intro scroll", ok, u"Vertical Scroll Down to Bottom");
  ok = PictureSourceToText(0x20, t);
  add("picture source", ok, u"Folder");
  ok = StorySourceToText(4, t);
  add("story source", ok, u"RSS");
  ok = AlignmentToText(3, t);
  add("alignment 3", ok, u"Unknown", false);
  for (const auto& c : cases) {
    // Compared as UTF-8, so a failure prints readable text.
    EXPECT_EQ(platform::Utf16ToUtf8(c.text), platform::Utf16ToUtf8(c.expected)) << c.what;
    EXPECT_EQ(c.ok, c.expectedOk) << c.what;
  }
}

TEST_F(ValueNames, TextToValues) {
  // Spaces around each name are trimmed, empty items such as ",," are skipped, names are
  // case-sensitive, and a text with no known name gives 0.
  EXPECT_EQ(TextToObjectFlags(u"Main Layer , Hidden"), 0x10000008u);
  EXPECT_EQ(TextToObjectFlags(u"Nonsense"), 0u);
  EXPECT_EQ(TextToMotionEffect(u"Slide Nearer, Accelerate Up,,"), (ValuePair{0x40000, 1}));
  EXPECT_EQ(TextToOrbit(u"Rotate Z-axis by Day"), (ValuePair{0, 0x50000}));
  EXPECT_EQ(TextToColorEffect(u"Scan Y-axis, Flicker Half Color"), (ValuePair{9, 0x200}));
  EXPECT_EQ(TextToFillType(u"Random Between RGBs"), 0x42);
  EXPECT_EQ(TextToFillType(u"random between rgbs"), 0);  // names are case-sensitive
  EXPECT_EQ(TextToTextureAddress(u"Mirror Once"), 3);

  ValuePair out{7, 7};
  // "None" sets the zero pair and returns true.
  EXPECT_TRUE(TextToValue(out, u"None", kObjectFlags, true));
  EXPECT_EQ(out, (ValuePair{0, 0}));
  EXPECT_FALSE(TextToValue(out, u"Hidden", kObjectFlags, true));  // bits parsing reports false
  EXPECT_EQ(out, (ValuePair{0x10000000, 0}));
  out = {5, 5};
  EXPECT_FALSE(TextToValue(out, u"Hidden ", kObjectFlags, false));  // exact: no trimming, out untouched
  EXPECT_EQ(out, (ValuePair{5, 5}));
}

TEST_F(ValueNames, EveryNameParsesBackToItsValue) {
  // A name shared by several rows (the outro scrolls) reads back as the first of them.
  for (const ValueNameEntry* table : {kShapes, kObjectFlags, kMotion, kTwist, kOscillate, kOrbitRotate, kBreathe,
                                      kFillType, kColorEffect, kLighting, kIntroScroll}) {
    // Each row's name, parsed exactly, must give that row's two words.
    for (const ValueNameEntry* row = table; row->name; ++row) {
      ValuePair out;
      ASSERT_TRUE(TextToValue(out, row->name, table, false)) << platform::Utf16ToUtf8(row->name);
      EXPECT_EQ(out, (ValuePair{row->word1, row->word2})) << platform::Utf16ToUtf8(row->name);
    }
  }
}
