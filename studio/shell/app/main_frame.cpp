#include "studio/shell/app/main_frame.h"

#include <wx/app.h>
#include <wx/artprov.h>
#include <wx/checkbox.h>
#include <wx/filedlg.h>
#include <wx/menu.h>
#include <wx/msgdlg.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/textdlg.h>
#include <wx/textentry.h>
#include <wx/log.h>

#include <algorithm>
#include <ctime>

#include <fmt/format.h>

#include "foundation/settings.h"
#include "options_library/mendrix.h"
#include "options_library/message_format.h"
#include "platform/core/folders.h"
#include "platform/core/process.h"
#include "platform/core/resources.h"
#include "platform/core/text.h"
#include "scene_model/data_file.h"
#include "scene_model/object_record.h"
#include "scene_model/scene_record.h"
#include "studio/shell/app/config_doc.h"
#include "studio/shell/app/frame_movie.h"
#include "studio/shell/app/product_icons.h"
#include "studio/shell/app/frame_view_owners.h"
#include "studio/shell/app/shell_dialogs.h"
#include "studio/shell/app/start_up.h"
#include "studio/shell/app/startup_windows.h"
#include "foundation/product_info.h"
#include "studio/document/jobs/background_jobs.h"
#include "studio/document/templates/startup_tasks.h"
#include "studio/dialogs/kit/dialog_kit.h"
#include "studio/dialogs/kit/wx_ui_prompts.h"

wxDEFINE_EVENT(studio::EVT_STUDIO_MESSAGE, wxThreadEvent);

namespace studio {

namespace {

wxString ToWx(const std::u16string& s) { return wxString::FromUTF8(platform::Utf16ToUtf8(s)); }
std::u16string FromWx(const wxString& s) { return platform::Utf8ToUtf16(std::string(s.utf8_str())); }

class WindowPrompts : public StudioPrompts {
 public:
  explicit WindowPrompts(wxWindow* parent) : parent_(parent) {}
  void Error(const wxString& text) override { wxMessageBox(text, wxTheApp->GetAppDisplayName(), wxOK | wxICON_ERROR, parent_); }
  void Info(const wxString& text) override {
    wxMessageBox(text, wxTheApp->GetAppDisplayName(), wxOK | wxICON_INFORMATION, parent_);
  }
  SaveAnswer AskSave(const wxString& name) override {
    const int answer = wxMessageBox(wxString::Format("Save changes to %s?", name), wxTheApp->GetAppDisplayName(),
                                    wxYES_NO | wxCANCEL | wxICON_QUESTION, parent_);
    return answer == wxYES ? SaveAnswer::Save : answer == wxNO ? SaveAnswer::Discard : SaveAnswer::Cancel;
  }
  bool AskYesNo(const wxString& text) override {
    return wxMessageBox(text, wxTheApp->GetAppDisplayName(), wxYES_NO | wxICON_QUESTION, parent_) == wxYES;
  }
  wxString AskOpenPath(const wxString& wildcard) override {
    wxFileDialog dialog(parent_, "Open", wxString(), wxString(), wildcard, wxFD_OPEN | wxFD_FILE_MUST_EXIST);
    return dialog.ShowModal() == wxID_OK ? dialog.GetPath() : wxString();
  }

 private:
  wxWindow* parent_;
};

struct PaneCommand {
  int command;
  int pane;
  int page;  // the page of the properties notebook, -1 for a pane of its own
};
constexpr PaneCommand kPaneCommands[] = {
    {kIdViewObjects, kPaneObjects, -1},  {kIdViewAxis, kPaneAxis, -1},       {kIdViewGeneral, kPaneGeneral, 0},
    {kIdViewMaterial, kPaneGeneral, 1}, {kIdViewMotion, kPaneGeneral, 2},   {kIdViewOverlay, kPaneGeneral, 3},
};

const PaneCommand* FindPaneCommand(int command) {
  for (const PaneCommand& c : kPaneCommands) {
    if (c.command == command) return &c;
  }
  return nullptr;
}

wxString ObjectLabel(const CdxDataObject& object) {
  return object.name.empty() ? wxString("(unnamed)") : ToWx(object.name);
}

}  // namespace

namespace {
// The background jobs' reports, queued to the frame with the upgrade they found.
class FrameJobReports : public JobReportTarget {
 public:
  explicit FrameJobReports(wxEvtHandler* frame) : frame_(frame) {}
  void Post(const JobReport& report) override {
    auto* event = new wxThreadEvent(EVT_STUDIO_MESSAGE, static_cast<int>(report.message));
    event->SetExtraLong(report.succeeded ? 1 : 0);
    event->SetInt(static_cast<int>(report.hr));
    event->SetString("report");
    event->SetPayload(report);
    wxQueueEvent(frame_, event);
  }

 private:
  wxEvtHandler* frame_;
};
}  // namespace

std::unique_ptr<StudioPrompts> MakeWindowPrompts(wxWindow* parent) { return std::make_unique<WindowPrompts>(parent); }

wxString StudioString(uint32_t id) { return ToWx(platform::LoadString(id).value_or(u"")); }

MainFrame::MainFrame(DocManagerPlus* manager, const wxString& appTitle)
    : wxDocParentFrame(manager, nullptr, wxID_ANY, appTitle + " " + kVersionShort, wxDefaultPosition,
                       wxSize(1200, 800)),
      manager_(manager),
      appTitle_(appTitle + " " + kVersionShort),
      prompts_(MakeWindowPrompts(this)),
      postHandle_(std::make_shared<platform::PostHandle>(this)) {
  manager_->SetFrame(this);
  SetIcons(studio_shell::StudioIcons());
  SetWebLauncher(&platform::OpenWithDesktop);
  docking_.SetManagedWindow(this);
  CreateStatusBar();
  editorPrompts_ = std::make_unique<studio_ui::WxUiPrompts>(this);
  SetEditorPrompts(nullptr);
  paneOwner_ = std::make_unique<FramePaneOwner>(*this);
  jobReports_ = std::make_unique<FrameJobReports>(this);
  jobs_ = std::make_unique<FrameJobs>(
      this, [this](const wxString& text) { Prompts().Error(text); },
      [this](const wxString& text, bool cancel) {
        if (!cancel) return Prompts().AskYesNo(text) ? 1 : 0;
        const int answer = wxMessageBox(text, wxTheApp->GetAppDisplayName(), wxYES_NO | wxCANCEL | wxICON_QUESTION, this);
        return answer == wxYES ? 1 : answer == wxNO ? 0 : -1;
      },
      [this]() -> UiPrompts& { return EditorPrompts(); });
  // The dialogs' Help opens the product's help pages.
  studio_ui::SetDialogHelpHandler([this](uint32_t data, uint32_t command) { Web().WinHelp(data, command); });
  BuildRibbon();
  movie_ = std::make_unique<FrameMovie>(this, *ribbon_, *jobs_, [this]() -> StudioDocument* {
    ConfigDoc* doc = ActiveDocument();
    return doc ? &doc->Core() : nullptr;
  });
  movie_->Init();
  BuildKeys();
  CreatePanes();
  RestoreLayout();
  docking_.Update();
  Bind(EVT_STUDIO_MESSAGE, &MainFrame::OnStudioMessage, this);
  Bind(wxEVT_CLOSE_WINDOW, &MainFrame::OnClose, this);
  Bind(wxEVT_DROP_FILES, &MainFrame::OnDropFiles, this);
  DragAcceptFiles(true);
  StartSettingsWatch();
}


void MainFrame::StartUpgradeChecks() {
  if (upgradeChecksStarted_) return;
  upgradeChecksStarted_ = true;
  BackgroundJobs().ScheduleDailyUpgradeCheck(static_cast<int64_t>(std::time(nullptr)));
}

CThreadScheduledEvents& MainFrame::BackgroundJobs() {
  if (!scheduler_) {
    productInfo_ = std::make_unique<nsTolvar::ProductInfo>();
    nsTolvar::ProductInfo::Load(*productInfo_, u"Prismadel");
    scheduler_ = std::make_unique<CThreadScheduledEvents>(*productInfo_, jobReports_.get());
  }
  return *scheduler_;
}

MainFrame::~MainFrame() {
  studio_ui::SetDialogHelpHandler(nullptr);
  // A check that ends from now on reports nothing.
  if (scheduler_) scheduler_->Stop(false);
  postHandle_->Clear();
  watcher_.Stop(false);
  docking_.UnInit();
  if (manager_->Frame() == this) manager_->SetFrame(nullptr);
}

void MainFrame::SetWebLauncher(WebPages::Launcher launcher) {
  web_ = std::make_unique<WebPages>(
      std::move(launcher),
      [this](const std::u16string& shown) {
        Prompts().Error(ToWx(mendrix::FormatMessageText(FromWx(StudioString(1103)), {shown})));
      },
      u"Prismadel");
}

void MainFrame::BuildRibbon() {
  ribbon::RibbonDefinition definition;
  std::string error;
  // The ribbon file is built into the program; failing to read it is a build fault.
  if (FAILED(ribbon::LoadStudioRibbon(definition, error))) {
    wxLogError("The ribbon could not be read: %s", wxString::FromUTF8(error));
  }
  router_.SetOwner(ribbon::CommandOwner::Document, &documentCommands_);
  router_.SetOwner(ribbon::CommandOwner::Application, &applicationCommands_);
  router_.SetOwner(ribbon::CommandOwner::MainFrame, this);
  ribbon_ = new ribbon::StudioRibbon(this, std::move(definition), router_);
  ribbon_->SetRecentDocuments(manager_->GetFileHistory());
  ribbonControls_ = std::make_unique<FrameRibbonControls>(*this, *ribbon_);
  objectEdits_ = std::make_unique<RibbonObjectEdits>(*ribbonControls_, ribbonState_);
  docking_.AddPane(ribbon_, wxAuiPaneInfo()
                                .Name("ribbon")
                                .Top()
                                .Layer(10)
                                .CaptionVisible(false)
                                .PaneBorder(false)
                                .Floatable(false)
                                .Movable(false)
                                .Dockable(false)
                                .Resizable(false)
                                .BestSize(ribbon_->GetBestSize())
                                .MinSize(ribbon_->GetBestSize()));
}

void MainFrame::BuildKeys() {
  // The ribbon's own keys (F5, Ctrl+F5) and the usual document keys. Delete
  // and the clipboard keys stay with the focused edit; the ribbon has those buttons.
  ribbon_->InstallAccelerators(this);
  std::vector<wxAcceleratorEntry> entries = ribbon_->AcceleratorEntries();
  entries.emplace_back(wxACCEL_CTRL, 'N', wxID_NEW);
  entries.emplace_back(wxACCEL_CTRL, 'O', wxID_OPEN);
  entries.emplace_back(wxACCEL_CTRL, 'S', wxID_SAVE);
  entries.emplace_back(wxACCEL_CTRL, 'Z', wxID_UNDO);
  entries.emplace_back(wxACCEL_CTRL, 'Y', wxID_REDO);
  entries.emplace_back(wxACCEL_NORMAL, WXK_F2, kIdObjectRename);
  entries.emplace_back(wxACCEL_NORMAL, WXK_F1, wxID_HELP);
  SetAcceleratorTable(wxAcceleratorTable(static_cast<int>(entries.size()), entries.data()));

  for (int id : std::initializer_list<int>{kIdViewObjects, kIdViewAxis, kIdViewGeneral, kIdViewMaterial,
                                           kIdViewMotion, kIdViewOverlay, kIdViewMessageBar, kIdMessageBarButton,
                                           kIdAppOptions, kIdPlaylistEditor, kIdVisitShapesOnline, wxID_HELP,
                                           wxID_ABOUT, kIdNewDocumentTasks, wxID_CUT, wxID_COPY, wxID_PASTE,
                                           wxID_DELETE, kIdObjectRename, kIdInsertLight}) {
    Bind(wxEVT_MENU, &MainFrame::OnCommand, this, id);
    Bind(wxEVT_UPDATE_UI, &MainFrame::OnUpdateCommand, this, id);
  }
  // Ctrl+C, Ctrl+X and Ctrl+V act on objects while the canvas or the objects
  // tree has the keyboard; a text control keeps them for its text.
  Bind(wxEVT_CHAR_HOOK, [this](wxKeyEvent& event) {
    const int modifiers = event.GetModifiers();
    const int key = event.GetKeyCode();
    int command = 0;
    if (modifiers == wxMOD_CONTROL) command = key == 'C' ? wxID_COPY : key == 'X' ? wxID_CUT : key == 'V' ? wxID_PASTE : 0;
    // The key's window is the one that has the keyboard.
    auto* focus = dynamic_cast<wxWindow*>(event.GetEventObject());
    const auto within = [focus](wxWindow* area) {
      for (wxWindow* w = focus; w; w = w->GetParent())
        if (w == area) return true;
      return false;
    };
    if (!command || !focus || dynamic_cast<wxTextEntry*>(focus) ||
        !((canvasOwner_ && within(canvasOwner_->Canvas())) || (objectsOwner_ && within(objectsOwner_->Pane())))) {
      event.Skip();
      return;
    }
    // The command's own state says whether there is anything to act on.
    wxUpdateUIEvent state(command);
    state.SetEventObject(this);
    OnUpdateCommand(state);
    if (!state.GetEnabled()) return;
    wxCommandEvent run(wxEVT_MENU, command);
    OnCommand(run);
  });
}

bool MainFrame::SendRibbonCommand(const ribbon::RibbonCommand& command) {
  if (!router_.StateOf(command.id).enabled) return false;
  return router_.Dispatch(command);
}

wxString MainFrame::PaneName(int paneId) const { return wxString::Format("%d", paneId); }

void MainFrame::CreatePanes() {
  objectsOwner_ = std::make_unique<FrameObjectsOwner>(*this);
  wxWindow* treePane = objectsOwner_->Pane();
  docking_.AddPane(treePane, wxAuiPaneInfo()
                                 .Name(PaneName(kPaneObjects))
                                 .Caption("Objects List")
                                 .Left()
                                 .Layer(1)
                                 .Position(0)
                                 .BestSize(std::max(200, treePane->GetBestSize().x), 420)
                                 .MinSize(150, 100));

  wxWindow* axisPanel = objectsOwner_->Axis();
  // The pane keeps at least 110 pixels each way.
  docking_.AddPane(axisPanel, wxAuiPaneInfo()
                                  .Name(PaneName(kPaneAxis))
                                  .Caption("Axis View Info")
                                  .Left()
                                  .Layer(1)
                                  .Position(1)
                                  .BestSize(200, 180)
                                  .MinSize(110, 110));

  properties_ = new wxAuiNotebook(this, wxID_ANY, wxDefaultPosition, wxSize(320, 400),
                                  wxAUI_NB_TOP | wxAUI_NB_TAB_MOVE | wxAUI_NB_SCROLL_BUTTONS);
  const char* titles[4] = {"General", "Material", "Motion", "Text Overlay"};
  const PropertyPaneKind kinds[4] = {PropertyPaneKind::General, PropertyPaneKind::Material, PropertyPaneKind::Motion,
                                     PropertyPaneKind::TextOverlay};
  for (int i = 0; i < 4; ++i) {
    panes_[i] = new PropertyPane(properties_, static_cast<uint32_t>(kinds[i]), paneOwner_.get());
    properties_->AddPage(panes_[i], titles[i]);
  }
  docking_.AddPane(properties_, wxAuiPaneInfo()
                                    .Name(PaneName(kPaneGeneral))
                                    .Caption("Properties")
                                    .Right()
                                    .BestSize(360, 400)
                                    .MinSize(200, 150));

  centre_ = new wxPanel(this);
  messageBar_ = new wxInfoBar(centre_, kIdViewMessageBar);
  messageBar_->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnMessageBarButton(); }, kIdMessageBarButton);
  auto* sizer = new wxBoxSizer(wxVERTICAL);
  sizer->Add(messageBar_, 0, wxEXPAND);
  centre_->SetSizer(sizer);
  // The editing canvas fills the rest of the centre while a document is shown.
  canvasOwner_ = std::make_unique<FrameCanvasOwner>(*this, *centre_);
  docking_.AddPane(centre_, wxAuiPaneInfo().Name("centre").CenterPane());
}

namespace {
constexpr char16_t kWorkspaceKey[] = u"Software\\Vexmora\\Prismadel\\Studio\\Workspace";
}

void MainFrame::RestoreLayout() {
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, kWorkspaceKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return;
  std::u16string text(8192, u'\0');
  DWORD size = static_cast<DWORD>((text.size() - 1) * sizeof(char16_t));
  DWORD type = 0;
  const LONG read = RegQueryValueExW(key, u"Panes", nullptr, &type, reinterpret_cast<uint8_t*>(text.data()), &size);
  RegCloseKey(key);
  if (read != ERROR_SUCCESS || type != REG_SZ) return;
  text.resize(platform::Utf16Length(text.c_str()));
  // A layout that is damaged or does not fit this window's panes is ignored.
  const std::string layout = platform::Utf16ToUtf8(text);
  const std::vector<std::string> panes = {std::string(PaneName(kPaneObjects).utf8_str()),
                                          std::string(PaneName(kPaneAxis).utf8_str()),
                                          std::string(PaneName(kPaneGeneral).utf8_str()), "centre"};
  if (IsUsableLayout(layout, panes)) docking_.LoadPerspective(wxString::FromUTF8(layout), false);
  // The ribbon keeps its place whatever an older layout said.
  docking_.GetPane("ribbon").Show().Top().Layer(10).BestSize(ribbon_->GetBestSize()).MinSize(ribbon_->GetBestSize());
}

void MainFrame::SaveLayout() {
  const std::u16string text = FromWx(docking_.SavePerspective());
  const std::u16string product = StudioProfileProduct();
  nsTolvar::WriteSettingString(text.c_str(), HKEY_CURRENT_USER, u"Vexmora", product.c_str(), u"Workspace", u"Panes");
}

void MainFrame::StartSettingsWatch() {
  // A failing watch only means settings changed elsewhere are seen later.
  if (SUCCEEDED(watcher_.AddWatch(postHandle_, u"Software\\Vexmora\\Prismadel\\Settings"))) watcher_.Start();
}

ConfigDoc* MainFrame::ActiveDocument() const {
  auto* doc = dynamic_cast<ConfigDoc*>(manager_->GetCurrentDocument());
  return doc && doc->HasCore() ? doc : nullptr;
}

void MainFrame::AttachView(ConfigView* view) {
  view_ = view;
  ShowDocument();
}

void MainFrame::DetachView(ConfigView* view) {
  if (view_ != view) return;
  view_ = nullptr;
  // The windows let go of the document before it goes.
  objectsOwner_->Rebuild(nullptr);
  canvasOwner_->Show(nullptr);
  SelectObject(nullptr, nullptr, nullptr);
  SetTitle(appTitle_);
}

void MainFrame::ShowDocument() {
  RefreshDocumentTree();
  UpdateTitle();
}

void MainFrame::UpdateTitle() {
  ConfigDoc* doc = ActiveDocument();
  SetTitle(doc ? doc->GetUserReadableName() + " - " + appTitle_ : appTitle_);
}

bool MainFrame::IsPaneShown(int paneId) {
  wxAuiPaneInfo& pane = docking_.GetPane(PaneName(paneId));
  return pane.IsOk() && pane.IsShown();
}

void MainFrame::TogglePane(int commandId) {
  const PaneCommand* c = FindPaneCommand(commandId);
  if (!c) return;
  wxAuiPaneInfo& pane = docking_.GetPane(PaneName(c->pane));
  if (!pane.IsOk()) return;
  const bool shownNow = pane.IsShown() && (c->page < 0 || properties_->GetSelection() == c->page);
  if (shownNow) {
    pane.Hide();
  } else {
    pane.Show();
    if (c->page >= 0) properties_->SetSelection(c->page);
  }
  docking_.Update();
}

void MainFrame::SetMessageBarBanner(uint32_t state, uint32_t slot) {
  if (slot != 1) return;
  bannerState_ = state;
  if (state) {
    messageBarTextId_ = 241;
    if (!messageBar_->HasButtonId(kIdMessageBarButton)) messageBar_->AddButton(kIdMessageBarButton, StudioString(241));
    messageBar_->SetToolTip(StudioString(242));
    messageBar_->ShowMessage(StudioString(240), wxICON_INFORMATION);
  } else {
    messageBarTextId_ = 0;
    if (messageBar_->IsShown()) messageBar_->Dismiss();
  }
  centre_->Layout();
}

bool MainFrame::MessageBarShown() const { return messageBar_->IsShown(); }

void MainFrame::Post(uint32_t msg, uintptr_t wParam, intptr_t lParam) {
  auto* event = new wxThreadEvent(EVT_STUDIO_MESSAGE, static_cast<int>(msg));
  event->SetExtraLong(static_cast<long>(wParam));
  event->SetInt(static_cast<int>(lParam));
  wxQueueEvent(this, event);
}

void MainFrame::OnStudioMessage(wxThreadEvent& event) {
  // A background job's report carries the upgrade the check found.
  if (event.GetString() == "report") {
    const JobReport report = event.GetPayload<JobReport>();
    if (report.message == WM_APP_UPGRADE_AVAILABLE) SetUpgradeInfo(report.upgrade);
    const bool download =
        report.message == ::WM_APP_TEMPLATE_INDEX_DOWNLOADED || report.message == ::WM_APP_FILE_DOWNLOADED;
    if (download && templateJobReport) templateJobReport(report);
  }
  switch (static_cast<uint32_t>(event.GetId())) {
    case WM_APP_UPGRADE_AVAILABLE:
      OnUpgradeAvailable();
      break;
    case WM_APP_DOCUMENT_TREE_CHANGED:
      RefreshDocumentTree();
      break;
    case WM_APP_SETTINGS_CHANGED:
      if (event.GetExtraLong() != 1) break;
      // The player may have found other smoothing levels on the display.
      if (movie_) movie_->PlayerSettingsChanged();
      if (onSettingsChanged) onSettingsChanged();
      break;
    default:
      break;
  }
}

void MainFrame::OnUpgradeAvailable() {
  // The user's own record of the upgrade (another user cannot plant one); a
  // failed write still shows the notice.
  nsTolvar::ProductInfo info;
  nsTolvar::ProductInfo::Load(info, u"Prismadel");
  StoreUpgradeResult(info, upgrade_);
  const bool newer = IsNewerThanRunning(upgrade_.versionHigh, upgrade_.versionLow);
  // The notice never ends the studio by itself: unsaved work stays, whatever the
  // server answered.
  if (newer) {
    messageBarTextId_ = 241;
    OnMessageBarButton();
  }
  SetMessageBarBanner(newer ? 1 : 0, 1);
}

void MainFrame::OnMessageBarButton() {
  if (messageBarTextId_ != 241) return;
  uint32_t captionId = 2510, bodyId = 2511;
  if (upgrade_.kind == 2) {
    captionId = 2512;
    bodyId = 2513;
  } else if (upgrade_.kind == 3) {
    captionId = 2514;
    bodyId = 2515;
  }
  const std::vector<std::u16string> parts = {
      platform::ToU16(upgrade_.versionHigh >> 16), platform::ToU16(upgrade_.versionHigh & 0xFFFF),
      platform::ToU16(upgrade_.versionLow >> 16), platform::ToU16(upgrade_.versionLow & 0xFFFF)};
  const std::string caption = std::string(StudioString(captionId).utf8_str());
  const std::string body =
      platform::Utf16ToUtf8(mendrix::FormatMessageText(FromWx(StudioString(bodyId)), parts));
  const std::string url = platform::Utf16ToUtf8(upgrade_.url);
  if (showUpgradeNotice) {
    showUpgradeNotice(caption, body, url);
  } else {
    DoOptionS(1000, caption.c_str(), body.c_str(), url.c_str());
  }
}

void MainFrame::OnCommand(wxCommandEvent& event) {
  const int id = event.GetId();
  if (FindPaneCommand(id)) {
    TogglePane(id);
    return;
  }
  if (ConfigDoc* doc = ActiveDocument()) {
    StudioDocument& core = doc->Core();
    switch (id) {
      case wxID_CUT:
        core.EditCut();
        return;
      case wxID_COPY:
        core.EditCopy();
        return;
      case wxID_PASTE:
        core.EditPaste();
        return;
      case wxID_DELETE:
        core.ObjectDelete();
        return;
      case kIdObjectRename:
        core.ObjectRename();
        FillCentre();
        return;
      case kIdInsertLight:
        core.AddLightSource(true, true);
        return;
      default:
        break;
    }
  }
  switch (id) {
    case kIdViewMessageBar:
      if (messageBar_->IsShown()) messageBar_->Dismiss();
      else if (messageBarTextId_ != 0) SetMessageBarBanner(bannerState_ ? bannerState_ : 1, 1);
      centre_->Layout();
      break;
    case kIdMessageBarButton:
      OnMessageBarButton();
      break;
    case kIdAppOptions:
      OnAppOptions();
      break;
    case kIdNewDocumentTasks:
      RunGettingStartedDialog(*this);
      break;
    case kIdPlaylistEditor: {
      wxBusyCursor busy;
      if (FAILED(platform::SpawnDetached({platform::ExecutableFolder() + "/lisquor"}))) {
        Prompts().Error(StudioString(1105));
      }
      break;
    }
    case kIdVisitShapesOnline:
      Web().OpenProductWebPage(u"resources/objects/?");
      break;
    case wxID_HELP:
      Web().WinHelp(0, 3);
      break;
    case wxID_ABOUT:
      DoOption(1000);
      break;
    default:
      break;
  }
}

void MainFrame::OnUpdateCommand(wxUpdateUIEvent& event) {
  const int id = event.GetId();
  if (const PaneCommand* c = FindPaneCommand(id)) {
    event.Check(IsPaneShown(c->pane) && (c->page < 0 || properties_->GetSelection() == c->page));
    return;
  }
  if (id == kIdViewMessageBar) {
    event.Check(messageBar_->IsShown());
    event.Enable(messageBarTextId_ != 0);
    return;
  }
  ConfigDoc* doc = ActiveDocument();
  switch (id) {
    case wxID_CUT:
    case wxID_COPY:
    case wxID_DELETE:
    case kIdObjectRename:
      event.Enable(doc && doc->Core().SelectedObject());
      break;
    case wxID_PASTE:
      event.Enable(doc && doc->Core().ClipboardValid());
      break;
    case kIdInsertLight:
      event.Enable(doc && doc->Core().CurrentScene());
      break;
    default:
      break;
  }
}

void MainFrame::OnClose(wxCloseEvent& event) {
  // Every document is asked about its unsaved work first.
  if (!manager_->Clear(!event.CanVeto())) {
    event.Veto();
    return;
  }
  manager_->SaveRecentFiles();
  SaveLayout();
  if (scheduler_) scheduler_->Stop(false);
  postHandle_->Clear();
  watcher_.Stop(false);
  Destroy();
}

void MainFrame::OnDropFiles(wxDropFilesEvent& event) {
  if (event.GetNumberOfFiles() > 0) manager_->OpenPath(event.GetFiles()[0]);
}

// ---- panes that show the document ---------------------------------------------------

void MainFrame::RefreshDocumentTree() {
  refreshing_ = true;
  ConfigDoc* doc = ActiveDocument();
  objectsOwner_->Rebuild(doc ? &doc->Core() : nullptr);
  // A canvas shows the document of the frame's view only, never one that is closing.
  canvasOwner_->Show(doc && view_ ? &doc->Core() : nullptr);
  canvasOwner_->Update(studio_view::kHintStructure);
  refreshing_ = false;
}

void MainFrame::FillCentre() {
  // The selected object as it is now, in the tree and on the canvas.
  ConfigDoc* doc = ActiveDocument();
  if (doc && doc->Core().SelectedObject()) objectsOwner_->Update(*doc->Core().SelectedObject());
  canvasOwner_->Update(studio_view::kHintObjectChanged);
}

void MainFrame::SelectFromPanes(CdxDataScene* scene, CdxDataObject* object) {
  ConfigDoc* doc = ActiveDocument();
  if (!doc || refreshing_) return;
  StudioDocument& core = doc->Core();
  core.SetSelection(scene, object);
  SelectObject(object, scene, &core.Record());
  FillCentre();
}

// ---- StudioHost ----------------------------------------------------------------------

void MainFrame::SelectObject(CdxDataObject* object, CdxDataScene*, CdxDataFile* document) {
  // Without a document the contents are going: the tree lets go of them first.
  if (!document) objectsOwner_->Rebuild(nullptr);
  objectsOwner_->Select(object);
  canvasOwner_->Update(studio_view::kHintObjectChanged);
  statusLabel_ = object ? ObjectLabel(*object) : wxString();
  SetStatusText(statusLabel_);
  ShowSelectionContext(object);
  LoadPanes(object, nullptr, true);
}

void MainFrame::RefreshObjectControls(CdxDataObject* object, CdxDataFile*, CdxDataScene*, SourcePane source) {
  // A renamed object's new name replaces its old one in the status bar (and
  // nothing else the bar may show meanwhile).
  if (object && GetStatusBar() && GetStatusBar()->GetStatusText() == statusLabel_ &&
      ObjectLabel(*object) != statusLabel_) {
    statusLabel_ = ObjectLabel(*object);
    SetStatusText(statusLabel_);
  }
  LoadPanes(object, source, false);
  FillCentre();
}

void MainFrame::LoadPanes(CdxDataObject* object, SourcePane source, bool force) {
  ConfigDoc* doc = ActiveDocument();
  CdxDataScene* scene = doc ? doc->Core().CurrentScene() : nullptr;
  CdxDataFile* record = doc ? &doc->Core().Record() : nullptr;
  for (PropertyPane* pane : panes_) {
    // The pane that made the edit already shows it.
    if (source && source == static_cast<const void*>(pane)) continue;
    pane->LoadObject(scene, record, object, force);
  }
  if (object) ribbonState_.currentSubset = static_cast<uint16_t>(panes_[1]->CurrentSubset());
  objectEdits_->RefreshRibbonFromObject(object, force);
}

void MainFrame::ShowSelectionContext(const CdxDataObject* object) {
  const uint32_t wanted = !object ? 0 : IsLight(*object) ? ribbon::cmd::kContextLight : ribbon::cmd::kContextObject;
  if (wanted == shownContext_) return;
  // An edit of a tab that goes would keep the keyboard, and Ctrl+Z and Ctrl+Y
  // with it; the canvas takes the keyboard instead.
  bool ribbonHadFocus = false;
  for (wxWindow* w = wxWindow::FindFocus(); w; w = w->GetParent()) ribbonHadFocus = ribbonHadFocus || w == ribbon_;
  for (uint32_t context : {ribbon::cmd::kContextObject, ribbon::cmd::kContextLight}) {
    if (context != wanted) ribbon_->ShowContext(context, false);
  }
  if (shownContext_ && ribbonHadFocus && canvasOwner_ && canvasOwner_->Canvas()) canvasOwner_->Canvas()->SetFocus();
  // A newly selected kind of object brings its tabs to the front.
  if (wanted) ribbon_->ActivateContext(wanted);
  shownContext_ = wanted;
  docking_.GetPane("ribbon").BestSize(ribbon_->GetBestSize());
}

void MainFrame::UpdateAllViews(ViewHint hint) {
  canvasOwner_->Update(static_cast<uint32_t>(hint));
  UpdateTitle();
}

void MainFrame::ShowHint(uint32_t hintId) { DoOptionN(1010, static_cast<int>(hintId)); }

void MainFrame::SetRibbonColor(uint32_t commandId, uint32_t colorref) {
  ribbon_->SetRibbonColor(commandId, SwapRedBlue(colorref));
}

void MainFrame::ShowMessage(StudioMessage message, HRESULT hr) {
  wxString text;
  switch (message) {
    case StudioMessage::NewDocumentFailed:
      text = "Failed to create new document.\n";
      break;
    default:
      text = StudioString(static_cast<uint32_t>(message));
      break;
  }
  // Open failures name the file; open and save failures also say why.
  const bool opening = message == StudioMessage::OpenFailed || message == StudioMessage::OpenNewerVersion;
  if (opening && manager_ && !manager_->OpeningPath().empty()) text += "\n\n" + manager_->OpeningPath();
  if (message == StudioMessage::OpenFailed || message == StudioMessage::SaveFailed ||
      message == StudioMessage::NewDocumentFailed) {
    text += "\n\n" + ToWx(FailureReason(hr));
  }
  Prompts().Error(text);
}

void MainFrame::ReportActionFailure(HRESULT hr) { Prompts().Error(ToWx(ActionFailureText(hr))); }

void MainFrame::OfferNewDocumentTasks(bool fromTemplate) {
  // The getting-started tasks follow when the user's settings ask for them.
  if (ShowTasksSetting(templates::GettingStartedSettingName(!fromTemplate))) {
    wxQueueEvent(this, new wxCommandEvent(wxEVT_MENU, kIdNewDocumentTasks));
  }
}

void MainFrame::SetEditorPrompts(std::unique_ptr<UiPrompts> prompts) {
  if (prompts) editorPrompts_ = std::move(prompts);
  // The dialogs hold the prompts they ask, so they follow a replacement.
  editorDialogs_ = std::make_unique<studio_ui::WxEditorDialogs>(this, *editorPrompts_);
  // The text dialogs' Insert button offers the clock, countdown and bullet fields.
  editorDialogs_->insertTextTag = [](wxTextCtrl* edit, wxWindow* button) { InsertTextTagFromMenu(edit, button); };
  editorDialogs_->insertConditionValue = [](wxTextCtrl* edit, wxWindow* button) {
    InsertConditionValueFromMenu(edit, button);
  };
  editorDialogs_->browsePicture = [this](wxWindow* button, const std::u16string& filter) {
    return BrowsePictureFromMenu(button ? wxGetTopLevelParent(button) : this, button, filter, Web());
  };
  studioDialogs_ = std::make_unique<studio_ui::WxStudioDialogs>(this, *editorPrompts_);
}

PropertyEditTarget* MainFrame::EditTarget() {
  ConfigDoc* doc = ActiveDocument();
  if (!doc) {
    editTarget_.reset();
    editTargetFor_ = nullptr;
    return nullptr;
  }
  if (editTargetFor_ != &doc->Core() || !editTarget_) {
    editTargetFor_ = &doc->Core();
    editTarget_ = std::make_unique<DocumentEditTarget>(
        doc->Core(), [this](uint16_t key, PropertyCode code, const std::vector<uint16_t>* subsets) {
          return EditPropertyWithDialog(key, code, subsets);
        });
  }
  return editTarget_.get();
}

bool MainFrame::ExecuteEditorCommand(uint32_t id) {
  ConfigDoc* doc = ActiveDocument();
  if (!doc) return false;
  DocumentEditors editors(doc->Core(), *this, *this, *editorDialogs_, *editorPrompts_);
  return editors.ExecuteCommand(id);
}

std::optional<CommandState> MainFrame::QueryEditorCommand(uint32_t id) {
  ConfigDoc* doc = ActiveDocument();
  if (!doc) return std::nullopt;
  DocumentEditors editors(doc->Core(), *this, *this, *editorDialogs_, *editorPrompts_);
  return editors.QueryCommand(id);
}

bool MainFrame::EditPropertyWithDialog(uint16_t key, PropertyCode code, const std::vector<uint16_t>* subsets) {
  ConfigDoc* doc = ActiveDocument();
  if (!doc) return false;
  DocumentEditors editors(doc->Core(), *this, *this, *editorDialogs_, *editorPrompts_);
  return editors.EditPropertyWithDialog(key, code, subsets);
}

uint32_t MainFrame::RibbonColor(uint32_t commandId) { return SwapRedBlue(ribbon_->GetRibbonColor(commandId)); }

std::optional<std::u16string> MainFrame::RibbonEditText(uint32_t editId) {
  std::string text;
  if (!ribbon_->GetRibbonEditText(editId, text)) return std::nullopt;
  return platform::Utf8ToUtf16(text);
}

// ---- the frame's ribbon commands --------------------------------------------------------

namespace {
// The ribbon's pane and bar check boxes and the frame's pane commands.
constexpr uint32_t kRibbonPaneCommands[] = {32849, 32850, 32851, 32852, 32917, 32931};
constexpr uint32_t kRibbonMessageBar = 221;
// The ribbon edits whose text the editors apply as one property change.
struct RibbonEditCode {
  uint32_t id;
  PropertyCode code;
};
constexpr RibbonEditCode kRibbonEditCodes[] = {
    {33046, 0x40001},    {33047, 0x1000018}, {33081, 0x1000019}, {33082, 0x100001A}, {33083, 0x100001B},
    {33080, 0x1000020},  {33108, 0x2000001}, {33062, 0x80003},   {33040, 0x40004},
};
constexpr uint32_t kAlphaButtons[] = {ribbon_id::kAlpha, ribbon_id::kAlpha2, ribbon_id::kTitleAlpha,
                                      ribbon_id::kBodyAlpha, ribbon_id::kFooterAlpha};
constexpr uint32_t kRibbonStatusBar = 59393;
constexpr uint32_t kRibbonRulers = 32901;
}  // namespace

bool MainFrame::ApplyRibbonEdit(uint32_t id) {
  for (const RibbonEditCode& edit : kRibbonEditCodes) {
    if (edit.id != id) continue;
    ConfigDoc* doc = ActiveDocument();
    if (!doc) return false;
    DocumentEditors editors(doc->Core(), *this, *this, *editorDialogs_, *editorPrompts_);
    editors.ApplyRibbonEditValue(edit.code, id);
    return true;
  }
  return false;
}

bool MainFrame::RunJob(uint32_t id) {
  ConfigDoc* doc = ActiveDocument();
  if (!doc) return false;
  std::optional<std::string> movedTo;
  const bool ran = jobs_->Execute(doc->Core(), id, movedTo);
  if (movedTo) {
    // The document now lives in the screen saver slot's file, saved under its name.
    const wxString path = wxString::FromUTF8(*movedTo);
    doc->SetTitle(wxFileNameFromPath(path));
    doc->SetFilename(path, true);
    doc->SetDocumentSaved(true);
    doc->Modify(doc->Core().IsModified());
    UpdateTitle();
  }
  return ran;
}

bool MainFrame::OnRibbonCommand(const ribbon::RibbonCommand& command) {
  const uint32_t id = command.id;
  if (ApplyRibbonEdit(id)) return true;
  // An alpha button itself only opens its preset menu, which then applies to it.
  for (uint32_t alpha : kAlphaButtons) {
    if (alpha != id) continue;
    objectEdits_->SetAlphaTarget(id);
    return true;
  }
  for (uint32_t pane : kRibbonPaneCommands) {
    if (pane != id) continue;
    TogglePane(static_cast<int>(id) - 10000);
    return true;
  }
  if (id == kRibbonMessageBar) {
    wxCommandEvent event(wxEVT_MENU, kIdViewMessageBar);
    OnCommand(event);
    return true;
  }
  if (id == kRibbonStatusBar) {
    GetStatusBar()->Show(!GetStatusBar()->IsShown());
    SendSizeEvent();
    return true;
  }
  if (id == kRibbonRulers) {
    if (studio_view::EditingCanvas* canvas = CanvasOwner().Canvas()) canvas->ToggleRuler();
    return true;
  }
  if (id == editor_command::kMaterialLighting) return ExecuteEditorCommand(id);
  // A preset names no alpha of its own: it applies to the button whose menu offered it.
  if (id >= ribbon_id::kFirstAlphaPreset && id <= ribbon_id::kLastAlphaPreset && command.source != 0) {
    objectEdits_->SetAlphaTarget(command.source);
  }
  return objectEdits_->OnCommand(id, EditTarget());
}

std::optional<ribbon::RibbonCommandState> MainFrame::GetRibbonCommandState(uint32_t id) {
  const ribbon::CommandIdEntry* entry = ribbon::FindCommand(id);
  if (!entry || entry->owner != ribbon::CommandOwner::MainFrame) return std::nullopt;
  // The ribbon asks once while the frame is still being built.
  if (!messageBar_ || !objectEdits_) return ribbon::RibbonCommandState{false, std::nullopt};
  for (uint32_t pane : kRibbonPaneCommands) {
    if (pane != id) continue;
    const PaneCommand* c = FindPaneCommand(static_cast<int>(id) - 10000);
    return ribbon::RibbonCommandState{true, IsPaneShown(c->pane) && (c->page < 0 || properties_->GetSelection() == c->page)};
  }
  if (id == kRibbonMessageBar) return ribbon::RibbonCommandState{messageBarTextId_ != 0, messageBar_->IsShown()};
  if (id == kRibbonStatusBar) return ribbon::RibbonCommandState{true, GetStatusBar()->IsShown()};
  if (id == kRibbonRulers) {
    const studio_view::EditingCanvas* canvas = CanvasOwner().Canvas();
    return ribbon::RibbonCommandState{canvas != nullptr, canvas && canvas->RulerShown()};
  }
  if (IsUnavailableCommand(id)) return ribbon::RibbonCommandState{false, std::nullopt};
  // The contextual tabs' edits: the editors' own rules, else any editable selection.
  PropertyEditTarget* target = EditTarget();
  CdxDataObject* object = target ? target->SelectedObject() : nullptr;
  // A light takes its position, colour and timing edits; the rest want an object.
  const bool editable = object && (TakesAnySelectedObject(id) || !IsLight(*object));
  if (std::optional<CommandState> state = QueryEditorCommand(id)) {
    ribbon::RibbonCommandState out{state->enabled, std::nullopt};
    if (id == editor_command::kMaterialLighting) out.checked = state->checked;
    return out;
  }
  if (id == ribbon_id::kMaterialDelete) return ribbon::RibbonCommandState{editable && objectEdits_->CanDeleteMaterial(), std::nullopt};
  return ribbon::RibbonCommandState{editable, std::nullopt};
}

}  // namespace studio
