/*
 * Checks what ShowObjectValues writes into each pane's slots for one CdxDataObject: range texts,
 * yes/no texts, colours, and which slots are shown or enabled. Show builds a TableSink for the
 * requested pane, which creates an item for every slot that pane builds, and then lets
 * ShowObjectValues fill it. Reading a slot the pane does not build throws from the sink. Each test
 * sets fields on object.values or calls the object's setters before calling Show, because Show
 * reads the object at that moment.
 */
#include <gtest/gtest.h>

#include "properties_fixture.h"
#include "scene_model/object_record.h"
#include "scene_model/studio_texts.h"
#include "scene_model/text_record.h"
#include "scene_model/value_names.h"
#include "studio/document/properties/object_values.h"

using namespace scene_model;
using namespace studio::document;

namespace {

class ObjectValues : public ::testing::Test {
 protected:
  // The fallbacks are loaded before each test; the intro effect check in the motion test expects a
  // non-empty name text.
  ObjectValues() : object(1) { LoadValueNameFallbacks(); }
  // subset defaults to 0xFFFF. In the colour tests that selects the base material, and in the
  // general pane it draws every subset.
  TableSink Show(uint32_t pane, uint16_t subset = 0xFFFF) {
    TableSink sink(pane);
    ShowObjectValues(object, {nullptr, nullptr, subset, 96}, sink);
    return sink;
  }
  CdxDataObject object;
};

TEST_F(ObjectValues, GeneralPaneForms) {
  object.values.baseQuantity = 2;
  object.values.quantityStep = 3;
  object.values.position[0] = ValueRange::Of(0.25f, 0.75f);
  object.values.orientation[2] = ValueRange::Of(0, 1.5707964f);
  const TableSink s = Show(150);
  // The expected quantity text matches base plus ten steps: 2 + 3 × 10 = 32.
  EXPECT_EQ(s[kSlotQuantity].text, u"2 < 32");
  // Stored fractions show as percentages, so 0.25 and 0.75 become 25 < 75.
  EXPECT_EQ(s[kSlotPositionX].text, u"25 < 75");
  // Orientation is stored in radians and shown in degrees: 1.5707964 rad reads 90.
  EXPECT_EQ(s[kSlotOrientationZ].text, u"0 < 90");
  EXPECT_EQ(s[kSlotVisible].text, u"Yes");
  EXPECT_TRUE(s[kSlotVisible].enabled);
  EXPECT_EQ(s[kSlotChildObject].text, u"No");
  const uint16_t total = object.mesh.GetSubsetCount();
  const std::string t = std::to_string(total);
  EXPECT_EQ(s[kSlotSubsetsTotal].text, std::u16string(t.begin(), t.end()));
  EXPECT_EQ(s[kSlotSubsetsDraw].text, s[kSlotSubsetsTotal].text);  // 0xFFFF draws all
  EXPECT_FALSE(s[kSlotText3D].shown);
}

TEST_F(ObjectValues, MotionPaneForms) {
  object.values.introDelay = ValueRange::Of(1, 2);
  object.values.outroSpeed = ValueRange::Of(3, 3);
  object.values.outroWithMainEffect = 1;
  object.values.motionOrientation[0] = ValueRange::Of(0, 3.14159274f);
  object.values.cycleCount = 4;
  const TableSink s = Show(315);
  EXPECT_EQ(s[kSlotIntroDelay].text, u"1 < 2");
  // Equal minimum and maximum collapse to one number.
  EXPECT_EQ(s[kSlotOutroSpeed].text, u"3");
  // Outro delay is never set here, so -1 is what the object holds by default.
  EXPECT_EQ(s[kSlotOutroDelay].text, u"-1");
  EXPECT_EQ(s[kSlotOutroMainEffect].text, u"Yes");
  EXPECT_EQ(s[kSlotIntroMainEffect].text, u"No");
  EXPECT_EQ(s[kSlotMotionOrientationX].text, u"0 < 180");
  EXPECT_EQ(s[kSlotCycleCount].text, u"4");
  EXPECT_FALSE(s[kSlotIntroEffect].text.empty());
}

TEST_F(ObjectValues, AChildObjectCannotBeHiddenAndHasNoOverlayGroup) {
  object.values.childId = 7;
  // A non-zero child id makes the object a child. Its visibility stays shown but is disabled, and
  // the overlay pane hides its overlay group.
  EXPECT_EQ(Show(150)[kSlotChildObject].text, u"Yes");
  EXPECT_FALSE(Show(150)[kSlotVisible].enabled);
  EXPECT_FALSE(Show(319)[kSlotOverlayGroup].shown);
}

TEST_F(ObjectValues, OverlayPartsFollowTheirLines) {
  CdxDataText text;
  const std::u16string title = u"Title", body, footer = u"Footer";
  text.SetLines(&title, &body, &footer);
  ASSERT_EQ(object.SetOverlayText(&text), S_OK);
  const TableSink s = Show(319);
  // With an overlay text set, the slot shows the embedded marker rather than any of the lines.
  EXPECT_EQ(s[kSlotOverlayText].text, g_strEmbedded);
  EXPECT_TRUE(s[kSlotOverlayGroup].shown);
  // Each text part owns kTextPartSlotStride slots. Part 1, the empty body line, is disabled in
  // every slot, while title and footer stay enabled.
  for (int i = 0; i < kTextPartSlotStride; ++i) {
    EXPECT_TRUE(s[TextPartSlot(kSlotTextAlignment + i, 0)].enabled) << i;
    EXPECT_FALSE(s[TextPartSlot(kSlotTextAlignment + i, 1)].enabled) << i;
    EXPECT_TRUE(s[TextPartSlot(kSlotTextAlignment + i, 2)].enabled) << i;
  }
  EXPECT_TRUE(s[kSlotOverlayIntroDelay].enabled);
}

TEST_F(ObjectValues, AMissingStoryAlbumShowsThePrefixAlone) {
  // An album id the object cannot resolve shows the prefix alone, yet the font slot of all three
  // parts stays enabled.
  object.values.overlayAlbumId = 5;
  const TableSink s = Show(319);
  EXPECT_EQ(s[kSlotOverlayText].text, g_strAlbumPrefix);
  for (uint32_t part = 0; part < 3; ++part) EXPECT_TRUE(s[TextPartSlot(kSlotTextFont, part)].enabled);
}

TEST_F(ObjectValues, NoOverlayDisablesEveryPart) {
  const TableSink s = Show(319);
  EXPECT_EQ(s[kSlotOverlayText].text, g_strNone);
  EXPECT_FALSE(s[kSlotOverlayPaddingX].enabled);
  EXPECT_FALSE(s[kSlotOverlayOutroEffect].enabled);
  EXPECT_FALSE(s[TextPartSlot(kSlotTextChild, 2)].enabled);
}

TEST_F(ObjectValues, MaterialEnablesFollowFillAndLighting) {
  const uint8_t spherical = 0x81, unlit = 0;
  const uint32_t colour = 0x80FF0000;
  ASSERT_TRUE(SUCCEEDED(object.SetMaterialFill(kOwnMaterialKey, &spherical, &colour, nullptr, nullptr)));
  ASSERT_TRUE(SUCCEEDED(object.SetMaterialLighting(kOwnMaterialKey, &unlit, nullptr)));
  const TableSink s = Show(314);
  // With the spherical fill, the second colour and its alpha are enabled but the fill angle is
  // not.
  EXPECT_TRUE(s[kSlotColour2].enabled);
  EXPECT_TRUE(s[kSlotColour2Alpha].enabled);
  EXPECT_FALSE(s[kSlotFillAngle].enabled);
  EXPECT_EQ(s[kSlotColour].text, u"#0000FF");  // red, in Windows byte order
  // The top byte 0x80 of the stored colour shows as alpha 128.
  EXPECT_EQ(s[kSlotColourAlpha].text, u"128");
  // Switching lighting off disables the specular and reflectivity slots below, but their stored
  // values are still written.
  EXPECT_EQ(s[kSlotLighting].text, u"No");
  for (int slot : {kSlotSpecularPower, kSlotSpecularColour, kSlotReflectivity}) {
    EXPECT_FALSE(s[slot].enabled) << slot;
    EXPECT_FALSE(s[slot].text.empty()) << slot;  // the stored value is still shown
  }
}

TEST_F(ObjectValues, ASubsetWithoutItsOwnMaterialShowsTheBase) {
  const uint32_t base = 0xFF00FF00, own = 0xFF0000FF;
  object.SetMaterialFill(kOwnMaterialKey, nullptr, &base, nullptr, nullptr);
  // Subset 0 has no material of its own yet, so it shows the base colour. After it gets one,
  // subset 0 shows 0xFF0000FF as #FF0000, while 0xFFFF keeps showing the base.
  EXPECT_EQ(Show(314, 0)[kSlotColour].text, u"#00FF00");
  object.SetMaterialFill(0, nullptr, &own, nullptr, nullptr);
  EXPECT_EQ(Show(314, 0)[kSlotColour].text, u"#FF0000");
  EXPECT_EQ(Show(314, 0xFFFF)[kSlotColour].text, u"#00FF00");
}

TEST_F(ObjectValues, ALightShowsOnlyWhatALightHas) {
  // listFlag set makes the object a light, so each pane hides the slots a light lacks.
  object.values.listFlag = 1;
  const TableSink general = Show(150);
  for (int slot : {kSlotName, kSlotPositionX, kSlotPositionY, kSlotPositionZ, kSlotVisible})
    EXPECT_TRUE(general[slot].shown) << slot;
  for (int slot : {kSlotLayer, kSlotChildObject, kSlotScaleBy, kSlotScaleX, kSlotOrientationY, kSlotQuantity,
                   kSlotMeshShapeGroup, kSlotAdvancedGroup, kSlotOriginZ})
    EXPECT_FALSE(general[slot].shown) << slot;
  const TableSink material = Show(314);
  for (const auto& [slot, item] : material.items) {
    // In the material pane only the colour and the slots from kSlotMaterialIntroEffect on stay
    // shown. In the motion pane only slots before kSlotRotationX stay shown.
    const bool expected = slot == kSlotColour || slot >= kSlotMaterialIntroEffect;
    EXPECT_EQ(item.shown, expected) << slot;
  }
  const TableSink motion = Show(315);
  for (const auto& [slot, item] : motion.items)
    EXPECT_EQ(item.shown, slot < kSlotRotationX) << slot;
}

}  // namespace
