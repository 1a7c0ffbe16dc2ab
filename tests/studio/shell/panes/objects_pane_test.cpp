/*
 * Tests ObjectsPane against a small hand-built scene: the tree it builds, selection between tree
 * and owner, in-place updates and rebuilds, the Delete key, context menus with their command ids,
 * album commands, the tooltip and the width it asks for. RecordingOwner stands in for the frame
 * and records every call the pane makes. Each test therefore reads back what the pane asked for,
 * not a change to the document. Before each test the fixture builds the Document, shows a frame
 * holding the pane and fills the tree once with RebuildTree.
 */
#include "studio/commands/command_ids.h"
#include "studio/shell/panes/objects_pane.h"

#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <gtk/gtk.h>
#include <wx/frame.h>

#include "scene_model/data_file.h"
#include "tests/wx_test_app.h"

using namespace scene_model;
using namespace studio::document;
using namespace studio::shell;

namespace cmd = studio::commands;

namespace {

// The object flag bit the tests set to hide an object; the pane shows such an object with the
// red-bar overlay.
constexpr uint32_t kHidden = 0x10000000;

// A scene with a light, objects on three layers and one album of each kind.
struct Document {
  CdxDataFile file;
  // Owned by file once AddFirstScene takes it; this and the object pointers below stay valid while
  // file lives.
  CdxDataScene* scene = nullptr;
  // The only light; it is added through AddLight, not AddObject, and so appears under the Light
  // Object root.
  CdxDataObject* sun = nullptr;
  CdxDataObject* crowd = nullptr;
  CdxDataObject* back = nullptr;
  CdxDataObject* front = nullptr;

  Document() {
    auto s = std::make_unique<CdxDataScene>();
    scene = s.get();
    file.AddFirstScene(std::move(s));
    auto light = std::make_unique<CdxDataObject>(0x20000000u);
    light->name = u"Sun";
    light->values.listFlag = 1;
    sun = light.get();
    EXPECT_EQ(scene->AddLight(std::move(light)), S_OK);
    // Crowd's baseQuantity of 3 goes with its tree text "Crowd *"; after the quantity is set to 1
    // and the name changed, the text shows no asterisk.
    crowd = &Add(0x00000002, u"Crowd", kObjectLayerMain);
    crowd->values.baseQuantity = 3;
    // Back is both hidden and conditional, so its overlay shows that hidden wins over a condition.
    back = &Add(0x10000003, u"Back", 1);
    back->values.objectFlags |= kHidden;
    back->appearCondition = u"x > 1";
    // Front has only a disappear condition, so its overlay is the clock.
    front = &Add(0xF0000000, u"Front", 14);
    front->disappearCondition = u"done";
    CdxDataTextureAlbum* pictures = nullptr;
    CdxDataTextAlbum* story = nullptr;
    // One id variable receives both albums' ids; the tests reach albums through the tree, not by
    // these ids.
    uint8_t id = 0;
    EXPECT_EQ(file.AddTextureAlbum(&pictures, &id), S_OK);
    const std::u16string holiday = u"Holiday", news = u"News";
    pictures->SetName(&holiday);
    EXPECT_EQ(file.AddTextAlbum(&story, &id), S_OK);
    story->SetName(&news);
    story->AssignSource(SourceKind::Url, Guid{}, 0, u"https://feeds.example/rss");
  }
  // Returns a reference taken before ownership moves into the scene, so it stays usable while the
  // scene keeps the object; a failed add is reported as a test failure, and the reference is still
  // returned.
  CdxDataObject& Add(uint32_t shape, const char16_t* name, uint32_t layer) {
    auto object = std::make_unique<CdxDataObject>(shape);
    object->name = name;
    // Clears the layer bits, then ORs in layer, so only those bits change; a layer outside
    // kObjectLayerMask would also set other flag bits.
    object->values.objectFlags = (object->values.objectFlags & ~kObjectLayerMask) | layer;
    CdxDataObject& ref = *object;
    EXPECT_EQ(scene->AddObject(std::move(object), false), S_OK);
    return ref;
  }
};

// Stands in for the frame: every selection, delete, album action and frame command is recorded,
// and the enable and check rules are answered from the two sets.
struct RecordingOwner : ObjectsPaneOwner {
  void OnPaneSelectObject(CdxDataObject* object, CdxDataScene* scene, CdxDataFile* document) override {
    selections.push_back(object);
    lastScene = scene;
    lastDocument = document;
  }
  void DeleteObject(CdxDataObject& object) override { deleted.push_back(&object); }
  void RunAlbumAction(const AlbumAction& action) override { albums.push_back(action); }
  void RunFrameCommand(uint32_t command) override { commands.push_back(command); }
  // A command is enabled unless listed in disabled; nullopt is never returned, so the pane always
  // gets this owner's answer.
  std::optional<bool> CommandEnabled(uint32_t command) override { return !disabled.count(command); }
  // Checked only when listed; with the set empty every checkable entry is unchecked.
  std::optional<bool> CommandChecked(uint32_t command) override { return checked.count(command) != 0; }

  std::set<uint32_t> disabled, checked;

  std::vector<CdxDataObject*> selections, deleted;
  std::vector<AlbumAction> albums;
  std::vector<uint32_t> commands;
  CdxDataScene* lastScene = nullptr;
  CdxDataFile* lastDocument = nullptr;
};

// The gallery tables fix the picture indices: after the 15 base pictures, the two 2D shapes take
// 15 and 16, the two 3D shapes 17 and 18, and the special shape 19, so overlay composites start at
// 20.
ObjectImageTable Galleries() {
  ObjectImageTable t;
  t.shapes2D = {0x00000001, 0x00000002};
  t.shapes3D = {0x10000001, 0x10000003};
  t.specialShapes = {0xF0000000};
  return t;
}

class ObjectsPaneTest : public ::testing::Test {
 protected:
  // The frame is shown before the first RebuildTree, and one yield lets pending events run before
  // a test queries the tree.
  ObjectsPaneTest() {
    frame = new wxFrame(nullptr, wxID_ANY, "objects", wxDefaultPosition, wxSize(260, 420));
    pane = new ObjectsPane(frame, owner, Galleries());
    frame->Show();
    pane->RebuildTree(&doc.file, doc.scene);
    wxYield();
  }
  // Destroy defers deletion; the yield lets it happen before the next fixture's frame is made.
  ~ObjectsPaneTest() override { frame->Destroy(); wxYield(); }

  // Finds an object's tree item through the model, which keys items by the object's address; an
  // object not in the tree gives an invalid id.
  wxTreeItemId IdOf(const CdxDataObject* object) {
    return pane->ItemOf(pane->Model().FindItemByData(reinterpret_cast<uintptr_t>(object)));
  }
  // The first album under a root; Model() is const, and the cast lets the non-const Root be
  // called.
  wxTreeItemId Album(TreeRoot root) {
    wxTreeItemIdValue cookie;
    return pane->Tree().GetFirstChild(pane->ItemOf(&const_cast<ObjectsTreeModel&>(pane->Model()).Root(root)), cookie);
  }
  // Wraps the key in a tree key-down event and sends it straight to the tree, so the pane's
  // handler runs without real keyboard focus.
  void PressKey(int key) {
    wxKeyEvent keyEvent(wxEVT_KEY_DOWN);
    keyEvent.m_keyCode = key;
    wxTreeEvent event(wxEVT_TREE_KEY_DOWN, &pane->Tree());
    event.SetKeyEvent(keyEvent);
    pane->Tree().ProcessWindowEvent(event);
  }
  // The list's picture at `index`, as an image.
  wxImage Picture(int index) { return pane->Tree().GetImageList()->GetBitmap(index).ConvertToImage(); }

  Document doc;
  RecordingOwner owner;
  wxFrame* frame = nullptr;
  ObjectsPane* pane = nullptr;
};

}  // namespace

TEST_F(ObjectsPaneTest, ShowsTheDocumentInTreeOrderWithTextsAndPictures) {
  wxTreeCtrl& tree = pane->Tree();
  const wxTreeItemId top = tree.GetRootItem();
  std::vector<wxString> roots;
  wxTreeItemIdValue cookie;
  // The roots are the direct children of the hidden top item, walked with one cookie in tree
  // order.
  for (wxTreeItemId id = tree.GetFirstChild(top, cookie); id.IsOk(); id = tree.GetNextChild(top, cookie)) {
    roots.push_back(tree.GetItemText(id));
    EXPECT_TRUE(tree.IsBold(id)) << tree.GetItemText(id);
    // wx cannot expand an item without children: those show as they are.
    if (tree.HasChildren(id)) {
      EXPECT_TRUE(tree.IsExpanded(id)) << tree.GetItemText(id);
    }
  }
  // Seven roots in fixed order; a root without children, such as Child Objects here, is still
  // listed.
  EXPECT_EQ(roots, (std::vector<wxString>{"Light Object", "Main Layer Objects", "Foreground Layer Objects",
                                          "Background Layer Objects", "Child Objects", "Picture Albums",
                                          "Story Albums"}));

  // Shape blocks follow the 15 base pictures, in gallery order.
  EXPECT_EQ(pane->Images().base2D, 15);
  // Each block starts where the one before ends: 15 plus two 2D shapes gives 17, plus two 3D
  // shapes gives 19.
  EXPECT_EQ(pane->Images().base3D, 17);
  EXPECT_EQ(pane->Images().baseSpecial, 19);

  struct Case {
    wxTreeItemId id;
    const char* text;
    const char* parent;
    int image;  // -2: an overlay composite, checked below
  };
  // Sun's 7 and the albums' 8 and 10 are base pictures; Crowd's 16 is base2D plus its position 1
  // in shapes2D.
  const Case cases[] = {
      {IdOf(doc.sun), "Sun", "Light Object", 7},
      {IdOf(doc.crowd), "Crowd *", "Main Layer Objects", 16},
      {IdOf(doc.back), "Back", "Background Layer Objects", -2},
      {IdOf(doc.front), "Front", "Foreground Layer Objects", -2},
      {Album(TreeRoot::PictureAlbums), "Holiday", "Picture Albums", 8},
      {Album(TreeRoot::StoryAlbums), "News", "Story Albums", 10},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(c.id.IsOk()) << c.text;
    EXPECT_EQ(tree.GetItemText(c.id), c.text);
    EXPECT_EQ(tree.GetItemText(tree.GetItemParent(c.id)), c.parent) << c.text;
    EXPECT_FALSE(tree.IsBold(c.id)) << c.text;
    if (c.image != -2) {
      EXPECT_EQ(tree.GetItemImage(c.id), c.image) << c.text;
    }
  }

  // Overlays are pictures of their own: hidden wins over a condition (the red bar), a
  // condition alone shows its clock; the base picture stays as it was.
  const int hidden = tree.GetItemImage(IdOf(doc.back));
  const int condition = tree.GetItemImage(IdOf(doc.front));
  // Composites are appended after the 20 base and gallery pictures, one per combination of base
  // picture and overlay.
  EXPECT_GE(hidden, 20);
  EXPECT_GE(condition, 20);
  EXPECT_NE(hidden, condition);
  // Picture 18 is Back's plain 3D picture (base3D plus 1); the same pixel there is not red, so the
  // red in the composite comes from the overlay.
  const wxImage hiddenPicture = Picture(hidden), plain = Picture(18);
  EXPECT_EQ(wxColour(hiddenPicture.GetRed(10, 8), hiddenPicture.GetGreen(10, 8), hiddenPicture.GetBlue(10, 8)),
            wxColour(200, 0, 0));
  EXPECT_NE(wxColour(plain.GetRed(10, 8), plain.GetGreen(10, 8), plain.GetBlue(10, 8)), wxColour(200, 0, 0));
  const wxImage clock = Picture(condition);
  EXPECT_EQ(wxColour(clock.GetRed(2, 11), clock.GetGreen(2, 11), clock.GetBlue(2, 11)), wxColour(255, 170, 40));
}

TEST_F(ObjectsPaneTest, SelectionRoundTrip) {
  wxTreeCtrl& tree = pane->Tree();
  // The user picks an object: the owner hears of it with the pane's scene and document.
  tree.SelectItem(IdOf(doc.crowd));
  ASSERT_EQ(owner.selections, (std::vector<CdxDataObject*>{doc.crowd}));
  EXPECT_EQ(owner.lastScene, doc.scene);
  EXPECT_EQ(owner.lastDocument, &doc.file);
  EXPECT_EQ(pane->State().SelectionKind(), PaneSelectionKind::Object);

  // An album: nothing to select elsewhere, the pane remembers the album.
  tree.SelectItem(Album(TreeRoot::StoryAlbums));
  ASSERT_EQ(owner.selections.size(), 2u);
  EXPECT_EQ(owner.selections[1], nullptr);
  EXPECT_EQ(pane->State().SelectionKind(), PaneSelectionKind::StoryAlbum);

  // The frame selects: the tree follows without echoing back.
  pane->SelectObjectItem(doc.sun);
  EXPECT_EQ(tree.GetSelection(), IdOf(doc.sun));
  pane->SelectObjectItem(nullptr);
  EXPECT_FALSE(tree.GetSelection().IsOk());
  EXPECT_EQ(pane->State().SelectionKind(), PaneSelectionKind::Nothing);
  EXPECT_EQ(owner.selections.size(), 2u);
}

TEST_F(ObjectsPaneTest, AnEditUpdatesTheItemInPlaceAndARebuildShowsNewObjects) {
  wxTreeCtrl& tree = pane->Tree();
  const wxTreeItemId id = IdOf(doc.crowd);
  doc.crowd->name = u"People";
  doc.crowd->values.baseQuantity = 1;
  doc.crowd->values.objectFlags |= kHidden;
  // Text and picture are refreshed on the existing item: the id stays the same, so no rebuild is
  // needed for an edit.
  pane->UpdateObjectItem(*doc.crowd);
  EXPECT_EQ(IdOf(doc.crowd), id);
  EXPECT_EQ(tree.GetItemText(id), "People");
  const wxImage picture = Picture(tree.GetItemImage(id));
  // Setting the hidden flag switches the item to a red-bar composite picture.
  EXPECT_EQ(wxColour(picture.GetRed(10, 8), picture.GetGreen(10, 8), picture.GetBlue(10, 8)), wxColour(200, 0, 0));

  // Added to the main layer after Crowd, so after the rebuild it is Crowd's next sibling;
  // 0x10000001 is first in shapes3D, giving base3D, 17.
  CdxDataObject& added = doc.Add(0x10000001, u"Added", kObjectLayerMain);
  pane->RebuildTree(&doc.file, doc.scene);
  ASSERT_TRUE(IdOf(&added).IsOk());
  EXPECT_EQ(tree.GetItemText(IdOf(&added)), "Added");
  EXPECT_EQ(tree.GetItemImage(IdOf(&added)), 17);
  EXPECT_EQ(tree.GetPrevSibling(IdOf(&added)), IdOf(doc.crowd));

  // Without a document only the seven roots stay.
  pane->RebuildTree(nullptr, nullptr);
  EXPECT_EQ(tree.GetCount(), 7u);
  EXPECT_FALSE(IdOf(doc.crowd).IsOk());
}

TEST_F(ObjectsPaneTest, DeleteKeyAsksTheOwnerOnlyForObjects) {
  wxTreeCtrl& tree = pane->Tree();
  struct Case {
    const char* what;
    wxTreeItemId id;
    int key;
    std::vector<CdxDataObject*> deleted;
  };
  // Objects and lights both reach DeleteObject; another key, an album or a root reaches nothing.
  const Case cases[] = {
      {"object", IdOf(doc.crowd), WXK_DELETE, {doc.crowd}},
      {"light", IdOf(doc.sun), WXK_DELETE, {doc.sun}},
      {"other key", IdOf(doc.crowd), WXK_INSERT, {}},
      {"picture album", Album(TreeRoot::PictureAlbums), WXK_DELETE, {}},
      {"root", tree.GetItemParent(IdOf(doc.crowd)), WXK_DELETE, {}},
  };
  for (const Case& c : cases) {
    // Cleared for each case, so each expectation sees only that press.
    owner.deleted.clear();
    tree.SelectItem(c.id);
    PressKey(c.key);
    EXPECT_EQ(owner.deleted, c.deleted) << c.what;
  }
  // 13 is 7 roots, 4 objects and 2 albums, the same as after set-up, so the pane removed no item.
  EXPECT_EQ(tree.GetCount(), 13u);  // the pane deletes nothing itself
}

TEST_F(ObjectsPaneTest, ContextMenusAndAlbumCommands) {
  wxTreeCtrl& tree = pane->Tree();
  // ModelItem maps a tree id back to the model item that MakeContextMenu and RunMenuCommand take.
  const TreeItem* story = pane->ModelItem(Album(TreeRoot::StoryAlbums));
  const TreeItem* picture = pane->ModelItem(Album(TreeRoot::PictureAlbums));
  const TreeItem* crowd = pane->ModelItem(IdOf(doc.crowd));
  const TreeItem* mainRoot = pane->ModelItem(tree.GetItemParent(IdOf(doc.crowd)));

  const TreeItem* sun = pane->ModelItem(IdOf(doc.sun));
  const TreeItem* back = pane->ModelItem(IdOf(doc.back));
  const TreeItem* pictureRoot = pane->ModelItem(tree.GetItemParent(Album(TreeRoot::PictureAlbums)));
  struct Case {
    const char* what;
    const TreeItem* item;
    std::vector<wxString> labels;  // "-" a separator
  };
  // Objects and lights have the same menu; the frame's rules disable what does not apply.
  const std::vector<wxString> objectLabels = {"Cut", "Copy", "Paste", "-", "Base Material Picture...",
                                              "Base Material Effects", "Motion Effects", "Text Overlay...",
                                              "3D Text...", "-", "Layer", "Visible", "Styles...", "-", "Rename",
                                              "Delete"};
  // A layer root gets a null menu, the picture root only Manage, each album Edit then Delete, and
  // objects and lights the full list.
  const Case cases[] = {
      {"main root", mainRoot, {}},
      {"picture root", pictureRoot, {"Manage..."}},
      {"story album: edit, the default, first", story, {"Edit...", "Delete"}},
      {"picture album", picture, {"Edit...", "Delete"}},
      {"object", crowd, objectLabels},
      {"hidden object", back, objectLabels},
      {"light", sun, objectLabels},
  };
  for (const Case& c : cases) {
    const auto menu = pane->MakeContextMenu(c.item);
    std::vector<wxString> labels;
    if (menu) {
      // GetItemLabelText strips mnemonics and accelerators, so the labels compare as plain text.
      for (const wxMenuItem* entry : menu->GetMenuItems())
        labels.push_back(entry->IsSeparator() ? wxString("-") : entry->GetItemLabelText());
    }
    EXPECT_EQ(labels, c.labels) << c.what;
    // An empty label list must come with a null menu, never an empty menu.
    EXPECT_EQ(menu == nullptr, c.labels.empty()) << c.what;
  }
  // An album menu's default, Edit, is bold as the desktop shows a default; Delete is not.
  const auto albumMenu = pane->MakeContextMenu(story);
  for (uint32_t command : {cmd::kAlbumEdit, cmd::kAlbumDelete}) {
    // Reaches the GTK label inside the menu item; its markup starts with "<b>" only for the bold
    // default.
    GtkWidget* label = gtk_bin_get_child(GTK_BIN(albumMenu->FindItem(ObjectsPane::MenuItemId(command))->GetMenuItem()));
    ASSERT_TRUE(GTK_IS_LABEL(label));
    EXPECT_EQ(std::string(gtk_label_get_label(GTK_LABEL(label))).rfind("<b>", 0) == 0, command == cmd::kAlbumEdit)
        << gtk_label_get_label(GTK_LABEL(label));
  }
  // Visible is checked by the frame's rule (the selected object's flag), as in the ribbon.
  owner.checked = {cmd::kObjectVisible};
  const auto objectMenu = pane->MakeContextMenu(crowd);
  EXPECT_TRUE(objectMenu->IsChecked(ObjectsPane::MenuItemId(cmd::kObjectVisible)));
  owner.checked.clear();
  EXPECT_FALSE(pane->MakeContextMenu(back)->IsChecked(ObjectsPane::MenuItemId(cmd::kObjectVisible)));
  // The items' states are the owner's; the stages sit in their sub-menus.
  EXPECT_TRUE(objectMenu->IsEnabled(ObjectsPane::MenuItemId(cmd::kObjectEditText)));
  // Disabling one stage leaves its sibling stages enabled, because each sub-menu entry asks the
  // owner for its own command.
  owner.disabled = {cmd::kObjectEditText, cmd::kBaseMaterialIntro};
  const auto ruled = pane->MakeContextMenu(crowd);
  EXPECT_FALSE(ruled->IsEnabled(ObjectsPane::MenuItemId(cmd::kObjectEditText)));
  EXPECT_FALSE(ruled->IsEnabled(ObjectsPane::MenuItemId(cmd::kBaseMaterialIntro)));
  EXPECT_TRUE(ruled->IsEnabled(ObjectsPane::MenuItemId(cmd::kBaseMaterialMain)));
  for (uint32_t stage : {cmd::kBaseMaterialIntro, cmd::kBaseMaterialMain, cmd::kBaseMaterialOutro, cmd::kMotionIntro,
                         cmd::kMotionMain, cmd::kMotionOutro, cmd::kObjectRename})
    EXPECT_NE(objectMenu->FindItem(ObjectsPane::MenuItemId(stage)), nullptr) << stage;
  owner.disabled.clear();
  // The album menus' own commands are always on.
  owner.disabled = {cmd::kAlbumEdit};
  EXPECT_TRUE(pane->MakeContextMenu(story)->IsEnabled(ObjectsPane::MenuItemId(cmd::kAlbumEdit)));
  owner.disabled.clear();
  // MenuCommand turns a menu id back into its command; position 0 of an album menu is Edit, the
  // default.
  EXPECT_EQ(ObjectsPane::MenuCommand(pane->MakeContextMenu(story)->FindItemByPosition(0)->GetId()),
            cmd::kAlbumEdit);
  // The background layer's entry, in the sub-menu.
  EXPECT_NE(objectMenu->FindItem(ObjectsPane::MenuItemId(cmd::kObjectBackground)), nullptr);
  EXPECT_EQ(ObjectsPane::MenuCommand(ObjectsPane::MenuItemId(cmd::kEditCut)), cmd::kEditCut);
  // wxID_NONE maps to 0, which the pane takes as no command.
  EXPECT_EQ(ObjectsPane::MenuCommand(wxID_NONE), 0u);

  // Album commands answer in the pane for the selected album; others go to the frame.
  tree.SelectItem(Album(TreeRoot::StoryAlbums));
  pane->RunMenuCommand(story, cmd::kAlbumDelete);
  tree.SelectItem(Album(TreeRoot::PictureAlbums));
  pane->RunMenuCommand(picture, cmd::kAlbumEdit);
  ASSERT_EQ(owner.albums.size(), 2u);
  EXPECT_EQ(owner.albums[0].kind, AlbumAction::DeleteStoryAlbum);
  // The album id comes from the model item, so the action names which album to delete.
  EXPECT_EQ(owner.albums[0].albumId, story->albumId);
  EXPECT_EQ(owner.albums[1], (AlbumAction{AlbumAction::EditPictureAlbum, picture->albumId}));
  tree.SelectItem(IdOf(doc.crowd));
  pane->RunMenuCommand(crowd, cmd::kEditCut);
  EXPECT_EQ(owner.commands, (std::vector<uint32_t>{cmd::kEditCut}));
  // Delete from the menu deletes as the Delete key does.
  const wxMenuItem* last = objectMenu->FindItemByPosition(objectMenu->GetMenuItemCount() - 1);
  pane->RunMenuCommand(crowd, ObjectsPane::MenuCommand(last->GetId()));
  EXPECT_EQ(owner.deleted, (std::vector<CdxDataObject*>{doc.crowd}));
  EXPECT_EQ(owner.commands.size(), 1u);

  // A double click (activation) on an album edits it.
  wxTreeEvent activate(wxEVT_TREE_ITEM_ACTIVATED, &tree, Album(TreeRoot::StoryAlbums));
  tree.ProcessWindowEvent(activate);
  ASSERT_EQ(owner.albums.size(), 3u);
  EXPECT_EQ(owner.albums[2], (AlbumAction{AlbumAction::EditStoryAlbum, story->albumId}));
}

TEST_F(ObjectsPaneTest, TooltipShowsTheItemUnderTheMouse) {
  wxTreeCtrl& tree = pane->Tree();
  wxRect rect;
  ASSERT_TRUE(tree.GetBoundingRect(IdOf(doc.crowd), rect, true));
  wxMouseEvent motion(wxEVT_MOTION);
  // The centre of the item's text rectangle, so the pane's hit test lands on that item.
  motion.SetPosition(rect.GetPosition() + wxPoint(rect.width / 2, rect.height / 2));
  motion.SetEventObject(&tree);
  tree.ProcessWindowEvent(motion);
  // The tooltip repeats the tree text, quantity marker included.
  EXPECT_EQ(tree.GetToolTipText(), "Crowd *");
  ASSERT_TRUE(tree.GetBoundingRect(IdOf(doc.sun), rect, true));
  motion.SetPosition(rect.GetPosition() + wxPoint(rect.width / 2, rect.height / 2));
  tree.ProcessWindowEvent(motion);
  EXPECT_EQ(tree.GetToolTipText(), "Sun");
  // No item there, so the tooltip is set to empty rather than left showing Sun.
  motion.SetPosition(wxPoint(tree.GetClientSize().x - 2, tree.GetClientSize().y - 2));  // below the last item
  tree.ProcessWindowEvent(motion);
  EXPECT_EQ(tree.GetToolTipText(), "");
}

// At the width the pane asks for, every root's caption is shown whole.
TEST_F(ObjectsPaneTest, ThePaneAsksForRoomForTheRootsCaptions) {
  // Asked while narrow, as the frame's docking asks at start. The pane is sized
  // directly: a top-level frame's new size reaches GTK only later.
  pane->SetSize(150, 420);
  wxYield();
  // GetBestSize is asked only after the narrow size has taken effect; the width it returns must
  // fit every root caption.
  pane->SetSize(pane->GetBestSize().x, 420);
  wxYield();
  wxTreeCtrl& tree = pane->Tree();
  for (const auto& root : pane->Model().Roots()) {
    wxRect text;
    // With textOnly the rectangle ends where the caption ends, so its right edge must lie inside
    // the client width.
    ASSERT_TRUE(tree.GetBoundingRect(pane->ItemOf(root.get()), text, /*textOnly=*/true));
    EXPECT_LE(text.GetRight(), tree.GetClientSize().x) << tree.GetItemText(pane->ItemOf(root.get()));
  }
}
