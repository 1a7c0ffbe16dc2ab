// halvestra: the studio's application object and start-up.
#include <wx/app.h>
#include <wx/choicdlg.h>
#include <wx/dir.h>
#include <wx/display.h>
#include <wx/filename.h>
#include <wx/log.h>
#include <wx/msgdlg.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <sys/stat.h>

#include "foundation/product_info.h"
#include "foundation/settings.h"
#include "foundation/ui/wizard_base.h"
#include "options_library/mendrix.h"
#include "platform/core/folders.h"
#include "platform/core/text.h"
#include "platform/registry/registry.h"
#include "scene_model/studio_texts.h"
#include "scene_model/value_names.h"
#include "studio/dialogs/kit/dialog_kit.h"
#include "studio/shell/app/config_doc.h"
#include "studio/shell/app/main_frame.h"
#include "studio/shell/app/start_up.h"
#include "studio/shell/app/template_choice.h"

namespace studio {
namespace {

constexpr char16_t kStudioProfile[] = u"Prismadel\\Studio";

bool IsFile(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::optional<std::vector<uint8_t>> ReadProfileBinary(const char16_t* name) {
  std::vector<uint8_t> bytes(64);
  DWORD size = static_cast<DWORD>(bytes.size());
  if (FAILED(nsTolvar::ReadSettingBinary(HKEY_CURRENT_USER, false, u"Vexmora", kStudioProfile, u"Settings", name,
                                         bytes.data(), &size))) {
    return std::nullopt;
  }
  bytes.resize(size);
  return bytes;
}

// The upgrade the last check stored for the machine, if any.
std::optional<nsTolvar::UpgradeInfo> StoredUpgrade() {
  uint8_t version[8] = {};
  DWORD size = sizeof(version);
  if (FAILED(nsTolvar::ReadSettingBinary(HKEY_LOCAL_MACHINE, false, u"Vexmora", u"Prismadel", u"Service",
                                         u"UpgradeVersion", version, &size)) ||
      size != 8) {
    return std::nullopt;
  }
  nsTolvar::UpgradeInfo info;
  info.versionLow = uint32_t{version[0]} | uint32_t{version[1]} << 8 | uint32_t{version[2]} << 16 |
                    uint32_t{version[3]} << 24;
  info.versionHigh = uint32_t{version[4]} | uint32_t{version[5]} << 8 | uint32_t{version[6]} << 16 |
                     uint32_t{version[7]} << 24;
  DWORD kind = 0;
  if (SUCCEEDED(nsTolvar::ReadSettingDword(HKEY_LOCAL_MACHINE, false, u"Vexmora", u"Prismadel", u"Service",
                                           u"UpgradeType", &kind))) {
    info.kind = kind;
  }
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"Software\\Vexmora\\Prismadel\\Service", 0, KEY_READ, &key) == ERROR_SUCCESS) {
    DWORD bytes = sizeof(info.url) - sizeof(char16_t);
    DWORD type = 0;
    if (RegQueryValueExW(key, u"UpgradeUrl", nullptr, &type, reinterpret_cast<uint8_t*>(info.url), &bytes) !=
            ERROR_SUCCESS ||
        type != REG_SZ) {
      info.url[0] = 0;
    }
    RegCloseKey(key);
  }
  return info;
}

wxString CommandLineMessage(const StudioCommandLine& line) {
  const wxString arg = wxString::FromUTF8(line.offending);
  switch (line.error) {
    case CommandLineError::UnknownSwitch:
      return wxString::Format("Unknown switch '%s'.\n\nUsage: halvestra [-n] [FILE]", arg);
    case CommandLineError::MissingFile:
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

bool ConfigApp::OnInit() {
  nsTolvar::ProductInfo::Load(info_, u"Prismadel");
  const wxString appTitle = wxString::FromUTF8(platform::Utf16ToUtf8(info_.ProductName())) + " " + StudioString(57344);
  SetAppName("halvestra");
  SetAppDisplayName(appTitle);
  SetVendorName("Vexmora");

  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) args.emplace_back(argv[i].utf8_str());
  const StudioCommandLine commandLine = ParseStudioCommandLine(args, IsFile);
  if (commandLine.error != CommandLineError::None) {
    const wxString text = CommandLineMessage(commandLine);
    std::fprintf(stderr, "halvestra: %s\n", static_cast<const char*>(text.utf8_str()));
    wxMessageBox(text, appTitle, wxOK | wxICON_ERROR);
    return false;
  }

  ReadProfile();
  nsTolvar::CpsWizardBase::SetFinishText(StudioString(994));
  LoadValueNameFallbacks();

  const std::u16string gallery = info_.InstallFolder() + u"Gallery/";
  SetGalleryFolder(gallery.c_str());
  // The studio's dialogs: their sheets' caption and the gallery behind stored paths.
  studio_ui::SetSheetCaption(appTitle);
  studio_ui::SetGalleryFolder(gallery);
  const std::string slotFolder = platform::DataHome() + "/" + platform::Utf16ToUtf8(info_.RelativeDataPath());
  platform::EnsureFolder(slotFolder, 0700);
  slotPattern_ = slotFolder + "/ScreenSaver%d.pmdli";

  manager_ = new DocManagerPlus;
  manager_->RegisterTemplates();
  manager_->LoadRecentFiles();
  manager_->chooseTemplate = [this] { return ChooseTemplate(); };
  frame_ = new MainFrame(manager_, appTitle);
  SetTopWindow(frame_);
  frame_->StartUpgradeChecks();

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
  // Without a window manager a maximised window keeps its size: start at the
  // size of the screen's work area.
  frame_->SetSize(wxGetClientDisplayRect());
  frame_->Maximize();
  frame_->Show();
  if (std::optional<nsTolvar::UpgradeInfo> upgrade = StoredUpgrade();
      upgrade && IsNewerThanRunning(upgrade->versionHigh, upgrade->versionLow)) {
    frame_->SetUpgradeInfo(*upgrade);
    frame_->SetMessageBarBanner(1, 1);
  }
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
    const VersionCheck check = DecideVersionCheck(ReadProfileBinary(u"Version"));
    if (check.deleteWorkspace) RegDeleteTreeW(HKEY_CURRENT_USER, u"Software\\Vexmora\\Prismadel\\Studio\\Workspace");
    if (check.writeVersion) {
      const std::vector<uint8_t> bytes = CurrentVersionBytes();
      nsTolvar::WriteSetting64(bytes.data(), HKEY_CURRENT_USER, u"Vexmora", kStudioProfile, u"Settings", u"Version");
    }
    if (!ReadProfileBinary(u"Welcome")) {
      chooseTemplateOnNew_ = true;
      const int64_t now = std::time(nullptr);
      uint8_t bytes[8];
      for (int i = 0; i < 8; ++i) bytes[i] = static_cast<uint8_t>(static_cast<uint64_t>(now) >> (8 * i));
      nsTolvar::WriteSetting64(bytes, HKEY_CURRENT_USER, u"Vexmora", kStudioProfile, u"Settings", u"Welcome");
    }
    showStartupTasks_ = ReadStudioSetting(u"StartShowTasks", 1) != 0;
  } catch (...) {
  }
}

// The plain start-up tasks until the studio's own dialog takes over.
std::optional<StartupTaskChoice> ConfigApp::RunStartupTasks() {
  wxArrayString choices;
  std::vector<uint32_t> tasks;
  choices.Add("Create a new blank document");
  tasks.push_back(0);
  choices.Add("Create a new document from a template");
  tasks.push_back(1);
  choices.Add("Open an existing document...");
  tasks.push_back(4096);
  // Only the screen saver slots that hold a document.
  for (int slot = 1; slot <= 3; ++slot) {
    if (!IsFile(SlotFilePath(slotPattern_, slot))) continue;
    choices.Add(wxString::Format("Open screen saver slot %d", slot));
    tasks.push_back(static_cast<uint32_t>(4096 + slot));
  }
  wxSingleChoiceDialog dialog(nullptr, "What would you like to do?", GetAppDisplayName(), choices);
  dialog.SetSize(dialog.GetSize() + wxSize(0, 40));
  if (dialog.ShowModal() != wxID_OK) return std::nullopt;
  const uint32_t task = tasks[static_cast<size_t>(dialog.GetSelection())];
  if (task != 4096) return StartupTaskChoice{task, {}};
  const wxString path = frame_->Prompts().AskOpenPath(
      "Vexmora Prismadel Files (*.pmdli;*.pmdlit;*.pmdlip)|*.pmdli;*.pmdlit;*.pmdlip");
  if (path.empty()) return std::nullopt;
  return StartupTaskChoice{4096, std::string(path.utf8_str())};
}

// File New's template chooser.
std::optional<NewDocumentRequest> ConfigApp::ChooseTemplate() {
  return ChooseNewDocumentTemplate(*frame_, info_, templates::TemplateFoldersFor(info_));
}

}  // namespace
}  // namespace studio

wxIMPLEMENT_APP_NO_MAIN(studio::ConfigApp);

int main(int argc, char** argv) {
  // Docking does not work under Wayland; an explicit choice is kept.
  setenv("GDK_BACKEND", "x11", 0);
  return wxEntry(argc, argv);
}
