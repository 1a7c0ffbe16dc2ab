/*
 * Exercises the player, preview, screen-saver slot and package-export commands against fake
 * services, scripted prompts and a temporary environment. Each test drives PlayerCommands either
 * through Execute with a command id or through its direct methods. It then checks the ordered call
 * log kept by FakeServices, the argv of each spawned player, the prompts asked or shown, and the
 * files and DWORD flags written under the environment root. Before each test the fixture builds a
 * fresh document holding one 2D object and drains the host's recorded notifications, so later
 * checks see only what the command under test produced.
 */
#include "studio/commands/command_ids.h"
#include "studio/document/jobs/player_commands.h"

#include <gtest/gtest.h>

#include <fstream>

#include "jobs_fixture.h"
#include "scene_model/screen_saver_slots.h"

using namespace scene_model;
using namespace studio::document;

namespace {

// Members are constructed in declaration order: env, host and dialogs exist before doc is built
// from them, and doc, env.info, services and prompts exist before commands takes references to
// them; reordering the fields would hand constructors unbuilt objects.
class PlayerCommandsTest : public ::testing::Test {
 protected:
  PlayerCommandsTest() {
    LoadValueNameFallbacks();
    EXPECT_TRUE(doc.NewDocument({}));
    doc.InsertObject2D(1);
    // Drops the notifications produced by NewDocument and InsertObject2D so tests start from an
    // empty record.
    host.Take();
    // Keeps the preview file inside the temporary root; tests that need a failing write replace
    // this path and restore it.
    services.previewPath = (env.root / "Preview.dat").string();
  }

  // Every expected argv starts with this path, and the spawn-failure message quotes it.
  std::string Player() const { return (env.root / "install" / "orvanta").string(); }
  // Slot paths come back in UTF-16 and are converted so std streams and std::filesystem can use
  // them.
  std::string SlotPath(int n) const {
    return platform::Utf16ToUtf8(ScreenSaverSlotPath(ScreenSaverSlotFolder(env.info, SlotScope::User), n));
  }
  // Writes placeholder contents; only an inactive slot gets an explicit 0 flag, while an active
  // one relies on the flag being absent.
  void MakeSlot(int n, bool active) {
    std::ofstream(SlotPath(n)) << "slot";
    if (!active) env.SetDword(kScreenSaverActiveSection, ScreenSaverSlotFlagName(SlotScope::User, n).c_str(), 0);
  }
  // A failed load is recorded as a test failure, but whatever title the file object holds is still
  // returned.
  std::u16string StoredTitle(const std::string& path) {
    CdxDataFile file;
    EXPECT_EQ(file.Load(path.c_str()), S_OK);
    return file.title;
  }
  // Appends an object whose own picture names a file under the root that is never created, so
  // embedding it during export fails.
  void AddMissingPicture(const std::string& name) {
    CdxDataObject& o = *doc.CurrentScene()->ObjectList().back();
    auto copy = std::make_unique<CdxDataObject>(0x1u);
    copy->ownMaterial.Picture().SetSourceFile(platform::Utf8ToUtf16((env.root / name).string()));
    doc.CurrentScene()->AddObject(std::move(copy), false);
    (void)o;
  }

  JobsEnvironment env;
  RecordingHost host;
  ScriptedDialogs dialogs;
  StudioDocument doc{host, dialogs, {1920, 1080}};
  FakeServices services;
  ScriptedPrompts prompts;
  PlayerCommands commands{doc, env.info, services, prompts};
};

using Argv = std::vector<std::string>;

}  // namespace

// Modes 0 to 3 each map to one flag and the argv holds only the player and that flag; 4 and -1 are
// out of range and yield nullopt.
TEST_F(PlayerCommandsTest, ArgvOfEveryLaunchCarriesNoDocumentPath) {
  const std::pair<int, const char*> cases[] = {{0, "/previewW"}, {1, "/previewFS"}, {2, "/t"}, {3, "/movie"}};
  for (const auto& [mode, flag] : cases) EXPECT_EQ(PlayerLaunchArgv(env.info, mode), (Argv{Player(), flag})) << mode;
  EXPECT_EQ(PlayerLaunchArgv(env.info, 4), std::nullopt);
  EXPECT_EQ(PlayerLaunchArgv(env.info, -1), std::nullopt);
  // An enum value outside the known modes is refused with E_INVALIDARG before any process is
  // spawned.
  EXPECT_EQ(commands.LaunchPlayer(static_cast<PlayerLaunchMode>(7)), E_INVALIDARG);
  EXPECT_TRUE(services.spawned.empty());
}

TEST_F(PlayerCommandsTest, PreviewSavesThePreviewDocumentAndHintsFullScreenOncePerRun) {
  // Set first so the check further down shows that writing the preview does not clear the flag.
  doc.SetModifiedFlag(true);
  EXPECT_TRUE(commands.Execute(studio::commands::kPreviewPlay));
  EXPECT_TRUE(commands.Execute(studio::commands::kPreviewPlay));
  EXPECT_TRUE(commands.Execute(studio::commands::kPreviewWindowed));
  // Three launches give three spawns, but only the first preview of the run is preceded by
  // hint(49000).
  EXPECT_EQ(services.calls, (std::vector<std::string>{"hint(49000)", "spawn", "spawn", "spawn"}));
  // kPreviewPlay launches full screen, while kPreviewWindowed, the third spawn, uses the windowed
  // flag.
  EXPECT_EQ(services.spawned[0], (Argv{Player(), "/previewFS"}));
  EXPECT_EQ(services.spawned[2], (Argv{Player(), "/previewW"}));
  CdxDataFile preview;
  EXPECT_EQ(preview.Load(services.previewPath.c_str()), S_OK);
  // The preview file holds the document's single object.
  EXPECT_EQ(preview.SceneList()[0]->ObjectList().size(), 1u);
  EXPECT_TRUE(doc.IsModified()) << "the preview is a copy";
  EXPECT_TRUE(prompts.shown.empty());
}

TEST_F(PlayerCommandsTest, PreviewFailuresAreReportedAndStartNothingWrong) {
  // The failure reported for the preview save is returned unchanged, and the message appends the
  // system text for the code after a blank line.
  services.previewResult = E_ACCESSDENIED;
  EXPECT_EQ(commands.PreviewDocument(true), E_ACCESSDENIED);
  EXPECT_TRUE(services.spawned.empty());
  ASSERT_EQ(prompts.shown.size(), 1u);
  EXPECT_EQ(prompts.shown[0], platform::Utf16ToUtf8(kPreviewSaveFailedText) + "\n\nAccess is denied.");

  services.previewResult = S_OK;
  // The services report success here, yet the folder does not exist, so writing the file still
  // fails and no player starts.
  services.previewPath = (env.root / "no-such-folder" / "Preview.dat").string();
  EXPECT_TRUE(FAILED(commands.PreviewDocument(true)));
  EXPECT_TRUE(services.spawned.empty());

  services.previewPath = (env.root / "Preview.dat").string();
  // A failed spawn returns its own code and the message names the player path.
  services.spawnResult = HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(commands.PreviewDocument(true), services.spawnResult);
  EXPECT_EQ(prompts.shown.back(), "Failed to start the player program:\n" + Player());
}

TEST_F(PlayerCommandsTest, ScreenSaverTestAsksAboutMissingOrInactiveSlots) {
  // No slot at all: explained, nothing starts.
  EXPECT_EQ(commands.TestScreenSaver(), S_FALSE);
  EXPECT_EQ(prompts.shown, (std::vector<std::string>{platform::Utf16ToUtf8(kNoScreenSaverFilesText)}));
  EXPECT_TRUE(services.spawned.empty());

  // Two slots exist but neither is active, so every run below asks kInactiveSlotsText.
  MakeSlot(1, false);
  MakeSlot(3, false);
  struct Case {
    PromptAnswer answer;
    std::vector<std::string> calls;
  };
  // Cancel does nothing, Yes opens option(1102) instead of testing, and No goes on to test; the
  // fourth case repeats No to show that the hint is not repeated.
  const Case cases[] = {
      {PromptAnswer::Cancel, {}},
      {PromptAnswer::Yes, {"option(1102)"}},
      {PromptAnswer::No, {"hint(49200)", "spawn"}},
      {PromptAnswer::No, {"spawn"}},  // the hint only before the first test of the run
  };
  for (const Case& c : cases) {
    // The call log is cleared per case, while prompts.asked keeps growing, so back() is the
    // question of this round.
    services.calls.clear();
    prompts.answers = {c.answer};
    commands.Execute(studio::commands::kPreviewScreenSaver);
    EXPECT_EQ(services.calls, c.calls);
    EXPECT_EQ(prompts.asked.back(), platform::Utf16ToUtf8(kInactiveSlotsText));
  }
  // The screen-saver test launches mode 2, i.e. the /t flag.
  EXPECT_EQ(services.spawned.back(), (Argv{Player(), "/t"}));

  // An active slot starts the test without a question.
  MakeSlot(2, true);
  prompts.asked.clear();
  EXPECT_EQ(commands.TestScreenSaver(), S_OK);
  EXPECT_TRUE(prompts.asked.empty());
}

TEST_F(PlayerCommandsTest, ScreenSaverButtonsHandOverToTheOptionsLibrary) {
  // Each options button maps to exactly one option call with its own number.
  const std::pair<uint32_t, const char*> cases[] = {
      {studio::commands::kScreenSaverActiveSlots, "option(1102)"},
      {studio::commands::kScreenSaverQuality, "option(1103)"},
      {studio::commands::kScreenSaverEco, "option(1104)"},
  };
  for (const auto& [id, call] : cases) {
    services.calls.clear();
    EXPECT_TRUE(commands.Execute(id));
    EXPECT_EQ(services.calls, (std::vector<std::string>{call}));
  }
  services.calls.clear();
  // Unlike the preview hints, hint(49201) is recorded on every use, each time followed by an
  // install call naming the player path.
  commands.Execute(studio::commands::kScreenSaverUse);
  commands.Execute(studio::commands::kScreenSaverUse);
  EXPECT_EQ(services.calls, (std::vector<std::string>{"hint(49201)", "install(" + Player() + ")", "hint(49201)",
                                                      "install(" + Player() + ")"}));
  // An id the commands do not handle reports false.
  EXPECT_FALSE(commands.Execute(12345));
}

TEST_F(PlayerCommandsTest, CopyToSlotKeepsTheDocumentsNameTitleAndModifiedState) {
  doc.Record().title = u"Mine";
  doc.SetModifiedFlag(true);
  // The scripted slot dialog answers with slot 2 and a title of its own.
  prompts.slots = {SlotChoice{2, u"Evening show"}};
  // Passing false copies into the slot without making it the document's file, so no new path is
  // returned.
  const SlotSaveResult result = commands.SaveToScreenSaverSlot(false);
  EXPECT_TRUE(result.saved);
  EXPECT_EQ(result.newDocumentPath, std::nullopt);
  EXPECT_TRUE(doc.IsModified()) << "the document's own file was not written";
  EXPECT_EQ(doc.Record().title, u"Mine");
  // The slot dialog is offered the document's current title.
  EXPECT_EQ(prompts.slotTitles, (std::vector<std::u16string>{u"Mine"}));
  // The slot file carries the title chosen in the dialog, not the document's.
  EXPECT_EQ(StoredTitle(SlotPath(2)), u"Evening show");
  EXPECT_TRUE(prompts.asked.empty()) << "a missing active value means active";
}

TEST_F(PlayerCommandsTest, SaveAsScreenSaverMakesTheSlotTheDocumentsFile) {
  doc.Record().title = u"Mine";
  doc.SetModifiedFlag(true);
  prompts.slots = {SlotChoice{1, u"Night"}};
  // This writes slot 1 using the scripted choice, so the direct call that follows finds the file
  // already there.
  commands.Execute(studio::commands::kScreenSaverSave);
  const SlotSaveResult result = commands.SaveToScreenSaverSlot(true);  // the file exists now: asked, not answered
  // The overwrite question had no scripted answer, so nothing was saved.
  EXPECT_FALSE(result.saved);
  prompts.slots = {SlotChoice{1, u"Night"}};
  prompts.answers = {PromptAnswer::Yes};
  const SlotSaveResult again = commands.SaveToScreenSaverSlot(true);
  EXPECT_TRUE(again.saved);
  // Replacing makes the slot file the document's file: the path is returned, the modified flag is
  // cleared and the chosen title becomes the document's.
  EXPECT_EQ(again.newDocumentPath, SlotPath(1));
  EXPECT_FALSE(doc.IsModified());
  EXPECT_EQ(doc.Record().title, u"Night");
  // The first question asked is the overwrite question, so the Execute call itself asked nothing.
  EXPECT_EQ(prompts.asked[0], platform::Utf16ToUtf8(kSlotExistsText));
}

TEST_F(PlayerCommandsTest, InactiveSlotIsOfferedForActivation) {
  const std::u16string flag = ScreenSaverSlotFlagName(SlotScope::User, 3);
  // Each round resets the flag to 0 and removes the file, so both answers start from the same
  // state; the save succeeds either way and only Yes sets the flag to 1.
  for (PromptAnswer answer : {PromptAnswer::No, PromptAnswer::Yes}) {
    env.SetDword(kScreenSaverActiveSection, flag.c_str(), 0);
    std::filesystem::remove(SlotPath(3));
    prompts.slots = {SlotChoice{3, u""}};
    prompts.answers = {answer};
    EXPECT_TRUE(commands.SaveToScreenSaverSlot(false).saved);
    EXPECT_EQ(prompts.asked.back(), platform::Utf16ToUtf8(kSlotNotActiveText));
    EXPECT_EQ(env.GetDword(kScreenSaverActiveSection, flag.c_str()), answer == PromptAnswer::Yes ? 1 : 0);
  }
}

TEST_F(PlayerCommandsTest, SlotThatCannotBeWrittenLosesNothing) {
  doc.Record().title = u"Mine";
  doc.SetModifiedFlag(true);
  env.SetDword(kScreenSaverActiveSection, ScreenSaverSlotFlagName(SlotScope::User, 1).c_str(), 0);
  // A directory in place of the slot file makes the write fail.
  std::filesystem::create_directories(SlotPath(1));  // a folder where the slot file should go
  prompts.slots = {SlotChoice{1, u"Other"}};
  prompts.answers = {PromptAnswer::Yes};
  // Both the copy and the replace paths must fail with SaveFailed, keep the modified flag and
  // leave the 0 flag alone, even though Yes is scripted for the activation question.
  for (bool replace : {false, true}) {
    prompts.slots = {SlotChoice{1, u"Other"}};
    prompts.answers = {PromptAnswer::Yes};
    const SlotSaveResult result = commands.SaveToScreenSaverSlot(replace);
    EXPECT_FALSE(result.saved);
    EXPECT_EQ(host.messages.back(), StudioMessage::SaveFailed);
    EXPECT_TRUE(doc.IsModified());
    EXPECT_EQ(env.GetDword(kScreenSaverActiveSection, ScreenSaverSlotFlagName(SlotScope::User, 1).c_str()), 0)
        << "the flag stays untouched";
  }
  // After the replace round, the title chosen in the slot dialog stays on the document despite the
  // failed save.
  EXPECT_EQ(doc.Record().title, u"Other") << "Save As keeps the new title even when the save fails";
  // A cancelled slot dialog saves nothing.
  prompts.slots = {std::nullopt};
  EXPECT_FALSE(commands.SaveToScreenSaverSlot(false).saved);
}

TEST_F(PlayerCommandsTest, PackageExportEmbedsAndKeepsTheDocumentAsItWas) {
  const std::string picture = (env.root / "photo.png").string();
  {
    // A 1 x 1 PNG.
    static const unsigned char png[] = {
        0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A, 0x00, 0x00, 0x00, 0x0D, 0x49, 0x48, 0x44, 0x52, 0x00, 0x00,
        0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x08, 0x06, 0x00, 0x00, 0x00, 0x1F, 0x15, 0xC4, 0x89, 0x00, 0x00, 0x00,
        0x0D, 0x49, 0x44, 0x41, 0x54, 0x78, 0x9C, 0x63, 0xF8, 0xCF, 0xC0, 0xF0, 0x1F, 0x00, 0x05, 0x00, 0x01, 0xFF,
        0x89, 0x99, 0x3D, 0x1D, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4E, 0x44, 0xAE, 0x42, 0x60, 0x82};
    // Binary mode keeps the bytes unchanged on the way to the file.
    std::ofstream(picture, std::ios::binary).write(reinterpret_cast<const char*>(png), sizeof png);
  }
  doc.CurrentScene()->ObjectList().back()->ownMaterial.Picture().SetSourceFile(platform::Utf8ToUtf16(picture));
  doc.SetModifiedFlag(true);
  const std::string package = (env.root / "show.pmdlip").string();
  // The scripted save dialog answers with this path.
  prompts.files = {package};
  EXPECT_TRUE(commands.Execute(studio::commands::kPublishExport));
  EXPECT_EQ(prompts.filters, (std::vector<std::string>{"Vexmora Prismadel Packages|*.pmdlip||"}));
  EXPECT_TRUE(prompts.shown.empty());
  CdxDataFile stored;
  ASSERT_EQ(stored.Load(package.c_str()), S_OK);
  // The package embeds the one referenced picture.
  EXPECT_EQ(stored.Embedded().Size(), 1u);
  // The open document itself is untouched: it is still modified, its picture still refers to the
  // file, and it holds no embedded entries.
  EXPECT_TRUE(doc.IsModified());
  EXPECT_EQ(doc.CurrentScene()->ObjectList().back()->ownMaterial.Picture().GetSourceKind(), SourceKind::File)
      << "the open document keeps its file reference";
  EXPECT_EQ(doc.Record().Embedded().Size(), 0u);

  // A cancelled save dialog gives S_FALSE.
  prompts.files = {std::nullopt};
  EXPECT_EQ(commands.ExportPackage(), S_FALSE);
}

TEST_F(PlayerCommandsTest, FailedPackageExportNamesTheFirstMissingFileAndRemovesOnlyItsOwnFile) {
  AddMissingPicture("missing-a.jpg");
  AddMissingPicture("missing-b.jpg");
  const std::string fresh = (env.root / "fresh.pmdlip").string();
  prompts.files = {fresh};
  // Two pictures cannot be embedded, but the message names only the first one, and the new package
  // file is removed.
  EXPECT_EQ(commands.ExportPackage(), HR_CANNOT_EMBED);
  ASSERT_EQ(prompts.shown.size(), 1u);
  EXPECT_NE(prompts.shown[0].find("Failed to create package file.\nA referenced file could not be embedded.\n\n"),
            std::string::npos);
  EXPECT_NE(prompts.shown[0].find("missing-a.jpg"), std::string::npos);
  EXPECT_EQ(prompts.shown[0].find("missing-b.jpg"), std::string::npos);
  EXPECT_FALSE(fs::exists(fresh));
  std::u16string name;
  HRESULT code = S_OK;
  // The failed embedding is not left behind as a pending entry in the document record.
  EXPECT_FALSE(doc.Record().TakeFailedEmbeddedFile(&name, &code)) << "the document holds no failed entry";

  // A package the user already had stays as it was.
  const std::string existing = (env.root / "old.pmdlip").string();
  // A file that existed before the export is not removed or overwritten when the export fails.
  std::ofstream(existing) << "earlier package";
  prompts.files = {existing};
  EXPECT_TRUE(FAILED(commands.ExportPackage()));
  std::ifstream in(existing);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(text, "earlier package");

  // A folder that cannot take the file: the plain message.
  prompts.files = {(env.root / "nowhere" / "x.pmdlip").string()};
  // Removing both objects with missing pictures leaves only a failure to create the file in a
  // missing folder, which gets the plain message.
  doc.CurrentScene()->RemoveObject(doc.CurrentScene()->ObjectList().back().get());
  doc.CurrentScene()->RemoveObject(doc.CurrentScene()->ObjectList().back().get());
  EXPECT_TRUE(FAILED(commands.ExportPackage()));
  EXPECT_EQ(prompts.shown.back(), "Failed to save package file.");
}
