/*
 * Joins the main frame to its document windows. A table with a fallback turns studio command
 * numbers into frame ids, and three helpers check or run a command through the ribbon router, else
 * the document commands, else a menu event. FrameCanvasOwner makes and destroys the centre's
 * editing canvas for each document, and FrameObjectsOwner keeps the objects tree and axis view;
 * both pass selections to the frame's SelectFromPanes and commands to these helpers.
 */
#include "studio/shell/app/frame_view_owners.h"

#include <wx/panel.h>
#include <wx/settings.h>
#include <wx/sizer.h>

#include "foundation/ui/wx_text.h"
#include "scene_model/data_file.h"
#include "scene_model/scene_record.h"
#include "studio/commands/command_ids.h"
#include "studio/commands/window_ids.h"
#include "studio/document/document_editors.h"
#include "studio/document/view/kept_images.h"
#include "studio/shell/app/config_doc.h"
#include "studio/shell/app/frame_commands.h"
#include "studio/shell/app/main_frame.h"
#include "studio/shell/app/shell_services.h"
#include "studio/shell/ribbon/gallery_shape_map.h"
#include "studio/shell/ribbon/ribbon_command_ids.h"
#include "studio/shell/ribbon/ribbon_definition.h"

using namespace scene_model;
using namespace studio::document;

using nsTolvar::ToWx;

namespace studio::shell {

namespace {

// The studio's settings of the editing view.
constexpr char16_t kShowRulerSetting[] = u"ShowRuler";
constexpr char16_t kPictureMaxPixelsSetting[] = u"ViewPictureMaxPixels";

struct CommandMapping {
  uint32_t command;
  int id;
};
// FrameCommandId checks these pairs first; any other number falls back to commands::WindowIdOf.
constexpr CommandMapping kCommandIds[] = {
    {commands::kEditCut, wxID_CUT}, {commands::kEditCopy, wxID_COPY}, {commands::kEditPaste, wxID_PASTE},
    {commands::kObjectDelete, wxID_DELETE}, {commands::kObjectRename, kIdObjectRename}, {commands::kSceneInsertLight, kIdInsertLight},
};

// The gallery's shape numbers in the map's order from index 0; an unknown gallery gives an empty
// list.
std::vector<uint32_t> GalleryShapes(const ribbon::RibbonDefinition& definition, uint32_t gallery) {
  std::vector<uint32_t> shapes;
  const ribbon::RibbonGallery* found = definition.FindGallery(gallery);
  if (!found) return shapes;
  const ribbon::GalleryShapeMap map(*found);
  for (size_t i = 0; i < map.size(); ++i) shapes.push_back(map.ShapeAt(static_cast<int>(i)));
  return shapes;
}

}  // namespace

int FrameCommandId(uint32_t command) {
  for (const CommandMapping& m : kCommandIds) {
    if (m.command == command) return m.id;
  }
  return commands::WindowIdOf(command);
}

bool StudioCommandEnabled(MainFrame& frame, uint32_t command) {
  // A command of the ribbon file takes the router's state, as the ribbon shows it.
  if (ribbon::FindCommand(command)) return frame.Router().StateOf(command).enabled;
  if (IsMenuOnlyDocumentCommand(command)) {
    // A nullopt state counts as disabled.
    const std::optional<ribbon::RibbonCommandState> state = frame.DocumentCommands().GetRibbonCommandState(command);
    return state && state->enabled;
  }
  const int id = FrameCommandId(command);
  if (id == 0) return false;
  // The frame's own commands: their update handler decides; one that none
  // answers has no work here.
  wxUpdateUIEvent event(id);
  event.SetEventObject(&frame);
  frame.GetEventHandler()->ProcessEvent(event);
  // Enabled only if some handler called Enable, and with true; when no handler answers,
  // GetSetEnabled is false and the command counts as disabled.
  return event.GetSetEnabled() && event.GetEnabled();
}

std::optional<bool> StudioCommandChecked(MainFrame& frame, uint32_t command) {
  // Only ribbon and menu-only document commands carry a mark; the frame's menu commands always
  // give nullopt.
  if (ribbon::FindCommand(command)) return frame.Router().StateOf(command).checked;
  if (IsMenuOnlyDocumentCommand(command)) {
    const std::optional<ribbon::RibbonCommandState> state = frame.DocumentCommands().GetRibbonCommandState(command);
    return state ? state->checked : std::nullopt;
  }
  return std::nullopt;
}

void RunStudioCommand(MainFrame& frame, uint32_t command) {
  // A command of the ribbon file goes through its router, as a click on the
  // ribbon does; the frame's own commands arrive as menu commands.
  if (ribbon::FindCommand(command)) {
    ribbon::RibbonCommand ribbonCommand;
    ribbonCommand.id = command;
    // The result is dropped; SendRibbonCommand itself refuses a disabled command.
    frame.SendRibbonCommand(ribbonCommand);
    return;
  }
  if (IsMenuOnlyDocumentCommand(command)) {
    // The document commands are called directly here, with no router to check the state first, so
    // the check is made here.
    if (!StudioCommandEnabled(frame, command)) return;
    ribbon::RibbonCommand documentCommand;
    documentCommand.id = command;
    frame.DocumentCommands().OnRibbonCommand(documentCommand);
    return;
  }
  const int id = FrameCommandId(command);
  if (id == 0) return;
  wxCommandEvent event(wxEVT_MENU, id);
  event.SetEventObject(&frame);
  // The event goes through the frame's handler chain, so its wxEVT_MENU bindings, such as the
  // Rulers one below, run it.
  frame.GetEventHandler()->ProcessEvent(event);
}

ObjectImageTable GalleryImageTable() {
  ObjectImageTable table;
  ribbon::RibbonDefinition definition;
  std::string error;
  // Without the ribbon file the objects show the base pictures only.
  if (FAILED(ribbon::LoadStudioRibbon(definition, error))) return table;
  table.shapes2D = GalleryShapes(definition, ribbon::cmd::kInsertObject2D);
  table.shapes3D = GalleryShapes(definition, ribbon::cmd::kInsertObject3D);
  table.specialShapes = GalleryShapes(definition, ribbon::cmd::kInsertObject3DText);
  return table;
}

// ---- FrameCanvasOwner -----------------------------------------------------------------

FrameCanvasOwner::FrameCanvasOwner(MainFrame& frame, wxPanel& centre) : frame_(frame), centre_(centre) {
  // Without a document the centre is the empty workspace.
  centre_.SetBackgroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_APPWORKSPACE));
  // Bound on the frame under kIdViewRulers, so RunStudioCommand and StudioCommandEnabled reach
  // these two handlers for that id.
  frame_.Bind(
      wxEVT_MENU,
      [this](wxCommandEvent&) {
        if (canvas_) canvas_->ToggleRuler();
      },
      kIdViewRulers);
  frame_.Bind(
      wxEVT_UPDATE_UI,
      [this](wxUpdateUIEvent& event) {
        event.Enable(canvas_ != nullptr);
        // Without a canvas the item is disabled and its check shows the stored ShowRuler setting,
        // read with a default of 1.
        event.Check(canvas_ ? canvas_->RulerShown() : ReadStudioSetting(kShowRulerSetting, 1) != 0);
      },
      kIdViewRulers);
}

FrameCanvasOwner::~FrameCanvasOwner() {
  Show(nullptr);
  // A closed view's image memory waits for the next document's view (the
  // old view goes before the new one comes); with the frame no view follows.
  studio::document::ReleaseKeptImages();
}

void FrameCanvasOwner::Show(StudioDocument* document) {
  // Returns when this document is already shown with a canvas, or when none is asked for and none
  // exists; the same document without a canvas gets a new one.
  if (document == document_ && (canvas_ != nullptr) == (document != nullptr)) return;
  if (canvas_) {
    EditingCanvas* gone = canvas_;
    // canvas_ is cleared before the delete, so calls into this owner during the canvas's
    // destruction find no canvas.
    canvas_ = nullptr;
    delete gone;
  }
  document_ = document;
  if (document) {
    studio::document::ViewSettings settings;
    settings.showRuler = ReadStudioSetting(kShowRulerSetting, 1) != 0;
    // A stored value, even 0 (the smallest budget), is the user's; only a
    // missing one gives the default. Two defaults tell the two apart.
    const uint32_t maxPixels = ReadStudioSetting(kPictureMaxPixelsSetting, 0);
    // The two reads agree only when a value is stored: a stored 5000 reads 5000 both times and is
    // used, while a missing one reads 0 then 1 and the default stays.
    if (maxPixels == ReadStudioSetting(kPictureMaxPixelsSetting, 1)) settings.pictureMaxPixels = maxPixels;
    canvas_ = new EditingCanvas(&centre_, *document, *this, settings);
    // Proportion 1 gives the canvas all the height below the message bar.
    centre_.GetSizer()->Add(canvas_, 1, wxEXPAND);
  }
  centre_.Layout();
}

void FrameCanvasOwner::Update(uint32_t hint) {
  if (canvas_) canvas_->OnDocumentUpdate(hint);
}

wxPrintout* FrameCanvasOwner::CreatePrintout() { return canvas_ ? canvas_->CreatePrintout() : nullptr; }

void FrameCanvasOwner::ShowStatusText(const std::u16string& text) {
  frame_.SetStatusText(ToWx(text));
}

void FrameCanvasOwner::SelectObject(CdxDataObject* object) {
  if (!document_) return;
  frame_.SelectFromPanes(document_->CurrentScene(), object);
}

void FrameCanvasOwner::SelectNextTreeObject() { frame_.objectsOwner_->SelectNextObject(); }

void FrameCanvasOwner::SaveShowRuler(bool shown) { WriteStudioSetting(kShowRulerSetting, shown ? 1 : 0); }

void FrameCanvasOwner::RunCommand(uint32_t commandId) { RunStudioCommand(frame_, commandId); }

std::optional<bool> FrameCanvasOwner::CommandEnabled(uint32_t commandId) {
  return StudioCommandEnabled(frame_, commandId);
}

std::optional<bool> FrameCanvasOwner::CommandChecked(uint32_t commandId) {
  return StudioCommandChecked(frame_, commandId);
}

// ---- FrameObjectsOwner -----------------------------------------------------------------

FrameObjectsOwner::FrameObjectsOwner(MainFrame& frame) : frame_(frame) {
  pane_ = new ObjectsPane(&frame_, *this, GalleryImageTable());
  axis_ = new AxisView(&frame_);
}

FrameObjectsOwner::~FrameObjectsOwner() {
  // The pane calls this owner while it goes; it goes first.
  delete pane_;
  delete axis_;
}

void FrameObjectsOwner::Rebuild(StudioDocument* document) {
  if (!document) {
    pane_->RebuildTree(nullptr, nullptr);
    return;
  }
  pane_->RebuildTree(&document->Record(), document->CurrentScene());
  // Selecting after the rebuild marks the new tree's item for the document's selected object.
  pane_->SelectObjectItem(document->SelectedObject());
}

void FrameObjectsOwner::Select(CdxDataObject* object) { pane_->SelectObjectItem(object); }

void FrameObjectsOwner::Update(const CdxDataObject& object) { pane_->UpdateObjectItem(object); }

void FrameObjectsOwner::SelectNextObject() {
  const ObjectsTreeModel& model = pane_->Model();
  if (model.Roots().empty()) return;
  TreeItem* current = pane_->ModelItem(pane_->Tree().GetSelection());
  TreeItem* next = model.FindNextObjectItem(current, current);
  // No next item, or one without an object, leaves the selection as it is.
  if (!next || !next->object) return;
  // The frame's selection changes first, then the tree's item is selected to match.
  frame_.SelectFromPanes(model.Scene(), next->object);
  pane_->SelectObjectItem(next->object);
}

void FrameObjectsOwner::OnPaneSelectObject(CdxDataObject* object, CdxDataScene* scene, CdxDataFile*) {
  frame_.SelectFromPanes(scene, object);
}

void FrameObjectsOwner::DeleteObject(CdxDataObject& object) {
  ConfigDoc* doc = frame_.ActiveDocument();
  if (!doc) return;
  doc->Core().DeleteObject(false, &object);
}

void FrameObjectsOwner::RunAlbumAction(const AlbumAction& action) {
  // That album itself is edited, or deleted after the question.
  ConfigDoc* doc = frame_.ActiveDocument();
  if (!doc) return;
  // A DocumentEditors is made for each action over the active document and the frame's dialogs and
  // prompts; None does nothing.
  DocumentEditors editors(doc->Core(), frame_, frame_, frame_.EditorDialogWindows(), frame_.EditorPrompts());
  switch (action.kind) {
    case AlbumAction::EditPictureAlbum: editors.EditPictureAlbum(action.albumId); break;
    case AlbumAction::EditStoryAlbum: editors.EditStoryAlbum(action.albumId); break;
    case AlbumAction::DeletePictureAlbum: editors.DeletePictureAlbum(action.albumId); break;
    case AlbumAction::DeleteStoryAlbum: editors.DeleteStoryAlbum(action.albumId); break;
    case AlbumAction::None: break;
  }
}

void FrameObjectsOwner::RunFrameCommand(uint32_t command) { RunStudioCommand(frame_, command); }

std::optional<bool> FrameObjectsOwner::CommandEnabled(uint32_t command) {
  // The pane's Delete deletes the item's object as the Delete key does.
  if (command == commands::kEditClear) {
    ConfigDoc* doc = frame_.ActiveDocument();
    // Enabled only when an active document has a selected object.
    return doc && doc->Core().SelectedObject();
  }
  return StudioCommandEnabled(frame_, command);
}

std::optional<bool> FrameObjectsOwner::CommandChecked(uint32_t command) { return StudioCommandChecked(frame_, command); }

}  // namespace studio::shell
