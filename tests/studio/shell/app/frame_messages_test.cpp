// What reaches the frame as queued messages: the upgrade notice and banner of
// the message bar, a background check's report, and the settings watch.
#include <thread>

#include "main_frame_fixture.h"
#include "foundation/product_info.h"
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
