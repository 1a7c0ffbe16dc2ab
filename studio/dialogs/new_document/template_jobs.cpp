/*
 * Starts the template chooser's two kinds of background job, decides which job reports belong to
 * an open chooser, and finishes reports that arrive with no chooser open. ScheduledTemplateJobs
 * records what it started (a running catalogue flag and one download target), so Deliver passes on
 * only those reports and leaves the rest to FinishTemplateJobWithoutChooser. BackgroundCatalogues
 * applies a downloaded catalogue on its own std::jthread, handing the thread's stop token to the
 * apply step.
 */
#include "studio/dialogs/new_document/template_jobs.h"

#include <ctime>

#include "platform/core/text.h"
#include "studio/document/jobs/background_jobs.h"
#include "studio/document/templates/template_catalogue.h"
#include "studio/document/templates/template_downloads.h"

using namespace studio::document;

namespace studio::dialogs {

namespace {

std::string Utf8(const std::u16string& text) { return platform::Utf16ToUtf8(text); }

// A path counts as below a folder only when it is strictly longer, starts with the folder's text
// and holds no "/../". For example, folder "/t/" accepts "/t/a.zip" but rejects "/t/" itself and
// "/t/../a.zip"; an empty folder accepts nothing.
bool IsBelow(const std::string& path, const std::string& folder) {
  return !folder.empty() && path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0 &&
         path.find("/../") == std::string::npos;
}

}  // namespace

void ScheduledTemplateJobs::StartCatalogueCheck() {
  // The flag is set before scheduling, because Deliver ignores any catalogue report that arrives
  // while it is false.
  catalogueRunning_ = true;
  jobs_.ScheduleNow(DownloadTemplateIndex);
}

void ScheduledTemplateJobs::StartDownload(const studio::document::templates::TemplateDownload& download) {
  // The target is kept in UTF-8, so Deliver can compare it with the report's path after converting
  // that path back.
  running_ = download.targetPath;
  jobs_.SetDownload(platform::Utf8ToUtf16(download.url), platform::Utf8ToUtf16(download.targetPath),
                    platform::Utf8ToUtf16(download.title));
  jobs_.ScheduleNow(DownloadFile);
}

bool ScheduledTemplateJobs::Deliver(const JobReport& report, CdlgFileNewTemplate& dialog) {
  if (report.message == WM_APP_TEMPLATE_INDEX_DOWNLOADED && catalogueRunning_) {
    catalogueRunning_ = false;
    dialog.CatalogueDownloaded(report.succeeded, report.hr, Utf8(report.targetPath));
    return true;
  }
  // A download an earlier dialog started may still end while this one is open.
  if (report.message == WM_APP_FILE_DOWNLOADED && !running_.empty() && Utf8(report.targetPath) == running_) {
    // The target is cleared before the dialog is called, so a second report for the same target is
    // no longer claimed.
    running_.clear();
    dialog.FileDownloaded(Utf8(report.targetPath), report.succeeded, report.hr);
    return true;
  }
  return false;
}

void BackgroundCatalogues::Apply(const studio::document::templates::TemplateFolders& folders, const std::string& cataloguePath) {
  // The folders and path are captured by copy, so the thread does not depend on the caller's
  // objects. The new thread starts first; moving it into worker_ then asks the old thread to stop
  // and waits for it to end.
  worker_ = std::jthread([folders, cataloguePath](std::stop_token stop) {
    studio::document::templates::TemplateCatalogue catalogue;
    // If the catalogue cannot be read, nothing is applied.
    if (SUCCEEDED(studio::document::templates::ReadTemplateCatalogue(cataloguePath, catalogue)))
      studio::document::templates::ApplyTemplateCatalogue(catalogue, folders, {}, stop);
  });
}

void BackgroundCatalogues::Wait() {
  if (worker_.joinable()) worker_.join();
}

void FinishTemplateJobWithoutChooser(const nsTolvar::ProductInfo& info, const studio::document::templates::TemplateFolders& folders,
                                     const JobReport& report, BackgroundCatalogues& catalogues) {
  if (report.message == WM_APP_FILE_DOWNLOADED) {
    const std::string target = Utf8(report.targetPath);
    // A finished file outside the per-user folder is passed over. One inside it is finished
    // whether it succeeded or failed.
    if (IsBelow(target, folders.user)) studio::document::templates::FinishTemplateDownload(target, report.succeeded, report.hr);
  } else if (report.message == WM_APP_TEMPLATE_INDEX_DOWNLOADED && report.succeeded) {
    // A failed catalogue download neither renews the stamp nor applies anything. The stamp is the
    // current time in seconds.
    studio::document::templates::WriteTemplateCheckStamp(info, static_cast<int64_t>(std::time(nullptr)));
    catalogues.Apply(folders, Utf8(report.targetPath));
  }
}

}  // namespace studio::dialogs
