// The document: new, open and save, the names given to unnamed objects, the
// screen shapes and the colours mirrored for the ribbon.
#include <fstream>

#include "studio/commands/command_ids.h"
#include "studio_fixture.h"

using namespace scene_model;
using namespace studio::document;

namespace cmd = studio::commands;

namespace {

// Fixture that builds a document file on disk with the CdxDataFile model, so the tests can open it
// through `doc` and compare what the studio makes of it.
class DocumentTest : public StudioTest {
 protected:
  // Saves a document built by `fill` and returns its path.
  template <typename F>
  std::string SaveBuilt(const std::string& name, F&& fill) {
    CdxDataFile file;
    fill(file);
    const std::string path = PathOf(name);
    // EXPECT rather than ASSERT: a failed save is still reported, but the path is returned anyway,
    // so the caller's open then fails as well.
    EXPECT_EQ(file.Save(path.c_str(), 0), S_OK);
    return path;
  }
  // The returned reference points into the file's scene list, which owns the scene through its
  // unique_ptr, so it stays valid while that list keeps the entry.
  static CdxDataScene& AddScene(CdxDataFile& file) {
    file.SceneList().push_back(std::make_unique<CdxDataScene>());
    return *file.SceneList().back();
  }
  // When no object is given, a CdxDataObject built from 1u is used, so callers need only pass a
  // name unless they want an object built another way.
  static CdxDataObject& AddObject(CdxDataScene& scene, std::u16string name, std::unique_ptr<CdxDataObject> o = {}) {
    if (!o) o = std::make_unique<CdxDataObject>(1u);
    o->name = std::move(name);
    // The reference is taken before the move, since `o` is empty afterwards and the scene's list
    // then owns the object.
    CdxDataObject& ref = *o;
    scene.AddObject(std::move(o), false);
    return ref;
  }
};

TEST_F(DocumentTest, ANewBlankDocumentHasOneSceneWithItsColourAndOneLight) {
  // The colour is stored in the scene with its low and high bytes swapped (0x00332211 becomes
  // 0x00112233), while BackgroundColorref gives back the value as passed.
  ASSERT_TRUE(doc.NewDocument({std::nullopt, 0x00332211}));
  ASSERT_EQ(doc.Record().SceneList().size(), 1u);
  CdxDataScene& scene = Scene();
  EXPECT_EQ(scene.backgroundColour, 0x00112233u);
  EXPECT_EQ(scene.LightList().size(), 1u);
  EXPECT_TRUE(scene.ObjectList().empty());
  EXPECT_EQ(doc.SelectedObject(), nullptr);
  EXPECT_TRUE(doc.IsModified());
  EXPECT_EQ(doc.BackgroundColorref(), 0x00332211u);
  EXPECT_EQ(doc.AmbientColorref(), 0x00111111u);
  // The ambient grey 0x111111 reads the same in either byte order, and it is the last value
  // mirrored to the ribbon.
  EXPECT_EQ(host.ribbon.back(), (std::pair<uint32_t, uint32_t>{cmd::kSceneAmbientColour, 0x111111}));
  // A new document clears the selection and then refreshes the tasks, in that order.
  EXPECT_EQ(host.Take(), (std::vector<std::string>{"select(null)", "tasks"}));
  EXPECT_FALSE(doc.CanUndo());
}

TEST_F(DocumentTest, OpeningNamesUnnamedObjectsAcrossScenes) {
  const std::string path = SaveBuilt("named.pmdli", [](CdxDataFile& f) {
    CdxDataScene& one = AddScene(f);
    AddObject(one, u"A");
    AddObject(one, u"");
    AddObject(one, u"C");
    one.AddLight(std::make_unique<CdxDataObject>(0u));
    CdxDataScene& two = AddScene(f);
    AddObject(two, u"");
    const std::u16string hello = u"Hello";
    // An object built from a text pointer is given that text in quotes as its name, here "Hello".
    AddObject(two, u"", std::make_unique<CdxDataObject>(&hello));
  });
  ASSERT_TRUE(doc.OpenDocument(path.c_str()));
  const auto& scenes = doc.Record().SceneList();
  ASSERT_EQ(scenes.size(), 2u);
  ASSERT_EQ(scenes[0]->ObjectList().size(), 3u);
  ASSERT_EQ(scenes[0]->LightList().size(), 1u);
  ASSERT_EQ(scenes[1]->ObjectList().size(), 2u);
  // Unnamed objects are numbered by their place among all objects across scenes, lights not
  // counted: A is 1, the blank one is 2, C is 3, and the first object of scene two is 4.
  EXPECT_EQ(scenes[0]->ObjectList()[1]->name, u"Object-#2");
  EXPECT_EQ(scenes[1]->ObjectList()[0]->name, u"Object-#4");
  EXPECT_EQ(scenes[1]->ObjectList()[1]->name, u"\"Hello\"");
  EXPECT_TRUE(scenes[0]->LightList()[0]->name.empty());
  EXPECT_EQ(doc.CurrentScene(), scenes[0].get());
  // Naming objects on open does not mark the document modified, unlike adding a missing scene
  // below.
  EXPECT_FALSE(doc.IsModified());
}

TEST_F(DocumentTest, ADocumentWithoutASceneOpensWithANewOne) {
  // The fill callback adds nothing, so the saved file has no scene.
  const std::string path = SaveBuilt("empty.pmdli", [](CdxDataFile&) {});
  ASSERT_TRUE(doc.OpenDocument(path.c_str()));
  ASSERT_EQ(doc.Record().SceneList().size(), 1u);
  EXPECT_EQ(doc.CurrentScene(), doc.Record().SceneList()[0].get());
  EXPECT_TRUE(doc.IsModified());
}

TEST_F(DocumentTest, AFailedOpenLeavesNothingHalfLoaded) {
  ASSERT_TRUE(doc.NewDocument({}));
  // Gives the document an object and a selection, so a failed open has state it must clear.
  doc.InsertObject2D(1);
  host.Take();
  const std::string bad = PathOf("bad.pmdli");
  // A file that exists but holds no document, checked next to one that does not exist.
  std::ofstream(bad, std::ios::binary) << "garbage that is no document";
  const std::string paths[] = {bad, PathOf("missing.pmdli")};
  for (const std::string& p : paths) {
    EXPECT_FALSE(doc.OpenDocument(p.c_str()));
    EXPECT_TRUE(doc.Record().SceneList().empty());
    EXPECT_EQ(doc.CurrentScene(), nullptr);
    EXPECT_EQ(doc.SelectedObject(), nullptr);
    EXPECT_FALSE(doc.CanUndo());
    EXPECT_EQ(host.messages.back(), StudioMessage::OpenFailed);
  }
  // A null path is refused too.
  EXPECT_FALSE(doc.OpenDocument(nullptr));
}

TEST_F(DocumentTest, SavingKeepsTheModifiedFlagUntilItSucceeds) {
  ASSERT_TRUE(doc.NewDocument({}));
  // The folder does not exist, so the save fails and the modified flag must stay set.
  EXPECT_FALSE(doc.SaveDocument(PathOf("no/such/folder/x.pmdli").c_str()));
  EXPECT_TRUE(doc.IsModified());
  EXPECT_EQ(host.messages.back(), StudioMessage::SaveFailed);
  EXPECT_TRUE(doc.SaveDocument(PathOf("x.pmdli").c_str()));
  EXPECT_FALSE(doc.IsModified());
}

TEST_F(DocumentTest, ATemplateWithoutASceneStillRunsTheWizardAndGetsABlankScene) {
  // The template has a title but no scene.
  const std::string path = SaveBuilt("t.pmdlit", [](CdxDataFile& f) { f.title = u"T"; });
  ASSERT_TRUE(doc.NewDocument({path, 0}));
  EXPECT_EQ(host.messages, (std::vector<StudioMessage>{StudioMessage::TemplateLoadFailed}));
  EXPECT_EQ(dialogs.wizardRuns, 1);
  EXPECT_TRUE(doc.FromTemplate());
  ASSERT_EQ(doc.Record().SceneList().size(), 1u);
  EXPECT_EQ(Scene().LightList().size(), 1u);

  // An unreadable template gives a blank document too.
  ASSERT_TRUE(doc.NewDocument({PathOf("missing.pmdlit"), 0}));
  EXPECT_EQ(host.messages.back(), StudioMessage::TemplateLoadFailed);
  EXPECT_EQ(Scene().LightList().size(), 1u);
  EXPECT_TRUE(doc.Record().title.empty());
}

TEST_F(DocumentTest, ScreenShapes) {
  struct Row {
    uint32_t id;
    int32_t shape;
    int16_t width, height;
  };
  // For each screen command, the expected shape number and pixel size; the custom and auto rows
  // come last and are checked like the others.
  const Row rows[] = {
      {cmd::kScreenPortrait1610, 6, 1000, 1600}, {cmd::kScreenLandscape43, 1, 1280, 1024},
      {cmd::kScreenLandscape169, 2, 1600, 900}, {cmd::kScreenLandscape1610, 3, 1600, 1000},
      {cmd::kScreenPortrait43, 4, 1024, 1280}, {cmd::kScreenPortrait169, 5, 900, 1600},
      {cmd::kScreenCustom, -1, 100, 100}, {cmd::kScreenAuto, 0, 1920, 1080},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.id);
    EXPECT_TRUE(doc.ExecuteCommand(r.id));
    EXPECT_EQ(doc.ScreenShape(), r.shape);
    EXPECT_EQ(doc.ScreenSizeInPixels().width, r.width);
    EXPECT_EQ(doc.ScreenSizeInPixels().height, r.height);
    // Each change sends only a redraw of the views, recorded as "views(2)".
    EXPECT_EQ(host.Take(), (std::vector<std::string>{"views(2)"}));
    // Exactly one shape command shows as checked: the one just run.
    for (const Row& other : rows)
      EXPECT_EQ(doc.QueryCommand(other.id)->checked, other.id == r.id) << other.id;
  }
  // Id 1 is not a command the document takes, so it is neither run nor answered.
  EXPECT_FALSE(doc.ExecuteCommand(1));
  EXPECT_FALSE(doc.QueryCommand(1).has_value());
}

}  // namespace
