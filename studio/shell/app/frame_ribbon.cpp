// The frame's ribbon: building it with its three owners, the contextual tabs
// a selection shows, and the frame's own part of the command table (the pane
// and bar check boxes, Rulers, the alpha presets and the contextual tabs'
// edits).
#include "studio/shell/app/main_frame.h"

#include <wx/log.h>
#include <wx/ribbon/bar.h>

#include "studio/shell/app/config_doc.h"
#include "studio/shell/app/frame_view_owners.h"
#include "studio/shell/app/shell_services.h"

using namespace scene_model;
using namespace studio::document;

namespace studio::shell {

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
  // The quick access buttons as the user last chose them on the Options sheet.
  if (const std::optional<std::vector<uint32_t>> chosen = LoadQuickAccess()) ribbon_->SetQuickAccess(*chosen);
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
  // The toolkit gives some controls (combo boxes) their full height only once
  // it shows them: the pane takes the ribbon's height as the frame first
  // shows. The bar is then as tall as its tallest page, shown or not, so the
  // contextual tabs a selection brings and another tab need no more.
  Bind(wxEVT_SHOW, [this](wxShowEvent& event) {
    event.Skip();
    if (event.IsShown()) CallAfter([this] { FitRibbonPane(); });
  });
}

void MainFrame::FitRibbonPane() {
  const wxSize size = ribbon_->MeasuredSize();
  wxAuiPaneInfo& pane = docking_.GetPane("ribbon");
  if (!pane.IsOk() || (pane.min_size == size && pane.best_size == size)) return;
  pane.BestSize(size).MinSize(size);
  docking_.Update();
}

bool MainFrame::SendRibbonCommand(const ribbon::RibbonCommand& command) {
  if (!router_.StateOf(command.id).enabled) return false;
  return router_.Dispatch(command);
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
}

// ---- the frame's commands ---------------------------------------------------------------

namespace {
// The ribbon's pane check boxes, the frame's pane commands by their window ids.
constexpr uint32_t kRibbonPaneCommands[] = {commands::kViewPropertiesGeneral, commands::kViewPropertiesMaterial,
                                            commands::kViewPropertiesMotion,  commands::kViewObjectsTool,
                                            commands::kViewAxisTool,          commands::kViewPropertiesOverlay};
constexpr uint32_t kAlphaButtons[] = {studio::document::ribbon_id::kAlpha, studio::document::ribbon_id::kAlpha2, studio::document::ribbon_id::kTitleAlpha,
                                      studio::document::ribbon_id::kBodyAlpha, studio::document::ribbon_id::kFooterAlpha};
}  // namespace

bool MainFrame::OnRibbonCommand(const ribbon::RibbonCommand& command) {
  const uint32_t id = command.id;
  if (DocumentEditors::IsRibbonEdit(id) && ExecuteEditorCommand(id)) return true;
  // An alpha button itself only opens its preset menu, which then applies to it.
  for (uint32_t alpha : kAlphaButtons) {
    if (alpha != id) continue;
    objectEdits_->SetAlphaTarget(id);
    return true;
  }
  for (uint32_t pane : kRibbonPaneCommands) {
    if (pane != id) continue;
    TogglePane(commands::WindowIdOf(id));
    return true;
  }
  if (id == commands::kViewCaptionBar) {
    wxCommandEvent event(wxEVT_MENU, kIdViewMessageBar);
    OnCommand(event);
    return true;
  }
  if (id == commands::kViewStatusBar) {
    GetStatusBar()->Show(!GetStatusBar()->IsShown());
    SendSizeEvent();
    return true;
  }
  if (id == commands::kViewRuler) {
    if (EditingCanvas* canvas = CanvasOwner().Canvas()) canvas->ToggleRuler();
    return true;
  }
  if (id == commands::kMaterialLighting) return ExecuteEditorCommand(id);
  // A preset names no alpha of its own: it applies to the button whose menu offered it.
  if (id >= studio::document::ribbon_id::kFirstAlphaPreset && id <= studio::document::ribbon_id::kLastAlphaPreset && command.source != 0) {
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
    return ribbon::RibbonCommandState{true, PaneCommandShown(commands::WindowIdOf(id))};
  }
  if (id == commands::kViewCaptionBar) return ribbon::RibbonCommandState{messageBarTextId_ != 0, messageBar_->IsShown()};
  if (id == commands::kViewStatusBar) return ribbon::RibbonCommandState{true, GetStatusBar()->IsShown()};
  if (id == commands::kViewRuler) {
    const EditingCanvas* canvas = CanvasOwner().Canvas();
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
    if (id == commands::kMaterialLighting) out.checked = state->checked;
    return out;
  }
  if (id == studio::document::ribbon_id::kMaterialDelete) return ribbon::RibbonCommandState{editable && objectEdits_->CanDeleteMaterial(), std::nullopt};
  return ribbon::RibbonCommandState{editable, std::nullopt};
}

}  // namespace studio::shell
