/*
 * Tests for the studio's background jobs: the daily upgrade check, the template-list download and
 * single-file downloads. The tests build server addresses, schedule and fire due events on a
 * hand-driven clock, and check which reports reach the owner. Most tests run the handler against a
 * scripted HTTP client and drive its firing pass by hand, so each step happens in a known order on
 * the test thread. The network tests instead let the real worker thread and HTTP client talk to a
 * loopback server. Those tests cover retries, slow transfers, stopping mid-transfer, and whether
 * one slow job holds up another.
 */
#include "studio/document/jobs/background_jobs.h"

#include <gtest/gtest.h>

#include <deque>
#include <fstream>
#include <mutex>
#include <new>
#include <stdexcept>

#include "jobs_fixture.h"
#include "platform/net/loopback_http_server.h"
#include "platform/core/clock.h"

using namespace studio::document;

namespace {

// A fixed clock reading in seconds, so due times and stamps can be compared exactly.
constexpr int64_t kNow = 1'800'000'000;
const std::string kMarker = "{C476BF3C-A85C-4C00-96A4-6F39C301010F}";
// One entry line for the product: a tab, a version, a letter and a URL. Its version is one build
// above the running 2.1.1.13006 sent in the query, while kSame lists that same build.
const std::string kNewer = kMarker + "\nP:PRODUCT_V1\t2.1.1.13007 R https://example.test/get.bin\n";
const std::string kSame = kMarker + "\nP:PRODUCT_V1\t2.1.1.13006 O https://example.test/get.bin\n";

// Answers from a script, and parses with the real reader.
class FakeHttp : public JobHttpClient {
 public:
  // Shared by the fixture and every client the factory makes, so the test can queue answers and
  // read what each call asked for.
  struct Script {
    std::mutex mutex;
    // Answers handed out in order, one per Download or DownloadToFile call.
    std::deque<std::pair<HRESULT, std::string>> downloads;
    std::vector<std::u16string> urls;
    std::vector<uint32_t> flags;
    std::vector<std::u16string> targets;
    // Makes DownloadToFile throw before it records anything, to test how a job turns exceptions
    // into results.
    enum { Nothing, Runtime, Memory } throwing = Nothing;
  };
  explicit FakeHttp(Script& s) : s_(s) {}
  // Records the address and loads the scripted body into the real client, so ParseUpgradeInfo
  // reads it exactly as a live reply would be read.
  HRESULT Download(const std::u16string& url) override {
    std::lock_guard lock(s_.mutex);
    s_.urls.push_back(url);
    auto [hr, body] = Next();
    client_.SetDataForTesting(body);
    return hr;
  }
  HRESULT ParseUpgradeInfo(const char16_t* entry, uint32_t low, uint32_t high,
                           nsTolvar::UpgradeInfo& out) const override {
    return client_.ParseUpgradeInfo(entry, low, high, out);
  }
  HRESULT DownloadToFile(const std::u16string& url, const std::u16string& path, uint32_t flags) override {
    std::lock_guard lock(s_.mutex);
    // Throws before recording the URL, flags and target, so a throwing call leaves no entry in
    // urls, flags or targets.
    if (s_.throwing == Script::Runtime) throw std::runtime_error("broken");
    if (s_.throwing == Script::Memory) throw std::bad_alloc();
    s_.urls.push_back(url);
    s_.flags.push_back(flags);
    s_.targets.push_back(path);
    return Next().first;
  }

 private:
  // When the script runs out, the call fails with E_FAIL and an empty body. Some tests rely on
  // this instead of scripting the failure.
  std::pair<HRESULT, std::string> Next() {
    if (s_.downloads.empty()) return {E_FAIL, {}};
    auto next = s_.downloads.front();
    s_.downloads.pop_front();
    return next;
  }
  Script& s_;
  nsTolvar::InternetClient client_;
};

// Collects every report under a lock, because in the network tests the worker posts while the test
// thread reads.
class QueueReports : public JobReportTarget {
 public:
  void Post(const JobReport& report) override {
    std::lock_guard lock(mutex);
    reports.push_back(report);
  }
  std::vector<uint32_t> Messages() {
    std::lock_guard lock(mutex);
    std::vector<uint32_t> out;
    for (const JobReport& r : reports) out.push_back(r.message);
    return out;
  }
  std::mutex mutex;
  std::vector<JobReport> reports;
};

// The handler with its firing pass reachable, driven by hand.
class DrivenJobs : public CThreadScheduledEvents {
 public:
  using CThreadScheduledEvents::CThreadScheduledEvents;
  using CThreadScheduledEventsManager::FireDueEvents;
};

class JobsTest : public ::testing::Test {
 protected:
  JobsEnvironment env;
  platform::ManualClock clock{kNow};
  FakeHttp::Script script;
  QueueReports reports;
  // Declared after env, clock, script and reports, so it is built after them and destroyed first,
  // before anything it points to goes away.
  DrivenJobs jobs{env.info, &reports, [this] { return std::make_unique<FakeHttp>(script); }, &clock};

  std::u16string UpgradeUrl() const {
    // The address a check should request with the default server address.
    return u"https://www.vexmora.example/products/" + env.info.ProductName() + u"/downloads/?ver=2.1.1.13006";
  }
};

using Messages = std::vector<uint32_t>;

}  // namespace

TEST(JobAddresses, PathsVersionQueryAndBlanks) {
  EXPECT_EQ(UpgradeCheckAddress(u"https://srv.example/", u"Prismadel"),
            u"https://srv.example/products/Prismadel/downloads/?ver=2.1.1.13006");
  EXPECT_EQ(TemplateIndexAddress(u"https://srv.example", u"Prism adel"),
            u"https://srv.example/products/Prismadel/resources/templates/downloads/?ver=2.1.1.13006");
  EXPECT_EQ(SingleFileAddress(u"https://srv.example/t/a.zip"), u"https://srv.example/t/a.zip");
  EXPECT_EQ(SingleFileAddress(u"https://srv.example/t/get?"), u"https://srv.example/t/get?ver=2.1.1.13006");
  EXPECT_EQ(SingleFileAddress(u"https://srv.example/t/get?id=3"), u"https://srv.example/t/get?id=3");
}

TEST(JobAddresses, ServerAddressSettingTakesOnlySafeAddresses) {
  // Plain http is accepted only for loopback hosts. Any address with a path, user info, a space or
  // no host is refused, whatever its scheme.
  const std::pair<const char16_t*, bool> cases[] = {
      {u"https://updates.example", true},      {u"https://updates.example:8443/", true},
      {u"http://127.0.0.1:8080", true},        {u"http://localhost", true},
      {u"http://[::1]:81", true},              {u"http://updates.example", false},
      {u"http://127.0.0.1.evil.example", false}, {u"ftp://updates.example", false},
      {u"https://", false},                    {u"https://a.example/path", false},
      {u"https://user@a.example", false},      {u"https://a .example", false},
  };
  for (const auto& [address, ok] : cases)
    EXPECT_EQ(IsAcceptableServerAddress(address), ok) << platform::Utf16ToUtf8(address);

  JobsEnvironment env;
  // With no setting stored, the default address is used.
  EXPECT_EQ(ServerAddress(env.info), kDefaultServerAddress);
  auto set = [&](const char16_t* text) {
    ASSERT_EQ(nsTolvar::WriteSettingString(text, HKEY_CURRENT_USER, env.Maker().c_str(), env.Product().c_str(),
                                           u"Studio\\Settings", u"ServerAddress"),
              S_OK);
  };
  set(u"https://mirror.example");
  EXPECT_EQ(ServerAddress(env.info), u"https://mirror.example");
  set(u"http://mirror.example");
  // A stored address that fails the check is ignored, and the default is used, not the bad value.
  EXPECT_EQ(ServerAddress(env.info), kDefaultServerAddress);
}

TEST_F(JobsTest, FailedFirstTryRetriesOnceAfterFiveMinutesThenTheDailyCheckSkips) {
  // A first start: due 5 s from now.
  jobs.AddEvent(UpgradeCheck, FirstUpgradeCheckDue(env.info, kNow), kUpgradeCheckPeriod);
  // With no stamp stored, the first check is due 5 s after the given time.
  EXPECT_EQ(jobs.GetNextDueTime(), kNow + 5);
  clock.Advance(5);
  script.downloads = {{E_FAIL, ""}, {S_OK, kNewer}};
  jobs.FireDueEvents();
  EXPECT_TRUE(reports.Messages().empty());
  EXPECT_EQ(ReadUpgradeCheckStamp(env.info), std::nullopt) << "no stamp after a failure";
  // A failed first try writes no stamp and moves the event forward by the retry delay only.
  EXPECT_EQ(jobs.GetNextDueTime(), kNow + 5 + kUpgradeRetryDelay);

  clock.Advance(kUpgradeRetryDelay);
  jobs.FireDueEvents();
  ASSERT_EQ(reports.Messages(), Messages{WM_APP_UPGRADE_AVAILABLE});
  const JobReport& found = reports.reports[0];
  EXPECT_EQ(found.hr, S_OK);
  // "2.1.1.13007" puts the last two parts into versionLow as (1 << 16) | 13007, and the letter R
  // becomes kind 2.
  EXPECT_EQ(found.upgrade.versionLow, (1u << 16) | 13007u);
  EXPECT_EQ(found.upgrade.kind, 2u);
  EXPECT_EQ(std::u16string(found.upgrade.url), u"https://example.test/get.bin");
  // The stamp is the clock at the successful retry: kNow + 5 + kUpgradeRetryDelay, which is kNow +
  // 305.
  EXPECT_EQ(ReadUpgradeCheckStamp(env.info), kNow + 305);
  EXPECT_EQ(script.urls, (std::vector<std::u16string>{UpgradeUrl(), UpgradeUrl()}));
  // After the retry succeeds, the daily event keeps its original rhythm, counted from the first
  // due time and not from the retry.
  EXPECT_EQ(jobs.GetNextDueTime(), kNow + 5 + kUpgradeCheckPeriod);

  // A day after the first due time the stamp is younger than a day: skipped.
  clock.Advance(kUpgradeCheckPeriod - kUpgradeRetryDelay);
  jobs.FireDueEvents();
  EXPECT_EQ(reports.Messages(), (Messages{WM_APP_UPGRADE_AVAILABLE, WM_APP_UPGRADE_CHECK_SKIPPED}));
  EXPECT_EQ(script.urls.size(), 2u);
}

TEST_F(JobsTest, FailedRetrySchedulesNothingAndParserErrorsPostNothing) {
  script.downloads = {{E_FAIL, ""}};
  // With true, a failure schedules no further retry, which leaves no event due (-1).
  jobs.CheckForUpgrade(true);
  EXPECT_EQ(jobs.GetNextDueTime(), -1);

  script.downloads = {{S_OK, "<html>garbage</html>"}};
  jobs.CheckForUpgrade(false);
  EXPECT_TRUE(reports.Messages().empty());
  // An answer that arrived but could not be parsed still writes the stamp, so the next check waits
  // a day. It also schedules no retry.
  EXPECT_EQ(ReadUpgradeCheckStamp(env.info), kNow) << "the next check comes a day later";
  EXPECT_EQ(jobs.GetNextDueTime(), -1);

  // The listed version equals this one: still reported, as not newer.
  WriteUpgradeCheckStamp(env.info, 0);
  script.downloads = {{S_OK, kSame}};
  jobs.CheckForUpgrade(false);
  ASSERT_EQ(reports.Messages(), Messages{WM_APP_UPGRADE_AVAILABLE});
  // A listed version equal to the running one is still posted, but with S_FALSE rather than S_OK.
  EXPECT_EQ(reports.reports[0].hr, S_FALSE);
}

TEST_F(JobsTest, FirstDueTimeFollowsTheStoredStamp) {
  // A day after the last check, never before now, then 5 s; a stamp more than
  // a day ahead (a clock that was wrong once) is reset.
  const struct {
    const char* what;
    int64_t stamp;
    int64_t due;
    int64_t storedAfter;
  } cases[] = {
      {"never checked", 0, kNow + 5, 0},
      {"23 hours ago", kNow - 23 * 3600, kNow + 3600 + 5, kNow - 23 * 3600},
      {"three days ago", kNow - 3 * 86400, kNow + 5, kNow - 3 * 86400},
      {"two days ahead", kNow + 2 * 86400, kNow + 5, 0},
      {"an hour ahead", kNow + 3600, kNow + 3600 + 86400 + 5, kNow + 3600},
      {"exactly a day ahead", kNow + 86400, kNow + 2 * 86400 + 5, kNow + 86400},
  };
  // Example: a stamp 23 hours old gives stamp + 86400 = kNow + 3600, and adding 5 s makes kNow +
  // 3605. A stamp more than 86400 s ahead is reset to 0 and treated as never checked. A stamp
  // exactly 86400 s ahead is kept.
  for (const auto& c : cases) {
    WriteUpgradeCheckStamp(env.info, c.stamp);
    EXPECT_EQ(FirstUpgradeCheckDue(env.info, kNow), c.due) << c.what;
    EXPECT_EQ(ReadUpgradeCheckStamp(env.info), c.storedAfter) << c.what;
  }
}

TEST_F(JobsTest, OneCheckAtATimePerUser) {
  const std::string lockPath = UpgradeLockPath(env.info);
  // The lock file lives under the user's cache folder, so it is per user.
  EXPECT_NE(lockPath.find((env.root / "cache").string()), std::string::npos);
  {
    auto held = UpgradeCheckLock::TryAcquire(lockPath);
    ASSERT_NE(held, nullptr);
    // A second acquire fails while the first handle is alive, even within one process.
    EXPECT_EQ(UpgradeCheckLock::TryAcquire(lockPath), nullptr);
    script.downloads = {{S_OK, kNewer}};
    // Finding the lock held, the check returns without a request, a report or a stamp.
    jobs.CheckForUpgrade(false);
    EXPECT_TRUE(script.urls.empty()) << "another studio of this user is checking";
    EXPECT_TRUE(reports.Messages().empty());
  }
  // Once the scoped lock is released, the same check goes through.
  jobs.CheckForUpgrade(false);
  EXPECT_EQ(reports.Messages(), Messages{WM_APP_UPGRADE_AVAILABLE});
  EXPECT_NE(UpgradeCheckLock::TryAcquire(lockPath), nullptr) << "released after the check";
}

TEST_F(JobsTest, UpgradeNoticeIsReadFromTheUsersOwnValues) {
  nsTolvar::UpgradeInfo none;
  EXPECT_FALSE(ReadUpgradeNotice(env.info, none));

  // Values under the machine's key are not this user's: nobody else can plant a notice.
  const uint32_t planted[2] = {1, 0x00090000};
  ASSERT_EQ(nsTolvar::WriteSetting64(planted, HKEY_LOCAL_MACHINE, env.Maker().c_str(), env.Product().c_str(),
                                     kServiceSection, u"UpgradeVersion"),
            S_OK);
  EXPECT_FALSE(ReadUpgradeNotice(env.info, none));

  nsTolvar::UpgradeInfo newer;
  newer.versionHigh = 0x00020001u;
  newer.versionLow = 0x000132CEu + 1;
  newer.kind = 3;
  const std::u16string url = u"https://example.test/get";
  std::copy(url.begin(), url.end(), newer.url);
  ASSERT_EQ(StoreUpgradeResult(env.info, newer), S_OK);
  nsTolvar::UpgradeInfo read;
  EXPECT_TRUE(ReadUpgradeNotice(env.info, read));
  EXPECT_EQ(std::u16string(read.url), url);
  EXPECT_EQ(read.kind, 3u);

  nsTolvar::UpgradeInfo same = newer;
  same.versionLow = 0x000132CEu;
  // Storing a result that is not newer replaces the earlier notice, so no banner remains.
  StoreUpgradeResult(env.info, same);
  EXPECT_FALSE(ReadUpgradeNotice(env.info, read));

  // Only 4 bytes: no banner.
  const uint32_t shortValue = 0x00090000;
  std::u16string key;
  nsTolvar::BuildSettingsKeyPath(false, env.Maker().c_str(), env.Product().c_str(), kServiceSection, key);
  HKEY handle = nullptr;
  ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, key.c_str(), 0, KEY_SET_VALUE, &handle), 0);
  RegSetValueExW(handle, u"UpgradeVersion", 0, REG_BINARY, reinterpret_cast<const uint8_t*>(&shortValue), 4);
  RegCloseKey(handle);
  EXPECT_FALSE(ReadUpgradeNotice(env.info, read));

  // An empty address gives no banner either.
  nsTolvar::UpgradeInfo noUrl = newer;
  // An all-zero URL buffer counts as no address.
  std::fill(std::begin(noUrl.url), std::end(noUrl.url), u'\0');
  StoreUpgradeResult(env.info, noUrl);
  EXPECT_FALSE(ReadUpgradeNotice(env.info, read));
}

TEST_F(JobsTest, DownloadsAlwaysReportWithCopiesOfTheirRequest) {
  jobs.SetDownload(u"https://srv.example/t/get?", u"/tmp/x/a.zip", u"Birthday");
  // The script answers only the first two calls. The third call finds it empty and gets E_FAIL.
  script.downloads = {{S_OK, ""}, {HRESULT_FROM_WIN32(ERROR_NO_DATA), ""}};
  jobs.DownloadFileJob();
  jobs.DownloadFileJob();
  jobs.DownloadTemplateIndexJob();  // nothing left in the script: fails
  script.throwing = FakeHttp::Script::Runtime;
  jobs.DownloadTemplateIndexJob();
  script.throwing = FakeHttp::Script::Memory;
  jobs.DownloadFileJob();
  jobs.SetDownload(u"", u"", u"");
  script.throwing = FakeHttp::Script::Nothing;
  // Empty address and target: the job reports E_INVALIDARG.
  jobs.DownloadFileJob();

  struct Expected {
    uint32_t message;
    bool succeeded;
    HRESULT hr;
  };
  // Each call posts exactly one report. Exceptions become results: runtime_error gives
  // E_UNEXPECTED and bad_alloc gives E_OUTOFMEMORY.
  const Expected expected[] = {
      {WM_APP_FILE_DOWNLOADED, true, S_OK},
      {WM_APP_FILE_DOWNLOADED, false, HRESULT_FROM_WIN32(ERROR_NO_DATA)},
      {WM_APP_TEMPLATE_INDEX_DOWNLOADED, false, E_FAIL},
      {WM_APP_TEMPLATE_INDEX_DOWNLOADED, false, E_UNEXPECTED},
      {WM_APP_FILE_DOWNLOADED, false, E_OUTOFMEMORY},
      {WM_APP_FILE_DOWNLOADED, false, E_INVALIDARG},
  };
  ASSERT_EQ(reports.reports.size(), std::size(expected));
  for (size_t i = 0; i < std::size(expected); ++i) {
    EXPECT_EQ(reports.reports[i].message, expected[i].message) << i;
    EXPECT_EQ(reports.reports[i].succeeded, expected[i].succeeded) << i;
    EXPECT_EQ(reports.reports[i].hr, expected[i].hr) << i;
  }
  // The report carries the group and target set by SetDownload.
  EXPECT_EQ(reports.reports[0].group, u"Birthday");
  EXPECT_EQ(reports.reports[0].targetPath, u"/tmp/x/a.zip");
  EXPECT_EQ(script.urls[0], u"https://srv.example/t/get?ver=2.1.1.13006");
  // Throwing calls record nothing, so entries 0 and 1 are the file downloads and entry 2 is the
  // template list. Only the file downloads add the no-redirect flag.
  EXPECT_EQ(script.flags[0], 0x80000000u | nsTolvar::INTERNET_FLAG_NO_AUTO_REDIRECT);
  EXPECT_EQ(script.flags[2], 0x80000000u);
  EXPECT_EQ(platform::Utf16ToUtf8(script.targets[2]),
            (env.root / "cache").string() + "/" + platform::Utf16ToUtf8(env.info.RelativeDataPath()) +
                "/templates.dat");
  // The catalogue's folder is the user's own.
  const std::filesystem::path catalogueFolder =
      std::filesystem::path(platform::Utf16ToUtf8(script.targets[2])).parent_path();
  // Group and other users get no permission bits on the catalogue's folder.
  EXPECT_EQ(std::filesystem::status(catalogueFolder).permissions() & std::filesystem::perms::all,
            std::filesystem::perms::owner_all);
}

TEST_F(JobsTest, StoppedOwnerHearsNothingAndMessagesForwardAsNumbers) {
  platform::QueuePostTarget queue;
  // Forwards each report to the queue as a numbered message, with its result in lParam.
  PostTargetReports numbers(queue);
  jobs.SetTarget(&numbers);
  script.downloads = {{E_ACCESSDENIED, ""}, {S_OK, kNewer}};
  jobs.DownloadTemplateIndexJob();
  jobs.CheckForUpgrade(false);
  platform::QueuePostTarget::Message m{};
  ASSERT_TRUE(queue.Wait(m, 0));
  EXPECT_EQ(m.msg, WM_APP_TEMPLATE_INDEX_DOWNLOADED);
  EXPECT_EQ(m.wParam, 0u);
  EXPECT_EQ(m.lParam, E_ACCESSDENIED);
  ASSERT_TRUE(queue.Wait(m, 0));
  EXPECT_EQ(m.msg, WM_APP_UPGRADE_AVAILABLE);
  EXPECT_EQ(m.wParam, 0u);
  EXPECT_EQ(m.lParam, 0);

  // After Stop, later jobs post nothing to the target.
  jobs.Stop(false);
  jobs.DownloadFileJob();
  EXPECT_EQ(queue.Size(), 0u);
}

TEST(UpgradeCheckOverTheNetwork, DailyCheckRunsAgainstALocalServer) {
  JobsEnvironment env;
  testing_net::LoopbackHttpServer server;
  const std::string base = server.Url("");
  // Points the studio at the loopback server. http is allowed here because the host is loopback.
  ASSERT_EQ(nsTolvar::WriteSettingString(platform::Utf8ToUtf16(base).c_str(), HKEY_CURRENT_USER,
                                         env.Maker().c_str(), env.Product().c_str(), u"Studio\\Settings",
                                         u"ServerAddress"),
            S_OK);
  const std::string path = "/products/" + platform::Utf16ToUtf8(env.info.ProductName()) + "/downloads/?ver=2.1.1.13006";
  testing_net::Route route;
  route.body = kNewer;
  server.Set(path, route);
  QueueReports reports;
  // A first start: the daily event is due 5 s after the frame scheduled it,
  // which is now on this clock.
  platform::ManualClock clock(kNow);
  {
    CThreadScheduledEvents jobs(env.info, &reports, InternetJobHttpFactory(), &clock);
    // Passing kNow - kUpgradeFirstDelay makes the event due now on this clock, so the worker fires
    // it without the clock moving.
    jobs.ScheduleDailyUpgradeCheck(kNow - kUpgradeFirstDelay);
    // Polls for up to 400 × 25 ms = 10 s for the worker's report.
    for (int i = 0; i < 400 && reports.Messages().empty(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(25));
    jobs.Stop(false);
    EXPECT_EQ(jobs.GetNextDueTime(), kNow + kUpgradeCheckPeriod);
  }
  ASSERT_EQ(reports.Messages(), Messages{WM_APP_UPGRADE_AVAILABLE});
  EXPECT_EQ(reports.reports[0].hr, S_OK);
  ASSERT_EQ(server.RequestCount(), 1);
  EXPECT_NE(server.Requests()[0].find("GET " + path + " "), std::string::npos);
  // The request's user agent carries the version, which the test finds as "/2.1.1".
  EXPECT_NE(server.Requests()[0].find("/2.1.1"), std::string::npos) << "the job's user agent";
  EXPECT_EQ(ReadUpgradeCheckStamp(env.info), kNow);
}

// Each job on a server that sends a byte at a time (within the transfer's
// limits for ten minutes): stopping the worker, as closing the studio does,
// ends the transfer at once, reports nothing and leaves no partial file.
TEST(UpgradeCheckOverTheNetwork, StopEndsEveryJobsTransferAtOnce) {
  struct Case {
    const char* name;
    ScheduledEventId id;
  } cases[] = {{"upgrade check", UpgradeCheck}, {"template list", DownloadTemplateIndex}, {"single file", DownloadFile}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    JobsEnvironment env;
    testing_net::LoopbackHttpServer server;
    const std::u16string base = platform::Utf8ToUtf16(server.Url(""));
    ASSERT_EQ(nsTolvar::WriteSettingString(base.c_str(), HKEY_CURRENT_USER, env.Maker().c_str(), env.Product().c_str(),
                                           u"Studio\\Settings", u"ServerAddress"),
              S_OK);
    testing_net::Route trickle;
    // 2000 bytes at 40 ms per byte take 80 s, far longer than the test waits.
    trickle.body = std::string(2000, 'x');  // 80 s at this pace
    trickle.slowMsPerByte = 40;
    const std::u16string address = c.id == UpgradeCheck ? UpgradeCheckAddress(base, env.info.ProductName())
                                   : c.id == DownloadTemplateIndex ? TemplateIndexAddress(base, env.info.ProductName())
                                                                   : base + u"/files/one.pmdlit";
    // The route is the address with the server's base removed.
    server.Set(platform::Utf16ToUtf8(address.substr(base.size())), trickle);
    const fs::path target = env.root / "one.pmdlit";
    QueueReports reports;
    // Uses the default HTTP factory and clock, so the real worker and client run the job.
    CThreadScheduledEvents jobs(env.info, &reports);
    jobs.SetDownload(address, platform::Utf8ToUtf16(target.string()), u"group");
    jobs.ScheduleNow(c.id);
    // Waits up to 10 s for the request to arrive before stopping.
    for (int i = 0; i < 400 && server.RequestCount() == 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(25));
    ASSERT_EQ(server.RequestCount(), 1);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));  // well into the body

    const auto asked = std::chrono::steady_clock::now();
    jobs.Stop(false);
    // Well under the body's 80 s, with room for a loaded machine.
    EXPECT_LT(std::chrono::steady_clock::now() - asked, std::chrono::seconds(20));
    EXPECT_TRUE(reports.Messages().empty());
    // Neither the single-file target nor the template list file may be left behind, partial or
    // whole.
    EXPECT_FALSE(fs::exists(target));
    EXPECT_FALSE(fs::exists(platform::Utf16ToUtf8(env.info.TempFolder() + env.info.RelativeDataPath()) + "/templates.dat"));
    // A stopped check writes no stamp.
    EXPECT_FALSE(ReadUpgradeCheckStamp(env.info));
  }
}

// A server that answers garbage, an error page, a body cut short or nothing at
// all: no upgrade is reported and the studio hears nothing it must answer; a
// failed transfer is retried once, an answer that came but was not understood
// waits a day.
TEST(UpgradeCheckOverTheNetwork, BadAnswersReportNothing) {
  const std::string path = "/products/Prismadel/downloads/?ver=2.1.1.13006";
  struct Case {
    const char* name;
    int status;
    std::string body;
    long long cutAfter;
    bool listening;
    // Whether the answer came back at all. When it did, a stamp is written and no retry follows.
    // When it did not, a retry is scheduled.
    bool fetched;  // the stamp is written, so no retry
  };
  const Case cases[] = {
      {"garbage", 200, std::string("\x00\xff<html>not a list</html>", 26), -1, true, true},
      {"error page", 500, "<html>down</html>", -1, true, true},
      {"cut short", 200, kNewer, 10, true, false},
      {"nobody listening", 200, "", -1, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    JobsEnvironment env;
    ASSERT_EQ(env.info.ProductName(), u"Prismadel");
    auto server = std::make_unique<testing_net::LoopbackHttpServer>();
    const std::string base = server->Url("");
    testing_net::Route route;
    route.status = c.status;
    route.body = c.body;
    route.cutAfter = c.cutAfter;
    // Announcing the full length while cutting after 10 bytes makes the reply a failed transfer,
    // not a short but complete one.
    if (c.cutAfter >= 0) route.contentLength = static_cast<long long>(c.body.size());
    server->Set(path, route);
    // The base address was read before the reset, so the studio still points at the now-closed
    // port.
    if (!c.listening) server.reset();  // the port is closed again
    ASSERT_EQ(nsTolvar::WriteSettingString(platform::Utf8ToUtf16(base).c_str(), HKEY_CURRENT_USER,
                                           env.Maker().c_str(), env.Product().c_str(), u"Studio\\Settings",
                                           u"ServerAddress"),
              S_OK);
    QueueReports reports;
    platform::ManualClock clock(kNow);
    DrivenJobs jobs(env.info, &reports, InternetJobHttpFactory(), &clock);
    jobs.CheckForUpgrade(false);
    EXPECT_TRUE(reports.Messages().empty());
    if (c.listening) {
      EXPECT_EQ(server->RequestCount(), 1);
    }
    EXPECT_EQ(ReadUpgradeCheckStamp(env.info), c.fetched ? std::optional<int64_t>(kNow) : std::nullopt);
    // A failed transfer is retried once after the retry delay. A received but unusable answer
    // schedules nothing.
    EXPECT_EQ(jobs.GetNextDueTime(), c.fetched ? -1 : kNow + kUpgradeRetryDelay);
    nsTolvar::UpgradeInfo none;
    EXPECT_FALSE(ReadUpgradeNotice(env.info, none));
  }
}

// The upgrade check and the chooser's downloads on one server that trickles
// the answer of one of them (80 s at its pace): the other is asked at once and
// its report arrives while the slow one still waits, whichever it is.
TEST(UpgradeCheckOverTheNetwork, ASlowUpgradeCheckAndTheChoosersDownloadsNeverWaitOnEachOther) {
  struct Case {
    const char* name;
    ScheduledEventId slow, quick;
    uint32_t quickReport;
  } cases[] = {{"upgrade check trickles", UpgradeCheck, DownloadTemplateIndex, WM_APP_TEMPLATE_INDEX_DOWNLOADED},
               {"template list trickles", DownloadTemplateIndex, UpgradeCheck, WM_APP_UPGRADE_AVAILABLE},
               {"single file trickles", DownloadFile, UpgradeCheck, WM_APP_UPGRADE_AVAILABLE}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    JobsEnvironment env;
    // Serves requests concurrently, so a slow route cannot delay the other route on the server
    // side.
    testing_net::LoopbackHttpServer server(testing_net::LoopbackHttpServer::Serving::SideBySide);
    const std::u16string base = platform::Utf8ToUtf16(server.Url(""));
    ASSERT_EQ(nsTolvar::WriteSettingString(base.c_str(), HKEY_CURRENT_USER, env.Maker().c_str(), env.Product().c_str(),
                                           u"Studio\\Settings", u"ServerAddress"),
              S_OK);
    const auto address = [&](ScheduledEventId id) {
      return id == UpgradeCheck ? UpgradeCheckAddress(base, env.info.ProductName())
             : id == DownloadTemplateIndex ? TemplateIndexAddress(base, env.info.ProductName())
                                           : base + u"/files/one.pmdlit";
    };
    testing_net::Route trickle;
    trickle.body = std::string(2000, 'x');
    trickle.slowMsPerByte = 40;
    testing_net::Route quick;
    // The upgrade check gets a newer version. The template list gets kMarker with no entries,
    // which still counts as a success.
    quick.body = c.quick == UpgradeCheck ? kNewer : kMarker + "\n";
    server.Set(platform::Utf16ToUtf8(address(c.slow).substr(base.size())), trickle);
    server.Set(platform::Utf16ToUtf8(address(c.quick).substr(base.size())), quick);
    QueueReports reports;
    CThreadScheduledEvents jobs(env.info, &reports);
    // Needed when the slow job is the single-file download.
    jobs.SetDownload(address(DownloadFile), platform::Utf8ToUtf16((env.root / "one.pmdlit").string()), u"group");
    jobs.ScheduleNow(c.slow);
    for (int i = 0; i < 400 && server.RequestCount() == 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(25));
    ASSERT_EQ(server.RequestCount(), 1);
    // Scheduled only after the slow request has reached the server, so the two jobs overlap.
    jobs.ScheduleNow(c.quick);
    // Well within the slow answer's 80 s, on a busy machine too.
    for (int i = 0; i < 1200 && reports.Messages().empty(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(25));
    EXPECT_EQ(server.RequestCount(), 2);
    ASSERT_EQ(reports.Messages(), Messages{c.quickReport});
    EXPECT_TRUE(reports.reports[0].succeeded);
    // Fewer than two finished requests shows the quick report arrived before the slow answer
    // completed.
    EXPECT_LT(server.FinishedCount(), 2) << "the slow answer was still under way";
    jobs.Stop(false);
    // Stopping ends the slow job without a report, so the quick report stays the only one.
    EXPECT_EQ(reports.Messages(), Messages{c.quickReport}) << "the slow job, stopped, reports nothing";
  }
}
