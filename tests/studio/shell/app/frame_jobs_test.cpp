// The studio's player, screen saver slot and package commands and its daily
// upgrade check, run from the main frame as a user runs them: a stand-in
// player records how it was started, dialogs are answered from a script, and
// the upgrade server is a local one.
#include <gtest/gtest.h>
#include <wx/stattext.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>
#include <thread>

#include "foundation/product_info.h"
#include "foundation/settings.h"
#include "options_library/mendrix.h"
#include "platform/core/text.h"
#include "platform/net/loopback_http_server.h"
#include "scene_model/data_file.h"
#include "scene_model/screen_saver_slots.h"
#include "studio/commands/command_ids.h"
#include "studio/dialogs/effects/wx/slot_dialog.h"
#include "studio/document/jobs/background_jobs.h"
#include "studio/shell/app/config_doc.h"
#include "studio/shell/app/main_frame.h"
#include "studio/shell/app/shell_services.h"
#include "support/studio_prompt_fakes.h"
#include "support/studio_test_root.h"
#include "frame_test_support.h"
#include "wx_test_app.h"

using namespace scene_model;
using namespace studio::document;

namespace studio::shell {
namespace {

namespace fs = std::filesystem;

// One set of private folders for the whole program: the options library keeps
// the product information it loaded first.
class FoldersEnvironment : public ::testing::Environment {
 public:
  static fs::path root;
  void SetUp() override {
    root = test_support::MakeStudioTestRoot("studio-frame-jobs", {.ownHome = true});
    ASSERT_FALSE(root.empty());
    fs::create_directories(root / "install");
  }
  void TearDown() override { fs::remove_all(root); }
};
fs::path FoldersEnvironment::root;
::testing::Environment* const kFolders = ::testing::AddGlobalTestEnvironment(new FoldersEnvironment);

std::string ReadText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Keeps pumping the frame's events until `done` or a few seconds have passed.
bool PumpUntil(const std::function<bool()>& done, int seconds = 10) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    PumpEvents();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

// Files grow no larger than a few bytes while it lives, as on a full disk.
class FullDisk {
 public:
  FullDisk() {
    ::getrlimit(RLIMIT_FSIZE, &saved_);
    oldHandler_ = ::signal(SIGXFSZ, SIG_IGN);
    rlimit tight = saved_;
    tight.rlim_cur = 64;
    ::setrlimit(RLIMIT_FSIZE, &tight);
  }
  ~FullDisk() {
    ::setrlimit(RLIMIT_FSIZE, &saved_);
    ::signal(SIGXFSZ, oldHandler_);
  }

 private:
  rlimit saved_{};
  sighandler_t oldHandler_;
};

class FrameJobsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    wxSetAssertHandler(&FailOnAssert);
    const fs::path& root = FoldersEnvironment::root;
    install_ = root / "install";
    launches_ = root / "launches.log";
    fs::remove(launches_);
    // The stand-in player notes its switch; the document it plays is the preview file.
    ASSERT_EQ(nsTolvar::WriteSettingString(platform::Utf8ToUtf16(install_.string() + "/").c_str(), HKEY_LOCAL_MACHINE,
                                           u"Vexmora", u"Prismadel", nullptr, u"DirInstallation"),
              S_OK);
    InstallPlayer("#!/bin/sh\necho \"$@\" >> '" + launches_.string() + "'\n");
    nsTolvar::ProductInfo::Load(info_, u"Prismadel");
    for (int n = 1; n <= kScreenSaverSlotCount; ++n) fs::remove(SlotPath(n));
    ASSERT_EQ(WriteStudioSetting(u"NewShowTasksForBlank", 0), S_OK);
    ASSERT_EQ(WriteStudioSetting(u"NewShowTasks", 0), S_OK);

    // The slot chooser takes the next queued row as its slot (row 0 is slot 1).
    modals_.other = [this](wxDialog* dialog) {
      auto* chooser = dynamic_cast<studio::dialogs::CdlgSelectScreenSaverSlot*>(dialog);
      if (!chooser || modals_.rows.empty()) return static_cast<int>(wxID_CANCEL);
      const int slot = modals_.rows.front() + 1;
      modals_.rows.pop_front();
      if (chooser->TitleBox()->GetValue().empty()) chooser->TitleBox()->ChangeValue("Slot test");
      return static_cast<int>(chooser->PressSlot(slot) ? wxID_OK : wxID_CANCEL);
    };
    manager_ = new DocManagerPlus;
    manager_->RegisterTemplates();
    frame_ = new MainFrame(manager_, "Prismadel Studio");
    frame_->SetPrompts(std::make_unique<test_support::FakeStudioPrompts>(prompts_));
    frame_->Show();
    PumpEvents();
    ASSERT_TRUE(manager_->FileNew());
    PumpEvents();
  }

  void TearDown() override {
    if (frame_) {
      frame_->Close(true);
      PumpEvents();
    }
    delete manager_;
  }

  void InstallPlayer(const std::string& script) {
    const fs::path player = install_ / "orvanta";
    fs::remove(player);
    std::ofstream(player) << script;
    fs::permissions(player, fs::perms::owner_all);
  }
  ConfigDoc* Doc() { return frame_->ActiveDocument(); }
  bool Run(uint32_t id) {
    ribbon::RibbonCommand command;
    command.id = id;
    const bool ran = frame_->SendRibbonCommand(command);
    PumpEvents();
    return ran;
  }
  // The player's switches so far, once `count` launches have arrived.
  std::vector<std::string> Launches(size_t count) {
    std::vector<std::string> lines;
    PumpUntil([&] {
      lines.clear();
      std::istringstream in(ReadText(launches_));
      for (std::string line; std::getline(in, line);) lines.push_back(line);
      return lines.size() >= count;
    });
    return lines;
  }
  std::string PreviewPath() {
    char path[4096] = {};
    EXPECT_EQ(GetPreviewDatFileName(path, sizeof path, nullptr), S_OK);
    return path;
  }
  std::string SlotPath(int n) const {
    return platform::Utf16ToUtf8(ScreenSaverSlotPath(ScreenSaverSlotFolder(info_, SlotScope::User), n));
  }
  std::string Title() const { return std::string(frame_->GetTitle().utf8_str()); }

  fs::path install_, launches_;
  nsTolvar::ProductInfo info_;
  // Yes/no questions are answered no unless the test queues answers.
  test_support::FramePromptLog prompts_;
  ScriptedModals modals_;
  DocManagerPlus* manager_ = nullptr;
  MainFrame* frame_ = nullptr;
};

}  // namespace

TEST_F(FrameJobsTest, PreviewsAndScreenSaverTestStartThePlayerOnTheDocument) {
  Doc()->Core().Record().title = u"Evening show";
  ASSERT_TRUE(Run(commands::kPreviewWindowed));
  ASSERT_TRUE(Run(commands::kPreviewPlay));
  ASSERT_TRUE(Run(commands::kPreviewPlay));
  EXPECT_EQ(Launches(3), (std::vector<std::string>{"/previewW", "/previewFS", "/previewFS"}));
  // The full-screen hint comes once a run, not once a command.
  EXPECT_EQ(std::count(modals_.titles.begin(), modals_.titles.end(), "Hint"), 1) << modals_.titles.size();
  CdxDataFile preview;
  ASSERT_EQ(preview.Load(PreviewPath().c_str()), S_OK);
  EXPECT_EQ(preview.title, u"Evening show");
  EXPECT_TRUE(prompts_.messages.empty());

  // Without a slot the test says what to do first and starts nothing.
  ASSERT_TRUE(Run(commands::kPreviewScreenSaver));
  ASSERT_EQ(prompts_.messages.size(), 1u);
  EXPECT_EQ(prompts_.messages[0].rfind("No Screen Saver Files.\n", 0), 0u) << prompts_.messages[0];
  modals_.rows = {1};
  ASSERT_TRUE(Run(commands::kFileSaveAsScreenSaver));
  ASSERT_TRUE(Run(commands::kPreviewScreenSaver));
  EXPECT_EQ(Launches(4).back(), "/t");
  EXPECT_EQ(prompts_.messages.size(), 1u);
}

// Use Screen Saver is the set-up wizard's "Select as my screen saver": the
// user's XScreenSaver selects the player and its settings open; without
// XScreenSaver the user is told and no preferences file appears.
TEST_F(FrameJobsTest, UseScreenSaverSelectsThePlayerAndOpensTheSettings) {
  const fs::path& root = FoldersEnvironment::root;
  const fs::path bin = root / "bin", opened = root / "settings-opened";
  const fs::path preferences = root / "home" / ".xscreensaver";
  fs::create_directories(bin);
  const std::string path = std::getenv("PATH") ? std::getenv("PATH") : "";
  setenv("PATH", bin.c_str(), 1);
  const auto program = [&](const char* name, const std::string& body) {
    std::ofstream(bin / name) << "#!/bin/sh\n" << body;
    fs::permissions(bin / name, fs::perms::owner_all);
  };
  std::vector<std::string> messages;
  modals_.other = [&](wxDialog* dialog) {
    if (auto* text = dynamic_cast<wxStaticText*>(dialog->FindWindow("ID_MESSAGE"))) {
      messages.push_back(std::string(text->GetLabelText().utf8_str()));
    }
    return static_cast<int>(wxID_OK);
  };
  fs::remove(preferences);

  ASSERT_TRUE(Run(commands::kScreenSaverUse));
  EXPECT_FALSE(fs::exists(preferences));
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_NE(messages[0].find("XScreenSaver is not installed"), std::string::npos) << messages[0];

  program("xscreensaver", "exit 0\n");
  program("xscreensaver-settings", "echo opened > '" + opened.string() + "'\n");
  std::ofstream(preferences) << "mode:\t\trandom\nprograms:\t\t\\\n  maze -root \\n\n";
  messages.clear();
  ASSERT_TRUE(Run(commands::kScreenSaverUse));
  EXPECT_TRUE(PumpUntil([&] { return fs::exists(opened); })) << "the settings did not open";
  EXPECT_TRUE(messages.empty()) << messages.front();
  const std::string text = ReadText(preferences);
  EXPECT_NE(text.find("\"Orvanta\" " + (install_ / "orvanta").string() + " --root"), std::string::npos) << text;
  EXPECT_NE(text.find("selected:\t0"), std::string::npos);
  EXPECT_NE(text.find("maze -root"), std::string::npos) << "the user's other display modes stay";
  // The hint came before each action.
  EXPECT_EQ(std::count(modals_.titles.begin(), modals_.titles.end(), "Hint"), 2);
  setenv("PATH", path.c_str(), 1);
}

TEST_F(FrameJobsTest, APlayerThatCannotStartIsReportedAndTheDocumentStays) {
  Doc()->Core().Record().title = u"Kept";
  const struct {
    const char* name;
    std::function<void()> breakPlayer;
  } cases[] = {
      {"missing", [&] { fs::remove(install_ / "orvanta"); }},
      {"not a program", [&] { fs::permissions(install_ / "orvanta", fs::perms::owner_read | fs::perms::owner_write); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    InstallPlayer("#!/bin/sh\n");
    c.breakPlayer();
    prompts_.messages.clear();
    ASSERT_TRUE(Run(commands::kPreviewWindowed));
    ASSERT_EQ(prompts_.messages.size(), 1u);
    EXPECT_NE(prompts_.messages[0].find("Failed to start the player program:"), std::string::npos);
    EXPECT_NE(prompts_.messages[0].find((install_ / "orvanta").string()), std::string::npos);
    ASSERT_NE(Doc(), nullptr);
    EXPECT_TRUE(Doc()->IsModified());
    EXPECT_EQ(Doc()->Core().Record().title, u"Kept");
  }
}

TEST_F(FrameJobsTest, SaveAsScreenSaverMovesTheDocumentCopyKeepsItWhereItWas) {
  ASSERT_TRUE(Doc()->IsModified());
  const wxString untitled = Doc()->GetFilename();
  const std::string before = Title();

  // A copy: the slot file appears, the document keeps its name and unsaved state.
  modals_.rows = {1};
  ASSERT_TRUE(Run(commands::kPublishScreenSaver));
  ASSERT_TRUE(fs::exists(SlotPath(2)));
  EXPECT_TRUE(Doc()->IsModified());
  EXPECT_EQ(Doc()->GetFilename(), untitled);
  EXPECT_EQ(Title(), before);

  // Save As Screen Saver: the slot is now the document's saved file.
  modals_.rows = {0};
  ASSERT_TRUE(Run(commands::kFileSaveAsScreenSaver));
  ASSERT_TRUE(fs::exists(SlotPath(1)));
  EXPECT_FALSE(Doc()->IsModified());
  EXPECT_EQ(std::string(Doc()->GetFilename().utf8_str()), SlotPath(1));
  EXPECT_NE(Title().find(fs::path(SlotPath(1)).filename().string()), std::string::npos) << Title();
  // Saving again writes the slot file without asking for a name.
  fs::remove(SlotPath(1));
  Doc()->Modify(true);
  const size_t dialogs = modals_.titles.size();
  EXPECT_TRUE(Doc()->Save());
  EXPECT_EQ(modals_.titles.size(), dialogs);
  EXPECT_TRUE(fs::exists(SlotPath(1)));
  EXPECT_TRUE(prompts_.messages.empty());
}

TEST_F(FrameJobsTest, ASlotThatCannotBeWrittenLosesNothing) {
  Doc()->Core().Record().title = u"Mine";
  const wxString untitled = Doc()->GetFilename();
  std::ofstream(SlotPath(3)) << "an earlier screen saver";
  const fs::path slotFolder = fs::path(SlotPath(3)).parent_path();
  const std::set<fs::path> files{fs::directory_iterator(slotFolder), fs::directory_iterator()};
  for (uint32_t id : {commands::kPublishScreenSaver, commands::kFileSaveAsScreenSaver}) {
    SCOPED_TRACE(id);
    prompts_.messages.clear();
    modals_.rows = {2};
    prompts_.yesAnswers = {true};  // replace the slot's file
    {
      FullDisk full;
      ASSERT_TRUE(Run(id));
    }
    ASSERT_EQ(prompts_.messages.size(), 1u);
    EXPECT_NE(prompts_.messages[0].find("Failed to save document."), std::string::npos);
    EXPECT_EQ(prompts_.messages[0].find("damaged"), std::string::npos) << "the disk refused, the document is fine";
    EXPECT_EQ(ReadText(SlotPath(3)), "an earlier screen saver");
    EXPECT_TRUE(Doc()->IsModified());
    EXPECT_EQ(Doc()->GetFilename(), untitled);
  }
  EXPECT_EQ((std::set<fs::path>{fs::directory_iterator(slotFolder), fs::directory_iterator()}), files)
      << "no half-written file beside the slot";
}

TEST_F(FrameJobsTest, ExportedPackageOpensAndAFailedExportLeavesNothingBehind) {
  Doc()->Core().Record().title = u"Packed";
  const fs::path folder = FoldersEnvironment::root / "exports";
  fs::create_directories(folder);
  modals_.paths = {(folder / "show").string()};  // the filter's extension is added
  ASSERT_TRUE(Run(commands::kPublishExport));
  EXPECT_TRUE(prompts_.messages.empty());
  CdxDataFile package;
  ASSERT_EQ(package.Load((folder / "show.pmdlip").string().c_str()), S_OK);
  EXPECT_EQ(package.title, u"Packed");
  EXPECT_TRUE(Doc()->IsModified());

  // A full disk: the message, no new file, and a package already there stays.
  std::ofstream(folder / "old.pmdlip") << "earlier package";
  for (const char* name : {"new.pmdlip", "old.pmdlip"}) {
    SCOPED_TRACE(name);
    prompts_.messages.clear();
    modals_.paths = {(folder / name).string()};
    {
      FullDisk full;
      ASSERT_TRUE(Run(commands::kPublishExport));
    }
    EXPECT_EQ(prompts_.messages, std::vector<std::string>{"Failed to save package file."});
  }
  EXPECT_FALSE(fs::exists(folder / "new.pmdlip"));
  EXPECT_EQ(ReadText(folder / "old.pmdlip"), "earlier package");
  size_t files = 0;
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator(folder)) ++files;
  EXPECT_EQ(files, 2u) << "no half-written file in the folder";

  // A folder nobody may write to (as the superuser, one the system keeps).
  fs::path locked = folder / "locked";
  fs::create_directories(locked);
  fs::permissions(locked, fs::perms::owner_read | fs::perms::owner_exec);
  if (::geteuid() == 0) locked = "/proc";
  prompts_.messages.clear();
  modals_.paths = {(locked / "x.pmdlip").string()};
  ASSERT_TRUE(Run(commands::kPublishExport));
  EXPECT_EQ(prompts_.messages, std::vector<std::string>{"Failed to save package file."});
  EXPECT_FALSE(fs::exists(locked / "x.pmdlip"));
  EXPECT_TRUE(Doc()->IsModified());
  EXPECT_EQ(Doc()->Core().Record().title, u"Packed");
  fs::permissions(folder / "locked", fs::perms::owner_all);
}

TEST_F(FrameJobsTest, DailyUpgradeCheckAgainstALocalServerShowsTheBanner) {
  testing_net::LoopbackHttpServer server;
  ASSERT_EQ(nsTolvar::WriteSettingString(platform::Utf8ToUtf16(server.Url("")).c_str(), HKEY_CURRENT_USER, u"Vexmora",
                                         u"Prismadel", u"Studio\\Settings", u"ServerAddress"),
            S_OK);
  testing_net::Route route;
  route.body = "{C476BF3C-A85C-4C00-96A4-6F39C301010F}\nP:PRODUCT_V1\t2.2.0.100 O https://example.test/2.2.bin\n";
  server.Set("/products/" + platform::Utf16ToUtf8(info_.ProductName()) + "/downloads/?ver=2.1.1.13006", route);
  std::vector<std::string> notices;
  frame_->showUpgradeNotice = [&](const std::string&, const std::string& body, const std::string& url) {
    notices.push_back(body + "|" + url);
  };
  // The first check of a first start runs 5 seconds after the frame scheduled it.
  frame_->StartUpgradeChecks();
  ASSERT_TRUE(PumpUntil([&] { return MessageBarShown(frame_); }, 20));
  ASSERT_EQ(notices.size(), 1u);
  EXPECT_NE(notices[0].find("2.2.0.100"), std::string::npos);
  EXPECT_NE(notices[0].find("https://example.test/2.2.bin"), std::string::npos);
  EXPECT_EQ(server.RequestCount(), 1);
  EXPECT_TRUE(Doc()->IsModified());
  EXPECT_TRUE(prompts_.messages.empty());

  // What the check found is the user's own, read back at the next start.
  nsTolvar::UpgradeInfo stored;
  EXPECT_TRUE(ReadUpgradeNotice(info_, stored));
  EXPECT_EQ(std::u16string(stored.url), u"https://example.test/2.2.bin");
  uint8_t version[8] = {};
  DWORD size = sizeof version;
  EXPECT_NE(nsTolvar::ReadSettingBinary(HKEY_LOCAL_MACHINE, false, u"Vexmora", u"Prismadel", u"Service",
                                        u"UpgradeVersion", version, &size),
            S_OK)
      << "nothing machine-wide";
}

}  // namespace studio::shell

namespace studio::shell {

// File > Exit while the upgrade check hangs on a server that sends a byte at a
// time: the window goes at once and the transfer with it. Before, the frame
// waited for the transfer's ten-minute limit.
TEST_F(FrameJobsTest, ExitDuringAStuckUpgradeCheckEndsTheTransferAtOnce) {
  testing_net::LoopbackHttpServer server;
  ASSERT_EQ(nsTolvar::WriteSettingString(platform::Utf8ToUtf16(server.Url("")).c_str(), HKEY_CURRENT_USER, u"Vexmora",
                                         u"Prismadel", u"Studio\\Settings", u"ServerAddress"),
            S_OK);
  testing_net::Route trickle;
  trickle.body = std::string(2000, ' ');  // 80 s at this pace
  trickle.slowMsPerByte = 40;
  server.Set("/products/" + platform::Utf16ToUtf8(info_.ProductName()) + "/downloads/?ver=2.1.1.13006", trickle);
  ASSERT_EQ(WriteUpgradeCheckStamp(info_, 0), S_OK);  // an earlier test's check counts for a day
  frame_->StartUpgradeChecks();
  ASSERT_TRUE(PumpUntil([&] { return server.RequestCount() > 0; }, 30));
  std::this_thread::sleep_for(std::chrono::milliseconds(300));  // well into the body

  const auto asked = std::chrono::steady_clock::now();
  ASSERT_TRUE(Run(commands::kAppExit));
  const auto closed = std::chrono::steady_clock::now() - asked;
  frame_ = nullptr;  // the frame destroyed itself
  PumpEvents();
  // A frame that waited for the transfer would take the body's 80 s; its own
  // teardown under the sanitizers on a loaded machine takes a few.
  EXPECT_LT(closed, std::chrono::seconds(20));
  // The connection was dropped by the studio, not served to its end.
  EXPECT_TRUE(PumpUntil([&] { return server.FinishedCount() > 0; }, 5));
  EXPECT_TRUE(prompts_.messages.empty());
  EXPECT_EQ(ReadUpgradeCheckStamp(info_), 0) << "no check counted";
}

}  // namespace studio::shell
