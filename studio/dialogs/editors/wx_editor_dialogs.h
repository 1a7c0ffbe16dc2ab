// The document's dialog editors on wx: each EditorDialogs call builds its
// dialog or sheet on the frame, fills it, runs it modally and hands back what
// it ended with. The effect page, material mechanic and 3D text dialogs come
// from studio/dialogs/effects unless the frame sets a hook of its own; the
// album managers are reached through hooks, and without one count as cancelled.
#pragma once

#include <functional>

#include "studio/dialogs/kit/dialog_kit.h"
#include "studio/document/document_editors.h"

class wxWindow;
class wxTextCtrl;

namespace studio::dialogs {

class WxEditorDialogs : public studio::document::EditorDialogs {
 public:
  WxEditorDialogs(wxWindow* parent, studio::document::UiPrompts& prompts) : parent_(parent), prompts_(prompts) {}

  bool RunTemplateWizard(studio::document::TemplateVariableMap& map, bool withStartPage) override;
  bool EditConditions(studio::document::ConditionTexts& texts) override;
  bool EditEffect(studio::document::PropertyCode code, studio::document::EffectPageValues& values) override;
  bool EditPictureSheet(const studio::document::PageTargets& targets, studio::document::PictureSourceValues& source) override;
  bool EditOverlayText(studio::document::OverlayTextValues& values, const scene_model::CdxDataFile* record) override;
  bool SelectObject(const scene_model::CdxDataScene& scene, uint32_t& chosen) override;
  bool EditTextMesh(studio::document::TextMeshChoice& choice, bool fontFirst) override;
  bool EditPadding(const studio::document::PageTargets& targets) override;
  bool MaterialMechanic(studio::document::StudioDocument& document, scene_model::CdxDataObject& object) override;
  bool EditSceneSetup(studio::document::SceneSetupValues& values) override;
  bool EditReflections(const scene_model::CdxDataScene& scene, studio::document::ReflectionChoice& choice) override;
  bool ManagePictureAlbums(scene_model::CdxDataFile& record, bool& changed) override;
  bool ManageStoryAlbums(scene_model::CdxDataFile& record, bool& changed) override;
  bool EditPictureAlbum(scene_model::CdxDataFile& record, scene_model::CdxDataTextureAlbum& album, uint32_t references) override;
  bool EditStoryAlbum(scene_model::CdxDataFile& record, scene_model::CdxDataTextAlbum& album) override;
  bool EditDocumentInfo(studio::document::DocumentInfo& info) override;

  // Dialogs of other parts of the studio, set by the frame.
  std::function<bool(wxWindow*, studio::document::PropertyCode, studio::document::EffectPageValues&)> effectPage;
  std::function<bool(wxWindow*, studio::document::StudioDocument&, scene_model::CdxDataObject&)> materialMechanic;
  std::function<bool(wxWindow*, studio::document::TextMeshChoice&, bool)> textMesh;
  // The album windows of album_dialogs.h unless replaced.
  std::function<bool(wxWindow*, scene_model::CdxDataFile&, bool&)> pictureAlbumManager;
  std::function<bool(wxWindow*, scene_model::CdxDataFile&, bool&)> storyAlbumManager;
  std::function<bool(wxWindow*, scene_model::CdxDataFile&, scene_model::CdxDataTextureAlbum&, uint32_t)> pictureAlbumEditor;
  std::function<bool(wxWindow*, scene_model::CdxDataFile&, scene_model::CdxDataTextAlbum&)> storyAlbumEditor;
  std::function<void(wxTextCtrl*, wxWindow*)> insertTextTag;
  // The conditions dialog's menu buttons: a date or time value into the edit.
  std::function<void(wxTextCtrl*, wxWindow*)> insertConditionValue;
  // The picture fields' Gallery button (reflections, picture page).
  PictureBrowser browsePicture;

 private:
  wxWindow* parent_;
  studio::document::UiPrompts& prompts_;
};

// The document core's own dialogs (object file prompt, delete question, name,
// template wizard after a new document); the 3D text dialog through its hook.
class WxStudioDialogs : public studio::document::StudioDialogs {
 public:
  WxStudioDialogs(wxWindow* parent, studio::document::UiPrompts& prompts) : parent_(parent), prompts_(&prompts) {}
  // The documents keep these dialogs for their life, so the prompts they ask can be replaced.
  void SetPrompts(studio::document::UiPrompts& prompts) { prompts_ = &prompts; }

  std::optional<std::string> PromptForObjectFile() override;
  std::optional<studio::document::TextMeshChoice> EditTextMesh() override;
  bool ConfirmDelete(const std::u16string& objectName) override;
  std::optional<std::u16string> EditName(const std::u16string& current) override;
  bool RunTemplateWizard(scene_model::CdxDataFile& document) override;

  std::function<bool(wxWindow*, studio::document::TextMeshChoice&, bool)> textMesh;

 private:
  wxWindow* parent_;
  studio::document::UiPrompts* prompts_;
};

// The text of the delete question for an object.
std::u16string DeleteObjectQuestion(const std::u16string& objectName);

// The template wizard right after a document was made from a template: shown
// with its start page when the document has anything to customise. True when
// it was shown.
bool RunTemplateWizardForNewDocument(wxWindow* parent, scene_model::CdxDataFile& document, studio::document::UiPrompts& prompts);

}  // namespace studio::dialogs
