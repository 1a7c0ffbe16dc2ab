// The objects pane: the document's scene and albums as a wx tree mirrored from
// ObjectsTreeModel, in step with the frame's selection both ways, with the
// Delete key, the context menus and the album commands of ObjectsPaneState.
#pragma once

#include <memory>
#include <optional>
#include <unordered_map>

#include <wx/menu.h>
#include <wx/panel.h>
#include <wx/treectrl.h>

#include "studio/document/jobs/objects_tree.h"
#include "studio/shell/panes/tree_images.h"

namespace scene_model {
class CdxDataFile;
class CdxDataObject;
class CdxDataScene;
}  // namespace scene_model

namespace studio::shell {

// What the pane needs of the main frame that holds it.
class ObjectsPaneOwner {
 public:
  virtual ~ObjectsPaneOwner() = default;
  // The user selected an item: the object to select everywhere else (null for
  // none), with the scene and document the pane shows.
  virtual void OnPaneSelectObject(scene_model::CdxDataObject* object, scene_model::CdxDataScene* scene, scene_model::CdxDataFile* document) = 0;
  // Delete on an object item: the active document deletes it, asking first.
  virtual void DeleteObject(scene_model::CdxDataObject& object) = 0;
  // An album double-clicked or chosen from its menu: edit or delete it.
  virtual void RunAlbumAction(const studio::document::AlbumAction& action) = 0;
  // A command of an object, light or album-root menu, for the frame to run.
  virtual void RunFrameCommand(uint32_t command) = 0;
  // Whether the frame would run that command now; nullopt leaves it enabled.
  virtual std::optional<bool> CommandEnabled(uint32_t) { return std::nullopt; }
  // Whether the frame shows that command checked (the layer and Visible marks).
  virtual std::optional<bool> CommandChecked(uint32_t) { return std::nullopt; }
};

class ObjectsPane : public wxPanel {
 public:
  static constexpr int kTreeId = 310;

  // `images` lists the ribbon's shape galleries; the pane sets its bases.
  ObjectsPane(wxWindow* parent, ObjectsPaneOwner& owner, studio::document::ObjectImageTable images, wxWindowID id = wxID_ANY);
  ~ObjectsPane() override;

  // After any structural change: the document (null: none) and its current scene.
  void RebuildTree(scene_model::CdxDataFile* document, scene_model::CdxDataScene* scene);
  // The frame's selection changed (null: nothing). Tells the owner nothing back.
  void SelectObjectItem(scene_model::CdxDataObject* object);
  // After an edit of one object: its text and picture.
  void UpdateObjectItem(const scene_model::CdxDataObject& object);

  wxTreeCtrl& Tree() { return *tree_; }
  const studio::document::ObjectsTreeModel& Model() const { return model_; }
  const studio::document::ObjectsPaneState& State() const { return state_; }
  const studio::document::ObjectImageTable& Images() const { return table_; }
  // The wx item of a model item (invalid when not shown), and back.
  wxTreeItemId ItemOf(const studio::document::TreeItem* item) const;
  studio::document::TreeItem* ModelItem(const wxTreeItemId& id) const;
  // The context menu for a model item, null when it has none. Its items' ids
  // map to commands through MenuCommand.
  std::unique_ptr<wxMenu> MakeContextMenu(const studio::document::TreeItem* item) const;
  static int MenuItemId(uint32_t command);
  static uint32_t MenuCommand(int itemId);  // 0 for an id of no command
  // Wide enough to show the roots' captions whole.
  wxSize DoGetBestClientSize() const override;
  // Runs a menu command as a choice from the menu of `item` would.
  void RunMenuCommand(const studio::document::TreeItem* item, uint32_t command);

 private:
  void Fill(const studio::document::TreeItem& item, const wxTreeItemId& parent);
  void ShowItem(const studio::document::TreeItem& item, const wxTreeItemId& id);
  void OnSelChanged(wxTreeEvent& event);
  void OnKeyDown(wxTreeEvent& event);
  void OnActivated(wxTreeEvent& event);
  void OnRightClick(wxTreeEvent& event);
  void OnGetToolTip(wxTreeEvent& event);
  void OnPaint(wxPaintEvent& event);
  void OnSize(wxSizeEvent& event);

  ObjectsPaneOwner& owner_;
  studio::document::ObjectImageTable table_;
  ObjectsImageList images_;
  wxTreeCtrl* tree_ = nullptr;
  studio::document::ObjectsTreeModel model_;
  studio::document::ObjectsPaneState state_;
  std::unordered_map<const studio::document::TreeItem*, wxTreeItemId> ids_;
  bool selecting_ = false;  // a selection the frame asked for: not echoed back
  bool reporting_ = false;  // the owner is being told of the user's selection
};

}  // namespace studio::shell
