// The document's editors that open a dialog or sheet: properties that need more
// than a grid cell (conditions, effects, pictures, overlay text, child objects,
// 3D text and fonts), the ribbon's numeric edits, the scene, album and document
// information commands, and the template wizard. Each editor fills its dialog
// and writes the result back with the plain functions of editor_values.h;
// DocumentEditors brackets them with the undo snapshots, modified flag and
// refresh each editor has. Which command opens which editor is the table in
// editor_commands.cpp.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "studio/commands/command_ids.h"
#include "studio/document/editor_values.h"
#include "studio/document/studio_document.h"
#include "studio/document/template_variables.h"
#include "studio/document/ui_prompts.h"

namespace scene_model {
class CdxDataTextAlbum;
class CdxDataTextureAlbum;
}  // namespace scene_model

namespace studio::document {

// ---- what the editors need of the windows ----------------------------------------------

// What the picture and padding sheets' pages work on.
struct PageTargets {
  StudioDocument* document = nullptr;
  scene_model::CdxDataObject* object = nullptr;
  scene_model::CdxDataScene* scene = nullptr;
  scene_model::CdxDataFile* record = nullptr;
  int32_t subset = -1;
  const std::vector<uint16_t>* subsets = nullptr;
};

// The main frame's state the editors read, and the one message they post.
class EditorFrame {
 public:
  virtual ~EditorFrame() = default;
  virtual uint32_t RibbonColor(uint32_t commandId) = 0;  // 0x00BBGGRR
  virtual std::optional<std::u16string> RibbonEditText(uint32_t editId) = 0;
  virtual const std::vector<uint16_t>& SelectedSubsets() = 0;
  virtual bool CurrentMaterialLit() = 0;
  // The ribbon's current material subset and whether the shape has a shape variable.
  virtual uint16_t CurrentSubset() = 0;
  virtual bool ShapeHasVariable() = 0;
  // The objects pane reloads the albums (posted, never sent).
  virtual void PostDocumentTreeChanged() = 0;
};

// The dialogs and sheets. Each returns true when it ended with OK or Finish.
class EditorDialogs : public TemplateWizardUi {
 public:
  virtual bool EditConditions(ConditionTexts& texts) = 0;
  virtual bool EditEffect(PropertyCode code, EffectPageValues& values) = 0;
  // The two-page picture sheet; its pages apply their values themselves.
  virtual bool EditPictureSheet(const PageTargets& targets, PictureSourceValues& source) = 0;
  virtual bool EditOverlayText(OverlayTextValues& values, const scene_model::CdxDataFile* record) = 0;
  // Objects of the scene with an object id; `chosen` 0 is none.
  virtual bool SelectObject(const scene_model::CdxDataScene& scene, uint32_t& chosen) = 0;
  virtual bool EditTextMesh(TextMeshChoice& choice, bool fontFirst) = 0;
  virtual bool EditPadding(const PageTargets& targets) = 0;
  virtual bool MaterialMechanic(StudioDocument& document, scene_model::CdxDataObject& object) = 0;
  virtual bool EditSceneSetup(SceneSetupValues& values) = 0;
  virtual bool EditReflections(const scene_model::CdxDataScene& scene, ReflectionChoice& choice) = 0;
  // The album dialogs edit the record in place; `changed` reports a change.
  virtual bool ManagePictureAlbums(scene_model::CdxDataFile& record, bool& changed) = 0;
  virtual bool ManageStoryAlbums(scene_model::CdxDataFile& record, bool& changed) = 0;
  virtual bool EditPictureAlbum(scene_model::CdxDataFile& record, scene_model::CdxDataTextureAlbum& album, uint32_t references) = 0;
  virtual bool EditStoryAlbum(scene_model::CdxDataFile& record, scene_model::CdxDataTextAlbum& album) = 0;
  virtual bool EditDocumentInfo(DocumentInfo& info) = 0;
};

class DocumentEditors {
 public:
  DocumentEditors(StudioDocument& document, StudioHost& host, EditorFrame& frame, EditorDialogs& dialogs,
                  UiPrompts& prompts);

  // False without a selected object or for a code without an editor.
  bool EditPropertyWithDialog(uint16_t key, PropertyCode code, const std::vector<uint16_t>* subsets);
  bool EditEffectProperty(bool& refreshTree, const std::vector<uint16_t>* subsets, PropertyCode code, bool& redraw,
                          uint16_t key);
  // StudioDocument::ApplyFontChange; false for no font.
  bool ApplyFontChange(const platform::LogFont* font, PropertyCode code, bool refresh);
  bool EditTextPartFont(PropertyCode code);
  void ApplyRibbonEditValue(PropertyCode code, uint32_t editId);
  void ToggleLighting();
  void EditPadding();
  void MaterialMechanic();

  void SceneBackgroundColour();
  void SceneAmbientColour();
  void ChooseBackgroundColour();
  void SceneSetup();
  void SceneReflections();
  void ManagePictureAlbums();
  void ManageStoryAlbums();
  void EditPictureAlbum(uint8_t id);
  void EditStoryAlbum(uint8_t id);
  void DeletePictureAlbum(uint8_t id);
  void DeleteStoryAlbum(uint8_t id);
  void FileProperties();

  bool RunTemplateWizard(bool fromNewTemplate, bool* applied);
  void OnTemplateWizard();

  // The ribbon and menu commands above by id; false for an id not handled here.
  bool ExecuteCommand(uint32_t id);
  // A ribbon edit whose text ExecuteCommand applies as one property change.
  static bool IsRibbonEdit(uint32_t id);
  // The ribbon states these editors decide (lighting, specular, fill angle,
  // second colour, shape variable, 3D text); nothing for other ids.
  std::optional<CommandState> QueryCommand(uint32_t id) const;

 private:
  // An album dialog ended: a change marks the document and reloads the pane's
  // albums, anything else drops the snapshot taken before it.
  void FinishAlbumEdit(bool changed);

  StudioDocument& document_;
  StudioHost& host_;
  EditorFrame& frame_;
  EditorDialogs& dialogs_;
  UiPrompts& prompts_;
};

}  // namespace studio::document
