/*
 * Implements the main frame's ribbon command owners, the adapter between the contextual tabs'
 * controls and the object edits, and the property panes' owner. A document command is tried in a
 * fixed order: the frame's jobs, the movie, the shell's own cases (save, print, undo, insert),
 * then the document core, then the dialog editors. GetRibbonCommandState asks in the same order,
 * then falls back to the fixed id lists and the selection. The print settings are one
 * function-local static shared by Print, Print Direct, Preview and Print Setup.
 * FrameRibbonControls keeps comboData_ index-aligned with the material combo's items.
 */
#include "studio/shell/app/frame_commands.h"

#include <wx/combobox.h>
#include <wx/print.h>
#include <wx/printdlg.h>
#include <wx/textctrl.h>

#include <algorithm>

#include "foundation/ui/wx_text.h"
#include "platform/core/text.h"
#include "scene_model/object_record.h"
#include "scene_model/record_stream.h"
#include "studio/commands/command_ids.h"
#include "studio/dialogs/effects/wx/material_dialogs_wx.h"
#include "studio/shell/app/config_doc.h"
#include "studio/shell/app/frame_jobs.h"
#include "studio/shell/app/frame_slots.h"
#include "studio/shell/app/frame_movie.h"
#include "studio/shell/app/frame_view_owners.h"
#include "studio/shell/app/main_frame.h"
#include "studio/shell/app/printer_probe.h"
#include "studio/shell/ribbon/ribbon_builder.h"
#include "studio/shell/ribbon/ribbon_controls.h"

using namespace scene_model;
using namespace studio::document;

using nsTolvar::ToWx;

namespace studio::shell {

namespace {

using ribbon::RibbonCommandState;

// Any selected object, a light too.
constexpr uint32_t kAnySelectedObject[] = {
    // motion effects
    commands::kMotionIntro, commands::kMotionMain, commands::kMotionOutro,
    // grid positions
    commands::kPositionTopLeftQuadrant, commands::kPositionLeftColumn, commands::kPositionBottomLeftQuadrant, commands::kPositionTopRow,
    commands::kPositionCentral, commands::kPositionBottomRow, commands::kPositionTopRightQuadrant, commands::kPositionRightColumn,
    commands::kPositionBottomRightQuadrant,
    // centring, position gallery
    commands::kObjectAlignHorizontalCenter, commands::kObjectAlignVerticalCenter, commands::kObjectPosition,
    commands::kObjectMaterialColour1,  // colour
    // material effects
    commands::kMaterialIntro, commands::kMaterialMain, commands::kMaterialOutro, commands::kBaseMaterialIntro, commands::kBaseMaterialMain,
    commands::kBaseMaterialOutro,
    // motion timing
    commands::kMotionIntroDelay, commands::kMotionOutroDelay, commands::kMotionIntroDuration, commands::kMotionIntroSpeed,
    commands::kMotionOutroSpeed, commands::kMotionOutroDuration, commands::kMotionMainRange, commands::kMotionMainSpeed,
    commands::kMotionCycleCount, commands::kMotionCycleDelay,
    // position edits
    commands::kObjectPositionX, commands::kObjectPositionY, commands::kObjectPositionZ,
};

// The overlay's effects and padding: an object whose overlay is its own text or a story album.
constexpr uint32_t kOverlayEffects[] = {commands::kObjectTextEffectIntro, commands::kObjectTextEffectOutro,
                                        commands::kObjectTextPadding};

// The base material's picture and effects are document commands that the ribbon's table does not
// give to the Document owner, so GetRibbonCommandState lets these ids through despite OwnedBy.
constexpr uint32_t kMenuOnlyDocument[] = {commands::kBaseMaterialPicture, commands::kBaseMaterialIntro, commands::kBaseMaterialMain,
                                          commands::kBaseMaterialOutro};

// N is deduced from the array reference, so only real fixed-size arrays are accepted; the search
// is linear, which suits lists this short.
template <size_t N>
bool In(const uint32_t (&ids)[N], uint32_t id) {
  return std::find(std::begin(ids), std::end(ids), id) != std::end(ids);
}

bool OverlayIsTextOrAlbum(const StudioDocument& core) {
  if (!core.IsEditableSelection()) return false;
  uint16_t kind = 0;
  // Reached only after IsEditableSelection returned true; the text outputs are passed as null
  // because only the source kind is compared.
  core.SelectedObject()->GetOverlayText(nullptr, nullptr, &kind);
  return kind == static_cast<uint16_t>(SourceKind::Embedded) || kind == static_cast<uint16_t>(SourceKind::Album);
}

// An id the ribbon's table does not list gives a null entry and belongs to no owner.
bool OwnedBy(uint32_t id, ribbon::CommandOwner owner) {
  const ribbon::CommandIdEntry* entry = ribbon::FindCommand(id);
  return entry && entry->owner == owner;
}

// An unchecked state is a state too: the ribbon's check boxes clear on it.
RibbonCommandState FromCore(const CommandState& state) { return RibbonCommandState{state.enabled, state.checked}; }


// With no movie the command is disabled with no check state; otherwise the movie decides, told
// whether a document is open.
RibbonCommandState MovieState(MainFrame& frame, uint32_t id) {
  FrameMovie* movie = frame.Movie();
  if (!movie) return RibbonCommandState{false, std::nullopt};
  return movie->State(id, frame.ActiveDocument() != nullptr);
}

// The printouts come from the canvas owner, so printing needs a canvas as well as an open
// document.
bool CanPrint(MainFrame& frame) { return frame.ActiveDocument() && frame.CanvasOwner().Canvas(); }

// Print (with the print dialog) or Print Direct (to the printer chosen last).
void PrintScene(MainFrame& frame, bool prompt) {
  // The unique_ptr frees the printout on every return; wxPrinter::Print only borrows it.
  std::unique_ptr<wxPrintout> printout(frame.CanvasOwner().CreatePrintout());
  if (!printout) return;
  // Without its dialog the desktop's print path waits for a printer for
  // minutes when there is none; the user hears of it at once instead.
  if (!prompt && UsesDesktopPrinting() && !PrinterReachable(2000)) {
    frame.Prompts().Error("No printer can be reached. Check that a printer is installed and that the print service "
                          "is running, then print again.");
    return;
  }
  // The printer starts from the shared settings, so the dialog opens on the last choice; copying
  // the dialog data back after success is what lets Print Direct reuse the printer picked last.
  wxPrinter printer(&StudioPrintSettings());
  if (printer.Print(&frame, printout.get(), prompt)) {
    StudioPrintSettings() = printer.GetPrintDialogData();
  } else if (wxPrinter::GetLastError() == wxPRINTER_ERROR) {
    frame.Prompts().Error("The scene could not be printed.");
  }
}

// The preview keeps the studio to itself while it is shown, so the document
// and the canvas its pages draw stay as they are.
void PreviewScene(MainFrame& frame) {
  // wxPrintPreview needs two printouts, one drawn on screen and one for printing from the preview,
  // and takes ownership of both once built.
  wxPrintout* shown = frame.CanvasOwner().CreatePrintout();
  wxPrintout* printed = frame.CanvasOwner().CreatePrintout();
  // No preview exists yet to own them, so any printout that was made is deleted here.
  if (!shown || !printed) {
    delete shown;
    delete printed;
    return;
  }
  auto* preview = new wxPrintPreview(shown, printed, &StudioPrintSettings());
  if (!preview->IsOk()) {
    // Deleting the preview also deletes both printouts it owns.
    delete preview;
    frame.Prompts().Error("The print preview could not be shown.");
    return;
  }
  // The preview frame takes the preview and deletes itself when the user closes it, so nothing
  // here keeps the pointers.
  auto* window = new wxPreviewFrame(preview, &frame, "Print Preview", wxDefaultPosition, wxSize(800, 600));
  window->InitializeWithModality(wxPreviewFrame_AppModal);
  window->Show();
}

void PrintSetup(MainFrame& frame) {
  // The dialog edits a copy; only OK writes the paper and printer back, so Cancel leaves the
  // shared settings as they were.
  wxPageSetupDialogData data(StudioPrintSettings().GetPrintData());
  wxPageSetupDialog dialog(&frame, &data);
  if (dialog.ShowModal() == wxID_OK) StudioPrintSettings().SetPrintData(dialog.GetPageSetupData().GetPrintData());
}

}  // namespace

// Built on first use, after wx is running, and kept for the whole run.
wxPrintDialogData& StudioPrintSettings() {
  static wxPrintDialogData settings;
  return settings;
}

bool IsUnavailableCommand(uint32_t) { return false; }

bool TakesAnySelectedObject(uint32_t id) { return In(kAnySelectedObject, id); }

bool IsMenuOnlyDocumentCommand(uint32_t id) { return In(kMenuOnlyDocument, id); }

// ---- the document's commands ---------------------------------------------------------

bool DocumentRibbonCommands::OnRibbonCommand(const ribbon::RibbonCommand& command) {
  ConfigDoc* doc = frame_.ActiveDocument();
  // Without an active document no document command runs, and false tells the ribbon the command
  // was not handled.
  if (!doc || IsUnavailableCommand(command.id)) return false;
  // Jobs and movie ids are claimed before the switch, so they never reach the core or the editors.
  if (FrameJobs::Handles(command.id)) return frame_.RunJob(command.id);
  if (FrameMovie::Handles(command.id)) return frame_.Movie() && frame_.Movie()->Execute(command);
  StudioDocument& core = doc->Core();
  // Only the insert cases below read the ribbon; it is taken from the frame without a null check.
  ribbon::StudioRibbon& ribbon = *frame_.Ribbon();
  switch (command.id) {
    case commands::kFileSave:
      doc->Save();
      return true;
    case commands::kFilePrint:
    case commands::kFilePrintDirect:
      // Print prompts and Print Direct does not; the id comparison picks the flag.
      PrintScene(frame_, command.id == commands::kFilePrint);
      return true;
    case commands::kFilePrintPreview:
      PreviewScene(frame_);
      return true;
    case commands::kFileSaveAs:
      doc->SaveAs();
      return true;
    // Undo and Redo go through the document's command processor, which keeps
    // the modified mark and the views in step with the snapshots.
    case commands::kEditUndo:
      doc->GetCommandProcessor()->Undo();
      return true;
    case commands::kEditRedo:
      doc->GetCommandProcessor()->Redo();
      return true;
    case commands::kPlaylistEditorRun: {
      // Sent as the frame's own menu command, so the ribbon and the menu share one handler.
      wxCommandEvent event(wxEVT_MENU, kIdPlaylistEditor);
      frame_.GetEventHandler()->ProcessEvent(event);
      return true;
    }
    case commands::kInsertObject2D:
      // A negative gallery index means the button itself was pressed rather than an item; for 2D
      // and 3D shapes that does nothing, yet still counts as handled.
      if (command.galleryIndex >= 0) core.InsertObject2D(ribbon.Get2DShapeId(command.galleryIndex));
      return true;
    case commands::kInsertObject3D:
      if (command.galleryIndex >= 0) core.InsertObject3D(ribbon.Get3DShapeId(command.galleryIndex));
      return true;
    case commands::kInsertObject3DText:
      // The button itself (no gallery item) asks for the text; -1 must stay signed.
      core.InsertObject3DText(command.galleryIndex < 0 ? int64_t{-1}
                                                      : int64_t{ribbon.Get3DTextShapeId(command.galleryIndex)});
      return true;
    case commands::kObjectPosition:
      // The gallery index is passed through as the position itself; the button alone places
      // nothing.
      if (command.galleryIndex >= 0) core.SetPositionFromGallery(command.galleryIndex);
      return true;
    default:
      break;
  }
  // The core handles its commands first; anything it declines goes to the dialog editors, and
  // their false means nothing ran.
  if (core.ExecuteCommand(command.id)) return true;
  return frame_.ExecuteEditorCommand(command.id);
}

std::optional<RibbonCommandState> DocumentRibbonCommands::GetRibbonCommandState(uint32_t id) {
  // Returning nullopt lets the ribbon ask its next owner; menu-only ids pass despite not being
  // Document-owned.
  if (!OwnedBy(id, ribbon::CommandOwner::Document) && !IsMenuOnlyDocumentCommand(id)) return std::nullopt;
  ConfigDoc* doc = frame_.ActiveDocument();
  if (!doc || IsUnavailableCommand(id)) return RibbonCommandState{false, std::nullopt};
  // Job ids answer the default state, the same one Save and Save As answer.
  if (FrameJobs::Handles(id)) return RibbonCommandState{};
  if (FrameMovie::Handles(id)) return MovieState(frame_, id);
  StudioDocument& core = doc->Core();
  switch (id) {
    case commands::kFileSave:
    case commands::kFileSaveAs:
    case commands::kPlaylistEditorRun:
      return RibbonCommandState{};
    case commands::kFilePrint:
    case commands::kFilePrintDirect:
    case commands::kFilePrintPreview:
      return RibbonCommandState{CanPrint(frame_), std::nullopt};
    case commands::kEditUndo:
      return RibbonCommandState{doc->GetCommandProcessor()->CanUndo(), std::nullopt};
    case commands::kEditRedo:
      return RibbonCommandState{doc->GetCommandProcessor()->CanRedo(), std::nullopt};
    case commands::kInsertObject2D:
    case commands::kInsertObject3D:
    case commands::kInsertObject3DText:
      // Every insert needs a current scene to insert into.
      return RibbonCommandState{core.CurrentScene() != nullptr, std::nullopt};
    case commands::kObjectPosition:
      // Lights are placed too: the gallery is on the Light Tools tab, and its
      // grid positions take any selected object.
      return RibbonCommandState{core.SelectedObject() != nullptr, std::nullopt};
    default:
      break;
  }
  // The first answer wins: the core, then the editors, then the fixed lists. An id that the core
  // answers keeps the core's state even if it also appears in kAnySelectedObject.
  if (std::optional<CommandState> state = core.QueryCommand(id)) return FromCore(*state);
  if (std::optional<CommandState> state = frame_.QueryEditorCommand(id)) return FromCore(*state);
  if (TakesAnySelectedObject(id)) return RibbonCommandState{core.SelectedObject() != nullptr, std::nullopt};
  // Overlay effects and padding need an editable selection whose overlay is embedded text or an
  // album.
  if (In(kOverlayEffects, id)) return RibbonCommandState{OverlayIsTextOrAlbum(core), std::nullopt};
  // The editors' other commands: the scene and document ones need a scene,
  // the object ones an object that is not a light.
  switch (id) {
    case commands::kSceneBackgroundColour: case commands::kSceneAmbientColour: case commands::kChooseBackgroundColour:
    case commands::kSceneSetup: case commands::kSceneReflections: case commands::kTextureAlbumManage: case commands::kTextAlbumManage:
    case commands::kFileProperties: case commands::kTemplateWizard:
      return RibbonCommandState{core.CurrentScene() != nullptr, std::nullopt};
    default:
      return RibbonCommandState{core.IsEditableSelection(), std::nullopt};
  }
}

// ---- the application's commands -------------------------------------------------------

namespace {
}  // namespace

bool ApplicationRibbonCommands::OnRibbonCommand(const ribbon::RibbonCommand& command) {
  // Only the cases that set menuId break out of the switch; every other case returns inside it, so
  // the menu event below is never sent with 0.
  int menuId = 0;
  switch (command.id) {
    case commands::kFileNew: menuId = wxID_NEW; break;
    case commands::kFileOpen: menuId = wxID_OPEN; break;
    case commands::kAppOptions: menuId = kIdAppOptions; break;
    case commands::kAppAbout: menuId = wxID_ABOUT; break;
    case commands::kHelpFinder: menuId = wxID_HELP; break;
    case commands::kVisitShapesOnline: menuId = kIdVisitShapesOnline; break;
    case commands::kAppExit:
      // Close(false) sends a vetoable close event, so the frame's close handling can still stop
      // the exit.
      frame_.Close(false);
      return true;
    case commands::kFilePrintSetup:
      PrintSetup(frame_);
      return true;
    case commands::kFileOpenScreenSaver:
    case commands::kScreenSaverLoad:
      OpenScreenSaverSlot(frame_);
      return true;
    default:
      // Movie ids go to the movie when there is one; any id that is neither a movie nor a job
      // command is not handled.
      if (FrameMovie::Handles(command.id)) return frame_.Movie() && frame_.Movie()->Execute(command);
      // The screen saver settings, with a document open.
      return FrameJobs::Handles(command.id) && frame_.RunJob(command.id);
  }
  // The frame and its document manager handle these as their menu commands.
  wxCommandEvent event(wxEVT_MENU, menuId);
  // Marks the frame as the event's source for the handlers that read it.
  event.SetEventObject(&frame_);
  frame_.GetEventHandler()->ProcessEvent(event);
  return true;
}

std::optional<RibbonCommandState> ApplicationRibbonCommands::GetRibbonCommandState(uint32_t id) {
  // Ids of other owners give nullopt so the ribbon asks elsewhere.
  if (!OwnedBy(id, ribbon::CommandOwner::Application)) return std::nullopt;
  if (IsUnavailableCommand(id)) return RibbonCommandState{false, std::nullopt};
  switch (id) {
    case commands::kFileNew: case commands::kFileOpen: case commands::kAppOptions: case commands::kAppAbout: case commands::kAppExit:
    case commands::kHelpFinder:
    case commands::kVisitShapesOnline: case commands::kFileOpenScreenSaver: case commands::kScreenSaverLoad: case commands::kFilePrintSetup:
      return RibbonCommandState{};
    default:
      if (FrameMovie::Handles(id)) return MovieState(frame_, id);
      // Job ids are enabled only with an active document; any other id left here is disabled.
      return RibbonCommandState{FrameJobs::Handles(id) && frame_.ActiveDocument(), std::nullopt};
  }
}

// ---- the contextual tabs' controls ------------------------------------------------------

bool FrameRibbonControls::Has(uint32_t id) const {
  // An id counts if the ribbon knows it as a plain control, a button bar or a range edit.
  return ribbon_.FindControl(id) || ribbon_.FindButtonBar(id) || ribbon_.FindRangeEdit(id);
}

void FrameRibbonControls::SetText(uint32_t id, const std::u16string& text) {
  const wxString value = ToWx(text);
  // Every copy of the control (the light's tab repeats the position edits).
  for (int occurrence = 0;; ++occurrence) {
    wxWindow* control = ribbon_.FindControl(id, occurrence);
    ribbon::RibbonEditHolder* holder = ribbon_.FindRangeEdit(id, occurrence);
    if (!control && !holder) break;
    // A range edit's inner edit wins over a plain control of the same occurrence.
    if (holder && holder->edit()) {
      // ChangeValue, unlike SetValue, sends no text-changed event, so writing a value does not
      // re-enter the edit handlers.
      holder->edit()->ChangeValue(value);
    } else if (auto* edit = dynamic_cast<wxTextCtrl*>(control)) {
      edit->ChangeValue(value);
    } else if (auto* combo = dynamic_cast<wxComboBox*>(control)) {
      combo->ChangeValue(value);
    } else if (auto* owner = dynamic_cast<wxOwnerDrawnComboBox*>(control)) {
      owner->ChangeValue(value);
    }
  }
}

std::u16string FrameRibbonControls::Text(uint32_t id) const {
  std::string text;
  // The ribbon's edit text comes first; only an empty result falls back to the first occurrence's
  // combo value, whichever combo kind it is.
  ribbon_.GetRibbonEditText(id, text);
  if (text.empty()) {
    if (auto* combo = dynamic_cast<wxComboBox*>(ribbon_.FindControl(id))) text = combo->GetValue().utf8_string();
    if (auto* owner = dynamic_cast<wxOwnerDrawnComboBox*>(ribbon_.FindControl(id))) {
      text = owner->GetValue().utf8_string();
    }
  }
  // The ribbon's text is UTF-8, while the object edits work in UTF-16.
  return platform::Utf8ToUtf16(text);
}

// The swap is its own inverse: 0x000000FF becomes (0xFF << 16) | 0 | 0 = 0xFF0000, and swapping
// that again returns 0x000000FF, so Colour reads back what SetColour wrote.
void FrameRibbonControls::SetColour(uint32_t id, uint32_t colorref) { ribbon_.SetRibbonColor(id, SwapRedBlue(colorref)); }

uint32_t FrameRibbonControls::Colour(uint32_t id) const { return SwapRedBlue(ribbon_.GetRibbonColor(id)); }

// The id is not used; every refusal is shown as an error box.
void FrameRibbonControls::RefuseEdit(uint32_t, const std::u16string& message) { frame_.Prompts().Error(ToWx(message)); }

void FrameRibbonControls::FillMaterialCombo(const SubsetEntries& entries, const CdxDataObject* object) {
  ribbon::RibbonMaterialCombo* combo = ribbon_.materialCombo();
  if (!combo) return;
  // The combo is filled before comboData_ is rebuilt in the entries' order, so entry i's data sits
  // at index i for MaterialComboData. With no combo, comboData_ keeps its old contents.
  ribbon::ShowSubsetEntries(*combo, const_cast<CdxDataObject*>(object), entries);
  comboData_.clear();
  for (const SubsetEntry& entry : entries.entries) comboData_.push_back(entry.data);
}

std::optional<int32_t> FrameRibbonControls::MaterialComboData() const {
  ribbon::RibbonMaterialCombo* combo = ribbon_.materialCombo();
  if (!combo) return std::nullopt;
  const int at = combo->GetSelection();
  // GetSelection gives -1 when nothing is selected; that, and an index past comboData_, give
  // nullopt.
  if (at < 0 || at >= static_cast<int>(comboData_.size())) return std::nullopt;
  return comboData_[static_cast<size_t>(at)];
}

void FrameRibbonControls::SelectMaterialComboData(int32_t data) {
  ribbon::RibbonMaterialCombo* combo = ribbon_.materialCombo();
  if (!combo) return;
  const auto found = std::find(comboData_.begin(), comboData_.end(), data);
  // The first matching entry is selected; data not in the list leaves the selection unchanged.
  if (found != comboData_.end()) combo->SetSelection(static_cast<int>(found - comboData_.begin()));
}

void FrameRibbonControls::ShowSelectedItemsEntry(const std::u16string& text) {
  ribbon::RibbonMaterialCombo* combo = ribbon_.materialCombo();
  if (!combo) return;
  // The -2 marker keeps a single selected-items entry, always last.
  constexpr int32_t kSelectedItems = -2;
  const auto found = std::find(comboData_.begin(), comboData_.end(), kSelectedItems);
  if (found != comboData_.end()) {
    // The old entry leaves both the combo and comboData_ so the indices stay aligned. For example,
    // {5, -2, 7} becomes {5, 7}, then {5, 7, -2}, and index 2 is selected.
    combo->RemoveSubset(static_cast<int>(found - comboData_.begin()));
    comboData_.erase(found);
  }
  combo->AddSubset(ToWx(text), kSelectedItems);
  comboData_.push_back(kSelectedItems);
  combo->SetSelection(static_cast<int>(comboData_.size() - 1));
}

bool FrameRibbonControls::RunMaterialSelection(CdxDataObject& object, std::vector<uint16_t>& list) {
  // The frame is the dialog's parent; list is both the starting choice and the result.
  return studio::dialogs::RunMaterialSelection(&frame_, object, list);
}

void FrameRibbonControls::RefillMaterialPaneSubsets(CdxDataObject* object) {
  // With no such pane the refill is skipped.
  if (PropertyPane* pane = frame_.Pane(1)) pane->FillSubsetSelector(object);
}

void FrameRibbonControls::ReloadMaterialPane(CdxDataObject* object, bool force) {
  PropertyPane* pane = frame_.Pane(1);
  ConfigDoc* doc = frame_.ActiveDocument();
  if (!pane || !doc) return;
  // The pane reloads from the active document's current scene and record; with no pane or no
  // document nothing is loaded.
  pane->LoadObject(doc->Core().CurrentScene(), &doc->Core().Record(), object, force);
}

// ---- the panes' owner ---------------------------------------------------------------------

PropertyEditTarget* FramePaneOwner::ActiveDocument() { return frame_.EditTarget(); }

bool FramePaneOwner::SelectMaterialSubset(uint16_t subset) {
  // The edit target is null when no document is open; it is passed on as it is.
  return frame_.ObjectEdits().SelectMaterialSubset(frame_.EditTarget(), subset);
}

// Keyboard focus returns to the canvas, which may be null when there is none.
wxWindow* FramePaneOwner::KeyboardHome() { return frame_.CanvasOwner().Canvas(); }

}  // namespace studio::shell
