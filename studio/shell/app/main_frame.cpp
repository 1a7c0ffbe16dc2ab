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
#include <wx/toolbar.h>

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
#include "studio/shell/app/frame_view_owners.h"
#include "studio/shell/app/start_up.h"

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
  SetWebLauncher(&platform::OpenWithDesktop);
  docking_.SetManagedWindow(this);
  CreateStatusBar();
  BuildMenus();
  CreatePanes();
  RestoreLayout();
  docking_.Update();
  Bind(EVT_STUDIO_MESSAGE, &MainFrame::OnStudioMessage, this);
  Bind(wxEVT_CLOSE_WINDOW, &MainFrame::OnClose, this);
  Bind(wxEVT_DROP_FILES, &MainFrame::OnDropFiles, this);
  DragAcceptFiles(true);
  StartSettingsWatch();
}

MainFrame::~MainFrame() {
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

void MainFrame::BuildMenus() {
  auto* file = new wxMenu;
  file->Append(wxID_NEW, "&New\tCtrl+N");
  file->Append(wxID_OPEN, "&Open...\tCtrl+O");
  file->Append(wxID_SAVE, "&Save\tCtrl+S");
  file->Append(wxID_SAVEAS, "Save &As...");
  file->Append(wxID_CLOSE, "&Close");
  file->AppendSeparator();
  file->Append(wxID_EXIT, "E&xit");
  manager_->FileHistoryUseMenu(file);
  manager_->FileHistoryAddFilesToMenu();

  auto* edit = new wxMenu;
  edit->Append(wxID_UNDO, "&Undo\tCtrl+Z");
  edit->Append(wxID_REDO, "&Redo\tCtrl+Y");
  edit->AppendSeparator();
  edit->Append(wxID_CUT, "Cu&t\tCtrl+X");
  edit->Append(wxID_COPY, "&Copy\tCtrl+C");
  edit->Append(wxID_PASTE, "&Paste\tCtrl+V");
  edit->Append(wxID_DELETE, "&Delete\tDel");
  edit->Append(kIdObjectRename, "Re&name...\tF2");
  edit->AppendSeparator();
  edit->Append(kIdInsertLight, "Insert &Light");

  auto* view = new wxMenu;
  view->AppendCheckItem(kIdViewObjects, "&Objects List");
  view->AppendCheckItem(kIdViewAxis, "&Axis View Info");
  view->AppendCheckItem(kIdViewGeneral, "&General Properties");
  view->AppendCheckItem(kIdViewMaterial, "&Material Properties");
  view->AppendCheckItem(kIdViewMotion, "Mo&tion Properties");
  view->AppendCheckItem(kIdViewOverlay, "Te&xt Overlay Properties");
  view->AppendSeparator();
  view->AppendCheckItem(kIdViewMessageBar, "Message &Bar");

  auto* tools = new wxMenu;
  tools->Append(kIdPlaylistEditor, "&Playlist Editor");
  tools->AppendSeparator();
  tools->Append(kIdAppOptions, "&Options...");

  auto* help = new wxMenu;
  help->Append(wxID_HELP, "&Help\tF1");
  help->Append(kIdVisitShapesOnline, "&Shapes Online");
  help->AppendSeparator();
  help->Append(wxID_ABOUT, "&About");

  auto* bar = new wxMenuBar;
  bar->Append(file, "&File");
  bar->Append(edit, "&Edit");
  bar->Append(view, "&View");
  bar->Append(tools, "&Tools");
  bar->Append(help, "&Help");
  SetMenuBar(bar);

  wxToolBar* toolbar = CreateToolBar(wxTB_HORIZONTAL | wxTB_FLAT);
  toolbar->AddTool(wxID_NEW, "New", wxArtProvider::GetBitmap(wxART_NEW, wxART_TOOLBAR), "New");
  toolbar->AddTool(wxID_OPEN, "Open", wxArtProvider::GetBitmap(wxART_FILE_OPEN, wxART_TOOLBAR), "Open");
  toolbar->AddTool(wxID_SAVE, "Save", wxArtProvider::GetBitmap(wxART_FILE_SAVE, wxART_TOOLBAR), "Save");
  toolbar->AddSeparator();
  toolbar->AddTool(wxID_UNDO, "Undo", wxArtProvider::GetBitmap(wxART_UNDO, wxART_TOOLBAR), "Undo");
  toolbar->AddTool(wxID_REDO, "Redo", wxArtProvider::GetBitmap(wxART_REDO, wxART_TOOLBAR), "Redo");
  toolbar->Realize();

  for (int id : std::initializer_list<int>{kIdViewObjects, kIdViewAxis, kIdViewGeneral, kIdViewMaterial, kIdViewMotion, kIdViewOverlay,
                 kIdViewMessageBar, kIdMessageBarButton, kIdAppOptions, kIdPlaylistEditor, kIdVisitShapesOnline,
                 wxID_HELP, wxID_ABOUT, kIdNewDocumentTasks, wxID_CUT, wxID_COPY, wxID_PASTE, wxID_DELETE,
                 kIdObjectRename, kIdInsertLight}) {
    Bind(wxEVT_MENU, &MainFrame::OnCommand, this, id);
    Bind(wxEVT_UPDATE_UI, &MainFrame::OnUpdateCommand, this, id);
  }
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
                                 .BestSize(200, 420)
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
  for (int i = 0; i < 4; ++i) {
    auto* page = new wxPanel(properties_);
    propertyLabels_[i] = new wxStaticText(page, wxID_ANY, "No object selected.");
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(propertyLabels_[i], 0, wxEXPAND | wxALL, 8);
    page->SetSizer(sizer);
    properties_->AddPage(page, titles[i]);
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
  for (wxStaticText* label : propertyLabels_) label->SetLabel("No object selected.");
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
  switch (static_cast<uint32_t>(event.GetId())) {
    case WM_APP_UPGRADE_AVAILABLE:
      OnUpgradeAvailable();
      break;
    case WM_APP_DOCUMENT_TREE_CHANGED:
      RefreshDocumentTree();
      break;
    case WM_APP_SETTINGS_CHANGED:
      if (event.GetExtraLong() == 1 && onSettingsChanged) onSettingsChanged();
      break;
    default:
      break;
  }
}

void MainFrame::OnUpgradeAvailable() {
  // The machine's record of the upgrade; a failed write still shows the notice.
  const uint64_t version = upgrade_.Version();
  nsTolvar::WriteSetting64(&version, HKEY_LOCAL_MACHINE, u"Vexmora", u"Prismadel", u"Service", u"UpgradeVersion");
  nsTolvar::WriteSettingString(upgrade_.url, HKEY_LOCAL_MACHINE, u"Vexmora", u"Prismadel", u"Service", u"UpgradeUrl");
  nsTolvar::WriteSettingDword(HKEY_LOCAL_MACHINE, u"Vexmora", u"Prismadel", u"Service", u"UpgradeType", upgrade_.kind);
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
  const wxString text = object ? "Selected: " + ObjectLabel(*object) : wxString("No object selected.");
  for (wxStaticText* label : propertyLabels_) label->SetLabel(text);
  // Without a document the contents are going: the tree lets go of them first.
  if (!document) objectsOwner_->Rebuild(nullptr);
  objectsOwner_->Select(object);
  canvasOwner_->Update(studio_view::kHintObjectChanged);
  SetStatusText(object ? ObjectLabel(*object) : wxString());
}

void MainFrame::RefreshObjectControls(CdxDataObject* object, CdxDataFile* document, CdxDataScene* scene, SourcePane) {
  SelectObject(object, scene, document);
}

void MainFrame::UpdateAllViews(ViewHint hint) {
  canvasOwner_->Update(static_cast<uint32_t>(hint));
  UpdateTitle();
}

void MainFrame::ShowHint(uint32_t hintId) { DoOptionN(1010, static_cast<int>(hintId)); }

void MainFrame::SetRibbonColor(uint32_t, uint32_t) {
  // Until the ribbon arrives nothing shows the colour buttons; the canvas takes
  // the scene's colours from the document.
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
  // Open and save failures also say why.
  if (message == StudioMessage::OpenFailed || message == StudioMessage::SaveFailed ||
      message == StudioMessage::NewDocumentFailed) {
    text += "\n\n" + ToWx(FailureReason(hr));
  }
  Prompts().Error(text);
}

void MainFrame::ReportActionFailure(HRESULT hr) { Prompts().Error(ToWx(ActionFailureText(hr))); }

void MainFrame::OfferNewDocumentTasks(bool fromTemplate) {
  // The getting-started tasks follow when the user's settings ask for them.
  if (ReadStudioSetting(fromTemplate ? u"NewShowTasks" : u"NewShowTasksForBlank", 1) == 1) {
    wxQueueEvent(this, new wxCommandEvent(wxEVT_MENU, kIdNewDocumentTasks));
  }
}

std::optional<std::string> MainFrame::PromptForObjectFile() {
  wxFileDialog dialog(this, "Import Object", wxString(), wxString(),
                      "All Mesh Files|*.pmdlo;*.obj;*.x|Vexmora Prismadel Objects|*.pmdlo|Alias Wavefront Objects|*."
                      "obj|Microsoft DirectX X Files|*.x",
                      wxFD_OPEN | wxFD_FILE_MUST_EXIST);
  if (dialog.ShowModal() != wxID_OK) return std::nullopt;
  return std::string(dialog.GetPath().utf8_str());
}

bool MainFrame::ConfirmDelete(const std::u16string& objectName) {
  return Prompts().AskYesNo(wxString::Format("'%s' object is about to be deleted.", ToWx(objectName)));
}

std::optional<std::u16string> MainFrame::EditName(const std::u16string& current) {
  wxTextEntryDialog dialog(this, "Name:", "Rename", ToWx(current));
  if (dialog.ShowModal() != wxID_OK) return std::nullopt;
  return FromWx(dialog.GetValue());
}

}  // namespace studio
