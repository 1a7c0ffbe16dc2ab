// What reaches the main frame from other threads: the studio's posted
// messages, the background jobs' reports and the settings watch. Each arrives
// as a queued EVT_STUDIO_MESSAGE, handled on the frame's thread.
#pragma once

#include "studio/document/jobs/background_jobs.h"

class wxEvtHandler;

namespace studio::shell {

// The background jobs' reports, queued to the frame with the upgrade they found.
class FrameJobReports : public studio::document::JobReportTarget {
 public:
  explicit FrameJobReports(wxEvtHandler* frame) : frame_(frame) {}
  void Post(const studio::document::JobReport& report) override;

 private:
  wxEvtHandler* frame_;
};

}  // namespace studio::shell
