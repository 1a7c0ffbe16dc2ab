// What reaches the frame as queued messages: the upgrade notice and banner of
// the message bar, a background check's report, and the settings watch.
#include <thread>

#include "main_frame_fixture.h"
#include "foundation/product_info.h"
#include "studio/dialogs/kit/dialog_harness.h"
#include "studio/dialogs/startup/startup_dialogs.h"
#include "studio/document/jobs/background_jobs.h"

using namespace studio::document;

namespace studio::shell {
namespace {

TEST_F(MainFrameTest, UpgradeMessageShowsANoticeAndBannerButNeverQuits) {
  ASSERT_TRUE(manager_->FileNew());
  std::vector<std::string> notices;
  frame_->showUpgradeNotice = [&](const std::string& caption, const std::string& body, const std::string& url) {
    notices.push_back(caption + "|" + body + "|" + url);
  };
  struct Case {
    uint32_t kind;
    uint32_t high, low;
    bool notice;
    std::string caption;
  };
  const Case cases[] = {
      {1, 0x00020001, 0x000132CF, true, "Upgrade Available"},
      {3, 0x00030000, 0x00000000, true, "Program no longer supported"},
      {2, 0x00020002, 0x00050006, true, "Upgrade Available"},
      {2, 0x00020001, 0x000132CE, false, ""},  // the running version: nothing, banner hidden
  };
  for (const Case& c : cases) {
    notices.clear();
    nsTolvar::UpgradeInfo info;
    info.kind = c.kind;
    info.versionHigh = c.high;
    info.versionLow = c.low;
    const std::u16string url = u"https://www.vexmora.example/upgrade";
    std::copy(url.begin(), url.end(), info.url);
    frame_->SetUpgradeInfo(info);
    frame_->Post(WM_APP_UPGRADE_AVAILABLE, 0, 0);
    EXPECT_TRUE(notices.empty()) << "handled later, never on the poster's call";
    PumpEvents();
    ASSERT_EQ(notices.size(), c.notice ? 1u : 0u) << c.kind;
    if (c.notice) {
      EXPECT_EQ(notices[0].substr(0, c.caption.size()), c.caption);
      EXPECT_NE(notices[0].find("https://www.vexmora.example/upgrade"), std::string::npos);
    }
    EXPECT_EQ(MessageBarShown(frame_), c.notice) << c.kind;
    EXPECT_EQ(frame_->MessageBarTextId(), c.notice ? 241u : 0u);
    // The studio and its unsaved document are still there.
    EXPECT_TRUE(frame_->IsShown());
    ASSERT_NE(Doc(), nullptr);
    EXPECT_TRUE(Doc()->IsModified());
  }
}

TEST_F(MainFrameTest, UpgradeReportFromTheBackgroundReachesTheFrame) {
  ASSERT_TRUE(manager_->FileNew());
  std::vector<std::string> urls;
  frame_->showUpgradeNotice = [&](const std::string&, const std::string&, const std::string& url) {
    urls.push_back(url);
  };
  JobReport report;
  report.message = WM_APP_UPGRADE_AVAILABLE;
  report.succeeded = true;
  report.upgrade.kind = 1;
  report.upgrade.versionHigh = 0x00030000;
  const std::u16string url = u"https://www.vexmora.example/from-the-check";
  std::copy(url.begin(), url.end(), report.upgrade.url);
  // The check runs on a worker thread; its report is handled on the frame's.
  std::thread worker([&] { frame_->JobReports().Post(report); });
  worker.join();
  EXPECT_TRUE(urls.empty());
  PumpEvents();
  ASSERT_EQ(urls.size(), 1u);
  EXPECT_EQ(urls[0], "https://www.vexmora.example/from-the-check");
  EXPECT_TRUE(MessageBarShown(frame_));
}

// The modal dialogs open now, the outermost first.
std::vector<wxDialog*> ModalDialogs() {
  std::vector<wxDialog*> open;
  for (wxWindow* window : wxTopLevelWindows) {
    if (auto* dialog = dynamic_cast<wxDialog*>(window); dialog && dialog->IsModal()) open.push_back(dialog);
  }
  return open;
}

// The background check's report of a newer version.
JobReport NewerVersionReport() {
  JobReport report;
  report.message = WM_APP_UPGRADE_AVAILABLE;
  report.succeeded = true;
  report.upgrade.kind = 1;
  report.upgrade.versionHigh = 0x00030000;
  const std::u16string url = u"https://www.vexmora.example/while-reading";
  std::copy(url.begin(), url.end(), report.upgrade.url);
  return report;
}

// The check's report arrives while Getting Started is open after a new
// document, alone or with a dialog of its own over it: the banner shows at
// once, the notice only when every modal window is closed, once, over the
// frame; closing the dialog over Getting Started is not enough.
TEST_F(MainFrameTest, AnUpgradeFoundUnderModalWindowsIsShownOnceTheyAreAllClosed) {
  ASSERT_EQ(WriteStudioSetting(u"NewShowTasksForBlank", 1), S_OK);
  const JobReport report = NewerVersionReport();
  for (const bool over : {false, true}) {
    SCOPED_TRACE(over ? "Getting Started and a dialog over it" : "Getting Started");
    std::vector<size_t> openAtNotice;  // how many modal dialogs each notice came over
    frame_->showUpgradeNotice = [&](const std::string&, const std::string&, const std::string&) {
      openAtNotice.push_back(ModalDialogs().size());
    };
    enum Step { Tasks, Report, Handled, CloseOver, Settled, Closed };
    Step step = Tasks;
    bool bannerWhileOpen = false;
    size_t noticesWhileOpen = 0;
    wxTimer timer;
    timer.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
      const std::vector<wxDialog*> open = ModalDialogs();
      auto* tasks = open.empty() ? nullptr : dynamic_cast<studio::dialogs::CdlgNewPostTasks*>(open.front());
      if (!tasks) return;
      switch (step) {
        case Tasks:
          if (over) {
            frame_->CallAfter([tasks] {
              wxDialog dialog(tasks, wxID_ANY, "Over Getting Started");
              dialog.ShowModal();
            });
          }
          step = Report;
          break;
        case Report:
          if (open.size() != (over ? 2u : 1u)) break;
          frame_->JobReports().Post(report);
          step = Handled;
          break;
        case Handled:
          if (!MessageBarShown(frame_)) break;
          bannerWhileOpen = true;
          if (over) open.back()->EndModal(wxID_CANCEL);
          step = CloseOver;
          break;
        case CloseOver:
          // A tick with the dialog over it gone, Getting Started still open.
          if (open.size() == 1) step = Settled;
          break;
        case Settled:
          noticesWhileOpen = openAtNotice.size();
          studio::dialogs::ClickButton(tasks, wxID_CANCEL);
          step = Closed;
          break;
        case Closed:
          break;
      }
    });
    timer.Start(30);
    prompts_->saveAnswer = StudioPrompts::SaveAnswer::Discard;
    ASSERT_TRUE(manager_->FileNew());
    PumpEvents();
    timer.Stop();
    ASSERT_EQ(step, Closed);
    EXPECT_TRUE(bannerWhileOpen);
    EXPECT_EQ(noticesWhileOpen, 0u) << "a notice came over Getting Started";
    ASSERT_EQ(openAtNotice.size(), 1u);
    EXPECT_EQ(openAtNotice[0], 0u);
    EXPECT_TRUE(MessageBarShown(frame_));
    // Later answers, with nothing open, still show at once.
    frame_->JobReports().Post(report);
    PumpEvents();
    EXPECT_EQ(openAtNotice.size(), 2u);
  }
}

// A dialog that stays unshown in its modal run, as one does under a window
// manager until the manager has answered.
class UnshownDialog : public wxDialog {
 public:
  using wxDialog::wxDialog;
  bool Show(bool show) override { return show ? false : wxDialog::Show(false); }
};

// The report arrives while a dialog is in its modal run but not on the screen
// yet: the notice waits for it as for a shown one, and comes once it ends.
TEST_F(MainFrameTest, AnUpgradeFoundUnderADialogNotShownYetWaitsForIt) {
  size_t notices = 0;
  frame_->showUpgradeNotice = [&](const std::string&, const std::string&, const std::string&) { ++notices; };
  UnshownDialog dialog(frame_, wxID_ANY, "Not shown yet");
  enum Step { Report, Handled, Ended };
  Step step = Report;
  size_t noticesWhileOpen = 0;
  wxTimer timer;
  timer.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
    if (!dialog.IsModal()) return;
    if (step == Report) {
      frame_->JobReports().Post(NewerVersionReport());
      step = Handled;
    } else if (step == Handled && MessageBarShown(frame_)) {
      noticesWhileOpen = notices;
      dialog.EndModal(wxID_CANCEL);
      step = Ended;
    }
  });
  timer.Start(30);
  dialog.ShowModal();
  timer.Stop();
  PumpEvents();
  ASSERT_EQ(step, Ended);
  EXPECT_FALSE(dialog.IsShown());
  EXPECT_EQ(noticesWhileOpen, 0u) << "a notice came over the dialog";
  EXPECT_EQ(notices, 1u);
}

TEST_F(MainFrameTest, SettingsMessageRunsOnlyForItsOwnParameter) {
  int changes = 0;
  frame_->onSettingsChanged = [&] { ++changes; };
  frame_->Post(WM_APP_SETTINGS_CHANGED, 0, 0);
  frame_->Post(WM_APP_UPGRADE_CHECK_SKIPPED, 0, 0);
  PumpEvents();
  EXPECT_EQ(changes, 0);
  frame_->Post(WM_APP_SETTINGS_CHANGED, 1, 0);
  PumpEvents();
  EXPECT_EQ(changes, 1);
}

}  // namespace
}  // namespace studio::shell
