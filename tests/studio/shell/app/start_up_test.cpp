/*
 * Tests the start-up decisions. It reads the stored version to decide whether to reset the
 * workspace layout and rewrite the version, and compares an upgrade's version with the running
 * one. It also parses the command line and picks extensions and templates by document type.
 * Finally it checks the plan DecideStartup makes from the command line, the stored state and the
 * user hooks. Versions are built as the eight-byte value CurrentVersionBytes produces, so cases
 * can name them by four parts. The startup table's hooks record every hint and tasks dialog and
 * return canned answers.
 */
#include "studio/document/start_up.h"

#include <gtest/gtest.h>

#include <set>

namespace studio::document {
namespace {

// Packs build and revision into the low word and major and minor into the high word. It writes the
// low word first, least significant byte first. For 2.1.1.13006 the low word is 1<<16|13006 =
// 0x000132CE and the high word is 0x00020001.
std::vector<uint8_t> VersionBytes(uint32_t major, uint32_t minor, uint32_t build, uint32_t revision) {
  const uint32_t low = build << 16 | revision;
  const uint32_t high = major << 16 | minor;
  std::vector<uint8_t> out;
  for (uint32_t word : {low, high}) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(word >> (8 * i)));
  }
  return out;
}

// Workspaces stored from 2.0.0.12427 on are kept. Older versions, 1.x, and short or empty values
// delete the workspace. Anything but exactly the running version is rewritten, newer versions
// included.
TEST(StudioVersion, StoredVersionDecidesLayoutResetAndRewrite) {
  struct Case {
    const char* what;
    std::optional<std::vector<uint8_t>> stored;
    bool deleteWorkspace;
    bool write;
  };
  const Case cases[] = {
      {"absent", std::nullopt, false, true},
      {"this version", VersionBytes(2, 1, 1, 13006), false, false},
      {"oldest kept layout", VersionBytes(2, 0, 0, 12427), false, true},
      {"one revision older", VersionBytes(2, 0, 0, 12426), true, true},
      {"1.x", VersionBytes(1, 9, 9, 65535), true, true},
      {"between", VersionBytes(2, 1, 0, 100), false, true},
      {"newer", VersionBytes(3, 0, 0, 0), false, true},
      {"short value", std::vector<uint8_t>{1, 2, 3, 4}, true, true},
      {"empty value", std::vector<uint8_t>{}, true, true},
  };
  for (const Case& c : cases) {
    const VersionCheck check = DecideVersionCheck(c.stored);
    EXPECT_EQ(check.deleteWorkspace, c.deleteWorkspace) << c.what;
    EXPECT_EQ(check.writeVersion, c.write) << c.what;
  }
  // What this program writes reads back as itself: a second start writes nothing.
  EXPECT_EQ(CurrentVersionBytes(), VersionBytes(2, 1, 1, 13006));
  EXPECT_FALSE(DecideVersionCheck(CurrentVersionBytes()).writeVersion);
}

TEST(StudioVersion, UpgradeIsNewerOnlyAboveTheRunningVersion) {
  // The arguments are the high and low words VersionBytes would build. 0x00020001 with 0x000132CE
  // is 2.1.1.13006 itself and so not newer, while one revision more is newer. Any 2.2 beats every
  // low word, and 2.0 never does.
  EXPECT_FALSE(IsNewerThanRunning(0x00020001, 0x000132CE));
  EXPECT_TRUE(IsNewerThanRunning(0x00020001, 0x000132CF));
  EXPECT_TRUE(IsNewerThanRunning(0x00020002, 0));
  EXPECT_FALSE(IsNewerThanRunning(0x00020000, 0xFFFFFFFF));
}

TEST(StudioCommandLine, SwitchesFilesAndErrors) {
  const std::set<std::string> files = {"/docs/a.pmdli", "/docs/b.pmdlit", "-new.pmdli", "/n"};
  // Only the four paths in `files` count as existing.
  auto exists = [&](const std::string& p) { return files.count(p) > 0; };
  struct Case {
    std::vector<std::string> args;
    bool newDocument;
    std::string file;
    CommandLineError error;
    std::string offending;
  };
  // The expected values spell out the rules. Only the first argument can be the new-document
  // switch: -n, -New, --new and -Nothing all count. After `--`, arguments are files, so -x is
  // reported missing. A second file is TooManyFiles.
  const Case cases[] = {
      {{}, false, "", CommandLineError::None, ""},
      {{"/docs/a.pmdli"}, false, "/docs/a.pmdli", CommandLineError::None, ""},
      {{"-n"}, true, "", CommandLineError::None, ""},
      {{"-New"}, true, "", CommandLineError::None, ""},
      {{"--new"}, true, "", CommandLineError::None, ""},
      {{"-Nothing", "/docs/b.pmdlit"}, true, "/docs/b.pmdlit", CommandLineError::None, ""},
      // Only the first argument can ask for a new document.
      {{"/docs/a.pmdli", "-n"}, false, "/docs/a.pmdli", CommandLineError::UnknownSwitch, "-n"},
      // An existing file is a file, whatever it starts with; "/" is never a switch.
      {{"-new.pmdli"}, false, "-new.pmdli", CommandLineError::None, ""},
      {{"/n"}, false, "/n", CommandLineError::None, ""},
      {{"--", "-x"}, false, "", CommandLineError::MissingFile, "-x"},
      {{"-p"}, false, "", CommandLineError::UnknownSwitch, "-p"},
      {{"/docs/missing.pmdli"}, false, "", CommandLineError::MissingFile, "/docs/missing.pmdli"},
      // A missing template starts a blank document (its load says why).
      {{"-n", "/docs/missing.pmdlit"}, true, "/docs/missing.pmdlit", CommandLineError::None, ""},
      {{"/docs/a.pmdli", "/docs/b.pmdlit"}, false, "/docs/a.pmdli", CommandLineError::TooManyFiles, "/docs/b.pmdlit"},
  };
  for (const Case& c : cases) {
    std::string joined;
    // The joined arguments label a failing case.
    for (const auto& a : c.args) joined += a + " ";
    const StudioCommandLine line = ParseStudioCommandLine(c.args, exists);
    EXPECT_EQ(line.newDocument, c.newDocument) << joined;
    EXPECT_EQ(line.file, c.file) << joined;
    EXPECT_EQ(line.error, c.error) << joined;
    EXPECT_EQ(line.offending, c.offending) << joined;
  }
}

// The chosen type's extension is appended (0 .pmdli, 1 .pmdlit, 2 .pmdlip) unless the name already
// ends in one of the three, in any case. A dot in the folder or a leading dot is not an extension.
// An out-of-range type such as 7 falls back to type 0.
TEST(StudioTemplates, SaveAsGivesANameWithoutATypesExtensionTheChosenOne) {
  struct Case {
    const char* typed;
    size_t type;
    const char* saved;
  };
  const Case cases[] = {
      {"/d/lighthouse-template", 1, "/d/lighthouse-template.pmdlit"},
      {"/d/lighthouse", 0, "/d/lighthouse.pmdli"},
      {"/d/lighthouse", 2, "/d/lighthouse.pmdlip"},
      // A document type's extension stays as typed, whichever type was chosen.
      {"/d/lighthouse.pmdli", 1, "/d/lighthouse.pmdli"},
      {"/d/lighthouse.PMDLIT", 0, "/d/lighthouse.PMDLIT"},
      {"/d/lighthouse.v2", 0, "/d/lighthouse.v2.pmdli"},
      {"/d.pmdli/lighthouse", 0, "/d.pmdli/lighthouse.pmdli"},
      {"/d/.hidden", 0, "/d/.hidden.pmdli"},
      {"/d/lighthouse", 7, "/d/lighthouse.pmdli"},
  };
  for (const Case& c : cases) EXPECT_EQ(SavePathForType(c.typed, c.type), c.saved) << c.typed;
}

// Picking another type in Save As changes the name's extension with it.
TEST(StudioTemplates, TheNameFieldTakesThePickedTypesExtension) {
  struct Case {
    const char* shown;
    size_t type;
    const char* after;
  };
  // A document-type extension is replaced by the picked type's, in lower case. A name with no such
  // extension, a name that is only an extension, and an out-of-range type all leave the name
  // unchanged.
  const Case cases[] = {
      {"lighthouse.pmdli", 2, "lighthouse.pmdlip"}, {"lighthouse.pmdlip", 1, "lighthouse.pmdlit"},
      {"lighthouse.PMDLIT", 0, "lighthouse.pmdli"}, {"lighthouse", 2, "lighthouse"},
      {"lighthouse.v2", 2, "lighthouse.v2"},        {".pmdli", 2, ".pmdli"},
      {"lighthouse.pmdli", 9, "lighthouse.pmdli"},
  };
  for (const Case& c : cases) EXPECT_EQ(NameForType(c.shown, c.type), c.after) << c.shown << " " << c.type;
}

TEST(StudioTemplates, ExtensionChoosesTheTemplate) {
  struct Case {
    const char* path;
    size_t index;
  };
  const Case cases[] = {
      {"/d/scene.pmdli", 0},   {"/d/scene.PMDLI", 0},  {"/d/t.pmdlit", 0},      {"/d/p.pmdlip", 0},
      {"/d/t.PMDLIT", 1},      {"/d/p.Pmdlip", 2},     {"/d/notes.txt", 0},     {"/d/noextension", 0},
      {"/d.pmdlit/plain", 0},  {"relative.pmdlip", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(TemplateIndexForPath(c.path), c.index) << c.path;
  // Pins each table entry's resource id; the ids are not in table order.
  EXPECT_EQ(kDocumentTypes[0].resourceId, 128u);
  EXPECT_EQ(kDocumentTypes[1].resourceId, 130u);
  EXPECT_EQ(kDocumentTypes[2].resourceId, 129u);
}

// Sets just newDocument and file, leaving the other fields at their defaults.
StudioCommandLine Line(bool newDocument, std::string file) {
  StudioCommandLine line;
  line.newDocument = newDocument;
  line.file = std::move(file);
  return line;
}

// Records the hint ids in the order shown and how many times the tasks dialog ran.
struct StartupRecord {
  std::vector<int> hints;
  int tasksShown = 0;
};

// A command-line file or template skips every prompt. Otherwise hint 49003 shows first. On a first
// start, it leads straight to a new document with the template chooser and no tasks dialog. With
// the second state flag false and answer 1, hint 49002 follows with a new document. Otherwise the
// tasks dialog decides: nullopt stops, 0 gives a blank document, 1 the chooser, 4096 its returned
// path, 4098 the slots pattern with 2 for %d, and 77 a blank document.
TEST(StudioStartup, DecisionTable) {
  struct Case {
    const char* what;
    StudioCommandLine line;
    StartupState state;
    int welcomeAnswer;  // what the welcome hint returns
    std::optional<StartupTaskChoice> task;
    StartupPlan::Action action;
    std::string file;
    std::string templatePath;
    bool chooseTemplate;
    std::vector<int> hints;
    int tasksShown;
  };
  const std::string slots = "/home/u/.local/share/Vexmora/Prismadel/ScreenSaver%d.pmdli";
  const Case cases[] = {
      {"plain file", Line(false, "/d/a.pmdli"), {false, true, slots}, 0, std::nullopt,
       StartupPlan::Action::OpenFile, "/d/a.pmdli", "", false, {}, 0},
      {"-n template", Line(true, "/d/t.pmdlit"), {false, true, slots}, 0, std::nullopt,
       StartupPlan::Action::NewDocument, "", "/d/t.pmdlit", false, {}, 0},
      {"first start: chooser, no tasks", {}, {true, true, slots}, 0, std::nullopt,
       StartupPlan::Action::NewDocument, "", "", true, {49003}, 0},
      {"welcome turned off shows keep in touch", {}, {false, false, slots}, 1, std::nullopt,
       StartupPlan::Action::NewDocument, "", "", false, {49003, 49002}, 0},
      {"tasks cancelled", {}, {false, true, slots}, 0, std::nullopt,
       StartupPlan::Action::Stop, "", "", false, {49003}, 1},
      {"tasks: blank", {}, {false, true, slots}, 0, StartupTaskChoice{0, {}},
       StartupPlan::Action::NewDocument, "", "", false, {49003}, 1},
      {"tasks: template", {}, {false, true, slots}, 0, StartupTaskChoice{1, {}},
       StartupPlan::Action::NewDocument, "", "", true, {49003}, 1},
      {"tasks: open file", {}, {false, true, slots}, 0, StartupTaskChoice{4096, "/d/x.pmdli"},
       StartupPlan::Action::OpenFile, "/d/x.pmdli", "", false, {49003}, 1},
      {"tasks: slot 2", {}, {false, true, slots}, 0, StartupTaskChoice{4098, {}},
       StartupPlan::Action::OpenFile, "/home/u/.local/share/Vexmora/Prismadel/ScreenSaver2.pmdli", "", false,
       {49003}, 1},
      {"tasks: unknown value is blank", {}, {false, true, slots}, 0, StartupTaskChoice{77, {}},
       StartupPlan::Action::NewDocument, "", "", false, {49003}, 1},
  };
  for (const Case& c : cases) {
    StartupRecord record;
    StartupHooks hooks;
    // Only hint 49003 returns the case's answer; every other hint answers 0.
    hooks.showHint = [&](int id) {
      record.hints.push_back(id);
      return id == 49003 ? c.welcomeAnswer : 0;
    };
    // Returns the case's choice; nullopt acts as a cancelled dialog.
    hooks.runStartupTasks = [&] {
      ++record.tasksShown;
      return c.task;
    };
    const StartupPlan plan = DecideStartup(c.line, c.state, hooks);
    EXPECT_EQ(plan.action, c.action) << c.what;
    EXPECT_EQ(plan.file, c.file) << c.what;
    EXPECT_EQ(plan.newDocumentTemplate, c.templatePath) << c.what;
    EXPECT_EQ(plan.chooseTemplateOnNew, c.chooseTemplate) << c.what;
    EXPECT_EQ(record.hints, c.hints) << c.what;
    EXPECT_EQ(record.tasksShown, c.tasksShown) << c.what;
  }
}

}  // namespace
}  // namespace studio::document
