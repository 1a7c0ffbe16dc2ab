// What reaches the main frame from other threads: the studio's posted
// messages, the background jobs' reports and the settings watch. Each arrives
// as a queued EVT_STUDIO_MESSAGE, handled on the frame's thread. A message
// that opens a window of its own may have to wait for the modal ones open.
#pragma once

#include <wx/modalhook.h>

#include <functional>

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

// Whether a modal window of this program is on the screen: a dialog of the
// studio's or of the options library, or one of the toolkit's own (a file
// chooser, a message box).
bool ModalWindowShown();

// Runs `ended` as each modal dialog of this program ends (it may be one of
// several open), while the object lives.
class ModalDialogEnds : public wxModalDialogHook {
 public:
  explicit ModalDialogEnds(std::function<void()> ended) : ended_(std::move(ended)) { Register(); }

 protected:
  int Enter(wxDialog*) override { return wxID_NONE; }
  void Exit(wxDialog*) override { ended_(); }

 private:
  std::function<void()> ended_;
};

}  // namespace studio::shell
