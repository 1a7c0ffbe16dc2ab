/*
 * Tests the setup-finish logic: the order in which ticked finish actions run, the initial choices,
 * the CPU idle check built from two /proc/stat readings, playing an example, and adding the player
 * to XScreenSaver's per-user preferences. The pure helpers are tested directly with literal
 * inputs. The fixture-based tests work under root_ with the recording shell and steer program
 * lookup through PATH, so the XScreenSaver daemon is present or absent as each test needs.
 */
#include "options_fixture.h"
#include "options_library/screen_saver_install.h"
#include "options_library/setup_finish.h"

using namespace mendrix;

TEST(FinishActions, RunInTheirFixedOrderWhenTicked) {
  struct Case {
    SetupChoices choices;
    std::vector<FinishAction> actions;
  };
  // Actions keep the order screen saver, studio, shortcut for every subset tested.
  const Case cases[] = {
      {{true, true, true}, {FinishAction::SelectScreenSaver, FinishAction::RunStudio, FinishAction::DesktopShortcut}},
      {{false, true, true}, {FinishAction::RunStudio, FinishAction::DesktopShortcut}},
      {{true, false, false}, {FinishAction::SelectScreenSaver}},
      {{false, false, false}, {}},
  };
  for (const Case& c : cases) {
    FinishAction out[3];
    const int n = FinishActionsInOrder(c.choices, out);
    EXPECT_EQ(std::vector<FinishAction>(out, out + n), c.actions);
  }
  // With the studio present, studio and shortcut start ticked and the screen saver does not;
  // without it nothing is ticked.
  const SetupChoices withStudio = InitialSetupChoices(true);
  EXPECT_FALSE(withStudio.screenSaver);
  EXPECT_TRUE(withStudio.runStudio && withStudio.shortcut);
  const SetupChoices without = InitialSetupChoices(false);
  EXPECT_FALSE(without.runStudio || without.shortcut || without.screenSaver);
}

TEST(LoadCheck, IdleShareFromTwoReadings) {
  // Idle is idle 700 plus iowait 100 = 800, and the total sums the first eight fields,
  // 100+100+700+100 = 1000, leaving out guest's 50.
  const auto a = ParseProcStat("cpu  100 0 100 700 100 0 0 0 50 0\ncpu0 1 2 3 4\n");
  ASSERT_TRUE(a.has_value());
  EXPECT_EQ(a->idle, 800u);
  EXPECT_EQ(a->total, 1000u);  // guest time is already counted in user time
  // A text without a cpu line, or one with too few fields, yields no reading.
  EXPECT_FALSE(ParseProcStat("intr 1 2 3").has_value());
  EXPECT_FALSE(ParseProcStat("cpu 1 2").has_value());

  const CpuTimes before{800, 1000};
  // The idle share is the idle delta over the total delta: 80/100 = 80% and 30/100 = 30%.
  EXPECT_DOUBLE_EQ(*IdleShare(before, {880, 1100}), 80.0);
  EXPECT_DOUBLE_EQ(*IdleShare(before, {830, 1100}), 30.0);
  EXPECT_FALSE(IdleShare(before, before).has_value());  // no time passed: no message

  // There is no message above 50%; at or below it, the shown figure goes up to a whole percent, so
  // 29.5 shows 30 and 0.2 shows 1.
  EXPECT_FALSE(BusyComputerMessage(80.0).has_value());
  EXPECT_FALSE(BusyComputerMessage(50.1).has_value());
  struct Case {
    double idle;
    const char* shown;
  };
  const Case cases[] = {{30.0, "less than 30%"}, {50.0, "less than 50%"}, {29.5, "less than 30%"},
                        {0.2, "less than 1%"}};
  for (const Case& c : cases) {
    const auto message = BusyComputerMessage(c.idle);
    ASSERT_TRUE(message.has_value()) << c.idle;
    EXPECT_NE(platform::Utf16ToUtf8(*message).find(c.shown), std::string::npos) << c.idle;
  }
}

class SetupFinish : public OptionsTest {};

TEST_F(SetupFinish, PlayExampleReplacesThePreviewAndStartsTheFullScreenPreview) {
  const fs::path example = root_ / "install" / "Templates" / "Demos" / "Test.pmdlit";
  WriteDocument(example, u"Demo");
  const fs::path preview = root_ / "cache" / "Vexmora" / "Prismadel" / "Preview.dat";
  WriteDocument(preview, u"Earlier preview");
  // The example overwrites the earlier preview document before the full-screen preview is spawned.
  ASSERT_EQ(PlayExample(info(), State().templatesFolder), S_OK);
  EXPECT_EQ(TitleOf(preview), "Demo");
  ASSERT_EQ(shell_.spawned.size(), 1u);
  EXPECT_EQ(shell_.spawned[0], (std::vector<std::string>{Install() + "orvanta", "/previewFS"}));

  fs::remove(example);
  // With the example gone, the call fails, nothing spawns and the preview keeps its last title.
  EXPECT_TRUE(FAILED(PlayExample(info(), State().templatesFolder)));
  EXPECT_EQ(shell_.spawned.size(), 1u);
  EXPECT_EQ(TitleOf(preview), "Demo");
}

TEST_F(SetupFinish, StudioChoicesDependOnTheStudioProgram) {
  // The studio counts as installed once its program file exists in the install folder, even when
  // the file is empty.
  EXPECT_FALSE(StudioInstalled(info()));
  std::ofstream(root_ / "install" / "halvestra") << "";
  EXPECT_TRUE(StudioInstalled(info()));
}

TEST_F(SetupFinish, ActionsStartTheStudioAndMakeTheShortcut) {
  fs::create_directories(root_ / "home" / "Desktop");
  // PATH points at an empty folder, so the XScreenSaver daemon is not found.
  setenv("PATH", (root_ / "nothing").c_str(), 1);
  CarryOutFinishActions(info(), {true, true, true});
  // All three choices were ticked, yet only the studio spawns; the screen saver step ends in a
  // prompt instead.
  EXPECT_EQ(shell_.spawned, (std::vector<std::vector<std::string>>{{Install() + "halvestra"}}));
  EXPECT_TRUE(fs::exists(root_ / "home" / "Desktop" / "Vexmora Prismadel Studio.desktop"));
  // Without XScreenSaver the user is told what to install.
  ASSERT_EQ(shell_.prompts.size(), 1u);
  EXPECT_NE(shell_.prompts[0].find("XScreenSaver is not installed"), std::string::npos);
}

TEST(ScreenSaverEntry, PlayerBecomesTheSelectedDisplayMode) {
  const std::string player = "/usr/lib/prismadel/orvanta";
  const std::string entry = "  GL: \"Orvanta\" /usr/lib/prismadel/orvanta --root \\n";
  // Empty preferences get mode one, selected 0 and a programs list that holds only the player
  // entry.
  EXPECT_EQ(AddScreenSaverEntry("", player), "mode:\t\tone\nselected:\t0\nprograms:\t\t\\\n" + entry + "\n");

  const std::string existing =
      "timeout:\t0:10:00\nmode:\t\trandom\nselected:\t5\nprograms:\t\t\t\t\\\n"
      "\t\t\t\tmaze -root\t\t\t\t\\n\\\n"
      "  GL: \t\t\t\tsuperquadrics -root\t\t\t\\n\n"
      "pointerHysteresis: 10\n";
  const std::string once = AddScreenSaverEntry(existing, player);
  // mode and selected are rewritten in place, the player goes first in programs, and each existing
  // entry gets a tab before its continuation backslash.
  EXPECT_EQ(once,
            "timeout:\t0:10:00\nmode:\t\tone\nselected:\t0\nprograms:\t\t\\\n" + entry + "\t\\\n" +
                "\t\t\t\tmaze -root\t\t\t\t\\n\t\\\n" + "  GL: \t\t\t\tsuperquadrics -root\t\t\t\\n\n" +
                "pointerHysteresis: 10\n");
  // Installing again keeps one entry.
  EXPECT_EQ(AddScreenSaverEntry(once, player), once);
  // A previous entry at the end of the list goes without breaking the continuation.
  const std::string last = "programs:\tmaze -root \\n\\\n  GL: \"Orvanta\" " + player + " --root \\n\nlock: False\n";
  // The old entry was the last line, so after it is removed the list ends at maze, whose
  // continuation backslash is dropped; mode and selected are appended because they were absent.
  EXPECT_EQ(AddScreenSaverEntry(last, player),
            "programs:\t\t\\\n" + entry + "\t\\\n  maze -root \\n\nlock: False\nmode:\t\tone\nselected:\t0\n");
}

class ScreenSaverInstall : public OptionsTest {};

TEST_F(ScreenSaverInstall, KeepsABackupAndRefusesUnsafePaths) {
  XScreenSaverPaths paths{(root_ / "home" / ".xscreensaver").string()};
  std::ofstream(paths.preferencesFile) << "mode:\t\trandom\n";
  // A successful install first copies the old file to .bak.
  ASSERT_EQ(InstallScreenSaverEntry(paths, "/opt/p/orvanta"), S_OK);
  std::ifstream backup(paths.preferencesFile + ".bak");
  EXPECT_EQ(std::string((std::istreambuf_iterator<char>(backup)), std::istreambuf_iterator<char>()),
            "mode:\t\trandom\n");
  // Relative paths, blanks, shell symbols and the empty path are each refused with E_INVALIDARG.
  for (const char* bad : {"relative/orvanta", "/opt/a b/orvanta", "/opt/$(id)/orvanta", "/opt/x;y", ""}) {
    EXPECT_EQ(InstallScreenSaverEntry(paths, bad), E_INVALIDARG) << bad;
  }
  // No preferences yet: a new file and no backup.
  paths.preferencesFile = (root_ / "home" / "fresh").string();
  ASSERT_EQ(InstallScreenSaverEntry(paths, "/opt/p/orvanta"), S_OK);
  EXPECT_FALSE(fs::exists(paths.preferencesFile + ".bak"));
}

// The whole per-user action, as the wizard and the studio run it.
TEST_F(ScreenSaverInstall, SelectTellsEveryFailureAndTouchesOnlyTheUsersFile) {
  const fs::path bin = root_ / "bin";
  fs::create_directories(bin);
  setenv("PATH", bin.c_str(), 1);
  const fs::path preferences = root_ / "home" / ".xscreensaver";

  // No XScreenSaver: said so, and no preferences file appears.
  EXPECT_TRUE(FAILED(SelectAsScreenSaver("/opt/p/orvanta")));
  EXPECT_FALSE(fs::exists(preferences));
  ASSERT_EQ(shell_.prompts.size(), 1u);
  EXPECT_NE(shell_.prompts[0].find("XScreenSaver is not installed"), std::string::npos);
  EXPECT_TRUE(shell_.spawned.empty());

  const fs::path daemon = bin / "xscreensaver";
  std::ofstream(daemon) << "#!/bin/sh\n";
  fs::permissions(daemon, fs::perms::owner_all);

  // A path XScreenSaver cannot run: the reason and the way out, not a bare code.
  shell_.prompts.clear();
  // A path with a space is refused, and the prompt names the path and explains why, with no raw
  // HRESULT code.
  EXPECT_EQ(SelectAsScreenSaver("/opt/my programs/orvanta"), E_INVALIDARG);
  ASSERT_EQ(shell_.prompts.size(), 1u);
  EXPECT_NE(shell_.prompts[0].find("/opt/my programs/orvanta"), std::string::npos);
  EXPECT_NE(shell_.prompts[0].find("cannot hold this path"), std::string::npos);
  EXPECT_EQ(shell_.prompts[0].find("0x8007"), std::string::npos);
  EXPECT_FALSE(fs::exists(preferences));

  // Selected: the user's preferences name the player and the settings open.
  shell_.prompts.clear();
  EXPECT_EQ(SelectAsScreenSaver("/opt/p/orvanta"), S_OK);
  EXPECT_TRUE(shell_.prompts.empty());
  // Success writes the entry into the user's file and spawns the settings program by its bare
  // name.
  EXPECT_EQ(shell_.spawned, (std::vector<std::vector<std::string>>{{"xscreensaver-settings"}}));
  std::ifstream in(preferences);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_NE(text.find("\"Orvanta\" /opt/p/orvanta --root"), std::string::npos);
  EXPECT_NE(text.find("selected:\t0"), std::string::npos);

  // Settings that cannot be opened are said to be.
  shell_.spawnResult = E_FAIL;
  // A settings launch that fails becomes the returned result and is reported in a prompt.
  EXPECT_EQ(SelectAsScreenSaver("/opt/p/orvanta"), E_FAIL);
  ASSERT_EQ(shell_.prompts.size(), 1u);
  EXPECT_NE(shell_.prompts[0].find("could not be opened"), std::string::npos);
}
