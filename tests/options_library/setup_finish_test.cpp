/*
 * Tests the end of setup and the screen-saver selection built on it: which finish actions run and
 * in what order, how an idle share is read from two /proc/stat readings and turned into a warning,
 * playing an example as the full-screen preview, and how the player entry is merged into
 * XScreenSaver preferences. The fixture tests share a temporary root holding install, cache and
 * home folders, and shell_, whose spawned command lines and prompts the tests inspect and whose
 * answers and spawn result they set. The last test installs in a forked child, as the home's
 * owner, so file permissions apply as they would to that user.
 */
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <functional>

#include "options_fixture.h"
#include "options_library/screen_saver_install.h"
#include "options_library/setup_finish.h"

using namespace mendrix;

// Each expected vector fixes the order: screen saver first, then starting the studio, then the
// desktop shortcut. Unticked choices are dropped, so no ticks give no actions.
TEST(FinishActions, RunInTheirFixedOrderWhenTicked) {
  struct Case {
    SetupChoices choices;
    std::vector<FinishAction> actions;
  };
  const Case cases[] = {
      {{true, true, true}, {FinishAction::SelectScreenSaver, FinishAction::RunStudio, FinishAction::DesktopShortcut}},
      {{false, true, true}, {FinishAction::RunStudio, FinishAction::DesktopShortcut}},
      {{true, false, false}, {FinishAction::SelectScreenSaver}},
      {{false, false, false}, {}},
  };
  for (const Case& c : cases) {
    // Room for all three actions; only the first n entries are compared.
    FinishAction out[3];
    const int n = FinishActionsInOrder(c.choices, out);
    EXPECT_EQ(std::vector<FinishAction>(out, out + n), c.actions);
  }
  // With the studio present, running it and the shortcut start ticked and the screen saver does
  // not. Without the studio, nothing is ticked.
  const SetupChoices withStudio = InitialSetupChoices(true);
  EXPECT_FALSE(withStudio.screenSaver);
  EXPECT_TRUE(withStudio.runStudio && withStudio.shortcut);
  const SetupChoices without = InitialSetupChoices(false);
  EXPECT_FALSE(without.runStudio || without.shortcut || without.screenSaver);
}

TEST(LoadCheck, IdleShareFromTwoReadings) {
  // The fields after cpu are user 100, nice 0, system 100, idle 700, iowait 100 and zeros, so the
  // total is 1000. The guest field of 50 is not added. Idle 800 is idle plus iowait, 700 + 100.
  // The cpu0 line does not change either sum.
  const auto a = ParseProcStat("cpu  100 0 100 700 100 0 0 0 50 0\ncpu0 1 2 3 4\n");
  ASSERT_TRUE(a.has_value());
  EXPECT_EQ(a->idle, 800u);
  EXPECT_EQ(a->total, 1000u);  // guest time is already counted in user time
  // A text without a cpu line, or a cpu line with too few fields, gives no reading.
  EXPECT_FALSE(ParseProcStat("intr 1 2 3").has_value());
  EXPECT_FALSE(ParseProcStat("cpu 1 2").has_value());

  const CpuTimes before{800, 1000};
  // The share is the idle increase over the total increase: (880 - 800) / (1100 - 1000) = 80%, and
  // (830 - 800) / 100 = 30%.
  EXPECT_DOUBLE_EQ(*IdleShare(before, {880, 1100}), 80.0);
  EXPECT_DOUBLE_EQ(*IdleShare(before, {830, 1100}), 30.0);
  EXPECT_FALSE(IdleShare(before, before).has_value());  // no time passed: no message

  // No warning is given at 80% or 50.1% idle. The cases below show that 50% and less do get one.
  EXPECT_FALSE(BusyComputerMessage(80.0).has_value());
  EXPECT_FALSE(BusyComputerMessage(50.1).has_value());
  struct Case {
    double idle;
    const char* shown;
  };
  // The shown figure matches rounding up to a whole percent: 29.5 shows 30, and 0.2 shows 1 rather
  // than 0. Whole values such as 30 and 50 show as they are.
  const Case cases[] = {{30.0, "less than 30%"}, {50.0, "less than 50%"}, {29.5, "less than 30%"},
                        {0.2, "less than 1%"}};
  for (const Case& c : cases) {
    const auto message = BusyComputerMessage(c.idle);
    ASSERT_TRUE(message.has_value()) << c.idle;
    EXPECT_NE(platform::Utf16ToUtf8(*message).find(c.shown), std::string::npos) << c.idle;
  }
}

class SetupFinish : public OptionsTest {};

// The example in the templates' Demos folder overwrites an earlier preview in the cache. The
// player is then started once, with /previewFS.
TEST_F(SetupFinish, PlayExampleReplacesThePreviewAndStartsTheFullScreenPreview) {
  const fs::path example = root_ / "install" / "Templates" / "Demos" / "Test.pmdlit";
  WriteDocument(example, u"Demo");
  const fs::path preview = root_ / "cache" / "Vexmora" / "Prismadel" / "Preview.dat";
  WriteDocument(preview, u"Earlier preview");
  ASSERT_EQ(PlayExample(info(), State().templatesFolder), S_OK);
  EXPECT_EQ(TitleOf(preview), "Demo");
  ASSERT_EQ(shell_.spawned.size(), 1u);
  EXPECT_EQ(shell_.spawned[0], (std::vector<std::string>{Install() + "orvanta", "/previewFS"}));

  // With the example gone, the call fails, spawns nothing more, and leaves the preview as the last
  // successful play wrote it.
  fs::remove(example);
  EXPECT_TRUE(FAILED(PlayExample(info(), State().templatesFolder)));
  EXPECT_EQ(shell_.spawned.size(), 1u);
  EXPECT_EQ(TitleOf(preview), "Demo");
}

// An empty file named halvestra in the install folder is enough for the studio to count as
// installed.
TEST_F(SetupFinish, StudioChoicesDependOnTheStudioProgram) {
  EXPECT_FALSE(StudioInstalled(info()));
  std::ofstream(root_ / "install" / "halvestra") << "";
  EXPECT_TRUE(StudioInstalled(info()));
}

TEST_F(SetupFinish, ActionsStartTheStudioAndMakeTheShortcut) {
  fs::create_directories(root_ / "home" / "Desktop");
  // PATH names a folder that does not exist, so no xscreensaver program can be found. The
  // screen-saver action then ends in a prompt, while the studio is still spawned and the shortcut
  // is written under the home's Desktop folder.
  setenv("PATH", (root_ / "nothing").c_str(), 1);
  CarryOutFinishActions(info(), {true, true, true});
  EXPECT_EQ(shell_.spawned, (std::vector<std::vector<std::string>>{{Install() + "halvestra"}}));
  EXPECT_TRUE(fs::exists(root_ / "home" / "Desktop" / "Vexmora Prismadel Studio.desktop"));
  // Without XScreenSaver the user is told what to install.
  ASSERT_EQ(shell_.prompts.size(), 1u);
  EXPECT_NE(shell_.prompts[0].find("XScreenSaver is not installed"), std::string::npos);
}

// Empty preferences get mode one, selected 0 and a programs list holding only the player entry: a
// GL: line with the quoted name, the player path and --root.
TEST(ScreenSaverEntry, PlayerBecomesTheSelectedDisplayMode) {
  const std::string player = "/usr/lib/prismadel/orvanta";
  const std::string entry = "  GL: \"Orvanta\" /usr/lib/prismadel/orvanta --root \\n";
  EXPECT_EQ(AddScreenSaverEntry("", player), "mode:\t\tone\nselected:\t0\nprograms:\t\t\\\n" + entry + "\n");

  // Existing settings keep their places. The mode and selected lines are rewritten where they
  // stand, and the programs line is rewritten with the entry first, which is why selected is 0.
  // Each continued list line gets a tab before its trailing backslash, and the last list line is
  // left as it was.
  const std::string existing =
      "timeout:\t0:10:00\nmode:\t\trandom\nselected:\t5\nprograms:\t\t\t\t\\\n"
      "\t\t\t\tmaze -root\t\t\t\t\\n\\\n"
      "  GL: \t\t\t\tsuperquadrics -root\t\t\t\\n\n"
      "pointerHysteresis: 10\n";
  const std::string once = AddScreenSaverEntry(existing, player);
  EXPECT_EQ(once,
            "timeout:\t0:10:00\nmode:\t\tone\nselected:\t0\nprograms:\t\t\\\n" + entry + "\t\\\n" +
                "\t\t\t\tmaze -root\t\t\t\t\\n\t\\\n" + "  GL: \t\t\t\tsuperquadrics -root\t\t\t\\n\n" +
                "pointerHysteresis: 10\n");
  // Installing again keeps one entry.
  EXPECT_EQ(AddScreenSaverEntry(once, player), once);
  // A previous entry at the end of the list goes without breaking the continuation.
  const std::string last = "programs:\tmaze -root \\n\\\n  GL: \"Orvanta\" " + player + " --root \\n\nlock: False\n";
  // The old Orvanta line is removed. Maze moves off the programs line onto its own line and, now
  // last, loses its continuation. Mode and selected were absent, so they are appended at the end
  // of the file.
  EXPECT_EQ(AddScreenSaverEntry(last, player),
            "programs:\t\t\\\n" + entry + "\t\\\n  maze -root \\n\nlock: False\nmode:\t\tone\nselected:\t0\n");
}

class ScreenSaverInstall : public OptionsTest {};

// The first install copies the earlier preferences, byte for byte, to the .bak file beside them.
TEST_F(ScreenSaverInstall, KeepsABackupAndRefusesUnsafePaths) {
  XScreenSaverPaths paths{(root_ / "home" / ".xscreensaver").string()};
  std::ofstream(paths.preferencesFile) << "mode:\t\trandom\n";
  ASSERT_EQ(InstallScreenSaverEntry(paths, "/opt/p/orvanta"), S_OK);
  std::ifstream backup(paths.preferencesFile + ".bak");
  EXPECT_EQ(std::string((std::istreambuf_iterator<char>(backup)), std::istreambuf_iterator<char>()),
            "mode:\t\trandom\n");
  // A relative path is refused with E_INVALIDARG. So is a path with a space, a command
  // substitution or a semicolon, and so is an empty one.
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
  // PATH is only this empty bin folder, so XScreenSaver counts as missing until a program named
  // xscreensaver is placed there.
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

  // An executable stub under that name is enough for the checks that follow.
  const fs::path daemon = bin / "xscreensaver";
  std::ofstream(daemon) << "#!/bin/sh\n";
  fs::permissions(daemon, fs::perms::owner_all);

  // A path XScreenSaver cannot run: the reason and the way out, not a bare code.
  shell_.prompts.clear();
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
  // Only xscreensaver-settings is spawned, by its bare name.
  EXPECT_EQ(shell_.spawned, (std::vector<std::vector<std::string>>{{"xscreensaver-settings"}}));
  std::ifstream in(preferences);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_NE(text.find("\"Orvanta\" /opt/p/orvanta --root"), std::string::npos);
  EXPECT_NE(text.find("selected:\t0"), std::string::npos);

  // Settings that cannot be opened are said to be.
  shell_.spawnResult = E_FAIL;
  EXPECT_EQ(SelectAsScreenSaver("/opt/p/orvanta"), E_FAIL);
  ASSERT_EQ(shell_.prompts.size(), 1u);
  EXPECT_NE(shell_.prompts[0].find("could not be opened"), std::string::npos);

  // A refusal names the file and says why in words, the code after them.
  shell_.prompts.clear();
  fs::remove(preferences);
  // A folder where the preferences file belongs gives E_ACCESSDENIED. The prompt names the folder
  // and the reason in words, with the result code last, in parentheses.
  fs::create_directory(preferences);
  EXPECT_EQ(SelectAsScreenSaver("/opt/p/orvanta"), E_ACCESSDENIED);
  ASSERT_EQ(shell_.prompts.size(), 1u);
  EXPECT_NE(shell_.prompts[0].find("display modes: " + preferences.string() + " is a folder, not a file (0x80070005)."),
            std::string::npos)
      << shell_.prompts[0];
}

namespace {

// Reads the file as raw bytes, so line ends are compared exactly as written.
std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Runs the selection `times` times in a child process as the user who owns the
// home (root hands it to nobody, as whom permissions apply), bounded so a call
// that blocks fails the case instead of the run. The last result, or -1 when
// the child did not end; `problem` gets the last failure in words.
HRESULT SelectInChild(const fs::path& home, int times, std::string* problem) {
  // When running as root, every entry under the home and the home itself are handed to the
  // unprivileged ids before the fork. lchown changes the owner of links themselves and leaves
  // their targets alone.
  const bool asNobody = ::geteuid() == 0;
  if (asNobody) {
    for (const auto& e : fs::recursive_directory_iterator(home)) ::lchown(e.path().c_str(), 65534, 65534);
    ::lchown(home.c_str(), 65534, 65534);
  }
  // The child reports through this pipe: first the raw HRESULT, then the message text until the
  // pipe closes.
  int result[2];
  if (::pipe(result) != 0) return -1;
  const pid_t child = ::fork();
  if (child == 0) {
    ::alarm(10);
    // The group is dropped before the user, since after setuid the process could no longer change
    // its group. Exit code 2 marks a failed drop.
    if (asNobody && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(2);
    HRESULT hr = S_OK;
    std::string said;
    // hr keeps only the last call's result. With times of 2, the second call runs on the file the
    // first one wrote.
    for (int i = 0; i < times; ++i) {
      hr = InstallScreenSaverEntry({(home / ".xscreensaver").string()}, "/opt/p/orvanta", &said);
    }
    // Both writes must be complete, or the child exits 3 and the parent gets a short report.
    const bool sent = ::write(result[1], &hr, sizeof hr) == sizeof hr &&
                      ::write(result[1], said.data(), said.size()) == static_cast<ssize_t>(said.size());
    ::_exit(sent ? 0 : 3);
  }
  ::close(result[1]);
  // The parent's copy of the write end was closed just above. So a child that ends without
  // writing, including one killed by its 10-second alarm, leaves read at end of file instead of
  // blocking, and the result stays -1.
  HRESULT hr = -1;
  if (::read(result[0], &hr, sizeof hr) != sizeof hr) hr = -1;
  problem->clear();
  char buffer[512];
  // The rest of the pipe is the message, read in pieces of up to 512 bytes until end of file.
  for (ssize_t n; (n = ::read(result[0], buffer, sizeof buffer)) > 0;) problem->append(buffer, static_cast<size_t>(n));
  ::close(result[0]);
  // The exit status is not examined; waitpid only reaps the child.
  int status = 0;
  ::waitpid(child, &status, 0);
  return hr;
}

}  // namespace

// Whatever the user keeps as ~/.xscreensaver, the selection either changes it as
// XScreenSaver reads it or refuses, and the user's own settings survive.
TEST_F(ScreenSaverInstall, TheUsersPreferencesSurviveEveryKindOfFile) {
  const std::string entry = "  GL: \"Orvanta\" /opt/p/orvanta --root \\n";
  const std::string mine = "timeout:\t0:10:00\nmode:\t\trandom\nselected:\t3\nprograms:\t\\\n  maze -root \\n\n";
  // setUp shapes the home, selections is how many installs the child runs, succeeds is the
  // expected outcome, and check inspects the files afterwards.
  struct Case {
    const char* name;
    std::function<void(const fs::path& home)> setUp;
    int selections;
    bool succeeds;
    std::function<void(const fs::path& home)> check;
    // A refusal names the file (relative to the home) and says why in words.
    const char* namedFile = nullptr;
    const char* says = nullptr;
  };
  const Case cases[] = {
      {"a file the user may write but not read",
       [&](const fs::path& home) {
         // Write-only, the file cannot be opened for reading, so it is left unchanged and no
         // backup is made.
         std::ofstream(home / ".xscreensaver") << mine;
         fs::permissions(home / ".xscreensaver", fs::perms::owner_write);
       },
       1, false,
       [&](const fs::path& home) {
         // Read permission is restored first so the untouched content can be compared.
         fs::permissions(home / ".xscreensaver", fs::perms::owner_read | fs::perms::owner_write);
         EXPECT_EQ(ReadAll(home / ".xscreensaver"), mine);
         EXPECT_FALSE(fs::exists(home / ".xscreensaver.bak"));
       },
       ".xscreensaver", "could not be read: Permission denied"},
      {"a named pipe",
       [&](const fs::path& home) { ASSERT_EQ(::mkfifo((home / ".xscreensaver").c_str(), 0600), 0); }, 1, false,
       [&](const fs::path& home) {
         EXPECT_TRUE(fs::is_fifo(home / ".xscreensaver"));
         EXPECT_FALSE(fs::exists(home / ".xscreensaver.bak"));
       },
       ".xscreensaver", "is a named pipe, not a file"},
      {"a folder, beside an earlier backup",
       [&](const fs::path& home) {
         // The folder is refused, and the earlier backup beside it keeps its content.
         fs::create_directory(home / ".xscreensaver");
         std::ofstream(home / ".xscreensaver.bak") << mine;
       },
       1, false,
       [&](const fs::path& home) {
         EXPECT_TRUE(fs::is_directory(home / ".xscreensaver"));
         EXPECT_EQ(ReadAll(home / ".xscreensaver.bak"), mine);
       },
       ".xscreensaver", "is a folder, not a file"},
      {"a link to a file that is not there",
       [&](const fs::path& home) { fs::create_symlink("dotfiles/gone", home / ".xscreensaver"); }, 1, false,
       [&](const fs::path& home) {
         // The dangling link stays a link, and its target is not created.
         EXPECT_TRUE(fs::is_symlink(home / ".xscreensaver"));
         EXPECT_FALSE(fs::exists(home / "dotfiles" / "gone"));
         EXPECT_FALSE(fs::exists(home / ".xscreensaver.bak"));
       },
       ".xscreensaver", "is a link to dotfiles/gone, which does not exist"},
      {"a link into a folder that cannot be written: no backup either",
       [&](const fs::path& home) {
         // The target's folder becomes read and search only. The file can still be read, but
         // nothing can be created beside it, so the refusal leaves no backup at the home either.
         fs::create_directory(home / "dotfiles");
         std::ofstream(home / "dotfiles" / "xscreensaver") << mine;
         fs::create_symlink("dotfiles/xscreensaver", home / ".xscreensaver");
         fs::permissions(home / "dotfiles", fs::perms::owner_read | fs::perms::owner_exec);
       },
       1, false,
       [&](const fs::path& home) {
         // Owner rights on dotfiles are restored before the file is read.
         fs::permissions(home / "dotfiles", fs::perms::owner_all);
         EXPECT_EQ(ReadAll(home / "dotfiles" / "xscreensaver"), mine);
         EXPECT_FALSE(fs::exists(home / ".xscreensaver.bak"));
       },
       ".xscreensaver", "could not be written: Permission denied"},
      // XScreenSaver takes a "\r" before "\n" for part of the line: what is
      // written anew ends in "\n" alone; the user's lines keep their ends.
      {"CRLF line ends",
       [&](const fs::path& home) {
         std::ofstream(home / ".xscreensaver", std::ios::binary)
             << "timeout:\t0:10:00\r\nprograms:\t\\\r\n  maze -root \\n\\\r\n  GL: superquadrics -root \\n\r\n"
                "lock:\tFalse\r\n";
       },
       1, true,
       [&](const fs::path& home) {
         // The rewritten programs and list lines, and the appended mode and selected lines, end in
         // a bare newline. Timeout and lock keep their CRLF.
         EXPECT_EQ(ReadAll(home / ".xscreensaver"),
                   "timeout:\t0:10:00\r\nprograms:\t\t\\\n" + entry + "\t\\\n  maze -root \\n\t\\\n" +
                       "  GL: superquadrics -root \\n\nlock:\tFalse\r\nmode:\t\tone\nselected:\t0\n");
       }},
      {"mixed line ends, the last line without one",
       [&](const fs::path& home) {
         // Lines stay as they were, except the rewritten mode and selected lines, which now end in
         // a bare newline. The unterminated last line gains a newline before programs is appended.
         std::ofstream(home / ".xscreensaver", std::ios::binary)
             << "timeout:\t0:10:00\r\nlock:\tFalse\nmode:\trandom\r\nfade:\tTrue\r\nselected:\t4\nunfade:\tFalse";
       },
       1, true,
       [&](const fs::path& home) {
         EXPECT_EQ(ReadAll(home / ".xscreensaver"),
                   "timeout:\t0:10:00\r\nlock:\tFalse\nmode:\t\tone\nfade:\tTrue\r\nselected:\t0\n"
                   "unfade:\tFalse\nprograms:\t\t\\\n" + entry + "\n");
       }},
      {"neighbours whose command contains the player's path",
       [&](const fs::path& home) {
         // Only the GL: "Orvanta" line with the exact player path is removed. Commands whose path
         // merely starts with it, or names orvanta.sh, stay. orvanta.sh, now last, loses its
         // continuation.
         std::ofstream(home / ".xscreensaver")
             << "programs:\t\\\n  /opt/p/orvanta-old --root \\n\\\n  GL: \"Beta\" /opt/p/orvanta-beta \\n\\\n"
                "  - /opt/p/orvanta.sh \\n\\\n  GL: \"Orvanta\" /opt/p/orvanta --root \\n\n";
       },
       1, true,
       [&](const fs::path& home) {
         EXPECT_EQ(ReadAll(home / ".xscreensaver"),
                   "programs:\t\t\\\n" + entry + "\t\\\n  /opt/p/orvanta-old --root \\n\t\\\n" +
                       "  GL: \"Beta\" /opt/p/orvanta-beta \\n\t\\\n  - /opt/p/orvanta.sh \\n\n" +
                       "mode:\t\tone\nselected:\t0\n");
       }},
      {"two programs settings: the last one counts",
       [&](const fs::path& home) {
         // Only the later programs setting gets the entry; the earlier one is left as written.
         std::ofstream(home / ".xscreensaver")
             << "programs:\tmaze -root \\n\nlock:\tFalse\nprograms:\t\\\n  GL: superquadrics -root \\n\n";
       },
       1, true,
       [&](const fs::path& home) {
         EXPECT_EQ(ReadAll(home / ".xscreensaver"),
                   "programs:\tmaze -root \\n\nlock:\tFalse\nprograms:\t\t\\\n" + entry +
                       "\t\\\n  GL: superquadrics -root \\n\nmode:\t\tone\nselected:\t0\n");
       }},
      {"a second selection keeps the first backup",
       [&](const fs::path& home) { std::ofstream(home / ".xscreensaver") << mine; }, 2, true,
       [&](const fs::path& home) {
         // After two selections, the backup still holds the original, not the file the first
         // selection wrote.
         EXPECT_EQ(ReadAll(home / ".xscreensaver.bak"), mine);
         EXPECT_NE(ReadAll(home / ".xscreensaver").find("timeout:\t0:10:00\nmode:\t\tone\nselected:\t0\n"),
                   std::string::npos);
       }},
      {"a selection after the user tried another mode keeps the first backup",
       [&](const fs::path& home) {
         std::ofstream(home / ".xscreensaver.bak") << mine;
         std::ofstream(home / ".xscreensaver")
             << "mode:\t\trandom\nselected:\t0\nprograms:\t\t\\\n" + entry + "\t\\\n  maze -root \\n\n";
       },
       1, true,
       [&](const fs::path& home) {
         EXPECT_EQ(ReadAll(home / ".xscreensaver.bak"), mine);
         // The file already held the entry, so the backup is not replaced. The first 23 characters
         // are the two rewritten lines: 11 for the mode line and 12 for the selected line.
         EXPECT_EQ(ReadAll(home / ".xscreensaver").substr(0, 23), "mode:\t\tone\nselected:\t0\n");
       }},
      {"an older backup beside preferences without the player: the backup is what they were",
       [&](const fs::path& home) {
         // The preferences lack the player entry, so the older backup is replaced by them.
         std::ofstream(home / ".xscreensaver.bak") << "mode:\t\tblank\n";
         std::ofstream(home / ".xscreensaver") << mine;
       },
       1, true,
       [&](const fs::path& home) {
         EXPECT_EQ(ReadAll(home / ".xscreensaver.bak"), mine);
         EXPECT_NE(ReadAll(home / ".xscreensaver").find(entry), std::string::npos);
       }},
      {"a link into the user's dotfiles",
       [&](const fs::path& home) {
         // Through a link, the target in dotfiles is rewritten, the link stays, and the backup
         // sits beside the link in the home.
         fs::create_directory(home / "dotfiles");
         std::ofstream(home / "dotfiles" / "xscreensaver") << mine;
         fs::create_symlink("dotfiles/xscreensaver", home / ".xscreensaver");
       },
       1, true,
       [&](const fs::path& home) {
         EXPECT_TRUE(fs::is_symlink(home / ".xscreensaver"));
         EXPECT_NE(ReadAll(home / "dotfiles" / "xscreensaver").find(entry), std::string::npos);
         EXPECT_EQ(ReadAll(home / ".xscreensaver.bak"), mine);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // &c - cases is the case's index, giving each case its own home so setups never see each
    // other's files.
    const fs::path home = root_ / "homes" / std::to_string(&c - cases);
    fs::create_directories(home);
    c.setUp(home);
    std::string problem;
    const HRESULT hr = SelectInChild(home, c.selections, &problem);
    EXPECT_NE(hr, -1) << "the selection did not end";
    EXPECT_EQ(SUCCEEDED(hr), c.succeeds) << std::hex << hr;
    c.check(home);
    if (c.says) {
      // rfind at position 0 checks that the message starts with the full path of the named file.
      EXPECT_EQ(problem.rfind((home / c.namedFile).string(), 0), 0u) << problem;
      EXPECT_NE(problem.find(c.says), std::string::npos) << problem;
    } else {
      // A success must leave the message empty.
      EXPECT_EQ(problem, "");
    }
  }
}
