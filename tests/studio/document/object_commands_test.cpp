// Insertion, clipboard, deletion and renaming of objects.
#include <fstream>

#include "scene_model/record_copies.h"
#include "studio/commands/command_ids.h"
#include "studio_fixture.h"

using namespace scene_model;
using namespace studio::document;

namespace cmd = studio::commands;

namespace {

// Three vertices and one face that uses a material name, the smallest mesh the importer needs.
constexpr char kTriangleObj[] =
    "v 0 0 0\nv 1 0 0\nv 0 1 0\n"
    "usemtl red\nf 1 2 3\n";

// The size is taken from the byte count, and the data sits in a shared_ptr, so copies of the entry
// point at the same buffer; tests compare that pointer to detect sharing.
EmbeddedDataEntry EntryOf(std::vector<uint8_t> bytes) {
  EmbeddedDataEntry entry;
  entry.size = static_cast<uint32_t>(bytes.size());
  entry.data = std::make_shared<std::vector<uint8_t>>(std::move(bytes));
  entry.status = S_OK;
  return entry;
}

class ObjectCommandsTest : public StudioTest {
 protected:
  std::string WriteFile(const std::string& name, const std::string& bytes) {
    const std::string path = PathOf(name);
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }
  // An object file as the studio writes one: the object, then its embedded data.
  std::string WriteObjectFile(const std::string& name, CdxDataObject& object, EmbeddedDataMap& map) {
    // The object is written first and collects its embedded names into the map; the embedded
    // section is then appended after it, the layout an object file needs.
    MemoryStream s;
    EXPECT_EQ(object.Write(&s, 0, &map), S_OK);
    EXPECT_EQ(WriteEmbeddedDataSection(map, &s), S_OK);
    return WriteFile(name, std::string(s.Bytes().begin(), s.Bytes().end()));
  }
};

// Each row starts from a new document, so undo position 1 means the insert alone, and draining the
// host first leaves only the insert's tree and select notifications.
TEST_F(ObjectCommandsTest, InsertedShapesGetTheirNamesScaleCullingAndLighting) {
  struct Row {
    bool threeD;
    uint32_t shape;
    std::u16string name;
    uint32_t flags;
    float scale;
    uint8_t lighting;
  };
  // The 3D rows insert at half scale with lighting 2, and the tunnel row lacks the 0x20 flag bit
  // that the other two have.
  const Row rows[] = {
      {false, 1, u"Square", 0x28, 1.0f, 0},
      {true, 0x10000000, u"Cube", 0x28, 0.5f, 2},
      {true, 0x10000104, u"Square Tunnel", 0x08, 0.5f, 2},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(std::string(r.name.begin(), r.name.end()));
    ASSERT_TRUE(doc.NewDocument({}));
    host.Take();
    if (r.threeD) doc.InsertObject3D(r.shape);
    else doc.InsertObject2D(r.shape);
    CdxDataObject* o = doc.SelectedObject();
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(o->name, r.name);
    EXPECT_EQ(o->values.objectFlags, r.flags);
    EXPECT_EQ(o->values.scale[0].minimum, r.scale);
    EXPECT_EQ(o->ownMaterial.Fields().lighting, r.lighting);
    EXPECT_EQ(host.Take(), (std::vector<std::string>{"tree", "select"}));
    EXPECT_EQ(doc.UndoStack().Position(), 1);
  }
}

TEST_F(ObjectCommandsTest, AStarStartsWithItsShapesDefaultVariable) {
  ASSERT_TRUE(doc.NewDocument({}));
  doc.InsertObject2D(0x603);
  ShapeVariable v;
  ASSERT_TRUE(BuiltInShapeVariable(0x603, v));
  ASSERT_NE(doc.SelectedObject(), nullptr);
  // The new object's shape variable equals the built-in default looked up for the same shape.
  EXPECT_FLOAT_EQ(doc.SelectedObject()->mesh.shapeVariable, v.defaultValue);
}

TEST_F(ObjectCommandsTest, TextObjectsAreNamedByTheirTrimmedText) {
  // Text is trimmed and cut to 20 characters plus "..."; in the last row the 20th character is a
  // space, which is trimmed before the ellipsis, giving 19 characters.
  const std::pair<std::u16string, std::u16string> rows[] = {
      {u"  Hello  ", u"Hello"},
      {u"12345678901234567890", u"12345678901234567890"},
      {u"1234567890123456789012345", u"12345678901234567890..."},
      {u"1234567890123456789 xyz", u"1234567890123456789..."},
  };
  ASSERT_TRUE(doc.NewDocument({}));
  for (const auto& [text, name] : rows) {
    TextMeshChoice choice;
    choice.text = text;
    choice.font.lfHeight = -40;
    choice.font.SetFaceName(u"Serif");
    // Each insert takes one scripted text choice; the later insert with none queued counts as a
    // cancelled dialog.
    dialogs.texts.push_back(choice);
    doc.InsertObject3DText(-1);
    ASSERT_NE(doc.SelectedObject(), nullptr);
    EXPECT_EQ(doc.SelectedObject()->name, name);
    EXPECT_EQ(doc.SelectedObject()->mesh.text3D, text);
    EXPECT_EQ(doc.SelectedObject()->mesh.font.FaceName(), u"Serif");
  }
  // A cancelled text dialog adds nothing.
  const size_t count = Scene().ObjectList().size();
  doc.InsertObject3DText(-1);
  EXPECT_EQ(Scene().ObjectList().size(), count);
}

TEST_F(ObjectCommandsTest, OneLightPerScene) {
  ASSERT_TRUE(doc.NewDocument({}));
  ASSERT_EQ(Scene().LightList().size(), 1u);
  // A new document already holds one light, so inserting another is disabled.
  EXPECT_EQ(doc.QueryCommand(cmd::kSceneInsertLight), (CommandState{false, false}));
  doc.SetSelection(doc.CurrentScene(), Scene().LightList().front().get());
  // No confirmation is scripted, so the deletion is refused.
  doc.ObjectDelete();  // not confirmed
  EXPECT_EQ(Scene().LightList().size(), 1u);
  dialogs.confirms.push_back(true);
  doc.ObjectDelete();
  EXPECT_TRUE(Scene().LightList().empty());
  EXPECT_EQ(doc.QueryCommand(cmd::kSceneInsertLight), (CommandState{true, false}));
  host.Take();
  EXPECT_TRUE(doc.ExecuteCommand(cmd::kSceneInsertLight));
  ASSERT_EQ(Scene().LightList().size(), 1u);
  const CdxDataObject& light = *Scene().LightList().front();
  EXPECT_EQ(doc.SelectedObject(), &light);
  // A newly inserted light starts at y 1 and z -1 and becomes the selection.
  EXPECT_EQ(light.values.position[1].minimum, 1.0f);
  EXPECT_EQ(light.values.position[2].minimum, -1.0f);
  // Copy is disabled while a light is selected.
  EXPECT_EQ(doc.QueryCommand(cmd::kEditCopy), (CommandState{false, false}));  // no copy of a light
}

TEST_F(ObjectCommandsTest, CopyCutAndPasteKeepOrPrefixTheName) {
  CdxDataObject& box = BlankWithObject();
  box.name = u"Box";
  // Copy puts the "Copy of" prefix on the clipboard and takes no undo step; pasting adds no
  // further prefix.
  doc.EditCopy();
  EXPECT_EQ(doc.Clipboard().name, u"Copy of Box");
  EXPECT_EQ(doc.UndoStack().Position(), 1);  // the insert's only
  doc.EditPaste();
  doc.EditPaste();
  ASSERT_EQ(Scene().ObjectList().size(), 3u);
  EXPECT_EQ(Scene().ObjectList()[1]->name, u"Copy of Box");
  EXPECT_EQ(Scene().ObjectList()[2]->name, u"Copy of Box");

  doc.SetSelection(doc.CurrentScene(), Scene().ObjectList()[0].get());
  // Cut keeps the name unchanged, removes the object and clears the selection.
  doc.EditCut();
  EXPECT_EQ(doc.Clipboard().name, u"Box");
  EXPECT_EQ(Scene().ObjectList().size(), 2u);
  EXPECT_EQ(doc.SelectedObject(), nullptr);
}

TEST_F(ObjectCommandsTest, APastedChildGetsTheSmallestFreeId) {
  CdxDataObject& first = BlankWithObject();
  doc.ExecuteCommand(cmd::kObjectChild);  // child: id 1
  doc.InsertObject2D(1);
  doc.ExecuteCommand(cmd::kObjectChild);  // id 2
  ASSERT_NE(doc.SelectedObject(), nullptr);
  CdxDataObject& second = *doc.SelectedObject();
  // The second object's background child id points at the first object's id.
  second.values.backgroundChildId[0] = 1;  // its title links to the first
  doc.SetSelection(doc.CurrentScene(), &first);
  // Toggling the child command on the first object frees id 1, so the pasted copy of the second
  // gets 1 while the original keeps 2.
  doc.ExecuteCommand(cmd::kObjectChild);  // the first loses id 1 (and the link to it)
  doc.SetSelection(doc.CurrentScene(), &second);
  doc.EditCopy();
  doc.EditPaste();
  ASSERT_NE(doc.SelectedObject(), nullptr) << "nothing pasted";
  EXPECT_EQ(doc.SelectedObject()->values.childId, 1u);
  EXPECT_EQ(second.values.childId, 2u);
}

TEST_F(ObjectCommandsTest, DeletingLetsTheFrameGoBeforeTheObjectDoes) {
  BlankWithObject();
  // A refused confirmation leaves the object, the undo stack and the host record unchanged.
  dialogs.confirms.push_back(false);
  doc.ObjectDelete();
  EXPECT_EQ(Scene().ObjectList().size(), 1u);
  EXPECT_EQ(doc.UndoStack().Position(), 1);
  EXPECT_TRUE(host.Take().empty());

  dialogs.confirms.push_back(true);
  doc.ObjectDelete();
  EXPECT_TRUE(Scene().ObjectList().empty());
  EXPECT_EQ(doc.SelectedObject(), nullptr);
  EXPECT_EQ(doc.UndoStack().Position(), 2);
  // The selection is cleared before the tree refreshes, so the tree never shows a deleted object
  // as selected.
  EXPECT_EQ(host.Take(), (std::vector<std::string>{"select(null)", "tree"}));
}

TEST_F(ObjectCommandsTest, TheClipboardKeepsItsEmbeddedBytesAcrossNewAndOpen) {
  CdxDataObject& o = BlankWithObject();
  const EmbeddedDataEntry entry = EntryOf({1, 2, 3});
  doc.Record().Embedded().Put(u"pic.png", entry);
  const std::u16string name = u"pic.png";
  // The picture is set with the embedded name and then switched with a null name; the pasted copy
  // must still report kind 1 and the name.
  o.SetMaterialPicture(kOwnMaterialKey, &name, 2);
  o.SetMaterialPicture(kOwnMaterialKey, nullptr, 1);
  doc.EditCopy();

  // The new document drops the embedded entry, and the paste brings it back from the clipboard
  // sharing the same buffer.
  ASSERT_TRUE(doc.NewDocument({}));
  EXPECT_EQ(doc.Record().Embedded().Find(u"pic.png"), nullptr);
  doc.EditPaste();
  ASSERT_NE(doc.SelectedObject(), nullptr) << "nothing pasted";
  uint16_t kind = 0;
  std::u16string text;
  doc.SelectedObject()->GetMaterialPicture(kOwnMaterialKey, &kind, nullptr, &text);
  EXPECT_EQ(kind, 1);
  EXPECT_EQ(text, u"pic.png");
  const EmbeddedDataEntry* pasted = doc.Record().Embedded().Find(u"pic.png");
  ASSERT_NE(pasted, nullptr);
  EXPECT_EQ(pasted->data, entry.data);  // shared, not copied

  // The pasted document saves and reloads with its picture.
  ASSERT_TRUE(doc.SaveDocument(PathOf("pasted.pmdli").c_str()));
  ASSERT_TRUE(doc.OpenDocument(PathOf("pasted.pmdli").c_str()));
  ASSERT_NE(doc.Record().Embedded().Find(u"pic.png"), nullptr);
}

TEST_F(ObjectCommandsTest, ImportingReadsObjectAndMeshFiles) {
  ASSERT_TRUE(doc.NewDocument({}));
  host.Take();
  const std::string obj = WriteFile("tri.obj", kTriangleObj);
  EXPECT_EQ(doc.ImportObjectFile(obj, true), S_OK);
  CdxDataObject* mesh = doc.SelectedObject();
  ASSERT_NE(mesh, nullptr);
  EXPECT_EQ(mesh->name, u"tri.obj");
  // An imported mesh gets maximum quality and a scale maximum of 0.5, is named after its file and
  // is followed by hint(49301).
  EXPECT_EQ(mesh->values.objectFlags & kObjectQualityMask, kObjectQualityMaximum);
  EXPECT_EQ(mesh->values.scale[1].maximum, 0.5f);
  EXPECT_EQ(host.Take(), (std::vector<std::string>{"tree", "select", "hint(49301)"}));

  // An object file, its extension in lower case, with an embedded picture.
  EmbeddedDataMap map;
  const EmbeddedDataEntry entry = EntryOf({9, 9});
  map.Put(u"star.png", entry);
  CdxDataObject source;
  // CopyRecord fills source and records its embedded data in map, so the written object file
  // carries the picture bytes.
  CopyRecord(source, CdxDataObject(0x605u), &map);
  source.name = u"Star";
  const std::u16string pic = u"star.png";
  source.SetMaterialPicture(kOwnMaterialKey, &pic, 2);
  source.SetMaterialPicture(kOwnMaterialKey, nullptr, 1);
  dialogs.files.push_back(WriteObjectFile("star.pmdlo", source, map));
  doc.ImportObject(false);
  ASSERT_NE(doc.SelectedObject(), mesh);
  ASSERT_NE(doc.SelectedObject(), nullptr);
  EXPECT_EQ(doc.SelectedObject()->name, u"Star");
  EXPECT_NE(doc.Record().Embedded().Find(u"star.png"), nullptr);
  // The import adds a second object and brings the embedded entry into the document.
  EXPECT_EQ(Scene().ObjectList().size(), 2u);
}

TEST_F(ObjectCommandsTest, ADamagedFileLeavesTheDocumentAsItWas) {
  ASSERT_TRUE(doc.NewDocument({}));
  EmbeddedDataMap map;
  const EmbeddedDataEntry entry = EntryOf({9, 9});
  map.Put(u"a.png", entry);
  CdxDataObject source(1u);
  const std::string whole = WriteObjectFile("whole.pmdlo", source, map);
  std::ifstream in(whole, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), {});

  // The inputs are: one byte cut off the embedded section, garbage with an upper-case object
  // extension, an unreadable mesh, an empty file and a missing file.
  const std::string files[] = {
      WriteFile("cut.pmdlo", bytes.substr(0, bytes.size() - 1)),  // embedded section cut short
      WriteFile("junk.PMDLO", "not an object"),
      WriteFile("junk.obj", "this is no mesh\n"),
      WriteFile("empty.x", ""),
      PathOf("missing.obj"),
  };
  // Taken once, so any failure that left changes would show up in the later rounds too.
  const std::vector<uint8_t> before = DocumentBytes(doc.Record());
  for (const std::string& f : files) {
    SCOPED_TRACE(f);
    host.Take();
    // Each failure is reported once to the host with a failing code, and leaves the bytes, the
    // embedded data and the undo stack as they were.
    EXPECT_TRUE(FAILED(doc.ImportObjectFile(f, true)));
    EXPECT_EQ(host.Take(), (std::vector<std::string>{"failure"}));
    EXPECT_TRUE(FAILED(host.lastResult));
    EXPECT_EQ(DocumentBytes(doc.Record()), before);
    EXPECT_TRUE(doc.Record().Embedded().Empty());
    EXPECT_EQ(doc.UndoStack().Position(), 0);
  }
}

TEST_F(ObjectCommandsTest, RenameTakesNoSnapshot) {
  BlankWithObject();
  dialogs.names.push_back(u"Renamed");
  doc.ObjectRename();
  ASSERT_NE(doc.SelectedObject(), nullptr);
  EXPECT_EQ(doc.SelectedObject()->name, u"Renamed");
  // Renaming takes no undo step, so the position stays at the insert's, and refreshes only the
  // controls.
  EXPECT_EQ(doc.UndoStack().Position(), 1);
  EXPECT_EQ(host.Take(), (std::vector<std::string>{"controls"}));
  // No scripted name is left, so the dialog counts as cancelled and the name stays.
  doc.ObjectRename();  // cancelled
  ASSERT_NE(doc.SelectedObject(), nullptr);
  EXPECT_EQ(doc.SelectedObject()->name, u"Renamed");
}

}  // namespace
