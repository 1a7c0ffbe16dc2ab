/*
 * Tests the scene setup and scene reflection dialog models against the scene record.
 * SceneSetupModel turns the stored redraw times, later-after time and sort flags into control
 * values, and clamps an edit when the user leaves it; WriteBackSceneSetup stores what its Ok hands
 * back. SceneReflectionsModel is filled from FillReflections and holds the choice, the list
 * indexes and the picture path. Its Ok result goes back through WriteBackReflections.
 */
#include <gtest/gtest.h>

#include "scene_model/path_text_helpers.h"
#include "scene_model/scene_record.h"
#include "studio/dialogs/logic/scene_dialogs_logic.h"

using namespace scene_model;
using namespace studio::document;

namespace studio::dialogs {
namespace {

// The dialog's values from the scene's four numbers.
SceneSetupValues Values(uint32_t start, uint32_t later, uint32_t after, uint32_t flags) {
  // Bits 1, 2 and 4 of flags become sortMain, sortBackground and sortForeground. They are followed
  // by the three times in the order the aggregate declares them.
  return SceneSetupValues{(flags & 1) != 0, (flags & 2) != 0, (flags & 4) != 0, start, later, after};
}

TEST(SceneSetup, OpensFromTheSceneValues) {
  // A start time of 0 leaves its check off with the edit at 33; any other start time is clamped to
  // 5..1000 (2 → 5, 5000 → 1000). The later check follows a non-zero later-after time, whose
  // seconds go to the picker, which shows 300 when there is none; a later edit may be 0. Labels
  // show 1000 divided by the edit, rounded down (33 → 30 Hertz, 3 → 333 Hertz), and unticked or 0
  // values show Maximum.
  const struct {
    uint32_t in[4];
    bool startCheck;
    int startEdit;
    bool laterCheck;
    int laterEdit;
    uint32_t picker;
    std::u16string startLabel;
    std::u16string laterLabel;
  } cases[] = {
      {{0, 0, 0, 0}, false, 33, false, 33, 300, u"Maximum", u"Maximum"},
      {{2, 0, 0, 0}, true, 5, false, 33, 300, u"200 Hertz", u"Maximum"},
      {{5000, 2000, 36000, 0}, true, 1000, true, 1000, 36000, u"1 Hertz", u"1 Hertz"},
      {{33, 0, 60, 0}, true, 33, true, 0, 60, u"30 Hertz", u"Maximum"},
      {{0, 3, 60, 0}, false, 33, true, 3, 60, u"Maximum", u"333 Hertz"},
  };
  for (const auto& c : cases) {
    SceneSetupModel model(Values(c.in[0], c.in[1], c.in[2], c.in[3]));
    const SceneSetupControls& s = model.Controls();
    EXPECT_EQ(s.startCheck, c.startCheck);
    EXPECT_EQ(s.startEdit, c.startEdit);
    EXPECT_EQ(s.laterCheck, c.laterCheck);
    EXPECT_EQ(s.laterEdit, c.laterEdit);
    EXPECT_EQ(s.pickerSecondsOfDay, c.picker);
    EXPECT_EQ(s.startRateLabel, c.startLabel);
    EXPECT_EQ(s.laterRateLabel, c.laterLabel);
    EXPECT_EQ(s.startEditEnabled, c.startCheck);
    EXPECT_EQ(s.pickerEnabled, c.laterCheck);
  }
}

TEST(SceneSetup, EditsAreClampedWhenLeftAndOkHandsThemBack) {
  SceneSetupModel model(Values(0, 0, 0, 5));
  SceneSetupControls& c = model.Controls();
  c.startCheck = true;
  c.startEdit = 2;
  model.UpdateControls(false, true);  // typing: not clamped yet
  EXPECT_EQ(c.startEdit, 2);
  model.UpdateControls(true, true);  // leaving the edit
  EXPECT_EQ(c.startEdit, 5);
  EXPECT_EQ(c.startRateLabel, u"200 Hertz");
  c.startEdit += 10;  // a spin step
  model.UpdateControls(true, true);
  EXPECT_EQ(c.startEdit, 15);
  c.pickerSecondsOfDay = 600;
  // 33 - 100 gives -67, which is clamped to 0 on leaving. The same update copies the picker's 600
  // seconds into WorkingSeconds.
  c.laterEdit -= 100;
  model.UpdateControls(true, true);  // reads the picker too
  EXPECT_EQ(c.laterEdit, 0);
  EXPECT_EQ(model.WorkingSeconds(), 600u);

  // With the picker at 0:00:00, Ok stores 1 second and clamps the 1500 edit to 1000, and
  // afterwards the later edit is enabled again.
  c.laterCheck = true;
  c.pickerSecondsOfDay = 0;
  model.UpdateControls(false, true);
  EXPECT_EQ(c.laterRateLabel, u"Maximum");
  EXPECT_FALSE(c.laterEditEnabled);  // the picker at 0:00:00
  c.laterEdit = 1500;
  const SceneSetupValues out = model.Ok();
  EXPECT_EQ(out.startRedraw, 15u);
  EXPECT_EQ(out.laterAfter, 1u);  // 0 seconds become 1
  EXPECT_EQ(out.laterRedraw, 1000u);
  // Flags 5 set only the first and third sort bits.
  EXPECT_TRUE(out.sortMain);
  EXPECT_FALSE(out.sortBackground);
  EXPECT_TRUE(out.sortForeground);
  EXPECT_TRUE(c.laterEditEnabled);

  // Unticked checks zero both redraw times and the later-after time.
  c.startCheck = false;
  c.laterCheck = false;
  const SceneSetupValues off = model.Ok();
  EXPECT_EQ(off.startRedraw, 0u);
  EXPECT_EQ(off.laterAfter, 0u);
  EXPECT_EQ(off.laterRedraw, 0u);
}

TEST(SceneSetup, LaterTimesOfADayOrMoreKeepTheirDays) {
  // A later-after time of a day or more shows only its time of day in the picker (90000 → 3600),
  // and Ok adds the whole days back, so picking 7200 gives 86400 + 7200. Exactly three days shows
  // 0:00:00, and left untouched it keeps its 3 days.
  const struct {
    uint32_t laterAfter;
    uint32_t picker;         // what the picker shows
    uint32_t pickedTimeOfDay; // then set by the user (-1: untouched)
    uint32_t out;
  } cases[] = {
      {36000, 36000, UINT32_MAX, 36000},
      {90000, 3600, UINT32_MAX, 90000},
      {90000, 3600, 7200, 86400 + 7200},
      {3 * 86400, 0, UINT32_MAX, 3 * 86400},
  };
  for (const auto& c : cases) {
    SceneSetupModel model(Values(20, 40, c.laterAfter, 0));
    EXPECT_EQ(model.Controls().pickerSecondsOfDay, c.picker);
    if (c.pickedTimeOfDay != UINT32_MAX) {
      model.Controls().pickerSecondsOfDay = c.pickedTimeOfDay;
      model.UpdateControls(true, true);
    }
    const SceneSetupValues out = model.Ok();
    EXPECT_EQ(out.laterAfter, c.out);
    EXPECT_EQ(out.laterRedraw, 40u);
  }
}

TEST(SceneSetup, ApplyWritesTheSceneAndKeepsOtherFlags) {
  CdxDataScene scene;
  scene.drawingOrderFlags = 0x18;
  // The existing 0x18 bits are kept and flags 3 is added, giving 0x1B. Filling from the scene then
  // gives the same values back.
  WriteBackSceneSetup(scene, SceneSetupModel(Values(20, 40, 90000, 3)).Ok());
  EXPECT_EQ(scene.drawingOrderFlags, 0x1Bu);
  EXPECT_EQ(scene.laterAfterTime, 90000u);
  EXPECT_EQ(FillSceneSetup(scene), Values(20, 40, 90000, 3));
}

// Reflections -------------------------------------------------------------------

TEST(ReflectionLists, SizesDistancesAndMappings) {
  // Thirteen size entries, with the 1024 x 1024 entry carrying 1024, a first distance entry
  // carrying 5000, and eight mapping entries.
  const auto& sizes = ReflectionSizeEntries();
  ASSERT_EQ(sizes.size(), 13u);
  EXPECT_EQ(sizes[1].text, u"Auto - Medium Quality");
  EXPECT_EQ(sizes[3].text, u"2 x 2");
  EXPECT_EQ(sizes[12].text, u"1024 x 1024");
  EXPECT_EQ(sizes[12].data, 1024u);
  EXPECT_EQ(ReflectionDistanceEntries().front().data, 5000u);
  EXPECT_EQ(ReflectionMappingEntries().size(), 8u);
  EXPECT_EQ(ReflectionMappingEntries()[2].text, u"Picture on wall behind viewer");
}

// Gallery folder given to the model. Files under it are stored with kGalleryPlaceholder in place
// of this folder.
const std::u16string kGallery = u"/opt/prismadel/Gallery/";

// One stored reflection setup (the mode and the first face's source kind), with the choice, the
// visibility of the embedded option and the mapping text the model must open with. nullopt means
// no mapping is selected.
struct SceneCase {
  uint32_t mode;
  SourceKind faceKind;
  ReflectionChoice::Source choice;
  bool embeddedShown;
  std::optional<std::u16string> mapping;
};

TEST(SceneReflections, OpensWithTheStoredChoice) {
  // As the table expects, a mode may open as background colour when the face holds no picture, and
  // 0x1F000000 selects no mapping.
  const SceneCase cases[] = {
      {0, SourceKind::None, ReflectionChoice::Source::RainbowRoom, false,
       u"Picture on 4 walls, roof & floor approximated"},
      {1, SourceKind::None, ReflectionChoice::Source::RainbowSphere, false,
       u"Picture on 4 walls, roof & floor approximated"},
      {0x1000000, SourceKind::File, ReflectionChoice::Source::BackgroundColour, false,
       u"Picture on 4 walls, roof & floor approximated"},
      {0x11000002, SourceKind::File, ReflectionChoice::Source::Picture, false, u"Spherical Wrap (far stitch)"},
      {0x10000000, SourceKind::Embedded, ReflectionChoice::Source::Embedded, true, u"Picture on 6 sides"},
      {0x10000002, SourceKind::None, ReflectionChoice::Source::BackgroundColour, false, u"Picture on wall behind viewer"},
      {0x1F000000, SourceKind::File, ReflectionChoice::Source::Picture, false, std::nullopt},
  };
  for (const SceneCase& c : cases) {
    CdxDataScene scene;
    // Every case also checks the colour handed to the dialog: the first and third bytes of
    // 0x00123456 trade places, giving 0x00563412.
    scene.backgroundColour = 0x00123456;
    scene.Reflections().SetMode(c.mode);
    scene.Reflections().Face(0).AssignSource(c.faceKind, Guid{}, 0, u"pic.png");
    SceneReflectionsModel model(FillReflections(scene), scene.backgroundColour, kGallery);
    EXPECT_EQ(model.choice, c.choice) << std::hex << c.mode;
    EXPECT_EQ(model.embeddedChoiceShown, c.embeddedShown);
    EXPECT_EQ(model.backgroundColorref, 0x00563412u);
    std::optional<std::u16string> mapping;
    if (model.mappingIndex) mapping = ReflectionMappingEntries()[*model.mappingIndex].text;
    EXPECT_EQ(mapping, c.mapping) << std::hex << c.mode;
  }
}

TEST(SceneReflections, OkWithNoMappingSelectedKeepsTheStoredOne) {
  CdxDataScene scene;
  // This mode matches no mapping and no size is selected, so Ok must keep both the stored mode and
  // the stored auto-medium size.
  scene.Reflections().SetMode(0x1F000000);
  scene.Reflections().Face(0).AssignSource(SourceKind::File, Guid{}, 0, u"/p/x.png");
  SceneReflectionsModel model(FillReflections(scene), scene.backgroundColour, kGallery);
  ASSERT_FALSE(model.mappingIndex);
  model.sizeIndex.reset();
  const auto result = model.Ok();
  EXPECT_EQ(result.pictureMode, 0x1F000000u);
  EXPECT_EQ(result.size, CdxDataTextureCube::kSizeAutoMedium);  // unchanged when none is selected
  WriteBackReflections(scene, result);
  EXPECT_EQ(scene.Reflections().Mode(), 0x1F000000u);
}

TEST(SceneReflections, PictureFilesTakeTheGalleryPlaceholder) {
  CdxDataScene scene;
  SceneReflectionsModel model(FillReflections(scene), scene.backgroundColour, kGallery);
  EXPECT_EQ(model.choice, ReflectionChoice::Source::BackgroundColour);
  // Choosing a file switches the choice to Picture. Ok stores the gallery part as
  // kGalleryPlaceholder, and mapping 6 with distance row 0 gives mode 0x11000001 and distance
  // 5000.
  model.PictureChosen(kGallery + u"Tiles.png");
  EXPECT_EQ(model.choice, ReflectionChoice::Source::Picture);
  model.mappingIndex = 6;
  model.distanceIndex = 0;
  const auto result = model.Ok();
  EXPECT_EQ(result.pictureFile, std::u16string(kGalleryPlaceholder) + u"Tiles.png");
  WriteBackReflections(scene, result);
  EXPECT_EQ(scene.Reflections().Mode(), 0x11000001u);
  EXPECT_EQ(scene.Reflections().ReflectionDistance(), 5000u);
  EXPECT_EQ(scene.Reflections().Face(0).GetSourceKind(), SourceKind::File);

  // Reopening expands the placeholder back to kGallery. Clearing the picture falls back to
  // background colour, and typing a path selects Picture again.
  SceneReflectionsModel reopened(FillReflections(scene), scene.backgroundColour, kGallery);
  EXPECT_EQ(reopened.path, kGallery + u"Tiles.png");
  reopened.PictureChosen(u"");
  EXPECT_EQ(reopened.choice, ReflectionChoice::Source::BackgroundColour);
  reopened.PathEdited(u"/elsewhere/y.png");
  EXPECT_EQ(reopened.choice, ReflectionChoice::Source::Picture);
}

TEST(SceneReflections, EmbeddedChoiceKeepsThePicture) {
  // An embedded face must survive a round trip unchanged, keeping its kind, its name and the mode.
  CdxDataScene scene;
  scene.Reflections().SetMode(0x11000000);
  scene.Reflections().Face(0).AssignSource(SourceKind::Embedded, Guid{}, 0, u"packed.png");
  SceneReflectionsModel model(FillReflections(scene), scene.backgroundColour, kGallery);
  WriteBackReflections(scene, model.Ok());
  EXPECT_EQ(scene.Reflections().Mode(), 0x11000000u);
  EXPECT_EQ(scene.Reflections().Face(0).GetSourceKind(), SourceKind::Embedded);
  EXPECT_EQ(scene.Reflections().Face(0).SourceText(), u"packed.png");
}

}  // namespace
}  // namespace studio::dialogs
