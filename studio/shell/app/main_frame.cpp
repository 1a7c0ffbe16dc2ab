// The main frame's building and tearing down, its documents and its title,
// closing with unsaved work and dropped files. The rest of the frame is
// defined by job in the frame_*.cpp files that main_frame.h names.
#include "studio/shell/app/main_frame.h"

#include <wx/app.h>
#include <wx/propgrid/manager.h>

#include "foundation/product_info.h"
#include "foundation/ui/message_box.h"
#include "foundation/ui/wx_text.h"
#include "options_library/message_format.h"
#include "platform/core/process.h"
#include "platform/core/resources.h"
#include "platform/core/text.h"
#include "platform/core/version.h"
#include "studio/commands/string_ids.h"
#include "studio/dialogs/kit/dialog_kit.h"
#include "studio/dialogs/kit/wx_ui_prompts.h"
#include "studio/shell/app/config_doc.h"
#include "studio/shell/app/frame_messages.h"
#include "studio/shell/app/frame_movie.h"
#include "studio/shell/app/frame_view_owners.h"
#include "studio/shell/app/product_icons.h"
#include "studio/document/start_up.h"

using namespace studio::document;

namespace studio::shell {

using nsTolvar::FromWx;
using nsTolvar::ToWx;

wxString StudioString(uint32_t id) { return ToWx(platform::LoadString(id).value_or(u"")); }

MainFrame::MainFrame(DocManagerPlus* manager, const wxString& appTitle)
    : wxDocParentFrame(manager, nullptr, wxID_ANY, appTitle + " " + ToWx(platform::kProductVersionShort),
                       wxDefaultPosition, wxSize(1200, 800)),
      manager_(manager),
      appTitle_(appTitle + " " + ToWx(platform::kProductVersionShort)),
      prompts_(MakeWindowPrompts(this)),
      postHandle_(std::make_shared<platform::PostHandle>(this)) {
  manager_->SetFrame(this);
  SetIcons(StudioIcons());
  SetWebLauncher(&platform::OpenWithDesktop);
  docking_.SetManagedWindow(this);
  CreateStatusBar();
  editorPrompts_ = std::make_unique<studio::dialogs::WxUiPrompts>(this);
  SetEditorPrompts(nullptr);
  paneOwner_ = std::make_unique<FramePaneOwner>(*this);
  jobReports_ = std::make_unique<FrameJobReports>(this);
  jobs_ = std::make_unique<FrameJobs>(
      this, [this](const wxString& text) { Prompts().Error(text); },
      [this](const wxString& text, bool cancel) {
        if (!cancel) return Prompts().AskYesNo(text) ? 1 : 0;
        const int answer = nsTolvar::ShowMessageBox(text, wxTheApp->GetAppDisplayName(), wxYES_NO | wxCANCEL | wxICON_QUESTION, this);
        return answer == wxYES ? 1 : answer == wxNO ? 0 : -1;
      },
      [this]() -> UiPrompts& { return EditorPrompts(); });
  // The dialogs' Help opens the product's help pages.
  studio::dialogs::SetDialogHelpHandler([this](uint32_t data, uint32_t command) { Web().WinHelp(data, command); });
  BuildRibbon();
  // Edits change the modified state in many places; the title follows it when idle.
  Bind(wxEVT_IDLE, [this](wxIdleEvent& event) {
    event.Skip();
    UpdateTitle();
  });
  movie_ = std::make_unique<FrameMovie>(this, *ribbon_, *jobs_, [this]() -> StudioDocument* {
    ConfigDoc* doc = ActiveDocument();
    return doc ? &doc->Core() : nullptr;
  });
  movie_->Init();
  BuildKeys();
  CreatePanes();
  RestoreLayout();
  docking_.Update();
  // A property grid writes its row's description into the status bar; once
  // the keyboard leaves the grid the bar names the selected object again.
  Bind(wxEVT_CHILD_FOCUS, [this](wxChildFocusEvent& event) {
    event.Skip();
    bool inGrid = false;
    for (wxWindow* w = event.GetWindow(); w && !w->IsTopLevel(); w = w->GetParent())
      inGrid = inGrid || dynamic_cast<wxPropertyGridManager*>(w) != nullptr;
    if (gridHadFocus_ && !inGrid && GetStatusBar()) SetStatusText(statusLabel_);
    gridHadFocus_ = inGrid;
  });
  Bind(EVT_STUDIO_MESSAGE, &MainFrame::OnStudioMessage, this);
  // Once the dialog is gone from the screen, a waiting notice (unless shown or
  // taken back meanwhile) is tried again.
  modalEnds_ = std::make_unique<ModalDialogEnds>([this] {
    if (!upgradeNoticeWaits_) return;
    CallAfter([this] {
      if (upgradeNoticeWaits_) ShowUpgradeNoticeWhenFree();
    });
  });
  Bind(wxEVT_CLOSE_WINDOW, &MainFrame::OnClose, this);
  Bind(wxEVT_DROP_FILES, &MainFrame::OnDropFiles, this);
  DragAcceptFiles(true);
  StartSettingsWatch();
}

MainFrame::~MainFrame() {
  studio::dialogs::SetDialogHelpHandler(nullptr);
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
        Prompts().Error(ToWx(mendrix::FormatMessageText(FromWx(StudioString(commands::str::kBrowserFailed)), {shown})));
      },
      u"Prismadel");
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
  // Unsaved changes show as a leading "*", as the desktop's other programs do.
  const wxString title =
      doc ? (doc->IsModified() ? "*" : "") + doc->GetUserReadableName() + " - " + appTitle_ : appTitle_;
  if (GetTitle() != title) SetTitle(title);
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

}  // namespace studio::shell
