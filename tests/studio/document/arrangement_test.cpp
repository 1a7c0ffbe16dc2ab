// Fixed-step placement, sizing, turning and layering of the selected object,
// the drag commits and the overlay alignment buttons.

#include "platform/core/angles.h"
#include "studio/commands/command_ids.h"
#include "studio_fixture.h"

using namespace scene_model;
using namespace studio::document;

namespace cmd = studio::commands;

namespace {

class ArrangementTest : public StudioTest {};

TEST_F(ArrangementTest, GridPositionsSetTheirAxesOnly) {
  struct Row {
    uint32_t id;
    float x, y;
  };
  const Row rows[] = {
      {cmd::kPositionTopLeftQuadrant, 0.25f, 0.75f}, {cmd::kPositionLeftColumn, 0.25f, 0.5f},
      {cmd::kPositionBottomLeftQuadrant, 0.25f, 0.25f}, {cmd::kPositionTopRow, 0.5f, 0.75f},
      {cmd::kPositionCentral, 0.5f, 0.5f}, {cmd::kPositionBottomRow, 0.5f, 0.25f},
      {cmd::kPositionTopRightQuadrant, 0.75f, 0.75f}, {cmd::kPositionRightColumn, 0.75f, 0.5f},
      {cmd::kPositionBottomRightQuadrant, 0.75f, 0.25f}, {cmd::kObjectAlignHorizontalCenter, 0.5f, 0.3f},
      {cmd::kObjectAlignVerticalCenter, 0.1f, 0.5f},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.id);
    CdxDataObject& o = BlankWithObject();
    // x starts as the range 0.1..0.2 and y as 0.3. A row whose x or y equals these starting values
    // is one whose command leaves that axis alone.
    o.values.position[0] = ValueRange::Of(0.1f, 0.2f);
    o.values.position[1] = ValueRange::Of(0.3f, 0.3f);
    EXPECT_TRUE(doc.ExecuteCommand(r.id));
    // For a row with x 0.1 the command must not touch x, so its maximum stays 0.2. Every other row
    // collapses x to one value, with both minimum and maximum equal to r.x.
    EXPECT_FLOAT_EQ(o.values.position[0].maximum, r.x == 0.1f ? 0.2f : r.x);
    EXPECT_FLOAT_EQ(o.values.position[0].minimum, r.x);
    EXPECT_FLOAT_EQ(o.values.position[1].minimum, r.y);
    EXPECT_FLOAT_EQ(o.values.position[1].maximum, r.y);
    // Take returns the host calls made since the last Take and empties the list. Each position
    // command refreshes the controls, then the views.
    EXPECT_EQ(host.Take(), (std::vector<std::string>{"controls", "views(1)"}));
  }
}

TEST_F(ArrangementTest, TheGalleryIndexPicksARow) {
  // The rows fit index = 3 × row + column, counted from the top-left. Index 5 is row 1, column 2,
  // giving (0.75, 0.5); index 9 lies past the grid and gives the central position.
  const std::pair<int, std::pair<float, float>> rows[] = {
      {0, {0.25f, 0.75f}}, {1, {0.5f, 0.75f}}, {5, {0.75f, 0.5f}}, {8, {0.75f, 0.25f}}, {9, {0.5f, 0.5f}}};
  for (const auto& [index, xy] : rows) {
    CdxDataObject& o = BlankWithObject();
    doc.SetPositionFromGallery(index);
    EXPECT_EQ(o.values.position[0].minimum, xy.first) << index;
    EXPECT_EQ(o.values.position[1].minimum, xy.second) << index;
    // Only the last host call is checked: a gallery pick ends by clearing the gallery.
    EXPECT_EQ(host.Take().back(), "gallery(clear)");
  }
}

TEST_F(ArrangementTest, RotationStepsSnapToZeroAndDoNotWrap) {
  CdxDataObject& o = BlankWithObject();
  // A step and its reverse must land on exactly +0, not -0; signbit would reveal a -0.
  doc.ExecuteCommand(cmd::kRotateXClockwise);
  doc.ExecuteCommand(cmd::kRotateXCounterClockwise);
  EXPECT_EQ(o.values.orientation[0].minimum, 0.0f);
  EXPECT_FALSE(std::signbit(o.values.orientation[0].minimum));
  doc.ExecuteCommand(cmd::kRotateYCounterClockwise);
  doc.ExecuteCommand(cmd::kRotateYClockwise);
  EXPECT_EQ(o.values.orientation[1].maximum, 0.0f);
  // 32 clockwise steps reach 2π and do not wrap back to 0, so each step here is π/16.
  for (int i = 0; i < 32; ++i) doc.ExecuteCommand(cmd::kRotateZClockwise);
  EXPECT_NEAR(o.values.orientation[2].minimum, 2 * platform::kPiF, 1e-5f);
}

TEST_F(ArrangementTest, ArrowKeysNudgePositionOrScale) {
  struct Row {
    uint32_t key;
    bool shift, ctrl;
    float dx, dy;
  };
  // A plain arrow moves by 0.05, Shift makes the step 0.01, and Ctrl moves the scale instead of
  // the position. 0x41 is not an arrow and changes nothing.
  const Row rows[] = {
      {kKeyRight, true, false, 0.01f, 0},  {kKeyLeft, false, false, -0.05f, 0}, {kKeyUp, false, false, 0, 0.05f},
      {kKeyUp, false, true, 0, 0.05f},     {kKeyDown, true, true, 0, -0.01f},   {0x41, false, false, 0, 0},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.key);
    CdxDataObject& o = BlankWithObject();
    const ObjectValues before = o.values;
    doc.NudgeSelectedObject(r.key, r.shift, r.ctrl);
    const RangeTriple& moved = r.ctrl ? o.values.scale : o.values.position;
    const RangeTriple& was = r.ctrl ? before.scale : before.position;
    // Minimum and maximum shift by the same amount, so the range moves without changing its width.
    EXPECT_NEAR(moved[0].minimum - was[0].minimum, r.dx, 1e-6f);
    EXPECT_NEAR(moved[0].maximum - was[0].maximum, r.dx, 1e-6f);
    EXPECT_NEAR(moved[1].minimum - was[1].minimum, r.dy, 1e-6f);
    // A nudge that moves something adds one snapshot to the one present after BlankWithObject; a
    // key that moves nothing adds none.
    EXPECT_EQ(doc.UndoStack().Position(), (r.dx != 0 || r.dy != 0) ? 2 : 1);
  }
}

TEST_F(ArrangementTest, ScaleStepsGoThroughZero) {
  CdxDataObject& o = BlankWithObject();
  o.values.scale[2] = ValueRange::Of(0.05f, 0.05f);
  // Starting from 0.05, two negative steps pass through 0 and end at -0.05, a step of 0.05 with no
  // clamp at zero. The positive X step from the default scale ends at 1.05.
  doc.ExecuteCommand(cmd::kObjectScaleZNeg);
  doc.ExecuteCommand(cmd::kObjectScaleZNeg);
  EXPECT_NEAR(o.values.scale[2].minimum, -0.05f, 1e-6f);
  doc.ExecuteCommand(cmd::kObjectScaleXPos);
  EXPECT_NEAR(o.values.scale[0].maximum, 1.05f, 1e-6f);
}

TEST_F(ArrangementTest, LayerVisibilityAndChildToggles) {
  struct Row {
    uint32_t id;
    uint32_t flagsBefore;
    uint32_t flagsAfter;
    bool checkedBefore;
  };
  // Each pair of rows undoes the other, and checkedBefore is the query's state before executing.
  // For kObjectVisible the check is on while the 0x10000000 bit is clear, and executing sets that
  // bit.
  const Row rows[] = {
      {cmd::kObjectBackground, 0x28, 0x21, false}, {cmd::kObjectBackground, 0x21, 0x28, true},
      {cmd::kObjectForeground, 0x21, 0x2E, false},
      {cmd::kObjectForeground, 0x2E, 0x28, true}, {cmd::kObjectVisible, 0x28, 0x10000028, true},
      {cmd::kObjectVisible, 0x10000020, 0x28, false},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.id);
    CdxDataObject& o = BlankWithObject();
    o.values.objectFlags = r.flagsBefore;
    EXPECT_EQ(doc.QueryCommand(r.id), (CommandState{true, r.checkedBefore}));
    doc.ExecuteCommand(r.id);
    EXPECT_EQ(o.values.objectFlags, r.flagsAfter);
    // Layer and visibility toggles also refresh the tree, which position commands do not.
    EXPECT_EQ(host.Take(), (std::vector<std::string>{"controls", "tree", "views(1)"}));
  }

  CdxDataObject& o = BlankWithObject();
  // Making the object a child sets childId to 1. Its visibility command is then greyed but still
  // checked, and executing it leaves the 0x10000000 bit clear.
  doc.ExecuteCommand(cmd::kObjectChild);
  EXPECT_EQ(o.values.childId, 1u);
  EXPECT_EQ(doc.QueryCommand(cmd::kObjectChild), (CommandState{true, true}));
  EXPECT_EQ(doc.QueryCommand(cmd::kObjectVisible), (CommandState{false, true}));  // greyed for a child
  doc.ExecuteCommand(cmd::kObjectVisible);
  EXPECT_EQ(o.values.objectFlags & 0x10000000, 0u);

  // With no object selected, every listed command reports the default state, neither enabled nor
  // checked.
  doc.SetSelection(doc.CurrentScene(), nullptr);
  for (uint32_t id : {cmd::kObjectVisible, cmd::kObjectBackground, cmd::kObjectForeground, cmd::kObjectChild,
                      cmd::kPositionCentral, cmd::kObjectScaleXPos, cmd::kRotateXClockwise})
    EXPECT_EQ(doc.QueryCommand(id), (CommandState{})) << id;
}

TEST_F(ArrangementTest, AlignmentButtonsFollowTheirEffectNotTheirNames) {
  CdxDataObject& o = BlankWithObject();
  CdxDataText text;
  const std::u16string t = u"T", empty, f = u"F";
  text.SetLines(&t, &empty, &f);
  o.SetOverlayText(&text);

  // Only the stored value counts: the "right" command stores 0, the "left" one stores 2, and the
  // query checks follow those values.
  EXPECT_TRUE(doc.ExecuteCommand(cmd::kObjectTextFooterRight));  // named "footer right"
  EXPECT_EQ(o.values.textAlignment[2], 0u);
  EXPECT_TRUE(doc.ExecuteCommand(cmd::kObjectTextFooterLeft));  // named "footer left"
  EXPECT_EQ(o.values.textAlignment[2], 2u);
  EXPECT_EQ(doc.QueryCommand(cmd::kObjectTextFooterLeft), (CommandState{true, true}));
  EXPECT_EQ(doc.QueryCommand(cmd::kObjectTextFooterRight), (CommandState{true, false}));
  EXPECT_EQ(host.Take(), (std::vector<std::string>{"controls", "controls"}));  // refresh false: no views

  // An empty body line greys the body's buttons; a story album enables them.
  EXPECT_EQ(doc.QueryCommand(cmd::kObjectTextBodyCenter), (CommandState{false, false}));
  EXPECT_EQ(doc.QueryCommand(cmd::kObjectTextBodyColour), (CommandState{false, false}));
  // After detaching, the title's font button is greyed as well.
  o.DetachOverlayAlbum();
  EXPECT_EQ(doc.QueryCommand(cmd::kObjectTextTitleFont), (CommandState{false, false}));
  // A story album id enables the body buttons even with an empty body line, and BodyLeft then
  // reads as checked.
  o.values.overlayAlbumId = 3;
  EXPECT_EQ(doc.QueryCommand(cmd::kObjectTextBodyLeft), (CommandState{true, true}));
  EXPECT_EQ(doc.QueryCommand(cmd::kObjectTextBodyCenter), (CommandState{true, false}));
}

TEST_F(ArrangementTest, DragCommitsReplaceWholeRanges) {
  CdxDataObject& o = BlankWithObject();
  const ValueRange x = ValueRange::Of(0.1f, 0.4f);
  const ValueRange z = ValueRange::Of(-1.0f, 1.0f);
  // A null argument leaves that axis alone; each commit replaces the whole range of the axis it is
  // given.
  EXPECT_TRUE(doc.SetObjectPosition(&x, nullptr));
  EXPECT_TRUE(doc.SetObjectScale(nullptr, &x, nullptr));
  EXPECT_TRUE(doc.SetObjectOrientation(z));
  EXPECT_FALSE(o.values.position[0].Differs(x));
  EXPECT_FALSE(o.values.scale[1].Differs(x));
  EXPECT_FALSE(o.values.orientation[2].Differs(z));
  // One snapshot comes from BlankWithObject and one from each commit: 1 + 3 = 4.
  EXPECT_EQ(doc.UndoStack().Position(), 4);
  doc.SetSelection(doc.CurrentScene(), nullptr);
  // Without a selected object the commit returns false.
  EXPECT_FALSE(doc.SetObjectOrientation(z));
}

}  // namespace
