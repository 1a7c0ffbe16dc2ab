// prismadel-progress: shows the progress of a job that runs in another
// process's busy thread. Commands arrive on standard input (see
// progress_helper_protocol.h); Cancel, Escape or the close box answer "cancel"
// on standard output, after which the window shows the cancel message until
// its input closes.
#include <wx/wx.h>

#include <poll.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <string>

#include "foundation/progress_helper_protocol.h"

namespace {

namespace proto = nsTolvar::progress_protocol;

constexpr int kGaugeRange = 1000;
constexpr int kTextWidth = 420;
constexpr int kInputPollMs = 50;

wxString FromUtf8(const std::string& text) { return wxString::FromUTF8(text.data(), text.size()); }

wxString RemainingText(int64_t seconds) {
  if (seconds < 0) return wxString();
  if (seconds < 60) return wxString::Format("About %lld seconds remaining", static_cast<long long>(seconds));
  if (seconds < 3600) return wxString::Format("About %lld minutes remaining", static_cast<long long>(seconds / 60));
  return wxString::Format("About %lld hours remaining", static_cast<long long>(seconds / 3600));
}

class ProgressFrame : public wxDialog {
 public:
  ProgressFrame() : wxDialog(nullptr, wxID_ANY, wxString(), wxDefaultPosition, wxDefaultSize, wxCAPTION | wxCLOSE_BOX) {
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    for (auto*& line : lines_) {
      line = new wxStaticText(this, wxID_ANY, wxString(), wxDefaultPosition, wxSize(kTextWidth, -1),
                              wxST_NO_AUTORESIZE);
      sizer->Add(line, 0, wxLEFT | wxRIGHT | wxTOP | wxEXPAND, 10);
    }
    gauge_ = new wxGauge(this, wxID_ANY, kGaugeRange, wxDefaultPosition, wxSize(kTextWidth, -1));
    sizer->Add(gauge_, 0, wxALL | wxEXPAND, 10);
    estimate_ = new wxStaticText(this, wxID_ANY, wxString(), wxDefaultPosition, wxSize(kTextWidth, -1),
                                 wxST_NO_AUTORESIZE);
    sizer->Add(estimate_, 0, wxLEFT | wxRIGHT | wxEXPAND, 10);
    cancel_ = new wxButton(this, wxID_CANCEL, "Cancel");
    sizer->Add(cancel_, 0, wxALL | wxALIGN_RIGHT, 10);
    SetSizerAndFit(sizer);

    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { UserCancelled(); }, wxID_CANCEL);
    Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent& e) {
      if (e.CanVeto()) e.Veto();
      UserCancelled();
    });
    Bind(wxEVT_SIZE, [this](wxSizeEvent& e) {
      e.Skip();
      ShowLines();
    });
    Bind(wxEVT_TIMER, [this](wxTimerEvent&) { ReadInput(); });
    timer_.SetOwner(this);
    timer_.Start(kInputPollMs);
    start_ = std::chrono::steady_clock::now();
  }

 private:
  void ReadInput() {
    for (;;) {
      pollfd p{STDIN_FILENO, POLLIN, 0};
      if (::poll(&p, 1, 0) <= 0) return;
      char buffer[4096];
      const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
      if (n <= 0) {
        // The worker has closed the window (or gone).
        timer_.Stop();
        Destroy();
        wxTheApp->ExitMainLoop();
        return;
      }
      input_.append(buffer, static_cast<size_t>(n));
      for (size_t end; (end = input_.find('\n')) != std::string::npos; input_.erase(0, end + 1)) {
        proto::Command command;
        if (proto::ParseCommand(std::string_view(input_).substr(0, end), command)) Apply(command);
      }
    }
  }

  void Apply(const proto::Command& c) {
    switch (c.kind) {
      case proto::CommandKind::Title: SetTitle(FromUtf8(c.text)); break;
      case proto::CommandKind::CancelMessage: cancelMessage_ = FromUtf8(c.text); break;
      case proto::CommandKind::Line:
        texts_[c.line - 1] = FromUtf8(c.text);
        compact_[c.line - 1] = c.compactPath;
        ShowLines();
        break;
      case proto::CommandKind::Show:
        Show();
        Raise();
        break;
      case proto::CommandKind::Progress:
        completed_ = c.completed;
        total_ = c.total;
        gauge_->SetValue(proto::ScaledProgress(completed_, total_, kGaugeRange));
        ShowEstimate();
        break;
      case proto::CommandKind::Timer:
        start_ = std::chrono::steady_clock::now();
        ShowEstimate();
        break;
    }
  }

  void ShowLines() {
    if (!lines_[0]) return;
    for (int i = 0; i < 3; ++i) {
      wxClientDC dc(lines_[i]);
      const int width = lines_[i]->GetClientSize().GetWidth();
      const wxString shown =
          wxControl::Ellipsize(texts_[i], dc, compact_[i] ? wxELLIPSIZE_MIDDLE : wxELLIPSIZE_END, width);
      lines_[i]->SetLabelText(shown);
    }
  }

  void ShowEstimate() {
    if (cancelled_) return;
    const auto elapsed = std::chrono::steady_clock::now() - start_;
    const auto ms = static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count());
    estimate_->SetLabelText(RemainingText(proto::EstimateRemainingSeconds(ms, completed_, total_)));
  }

  void UserCancelled() {
    if (cancelled_) return;
    cancelled_ = true;
    const std::string reply = std::string(proto::kCancelReply) + "\n";
    if (::write(STDOUT_FILENO, reply.data(), reply.size()) < 0) {
      // The worker has gone; its input closing ends this window.
    }
    cancel_->Disable();
    estimate_->SetLabelText(cancelMessage_);
  }

  wxStaticText* lines_[3] = {};
  wxString texts_[3];
  bool compact_[3] = {false, false, false};
  wxGauge* gauge_ = nullptr;
  wxStaticText* estimate_ = nullptr;
  wxButton* cancel_ = nullptr;
  wxTimer timer_;
  std::string input_;
  wxString cancelMessage_;
  bool cancelled_ = false;
  uint64_t completed_ = 0;
  uint64_t total_ = 0;
  std::chrono::steady_clock::time_point start_;
};

class ProgressApp : public wxApp {
 public:
  bool OnInit() override {
    // A worker that has gone must not kill the window through SIGPIPE.
    std::signal(SIGPIPE, SIG_IGN);
    // The window ends with the thread that opened it, at once: reading the
    // closed input and tearing the toolkit down takes seconds where the job
    // ran at idle priority on a busy machine (the player's movie).
    ::prctl(PR_SET_PDEATHSIG, SIGTERM);
    new ProgressFrame();  // shown by the "show" command
    return true;
  }
};

}  // namespace

wxIMPLEMENT_APP(ProgressApp);
