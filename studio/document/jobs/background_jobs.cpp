/*
 * Runs the studio's background network jobs and keeps the per-user settings they depend on. Free
 * functions read and write the server address, the job addresses and the upgrade state in the
 * current user's registry settings, and the frame also calls some of them directly.
 * CThreadScheduledEvents runs the upgrade check and its retry on its own scheduler worker. It
 * sends the two download events to a second worker, DownloadWorker, whose OnEvent calls back into
 * the same OnEvent switch. Every job builds a JobReport and passes it to Report, which posts it
 * only while a target is attached; each HTTP client comes from the injected factory with an abort
 * callback tied to both workers.
 */
#include "studio/document/jobs/background_jobs.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstring>
#include <new>

#include <fmt/printf.h>

#include "foundation/paths.h"
#include "foundation/product_info.h"
#include "foundation/settings.h"
#include "options_library/launch.h"
#include "platform/core/clock.h"
#include "platform/core/folders.h"
#include "platform/core/text.h"
#include "platform/core/version.h"
#include "platform/registry/registry.h"
#include "studio/document/jobs/movie_output_settings.h"

namespace studio::document {

namespace {

// The reload flag passed to both file downloads; the single-file job adds the foundation's
// no-redirect flag to it.
constexpr uint32_t INTERNET_FLAG_RELOAD = 0x80000000u;
// Byte limit for the stored upgrade address read in ReadUpgradeNotice; the local buffer holds half
// as many char16_t units plus one, so a value that fills the limit still ends in a zero.
constexpr DWORD kUpgradeUrlBytes = 4166;

// Adapts nsTolvar::InternetClient to JobHttpClient by forwarding each call with the strings passed
// as C strings; the client is built with the short product version text.
class InternetJobHttpClient : public JobHttpClient {
 public:
  InternetJobHttpClient() : client_(platform::kProductVersionShort) {}
  HRESULT Download(const std::u16string& url) override { return client_.Download(url.c_str()); }
  HRESULT ParseUpgradeInfo(const char16_t* entry, uint32_t low, uint32_t high,
                           nsTolvar::UpgradeInfo& out) const override {
    return client_.ParseUpgradeInfo(entry, low, high, out);
  }
  HRESULT DownloadToFile(const std::u16string& url, const std::u16string& path, uint32_t flags) override {
    return client_.DownloadToFile(url.c_str(), path.c_str(), flags);
  }
  void SetAbort(std::function<bool()> abort) override { client_.SetAbort(std::move(abort)); }

 private:
  nsTolvar::InternetClient client_;
};

// Removes every space character but no other whitespace; for example "My Studio" becomes
// "MyStudio".
std::u16string WithoutBlanks(std::u16string text) {
  std::erase(text, u' ');
  return text;
}

std::u16string JobAddress(const std::u16string& server, const char* pathFormat, const std::u16string& product) {
  std::u16string base = server;
  while (!base.empty() && base.back() == u'/') base.pop_back();
  const std::string path = fmt::sprintf(pathFormat, platform::Utf16ToUtf8(product));
  return mendrix::AddVersionQuery(WithoutBlanks(base + platform::Utf8ToUtf16(path)));
}

bool IsLoopbackHost(std::u16string_view host) {
  return host == u"127.0.0.1" || host == u"localhost" || host == u"[::1]";
}

// Holds copies of the two registry names so their c_str() pointers stay valid through each
// settings call the caller makes.
struct Names {
  std::u16string maker, product;
  explicit Names(const nsTolvar::ProductInfo& info)
      : maker(info.RegistryMakerName()), product(info.RegistryProductName()) {}
};

// Only the message is set; every other field keeps the JobReport defaults (not succeeded, S_OK,
// empty strings).
JobReport ReportOf(uint32_t message) {
  JobReport report;
  report.message = message;
  return report;
}

// Maps the exception to a result: out-of-memory, the HRESULT carried by HrError, or E_UNEXPECTED
// for anything else. The pointer must be non-null, as current_exception inside a catch block
// always is.
HRESULT ReportedFailure(const std::exception_ptr& error) {
  try {
    std::rethrow_exception(error);
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  } catch (const HrError& e) {
    return e.hr;
  } catch (...) {
    return E_UNEXPECTED;
  }
}

}  // namespace

// Each call of the returned factory makes a new client, so no two jobs share one.
JobHttpFactory InternetJobHttpFactory() {
  return [] { return std::unique_ptr<JobHttpClient>(new InternetJobHttpClient()); };
}

// ---- settings ---------------------------------------------------------------------------------

bool IsAcceptableServerAddress(const std::u16string& address) {
  std::u16string_view rest;
  bool secure = false;
  if (address.starts_with(u"https://")) {
    rest = std::u16string_view(address).substr(8);
    secure = true;
  } else if (address.starts_with(u"http://")) {
    rest = std::u16string_view(address).substr(7);
  } else {
    return false;
  }
  while (!rest.empty() && rest.back() == u'/') rest.remove_suffix(1);
  // A bare scheme, or one followed only by slashes, has no host and is refused.
  if (rest.empty()) return false;
  // Only letters, digits, '.', '-', ':' and brackets may follow, which allows host names, IPv6
  // literals and ports but refuses '/', '?', '@', '%' and blanks.
  for (char16_t c : rest) {
    const bool ok = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'.' ||
                    c == u'-' || c == u':' || c == u'[' || c == u']';
    if (!ok) return false;  // no path, query, user name or blanks: scheme and host only
  }
  // Any https host that passes the character check is accepted.
  if (secure) return true;
  // For http, the port is cut off: a bracketed literal is kept up to and including ']', any other
  // host up to the first ':'. For example, "localhost:8080" gives "localhost" and "[::1]:80" gives
  // "[::1]".
  std::u16string_view host = rest;
  if (host.starts_with(u"[")) {
    host = host.substr(0, host.find(u']') == std::u16string_view::npos ? host.size() : host.find(u']') + 1);
  } else {
    host = host.substr(0, host.find(u':'));
  }
  // Plain http is accepted only for a loopback host.
  return IsLoopbackHost(host);
}

// Each failure (no key path, no key, a read error, a non-string type, or an address
// IsAcceptableServerAddress refuses) falls back to the built-in address.
std::u16string ServerAddress(const nsTolvar::ProductInfo& info) {
  const Names n(info);
  std::u16string key;
  if (!nsTolvar::BuildSettingsKeyPath(false, n.maker.c_str(), n.product.c_str(), kStudioSettingsSection, key))
    return kDefaultServerAddress;
  HKEY handle = nullptr;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, key.c_str(), 0, KEY_QUERY_VALUE, &handle) != 0) return kDefaultServerAddress;
  char16_t buffer[512] = {};
  // The size offered leaves out the last char16_t, so the zero-filled buffer always keeps a
  // terminating zero.
  DWORD type = 0, size = sizeof buffer - sizeof(char16_t);
  const LONG err = RegQueryValueExW(handle, u"ServerAddress", nullptr, &type,
                                    reinterpret_cast<uint8_t*>(buffer), &size);
  RegCloseKey(handle);
  if (err != 0 || type != REG_SZ) return kDefaultServerAddress;
  // The unit count is clamped to 511, and cutting at the first zero drops a stored terminator and
  // anything after it.
  std::u16string address(buffer, std::min<size_t>(size / sizeof(char16_t), 511));
  address = address.substr(0, address.find(u'\0'));
  return IsAcceptableServerAddress(address) ? address : std::u16string(kDefaultServerAddress);
}

// The trailing '?' of the path format comes just before the appended version query.
std::u16string UpgradeCheckAddress(const std::u16string& server, const std::u16string& productName) {
  return JobAddress(server, "/products/%s/downloads/?", productName);
}

std::u16string TemplateIndexAddress(const std::u16string& server, const std::u16string& productName) {
  return JobAddress(server, "/products/%s/resources/templates/downloads/?", productName);
}

// An empty address, or one not ending in '?', is used exactly as given.
std::u16string SingleFileAddress(const std::u16string& url) {
  if (url.empty() || url.back() != u'?') return url;
  return mendrix::AddVersionQuery(url);
}

// A missing value, or one whose stored size is not exactly 8 bytes, counts as no stamp.
std::optional<int64_t> ReadUpgradeCheckStamp(const nsTolvar::ProductInfo& info) {
  const Names n(info);
  int64_t stamp = 0;
  DWORD size = sizeof stamp;
  if (nsTolvar::ReadSettingBinary(HKEY_CURRENT_USER, false, n.maker.c_str(), n.product.c_str(), kServiceSection,
                                  u"UpgradeCheck", &stamp, &size) != S_OK ||
      size != sizeof stamp)
    return std::nullopt;
  return stamp;
}

HRESULT WriteUpgradeCheckStamp(const nsTolvar::ProductInfo& info, int64_t stamp) {
  const Names n(info);
  return nsTolvar::WriteSetting64(&stamp, HKEY_CURRENT_USER, n.maker.c_str(), n.product.c_str(), kServiceSection,
                                  u"UpgradeCheck");
}

// A stamp more than a period ahead of now is cleared, both here and in the settings, so it cannot
// hold off checks. With period 86400 and delay 5: a stamp of now - 3600 gives now + 82805; no
// stamp gives max(86400, now) + 5, that is now + 5 for any real time.
int64_t FirstUpgradeCheckDue(const nsTolvar::ProductInfo& info, int64_t now) {
  int64_t stamp = ReadUpgradeCheckStamp(info).value_or(0);
  if (stamp > now + kUpgradeCheckPeriod) {
    stamp = 0;
    WriteUpgradeCheckStamp(info, 0);
  }
  return std::max(stamp + kUpgradeCheckPeriod, now) + kUpgradeFirstDelay;
}

// Writes three values in order and stops at the first failure, so a failure can leave the earlier
// values written. The 8 version bytes are the low word then the high word, which ReadUpgradeNotice
// reads back as version[0] and version[1].
HRESULT StoreUpgradeResult(const nsTolvar::ProductInfo& info, const nsTolvar::UpgradeInfo& upgrade) {
  const Names n(info);
  uint8_t version[8];
  std::memcpy(version, &upgrade.versionLow, 4);
  std::memcpy(version + 4, &upgrade.versionHigh, 4);
  HRESULT hr = nsTolvar::WriteSetting64(version, HKEY_CURRENT_USER, n.maker.c_str(), n.product.c_str(),
                                        kServiceSection, u"UpgradeVersion");
  if (SUCCEEDED(hr))
    hr = nsTolvar::WriteSettingString(upgrade.url, HKEY_CURRENT_USER, n.maker.c_str(), n.product.c_str(),
                                      kServiceSection, u"UpgradeUrl");
  if (SUCCEEDED(hr))
    hr = nsTolvar::WriteSettingDword(HKEY_CURRENT_USER, n.maker.c_str(), n.product.c_str(), kServiceSection,
                                     u"UpgradeType", upgrade.kind);
  return hr;
}

bool ReadUpgradeNotice(const nsTolvar::ProductInfo& info, nsTolvar::UpgradeInfo& out) {
  const Names n(info);
  uint32_t version[2] = {};
  DWORD size = sizeof version;
  if (nsTolvar::ReadSettingBinary(HKEY_CURRENT_USER, false, n.maker.c_str(), n.product.c_str(), kServiceSection,
                                  u"UpgradeVersion", version, &size) != S_OK ||
      size != sizeof version)
    return false;
  out.versionLow = version[0];
  out.versionHigh = version[1];
  // A stored version not above the running one, packed as high << 32 | low, gives no notice.
  if (out.Version() <= ((uint64_t{platform::kProductVersionHigh} << 32) | platform::kProductVersionLow)) return false;

  std::u16string key;
  if (!nsTolvar::BuildSettingsKeyPath(false, n.maker.c_str(), n.product.c_str(), kServiceSection, key)) return false;
  HKEY handle = nullptr;
  // A missing or non-string address leaves url empty, which makes the function return false at the
  // end.
  if (RegOpenKeyExW(HKEY_CURRENT_USER, key.c_str(), 0, KEY_READ, &handle) != 0) return false;
  char16_t url[kUpgradeUrlBytes / 2 + 1] = {};
  DWORD type = 0;
  size = kUpgradeUrlBytes;
  if (RegQueryValueExW(handle, u"UpgradeUrl", nullptr, &type, reinterpret_cast<uint8_t*>(url), &size) != 0 ||
      type != REG_SZ)
    url[0] = 0;
  DWORD kind = 0;
  size = sizeof kind;
  // An unreadable kind leaves the mildest one: an optional upgrade.
  if (RegQueryValueExW(handle, u"UpgradeType", nullptr, &type, reinterpret_cast<uint8_t*>(&kind), &size) != 0 ||
      type != REG_DWORD || kind < 1 || kind > 3)
    kind = 1;
  RegCloseKey(handle);

  // The length is bounded by both out.url and the local buffer, each less one unit; out.url is
  // zero-filled first, so the copied address always ends in a zero.
  size_t length = 0;
  while (length < nsTolvar::UpgradeInfo::kUrlUnits - 1 && length < std::size(url) - 1 && url[length]) ++length;
  std::fill(std::begin(out.url), std::end(out.url), u'\0');
  std::copy_n(url, length, out.url);
  out.kind = kind;
  // out holds the version, the address and the kind even when false is returned for an empty
  // address.
  return length != 0;
}

// ---- the lock --------------------------------------------------------------------------------

std::unique_ptr<UpgradeCheckLock> UpgradeCheckLock::TryAcquire(const std::string& path) {
  // The path is opened without following a final symbolic link and is created owner-only when
  // missing.
  const int fd = platform::OpenNoFollow(path, O_RDWR | O_CREAT, 0600);
  if (fd < 0) return nullptr;
  // A non-blocking exclusive flock gives nullptr at once when another process holds it. The lock
  // is released when the destructor closes the descriptor.
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    ::close(fd);
    return nullptr;
  }
  return std::unique_ptr<UpgradeCheckLock>(new UpgradeCheckLock(fd));
}

UpgradeCheckLock::~UpgradeCheckLock() { ::close(fd_); }

// The folder result is not checked; if the folder cannot be made, the open in TryAcquire fails and
// no lock is returned.
std::string UpgradeLockPath(const nsTolvar::ProductInfo& info) {
  nsTolvar::EnsureProductCacheFolder(info);
  return platform::Utf16ToUtf8(nsTolvar::ProductCacheFolder(info)) + "/upgrade-check.lock";
}

// ---- the event handler --------------------------------------------------------------------------

CThreadScheduledEvents::CThreadScheduledEvents(const nsTolvar::ProductInfo& info, JobReportTarget* target,
                                               JobHttpFactory http, platform::Clock* clock)
    : CThreadScheduledEventsManager(clock),
      info_(info),
      http_(std::move(http)),
      clock_(clock),
      target_(target),
      downloads_(*this, clock) {}

// The downloads worker is stopped first, then the base worker; both are passed false, so neither
// deletes this object.
CThreadScheduledEvents::~CThreadScheduledEvents() {
  downloads_.Stop(false);
  CThreadScheduledEventsManager::Stop(false);
}

// Guarded because DownloadFileJob reads these fields on the downloads worker.
void CThreadScheduledEvents::SetDownload(std::u16string url, std::u16string targetPath, std::u16string group) {
  std::lock_guard lock(downloadMutex_);
  url_ = std::move(url);
  targetPath_ = std::move(targetPath);
  group_ = std::move(group);
}

void CThreadScheduledEvents::Stop(bool deleteOnExit) {
  // Clearing the target first means a job that finishes during the stop posts nothing.
  SetTarget(nullptr);
  // The downloads end first: with deleteOnExit the upgrade worker deletes
  // this object, their worker with it, when it ends.
  downloads_.Stop(false);
  CThreadScheduledEventsManager::Stop(deleteOnExit);
}

void CThreadScheduledEvents::SetTarget(JobReportTarget* target) {
  std::lock_guard lock(targetMutex_);
  target_ = target;
}

void CThreadScheduledEvents::Report(JobReport report) {
  // Holding the lock across Post keeps SetTarget from returning while a post to the old target is
  // still running.
  std::lock_guard lock(targetMutex_);
  if (target_) target_->Post(report);
}

// The injected clock, when there is one, else the platform's time.
int64_t CThreadScheduledEvents::Now() const { return clock_ ? clock_->Now() : platform::Time64(); }

std::unique_ptr<JobHttpClient> CThreadScheduledEvents::NewClient() {
  std::unique_ptr<JobHttpClient> client = http_();
  // The callback reads both workers' stop flags, so a stop of either worker ends this client's
  // transfer. It captures this, so the client must not outlive the object.
  client->SetAbort([this] { return StopRequested() || downloads_.StopRequested(); });
  return client;
}

void CThreadScheduledEvents::ScheduleDailyUpgradeCheck(int64_t now) {
  // A repeating event at the first due time; Wake lets an already running worker see it, and Start
  // runs the worker if it is not yet running.
  AddEvent(UpgradeCheck, FirstUpgradeCheckDue(info_, now), kUpgradeCheckPeriod);
  Wake();
  Start();
}

void CThreadScheduledEvents::ScheduleNow(ScheduledEventId id) {
  // The two download ids go to the downloads worker and every other id to this scheduler; each
  // event is due now with period 0, so it runs once.
  nsTolvar::CThreadScheduledEventsManager& worker =
      id == DownloadFile || id == DownloadTemplateIndex ? static_cast<nsTolvar::CThreadScheduledEventsManager&>(downloads_)
                                                        : *this;
  worker.AddEvent(id, Now(), 0);
  worker.Wake();
  worker.Start();
}

void CThreadScheduledEvents::OnEvent(uint32_t id) {
  // Reached from either worker; unknown ids are ignored.
  switch (id) {
    case UpgradeCheck: CheckForUpgrade(false); break;
    case UpgradeCheckRetry: CheckForUpgrade(true); break;
    case DownloadFile: DownloadFileJob(); break;
    case DownloadTemplateIndex: DownloadTemplateIndexJob(); break;
    default: break;
  }
}

void CThreadScheduledEvents::CheckForUpgrade(bool retry) {
  // One check at a time among this user's studios; other users keep their own.
  const std::unique_ptr<UpgradeCheckLock> lock = UpgradeCheckLock::TryAcquire(UpgradeLockPath(info_));
  // Without the lock the check is dropped: nothing is reported and no retry is scheduled.
  if (!lock) return;
  bool downloaded = false;
  try {
    const int64_t now = Now();
    // A stamp younger than one period means a check already ran, here or in another studio of this
    // user, so the owner only hears that it was skipped.
    if (const std::optional<int64_t> stamp = ReadUpgradeCheckStamp(info_); stamp && *stamp + kUpgradeCheckPeriod > now) {
      Report(ReportOf(WM_APP_UPGRADE_CHECK_SKIPPED));
      return;
    }
    std::unique_ptr<JobHttpClient> http = NewClient();
    if (FAILED(http->Download(UpgradeCheckAddress(ServerAddress(info_), info_.ProductName())))) {
      // Only a first try schedules a retry, so at most one retry follows each daily check.
      if (!retry) {
        AddEvent(UpgradeCheckRetry, now + kUpgradeRetryDelay, 0);
        Wake();
      }
      return;
    }
    downloaded = true;
    // The stamp is written as soon as the fetch succeeds and before parsing, so an answer that
    // cannot be parsed still counts as the day's check.
    WriteUpgradeCheckStamp(info_, now);
    JobReport report = ReportOf(WM_APP_UPGRADE_AVAILABLE);
    const HRESULT hr = http->ParseUpgradeInfo(kUpgradeEntry, platform::kProductVersionLow, platform::kProductVersionHigh, report.upgrade);
    // Both S_OK (newer) and S_FALSE (not newer) are posted under WM_APP_UPGRADE_AVAILABLE and told
    // apart by hr; any other parse result posts nothing.
    if (hr == S_OK || hr == S_FALSE) {
      report.hr = hr;
      report.succeeded = true;
      Report(std::move(report));
    }
  } catch (...) {
    // A failure before anything was fetched counts as a failed try.
    if (!downloaded && !retry) {
      AddEvent(UpgradeCheckRetry, Now() + kUpgradeRetryDelay, 0);
      Wake();
    }
  }
}

void CThreadScheduledEvents::DownloadTemplateIndexJob() {
  JobReport report = ReportOf(WM_APP_TEMPLATE_INDEX_DOWNLOADED);
  try {
    const std::string folder = platform::Utf16ToUtf8(nsTolvar::ProductCacheFolder(info_));
    report.url = TemplateIndexAddress(ServerAddress(info_), info_.ProductName());
    report.targetPath = platform::Utf8ToUtf16(folder + "/templates.dat");
    // The download runs only when the cache folder exists or could be made; otherwise the folder's
    // result becomes the reported hr.
    report.hr = nsTolvar::EnsureProductCacheFolder(info_);
    if (SUCCEEDED(report.hr)) report.hr = NewClient()->DownloadToFile(report.url, report.targetPath, INTERNET_FLAG_RELOAD);
  } catch (...) {
    report.hr = ReportedFailure(std::current_exception());
  }
  // Whatever happened, the waiting dialog hears of it.
  report.succeeded = SUCCEEDED(report.hr);
  Report(std::move(report));
}

void CThreadScheduledEvents::DownloadFileJob() {
  JobReport report = ReportOf(WM_APP_FILE_DOWNLOADED);
  try {
    {
      // The fields are copied under the lock so a SetDownload on another thread cannot change them
      // halfway.
      std::lock_guard lock(downloadMutex_);
      report.url = url_;
      report.targetPath = targetPath_;
      report.group = group_;
    }
    // A download that was never set reports E_INVALIDARG without touching the network.
    if (report.url.empty() || report.targetPath.empty()) {
      report.hr = E_INVALIDARG;
    } else {
      // Redirects are not followed for single files.
      report.hr = NewClient()->DownloadToFile(SingleFileAddress(report.url), report.targetPath,
                                          INTERNET_FLAG_RELOAD | nsTolvar::INTERNET_FLAG_NO_AUTO_REDIRECT);
    }
  } catch (...) {
    report.hr = ReportedFailure(std::current_exception());
  }
  report.succeeded = SUCCEEDED(report.hr);
  Report(std::move(report));
}

}  // namespace studio::document
