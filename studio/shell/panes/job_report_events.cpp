#include "studio/shell/panes/job_report_events.h"

using namespace studio::document;

namespace studio::shell {

wxDEFINE_EVENT(EVT_JOB_REPORT, JobReportEvent);

JobReportEvent::JobReportEvent(const JobReport& report)
    : wxEvent(static_cast<int>(report.message), EVT_JOB_REPORT), report_(report) {}

void WxJobReportTarget::Post(const JobReport& report) {
  // The strings are copied into the event here, on the job's thread; the
  // handler's thread only ever sees its own copy.
  wxQueueEvent(&handler_, new JobReportEvent(report));
}

}  // namespace studio::shell
