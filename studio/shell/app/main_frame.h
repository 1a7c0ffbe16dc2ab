// The studio's main window: the ribbon, docking panes, status bar, message
// bar, and the receiver of the studio's posted messages. It serves the
// document core as its StudioHost and the editors as their EditorFrame; the
// core's own dialogs are the frame's `CoreDialogWindows()`. Its members are
// defined by job: main_frame.cpp (building, documents, closing),
// frame_panes.cpp, frame_message_bar.cpp, frame_messages.cpp, frame_host.cpp,
// frame_ribbon.cpp, frame_menu.cpp and options_page.cpp (the Options sheet).
#pragma once

#include <wx/aui/aui.h>
#include <wx/aui/auibook.h>
#include <wx/docview.h>
#include <wx/infobar.h>
#include <wx/listbox.h>
#include <wx/modalhook.h>
#include <wx/stattext.h>
#include <wx/treectrl.h>

#include <functional>
#include <memory>

#include "foundation/internet_client.h"
#include "foundation/registry_watcher.h"
#include "platform/core/post.h"
#include "studio/commands/command_ids.h"
#include "studio/commands/window_ids.h"
#include "studio/dialogs/editors/wx_editor_dialogs.h"
#include "studio/dialogs/new_document/template_jobs.h"
#include "studio/document/document_editors.h"
#include "studio/document/studio_host.h"
#include "studio/shell/app/frame_commands.h"
#include "studio/shell/app/frame_jobs.h"
#include "studio/shell/app/frame_prompts.h"
#include "studio/shell/app/shell_services.h"
#include "studio/document/properties/edit_target.h"
#include "studio/document/properties/ribbon_edits.h"
#include "studio/shell/properties/property_pane.h"
#include "studio/shell/ribbon/ribbon_builder.h"

namespace studio::document {
class CThreadScheduledEvents;
class JobReportTarget;
struct JobReport;
}  // namespace studio::document
namespace nsTolvar {
class ProductInfo;
}

namespace studio::shell {

class ConfigDoc;
class ConfigView;
class DocManagerPlus;
class FrameCanvasOwner;
class FrameMovie;
class FrameObjectsOwner;

// Command ids of the frame. wx menu ids stay below 32767, so the studio's
// commands take their ids from cmd::WindowIdOf.
enum FrameCommand : int {
  // Keyboard commands of the frame beside the ribbon's own.
  kIdObjectRename = 1500,
  kIdInsertLight = 1501,
  kIdMessageBarButton = 220,
  kIdViewMessageBar = commands::WindowIdOf(commands::kViewCaptionBar),
  kIdNewDocumentTasks = 320,
  kIdPlaylistEditor = commands::WindowIdOf(commands::kPlaylistEditorRun),
  kIdViewGeneral = commands::WindowIdOf(commands::kViewPropertiesGeneral),
  kIdViewMaterial = commands::WindowIdOf(commands::kViewPropertiesMaterial),
  kIdViewMotion = commands::WindowIdOf(commands::kViewPropertiesMotion),
  kIdViewObjects = commands::WindowIdOf(commands::kViewObjectsTool),
  kIdViewAxis = commands::WindowIdOf(commands::kViewAxisTool),
  kIdAppOptions = commands::WindowIdOf(commands::kAppOptions),
  kIdViewOverlay = commands::WindowIdOf(commands::kViewPropertiesOverlay),
  kIdVisitShapesOnline = commands::WindowIdOf(commands::kVisitShapesOnline),
};

// Pane ids, also the panes' names in the docking manager.
enum PaneId : int {
  kPaneObjects = 134,
  kPaneGeneral = 150,
  kPaneMaterial = 314,
  kPaneMotion = 315,
  kPaneAxis = 317,
  kPaneOverlay = 319,
};

// The studio's posted messages (WM_APP + n); the event's id is the message.
wxDECLARE_EVENT(EVT_STUDIO_MESSAGE, wxThreadEvent);
inline constexpr uint32_t WM_APP_UPGRADE_AVAILABLE = 0x8000;
inline constexpr uint32_t WM_APP_UPGRADE_CHECK_SKIPPED = 0x8001;
inline constexpr uint32_t WM_APP_DOCUMENT_TREE_CHANGED = 0x800C;
inline constexpr uint32_t WM_APP_SETTINGS_CHANGED = 0x800F;

class MainFrame : public wxDocParentFrame,
                  public studio::document::StudioHost,
                  public platform::PostTarget,
                  public ribbon::RibbonCommandHandlers,
                  public studio::document::EditorFrame {
 public:
  MainFrame(DocManagerPlus* manager, const wxString& appTitle);
  ~MainFrame() override;

  StudioPrompts& Prompts() { return *prompts_; }
  void SetPrompts(std::unique_ptr<StudioPrompts> prompts) { prompts_ = std::move(prompts); }
  WebPages& Web() { return *web_; }
  void SetWebLauncher(WebPages::Launcher launcher);
  // Where worker threads post to; cleared when the frame goes.
  std::shared_ptr<platform::PostHandle> PostHandle() const { return postHandle_; }

  ConfigDoc* ActiveDocument() const;
  void AttachView(ConfigView* view);
  void DetachView(ConfigView* view);
  // Shows the active document in the tree, the centre and the title.
  void ShowDocument();
  void UpdateTitle();

  // The ribbon and its three owners: the document, the application and this frame.
  ribbon::StudioRibbon* Ribbon() const { return ribbon_; }
  ribbon::RibbonCommandRouter& Router() { return router_; }
  ribbon::RibbonCommandHandlers& DocumentCommands() { return documentCommands_; }
  ribbon::RibbonCommandHandlers& ApplicationCommands() { return applicationCommands_; }
  DocManagerPlus* Manager() const { return manager_; }
  // Runs a ribbon command as a user's click would (refused while disabled).
  bool SendRibbonCommand(const ribbon::RibbonCommand& command);

  // What the panes and the ribbon's object edits change: the active document
  // (null without one), the edits themselves and their shared state.
  studio::document::PropertyEditTarget* EditTarget();
  studio::document::RibbonObjectEdits& ObjectEdits() { return *objectEdits_; }
  studio::document::MainFrameRibbonState& RibbonState() { return ribbonState_; }
  PropertyPane* Pane(int page) const { return panes_[page]; }

  // The studio's dialogs for the active document's editors; the prompts they ask.
  studio::document::UiPrompts& EditorPrompts() { return *editorPrompts_; }
  void SetEditorPrompts(std::unique_ptr<studio::document::UiPrompts> prompts);
  studio::dialogs::WxEditorDialogs& EditorDialogWindows() { return *editorDialogs_; }
  // The document core's own dialogs, kept for the frame's life (they follow the prompts).
  studio::dialogs::WxStudioDialogs& CoreDialogWindows() { return *studioDialogs_; }
  bool ExecuteEditorCommand(uint32_t id);
  std::optional<studio::document::CommandState> QueryEditorCommand(uint32_t id);
  bool EditPropertyWithDialog(uint16_t key, studio::document::PropertyCode code, const std::vector<uint16_t>* subsets);
  // A player, screen saver slot or package command on the active document.
  bool RunJob(uint32_t id);
  // The Movie tab: the movie settings and commands (null while the ribbon is built).
  FrameMovie* Movie() { return movie_.get(); }

  // Panes (frame_panes.cpp).
  wxAuiManager& Docking() { return docking_; }
  bool IsPaneShown(int paneId);
  void TogglePane(int commandId);
  // The document's windows: the editing canvas and the objects pane with the axis view.
  FrameCanvasOwner& CanvasOwner() { return *canvasOwner_; }
  FrameObjectsOwner& ObjectsOwner() { return *objectsOwner_; }

  // Message bar and the upgrade banner (frame_message_bar.cpp).
  void SetMessageBarBanner(uint32_t state, uint32_t slot);
  uint32_t MessageBarTextId() const { return messageBarTextId_; }
  // The upgrade found by the last check; the upgrade message shows it.
  void SetUpgradeInfo(const nsTolvar::UpgradeInfo& info) { upgrade_ = info; }
  // Starts the daily upgrade check in the background; its reports come back as
  // queued studio messages (frame_messages.cpp).
  void StartUpgradeChecks();
  // Where the background jobs report (from any thread).
  studio::document::JobReportTarget& JobReports() { return *jobReports_; }
  // The frame's background jobs (started when first asked for).
  studio::document::CThreadScheduledEvents& BackgroundJobs();
  // Receives the template downloads' reports on this thread.
  std::function<void(const studio::document::JobReport&)> templateJobReport;
  // Applies the catalogues that arrive while no template chooser is open.
  studio::dialogs::BackgroundCatalogues templateCatalogues;
  // Runs when the watched settings change (wParam 1).
  std::function<void()> onSettingsChanged;
  // Shows the options library's message with caption, body and address.
  std::function<void(const std::string& caption, const std::string& body, const std::string& url)> showUpgradeNotice;

  // platform::PostTarget: queued to this frame, never handled on the caller's thread.
  void Post(uint32_t msg, uintptr_t wParam, intptr_t lParam) override;

  // StudioHost (frame_host.cpp).
  void SelectObject(scene_model::CdxDataObject* object, scene_model::CdxDataScene* scene, scene_model::CdxDataFile* document) override;
  void RefreshObjectControls(scene_model::CdxDataObject* object, scene_model::CdxDataFile* document, scene_model::CdxDataScene* scene,
                             studio::document::SourcePane source) override;
  void RefreshDocumentTree() override;
  void UpdateAllViews(studio::document::ViewHint hint) override;
  void ShowHint(uint32_t hintId) override;
  void SetRibbonColor(uint32_t commandId, uint32_t colorref) override;
  void ClearGallerySelection() override {}
  void ShowMessage(studio::document::StudioMessage message, HRESULT hr) override;
  void ReportActionFailure(HRESULT hr) override;
  void OfferNewDocumentTasks(bool fromTemplate) override;

  // RibbonCommandHandlers: the panes, bars and the contextual tabs' edits (frame_ribbon.cpp).
  bool OnRibbonCommand(const ribbon::RibbonCommand& command) override;
  std::optional<ribbon::RibbonCommandState> GetRibbonCommandState(uint32_t id) override;

  // EditorFrame (frame_host.cpp).
  uint32_t RibbonColor(uint32_t commandId) override;
  std::optional<std::u16string> RibbonEditText(uint32_t editId) override;
  const std::vector<uint16_t>& SelectedSubsets() override { return ribbonState_.selectedSubsets; }
  bool CurrentMaterialLit() override { return ribbonState_.lightingOn; }
  uint16_t CurrentSubset() override { return ribbonState_.currentSubset; }
  bool ShapeHasVariable() override { return ribbonState_.shapeHasVariable; }
  void PostDocumentTreeChanged() override { Post(WM_APP_DOCUMENT_TREE_CHANGED, 0, 0); }

  // The handlers of the posted messages. A notice of an upgrade found while a
  // modal window is open (the start's Getting Started, any dialog) waits for
  // it and every other modal window to close, then shows once over the frame.
  void OnUpgradeAvailable();
  void OnMessageBarButton();
  void OnAppOptions();

 private:
  void BuildRibbon();
  void BuildKeys();
  // Shows the contextual tabs of the selection (objects or lights).
  void ShowSelectionContext(const scene_model::CdxDataObject* object);
  // The upgrade notice now, or once no modal window is open (frame_message_bar.cpp).
  void ShowUpgradeNoticeWhenFree();
  // Gives the ribbon's pane the height the ribbon measures now.
  void FitRibbonPane();
  void LoadPanes(scene_model::CdxDataObject* object, studio::document::SourcePane source, bool force);
  void CreatePanes();
  // The View commands of the panes (the properties' pages select their page).
  static bool IsPaneCommand(int commandId);
  bool PaneCommandShown(int commandId);
  void StartSettingsWatch();
  // The panes' places, kept in the profile's Workspace key (which the version
  // check drops for layouts of old programs).
  void RestoreLayout();
  void SaveLayout();
  void FillCentre();
  void OnStudioMessage(wxThreadEvent& event);
  // The menu and key commands beside the ribbon (frame_menu.cpp).
  void OnCommand(wxCommandEvent& event);
  void OnUpdateCommand(wxUpdateUIEvent& event);
  void OnClose(wxCloseEvent& event);
  void OnDropFiles(wxDropFilesEvent& event);
  void SelectFromPanes(scene_model::CdxDataScene* scene, scene_model::CdxDataObject* object);
  wxString PaneName(int paneId) const;

  DocManagerPlus* manager_;
  wxString appTitle_;
  wxString statusLabel_;  // the selected object's name as the status bar shows it
  bool gridHadFocus_ = false;  // the keyboard was last in a property grid
  std::unique_ptr<StudioPrompts> prompts_;
  std::unique_ptr<WebPages> web_;
  wxAuiManager docking_;
  wxAuiNotebook* properties_ = nullptr;
  PropertyPane* panes_[4] = {};
  std::unique_ptr<FramePaneOwner> paneOwner_;
  ribbon::RibbonCommandRouter router_;
  DocumentRibbonCommands documentCommands_{*this};
  ApplicationRibbonCommands applicationCommands_{*this};
  ribbon::StudioRibbon* ribbon_ = nullptr;
  std::unique_ptr<FrameRibbonControls> ribbonControls_;
  studio::document::MainFrameRibbonState ribbonState_;
  std::unique_ptr<studio::document::RibbonObjectEdits> objectEdits_;
  uint32_t shownContext_ = 0;
  std::unique_ptr<studio::document::UiPrompts> editorPrompts_;
  std::unique_ptr<studio::dialogs::WxEditorDialogs> editorDialogs_;
  std::unique_ptr<studio::dialogs::WxStudioDialogs> studioDialogs_;
  std::unique_ptr<FrameJobs> jobs_;
  std::unique_ptr<FrameMovie> movie_;
  std::unique_ptr<nsTolvar::ProductInfo> productInfo_;
  std::unique_ptr<studio::document::JobReportTarget> jobReports_;
  std::unique_ptr<studio::document::CThreadScheduledEvents> scheduler_;
  bool upgradeChecksStarted_ = false;
  std::unique_ptr<studio::document::DocumentEditTarget> editTarget_;
  studio::document::StudioDocument* editTargetFor_ = nullptr;
  wxPanel* centre_ = nullptr;
  std::unique_ptr<FrameCanvasOwner> canvasOwner_;
  std::unique_ptr<FrameObjectsOwner> objectsOwner_;
  friend class FrameCanvasOwner;
  friend class FrameObjectsOwner;
  wxInfoBar* messageBar_ = nullptr;
  uint32_t messageBarTextId_ = 0;
  uint32_t bannerState_ = 0;
  bool upgradeNoticeWaits_ = false;
  // Tries a waiting notice again as each modal dialog ends.
  std::unique_ptr<wxModalDialogHook> modalEnds_;
  bool refreshing_ = false;
  nsTolvar::UpgradeInfo upgrade_;
  std::shared_ptr<platform::PostHandle> postHandle_;
  nsTolvar::CThreadEventWatcher watcher_;
  ConfigView* view_ = nullptr;
};

// The text of a message of the studio's string table (empty when missing).
wxString StudioString(uint32_t id);

}  // namespace studio::shell
