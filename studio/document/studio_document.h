// The studio's document without its windows: the document record, the scene
// shown and the object selected, the one-object clipboard, the simulated screen
// shape, the scene colours mirrored for the ribbon, the template flags, the
// modified flag and the undo snapshots; and every command that edits them. The
// wx document wraps one of these and hands it its frame through StudioHost.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/hresult.h"
#include "scene_model/data_file.h"
#include "scene_model/embedded_data_map.h"
#include "scene_model/object_record.h"
#include "studio/commands/command_ids.h"
#include "studio/document/property_code.h"
#include "studio/document/property_value.h"
#include "studio/document/studio_host.h"
#include "studio/document/undo_snapshots.h"

namespace studio::document {

struct CommandState {
  bool enabled = false;
  bool checked = false;
  bool operator==(const CommandState&) const = default;
};

// What a new document starts from: a template file (UTF-8 path) chosen in the
// new-document dialogs, and the background colour picked there (0x00BBGGRR).
struct NewDocumentRequest {
  std::optional<std::string> templatePath;
  uint32_t backgroundColorref = 0;
};

// Virtual keys of the arrow-key nudge.
inline constexpr uint32_t kKeyLeft = 0x25;
inline constexpr uint32_t kKeyUp = 0x26;
inline constexpr uint32_t kKeyRight = 0x27;
inline constexpr uint32_t kKeyDown = 0x28;

class StudioDocument {
 public:
  struct ScreenSize {
    int16_t width = 0;
    int16_t height = 0;
  };

  // `desktop` is the desktop's size when the studio started; Auto Detect
  // returns to it.
  StudioDocument(StudioHost& host, StudioDialogs& dialogs, ScreenSize desktop);
  ~StudioDocument();
  StudioDocument(const StudioDocument&) = delete;
  StudioDocument& operator=(const StudioDocument&) = delete;

  // ---- document ----------------------------------------------------------------
  void DeleteContents();
  bool NewDocument(const NewDocumentRequest& request);
  // Reads the file and shows it (ReadDocumentFile, then OpenReadDocument); a
  // file that cannot be read is reported and leaves an empty document.
  bool OpenDocument(const char* utf8Path);
  // Reads a document file into a record of its own, leaving the open document
  // as it is: the one read of a file being opened.
  static HRESULT ReadDocumentFile(const char* utf8Path, std::unique_ptr<scene_model::CdxDataFile>* out);
  // What the studio says about a file it could not read.
  void ReportOpenFailure(HRESULT hr);
  // Shows a record that ReadDocumentFile read as the document (records copied,
  // embedded bytes shared); the open document goes.
  void OpenReadDocument(const scene_model::CdxDataFile& read);
  bool SaveDocument(const char* utf8Path);
  // Saves the document as a package: every file it names embedded in a copy,
  // so the open document keeps naming them.
  bool SavePackage(const char* utf8Path);
  // Writes the document to another file (a slot copy, the preview) without
  // making it the document's file: the modified flag stays as it was. A failure
  // is reported like a failed save.
  bool SaveCopyTo(const char* utf8Path);
  void UpdateSceneColours();

  scene_model::CdxDataFile& Record() { return record_; }
  const scene_model::CdxDataFile& Record() const { return record_; }
  scene_model::CdxDataScene* CurrentScene() const { return currentScene_; }
  scene_model::CdxDataObject* SelectedObject() const { return selectedObject_; }
  // The frame's selection (tree, view clicks). The object must be in the
  // current scene or null.
  void SetSelection(scene_model::CdxDataScene* scene, scene_model::CdxDataObject* object);
  bool IsModified() const { return modified_; }
  void SetModifiedFlag(bool modified = true) { modified_ = modified; }
  bool FromTemplate() const { return fromTemplate_; }
  bool TemplateCustomised() const { return templateCustomised_; }
  uint32_t BackgroundColorref() const { return backgroundColorref_; }
  uint32_t AmbientColorref() const { return ambientColorref_; }
  // The ribbon's colour buttons write their mirrors; the template wizard its flag.
  void SetBackgroundColorref(uint32_t colorref) { backgroundColorref_ = colorref; }
  void SetAmbientColorref(uint32_t colorref) { ambientColorref_ = colorref; }
  void MarkTemplateCustomised() { templateCustomised_ = true; }

  // Screen shape: 0 auto detect, -1 custom, 1 to 6 the presets.
  bool SetScreenShape(int32_t shape);
  int32_t ScreenShape() const { return screenShape_; }
  ScreenSize ScreenSizeInPixels() const { return screen_; }

  // ---- undo ----------------------------------------------------------------------
  void PushUndoSnapshot();
  void DropUndoSnapshot();
  void StepUndo(bool undo);
  bool CanUndo() const { return undo_.CanUndo(); }
  bool CanRedo() const { return undo_.CanRedo(); }
  UndoSnapshotStack& UndoStack() { return undo_; }

  // ---- property edits ------------------------------------------------------------
  // Applies `code` to the selected object, once per key of `subsets` (or once
  // for `key` without a list). True when at least one application succeeded.
  bool ApplyPropertyChange(const std::vector<uint16_t>* subsets, PropertyCode code, const PropertyValue& value,
                           const PropertyValue& maximum, SourcePane source, bool refresh, uint16_t key);
  // One application without undo or refresh.
  bool ApplyPropertyValue(PropertyCode code, const PropertyValue& value, const PropertyValue& maximum,
                          uint16_t key, bool& redraw, bool& refreshTree);
  // The refresh after an edit of the selected object.
  void OnObjectChanged(bool redraw, bool refreshTree, SourcePane source);
  bool EnsureMaterialSubset(bool& created, uint16_t key);
  // A font for the mesh (0x400001) or a text part (0x400002 with part 0 to 2),
  // as one undo step; false for any other code.
  bool ApplyFontChange(const platform::LogFont& font, PropertyCode code, bool refresh);
  bool DeleteMaterialSubset(uint16_t key);

  // ---- insertion, clipboard, deletion ---------------------------------------------
  void InsertObject2D(uint32_t shapeCode);
  void InsertObject3D(uint32_t shapeCode);
  // `galleryShape` -1: the ribbon's main button (the text dialog).
  void InsertObject3DText(int64_t galleryShape);
  void AddLightSource(bool select, bool withUndo);
  void ImportObject(bool withMaterials);
  // The import after the file prompt. Failures are reported; the document is
  // left exactly as it was.
  HRESULT ImportObjectFile(const std::string& utf8Path, bool withMaterials);
  void EditCopy();
  void EditCut();
  void EditPaste();
  void ObjectDelete();
  void ObjectRename();
  void DeleteObject(bool cut, scene_model::CdxDataObject* object);
  bool ClipboardValid() const { return clipboardValid_; }
  const scene_model::CdxDataObject& Clipboard() const { return clipboard_; }

  // ---- arrangement -----------------------------------------------------------------
  void SetObjectGridPosition(float x, float y, bool setX, bool setY);
  void SetPositionFromGallery(int index);
  void ScaleSelectedObject(float dx, float dy, float dz);
  void RotateSelectedObject(int axis, float step);
  void NudgeSelectedObject(uint32_t virtualKey, bool shift, bool ctrl);
  bool SetObjectPosition(const scene_model::ValueRange* x, const scene_model::ValueRange* y);
  bool SetObjectScale(const scene_model::ValueRange* x, const scene_model::ValueRange* y, const scene_model::ValueRange* z);
  bool SetObjectOrientation(const scene_model::ValueRange& z);
  CommandState UpdateTextAlignmentUI(uint32_t part, int alignment) const;

  // ---- command ids -----------------------------------------------------------------
  // The ribbon and menu commands that need nothing but the document; false for
  // an id this table does not hold.
  bool ExecuteCommand(uint32_t id);
  std::optional<CommandState> QueryCommand(uint32_t id) const;
  // "Edit 3D Text": enabled for a selected 3D text object only.
  // Kept for document_editors.cpp; elsewhere the command is studio::commands::kObjectEditText.
  static constexpr uint32_t kEditText3DCommand = studio::commands::kObjectEditText;

  // The commands of the table, also reachable on their own.
  void ToggleVisible();
  void ToggleBackground();
  void ToggleForeground();
  void ToggleChild();
  bool IsEditableSelection() const;

 private:
  // One edit of the selected object: the snapshot is kept, the object marked
  // modified and true returned only when the edit changed it.
  bool EditSelectedObject(const std::function<void(scene_model::CdxDataObject&)>& change);
  void SelectNewObject(scene_model::CdxDataObject* object);
  void BindToDocument(std::unique_ptr<scene_model::CdxDataObject>& object);
  void CommonRefresh(bool tree);
  bool AddToScene(std::unique_ptr<scene_model::CdxDataObject> object, bool assignId);
  void RestoreSnapshot(const UndoSnapshot& snapshot);
  void NameUnnamedObjects();

  StudioHost& host_;
  StudioDialogs& dialogs_;
  int32_t screenShape_ = 0;
  ScreenSize desktop_;
  ScreenSize screen_;
  uint32_t backgroundColorref_ = 0;
  uint32_t ambientColorref_ = 0x222222;
  scene_model::CdxDataScene* currentScene_ = nullptr;
  scene_model::CdxDataObject* selectedObject_ = nullptr;
  // The clipboard keeps its own embedded entries (sharing their bytes), so it
  // outlives the document it was copied from.
  scene_model::EmbeddedDataMap clipboardMap_;
  scene_model::CdxDataObject clipboard_;
  bool clipboardValid_ = false;
  bool templateCustomised_ = false;
  bool fromTemplate_ = false;
  bool modified_ = false;
  UndoSnapshotStack undo_;
  scene_model::CdxDataFile record_;
};

// An object of a scene's light list.
inline bool IsLight(const scene_model::CdxDataObject& object) { return object.values.listFlag == 1; }

// The stored form of an object, by which an edit tells whether it changed
// anything; nothing when the object cannot be written.
std::optional<std::vector<uint8_t>> StoredObjectForm(scene_model::CdxDataObject& object);

// Colours: the model keeps 0xAARRGGBB, the ribbon 0x00BBGGRR.
constexpr uint32_t ArgbToColorref(uint32_t argb) {
  return ((argb & 0xFF) << 16) | (argb & 0xFF00) | ((argb >> 16) & 0xFF);
}
constexpr uint32_t ColorrefToRgb(uint32_t colorref) { return ArgbToColorref(colorref) & 0xFFFFFF; }

}  // namespace studio::document
