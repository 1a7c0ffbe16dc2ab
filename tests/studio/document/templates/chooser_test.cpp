/*
 * Tests the template chooser's decisions against a scratch tree of installed and per-user template
 * folders that the TemplatesTest fixture provides. The decisions covered are joining folders from
 * both trees with the built-in Backgrounds group, listing a group's items, setting button states,
 * choosing an item, showing or fetching a picture, and the daily catalogue-check rule. The Chooser
 * fixture writes one shared layout in SetUp, so every Chooser test reads the same files. The
 * ChooserDecisions tests touch no files and build their items by hand. The last test round-trips
 * the chooser's settings through the fixture's info_.
 */
#include "studio/document/templates/template_chooser.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "templates_fixture.h"

using namespace studio::document::templates;
using namespace templates_test;

namespace {

class Chooser : public TemplatesTest {
 protected:
  void SetUp() override {
    TemplatesTest::SetUp();
    // The installed tree holds Fire with its picture, a non-template file, an upper-case
    // extension, a dot-folder and a file at the top level. The group list below shows that neither
    // the dot-folder nor the top-level file yields a group.
    WriteText(Installed("Demos/Fire.pmdlit"), "t");
    WriteText(Installed("Demos/Fire.jpg"), "p");
    WriteText(Installed("Demos/notes.txt"), "x");
    WriteText(Installed("Effects/Glow.PMDLIT"), "t");
    WriteText(Installed(".hidden/Secret.pmdlit"), "t");
    WriteText(Installed("loose.pmdlit"), "t");
    WriteText(Installed("Demos/Ghost.pmdlit-downloadable"), "g");  // placeholders count only per user
    WriteText(User("Demos/Ice.pmdlit-downloadable"), "Ice1");
    WriteText(User("Demos/Fire.pmdlit-downloadable"), "Fire1");  // hidden by the local template
    WriteText(User("Demos/Wave.pmdlit-downloadable"), "Wave1");
    WriteText(User("Demos/Wave.pmdlit"), "t");  // unpacked: a local template now
    // A file name with a control character; ItemsOfAGroup expects only Fire, Ice and Wave in
    // Demos, so this file is left out of the list.
    WriteText(User("Demos/a\x01" "b.pmdlit"), "t");
    // Nature exists only in the user tree, as a placeholder whose picture is already there, which
    // is why it carries no "*" mark.
    WriteText(User("Nature/Tree.pmdlit-downloadable"), "Tree1");
    WriteText(User("Nature/Tree.jpg"), "p");
  }

  // Appends "*" to each group that has hasNew set, so a single vector comparison checks both the
  // names and the flags.
  static std::vector<std::string> Names(const std::vector<ChooserGroup>& groups) {
    std::vector<std::string> out;
    for (const ChooserGroup& g : groups) out.push_back(g.name + (g.hasNew ? "*" : ""));
    return out;
  }
  // Throws rather than returning, so asking for an absent group fails the test instead of yielding
  // a reference to nothing.
  static const ChooserGroup& Named(const std::vector<ChooserGroup>& groups, const std::string& name) {
    for (const ChooserGroup& g : groups) {
      if (g.name == name) return g;
    }
    throw std::runtime_error("no group " + name);
  }
};

}  // namespace

TEST_F(Chooser, GroupsJoinBothTreesAndBackgrounds) {
  std::vector<ChooserGroup> groups = ChooserGroups(folders_);
  // Demos has a placeholder without its picture; Nature's placeholder has one.
  EXPECT_EQ(Names(groups), (std::vector<std::string>{"Backgrounds", "Demos*", "Effects", "Nature"}));
  EXPECT_EQ(groups[0].kind, GroupKind::Backgrounds);
  EXPECT_EQ(groups[1].kind, GroupKind::Folder);
  // The index of the named group is returned, and an unknown name falls back to 0, the Backgrounds
  // group.
  EXPECT_EQ(InitialGroupIndex(groups, "Nature"), 3u);
  EXPECT_EQ(InitialGroupIndex(groups, "Missing"), 0u);

  // A folder named Backgrounds takes the place of the built-in group.
  WriteText(User("Backgrounds/Sky.pmdlit"), "t");
  // The user's Backgrounds folder does not add a second group; its templates are listed after the
  // three blanks instead.
  groups = ChooserGroups(folders_);
  EXPECT_EQ(Names(groups), (std::vector<std::string>{"Backgrounds", "Demos*", "Effects", "Nature"}));
  EXPECT_EQ(groups[0].kind, GroupKind::Backgrounds);
  std::vector<std::string> labels;
  for (const ChooserItem& item : ChooserItems(folders_, groups[0])) labels.push_back(item.label);
  EXPECT_EQ(labels, (std::vector<std::string>{"Blank\nBlack Background", "Blank\nBlue Background",
                                              "Blank\nWhite Background", "Sky"}));
}

TEST_F(Chooser, ItemsOfAGroup) {
  const std::vector<ChooserGroup> groups = ChooserGroups(folders_);
  // Demos joins both trees. The installed Ghost placeholder is not listed, and the user's Fire
  // placeholder is hidden by the installed Fire template. The order is Fire, Ice, Wave.
  const std::vector<ChooserItem> items = ChooserItems(folders_, Named(groups, "Demos"));
  struct Expected {
    std::string title;
    TemplateItemKind kind;
    int overlay;
    std::string folder;
  } expected[] = {
      {"Fire", TemplateItemKind::Local, kOverlayPlain, folders_.InstalledGroup("Demos")},
      {"Ice", TemplateItemKind::Downloadable, kOverlayDownloadable, folders_.UserGroup("Demos")},
      {"Wave", TemplateItemKind::Local, kOverlayPlain, folders_.UserGroup("Demos")},
  };
  ASSERT_EQ(items.size(), std::size(expected));
  for (size_t i = 0; i < items.size(); ++i) {
    EXPECT_EQ(items[i].title, expected[i].title);
    EXPECT_EQ(items[i].label, expected[i].title);
    EXPECT_EQ(items[i].kind, expected[i].kind) << items[i].title;
    EXPECT_EQ(items[i].overlay, expected[i].overlay) << items[i].title;
    EXPECT_EQ(items[i].folder, expected[i].folder) << items[i].title;
    // Every listed item starts at kImageLoading until the picture pass decides its image.
    EXPECT_EQ(items[i].image, kImageLoading);
  }
  // A local item's picture is the .jpg beside it, taken from the same folder and title.
  EXPECT_EQ(PicturePath(items[0]), Installed("Demos/Fire.jpg").string());
  // The upper-case .PMDLIT still counts as a template, and the title drops the extension.
  EXPECT_EQ(ChooserItems(folders_, Named(groups, "Effects"))[0].title, "Glow");
}

TEST_F(Chooser, CreateButtonAndResult) {
  const std::vector<ChooserGroup> groups = ChooserGroups(folders_);
  const std::vector<ChooserItem> blanks = ChooserItems(folders_, groups[0]);
  const std::vector<ChooserItem> demos = ChooserItems(folders_, Named(groups, "Demos"));
  const std::vector<ChooserItem> effects = ChooserItems(folders_, Named(groups, "Effects"));
  struct Case {
    const ChooserItem* item;
    const ChooserGroup* group;
    bool preview;
    uint32_t okText;
    bool closes;
    uint32_t background;
    std::string templatePath, archive;
  } cases[] = {
      {&blanks[0], &groups[0], false, kTextCreate, true, 0x000000, "", ""},
      {&blanks[1], &groups[0], false, kTextCreate, true, 0x800000, "", ""},
      {&blanks[2], &groups[0], false, kTextCreate, true, 0xFFFFFF, "", ""},
      {&demos[0], &groups[1], true, kTextCreate, true, 0, Installed("Demos/Fire.pmdlit").string(), ""},
      {&demos[1], &groups[1], false, kTextDownload, false, 0, User("Demos/Ice.pmdlit").string(),
       User("Demos/Ice.zip").string()},
      {&demos[2], &groups[1], true, kTextCreate, true, 0, User("Demos/Wave.pmdlit").string(), ""},
      {&effects[0], &Named(groups, "Effects"), true, kTextCreate, true, 0, Installed("Effects/Glow.PMDLIT").string(),
       ""},
  };
  // For each item, OK is enabled. Preview is enabled only for local templates. Blanks close the
  // dialog with a background value and no path. The downloadable Ice shows the download text,
  // stays open and queues Ice.zip, naming the Ice.pmdlit that the archive is expected to yield.
  for (const Case& c : cases) {
    const ChooserButtons b = ButtonsFor(c.item);
    EXPECT_TRUE(b.okEnabled) << c.item->label;
    EXPECT_EQ(b.previewEnabled, c.preview) << c.item->label;
    EXPECT_EQ(b.okTextId, c.okText) << c.item->label;
    const ChooserChoice choice = ChooseItem(folders_, *c.group, *c.item);
    EXPECT_EQ(choice.closeWithOk, c.closes) << c.item->label;
    EXPECT_EQ(choice.background, c.background) << c.item->label;
    EXPECT_EQ(choice.templatePath, c.templatePath) << c.item->label;
    EXPECT_EQ(choice.archiveToQueue, c.archive) << c.item->label;
  }
  // With no selection, OK is disabled.
  EXPECT_FALSE(ButtonsFor(nullptr).okEnabled);
}

TEST(ChooserDecisions, Pictures) {
  // Field order as used here: label, kind, image, overlay, title, folder, file name.
  const ChooserItem blank{"Blank\nBlue Background", TemplateItemKind::Blank, kImageBlueBlank, kOverlayPlain, "", "",
                          ""};
  const ChooserItem local{"Fire", TemplateItemKind::Local, kImageLoading, kOverlayPlain, "Fire", "/t/Demos/",
                          "Fire.pmdlit"};
  const ChooserItem remote{"Ice", TemplateItemKind::Downloadable, kImageLoading, kOverlayDownloadable, "Ice",
                           "/u/Demos/", "Ice.pmdlit-downloadable"};
  struct Case {
    const ChooserItem* item;
    bool loaded;
    int w, h;
    int image;
    bool use, queue;
  } cases[] = {
      {&blank, false, 0, 0, kImageBlueBlank, false, false},
      {&local, true, 160, 120, kImageNoPicture, true, false},
      {&local, true, 200, 150, kImageNoPicture, false, false},  // other sizes are not shown
      {&local, false, 0, 0, kImageNoPicture, false, false},     // no download for a local template
      {&remote, true, 160, 120, kImageNoPicture, true, false},
      {&remote, false, 0, 0, kImageNoPicture, false, true},
  };
  // A blank keeps its own image. A loaded picture is used only at 160 by 120. A local template
  // without a picture gets kImageNoPicture and never queues a download. A downloadable without a
  // picture queues one.
  for (const Case& c : cases) {
    const PictureDecision d = DecidePicture(*c.item, c.loaded, c.w, c.h);
    EXPECT_EQ(d.image, c.image) << c.item->label << " " << c.w;
    EXPECT_EQ(d.usePicture, c.use) << c.item->label << " " << c.w;
    EXPECT_EQ(d.queueDownload, c.queue) << c.item->label << " " << c.w;
  }
  // The path is the folder plus the title plus ".jpg": "/u/Demos/" and "Ice" give
  // "/u/Demos/Ice.jpg". An item without a folder gets an empty path.
  EXPECT_EQ(PicturePath(remote), "/u/Demos/Ice.jpg");
  EXPECT_EQ(PicturePath(blank), "");
}

// With fewer than four groups there is no check. With no stamp, a check is due. Otherwise a check
// is due once 86400 seconds have passed: 86399 is too soon, and exactly 86400 is due.
TEST(ChooserDecisions, CatalogueCheckAtMostDaily) {
  const int64_t now = 1'800'000'000;
  struct Case {
    size_t groups;
    std::optional<int64_t> stamp;
    bool check;
  } cases[] = {
      {3, std::nullopt, false},  // Backgrounds and two folders
      {4, std::nullopt, true},
      {4, now - 86399, false},
      {4, now - 86400, true},
  };
  for (const Case& c : cases) EXPECT_EQ(ShouldCheckCatalogue(c.groups, c.stamp, now), c.check) << c.groups;
}

TEST_F(Chooser, SettingsOfTheChooser) {
  // The fixture's settings start with Demos as the stored group, and the check stamp is initially
  // absent.
  EXPECT_EQ(ReadTemplateGroup(info_), "Demos");
  ASSERT_EQ(WriteTemplateGroup(info_, "Nature"), S_OK);
  EXPECT_EQ(ReadTemplateGroup(info_), "Nature");

  EXPECT_FALSE(ReadTemplateCheckStamp(info_));
  ASSERT_EQ(WriteTemplateCheckStamp(info_, 1'800'000'000), S_OK);
  EXPECT_EQ(ReadTemplateCheckStamp(info_), 1'800'000'000);

  const TemplateFolders f = TemplateFoldersFor(info_);
  // The user folder is built under the fixture's data folder and always ends with a slash; the
  // installed folder ends in "Templates/".
  EXPECT_EQ(f.user, (root_ / "data" / "Vexmora" / "Prismadel" / "Templates").string() + "/");
  EXPECT_EQ(f.installed.substr(f.installed.size() - 10), "Templates/");
}
