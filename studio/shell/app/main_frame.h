// The studio's main window: docking panes, status bar, message bar, the menu
// bar that stands in for the ribbon, and the receiver of the studio's posted
// messages. It serves the document core as its StudioHost and StudioDialogs.
#pragma once

#include <wx/aui/aui.h>
#include <wx/aui/auibook.h>
#include <wx/docview.h>
#include <wx/infobar.h>
#include <wx/listbox.h>
#include <wx/stattext.h>
#include <wx/treectrl.h>

#include <functional>
#include <memory>

#include "foundation/internet_client.h"
#include "foundation/registry_watcher.h"
#include "platform/core/post.h"
#include "studio/document/studio_host.h"
#include "studio/shell/app/shell_services.h"

namespace studio {

class ConfigDoc;
class ConfigView;
class DocManagerPlus;
class FrameCanvasOwner;
class FrameObjectsOwner;

// Every modal question of the shell, so tests can answer it.
class StudioPrompts {
 public:
  enum class SaveAnswer { Save, Discard, Cancel };
  virtual ~StudioPrompts() = default;
  virtual void Error(const wxString& text) = 0;
  virtual void Info(const wxString& text) = 0;
  virtual SaveAnswer AskSave(const wxString& documentName) = 0;
  virtual bool AskYesNo(const wxString& text) = 0;
  // A file to open with this wildcard; empty when cancelled.
  virtual wxString AskOpenPath(const wxString& wildcard) = 0;
};
std::unique_ptr<StudioPrompts> MakeWindowPrompts(wxWindow* parent);

// Command ids of the frame. wx menu ids stay below 32767, so the studio's
// command numbers from 32768 on are used less 10000.
enum FrameCommand : int {
  // Menu stand-ins for object commands until the ribbon has them.
  kIdObjectRename = 1500,
  kIdInsertLight = 1501,
  kIdMessageBarButton = 220,
  kIdViewMessageBar = 221,
  kIdNewDocumentTasks = 320,
  kIdPlaylistEditor = 22809,
  kIdViewGeneral = 22849,
  kIdViewMaterial = 22850,
  kIdViewMotion = 22851,
  kIdViewObjects = 22852,
  kIdViewAxis = 22917,
  kIdAppOptions = 22924,
  kIdViewOverlay = 22931,
  kIdVisitShapesOnline = 23111,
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

class MainFrame : public wxDocParentFrame, public StudioHost, public StudioDialogs, public platform::PostTarget {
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

  // Panes.
  wxAuiManager& Docking() { return docking_; }
  bool IsPaneShown(int paneId);
  void TogglePane(int commandId);
  // The document's windows: the editing canvas and the objects pane with the axis view.
  FrameCanvasOwner& CanvasOwner() { return *canvasOwner_; }
  FrameObjectsOwner& ObjectsOwner() { return *objectsOwner_; }

  // Message bar.
  void SetMessageBarBanner(uint32_t state, uint32_t slot);
  bool MessageBarShown() const;
  uint32_t MessageBarTextId() const { return messageBarTextId_; }
  // The upgrade found by the last check; the upgrade message shows it.
  void SetUpgradeInfo(const nsTolvar::UpgradeInfo& info) { upgrade_ = info; }
  // Runs when the watched settings change (wParam 1).
  std::function<void()> onSettingsChanged;
  // Shows the options library's message with caption, body and address.
  std::function<void(const std::string& caption, const std::string& body, const std::string& url)> showUpgradeNotice;

  // platform::PostTarget: queued to this frame, never handled on the caller's thread.
  void Post(uint32_t msg, uintptr_t wParam, intptr_t lParam) override;

  // StudioHost
  void SelectObject(CdxDataObject* object, CdxDataScene* scene, CdxDataFile* document) override;
  void RefreshObjectControls(CdxDataObject* object, CdxDataFile* document, CdxDataScene* scene,
                             SourcePane source) override;
  void RefreshDocumentTree() override;
  void UpdateAllViews(ViewHint hint) override;
  void ShowHint(uint32_t hintId) override;
  void SetRibbonColor(uint32_t commandId, uint32_t colorref) override;
  void ClearGallerySelection() override {}
  void ShowMessage(StudioMessage message, HRESULT hr) override;
  void ReportActionFailure(HRESULT hr) override;
  void OfferNewDocumentTasks(bool fromTemplate) override;

  // StudioDialogs (the plain forms until the studio's own dialogs take over)
  std::optional<std::string> PromptForObjectFile() override;
  std::optional<TextMeshChoice> EditTextMesh() override { return std::nullopt; }
  bool ConfirmDelete(const std::u16string& objectName) override;
  std::optional<std::u16string> EditName(const std::u16string& current) override;
  bool RunTemplateWizard(CdxDataFile&) override { return false; }

  // The handlers of the posted messages.
  void OnUpgradeAvailable();
  void OnMessageBarButton();
  void OnAppOptions();

 private:
  void BuildMenus();
  void CreatePanes();
  void StartSettingsWatch();
  // The panes' places, kept in the profile's Workspace key (which the version
  // check drops for layouts of old programs).
  void RestoreLayout();
  void SaveLayout();
  void FillCentre();
  void OnStudioMessage(wxThreadEvent& event);
  void OnCommand(wxCommandEvent& event);
  void OnUpdateCommand(wxUpdateUIEvent& event);
  void OnClose(wxCloseEvent& event);
  void OnDropFiles(wxDropFilesEvent& event);
  void SelectFromPanes(CdxDataScene* scene, CdxDataObject* object);
  wxString PaneName(int paneId) const;

  DocManagerPlus* manager_;
  wxString appTitle_;
  std::unique_ptr<StudioPrompts> prompts_;
  std::unique_ptr<WebPages> web_;
  wxAuiManager docking_;
  wxAuiNotebook* properties_ = nullptr;
  wxStaticText* propertyLabels_[4] = {};
  wxPanel* centre_ = nullptr;
  std::unique_ptr<FrameCanvasOwner> canvasOwner_;
  std::unique_ptr<FrameObjectsOwner> objectsOwner_;
  friend class FrameCanvasOwner;
  friend class FrameObjectsOwner;
  wxInfoBar* messageBar_ = nullptr;
  uint32_t messageBarTextId_ = 0;
  uint32_t bannerState_ = 0;
  bool refreshing_ = false;
  nsTolvar::UpgradeInfo upgrade_;
  std::shared_ptr<platform::PostHandle> postHandle_;
  nsTolvar::CThreadEventWatcher watcher_;
  ConfigView* view_ = nullptr;
};

// The text of a message of the studio's string table (empty when missing).
wxString StudioString(uint32_t id);

}  // namespace studio
