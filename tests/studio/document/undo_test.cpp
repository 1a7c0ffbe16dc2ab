// Whole-document undo: the ten-slot history, redo, cancelled edits and what
// the frame is told.
#include <functional>

#include "studio/commands/command_ids.h"
#include "studio_fixture.h"

using namespace scene_model;
using namespace studio::document;

namespace cmd = studio::commands;

namespace {

class UndoTest : public StudioTest {
 protected:
  // Edit n names the selected object "n".
  void Edit(int n) {
    // The name is the letter 'A' + n, so Edit(1) gives "B" and Edit(3) gives "D".
    ASSERT_TRUE(doc.ApplyPropertyChange(nullptr, studio::document::property_code::kName, std::u16string(1, char16_t(u'A' + n)), {},
                                        nullptr, true, kOwnMaterialKey));
  }
  // The name of the last object in the current scene, or an empty string when the scene has none.
  std::u16string State() {
    const auto& objects = Scene().ObjectList();
    return objects.empty() ? u"" : objects.back()->name;
  }
  // Undo leaves nothing selected, so an edit that follows an undo must select the last object
  // again first.
  void Reselect() {
    ASSERT_FALSE(Scene().ObjectList().empty());
    doc.SetSelection(doc.CurrentScene(), Scene().ObjectList().back().get());
  }
};

// The history keeps ten states. After twelve edits, nine undos go back to the state after edit 3
// and stop there, and one more StepUndo changes nothing.
TEST_F(UndoTest, TwelveEditsThenNineUndosEndAtTheThirdEdit) {
  BlankWithObject();
  for (int n = 1; n <= 12; ++n) Edit(n);
  for (int i = 0; i < 9; ++i) {
    ASSERT_TRUE(doc.CanUndo()) << i;
    doc.StepUndo(true);
  }
  EXPECT_EQ(State(), u"D");  // the state after edit 3
  EXPECT_FALSE(doc.CanUndo());
  // With nothing left to undo, the undo command reports {false, false}.
  EXPECT_EQ(doc.QueryCommand(cmd::kEditUndo), (CommandState{false, false}));
  doc.StepUndo(true);
  EXPECT_EQ(State(), u"D");
}

TEST_F(UndoTest, ScriptedSequences) {
  struct Step {
    char op;  // 'e' edit, 'u' undo, 'r' redo, 'c' edit whose dialog was cancelled
    int n;
  };
  struct Script {
    const char* what;
    std::vector<Step> steps;
    std::u16string state;
    bool canUndo, canRedo;
  };
  const Script scripts[] = {
      {"edit edit undo redo", {{'e', 1}, {'e', 2}, {'u', 0}, {'r', 0}}, u"C", true, false},
      {"edit undo edit drops redo", {{'e', 1}, {'u', 0}, {'e', 2}}, u"C", true, false},
      {"undo redo undo", {{'e', 1}, {'e', 2}, {'u', 0}, {'r', 0}, {'u', 0}}, u"B", true, true},
      {"undo after a cancelled dialog", {{'e', 1}, {'e', 2}, {'c', 0}, {'u', 0}}, u"B", true, true},
      {"a cancelled dialog after undo keeps redo", {{'e', 1}, {'e', 2}, {'u', 0}, {'c', 0}, {'r', 0}}, u"C", true,
       false},
  };
  for (const Script& s : scripts) {
    SCOPED_TRACE(s.what);
    BlankWithObject();
    for (const Step& st : s.steps) {
      if (st.op == 'e') {
        Reselect();
        Edit(st.n);
      } else if (st.op == 'u' || st.op == 'r') {
        doc.StepUndo(st.op == 'u');
      } else {
        // A cancelled dialog pushes its snapshot and then drops it, without a change in between.
        doc.PushUndoSnapshot();
        doc.DropUndoSnapshot();
      }
    }
    EXPECT_EQ(State(), s.state);
    EXPECT_EQ(doc.CanUndo(), s.canUndo);
    EXPECT_EQ(doc.CanRedo(), s.canRedo);
  }
}

// Setting the name to the value it already has ("B" after one undo) succeeds but records no step.
// Property code 0x10002 is rejected. Neither call drops the redo history, so redo still reaches
// "C".
TEST_F(UndoTest, AnEditThatChangesNothingKeepsTheRedoHistory) {
  BlankWithObject();
  Edit(1);
  Edit(2);
  doc.StepUndo(true);
  Reselect();
  const PropertyValue sameName(std::u16string(u"B"));
  EXPECT_TRUE(doc.ApplyPropertyChange(nullptr, studio::document::property_code::kName, sameName, {}, nullptr, true, kOwnMaterialKey));
  EXPECT_FALSE(doc.ApplyPropertyChange(nullptr, 0x10002, u"x", {}, nullptr, true, kOwnMaterialKey));
  EXPECT_TRUE(doc.CanRedo());
  doc.StepUndo(false);
  EXPECT_EQ(State(), u"C");
}

// With recording off, the two edits add no snapshots, so the snapshot pushed before them covers
// both. Position is then 2, and one undo brings back the name from before them, "Square".
TEST_F(UndoTest, RecordingOffCoversASheetWithTheSnapshotBeforeIt) {
  BlankWithObject();
  doc.PushUndoSnapshot();
  doc.UndoStack().recording = false;
  Edit(1);
  Edit(2);
  doc.UndoStack().recording = true;
  EXPECT_EQ(doc.UndoStack().Position(), 2);
  doc.StepUndo(true);
  EXPECT_EQ(State(), u"Square");
}

// Undoing an insert into a second scene clears the selection, shows the first scene and empties
// the second. It also marks the document modified even though the flag was cleared before.
TEST_F(UndoTest, UndoSelectsNothingAndShowsTheFirstScene) {
  BlankWithObject();
  auto second = std::make_unique<CdxDataScene>();
  CdxDataScene* scene2 = second.get();
  doc.Record().SceneList().push_back(std::move(second));
  doc.SetSelection(scene2, nullptr);
  doc.InsertObject2D(5);
  // Discards the notifications made so far, so that only those caused by the undo are compared.
  host.Take();
  doc.SetModifiedFlag(false);

  doc.StepUndo(true);
  EXPECT_EQ(doc.SelectedObject(), nullptr);
  ASSERT_EQ(doc.Record().SceneList().size(), 2u);
  EXPECT_EQ(doc.CurrentScene(), doc.Record().SceneList().front().get());
  EXPECT_TRUE(doc.Record().SceneList()[1]->ObjectList().empty());
  EXPECT_TRUE(doc.IsModified());
  EXPECT_EQ(host.Take(), (std::vector<std::string>{"select(null)", "tree", "views(1)"}));
}

// Snapshots keep one record for an object that did not change between them;
// a change to any part of an object, made on the record itself, still gives
// the next snapshot its own record, so every step restores the whole document.
TEST_F(UndoTest, EveryStepRestoresTheWholeDocumentWhileRecordsAreShared) {
  struct Change {
    const char* what;
    std::function<void(CdxDataObject&)> apply;
  };
  const std::u16string face = u"Serif", title = u"Title", body = u"Body";
  // Each change touches a different part of a. -0.0 equals 0.0 as a float, so only the byte
  // comparison of the document can see that change.
  const Change changes[] = {
      {"placement", [](CdxDataObject& o) { o.values.position[0] = ValueRange::Of(0.7f, 0.7f); }},
      {"sign of zero", [](CdxDataObject& o) { o.values.rotation[1] = ValueRange::Of(-0.0f, -0.0f); }},
      {"name", [](CdxDataObject& o) { o.name = u"Renamed"; }},
      {"condition", [](CdxDataObject& o) { o.appearCondition = u"x"; }},
      {"own material", [](CdxDataObject& o) { o.SetMaterialColor(kOwnMaterialKey, 0xFF123456); }},
      {"subset material", [](CdxDataObject& o) { o.SetMaterialColor(0, 0xFF654321); }},
      {"picture", [&](CdxDataObject& o) { o.SetMaterialPicture(kOwnMaterialKey, &face, uint16_t(SourceKind::File)); }},
      {"mesh", [](CdxDataObject& o) { o.mesh.shapeScale[2] = 2.0f; }},
      {"font", [&](CdxDataObject& o) { o.fonts[1].Set(&face, 700, true, 2.0f); }},
      {"overlay text",
       [&](CdxDataObject& o) {
         CdxDataText text;
         text.SetLines(&title, &body, nullptr);
         o.SetOwnText(&text);
       }},
  };
  for (const Change& c : changes) {
    SCOPED_TRACE(c.what);
    CdxDataObject& a = BlankWithObject();
    a.SetMaterialColor(0, 0xFF00FF00);
    CdxDataText overlay;  // with an overlay the object stores its fonts
    overlay.SetLines(&title, nullptr, nullptr);
    a.SetOwnText(&overlay);
    doc.InsertObject2D(5);
    CdxDataObject* b = doc.SelectedObject();
    // The serialized document, so that each step is compared in full and not field by field.
    const auto initial = DocumentBytes(doc.Record());
    // A command's snapshot, then a change of `a` made on the record.
    doc.PushUndoSnapshot();
    c.apply(a);
    const auto changed = DocumentBytes(doc.Record());
    ASSERT_NE(changed, initial);
    // An edit of `b` through the property entry: its snapshot holds `a` as changed.
    doc.SetSelection(doc.CurrentScene(), b);
    Edit(1);
    const auto edited = DocumentBytes(doc.Record());
    // The first undo must give the changed bytes, which shows the edit's snapshot holds its own
    // record of a as changed; the second must give the initial bytes.
    doc.StepUndo(true);
    EXPECT_EQ(DocumentBytes(doc.Record()), changed);
    doc.StepUndo(true);
    EXPECT_EQ(DocumentBytes(doc.Record()), initial);
    // Two redos must bring back the document exactly as it was after the edit.
    doc.StepUndo(false);
    doc.StepUndo(false);
    EXPECT_EQ(DocumentBytes(doc.Record()), edited);
  }
}

}  // namespace
