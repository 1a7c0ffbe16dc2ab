// The background jobs' reports as wx events: each report is copied into an
// event queued (never sent) to the frame, which handles it on its own thread.
#pragma once

#include <wx/event.h>

#include "studio/document/jobs/background_jobs.h"

namespace studio::shell {

class JobReportEvent : public wxEvent {
 public:
  explicit JobReportEvent(const studio::document::JobReport& report);
  wxEvent* Clone() const override { return new JobReportEvent(*this); }
  // The report's message (WM_APP_UPGRADE_AVAILABLE ...) and all its data.
  const studio::document::JobReport& Report() const { return report_; }

 private:
  studio::document::JobReport report_;
};

wxDECLARE_EVENT(EVT_JOB_REPORT, JobReportEvent);

// The jobs' target for a wx handler. Detach it from the jobs
// (CThreadScheduledEvents::SetTarget(nullptr) or Stop) before the handler goes.
class WxJobReportTarget : public studio::document::JobReportTarget {
 public:
  explicit WxJobReportTarget(wxEvtHandler& handler) : handler_(handler) {}
  // Safe from any thread; returns at once.
  void Post(const studio::document::JobReport& report) override;

 private:
  wxEvtHandler& handler_;
};

}  // namespace studio::shell
