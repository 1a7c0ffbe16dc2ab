/*
 * Tests the objects pane model. ObjectsTreeModel::Rebuild turns a data file and its scene into
 * seven fixed roots: a light root, one root per layer, a root for linked children, and one for
 * each kind of album. Each item's image and overlay come from an ObjectImageTable and the object's
 * flags. Items keep the object's address as their data, which FindItemByData, UpdateObjectItem and
 * FindNextObjectItem use. ObjectsPaneState turns tree selections, keys and clicks into selection
 * kinds, album actions, delete targets and context menus, and the axis view geometry is checked at
 * the end.
 */
#include "studio/commands/command_ids.h"
#include "studio/document/jobs/objects_tree.h"

#include <gtest/gtest.h>

#include "platform/core/text.h"
#include "scene_model/data_file.h"

using namespace scene_model;
using namespace studio::document;

namespace cmd = studio::commands;

namespace {

// The file takes ownership of the scene, and scene keeps pointing at it because moving the
// unique_ptr does not move the object.
struct Fixture {
  CdxDataFile file;
  CdxDataScene* scene = nullptr;

  Fixture() {
    auto s = std::make_unique<CdxDataScene>();
    scene = s.get();
    file.AddFirstScene(std::move(s));
  }
  // Only the layer bits of objectFlags are replaced. The returned reference stays valid because
  // the scene owns the object from then on.
  CdxDataObject& Add(uint32_t shape, const char16_t* name, uint32_t layer = kObjectLayerMain) {
    auto object = std::make_unique<CdxDataObject>(shape);
    object->name = name;
    object->values.objectFlags = (object->values.objectFlags & ~kObjectLayerMask) | layer;
    CdxDataObject& ref = *object;
    EXPECT_EQ(scene->AddObject(std::move(object), false), S_OK);
    return ref;
  }
  // Lights go through AddLight rather than AddObject, which places them under the light root.
  CdxDataObject& AddLight(const char16_t* name) {
    auto light = std::make_unique<CdxDataObject>(0x20000000u);
    light->name = name;
    light->values.listFlag = 1;
    CdxDataObject& ref = *light;
    EXPECT_EQ(scene->AddLight(std::move(light)), S_OK);
    return ref;
  }
};

// Only the root's direct children are listed.
std::vector<std::u16string> Texts(const TreeItem& root) {
  std::vector<std::u16string> out;
  for (const auto& child : root.children) out.push_back(child->text);
  return out;
}

// An image index is the block's base plus the shape's position in its gallery. For example
// 0x00000002 is second in shapes2D, giving 16.
ObjectImageTable Images() {
  ObjectImageTable t;
  t.shapes2D = {0x00000001, 0x00000002, 0x00000005};
  t.shapes3D = {0x10000001, 0x10000003};
  t.specialShapes = {0xF0000000};
  t.base2D = 15;
  t.base3D = 30;
  t.baseSpecial = 45;
  return t;
}

// The flag bit these tests set to hide an object. It gives kOverlayHidden and makes
// FindNextObjectItem skip the object.
constexpr uint32_t kHidden = 0x10000000;

}  // namespace

TEST(ObjectsTree, EmptyDocumentShowsSevenBoldExpandedRootsWithoutChildren) {
  Fixture f;
  ObjectsTreeModel tree;
  tree.Rebuild(&f.file, f.scene, Images());
  ASSERT_EQ(tree.Roots().size(), kTreeRootCount);
  const std::u16string names[] = {u"Light Object",   u"Main Layer Objects", u"Foreground Layer Objects",
                                  u"Background Layer Objects", u"Child Objects", u"Picture Albums", u"Story Albums"};
  // The foreground and background roots share image 2. Roots carry no data, so their Data() is 0.
  const int images[] = {0, 1, 2, 2, 3, 4, 5};
  for (size_t i = 0; i < kTreeRootCount; ++i) {
    const TreeItem& root = *tree.Roots()[i];
    EXPECT_EQ(root.text, names[i]);
    EXPECT_EQ(root.image, images[i]);
    EXPECT_TRUE(root.bold);
    EXPECT_TRUE(root.expanded);
    EXPECT_TRUE(root.children.empty());
    EXPECT_EQ(root.Data(), 0u);
  }
  // With no document the seven roots are still built, with no children.
  tree.Rebuild(nullptr, nullptr, Images());
  EXPECT_EQ(tree.Document(), nullptr);
  EXPECT_EQ(tree.Roots().size(), kTreeRootCount);
}

// A quantity above one, or a quantity step, adds " *" to the text. Layer 1 goes under the
// background root and layer 14 under the foreground root.
TEST(ObjectsTree, ObjectsGoUnderTheirLayerWithTextImageAndOverlay) {
  Fixture f;
  f.AddLight(u"Sun");
  CdxDataObject& crowd = f.Add(0x00000002, u"Crowd");
  crowd.values.baseQuantity = 3;
  CdxDataObject& back = f.Add(0x10000003, u"Back", 1);
  back.values.objectFlags |= kHidden;
  back.appearCondition = u"x > 1";  // hidden wins
  CdxDataObject& front = f.Add(0xF0000000, u"Front", 14);
  front.disappearCondition = u"done";
  CdxDataObject& child = f.Add(0x00000005, u"Child", 14);
  child.values.childId = 7;  // a linked child goes to its own root whatever its layer
  CdxDataObject& unknown = f.Add(0x00000009, u"Odd");
  CdxDataObject& weird = f.Add(0x50000000, u"Weird");
  CdxDataObject& stepped = f.Add(0x10000001, u"Stepped");
  stepped.values.baseQuantity = 1;
  stepped.values.quantityStep = 1;

  ObjectsTreeModel tree;
  tree.Rebuild(&f.file, f.scene, Images());
  EXPECT_EQ(Texts(tree.Root(TreeRoot::Light)), (std::vector<std::u16string>{u"Sun"}));
  EXPECT_EQ(tree.Root(TreeRoot::Light).children[0]->image, studio::document::tree_image::kLight);
  EXPECT_EQ(Texts(tree.Root(TreeRoot::MainLayer)),
            (std::vector<std::u16string>{u"Crowd *", u"Odd", u"Weird", u"Stepped *"}));
  EXPECT_EQ(Texts(tree.Root(TreeRoot::BackgroundLayer)), (std::vector<std::u16string>{u"Back"}));
  EXPECT_EQ(Texts(tree.Root(TreeRoot::ForegroundLayer)), (std::vector<std::u16string>{u"Front"}));
  EXPECT_EQ(Texts(tree.Root(TreeRoot::Child)), (std::vector<std::u16string>{u"Child"}));

  struct Case {
    const CdxDataObject* object;
    int image;
    int overlay;
  };
  // A shape code outside every block, such as 0x50000000, gets kNone. A disappear condition alone
  // gives the condition overlay.
  const Case cases[] = {
      {&crowd, 16, kOverlayNone},       // second of the 2D gallery
      {&back, 31, kOverlayHidden},      // second of the 3D gallery
      {&front, 45, kOverlayCondition},  // the special gallery's first
      {&child, 17, kOverlayNone},
      {&unknown, 15, kOverlayNone},  // a 2D code the gallery lacks: the block's first
      {&weird, studio::document::tree_image::kNone, kOverlayNone},
  };
  for (const Case& c : cases) {
    // Items are found by the object's address, stored as their data.
    const TreeItem* item = tree.FindItemByData(reinterpret_cast<uintptr_t>(c.object));
    ASSERT_NE(item, nullptr) << platform::Utf16ToUtf8(c.object->name);
    EXPECT_EQ(item->image, c.image) << platform::Utf16ToUtf8(c.object->name);
    EXPECT_EQ(item->overlay, c.overlay) << platform::Utf16ToUtf8(c.object->name);
  }
}

// The mesh source decides the image: embedded and file meshes get their own images, a special
// shape absent from the gallery gets the no-picture image, and a GUID source gets kNone.
TEST(ObjectsTree, ObjectImageByMeshSource) {
  const ObjectImageTable images = Images();
  CdxDataObject embedded(0x1u), file(0x1u), special(0xF1000041u), guid(0x1u);
  embedded.mesh.AssignSource(SourceKind::Embedded, Guid{}, 0, u"mesh.x");
  file.mesh.AssignSource(SourceKind::File, Guid{}, 0, u"/m/mesh.obj");
  Guid g;
  g.Data1 = 5;
  guid.mesh.AssignSource(SourceKind::GuidNumber, g, 1, {});
  EXPECT_EQ(GetObjectImage(embedded, images), studio::document::tree_image::kEmbeddedMesh);
  EXPECT_EQ(GetObjectImage(file, images), studio::document::tree_image::kMeshFile);
  EXPECT_EQ(GetObjectImage(special, images), studio::document::tree_image::kSpecialShapeWithoutPicture);
  EXPECT_EQ(GetObjectImage(guid, images), studio::document::tree_image::kNone);
}

// Albums are listed by id, not by name, so "Notes" comes before "News". A story album with a URL
// source gets the web image.
TEST(ObjectsTree, AlbumsInIdOrderWithWebStoryImage) {
  Fixture f;
  CdxDataTextureAlbum* pictures = nullptr;
  CdxDataTextAlbum* stories[2] = {};
  uint8_t id = 0;
  ASSERT_EQ(f.file.AddTextureAlbum(&pictures, &id), S_OK);
  const std::u16string holiday = u"Holiday";
  pictures->SetName(&holiday);
  ASSERT_EQ(f.file.AddTextAlbum(&stories[0], &id), S_OK);
  ASSERT_EQ(f.file.AddTextAlbum(&stories[1], &id), S_OK);
  const std::u16string news = u"News", notes = u"Notes";
  stories[0]->SetName(&notes);
  stories[1]->SetName(&news);
  stories[1]->AssignSource(SourceKind::Url, Guid{}, 0, u"https://feeds.example/rss");

  ObjectsTreeModel tree;
  tree.Rebuild(&f.file, f.scene, Images());
  const TreeItem& pictureRoot = tree.Root(TreeRoot::PictureAlbums);
  ASSERT_EQ(pictureRoot.children.size(), 1u);
  EXPECT_EQ(pictureRoot.children[0]->text, u"Holiday");
  EXPECT_EQ(pictureRoot.children[0]->image, studio::document::tree_image::kPictureAlbum);
  const TreeItem& storyRoot = tree.Root(TreeRoot::StoryAlbums);
  EXPECT_EQ(Texts(storyRoot), (std::vector<std::u16string>{u"Notes", u"News"}));
  EXPECT_EQ(storyRoot.children[0]->image, studio::document::tree_image::kStoryAlbum);
  EXPECT_EQ(storyRoot.children[1]->image, studio::document::tree_image::kStoryAlbumFromWeb);
  EXPECT_LT(storyRoot.children[0]->albumId, storyRoot.children[1]->albumId);
}

// UpdateObjectItem rereads the name, quantity and flags into the existing item. It returns false
// for an object that has no item.
TEST(ObjectsTree, UpdateObjectItemRefreshesTextAndOverlayInPlace) {
  Fixture f;
  CdxDataObject& o = f.Add(0x1, u"Box");
  ObjectsTreeModel tree;
  tree.Rebuild(&f.file, f.scene, Images());
  o.name = u"Boxes";
  o.values.baseQuantity = 2;
  o.values.objectFlags |= kHidden;
  EXPECT_TRUE(tree.UpdateObjectItem(o, Images()));
  const TreeItem* item = tree.FindItemByData(reinterpret_cast<uintptr_t>(&o));
  EXPECT_EQ(item->text, u"Boxes *");
  EXPECT_EQ(item->overlay, kOverlayHidden);
  CdxDataObject stranger(0x1u);
  EXPECT_FALSE(tree.UpdateObjectItem(stranger, Images()));
}

// Parent order is main, foreground, background, then child, so b in the background root follows a.
// From b the search wraps to the light rather than stopping at the linked child.
TEST(ObjectsTree, FindNextObjectItemSkipsHiddenAndChildrenAndWraps) {
  Fixture f;
  CdxDataObject& light = f.AddLight(u"Sun");
  CdxDataObject& a = f.Add(0x1, u"A");
  CdxDataObject& hidden = f.Add(0x1, u"Hidden");
  hidden.values.objectFlags |= kHidden;
  CdxDataObject& child = f.Add(0x1, u"Child");
  child.values.childId = 3;
  CdxDataObject& b = f.Add(0x1, u"B", 1);
  ObjectsTreeModel tree;
  tree.Rebuild(&f.file, f.scene, Images());
  auto item = [&](CdxDataObject& o) { return tree.FindItemByData(reinterpret_cast<uintptr_t>(&o)); };

  EXPECT_EQ(tree.FindNextObjectItem(nullptr, item(a)), item(b));  // past hidden, in the background root
  EXPECT_EQ(tree.FindNextObjectItem(nullptr, item(b)), item(light));  // wraps to the top
  TreeItem* first = tree.Roots().front().get();
  // With the first root as the stop, the wrap from b reaches it and the search ends with nullptr.
  EXPECT_EQ(tree.FindNextObjectItem(first, item(b)), nullptr);  // no wrap past the stop root
  EXPECT_EQ(tree.FindNextObjectItem(item(a), item(light)), nullptr);  // the stop item ends the search

  Fixture empty;
  ObjectsTreeModel none;
  none.Rebuild(&empty.file, empty.scene, Images());
  EXPECT_EQ(none.FindNextObjectItem(nullptr, none.Roots().front().get()), nullptr);
}

TEST(ObjectsPane, SelectionKindFollowsTheParentAndAlbumIdStays) {
  Fixture f;
  CdxDataObject& o = f.Add(0x1, u"A");
  CdxDataTextAlbum* story = nullptr;
  uint8_t id = 0;
  ASSERT_EQ(f.file.AddTextAlbum(&story, &id), S_OK);
  ObjectsTreeModel tree;
  tree.Rebuild(&f.file, f.scene, Images());
  ObjectsPaneState pane;
  // 255 means no album has been selected yet.
  EXPECT_EQ(pane.AlbumId(), 255);

  // Selecting an album returns no object but records the album's kind and id for the edit and
  // delete actions.
  TreeItem* storyItem = tree.Root(TreeRoot::StoryAlbums).children[0].get();
  EXPECT_EQ(pane.OnTreeSelChanged(storyItem), nullptr);
  EXPECT_EQ(pane.SelectionKind(), PaneSelectionKind::StoryAlbum);
  EXPECT_EQ(pane.AlbumId(), id);
  EXPECT_EQ(pane.OnEditAlbum(), (AlbumAction{AlbumAction::EditStoryAlbum, id}));
  EXPECT_EQ(pane.OnDeleteAlbum(), (AlbumAction{AlbumAction::DeleteStoryAlbum, id}));

  TreeItem* objectItem = tree.FindItemByData(reinterpret_cast<uintptr_t>(&o));
  // Selecting an object keeps the last album id, but album actions then come back empty.
  EXPECT_EQ(pane.OnTreeSelChanged(objectItem), &o);
  EXPECT_EQ(pane.SelectionKind(), PaneSelectionKind::Object);
  EXPECT_EQ(pane.AlbumId(), id);
  EXPECT_EQ(pane.OnEditAlbum(), AlbumAction{});

  EXPECT_EQ(pane.OnTreeSelChanged(&tree.Root(TreeRoot::MainLayer)), nullptr);
  EXPECT_EQ(pane.SelectionKind(), PaneSelectionKind::Nothing);

  // SelectObjectItem finds the object's item and selects it, and nullptr clears the selection to
  // Nothing.
  EXPECT_EQ(pane.SelectObjectItem(tree, &o), objectItem);
  EXPECT_EQ(pane.SelectionKind(), PaneSelectionKind::Object);
  EXPECT_EQ(pane.SelectObjectItem(tree, nullptr), nullptr);
  EXPECT_EQ(pane.SelectionKind(), PaneSelectionKind::Nothing);
  EXPECT_EQ(pane.OnDoubleClick(storyItem), (AlbumAction{AlbumAction::EditStoryAlbum, id}));
  EXPECT_EQ(pane.OnDoubleClick(objectItem), AlbumAction{});
}

TEST(ObjectsPane, DeleteKeyAndContextMenus) {
  Fixture f;
  CdxDataObject& o = f.Add(0x1, u"A");
  f.AddLight(u"Sun");
  CdxDataTextureAlbum* pictures = nullptr;
  CdxDataTextAlbum* story = nullptr;
  uint8_t id = 0;
  ASSERT_EQ(f.file.AddTextureAlbum(&pictures, &id), S_OK);
  ASSERT_EQ(f.file.AddTextAlbum(&story, &id), S_OK);
  ObjectsTreeModel tree;
  tree.Rebuild(&f.file, f.scene, Images());
  TreeItem* objectItem = tree.FindItemByData(reinterpret_cast<uintptr_t>(&o));
  TreeItem* pictureItem = tree.Root(TreeRoot::PictureAlbums).children[0].get();
  TreeItem* storyItem = tree.Root(TreeRoot::StoryAlbums).children[0].get();
  TreeItem* lightItem = tree.Root(TreeRoot::Light).children[0].get();

  // Only key code 46, the Windows delete key, returns the object, and only for an object item.
  EXPECT_EQ(ObjectsPaneState::ObjectToDelete(objectItem, 46), &o);
  EXPECT_EQ(ObjectsPaneState::ObjectToDelete(objectItem, 45), nullptr);
  EXPECT_EQ(ObjectsPaneState::ObjectToDelete(pictureItem, 46), nullptr);
  EXPECT_EQ(ObjectsPaneState::ObjectToDelete(&tree.Root(TreeRoot::MainLayer), 46), nullptr);

  struct Case {
    const char* what;
    const TreeItem* item;
    std::optional<TreeContextMenu> menu;
  };
  // The main root and no item get no menu. Every other root or item gets a menu resource, and only
  // albums set the flag with kAlbumEdit as their command.
  const Case cases[] = {
      {"main root", &tree.Root(TreeRoot::MainLayer), std::nullopt},
      {"picture root", &tree.Root(TreeRoot::PictureAlbums), TreeContextMenu{374, false, 0}},
      {"story root", &tree.Root(TreeRoot::StoryAlbums), TreeContextMenu{375, false, 0}},
      {"object", objectItem, TreeContextMenu{348, false, 0}},
      {"light", lightItem, TreeContextMenu{373, false, 0}},
      {"picture album", pictureItem, TreeContextMenu{371, true, cmd::kAlbumEdit}},
      {"story album", storyItem, TreeContextMenu{372, true, cmd::kAlbumEdit}},
      {"nothing", nullptr, std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(ObjectsPaneState::ContextMenuFor(c.item), c.menu) << c.what;
}

TEST(AxisView, GeometryOfA100PixelPane) {
  // The Z label fills the top-right corner and the zero label a 16-pixel square at the bottom
  // left.
  const AxisViewGeometry g = ComputeAxisView(100, 100);
  EXPECT_EQ(g.a, 20);
  EXPECT_EQ(g.zLabel, (AxisRect{63, 0, 99, 37}));
  EXPECT_EQ(g.lightFaces[2][1], (AxisPoint{62, 38}));  // the Z bar runs 20 up and right
  EXPECT_EQ(g.front[4], (AxisPoint{73, 68}));
  EXPECT_EQ(g.darkFaces[1][0], (AxisPoint{73, 84}));
  EXPECT_EQ(g.zeroLabel, (AxisRect{0, 84, 16, 100}));
  // Width the smaller side: a follows the width.
  EXPECT_EQ(ComputeAxisView(60, 200).a, 0);
}
