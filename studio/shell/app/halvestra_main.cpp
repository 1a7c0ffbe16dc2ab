// halvestra: the studio's application object and start-up.
#include <wx/app.h>
#include <wx/choicdlg.h>
#include <wx/dir.h>
#include <wx/display.h>
#include <wx/filename.h>
#include <wx/log.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string_view>

#include "foundation/product_info.h"
#include "foundation/settings.h"
#include "foundation/settings_keys.h"
#include "foundation/ui/dialog_placement.h"
#include "foundation/ui/display_loss.h"
#include "foundation/ui/font_caches.h"
#include "foundation/ui/message_box.h"
#include "foundation/ui/wizard_base.h"
#include "foundation/ui/wx_text.h"
#include "options_library/mendrix.h"
#include "platform/core/file_checks.h"
#include "platform/core/leak_check_pause.h"
#include "platform/core/session_bus.h"
#include "platform/core/text.h"
#include "platform/display/display_probe.h"
#include "platform/registry/registry.h"
#include "scene_model/screen_saver_slots.h"
#include "scene_model/studio_texts.h"
#include "scene_model/value_names.h"
#include "studio/commands/string_ids.h"
#include "studio/dialogs/kit/dialog_kit.h"
#include "studio/document/jobs/background_jobs.h"
#include "studio/document/templates/startup_tasks.h"
#include "studio/shell/app/config_doc.h"
#include "studio/shell/app/main_frame.h"
#include "studio/shell/app/options_entry_points.h"
#include "studio/shell/app/printer_probe.h"
#include "studio/document/start_up.h"
#include "studio/shell/app/startup_windows.h"
#include "studio/shell/app/template_choice.h"

using namespace scene_model;
using namespace studio::document;

using nsTolvar::ToWx;

namespace keys = nsTolvar::settings_keys;

namespace studio::shell {
namespace {

// The profile's values: the release that last ran, and when the studio was first started.
constexpr const char16_t* kProfileVersion = u"Version";
constexpr const char16_t* kProfileWelcome = u"Welcome";

// The status of a start without a window system, as the player's.
constexpr int kExitNoDisplay = 2;

// Whether the X display the toolkit will use takes a connection; when it does
// not, the cause in the studio's one line (the toolkit's and Xlib's words would
// name none, or a false one). Another backend chosen by the user is its own.
bool DisplayTakesConnection() {
  const char* backend = std::getenv("GDK_BACKEND");
  if (!backend || std::string_view(backend) != "x11") return true;
  const char* display = std::getenv("DISPLAY");
  if (!display || !*display) {
    std::fprintf(stderr, "halvestra: the window system could not be started: no display is set (DISPLAY)\n");
    return false;
  }
  using platform::display::DisplayAnswer;
  const DisplayAnswer answer = platform::display::AskDisplay(platform::display::kDisplayAnswerMs);
  if (answer == DisplayAnswer::Answers) return true;
  if (answer == DisplayAnswer::Silent) {
    std::fprintf(stderr, "halvestra: %s\n", platform::display::DisplayFailure(answer, display).c_str());
  } else {
    std::fprintf(stderr, "halvestra: the window system could not be started on the display %s %s\n", display,
                 platform::display::DisplayCause(answer).c_str());
  }
  return false;
}

std::optional<std::vector<uint8_t>> ReadProfileBinary(const char16_t* name) {
  std::vector<uint8_t> bytes(64);
  DWORD size = static_cast<DWORD>(bytes.size());
  if (FAILED(nsTolvar::ReadSettingBinary(HKEY_CURRENT_USER, false, keys::kMaker, keys::kProduct, keys::kStudioSettings,
                                         name, bytes.data(), &size))) {
    return std::nullopt;
  }
  bytes.resize(size);
  return bytes;
}

wxString CommandLineMessage(const StudioCommandLine& line) {
  const wxString arg = wxString::FromUTF8(line.offending);
  switch (line.error) {
    case CommandLineError::UnknownSwitch:
      return wxString::Format("Unknown switch '%s'.\n\nUsage: halvestra [-n] [FILE]", arg);
    case CommandLineError::MissingFile:
      // Something that is there but no file (a pipe would keep the studio waiting) is named for what it is.
      if (const char* kind = platform::NonFileKind(line.offending)) {
        return wxString::Format("'%s' cannot be opened: it is %s, not a file.", arg, kind);
      }
      return wxString::Format("The file '%s' does not exist.", arg);
    case CommandLineError::TooManyFiles:
      return wxString::Format("Only one document can be opened at a time ('%s' was not opened).", arg);
    case CommandLineError::None:
      break;
  }
  return {};
}

class ConfigApp : public wxApp {
 public:
  bool Initialize(int& argc, wxChar** argv) override;
  bool OnInit() override;
  int OnExit() override;

 private:
  void ReadProfile();
  std::optional<StartupTaskChoice> RunStartupTasks();
  std::optional<NewDocumentRequest> ChooseTemplate();

  nsTolvar::ProductInfo info_;
  DocManagerPlus* manager_ = nullptr;
  MainFrame* frame_ = nullptr;
  bool chooseTemplateOnNew_ = false;
  bool showStartupTasks_ = true;
  std::string slotPattern_;
};

bool ConfigApp::Initialize(int& argc, wxChar** argv) {
  // GTK's start opens the accessibility bridge, whose session-bus connection
  // lives as long as the process in blocks a sanitizer build's leak check
  // cannot follow. No handler of ours runs before it returns.
  const platform::LeakCheckPause toolkitStart;
  nsTolvar::EndRunOnDisplayLoss();
  const nsTolvar::DisplayLossDuringToolkitStart lossAtStart;
  const bool started = wxApp::Initialize(argc, argv);
  // The toolkit holds its own connection now (or has none): the probe's may go.
  platform::display::ReleaseDisplayProbe();
  return started;
}

bool ConfigApp::OnInit() {
  nsTolvar::ProductInfo::Load(info_, keys::kProduct);
  const wxString appTitle = ToWx(info_.ProductName()) + " " + StudioString(commands::str::kStudioTitle);
  SetAppName("halvestra");
  SetAppDisplayName(appTitle);
  SetVendorName(ToWx(keys::kMaker));
  nsTolvar::CentreDialogsOverOwners();
  ChoosePrintBackends();
  // main() said on stderr what is wrong with the options library; the box says it too.
  if (std::string problem; !LoadOptionsLibrary(&problem)) {
    nsTolvar::ShowMessageBox(wxString::FromUTF8(problem), appTitle, wxOK | wxICON_ERROR);
    return false;
  }

  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) args.emplace_back(argv[i].utf8_str());
  const StudioCommandLine commandLine = ParseStudioCommandLine(args, platform::IsRegularFile);
  if (commandLine.error != CommandLineError::None) {
    const wxString text = CommandLineMessage(commandLine);
    std::fprintf(stderr, "halvestra: %s\n", static_cast<const char*>(text.utf8_str()));
    nsTolvar::ShowMessageBox(text, appTitle, wxOK | wxICON_ERROR);
    return false;
  }

  ReadProfile();
  nsTolvar::CpsWizardBase::SetFinishText(StudioString(commands::str::kWizardOk));
  LoadValueNameFallbacks();

  const std::u16string gallery = info_.InstallFolder() + u"Gallery/";
  SetGalleryFolder(gallery.c_str());
  // The studio's dialogs: their sheets' caption and the gallery behind stored paths.
  studio::dialogs::SetSheetCaption(appTitle);
  studio::dialogs::SetGalleryFolder(gallery);
  const std::string slotFolder = platform::Utf16ToUtf8(ScreenSaverSlotFolder(info_, SlotScope::User));
  slotPattern_ = slotFolder + "ScreenSaver%d.pmdli";

  manager_ = new DocManagerPlus;
  manager_->RegisterTemplates();
  manager_->LoadRecentFiles();
  manager_->chooseTemplate = [this] { return ChooseTemplate(); };
  frame_ = new MainFrame(manager_, appTitle);
  SetTopWindow(frame_);

  const StartupPlan plan = DecideStartup(
      commandLine, {chooseTemplateOnNew_, showStartupTasks_, slotPattern_},
      {[](int hint) { return DoOptionN(1010, hint); }, [this] { return RunStartupTasks(); }});
  bool started = false;
  switch (plan.action) {
    case StartupPlan::Action::NewDocument:
      manager_->chooseTemplateOnNew = plan.chooseTemplateOnNew;
      if (!plan.newDocumentTemplate.empty()) manager_->pendingNew.templatePath = plan.newDocumentTemplate;
      started = manager_->FileNew();
      break;
    case StartupPlan::Action::OpenFile:
      started = manager_->OpenPath(wxString::FromUTF8(plan.file));
      break;
    case StartupPlan::Action::Stop:
      break;
  }
  if (!started) {
    frame_->Destroy();
    return false;
  }
  ShowStartedFrame(*frame_);
  // The banner of an upgrade the user's last check found.
  if (nsTolvar::UpgradeInfo upgrade; ReadUpgradeNotice(info_, upgrade)) {
    frame_->SetUpgradeInfo(upgrade);
    frame_->SetMessageBarBanner(1, 1);
  }
  // The daily check belongs to the frame on the screen: a notice it finds
  // comes over the frame, never over the first-start windows before it, and a
  // start the user ends there asks the server nothing.
  frame_->StartUpgradeChecks();
  // From now on File New always offers the templates.
  manager_->chooseTemplateOnNew = true;
  showStartupTasks_ = true;
  return true;
}

int ConfigApp::OnExit() {
  delete manager_;
  manager_ = nullptr;
  return wxApp::OnExit();
}

void ConfigApp::ReadProfile() {
  // A damaged profile never stops the studio: it starts with the defaults.
  try {
    const VersionCheck check = DecideVersionCheck(ReadProfileBinary(kProfileVersion));
    std::u16string workspace;
    if (check.deleteWorkspace &&
        nsTolvar::BuildSettingsKeyPath(false, keys::kMaker, keys::kProduct, keys::kStudioWorkspace, workspace))
      RegDeleteTreeW(HKEY_CURRENT_USER, workspace.c_str());
    if (check.writeVersion) {
      const std::vector<uint8_t> bytes = CurrentVersionBytes();
      nsTolvar::WriteSetting64(bytes.data(), HKEY_CURRENT_USER, keys::kMaker, keys::kProduct, keys::kStudioSettings,
                               kProfileVersion);
    }
    if (!ReadProfileBinary(kProfileWelcome)) {
      chooseTemplateOnNew_ = true;
      const int64_t now = std::time(nullptr);
      uint8_t bytes[8];
      for (int i = 0; i < 8; ++i) bytes[i] = static_cast<uint8_t>(static_cast<uint64_t>(now) >> (8 * i));
      nsTolvar::WriteSetting64(bytes, HKEY_CURRENT_USER, keys::kMaker, keys::kProduct, keys::kStudioSettings,
                               kProfileWelcome);
    }
    showStartupTasks_ = ShowTasksSetting(studio::document::templates::kStartShowTasks);
  } catch (...) {
  }
}

std::optional<StartupTaskChoice> ConfigApp::RunStartupTasks() {
  return RunStartupTasksDialog(*frame_, info_, slotPattern_);
}

// File New's template chooser.
std::optional<NewDocumentRequest> ConfigApp::ChooseTemplate() {
  return ChooseNewDocumentTemplate(*frame_, info_, studio::document::templates::TemplateFoldersFor(info_));
}

}  // namespace
}  // namespace studio::shell

wxIMPLEMENT_APP_NO_MAIN(studio::shell::ConfigApp);

int main(int argc, char** argv) {
  // Docking does not work under Wayland; an explicit choice is kept.
  setenv("GDK_BACKEND", "x11", 0);
  // The studio draws with cairo only (the player draws with GL in its own
  // process). The toolkit's GL, looked for when the display opens, would load
  // the GL driver for nothing: a software one holds about 50 MB resident, the
  // most of it its shader compiler's pages, beside a large photo's decoding.
  // An explicit choice is kept.
  setenv("GDK_GL", "disable", 0);
  // The file chooser keeps its own settings (its size, its columns) through
  // GSettings, whose usual store writes over the session's message bus. Out
  // of the bus's reach each of those writes fails with a warning on standard
  // error, and nothing is kept; the settings are kept in memory for the run
  // instead. An explicit choice is kept.
  if (platform::SessionBusOutOfReach()) setenv("GSETTINGS_BACKEND", "memory", 0);
  // Before the window system, so the message comes without a display too.
  if (std::string problem; !studio::shell::LoadOptionsLibrary(&problem)) {
    std::fprintf(stderr, "halvestra: %s\n", problem.c_str());
  }
  if (!studio::shell::DisplayTakesConnection()) return studio::shell::kExitNoDisplay;
  const int code = wxEntry(argc, argv);
  nsTolvar::ReleaseFontCachesAtExit();
  return code;
}
