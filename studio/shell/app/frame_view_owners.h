// The main frame's side of its two document windows: the editing canvas in the
// centre and the objects pane with the axis view at the left. Each owner makes
// and keeps its windows and turns what they ask for into the frame's own steps,
// so the frame only tells them what changed.
#pragma once

#include <cstdint>
#include <string>

#include "studio/commands/command_ids.h"
#include "studio/commands/window_ids.h"
#include "studio/shell/canvas/editing_canvas.h"
#include "studio/shell/panes/axis_view.h"
#include "studio/shell/panes/objects_pane.h"

namespace studio::document {
class StudioDocument;
}  // namespace studio::document
class wxPanel;

namespace studio::shell {

class MainFrame;

// The studio's command numbers as the frame's command ids (Cut, Copy, Paste,
// Delete, Rename, Insert Light, else cmd::WindowIdOf the number); 0 for none.
int FrameCommandId(uint32_t command);
// Sends a studio command to the frame as its menu command would.
void RunStudioCommand(MainFrame& frame, uint32_t command);
// Whether the frame would run that command now (false for one nothing handles).
bool StudioCommandEnabled(MainFrame& frame, uint32_t command);
// Whether the frame shows the command checked (the ribbon's check boxes); nullopt when it has no mark.
std::optional<bool> StudioCommandChecked(MainFrame& frame, uint32_t command);

// The Rulers check's frame command id.
inline constexpr int kIdViewRulers = commands::WindowIdOf(commands::kViewRuler);

class FrameCanvasOwner : public studio::shell::EditingCanvasOwner {
 public:
  // The canvas goes into `centre`'s sizer below what is there.
  FrameCanvasOwner(MainFrame& frame, wxPanel& centre);
  ~FrameCanvasOwner() override;

  // Shows `document` (null: none); a canvas is made for each document and
  // destroyed before its document goes.
  void Show(studio::document::StudioDocument* document);
  // A document update hint; nothing without a canvas.
  void Update(uint32_t hint);
  studio::shell::EditingCanvas* Canvas() const { return canvas_; }
  // One page of the scene for printing; null without a document.
  wxPrintout* CreatePrintout();

  // EditingCanvasOwner
  void ShowStatusText(const std::u16string& text) override;
  void SelectObject(scene_model::CdxDataObject* object) override;
  void SelectNextTreeObject() override;
  void SaveShowRuler(bool shown) override;
  void RunCommand(uint32_t commandId) override;
  std::optional<bool> CommandEnabled(uint32_t commandId) override;
  std::optional<bool> CommandChecked(uint32_t commandId) override;

 private:
  MainFrame& frame_;
  wxPanel& centre_;
  studio::shell::EditingCanvas* canvas_ = nullptr;
  studio::document::StudioDocument* document_ = nullptr;
};

class FrameObjectsOwner : public ObjectsPaneOwner {
 public:
  explicit FrameObjectsOwner(MainFrame& frame);
  ~FrameObjectsOwner() override;

  ObjectsPane* Pane() const { return pane_; }
  AxisView* Axis() const { return axis_; }

  // The tree of `document` (null: none) and its current scene.
  void Rebuild(studio::document::StudioDocument* document);
  // The frame's selection changed.
  void Select(scene_model::CdxDataObject* object);
  // One object was edited.
  void Update(const scene_model::CdxDataObject& object);
  // Tab in the canvas: the object after the selected item, selected everywhere.
  void SelectNextObject();

  // ObjectsPaneOwner
  void OnPaneSelectObject(scene_model::CdxDataObject* object, scene_model::CdxDataScene* scene, scene_model::CdxDataFile* document) override;
  void DeleteObject(scene_model::CdxDataObject& object) override;
  void RunAlbumAction(const studio::document::AlbumAction& action) override;
  void RunFrameCommand(uint32_t command) override;
  std::optional<bool> CommandEnabled(uint32_t command) override;
  std::optional<bool> CommandChecked(uint32_t command) override;

 private:
  MainFrame& frame_;
  ObjectsPane* pane_ = nullptr;
  AxisView* axis_ = nullptr;
};

// The ribbon's shape galleries as the objects pane lists them.
studio::document::ObjectImageTable GalleryImageTable();

}  // namespace studio::shell
