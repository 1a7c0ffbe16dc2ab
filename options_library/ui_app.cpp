#include "options_library/ui_app.h"

#include <wx/app.h>
#include <wx/init.h>
#include <wx/log.h>
#include <wx/artprov.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>
#include <wx/thread.h>
#include <wx/timer.h>
#include <wx/xrc/xmlres.h>

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <optional>
#include <vector>

#include "foundation/ui/dialog_placement.h"
#include "foundation/ui/display_loss.h"
#include "foundation/ui/font_caches.h"
#include "foundation/ui/wizard_base.h"
#include "options_library/library_state.h"
#include "options_library/ui_window_ui.h"
#include "platform/core/leak_check_pause.h"
#include "platform/core/resources.h"
#include "platform/core/text.h"
#include "platform/display/display_probe.h"

void InitMendrixXmlResource();

namespace mendrix {

namespace {

class LibraryApp : public wxApp {
 public:
  bool OnInit() override { return true; }
};

enum class WindowSystem { NotStarted, Own, Host, Unavailable };


WindowSystem& SystemState() {
  static WindowSystem state = WindowSystem::NotStarted;
  return state;
}

// How often the toolkit is started on a display that answers before giving up.
constexpr int kToolkitStarts = 3;

HRESULT& UnavailableBecause() {
  static HRESULT why = kNoDisplay;
  return why;
}

WxShell& WindowShell() {
  static WxShell shell;
  return shell;
}

#if defined(__SANITIZE_ADDRESS__)
// wx started here is never cleaned up; at the process's end, before the leak
// check, the font map its text filled is freed (on the thread that ran wx).
struct FontCachesAtProcessEnd {
  ~FontCachesAtProcessEnd() {
    if (SystemState() == WindowSystem::Own && wxIsMainThread()) nsTolvar::ReleaseFontCachesAtExit(false);
  }
} g_fontCachesAtProcessEnd;
#endif

}  // namespace

HRESULT EnsureWindowSystem() {
  WindowSystem& state = SystemState();
  if (state == WindowSystem::Own || state == WindowSystem::Host) return S_OK;
  if (state == WindowSystem::Unavailable) return UnavailableBecause();
  if (wxTheApp) {
    state = WindowSystem::Host;
  } else {
    // Asked through Xlib in a child: GTK is started once, by wx, which keeps it
    // from switching the process to the user's locale (a start of our own before
    // it would, and would make GTK warn at wx's start).
    static char name[] = "libmendrix";
    static char* argv[] = {name, nullptr};
    static int argc = 1;
    // A start that fails on a display that answers is tried again, the display
    // asked afresh each time, within the display wait: the cause can pass (a
    // server busy starting afresh drops a connection it was setting up).
    using platform::display::DisplayAnswer;
    constexpr int kWaitMs = platform::display::kDisplayAnswerMs;
    const auto waitEnds = std::chrono::steady_clock::now() + std::chrono::milliseconds(kWaitMs);
    for (int attempt = 1;; ++attempt) {
      switch (platform::display::AskDisplay(kWaitMs, [] { return QuitAsked(); })) {
        case DisplayAnswer::Answers: break;
        case DisplayAnswer::NotRunning: state = WindowSystem::Unavailable; return UnavailableBecause() = kNoDisplay;
        case DisplayAnswer::Refused: state = WindowSystem::Unavailable; return UnavailableBecause() = kDisplayDenied;
        case DisplayAnswer::Full: state = WindowSystem::Unavailable; return UnavailableBecause() = kDisplayFull;
        case DisplayAnswer::Silent: state = WindowSystem::Unavailable; return UnavailableBecause() = kDisplaySilent;
        // Nothing known of the display: a later call asks again.
        case DisplayAnswer::QuitAsked: return kQuitBeforeWindows;
      }
      // A failed start takes the application object with it.
      if (!wxTheApp) wxApp::SetInstance(new LibraryApp);
      // A window log target flushed without a display would abort the process.
      delete wxLog::SetActiveTarget(new wxLogStderr);
      // A failed start is the host's to word, not wx's log.
      bool started = false;
      {
        wxLogNull quiet;
        // GTK's start opens the accessibility bridge, whose session-bus
        // connection lives as long as the process in blocks a sanitizer build's
        // leak check cannot follow.
        const platform::LeakCheckPause toolkitStart;
        nsTolvar::EndRunOnDisplayLoss();
        const nsTolvar::DisplayLossDuringToolkitStart lossAtStart;
        started = wxEntryStart(argc, argv);
      }
      // The toolkit holds its own connection now (or has none): the probe's may go.
      platform::display::ReleaseDisplayProbe();
      if (started && wxTheApp->CallOnInit()) break;
      if (started || attempt == kToolkitStarts || std::chrono::steady_clock::now() >= waitEnds) {
        state = WindowSystem::Unavailable;
        return UnavailableBecause() = kToolkitFailed;
      }
      if (QuitAsked()) return kQuitBeforeWindows;
      ::usleep(200 * 1000);
    }
    // Only Pango's font map is freed at the end (FontCachesAtProcessEnd).
    nsTolvar::LoadFontConfiguration();
    state = WindowSystem::Own;
  }
  nsTolvar::CentreDialogsOverOwners();
  // A one-page wizard of the automatic-button kind shows the library's "OK".
  nsTolvar::CpsWizardBase::SetFinishText(ToWx(platform::LoadString(40001).value_or(u"OK")));
  SetShell(&WindowShell());
  return S_OK;
}

wxXmlResource& Layouts() {
  static wxXmlResource* layouts = [] {
    // Loaded once, for the process's life, into wx's registries (its memory
    // files), which the leak check cannot follow to the end when wx is the
    // library's own (never cleaned up) or the host unloads the library.
    const platform::LeakCheckPause oneOffLoad;
    auto* own = new wxXmlResource(0);
    own->InitAllHandlers();
    // The compiled layouts register into the current resource object.
    wxXmlResource* host = wxXmlResource::Set(own);
    InitMendrixXmlResource();
    wxXmlResource::Set(host);
    return own;
  }();
  return *layouts;
}

wxWindow* DialogParent() {
  if (SystemState() != WindowSystem::Host || !wxTheApp) return nullptr;
  wxWindow* top = wxTheApp->GetTopWindow();
  return top && top->IsShown() ? top : nullptr;
}

namespace {
std::atomic<int (*)()> g_quitCheck{nullptr};
}  // namespace

bool QuitAsked() {
  int (*check)() = g_quitCheck.load();
  return check && check() != 0;
}

namespace {

// The open modal dialogs, innermost last: only the innermost may be ended, so a
// dialog opened from another closes before its parent.
std::vector<wxDialog*>& ModalStack() {
  static std::vector<wxDialog*> stack;
  return stack;
}
}  // namespace

void SetQuitCheck(int (*check)()) { g_quitCheck.store(check); }

int RunModal(wxDialog& dialog) {
  if (QuitAsked()) return IDCANCEL;
  std::optional<wxTimer> quitWatch;
  if (g_quitCheck.load()) {
    quitWatch.emplace();
    quitWatch->Bind(wxEVT_TIMER, [&dialog](wxTimerEvent&) {
      if (dialog.IsModal() && ModalStack().back() == &dialog && QuitAsked()) dialog.EndModal(wxID_CANCEL);
    });
    quitWatch->Start(kQuitCheckMs);
  }
  std::optional<wxTimer> autoClose;
  if (const char* ms = std::getenv("MENDRIX_AUTOCLOSE_MS")) {
    const int delay = std::atoi(ms);
    if (delay > 0) {
      autoClose.emplace();
      autoClose->Bind(wxEVT_TIMER, [&dialog](wxTimerEvent&) {
        if (dialog.IsModal()) dialog.EndModal(wxID_CANCEL);
      });
      autoClose->StartOnce(delay);
    }
  }
  ModalStack().push_back(&dialog);
  const int result = dialog.ShowModal();
  ModalStack().pop_back();
  if (result == wxID_OK) return IDOK;
  if (result == IDOK || result == 12325) return result;
  return IDCANCEL;
}

int WxShell::Prompt(const std::u16string& text, PromptStyle style) {
  const bool question = style == PromptStyle::YesNo || style == PromptStyle::YesNoWarning;
  // Our own box rather than the native one, so that it ends like every other dialog.
  wxDialog box(DialogParent(), wxID_ANY, ToWx(State().info.FullProductName()));
  auto* top = new wxBoxSizer(wxVERTICAL);
  auto* row = new wxBoxSizer(wxHORIZONTAL);
  wxArtID art;
  switch (style) {
    case PromptStyle::OkWarning:
    case PromptStyle::YesNoWarning: art = wxART_WARNING; break;
    case PromptStyle::OkInformation: art = wxART_INFORMATION; break;
    case PromptStyle::OkError: art = wxART_ERROR; break;
    case PromptStyle::YesNo: art = wxART_QUESTION; break;
    case PromptStyle::Ok: break;
  }
  if (!art.empty()) {
    row->Add(new wxStaticBitmap(&box, wxID_ANY, wxArtProvider::GetBitmap(art, wxART_MESSAGE_BOX)), 0, wxRIGHT, 12);
  }
  auto* message = new wxStaticText(&box, wxID_ANY, wxString(), wxDefaultPosition, wxDefaultSize, 0, "ID_MESSAGE");
  message->SetLabelText(ToWx(text));
  message->Wrap(420);
  row->Add(message, 1);
  top->Add(row, 1, wxALL | wxEXPAND, 14);
  top->Add(box.CreateSeparatedButtonSizer(question ? (wxYES_NO | wxNO_DEFAULT) : wxOK), 0, wxALL | wxEXPAND, 10);
  box.SetSizerAndFit(top);
  box.Centre();
  nsTolvar::KeepWholeOverParent(box);
  for (int id : {wxID_YES, wxID_NO}) {
    box.Bind(wxEVT_BUTTON, [&box, id](wxCommandEvent&) { box.EndModal(id); }, id);
  }
  if (question) box.SetEscapeId(wxID_NO);
  RunModal(box);
  if (question) return box.GetReturnCode() == wxID_YES ? IDYES : IDNO;
  return IDOK;
}

int RunOption(int code, const char* s1, const char* s2, const char* s3, int n) {
  std::optional<std::u16string> t1, t2, t3;
  if (s1) t1 = platform::Utf8ToUtf16(s1);
  if (s2) t2 = platform::Utf8ToUtf16(s2);
  if (s3) t3 = platform::Utf8ToUtf16(s3);
  static WindowUi ui;
  return DispatchOptionCode(code, t1 ? t1->c_str() : nullptr, t2 ? t2->c_str() : nullptr,
                            t3 ? t3->c_str() : nullptr, n, ui);
}

}  // namespace mendrix
