/*
 * Tests the logic of the object dialogs and the text helpers they share, without windows.
 * ObjectSelectModel builds a sorted object list headed by <NONE> and returns the chosen object
 * from Ok. ObjectConditionsModel checks the appearance and disappearance times and reports
 * failures with ConditionErrorText's messages. The line-ending helpers turn stored \r\n text into
 * the \n form shown in controls and back again.
 */
#include <gtest/gtest.h>

#include <memory>

#include "scene_model/data_file.h"
#include "scene_model/scene_record.h"
#include "scene_model/text_fields.h"
#include "scripted_prompts.h"
#include "studio/dialogs/logic/object_dialogs_logic.h"
#include "studio/dialogs/logic/text_lines.h"

using namespace scene_model;
using namespace studio::document;

namespace studio::dialogs {
namespace {

// The scene takes ownership, and the raw pointer is kept so tests can compare it with what Ok
// returns. An object added with withId false is left out of id-only lists, as Axle shows.
CdxDataObject* AddObject(CdxDataScene& scene, const std::u16string& name, bool withId) {
  auto object = std::make_unique<CdxDataObject>();
  object->name = name;
  CdxDataObject* raw = object.get();
  scene.AddObject(std::move(object), withId);
  return raw;
}

std::vector<std::u16string> Texts(const ObjectSelectModel& model) {
  std::vector<std::u16string> out;
  for (const auto& e : model.Entries()) out.push_back(e.text);
  return out;
}

TEST(ObjectSelect, ListsFilteredObjectsSortedAfterNone) {
  CdxDataScene empty;
  // An empty scene still lists <NONE> at row 0, and Ok there returns nullptr.
  ObjectSelectModel none(empty, nullptr);
  EXPECT_EQ(Texts(none), std::vector<std::u16string>{u"<NONE>"});
  EXPECT_EQ(none.selected, 0u);
  EXPECT_EQ(none.Ok(), nullptr);

  CdxDataScene scene;
  CdxDataObject* banner = AddObject(scene, u"banner", true);
  CdxDataObject* cube = AddObject(scene, u"Cube", true);
  CdxDataObject* loose = AddObject(scene, u"Axle", false);
  ObjectSelectModel all(scene, cube);
  // Objects follow <NONE> sorted without regard to case (Axle, banner, Cube), so the preset cube
  // selects row 3.
  EXPECT_EQ(Texts(all), (std::vector<std::u16string>{u"<NONE>", u"Axle", u"banner", u"Cube"}));
  EXPECT_EQ(all.selected, 3u);
  all.selected = 1;
  EXPECT_EQ(all.Ok(), loose);
  all.selected = 0;
  EXPECT_EQ(all.Ok(), nullptr);

  // Only objects with an id, as the child-object editor asks.
  ObjectSelectModel withId(scene, banner, false, true);
  EXPECT_EQ(Texts(withId), (std::vector<std::u16string>{u"<NONE>", u"banner", u"Cube"}));
  EXPECT_EQ(withId.selected, 1u);
}

TEST(ObjectSelect, OkWithNothingSelectedReturnsThePreset) {
  CdxDataScene scene;
  AddObject(scene, u"Cube", true);
  CdxDataObject* unlisted = AddObject(scene, u"Axle", false);
  // The preset is not in the list, so nothing is selected and Ok hands the preset back unchanged.
  ObjectSelectModel model(scene, unlisted, false, true);
  EXPECT_FALSE(model.selected);
  EXPECT_EQ(model.Ok(), unlisted);
}

TEST(Conditions, ErrorTextsByStatus) {
  // A valid status gives empty text. Each error adds its own line under the given heading, and
  // 0x20006, a status not named here, falls back to the format text.
  const struct {
    uint32_t status;
    DialogMessage heading;
    std::u16string text;
  } cases[] = {
      {kCountdownValid, DialogMessage::AppearanceConditionError, u""},
      {kCountdownBadYear, DialogMessage::AppearanceConditionError,
       u"Appearance Condition Error.\nThe specified year is not valid."},
      {kCountdownBadDay, DialogMessage::DisappearanceConditionError,
       u"Disappearance Condition Error.\nThe specified day is not valid."},
      {kCountdownBadSecond, DialogMessage::AppearanceConditionError,
       u"Appearance Condition Error.\nThe specified seconds are not valid."},
      {kCountdownNotNumeric, DialogMessage::AppearanceConditionError,
       u"Appearance Condition Error.\nThere is a problem accepting its format."},
      {0x20006, DialogMessage::AppearanceConditionError,
       u"Appearance Condition Error.\nThere is a problem accepting its format."},
  };
  for (const auto& c : cases) EXPECT_EQ(ConditionErrorText(c.status, c.heading), c.text);
}

TEST(Conditions, OkChecksTickedFieldsAndEmptiesUntickedOnes) {
  // Only a ticked field is checked. A failing field is returned and its message asked once. Day 32
  // is refused and so is a word, while a full date, a date without a year and a bare time all
  // pass.
  const struct {
    std::u16string appearance;
    std::u16string disappearance;
    ObjectConditionsModel::Field blocked;
    std::u16string message;
  } cases[] = {
      {u"2024/01/32 10:00:00", u"", ObjectConditionsModel::Field::Appearance,
       u"Appearance Condition Error.\nThe specified day is not valid."},
      {u"", u"tomorrow", ObjectConditionsModel::Field::Disappearance,
       u"Disappearance Condition Error.\nThere is a problem accepting its format."},
      {u"2024/05/01 08:00:00", u"12/24 18:00:00", ObjectConditionsModel::Field::None, u""},
      {u"08:30:00", u"", ObjectConditionsModel::Field::None, u""},
  };
  for (const auto& c : cases) {
    ScriptedPrompts prompts;
    ObjectConditionsModel model(c.appearance, c.disappearance);
    EXPECT_EQ(model.Ok(prompts), c.blocked) << std::string(c.appearance.begin(), c.appearance.end());
    if (c.message.empty()) {
      EXPECT_TRUE(prompts.asked.empty());
    } else {
      ASSERT_EQ(prompts.asked.size(), 1u);
      EXPECT_EQ(prompts.asked[0], c.message);
    }
  }

  ScriptedPrompts prompts;
  // An empty text starts unticked, so text typed into it later is emptied by Ok rather than
  // checked.
  ObjectConditionsModel model(u"", u"");
  EXPECT_FALSE(model.appearanceCheck);
  model.disappearance = u"not a date";  // typed, then the check unticked
  EXPECT_EQ(model.Ok(prompts), ObjectConditionsModel::Field::None);
  EXPECT_EQ(model.disappearance, u"");
}

TEST(TextLines, OneLineEndingRuleAtTheControls) {
  const struct {
    // Stored text may break lines with \r\n, \r or \n. Controls get \n alone, and storing writes
    // \r\n for each break, so the three endings in a\r\n\r\nb\r become three \r\n.
    std::u16string stored;
    std::u16string control;
    std::u16string storedBack;
  } cases[] = {
      {u"a\r\nb", u"a\nb", u"a\r\nb"},
      {u"a\rb\nc", u"a\nb\nc", u"a\r\nb\r\nc"},
      {u"a\r\n\r\nb\r", u"a\n\nb\n", u"a\r\n\r\nb\r\n"},
      {u"plain", u"plain", u"plain"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ToControlText(c.stored), c.control);
    EXPECT_EQ(FromControlText(ToControlText(c.stored)), c.storedBack);
  }
  // The long field marker is shown in its short form, and LinesForStoring restores it together
  // with \r\n in the body.
  const std::u16string field = u"Time: " + std::u16string(kFieldMarkerPrefix) + u"Clock=%X>";
  const TextLines shown = LinesForEditing({field, u"x\r\ny", u""});
  EXPECT_EQ(shown[0], u"Time: <!Clock=%X>");
  EXPECT_EQ(shown[1], u"x\ny");
  EXPECT_EQ(LinesForStoring(shown), (TextLines{field, u"x\r\ny", u""}));
}

TEST(DocumentInfo, LineBreaksAreHandedBackAsPartOfTheStrings) {
  CdxDataFile document;
  document.title = u"Old";
  DocumentInfo fields = DocumentInfoForControls(FillDocumentInfo(document));
  EXPECT_EQ(fields.title, u"Old");
  EXPECT_FALSE(WriteBackDocumentInfo(document, DocumentInfoForStoring(fields)));
  fields.comments = u"first\nsecond";
  fields.copyright = u"(c) me\nall rights";
  EXPECT_TRUE(WriteBackDocumentInfo(document, DocumentInfoForStoring(fields)));
  EXPECT_EQ(document.comments, u"first\r\nsecond");
  EXPECT_EQ(document.copyright, u"(c) me\r\nall rights");
  EXPECT_EQ(DocumentInfoForControls(FillDocumentInfo(document)).comments, u"first\nsecond");
}

}  // namespace
}  // namespace studio::dialogs
