/*
 * Checks the start-up helpers: the three screen-saver slot menu entries built from the files in a
 * slot folder, the recent-file menu, the getting-started dialog's buttons and the
 * do-not-show-again settings. The slot tests write files under "slots" in the fixture's private
 * root. They either pass a fake title loader or let SlotMenuItems read the saved documents itself.
 * The settings tests write through the fixture's product info and then read the stored value
 * straight back.
 */
#include "studio/commands/command_ids.h"
#include "studio/document/templates/startup_tasks.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "foundation/settings.h"
#include "platform/core/text.h"
#include "scene_model/data_file.h"
#include "templates_fixture.h"

using namespace scene_model;

namespace cmd = studio::commands;

using namespace studio::document::templates;
using namespace templates_test;

namespace {

class StartupTasks : public TemplatesTest {
 protected:
  // The slot folder as SlotMenuItems takes it: UTF-16 and ending in a slash.
  std::u16string SlotFolder() const { return platform::Utf8ToUtf16((root_ / "slots").string() + "/"); }
  // Slot n's file, for example n = 2 gives slots/ScreenSaver2.pmdli under the root; the fake
  // loader matches requested paths against this string.
  fs::path Slot(int n) const { return root_ / "slots" / ("ScreenSaver" + std::to_string(n) + ".pmdli"); }
};

}  // namespace

TEST_F(StartupTasks, SlotLabels) {
  struct Case {
    const char* what;
    std::map<int, std::optional<std::u16string>> files;  // slot -> title the loader gives (nothing: does not load)
    std::vector<std::string> labels;
    std::vector<bool> enabled;
    bool button;
  } cases[] = {
      {"no slot files", {}, {"Slot 1 - Unused", "Slot 2 - Unused", "Slot 3 - Unused"}, {false, false, false}, false},
      {"slot 2 without a title", {{2, u""}}, {"Slot 1 - Unused", "Slot 2 - Untitled", "Slot 3 - Unused"},
       {false, true, false}, true},
      {"a titled slot and one that does not load", {{1, std::nullopt}, {3, u"Aurora \u00e9"}},
       {"Slot 1 - Unused", "Slot 2 - Unused", "Slot 3 - Aurora \xC3\xA9"}, {true, false, true}, true},
  };
  for (const Case& c : cases) {
    // Each case starts from an empty slot folder, so files left by an earlier case cannot show up
    // as slots.
    fs::remove_all(root_ / "slots");
    fs::create_directories(root_ / "slots");
    // The contents do not matter: the fake loader supplies the title, and the file only has to
    // exist.
    for (const auto& [n, title] : c.files) WriteText(Slot(n), "doc");
    // Fails the test if SlotMenuItems asks to load a slot that has no file, so only existing files
    // may be loaded.
    const auto loader = [&](const std::string& path) -> std::optional<std::u16string> {
      for (const auto& [n, title] : c.files) {
        if (path == Slot(n).string()) return title;
      }
      ADD_FAILURE() << "loaded a missing slot " << path;
      return std::nullopt;
    };
    const std::vector<SlotMenuItem> items = SlotMenuItems(SlotFolder(), loader);
    ASSERT_EQ(items.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
      EXPECT_EQ(items[i].label, c.labels[i]) << c.what;
      EXPECT_EQ(items[i].enabled, c.enabled[i]) << c.what;
      // Slots are numbered from 1 and their command id is kRecentFileFirst plus the slot, so slot
      // 1 gets kRecentFileFirst + 1.
      EXPECT_EQ(items[i].commandId, cmd::kRecentFileFirst + 1 + i);
      EXPECT_EQ(items[i].slot, static_cast<int>(i + 1));
    }
    // Expected true whenever any slot file exists, even one that does not load, as in the third
    // case.
    EXPECT_EQ(AnySlotExists(items), c.button) << c.what;
  }
}

TEST_F(StartupTasks, SlotTitlesComeFromTheDocument) {
  fs::create_directories(root_ / "slots");
  CdxDataFile document;
  document.title = u"Night Sky";
  // A real document in slot 1, so SlotMenuItems' own loader has to read the title from it.
  ASSERT_EQ(document.Save(Slot(1).c_str(), 0), S_OK);
  // A file that does not parse is labelled Unused but stays enabled, because the file exists.
  WriteText(Slot(2), "damaged document");
  const std::vector<SlotMenuItem> items = SlotMenuItems(SlotFolder());
  EXPECT_EQ(items[0].label, "Slot 1 - Night Sky");
  EXPECT_EQ(items[1].label, "Slot 2 - Unused");
  EXPECT_TRUE(items[1].enabled);
}

TEST(StartupDecisions, RecentFiles) {
  std::vector<std::string> recent = {"/home/u/work/a.pmdli", "", "/home/u/other/b.pmdli", "/home/u/work/sub/c.pmdli",
                                     "/home/u/workshop/d.pmdli"};
  // Eight more entries make thirteen, but the expected menu ends after nine items.
  for (int i = 0; i < 8; ++i) recent.push_back("/x/" + std::to_string(i) + ".pmdli");
  const std::vector<RecentMenuItem> items = RecentMenuItems(recent, "/home/u/work");
  std::vector<std::string> labels;
  std::vector<uint32_t> ids;
  for (const RecentMenuItem& item : items) {
    labels.push_back(item.label);
    ids.push_back(item.commandId - cmd::kRecentFileFirst);
    EXPECT_EQ(item.path, recent[item.commandId - cmd::kRecentFileFirst]);
  }
  // Paths inside /home/u/work lose that prefix; /home/u/workshop keeps its full path because the
  // match is by folder, not by characters; the empty entry is left out.
  EXPECT_EQ(labels, (std::vector<std::string>{"a.pmdli", "/home/u/other/b.pmdli", "sub/c.pmdli",
                                              "/home/u/workshop/d.pmdli", "/x/0.pmdli", "/x/1.pmdli", "/x/2.pmdli",
                                              "/x/3.pmdli", "/x/4.pmdli"}));
  // The ids are indexes into recent, so the skipped empty entry leaves a gap at 1, and the last id
  // is 9.
  EXPECT_EQ(ids, (std::vector<uint32_t>{0, 2, 3, 4, 5, 6, 7, 8, 9}));
  EXPECT_TRUE(RecentMenuItems({}, "/").empty());
}

TEST(StartupDecisions, GettingStartedButtons) {
  struct Case {
    uint32_t control;
    bool customisable, enabled;
    uint32_t command, topic;
  } cases[] = {
      {1087, false, true, cmd::kPreviewPlay, 0}, {1094, false, false, cmd::kTemplateWizard, 0},
      {1094, true, true, cmd::kTemplateWizard, 0},
      {1089, false, true, cmd::kFileSaveAs, 0}, {1088, false, true, cmd::kFileSaveAsScreenSaver, 0},
      {1090, false, true, 0, 900},
      {1091, false, true, cmd::kHelpIndex, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(GettingStartedButtonEnabled(c.control, c.customisable), c.enabled) << c.control;
    const GettingStartedButton* b = FindGettingStartedButton(c.control);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->command, c.command);
    EXPECT_EQ(b->helpTopic, c.topic);
  }
  EXPECT_EQ(FindGettingStartedButton(1056), nullptr);  // "Done" closes the dialog
  EXPECT_FALSE(GettingStartedButtonEnabled(1056, true));
}

TEST_F(StartupTasks, DoNotShowAgainSettings) {
  EXPECT_EQ(GettingStartedSettingName(true), std::u16string(u"NewShowTasksForBlank"));
  EXPECT_EQ(GettingStartedSettingName(false), std::u16string(u"NewShowTasks"));
  for (const char16_t* name : {kStartShowTasks, kNewShowTasks, kNewShowTasksForBlank}) {
    EXPECT_TRUE(ReadShowSetting(info_, name));  // absent means show
  }
  // Ticked in the getting-started dialog of a blank document: only that setting changes.
  ASSERT_EQ(WriteDoNotShowAgain(info_, GettingStartedSettingName(true), true), S_OK);
  EXPECT_FALSE(ReadShowSetting(info_, kNewShowTasksForBlank));
  EXPECT_TRUE(ReadShowSetting(info_, kNewShowTasks));
  // Ticked and cleared again in the start-up dialog.
  ASSERT_EQ(WriteDoNotShowAgain(info_, kStartShowTasks, true), S_OK);
  EXPECT_FALSE(ReadShowSetting(info_, kStartShowTasks));
  ASSERT_EQ(WriteDoNotShowAgain(info_, kStartShowTasks, false), S_OK);
  EXPECT_TRUE(ReadShowSetting(info_, kStartShowTasks));

  // 7 is set first so the test shows that the read really wrote the value.
  DWORD raw = 7;
  ASSERT_EQ(nsTolvar::ReadSettingDword(HKEY_CURRENT_USER, false, u"Vexmora", u"Prismadel", u"Studio\\Settings",
                                       u"NewShowTasksForBlank", &raw),
            S_OK);
  // A ticked do-not-show-again box is stored as 0 under the setting's name.
  EXPECT_EQ(raw, 0u);
}
