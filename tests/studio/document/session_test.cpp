// A whole editing session through the document core alone, saved and read back.
#include <fstream>

#include "studio/commands/command_ids.h"
#include "studio_fixture.h"

using namespace scene_model;
using namespace studio::document;

namespace cmd = studio::commands;

namespace {

// Uses the shared fixture unchanged: a recording host, scripted dialogs and a temporary folder for
// each test.
class SessionTest : public StudioTest {};

TEST_F(SessionTest, AnEditedDocumentRoundTripsThroughItsFile) {
  ASSERT_TRUE(doc.NewDocument({}));
  doc.InsertObject3D(0x10000000);
  doc.InsertObject2D(0x605);
  TextMeshChoice choice;
  choice.text = u"Hello world";
  choice.font.lfHeight = -40;
  // InsertObject3DText takes this queued answer from the scripted text dialog instead of showing
  // one.
  dialogs.texts.push_back(choice);
  doc.InsertObject3DText(-1);
  const std::string mesh = PathOf("tri.obj");
  // A one-triangle OBJ file is written into the test folder, so the import reads a real file.
  std::ofstream(mesh) << "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n";
  ASSERT_EQ(doc.ImportObjectFile(mesh, false), S_OK);

  // Edit and arrange the star, move the text through the clipboard.
  ASSERT_EQ(Scene().ObjectList().size(), 4u);
  doc.SetSelection(doc.CurrentScene(), Scene().ObjectList()[1].get());
  const std::vector<uint16_t> subsets{0};
  EXPECT_TRUE(doc.ApplyPropertyChange(&subsets, 0x200001, 0x000080FFu, {}, nullptr, true, kOwnMaterialKey));
  EXPECT_TRUE(doc.ApplyPropertyChange(nullptr, 0x1000007, 0.2f, 0.3f, nullptr, true, kOwnMaterialKey));
  // The quadrant command replaces the 0.2 to 0.3 position range set just before it; after the
  // reload, position[0].minimum is 0.75.
  doc.ExecuteCommand(cmd::kPositionTopRightQuadrant);
  doc.ExecuteCommand(cmd::kRotateXClockwise);
  doc.SetSelection(doc.CurrentScene(), Scene().ObjectList()[2].get());
  // Cut then paste puts the text object at the end of the list, which is why later checks find it
  // with back() and at index 3.
  doc.EditCut();
  doc.EditPaste();
  EXPECT_TRUE(doc.ApplyPropertyChange(nullptr, 0x10001, u"Greeting", {}, nullptr, true, kOwnMaterialKey));

  // Undo the rename, redo it, and a light is there from the start.
  doc.StepUndo(true);
  ASSERT_EQ(Scene().ObjectList().size(), 4u);
  EXPECT_EQ(Scene().ObjectList().back()->name, u"Hello world");
  doc.StepUndo(false);
  ASSERT_EQ(Scene().ObjectList().size(), 4u);
  EXPECT_EQ(Scene().ObjectList().back()->name, u"Greeting");
  // NewDocument created the light, and none of the edits added or removed one.
  EXPECT_EQ(Scene().LightList().size(), 1u);

  const std::string path = PathOf("session.pmdli");
  ASSERT_TRUE(doc.SaveDocument(path.c_str()));
  // The bytes are captured before reopening, and reading the file back must reproduce them byte
  // for byte.
  const std::vector<uint8_t> edited = DocumentBytes(doc.Record());
  ASSERT_TRUE(doc.OpenDocument(path.c_str()));
  EXPECT_EQ(DocumentBytes(doc.Record()), edited);
  const auto& objects = Scene().ObjectList();
  EXPECT_EQ(objects[0]->name, u"Cube");
  EXPECT_EQ(objects[1]->name, u"5 Point Star");
  EXPECT_EQ(objects[1]->values.position[0].minimum, 0.75f);
  EXPECT_EQ(objects[2]->name, u"tri.obj");
  EXPECT_EQ(objects[3]->name, u"Greeting");
  EXPECT_EQ(objects[3]->mesh.text3D, u"Hello world");
}

}  // namespace
