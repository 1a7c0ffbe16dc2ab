// The document's dialog editors without windows: the undo snapshots each one
// leaves after OK and after Cancel, which editor each command opens, the
// ribbon's numeric edits and states, and the scene, album and template commands.
// Their fill and write-back halves on their own are in editor_values_test.cpp.
#include <cmath>
#include <cstdio>
#include <limits>

#include "platform/core/text.h"
#include "scene_model/data_file.h"
#include "studio/document/document_editors.h"
#include "studio/document/page_items.h"
#include "studio/document/range_text.h"
#include "studio/document/studio_fixture.h"

using namespace scene_model;
using namespace studio::document;

namespace {

namespace pc = studio::document::property_code;
namespace cmd = studio::commands;

// Stands in for the window frame. Each override returns a field the test sets, and tree-change
// posts are only counted.
class ScriptedFrame : public EditorFrame {
 public:
  uint32_t RibbonColor(uint32_t) override { return ribbonColour; }
  std::optional<std::u16string> RibbonEditText(uint32_t) override { return editText; }
  const std::vector<uint16_t>& SelectedSubsets() override { return subsets; }
  bool CurrentMaterialLit() override { return lit; }
  // Always returns the object's own material, whatever subsets are selected.
  uint16_t CurrentSubset() override { return kOwnMaterialKey; }
  bool ShapeHasVariable() override { return shapeVariable; }
  void PostDocumentTreeChanged() override { ++treeChangedPosts; }

  // The default colour the ribbon returns; the colour test replaces it.
  uint32_t ribbonColour = 0x00332211;
  std::optional<std::u16string> editText;
  std::vector<uint16_t> subsets{kOwnMaterialKey};
  bool lit = false;
  bool shapeVariable = false;
  int treeChangedPosts = 0;
};

// Every dialog answers `accept`; on OK each changes something visible.
class ScriptedEditors : public EditorDialogs {
 public:
  bool RunTemplateWizard(TemplateVariableMap&, bool) override { return accept; }
  bool EditConditions(ConditionTexts& t) override {
    t.appear = u"2030/01/01";
    return accept;
  }
  bool EditEffect(PropertyCode, EffectPageValues& v) override {
    v.delay = ValueRange::Of(3, 4);
    return accept;
  }
  bool EditPictureSheet(const PageTargets& targets, PictureSourceValues& source) override {
    // The pages apply through the edit engine while recording is off.
    if (accept) {
      source.sourceKind = 4;
      source.sourceText = u"http://example.invalid/a.png";
      ApplyPictureSource(*targets.object, targets.subsets, static_cast<uint16_t>(targets.subset), source);
      targets.document->ApplyPropertyChange(nullptr, 0x20003, kVariantTrue, PropertyValue(), nullptr, true,
                                            kOwnMaterialKey);
    }
    return accept;
  }
  bool EditOverlayText(OverlayTextValues& v, const CdxDataFile*) override {
    const std::u16string t = u"Title";
    v.text.SetLines(&t, nullptr, nullptr);
    v.sourceKind = 1;
    return accept;
  }
  // A choice of 0 means no child object, which is what clears the link in the child-object test.
  bool SelectObject(const CdxDataScene&, uint32_t& chosen) override {
    chosen = 0;
    return accept;
  }
  bool EditTextMesh(TextMeshChoice& c, bool) override {
    c.text = u"new text";
    return accept;
  }
  bool EditPadding(const PageTargets& targets) override {
    if (accept) targets.document->ApplyPropertyChange(nullptr, 0x20003, kVariantTrue, PropertyValue(), nullptr,
                                                     true, kOwnMaterialKey);
    return accept;
  }
  bool MaterialMechanic(StudioDocument&, CdxDataObject& o) override {
    if (accept) o.SetMaterialColor(kOwnMaterialKey, 0xFF123456);
    return accept;
  }
  bool EditSceneSetup(SceneSetupValues& v) override {
    v.startRedraw = 40;
    return accept;
  }
  bool EditReflections(const CdxDataScene&, ReflectionChoice& c) override {
    c.source = ReflectionChoice::Source::RainbowSphere;
    return accept;
  }
  // changed reports whether the manager altered anything; with false, an OK must drop its
  // snapshot.
  bool ManagePictureAlbums(CdxDataFile&, bool& changed) override {
    changed = albumChanged;
    return accept;
  }
  bool ManageStoryAlbums(CdxDataFile&, bool& changed) override {
    changed = albumChanged;
    return accept;
  }
  bool EditPictureAlbum(CdxDataFile&, CdxDataTextureAlbum&, uint32_t) override { return accept; }
  bool EditStoryAlbum(CdxDataFile&, CdxDataTextAlbum&) override { return accept; }
  bool EditDocumentInfo(DocumentInfo& info) override {
    info.title = u"Title";
    return accept;
  }

  bool accept = true;
  bool albumChanged = true;
};

class EditorsTest : public StudioTest {
 protected:
  // editors is declared last, so frame, ui and prompts are built before it receives references to
  // them. Reordering the members would hand it objects that are not yet built.
  EditorsTest() : editors(doc, host, frame, ui, prompts) {}
  ScriptedFrame frame;
  ScriptedEditors ui;
  ScriptedUiPrompts prompts;
  DocumentEditors editors;
};

// afterOk and afterCancel are the expected undo positions after a cleared stack;
// modifiedAfterCancel is the modified flag expected after Cancel.
struct SnapshotCase {
  const char* what;
  std::function<void(DocumentEditors&)> run;
  int afterOk;
  int afterCancel;
  bool modifiedAfterCancel;
};

// ---- undo steps ---------------------------------------------------------------------------

TEST_F(EditorsTest, SnapshotsAfterOkAndCancel) {
  // Opens the property editor for the object's own material with the given code and expects the
  // code to be handled.
  const auto edit = [](PropertyCode code) {
    return [code](DocumentEditors& e) { EXPECT_TRUE(e.EditPropertyWithDialog(kOwnMaterialKey, code, nullptr)); };
  };
  const auto command = [](uint32_t id) { return [id](DocumentEditors& e) { EXPECT_TRUE(e.ExecuteCommand(id)); }; };
  // Editors opened by property code leave one snapshot even on Cancel and set the modified flag,
  // though the bytes stay the same. Command editors leave a snapshot only on OK. The picture sheet
  // leaves two on OK, and document information leaves none even on OK while still marking the
  // document modified.
  const SnapshotCase cases[] = {
      {"conditions", edit(0x10003), 1, 1, true},
      {"intro motion", edit(0x100003), 1, 1, true},
      {"object styles", edit(0x100013), 1, 1, true},
      {"picture sheet", edit(0x100007), 2, 1, true},
      {"overlay text", edit(0x10000e), 1, 1, true},
      {"child object", edit(0x100012), 1, 1, true},
      {"3D text", edit(0x100014), 1, 1, true},
      {"padding sheet", command(cmd::kObjectTextPadding), 1, 0, false},
      {"material mechanic", command(cmd::kObjectMaterialMechanic), 1, 0, false},
      {"scene setup", command(cmd::kSceneSetup), 1, 0, false},
      {"scene reflections", command(cmd::kSceneReflections), 1, 0, false},
      {"picture albums", command(cmd::kTextureAlbumManage), 1, 0, false},
      {"story albums", command(cmd::kTextAlbumManage), 1, 0, false},
      {"document information", command(cmd::kFileProperties), 0, 0, false},
  };
  for (const SnapshotCase& c : cases) {
    for (bool accept : {true, false}) {
      SCOPED_TRACE(std::string(c.what) + (accept ? " OK" : " Cancel"));
      BlankWithObject();
      doc.UndoStack().Clear();
      doc.SetModifiedFlag(false);
      // The serialized document is captured before the dialog, because Cancel must give back
      // exactly these bytes.
      const auto before = DocumentBytes(doc.Record());
      ui.accept = accept;
      c.run(editors);
      EXPECT_EQ(doc.UndoStack().Position(), accept ? c.afterOk : c.afterCancel);
      // Recording must be back on after every editor, including the picture sheet, whose pages
      // apply with recording off.
      EXPECT_TRUE(doc.UndoStack().recording);
      if (!accept) {
        EXPECT_EQ(doc.IsModified(), c.modifiedAfterCancel);
        EXPECT_EQ(DocumentBytes(doc.Record()), before) << "Cancel changed the document";
      } else {
        EXPECT_TRUE(doc.IsModified());
      }
    }
  }
}

TEST_F(EditorsTest, PictureSheetSnapshotsBothHoldTheStateBeforeTheSheet) {
  BlankWithObject();
  doc.UndoStack().Clear();
  const auto before = DocumentBytes(doc.Record());
  ASSERT_TRUE(editors.EditPropertyWithDialog(kOwnMaterialKey, 0x100007, nullptr));
  ASSERT_EQ(doc.UndoStack().Position(), 2);
  for (int i = 0; i < 2; ++i) {
    // Both of the sheet's snapshots hold the document as it was before the sheet opened, so
    // undoing either one returns there.
    EXPECT_EQ(DocumentBytes(*doc.UndoStack().Slot(i)->Document()), before);
  }
  uint16_t kind = 0;
  ASSERT_NE(doc.SelectedObject(), nullptr);
  doc.SelectedObject()->GetMaterialPicture(kOwnMaterialKey, &kind, nullptr, nullptr);
  EXPECT_EQ(kind, 4);
}

TEST_F(EditorsTest, CodesWithoutAnEditorLeaveNoUndoStep) {
  BlankWithObject();
  doc.UndoStack().Clear();
  // 0x40001 has no dialog editor, so the call returns false and leaves no snapshot. The font
  // changes are refused for a code naming no font part and for a null font.
  EXPECT_FALSE(editors.EditPropertyWithDialog(kOwnMaterialKey, 0x40001, nullptr));
  platform::LogFont font;
  EXPECT_FALSE(editors.ApplyFontChange(&font, 0x10001, true));
  EXPECT_FALSE(editors.ApplyFontChange(nullptr, 0x400002, true));
  EXPECT_EQ(doc.UndoStack().Position(), 0);
  doc.SetSelection(doc.CurrentScene(), nullptr);
  // With no object selected, even a code that has an editor is refused.
  EXPECT_FALSE(editors.EditPropertyWithDialog(kOwnMaterialKey, 0x10003, nullptr));
}

TEST_F(EditorsTest, ChildObjectChoiceOfNoneClearsTheLink) {
  CdxDataObject& o = BlankWithObject();
  o.values.backgroundChildId[1] = 77;
  // WithTextPart folds the text part into the code, part 1 here. The scripted choice 0 clears only
  // that part's link.
  EXPECT_TRUE(editors.EditPropertyWithDialog(kOwnMaterialKey, pc::WithTextPart(0x100012, 1), nullptr));
  EXPECT_EQ(o.values.backgroundChildId[1], 0u);
  // A code addressing no text part changes nothing.
  o.values.backgroundChildId[2] = 5;
  // Parts run from 0 to 2, so part 3 addresses none: the call still returns true and changes
  // nothing.
  EXPECT_TRUE(editors.EditPropertyWithDialog(kOwnMaterialKey, pc::WithTextPart(0x100012, 3), nullptr));
  EXPECT_EQ(o.values.backgroundChildId[2], 5u);
}

TEST_F(EditorsTest, TextMeshMarkersAreShownShortAndStoredLong) {
  CdxDataObject& o = BlankWithObject();
  // The text is stored with the long marker prefix; the dialog must see it as "<!", and its answer
  // is stored back with the prefix.
  const std::u16string stored = std::u16string(kFieldMarkerPrefix) + u"CLOCK=%H>";
  o.mesh.SetText(&stored);
  struct Capture : ScriptedEditors {
    bool EditTextMesh(TextMeshChoice& c, bool fontFirst) override {
      shown = c.text;
      first = fontFirst;
      c.text = u"<!CLOCK=%M>";
      return true;
    }
    std::u16string shown;
    bool first = false;
  } capture;
  DocumentEditors e(doc, host, frame, capture, prompts);
  // Code 0x400001 opens the 3D text editor with fontFirst set.
  EXPECT_TRUE(e.EditPropertyWithDialog(kOwnMaterialKey, 0x400001, nullptr));
  EXPECT_EQ(capture.shown, u"<!CLOCK=%H>");
  EXPECT_TRUE(capture.first);
  EXPECT_EQ(o.mesh.text3D, std::u16string(kFieldMarkerPrefix) + u"CLOCK=%M>");
}

TEST_F(EditorsTest, FontChangesReachTheirTextPart) {
  CdxDataObject& o = BlankWithObject();
  platform::LogFont font;
  font.SetFaceName(u"Serif");
  font.lfHeight = -640;  // 24 pt at 96 pixels per inch, in twentieths
  font.lfWeight = 700;
  font.lfItalic = 1;
  ASSERT_TRUE(editors.ApplyFontChange(&font, pc::WithTextPart(0x400002, 1), true));
  EXPECT_EQ(o.fonts[1].FaceName(), u"Serif");
  // 640 twentieths are 32 pixels, and 32 × 72 / 96 gives the 24 points read back.
  EXPECT_FLOAT_EQ(o.fonts[1].Size(), 24.0f);
  EXPECT_TRUE(o.fonts[1].IsItalic());
  // Only the addressed part changes; the other parts keep their faces.
  EXPECT_NE(o.fonts[0].FaceName(), u"Serif");

  // EditTextPartFont takes its font from the queued prompt answer, and it refuses part 3.
  prompts.fonts.push_back(font);
  EXPECT_TRUE(editors.EditTextPartFont(pc::WithTextPart(0x400002, 2)));
  EXPECT_EQ(o.fonts[2].FaceName(), u"Serif");
  EXPECT_FALSE(editors.EditTextPartFont(pc::WithTextPart(0x400002, 3)));
}

// The ribbon's font commands and the property grid share one rule: what the grid
// refuses, the ribbon refuses too, with no undo step and the document unchanged.
TEST_F(EditorsTest, RibbonFontCommandsRefuseWhatTheGridRefuses) {
  platform::LogFont good;
  good.SetFaceName(u"Serif");
  good.lfHeight = -640;
  platform::LogFont unstorable = good;
  // Negating INT32_MIN overflows, so no positive height matches it.
  unstorable.lfHeight = std::numeric_limits<int32_t>::min();  // no size fits it
  struct RefusedCase {
    const char* what;
    platform::LogFont font;
    bool withScene;
  };
  const RefusedCase cases[] = {
      {"height with no positive twin", unstorable, true},
      {"no current scene", good, false},
  };
  for (const RefusedCase& c : cases) {
    SCOPED_TRACE(c.what);
    CdxDataObject& o = BlankWithObject();
    // The object stays selected, but no scene is current.
    if (!c.withScene) doc.SetSelection(nullptr, &o);
    doc.UndoStack().Clear();
    doc.SetModifiedFlag(false);
    const auto before = DocumentBytes(doc.Record());
    EXPECT_FALSE(doc.ApplyFontChange(c.font, pc::WithTextPart(pc::kTextPartFont, 1), true));
    prompts.fonts.push_back(c.font);
    // The ribbon command is still handled and consumes the queued font prompt, yet the change must
    // not reach the document.
    EXPECT_TRUE(editors.ExecuteCommand(cmd::kObjectTextBodyFont));
    EXPECT_TRUE(prompts.fonts.empty()) << "the font prompt was not shown";
    EXPECT_FALSE(editors.ApplyFontChange(&c.font, pc::WithTextPart(pc::kTextPartFont, 1), true));
    EXPECT_EQ(doc.UndoStack().Position(), 0);
    EXPECT_FALSE(doc.IsModified());
    // A refusal leaves no trace: no snapshot, no modified flag and the same bytes.
    EXPECT_EQ(DocumentBytes(doc.Record()), before);
  }
  // A code naming no text part is refused on both roads too.
  BlankWithObject();
  doc.UndoStack().Clear();
  EXPECT_FALSE(doc.ApplyFontChange(good, pc::WithTextPart(pc::kTextPartFont, 3), true));
  EXPECT_FALSE(editors.ApplyFontChange(&good, pc::WithTextPart(pc::kTextPartFont, 3), true));
  EXPECT_EQ(doc.UndoStack().Position(), 0);
}

// ---- the command table ------------------------------------------------------------------

// Each command opens its editor on its code, for the object's own material or
// for the ribbon's selected subsets.
TEST_F(EditorsTest, CommandsOpenTheirEditors) {
  // Every editor answers Cancel and logs what it was opened with. Each command is therefore
  // checked by the editor it reached, and nothing changes the document.
  struct Recording : ScriptedEditors {
    bool EditConditions(ConditionTexts&) override { return Log("conditions"); }
    bool EditEffect(PropertyCode code, EffectPageValues& v) override {
      char text[48];
      // Logs the code in hex and the OR of the two material pair values, which shows which
      // material the page was filled from.
      std::snprintf(text, sizeof text, "effect %x of %u", code,
                    static_cast<uint32_t>(v.materialStagePair | v.materialMainPair));
      return Log(text);
    }
    bool EditPictureSheet(const PageTargets& t, PictureSourceValues&) override {
      return Log("picture of " + std::to_string(t.subset) + (t.subsets ? " listed" : ""));
    }
    bool EditOverlayText(OverlayTextValues&, const CdxDataFile*) override { return Log("overlay text"); }
    bool EditTextMesh(TextMeshChoice&, bool fontFirst) override { return Log(fontFirst ? "font" : "3D text"); }
    bool Log(std::string what) {
      log.push_back(std::move(what));
      return false;
    }
    std::vector<std::string> log;
  } recording;
  DocumentEditors e(doc, host, frame, recording, prompts);
  CdxDataObject& o = BlankWithObject(0x102);
  frame.subsets = {1};
  // The material effects tell which material the page was filled from.
  for (const auto& [key, word] : {std::pair<uint16_t, uint32_t>{kOwnMaterialKey, 99}, {1, 11}}) {
    // The own material gets 99 and subset 1 gets 11, in every effect stage.
    const EffectFlagWords words{word, 0};
    o.SetMaterialIntroEffect(key, &words, nullptr);
    o.SetMaterialMainEffect(key, &words, nullptr);
    o.SetMaterialOutroEffect(key, &words, nullptr, nullptr);
  }
  // The material commands read subset 1, the selected one, and the base material commands read the
  // own material. The object picture goes to the listed subsets with subset 1 current, while the
  // base picture targets 65535 with no list.
  const std::pair<uint32_t, const char*> opens[] = {
      {cmd::kMotionIntro, "effect 100003 of 0"},
      {cmd::kMotionMain, "effect 100004 of 0"},
      {cmd::kMotionOutro, "effect 100005 of 0"},
      {cmd::kMaterialIntro, "effect 10000b of 11"},
      {cmd::kMaterialMain, "effect 10000c of 11"},
      {cmd::kMaterialOutro, "effect 10000d of 11"},
      {cmd::kBaseMaterialIntro, "effect 10000b of 99"},
      {cmd::kBaseMaterialMain, "effect 10000c of 99"},
      {cmd::kBaseMaterialOutro, "effect 10000d of 99"},
      {cmd::kObjectMaterialPicture, "picture of 1 listed"},
      {cmd::kBaseMaterialPicture, "picture of 65535"},
      {cmd::kObjectEditText, "3D text"},
      {cmd::kObjectStyles, "effect 100013 of 0"},
      {cmd::kObjectTextEdit, "overlay text"},
      {cmd::kObjectTextEffectIntro, "effect 10000f of 0"},
      {cmd::kObjectTextEffectOutro, "effect 100010 of 0"},
      {cmd::kObjectConditionalLogic, "conditions"},
  };
  for (const auto& [id, what] : opens) {
    recording.log.clear();
    EXPECT_TRUE(e.ExecuteCommand(id)) << id;
    EXPECT_EQ(recording.log, std::vector<std::string>{what}) << id;
  }
  frame.subsets.clear();
  recording.log.clear();
  e.ExecuteCommand(cmd::kMaterialIntro);
  // With no subset selected, the material command falls back to the own material.
  EXPECT_EQ(recording.log, std::vector<std::string>{"effect 10000b of 99"}) << "no subset selected: own material";

  // The text parts' child objects and fonts, each its own part.
  platform::LogFont serif;
  serif.SetFaceName(u"Serif");
  serif.lfHeight = -320;
  const uint32_t childOf[] = {cmd::kObjectTextTitleChild, cmd::kObjectTextBodyChild, cmd::kObjectTextFooterChild};
  const uint32_t fontOf[] = {cmd::kObjectTextTitleFont, cmd::kObjectTextBodyFont, cmd::kObjectTextFooterFont};
  for (uint32_t part = 0; part < 3; ++part) {
    SCOPED_TRACE(part);
    // Each child command must clear only its own part's link.
    o.values.backgroundChildId = {77, 77, 77};
    EXPECT_TRUE(editors.ExecuteCommand(childOf[part]));
    for (uint32_t p = 0; p < 3; ++p) EXPECT_EQ(o.values.backgroundChildId[p], p == part ? 0u : 77u);
    // Fonts are reset so that only the commanded part can read "Serif" afterwards.
    for (CdxDataFont& font : o.fonts) font = CdxDataFont{};
    prompts.fonts.push_back(serif);
    EXPECT_TRUE(editors.ExecuteCommand(fontOf[part]));
    for (uint32_t p = 0; p < 3; ++p) EXPECT_EQ(o.fonts[p].FaceName() == u"Serif", p == part);
  }

  // The motion tab's edits, each onto its own range.
  const std::pair<uint32_t, ValueRange ObjectValues::*> edits[] = {
      {cmd::kMotionIntroDelay, &ObjectValues::introDelay},
      {cmd::kMotionIntroDuration, &ObjectValues::introDuration},
      {cmd::kMotionIntroSpeed, &ObjectValues::introSpeed},
      {cmd::kMotionMainSpeed, &ObjectValues::mainSpeed},
      {cmd::kMotionMainRange, &ObjectValues::mainRange},
      {cmd::kMotionOutroDelay, &ObjectValues::outroDelay},
      {cmd::kMotionOutroDuration, &ObjectValues::outroDuration},
      {cmd::kMotionOutroSpeed, &ObjectValues::outroSpeed},
  };
  // "7<8" is the range syntax: minimum 7, maximum 8.
  frame.editText = u"7<8";
  for (const auto& [id, field] : edits) {
    o.values.*field = ValueRange::Of(0, 0);
    EXPECT_TRUE(editors.ExecuteCommand(id));
    EXPECT_FALSE((o.values.*field).Differs(ValueRange::Of(7, 8))) << id;
  }

  // lit starts at 1, so reading 0 proves the command turned lighting off.
  uint8_t lit = 1;
  frame.lit = true;
  EXPECT_TRUE(editors.ExecuteCommand(cmd::kMaterialLighting));
  o.GetMaterialLighting(kOwnMaterialKey, &lit, nullptr);
  EXPECT_EQ(lit, 0) << "Lighting turns a lit material off";
  // An id with no row in the table is not handled.
  EXPECT_FALSE(editors.ExecuteCommand(1)) << "no row";
}

// ---- the ribbon's numeric edits and states ----------------------------------------------

TEST_F(EditorsTest, RibbonEditsParseRangesAndConvertUnits) {
  CdxDataObject& o = BlankWithObject(0x102);
  frame.subsets = {0, 1};
  frame.editText = u"90";
  host.Take();
  // 90 degrees is stored in radians, 90 × π / 180 ≈ 1.5708, in each selected subset, and the views
  // redraw.
  editors.ApplyRibbonEditValue(0x80003, cmd::kObjectFillAngle);
  for (uint16_t k : frame.subsets) {
    float angle = 0;
    o.GetMaterialFill(k, nullptr, nullptr, nullptr, &angle);
    EXPECT_NEAR(angle, 1.5708f, 1e-4f);
  }
  EXPECT_NE(std::find(host.calls.begin(), host.calls.end(), "views(1)"), host.calls.end());

  host.Take();
  frame.editText = u"2<5";
  EXPECT_TRUE(editors.ExecuteCommand(cmd::kMotionIntroDelay));
  EXPECT_FALSE(o.values.introDelay.Differs(ValueRange::Of(2, 5))) << o.values.introDelay.minimum;
  // The motion edit changes the value without redrawing the views.
  EXPECT_EQ(std::count(host.calls.begin(), host.calls.end(), "views(1)"), 0);

  // Refused texts change nothing and say why; an emptied edit says nothing.
  const int position = doc.UndoStack().Position();
  struct Bad {
    const char16_t* text;
    PropertyCode code;
    bool told;
  };
  // An empty or blank edit is ignored silently. Text that does not parse, a half range, and a
  // negative or fractional value for 0x2000001 are refused with an error prompt.
  for (const Bad& bad : {Bad{u"", 0x40001, false}, Bad{u"  ", 0x80003, false}, Bad{u"abc", 0x40001, true},
                         Bad{u"1<", 0x40001, true}, Bad{u"-1", 0x2000001, true}, Bad{u"1.5", 0x2000001, true},
                         Bad{u"abc", 0x80003, true}}) {
    frame.editText = bad.text;
    prompts.asked.clear();
    editors.ApplyRibbonEditValue(bad.code, 0);
    ASSERT_EQ(prompts.asked.size(), bad.told ? 1u : 0u) << platform::Utf16ToUtf8(bad.text);
    if (bad.told) {
      EXPECT_NE(prompts.asked[0].find(u"is not accepted"), std::u16string::npos);
      EXPECT_EQ(prompts.icons.back(), PromptIcon::Error);
    }
  }
  // None of the refused texts moved the undo position.
  EXPECT_EQ(doc.UndoStack().Position(), position);
  frame.editText = u"3";
  editors.ApplyRibbonEditValue(0x2000001, 0);
  // 0x2000001 writes baseQuantity, and 3 is accepted.
  EXPECT_EQ(o.values.baseQuantity, 3u);

  // The frame hands its own tabs' edits to the same table.
  for (uint32_t id : {cmd::kMotionCycleCount, cmd::kMotionCycleDelay, cmd::kObjectRotationX, cmd::kObjectRotationY,
                      cmd::kObjectRotationZ, cmd::kObjectMeshVariable1, cmd::kObjectQuantity, cmd::kObjectFillAngle,
                      cmd::kMaterialSpecularPower, cmd::kMotionIntroDelay}) {
    // These ids go through the same edit table as the ribbon's own edits.
    EXPECT_TRUE(DocumentEditors::IsRibbonEdit(id)) << id;
  }
  EXPECT_FALSE(DocumentEditors::IsRibbonEdit(cmd::kMaterialLighting));
  frame.editText = u"4";
  EXPECT_TRUE(editors.ExecuteCommand(cmd::kObjectQuantity));
  EXPECT_EQ(o.values.baseQuantity, 4u);
}

TEST_F(EditorsTest, RibbonStatesFollowTheSelection) {
  struct Case {
    uint32_t id;
    bool lit;
    uint8_t fillType;
    CommandState expected;
  };
  // Lighting's check follows the frame's lit flag. Specular colour is enabled only when lit, and
  // specular power is greyed when unlit. The fill angle, second colour and second alpha depend on
  // the fill type byte as listed.
  const Case cases[] = {
      {cmd::kMaterialLighting, true, 0, {true, true}},
      {cmd::kMaterialLighting, false, 0, {true, false}},
      {cmd::kMaterialSpecularPower, false, 0, {false, false}},
      {cmd::kObjectReflectivity, true, 0, {true, false}},
      {cmd::kObjectFillAngle, false, 0x80, {true, false}},
      {cmd::kObjectFillAngle, false, 0x81, {false, false}},
      {cmd::kObjectMaterialColour2, false, 0, {false, false}},
      {cmd::kObjectMaterialAlpha2, false, 0x40, {true, false}},
      {cmd::kObjectEditText, false, 0, {false, false}},
      {cmd::kMaterialSpecularColour, true, 0, {true, false}},
      {cmd::kMaterialSpecularColour, false, 0, {false, false}},
  };
  CdxDataObject& o = BlankWithObject();
  for (const Case& c : cases) {
    frame.lit = c.lit;
    // The fill type is written into the own material before each query.
    o.SetMaterialFill(kOwnMaterialKey, &c.fillType, nullptr, nullptr, nullptr);
    EXPECT_EQ(editors.QueryCommand(c.id), c.expected) << c.id;
  }
  // An id with no row converts to false.
  EXPECT_FALSE(editors.QueryCommand(1));
  for (bool variable : {true, false}) {
    frame.shapeVariable = variable;
    // The mesh variable button is enabled exactly when the shape has a variable, and it is never
    // checked.
    EXPECT_EQ(editors.QueryCommand(cmd::kObjectMeshVariable1), (CommandState{variable, false}));
  }
  doc.SetSelection(doc.CurrentScene(), nullptr);
  EXPECT_EQ(editors.QueryCommand(cmd::kMaterialLighting), (CommandState{false, false}));
}

TEST_F(EditorsTest, RangeText) {
  struct Case {
    const char16_t* text;
    bool ok;
    float minimum, maximum;
  };
  const Case cases[] = {{u"2", true, 2, 2}, {u" 1.5 < 3 ", true, 1.5f, 3}, {u"-4<-1", true, -4, -1},
                        {u"", false, 0, 0}, {u"1<2<3", false, 0, 0},    {u"inf", false, 0, 0},
                        {u"3 < 1", true, 3, 3}};  // a reversed range keeps its first number
  // The ribbon's edits read their text with the grid's parser.
  for (const Case& c : cases) {
    RangeTextValue typed(RangeValueType::Float);
    // ParseRangeText returns nonzero on failure, hence the negation. Spaces around the numbers are
    // allowed, while a second "<" or "inf" is refused.
    EXPECT_EQ(!typed.ParseRangeText(c.text), c.ok);
    if (c.ok) {
      EXPECT_EQ(typed.Minimum(), c.minimum);
      EXPECT_EQ(typed.Maximum(), c.maximum);
    }
  }
}

// ---- scene, albums and template --------------------------------------------------------

TEST_F(EditorsTest, AlbumManagerOkWithoutChangeDropsTheSnapshot) {
  BlankWithObject();
  doc.UndoStack().Clear();
  ui.albumChanged = false;
  // OK without a change drops the snapshot and posts no tree change; with a change, one snapshot
  // stays and the tree is told once.
  editors.ManageStoryAlbums();
  EXPECT_EQ(doc.UndoStack().Position(), 0);
  EXPECT_EQ(frame.treeChangedPosts, 0);
  ui.albumChanged = true;
  editors.ManageStoryAlbums();
  EXPECT_EQ(doc.UndoStack().Position(), 1);
  EXPECT_EQ(frame.treeChangedPosts, 1);
}

TEST_F(EditorsTest, DeletingAStoryAlbumClearsEveryUserInOneStep) {
  CdxDataObject& first = BlankWithObject();
  doc.InsertObject2D(1);
  ASSERT_NE(doc.SelectedObject(), nullptr);
  CdxDataObject& second = *doc.SelectedObject();
  CdxDataTextAlbum* album = nullptr;
  uint8_t id = 0;
  ASSERT_EQ(doc.Record().AddTextAlbum(&album, &id), S_OK);
  first.values.overlayAlbumId = id;
  second.values.overlayAlbumId = id;
  doc.UndoStack().Clear();

  // No keeps the album. Yes deletes it and resets every object that used it to kNoOverlayAlbum,
  // all in one snapshot.
  prompts.answers = {PromptAnswer::No};
  editors.DeleteStoryAlbum(id);
  EXPECT_EQ(doc.Record().TextAlbumMap().count(id), 1u);
  prompts.answers = {PromptAnswer::Yes};
  editors.DeleteStoryAlbum(id);
  EXPECT_EQ(doc.Record().TextAlbumMap().count(id), 0u);
  EXPECT_EQ(first.values.overlayAlbumId, kNoOverlayAlbum);
  EXPECT_EQ(second.values.overlayAlbumId, kNoOverlayAlbum);
  EXPECT_EQ(doc.UndoStack().Position(), 1);
  EXPECT_EQ(prompts.icons.back(), PromptIcon::Question);
  // The album is gone, so no question is asked, and only the two earlier questions are on record.
  editors.DeleteStoryAlbum(id);  // gone: no question
  EXPECT_EQ(prompts.asked.size(), 2u);
}

TEST_F(EditorsTest, ColourCommands) {
  // Without a current scene only the mirror and the modified flag change.
  frame.ribbonColour = 0x00563412;
  // With no current scene, only the background mirror and the modified flag change, and no
  // snapshot is pushed.
  EXPECT_TRUE(editors.ExecuteCommand(cmd::kSceneBackgroundColour));
  EXPECT_EQ(doc.BackgroundColorref(), 0x00563412u);
  EXPECT_TRUE(doc.IsModified());
  EXPECT_EQ(doc.UndoStack().Position(), 0);

  BlankWithObject();
  doc.UndoStack().Clear();
  EXPECT_TRUE(editors.ExecuteCommand(cmd::kSceneAmbientColour));
  // The scene stores the colour with its red and blue bytes swapped: the ribbon's 0x00563412
  // becomes 0x00123456.
  EXPECT_EQ(Scene().ambientColour, 0x00123456u);
  EXPECT_EQ(doc.UndoStack().Position(), 1);

  prompts.colours.push_back(0x00FF0000u);
  // The prompt's 0x00FF0000 is stored swapped as 0x000000FF, and the ribbon button gets the
  // prompt's value back. The undo position stays at 1.
  EXPECT_TRUE(editors.ExecuteCommand(cmd::kChooseBackgroundColour));  // the colour prompt
  EXPECT_EQ(Scene().backgroundColour, 0x000000FFu);
  EXPECT_EQ(doc.UndoStack().Position(), 1);
  ASSERT_FALSE(host.ribbon.empty());
  EXPECT_EQ(host.ribbon.back(), (std::pair<uint32_t, uint32_t>{cmd::kSceneBackgroundColour, 0x00FF0000u}));
}

TEST_F(EditorsTest, CustomizeTemplateWithoutItemsSaysSo) {
  BlankWithObject();
  EXPECT_TRUE(editors.ExecuteCommand(cmd::kTemplateWizard));
  ASSERT_EQ(prompts.asked.size(), 1u);
  // With no template items the command only informs the user, and the document is not marked
  // customised.
  EXPECT_EQ(prompts.asked[0], u"The current document does not contain any template customizable items.");
  EXPECT_EQ(prompts.icons[0], PromptIcon::Information);
  EXPECT_FALSE(doc.TemplateCustomised());
}

TEST_F(EditorsTest, CustomizeTemplateAppliesWithOneSnapshot) {
  CdxDataObject& o = BlankWithObject();
  const std::u16string line = std::u16string(kFieldMarkerPrefix) + u"?$Who=me>";
  CdxDataText text;
  text.SetLines(&line, nullptr, nullptr);
  o.SetOwnText(&text);
  doc.UndoStack().Clear();
  doc.SetModifiedFlag(false);
  ui.accept = true;
  // OK applies with one snapshot, marks the document modified and customised, clears the selection
  // and asks nothing.
  editors.OnTemplateWizard();
  EXPECT_TRUE(doc.TemplateCustomised());
  EXPECT_EQ(doc.UndoStack().Position(), 1);
  EXPECT_TRUE(doc.IsModified());
  EXPECT_EQ(doc.SelectedObject(), nullptr);
  EXPECT_TRUE(prompts.asked.empty());
}

}  // namespace

namespace {

TEST_F(EditorsTest, PictureLayoutReachesEverySelectedSubsetInOneEditEach) {
  CdxDataObject& o = BlankWithObject(0x102);
  // Builds the items for subset 0 of the object; their labels are the pane's rows.
  std::vector<PageItem> items = PictureLayoutItems(o, 0);
  std::vector<std::u16string> labels;
  for (const PageItem& item : items) labels.push_back(item.label);
  // The rows as the property pane shows them.
  EXPECT_EQ(labels, (std::vector<std::u16string>{u"Picture Scale By", u"Picture Scale X %", u"Picture Scale Y %",
                                                 u"Picture Center", u"Picture Tiling X", u"Picture Tiling Y",
                                                 u"Picture Border Color", u"Picture Offset X %",
                                                 u"Picture Offset Y %"}));
  for (PageItem& item : items) {
    // 50 % is stored as 0.5, and Center yes is stored as 1.
    if (item.label == u"Picture Scale X %") item.number = 50;
    if (item.label == u"Picture Center") item.yes = true;
  }
  EXPECT_FALSE(PictureOffsetEnabled(items));
  const std::vector<uint16_t> subsets{0, 1};
  // One call writes the edited items into every subset in the list.
  ApplyPictureLayout(doc, items, &subsets, 0);
  for (uint16_t k : subsets) {
    float scaleX = 0;
    uint8_t centre = 0;
    o.GetMaterialPictureScaling(k, nullptr, &scaleX, nullptr, &centre);
    EXPECT_FLOAT_EQ(scaleX, 0.5f) << "subset " << k;
    EXPECT_EQ(centre, 1);
  }
}

TEST_F(EditorsTest, PaddingItemsFollowTheOverlay) {
  CdxDataObject& o = BlankWithObject();
  // Without any overlay text, only the two overlay paddings appear.
  EXPECT_EQ(OverlayPaddingItems(o).size(), 2u) << "no overlay: the overlay paddings only";
  CdxDataText text;
  const std::u16string body = u"body", footer = u"footer";
  // There is no title line, so only the body and footer paddings join the overlay's two.
  text.SetLines(nullptr, &body, &footer);
  o.SetOwnText(&text);
  std::vector<std::u16string> labels;
  for (const PageItem& item : OverlayPaddingItems(o)) labels.push_back(item.label);
  EXPECT_EQ(labels, (std::vector<std::u16string>{u"Overlay Padding X", u"Overlay Padding Y", u"Body Padding X",
                                                  u"Body Padding Y", u"Footer Padding X", u"Footer Padding Y"}));
  o.SetOwnText(nullptr);
  o.values.overlayAlbumId = 1;
  // With a story album, all three parts get two rows each: 2 + 3 × 2 = 8.
  EXPECT_EQ(OverlayPaddingItems(o).size(), 8u) << "a story album shows all three parts";
}

}  // namespace
