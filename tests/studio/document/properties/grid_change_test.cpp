/*
 * Checks how a grid item change becomes an edit call: ApplyGridPropertyChange first runs against
 * FakeEditTarget, whose one-line log of each call is compared with an expected line, and later
 * against the real document through DocumentEditTarget. Further tests cover quantity snapping and
 * which dependent items a TableSink enables after an edit. The document tests check that an
 * accepted edit, a font change or a material creation each leaves exactly one undo step while a
 * refused one leaves none.
 */
#include <gtest/gtest.h>

#include "fake_edit_target.h"
#include "properties_fixture.h"
#include "studio/document/studio_fixture.h"
#include "scene_model/studio_texts.h"
#include "studio/document/properties/grid_change.h"

using namespace scene_model;
using namespace studio::document;

namespace {

struct MappingCase {
  const char* name;
  GridItemChange change;
  bool viaFrame;
  int32_t subset;
  // The subset becomes the key passed to the target, and -1 and 0xFFFF both show up as 65535.
  const char* call;  // null: no call
};

RangeTextValue Typed(RangeValueType type, RangeKind kind, const char16_t* text) {
  RangeTextValue r(type);
  r.SetKind(kind);
  // ParseRangeText returns false when the text is accepted, as the refused text further down
  // shows.
  EXPECT_FALSE(r.ParseRangeText(text));
  return r;
}

TEST(ApplyGridPropertyChange, MapsEachItemKindToOneEdit) {
  // "25 < 50" as a percent range arrives as 0.25 and 0.5, and a single angle of 180 arrives as
  // 3.14159.
  static const RangeTextValue percentRange = Typed(RangeValueType::Float, RangeKind::PercentRange, u"25 < 50");
  static const RangeTextValue angleSingle = Typed(RangeValueType::Float, RangeKind::SingleAngle, u"180");
  static const RangeTextValue quantity = Typed(RangeValueType::Unsigned, RangeKind::Range, u"3 < 23");
  static const RangeTextValue padding = Typed(RangeValueType::Float, RangeKind::Single, u"6");
  static platform::LogFont font;
  font.SetFaceName(u"Serif");
  int pane = 0;
  const SourcePane source = &pane;
  (void)source;
  // The "refresh" flag follows viaFrame, and a change flagged as inside its own commit produces no
  // call at all.
  const MappingCase cases[] = {
      {"float range", {0x1000007, GridItemKind::Range, false, &percentRange, {}, 0, nullptr}, true, -1,
       "apply 0x1000007 f0.25 f0.5 list=none key=65535 refresh from-pane"},
      {"single float family", {0x80003, GridItemKind::Range, false, &angleSingle, {}, 0, nullptr}, true, 3,
       "apply 0x80003 f3.14159 - list=none key=3 refresh from-pane"},
      {"unsigned range", {0x2000001, GridItemKind::Range, false, &quantity, {}, 0, nullptr}, false, -1,
       "apply 0x2000001 u3 u23 list=none key=65535 from-pane"},
      {"padding of the body", {0x10080006, GridItemKind::Range, false, &padding, {}, 0, nullptr}, true, -1,
       "apply 0x10080006 f6 - list=none key=65535 refresh from-pane"},
      {"choice text", {0x100007, GridItemKind::Range, false, nullptr, PropertyValue(u"None"), 0, nullptr}, true, 0xFFFF,
       "apply 0x100007 'None' - list=none key=65535 refresh from-pane"},
      {"inside its own commit", {0x1000007, GridItemKind::Range, true, &percentRange, {}, 0, nullptr}, true, -1,
       nullptr},
      {"font", {0x10400002, GridItemKind::Range, false, nullptr, {}, 0, &font}, true, -1, "font 0x10400002 Serif refresh"},
      {"colour", {0x200001, GridItemKind::Colour, false, nullptr, {}, 0x0000FF, nullptr}, true, 2,
       "apply 0x200001 u255 - list=none key=2 refresh from-pane"},
      {"yes/no", {0x20003, GridItemKind::Other, false, nullptr, PropertyValue(kVariantTrue), 0, nullptr}, false, -1,
       "apply 0x20003 yes - list=none key=65535 from-pane"},
      {"whole number", {0x40002, GridItemKind::Other, false, nullptr, PropertyValue(200u), 0, nullptr}, true, -1,
       "apply 0x40002 u200 - list=none key=65535 refresh from-pane"},
      {"option text", {0x100001, GridItemKind::Other, false, nullptr, PropertyValue(u"Screen"), 0, nullptr}, true, -1,
       "apply 0x100001 'Screen' - list=none key=65535 refresh from-pane"},
  };
  for (const auto& c : cases) {
    FakeEditTarget target;
    CdxDataObject object;
    target.object = &object;
    // The pane pointer is passed as the source, which is why apply calls end with "from-pane".
    ApplyGridPropertyChange(c.change, &target, c.viaFrame, &pane, c.subset);
    if (!c.call) {
      EXPECT_TRUE(target.calls.empty()) << c.name;
    } else {
      ASSERT_EQ(target.calls.size(), 1u) << c.name;
      EXPECT_EQ(target.calls[0], c.call) << c.name;
    }
  }
  // Without a document nothing happens, and a font needs a selected object.
  EXPECT_FALSE(ApplyGridPropertyChange(cases[0].change, nullptr, true, nullptr, -1));
  FakeEditTarget empty;
  ApplyGridPropertyChange(cases[6].change, &empty, true, nullptr, -1);
  EXPECT_TRUE(empty.calls.empty());
}

TEST(ApplyGridPropertyChange, QuantitySnapsToItsStep) {
  // With a minimum of 3, a maximum of 27 snaps down to 23 and an equal pair stays; 2.7 becomes 2,
  // and the maximum of 9 becomes 2 as well.
  EXPECT_EQ(SnapQuantity(ValueRange::Of(3, 27)).maximum, 23);
  EXPECT_EQ(SnapQuantity(ValueRange::Of(5, 5)).maximum, 5);
  EXPECT_EQ(SnapQuantity(ValueRange::Of(2.7f, 9)).minimum, 2);
  EXPECT_EQ(SnapQuantity(ValueRange::Of(2.7f, 9)).maximum, 2);
}

TEST(ApplyGridPropertyChange, DependentItemsFollowTheEdit) {
  TableSink material(314);
  // Turning 0x20003 off disables specular power and reflectivity.
  UpdateDependentItems(0x20003, PropertyValue(kVariantFalse), material);
  EXPECT_FALSE(material[kSlotSpecularPower].enabled);
  EXPECT_FALSE(material[kSlotReflectivity].enabled);
  UpdateDependentItems(0x20004, PropertyValue(kVariantTrue), material);
  EXPECT_FALSE(material[kSlotPictureOffsetX].enabled);
  // A gradient fill enables the second colour and the fill angle, and a solid fill disables the
  // second colour's alpha and the fill angle again.
  UpdateDependentItems(0x100006, PropertyValue(u"Linear Gradient"), material);
  EXPECT_TRUE(material[kSlotColour2].enabled);
  EXPECT_TRUE(material[kSlotFillAngle].enabled);
  UpdateDependentItems(0x100006, PropertyValue(u"Solid"), material);
  EXPECT_FALSE(material[kSlotColour2Alpha].enabled);
  EXPECT_FALSE(material[kSlotFillAngle].enabled);

  // The fallback names are loaded before g_strNone is read.
  LoadValueNameFallbacks();
  TableSink overlay(319);
  UpdateDependentItems(0x10000E, PropertyValue(g_strNone), overlay);
  // Only the overlay group and the overlay text stay enabled.
  for (const auto& [slot, item] : overlay.items)
    if (slot != kSlotOverlayGroup && slot != kSlotOverlayText) {
      EXPECT_FALSE(item.enabled) << slot;
    }
}

// Through the real document: a typed text is read first, so a refused text
// never reaches the engine and leaves no undo step.
class GridEditsOnDocument : public StudioTest {};

// No undo step was left behind by a refused edit: the newest step undoes the
// accepted edit and the one before it leaves the state the test started from.
void ExpectOneStepSince(StudioDocument& doc, const std::vector<uint8_t>& before) {
  doc.StepUndo(true);
  EXPECT_EQ(DocumentBytes(doc.Record()), before);
  // A second undo that moves past the starting state shows the step before belongs to the setup,
  // not to the edit.
  doc.StepUndo(true);
  EXPECT_NE(DocumentBytes(doc.Record()), before);
}

TEST_F(GridEditsOnDocument, RefusedTextChangesNothingAndAnAcceptedOneIsOneUndoStep) {
  CdxDataObject& object = BlankWithObject();
  DocumentEditTarget target(doc);
  RangeTextValue scale(RangeValueType::Float);
  // With zero refused, a typed minimum of 0 is raised instead of stored.
  scale.SetZeroAllowed(false);
  scale.SetPercentRange(object.values.scale[0]);
  const auto before = DocumentBytes(doc.Record());

  // Refused text returns true, restores the previous text "100" and notifies nothing.
  ASSERT_TRUE(scale.ParseRangeText(u"fifty"));
  EXPECT_EQ(scale.Text(), u"100");
  EXPECT_TRUE(host.Take().empty());

  // "0 < 50" is accepted with its 0 raised to 1, so the stored range becomes 0.01 to 0.5.
  ASSERT_FALSE(scale.ParseRangeText(u"0 < 50"));
  EXPECT_EQ(scale.Text(), u"1 < 50");
  GridItemChange change{0x100000A, GridItemKind::Range, false, &scale, {}, 0, nullptr};
  EXPECT_TRUE(ApplyGridPropertyChange(change, &target, true, nullptr, -1));
  EXPECT_FLOAT_EQ(object.values.scale[0].minimum, 0.01f);
  EXPECT_FLOAT_EQ(object.values.scale[0].maximum, 0.5f);
  EXPECT_TRUE(doc.IsModified());
  EXPECT_EQ(host.Take(), (std::vector<std::string>{"controls", "views(1)"}));
  ExpectOneStepSince(doc, before);
}

TEST_F(GridEditsOnDocument, FontsAreOneUndoStepAndOtherCodesLeaveNone) {
  CdxDataObject& object = BlankWithObject();
  const auto before = DocumentBytes(doc.Record());
  platform::LogFont font;
  font.SetFaceName(u"Serif");
  font.lfHeight = -32;
  font.lfWeight = 700;
  // Neither code reaches a font, so nothing is notified and no undo step is made.
  EXPECT_FALSE(doc.ApplyFontChange(font, 0x30400002, true));  // no fourth text part
  EXPECT_FALSE(doc.ApplyFontChange(font, 0x100001, true));
  EXPECT_TRUE(host.Take().empty());
  EXPECT_TRUE(doc.ApplyFontChange(font, 0x10400002, true));
  platform::LogFont back;
  // The font lands in fonts[1] and reads back at 96 with face, height and weight intact.
  ASSERT_EQ(object.fonts[1].ToLogFont(back, 96), S_OK);
  EXPECT_EQ(back.FaceName(), u"Serif");
  EXPECT_EQ(back.lfHeight, -32);
  EXPECT_EQ(back.lfWeight, 700);
  ExpectOneStepSince(doc, before);
}

TEST_F(GridEditsOnDocument, MaterialsForSeveralSubsetsAreOneUndoStep) {
  CdxDataObject& object = BlankWithObject();
  ASSERT_GE(object.mesh.GetSubsetCount(), 2);
  const auto before = DocumentBytes(doc.Record());
  DocumentEditTarget target(doc);
  // The 0xFFFF key is dropped and 0 and 1 are created; a second call with the same keys creates
  // nothing and adds no step.
  EXPECT_EQ(target.CreateMaterials({0xFFFF, 0, 1}), (std::vector<uint16_t>{0, 1}));
  EXPECT_TRUE(doc.IsModified());
  EXPECT_TRUE(target.CreateMaterials({0, 1}).empty());  // nothing new: no further step
  ExpectOneStepSince(doc, before);
}

}  // namespace
