// The start-up tasks and getting-started dialogs under a display: what they
// offer, what each choice hands back, and the "do not show again" box that
// writes its setting at once and keeps the next start from showing them.
// With STUDIO_DIALOG_SHOTS set to a folder, pictures of both are saved there.
#include "studio/commands/command_ids.h"
#include "studio/dialogs/startup/startup_dialogs.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/frame.h>
#include <wx/menu.h>
#include <wx/utils.h>
#include <wx/xrc/xmlres.h>

#include <filesystem>
#include <fstream>

#include "foundation/product_info.h"
#include "foundation/ui/wizard_rules.h"
#include "platform/core/text.h"
#include "scene_model/data_file.h"
#include "studio/dialogs/kit/dialog_harness.h"
#include "studio/document/ui_prompts.h"
#include "studio/shell/app/shell_services.h"
#include "studio/document/start_up.h"
#include "dialog_shots.h"
#include "support/private_folders.h"
#include "wx_test_app.h"

using namespace scene_model;
using namespace studio::document;

namespace cmd = studio::commands;

using namespace studio::dialogs;
namespace fs = std::filesystem;

namespace {

// One call the dialog made through its help hook, with the two values it passed; the defaulted
// equality lets a test compare the recorded calls as a whole vector.
struct HelpCall {
  uint32_t data, command;
  bool operator==(const HelpCall&) const = default;
};

// Each test gets a private root with an empty slots folder, and the dialogs get hooks that only
// record help calls, posted commands and picture requests, so nothing outside the dialog is run.
class StartupDialogsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = test_support::MakePrivateRoot("startup-dialogs");
    // Without a private root the test stops here, before anything is written or removed.
    ASSERT_FALSE(root_.empty());
    nsTolvar::ProductInfo::Load(info_);
    fs::create_directories(root_ / "slots");
    sources_.slotFolder = platform::Utf8ToUtf16((root_ / "slots").string() + "/");
    // Recent files below this folder are listed by name alone and others by full path:
    // "/home/u/work/a.pmdli" shows as "a.pmdli", while "/home/u/other/b.pmdli" keeps its path.
    sources_.currentFolder = "/home/u/work";
  }
  // Removes everything the tests wrote below the root, the saved slots and the settings written
  // under it among them.
  void TearDown() override { fs::remove_all(root_); }

  // Writes slot n as ScreenSaver<n>.pmdli in the slots folder; a slot saved with an empty title is
  // listed as "Untitled".
  void SaveSlot(int n, const std::u16string& title) {
    CdxDataFile document;
    document.title = title;
    ASSERT_EQ(document.Save((root_ / "slots" / ("ScreenSaver" + std::to_string(n) + ".pmdli")).c_str(), 0), S_OK);
  }
  // The hooks in the dialogs' order: help, posted command, picture. The picture hook returns a
  // blank square of the asked size, so a button always gets a valid bitmap and the test sees which
  // commands were asked for.
  StartupDialogHooks Hooks() {
    return {[this](uint32_t data, uint32_t command) { help_.push_back({data, command}); },
            [this](uint32_t command) { posted_.push_back(command); },
            [this](uint32_t command, const std::string&, int size) {
              pictures_.push_back(command);
              return wxBitmap(size, size);
            }};
  }
  // The dialog is shown without a modal loop, so a test can drive it and read its state; the
  // caller must Destroy it.
  CdlgStartupTasks* OpenStartup(wxWindow* parent = nullptr) {
    return ShowWithoutModal(new CdlgStartupTasks(parent, info_, sources_, prompts_, Hooks()));
  }
  CdlgNewPostTasks* OpenGettingStarted(bool customisable, bool blank) {
    return ShowWithoutModal(new CdlgNewPostTasks(nullptr, info_, customisable, blank, prompts_, Hooks()));
  }
  // Each item's label without its mnemonic marks, paired with whether it can be chosen, in menu
  // order.
  static std::vector<std::pair<std::string, bool>> Items(wxMenu& menu) {
    std::vector<std::pair<std::string, bool>> out;
    for (wxMenuItem* item : menu.GetMenuItems()) {
      out.emplace_back(std::string(item->GetItemLabelText().utf8_str()), item->IsEnabled());
    }
    return out;
  }

  fs::path root_;
  nsTolvar::ProductInfo info_;
  CdlgStartupTasks::Sources sources_;
  ScriptedUiPrompts prompts_;
  std::vector<HelpCall> help_;
  std::vector<uint32_t> posted_;
  std::vector<uint32_t> pictures_;  // the commands whose pictures a dialog asked for
};

using Labels = std::vector<std::pair<std::string, bool>>;

}  // namespace

// No slot saved and no recent file: the dialog must still open, with every slot listed as unused.
TEST_F(StartupDialogsTest, NothingToReopenDisablesBothMenuButtons) {
  auto* d = OpenStartup();
  Shot(d, "startup_tasks_empty");
  EXPECT_EQ(d->GetTitle(), "Vexmora Prismadel Studio");
  EXPECT_FALSE(d->SlotButton()->IsEnabled());
  EXPECT_FALSE(d->RecentButton()->IsEnabled());
  EXPECT_EQ(Items(d->SlotMenu()),
            (Labels{{"Slot 1 - Unused", false}, {"Slot 2 - Unused", false}, {"Slot 3 - Unused", false}}));
  EXPECT_FALSE(d->DoNotShow()->GetValue());
  // An unused slot cannot be chosen.
  EXPECT_FALSE(d->ChooseSlot(cmd::kRecentFileFirst + 1));
  EXPECT_TRUE(d->IsShown());
  d->Destroy();
}

TEST_F(StartupDialogsTest, SlotAndRecentMenusOpenTheirFiles) {
  SaveSlot(2, u"");
  sources_.recentFiles = {"/home/u/work/a.pmdli", "", "/home/u/other/b.pmdli"};
  auto* d = OpenStartup();
  Shot(d, "startup_tasks");
  EXPECT_TRUE(d->SlotButton()->IsEnabled());
  EXPECT_TRUE(d->RecentButton()->IsEnabled());
  EXPECT_EQ(Items(d->SlotMenu()),
            (Labels{{"Slot 1 - Unused", false}, {"Slot 2 - Untitled", true}, {"Slot 3 - Unused", false}}));
  EXPECT_EQ(Items(d->RecentMenu()), (Labels{{"a.pmdli", true}, {"/home/u/other/b.pmdli", true}}));

  // Slot 2 and the recent entry at index 2 share their id; each menu opens its own file.
  wxMenu& slots = d->SlotMenu();
  wxMenu& recent = d->RecentMenu();
  EXPECT_EQ(slots.FindItemByPosition(1)->GetId(), recent.FindItemByPosition(1)->GetId());
  EXPECT_TRUE(d->ChooseFromMenu(slots, slots.FindItemByPosition(1)->GetId()));
  // A slot hands back 4098 with no file name, while a recent file or an opened file hands back
  // 4096 with its path.
  EXPECT_EQ(d->m_nTask, 4098u);
  EXPECT_TRUE(d->m_strFile.empty());
  EXPECT_EQ(d->GetReturnCode(), wxID_OK);
  EXPECT_FALSE(d->IsShown());
  d->Destroy();

  // The recent entry's index is its command: the empty entry keeps its place.
  d = OpenStartup();
  // Position 0 of the slot menu is slot 1, which is unused, so nothing is chosen and the dialog
  // stays open for the next choice.
  EXPECT_FALSE(d->ChooseFromMenu(d->SlotMenu(), d->SlotMenu().FindItemByPosition(0)->GetId()));  // unused slot
  // Position 1 of the recent menu is b.pmdli, entry index 2, because the empty entry is not listed
  // but still counts.
  EXPECT_TRUE(d->ChooseFromMenu(d->RecentMenu(), d->RecentMenu().FindItemByPosition(1)->GetId()));
  EXPECT_EQ(d->m_nTask, 4096u);
  EXPECT_EQ(d->m_strFile, "/home/u/other/b.pmdli");
  d->Destroy();
}

TEST_F(StartupDialogsTest, ButtonsCloseWithTheirTask) {
  struct Case {
    const char* button;
    uint32_t task;
  } cases[] = {{"ID_CREATE_TEMPLATE", 1}, {"ID_CREATE_BLANK", 0}};
  for (const Case& c : cases) {
    auto* d = OpenStartup();
    // A preset of 77 shows that each button writes its own task, including the 0 of the blank
    // document.
    d->m_nTask = 77;
    ClickButton(d, XRCID(c.button));
    EXPECT_EQ(d->m_nTask, c.task) << c.button;
    EXPECT_EQ(d->GetReturnCode(), wxID_OK) << c.button;
    d->Destroy();
  }
}

TEST_F(StartupDialogsTest, OpenFileAsksOverAllDocumentKindsAndACancelKeepsTheDialog) {
  auto* d = OpenStartup();
  // Queued answers to the file question: the first, nullopt, is a cancel that keeps the dialog
  // open; the second is used by the OpenFile call below.
  prompts_.files = {std::nullopt, std::string("/home/u/work/show.pmdlit")};
  ClickButton(d, XRCID("ID_OPEN_FILE"));
  EXPECT_TRUE(d->IsShown());
  EXPECT_TRUE(d->m_strFile.empty());
  ASSERT_EQ(prompts_.fileRequests.size(), 1u);
  EXPECT_TRUE(prompts_.fileRequests[0].open);
  EXPECT_NE(prompts_.fileRequests[0].filter.find(u"|*.pmdli;*.pmdlit;*.pmdlip|"), std::u16string::npos);
  EXPECT_TRUE(d->OpenFile());
  EXPECT_EQ(d->m_nTask, 4096u);
  EXPECT_EQ(d->m_strFile, "/home/u/work/show.pmdlit");
  d->Destroy();
}

TEST_F(StartupDialogsTest, ModalRunsEndWithOkOrCancel) {
  auto* d = new CdlgStartupTasks(nullptr, info_, sources_, prompts_, Hooks());
  // The click is queued to run inside DoModal's loop and ends it; DoModal turns the return code
  // into IDOK or IDCANCEL, and the same dialog is then run a second time.
  d->CallAfter([d] { ClickButton(d, XRCID("ID_CREATE_TEMPLATE")); });
  EXPECT_EQ(d->DoModal(), nsTolvar::IDOK);
  EXPECT_EQ(d->m_nTask, 1u);
  d->CallAfter([d] { ClickButton(d, wxID_CANCEL); });
  EXPECT_EQ(d->DoModal(), nsTolvar::IDCANCEL);
  d->Destroy();

  auto* g = new CdlgNewPostTasks(nullptr, info_, false, true, prompts_, Hooks());
  g->CallAfter([g] { ClickButton(g, wxID_CANCEL); });
  EXPECT_EQ(g->DoModal(), nsTolvar::IDCANCEL);
  g->Destroy();
}

// Ticking the box and leaving with Exit keeps the start-up tasks away on the next start.
TEST_F(StartupDialogsTest, DoNotShowAgainEndsTheStartUpTasks) {
  auto* d = new CdlgStartupTasks(nullptr, info_, sources_, prompts_, Hooks());
  // The box event is sent as a click would send it, since SetValue alone raises no event; its
  // handler writes the setting before Cancel closes the dialog.
  d->CallAfter([d] {
    d->DoNotShow()->SetValue(true);
    wxCommandEvent tick(wxEVT_CHECKBOX, d->DoNotShow()->GetId());
    tick.SetEventObject(d->DoNotShow());
    tick.SetInt(1);
    d->DoNotShow()->GetEventHandler()->ProcessEvent(tick);
    ClickButton(d, wxID_CANCEL);
  });
  EXPECT_EQ(d->DoModal(), nsTolvar::IDCANCEL);
  d->Destroy();
  // Reading with a default of 7 tells an unwritten setting apart from a written 0 or 1.
  EXPECT_EQ(studio::shell::ReadStudioSetting(u"StartShowTasks", 7), 0u);

  // The next start reads the setting and goes straight to a new document.
  int shown = 0;
  // The stored setting decides the next start, with a default of 1 so that an absent setting shows
  // the tasks; the task callback counts its calls, so a count of 0 proves the dialog was never
  // offered.
  const studio::document::StartupPlan plan = studio::document::DecideStartup(
      {}, {false, studio::shell::ReadStudioSetting(u"StartShowTasks", 1) != 0, ""},
      {nullptr, [&]() -> std::optional<studio::document::StartupTaskChoice> {
         ++shown;
         return std::nullopt;
       }});
  EXPECT_EQ(shown, 0);
  EXPECT_EQ(plan.action, studio::document::StartupPlan::Action::NewDocument);

  // Clearing the box again brings them back.
  d = OpenStartup();
  // Clearing the box writes 1 at once, without waiting for the dialog to close.
  d->TickDoNotShow(false);
  EXPECT_EQ(studio::shell::ReadStudioSetting(u"StartShowTasks", 7), 1u);
  d->Destroy();
  // Every write succeeded, so no warning was shown.
  EXPECT_TRUE(prompts_.asked.empty());
}

TEST_F(StartupDialogsTest, HelpKeyWorksOnlyWithoutAParent) {
  // F1 arrives as a wxID_HELP menu command; with no parent window the dialog calls the help hook
  // itself.
  auto* d = OpenStartup();
  wxCommandEvent f1(wxEVT_MENU, wxID_HELP);
  d->GetEventHandler()->ProcessEvent(f1);
  EXPECT_EQ(help_, (std::vector<HelpCall>{{0x20163, 1}}));
  d->Destroy();

  auto* frame = new wxFrame(nullptr, wxID_ANY, "studio");
  d = OpenStartup(frame);
  // With a parent window the dialog does not call the hook, so the count stays at the single call
  // made above.
  d->PressHelp();
  EXPECT_EQ(help_.size(), 1u);
  d->Destroy();
  frame->Destroy();
}

TEST_F(StartupDialogsTest, SettingThatCannotBeWrittenIsReported) {
  // A plain file stands where the settings folder should be created, so every write fails and each
  // dialog shows one warning.
  std::ofstream(root_ / "blocker") << "x";
  setenv("PRISMADEL_REGISTRY_ROOT", (root_ / "blocker" / "registry").c_str(), 1);
  auto* d = OpenStartup();
  d->TickDoNotShow(true);
  auto* g = OpenGettingStarted(false, false);
  g->TickDoNotShow(true);
  EXPECT_EQ(prompts_.asked, (std::vector<std::u16string>(2, u"The setting could not be saved.")));
  EXPECT_EQ(prompts_.icons, (std::vector<PromptIcon>(2, PromptIcon::Warning)));
  d->Destroy();
  g->Destroy();
}

TEST_F(StartupDialogsTest, GettingStartedActionsLeaveTheDialogOpen) {
  auto* g = OpenGettingStarted(false, true);
  Shot(g, "getting_started");
  EXPECT_EQ(g->GetTitle(), "Getting Started");
  // Without template variables the wizard cannot run again.
  EXPECT_FALSE(g->Button(1094)->IsEnabled());
  // Six clicks give four posted commands and one help call, the disabled wizard button adding
  // nothing, and none of them closes the dialog.
  for (uint32_t control : {1087u, 1094u, 1089u, 1088u, 1090u, 1091u}) {
    ClickButton(g, g->Button(control)->GetId());
    EXPECT_TRUE(g->IsShown()) << control;
  }
  EXPECT_EQ(posted_,
            (std::vector<uint32_t>{cmd::kPreviewPlay, cmd::kFileSaveAs, cmd::kFileSaveAsScreenSaver, cmd::kHelpIndex}));
  EXPECT_EQ(help_, (std::vector<HelpCall>{{900, 1}}));
  g->Destroy();

  posted_.clear();
  g = OpenGettingStarted(true, false);
  // Created as customisable, the wizard button is enabled, and pressing it posts the template
  // wizard command.
  EXPECT_TRUE(g->Button(1094)->IsEnabled());
  g->Press(1094);
  EXPECT_EQ(posted_, (std::vector<uint32_t>{cmd::kTemplateWizard}));
  g->Destroy();
}

// The buttons show the pictures the studio hands in for their commands.
TEST_F(StartupDialogsTest, ButtonsShowTheStudiosCommandPictures) {
  auto* d = OpenStartup();
  // The bitmaps come from the picture hook, and only the open-file command is asked for, once, for
  // both menu buttons.
  EXPECT_TRUE(d->SlotButton()->GetBitmap().IsOk());
  EXPECT_TRUE(d->RecentButton()->GetBitmap().IsOk());
  EXPECT_EQ(pictures_, (std::vector<uint32_t>{cmd::kFileOpen}));
  d->Destroy();

  pictures_.clear();
  auto* g = OpenGettingStarted(true, false);
  EXPECT_TRUE(g->Button(1087)->GetBitmap().IsOk());
  EXPECT_TRUE(g->Button(1094)->GetBitmap().IsOk());
  ASSERT_GE(pictures_.size(), 2u);  // and Help where the theme has no question icon
  EXPECT_EQ(pictures_[0], cmd::kPreviewPlay);
  EXPECT_EQ(pictures_[1], cmd::kTemplateWizard);
  g->Destroy();
}

// Blank and template documents keep separate "do not show" settings; ticking the box writes only
// the one of the dialog's own kind.
TEST_F(StartupDialogsTest, GettingStartedWritesTheSettingOfItsDocumentKind) {
  struct Case {
    bool blank;
    const char16_t* written;
    const char16_t* untouched;
  } cases[] = {{true, u"NewShowTasksForBlank", u"NewShowTasks"}, {false, u"NewShowTasks", u"NewShowTasksForBlank"}};
  for (const Case& c : cases) {
    // Starting each case with no settings, so the untouched one still reads as its default of 7.
    fs::remove_all(root_ / "registry");
    auto* g = OpenGettingStarted(false, c.blank);
    g->TickDoNotShow(true);
    EXPECT_EQ(studio::shell::ReadStudioSetting(c.written, 7), 0u);
    EXPECT_EQ(studio::shell::ReadStudioSetting(c.untouched, 7), 7u);
    // Clearing the box writes 1 to the same setting straight away.
    g->TickDoNotShow(false);
    EXPECT_EQ(studio::shell::ReadStudioSetting(c.written, 7), 1u);
    g->Destroy();
  }
}
