// The template chooser's downloads on the studio's background jobs: what a
// dialog starts, which reports are its own, and what becomes of a download
// whose dialog is gone (it is still finished, so nothing is left half done).
#pragma once

#include <string>
#include <thread>

#include "studio/dialogs/new_document/template_chooser_dialog.h"

namespace studio::document {
class CThreadScheduledEvents;
struct JobReport;
}  // namespace studio::document

namespace studio::dialogs {

class ScheduledTemplateJobs : public TemplateChooserJobs {
 public:
  explicit ScheduledTemplateJobs(studio::document::CThreadScheduledEvents& jobs) : jobs_(jobs) {}
  void StartCatalogueCheck() override;
  void StartDownload(const studio::document::templates::TemplateDownload& download) override;
  // Hands the report to `dialog` when it ends a download this object started
  // for it; false for any other report.
  bool Deliver(const studio::document::JobReport& report, CdlgFileNewTemplate& dialog);

 private:
  studio::document::CThreadScheduledEvents& jobs_;
  bool catalogueRunning_ = false;
  std::string running_;  // the target of the file download that runs
};

// Applies catalogues that arrive with no chooser open, on a thread of its own,
// so the window never waits for thousands of placeholders. A newer catalogue
// stops the one still being applied and takes its place (it lists what the
// older one did); destroying this stops the one that runs.
class BackgroundCatalogues {
 public:
  void Apply(const studio::document::templates::TemplateFolders& folders, const std::string& cataloguePath);
  // Waits until the catalogue being applied is done.
  void Wait();

 private:
  std::jthread worker_;
};

// Finishes a chooser download no dialog waits for: an archive below the
// per-user templates folder is unpacked, a catalogue renews the check stamp
// and is applied on `catalogues`' thread. Reports of other jobs are passed over.
void FinishTemplateJobWithoutChooser(const nsTolvar::ProductInfo& info, const studio::document::templates::TemplateFolders& folders,
                                     const studio::document::JobReport& report, BackgroundCatalogues& catalogues);

}  // namespace studio::dialogs
