// The studio's network work off the user-interface thread: the daily upgrade
// check with one retry, the template catalogue and single-file downloads. The
// upgrade check runs on the scheduler's worker, the downloads on a worker of
// their own, so a slow server for one never holds the other. Jobs report only
// by posting a copy of their result to the owner, who may detach itself at any time. The upgrade state is
// kept per user, and a per-user lock file lets one studio check at a time.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "foundation/internet_client.h"
#include "foundation/scheduled_events.h"
#include "foundation/settings_keys.h"
#include "platform/core/hresult.h"
#include "platform/core/post.h"

namespace nsTolvar {
class ProductInfo;
}

namespace studio::document {

enum ScheduledEventId : uint32_t {
  UpgradeCheck = 1,
  UpgradeCheckRetry = 3,
  DownloadFile = 6,
  DownloadTemplateIndex = 101,
};

inline constexpr uint32_t WM_APP_UPGRADE_AVAILABLE = platform::WM_APP + 0;
inline constexpr uint32_t WM_APP_UPGRADE_CHECK_SKIPPED = platform::WM_APP + 1;
inline constexpr uint32_t WM_APP_TEMPLATE_INDEX_DOWNLOADED = platform::WM_APP + 13;
inline constexpr uint32_t WM_APP_FILE_DOWNLOADED = platform::WM_APP + 14;

inline constexpr int64_t kUpgradeCheckPeriod = 86400;
inline constexpr int64_t kUpgradeRetryDelay = 300;
inline constexpr int64_t kUpgradeFirstDelay = 5;

inline constexpr char16_t kUpgradeEntry[] = u"PRODUCT_V1";

// One job's result, copied for the owner's thread.
struct JobReport {
  uint32_t message = 0;
  bool succeeded = false;  // downloads: the transfer worked; upgrade: the text was understood
  HRESULT hr = S_OK;       // downloads: their result; upgrade: S_OK newer, S_FALSE not newer
  nsTolvar::UpgradeInfo upgrade;  // WM_APP_UPGRADE_AVAILABLE: what the server lists
  std::u16string url, targetPath, group;  // WM_APP_FILE_DOWNLOADED: the download that ended
};

class JobReportTarget {
 public:
  virtual ~JobReportTarget() = default;
  // Queues the report for the owner's thread; never waits for it to be handled.
  virtual void Post(const JobReport& report) = 0;
};

// Forwards only the message numbers to a window-message target: the upgrade
// messages with 0, 0; the downloads with their success flag and result.
class PostTargetReports : public JobReportTarget {
 public:
  explicit PostTargetReports(platform::PostTarget& target) : target_(target) {}
  void Post(const JobReport& report) override {
    const bool upgrade = report.message == WM_APP_UPGRADE_AVAILABLE || report.message == WM_APP_UPGRADE_CHECK_SKIPPED;
    if (upgrade) target_.Post(report.message, 0, 0);
    else target_.Post(report.message, report.succeeded ? 1 : 0, report.hr);
  }

 private:
  platform::PostTarget& target_;
};

// The HTTP client one job uses; the studio's is the foundation's client.
class JobHttpClient {
 public:
  virtual ~JobHttpClient() = default;
  virtual HRESULT Download(const std::u16string& url) = 0;
  virtual HRESULT ParseUpgradeInfo(const char16_t* entry, uint32_t currentLow, uint32_t currentHigh,
                                   nsTolvar::UpgradeInfo& out) const = 0;
  virtual HRESULT DownloadToFile(const std::u16string& url, const std::u16string& path, uint32_t flags) = 0;
  // Asked while a transfer waits; true ends it at once (the owner's stop).
  virtual void SetAbort(std::function<bool()> abort) { (void)abort; }
};
using JobHttpFactory = std::function<std::unique_ptr<JobHttpClient>()>;
// Clients of nsTolvar::InternetClient with the job's version text.
JobHttpFactory InternetJobHttpFactory();

// ---- settings ---------------------------------------------------------------------------

// The maker's server (scheme and host, optionally a port): the "ServerAddress"
// value of the studio's settings, else the built-in address. Only https
// addresses are taken, and plain http to this machine (a local test server).
inline constexpr char16_t kDefaultServerAddress[] = u"https://www.vexmora.example";
bool IsAcceptableServerAddress(const std::u16string& address);
std::u16string ServerAddress(const nsTolvar::ProductInfo& info);

// The job addresses: server + path with the product name, blanks removed, the
// version query appended.
std::u16string UpgradeCheckAddress(const std::u16string& server, const std::u16string& productName);
std::u16string TemplateIndexAddress(const std::u16string& server, const std::u16string& productName);
// A single file's address gets the version query only when it ends with "?".
std::u16string SingleFileAddress(const std::u16string& url);

// The upgrade state of the current user (the "Service" key below the product's).
inline constexpr const auto& kServiceSection = nsTolvar::settings_keys::kService;
std::optional<int64_t> ReadUpgradeCheckStamp(const nsTolvar::ProductInfo& info);
HRESULT WriteUpgradeCheckStamp(const nsTolvar::ProductInfo& info, int64_t stamp);
// The frame's start: a stamp more than a day ahead is reset to 0; the first
// check is due a day after the stamp (or now) plus 5 seconds.
int64_t FirstUpgradeCheckDue(const nsTolvar::ProductInfo& info, int64_t now);
// The frame's handler of WM_APP_UPGRADE_AVAILABLE: keeps version, address and kind.
HRESULT StoreUpgradeResult(const nsTolvar::ProductInfo& info, const nsTolvar::UpgradeInfo& upgrade);
// True when the stored upgrade is newer than this version and has an address:
// the frame shows the upgrade banner. `out` receives what was read.
bool ReadUpgradeNotice(const nsTolvar::ProductInfo& info, nsTolvar::UpgradeInfo& out);

// An exclusive lock on a file, held while the object lives.
class UpgradeCheckLock {
 public:
  // Nothing when another holder has it or the file cannot be opened.
  static std::unique_ptr<UpgradeCheckLock> TryAcquire(const std::string& path);
  ~UpgradeCheckLock();
  UpgradeCheckLock(const UpgradeCheckLock&) = delete;
  UpgradeCheckLock& operator=(const UpgradeCheckLock&) = delete;

 private:
  explicit UpgradeCheckLock(int fd) : fd_(fd) {}
  int fd_;
};
// The user's lock file in the product's cache folder (created when missing).
std::string UpgradeLockPath(const nsTolvar::ProductInfo& info);

// ---- the event handler --------------------------------------------------------------------

class CThreadScheduledEvents : public nsTolvar::CThreadScheduledEventsManager {
 public:
  CThreadScheduledEvents(const nsTolvar::ProductInfo& info, JobReportTarget* target,
                         JobHttpFactory http = InternetJobHttpFactory(), platform::Clock* clock = nullptr);
  ~CThreadScheduledEvents() override;

  // The next single-file download; its owner sets it before scheduling DownloadFile.
  void SetDownload(std::u16string url, std::u16string targetPath, std::u16string group);
  // Detaches the owner first: a job that ends afterwards posts nothing. A
  // transfer under way ends at once, so the wait is short whatever the server does.
  void Stop(bool deleteOnExit) override;
  // A new owner (null: results are dropped).
  void SetTarget(JobReportTarget* target);

  // Schedules the daily check as the frame does at start.
  void ScheduleDailyUpgradeCheck(int64_t now);
  // Schedules a one-shot job due now and wakes its worker.
  void ScheduleNow(ScheduledEventId id);

  // The jobs (public for the owner's tests; they run on the worker).
  void CheckForUpgrade(bool retry);
  void DownloadTemplateIndexJob();
  void DownloadFileJob();

 protected:
  void OnEvent(uint32_t id) override;

 private:
  void Report(JobReport report);
  int64_t Now() const;
  // A client whose transfers end when the worker is told to stop.
  std::unique_ptr<JobHttpClient> NewClient();

  const nsTolvar::ProductInfo& info_;
  JobHttpFactory http_;
  platform::Clock* clock_;
  std::mutex targetMutex_;
  JobReportTarget* target_;
  std::mutex downloadMutex_;
  std::u16string url_, targetPath_, group_;

  // The downloads' worker: the chooser's requests go out while an upgrade
  // check still waits on its server, and the other way round.
  class DownloadWorker : public nsTolvar::CThreadScheduledEventsManager {
   public:
    DownloadWorker(CThreadScheduledEvents& owner, platform::Clock* clock)
        : CThreadScheduledEventsManager(clock), owner_(owner) {}
    ~DownloadWorker() override { CThreadScheduledEventsManager::Stop(false); }

   protected:
    void OnEvent(uint32_t id) override { owner_.OnEvent(id); }

   private:
    CThreadScheduledEvents& owner_;
  };
  // Last: it goes first, while what its jobs use is still there.
  DownloadWorker downloads_;
};

}  // namespace studio::document
