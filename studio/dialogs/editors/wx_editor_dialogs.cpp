/*
 * Runs each document editor as a modal wx dialog, sheet or wizard on `parent_`. The caller's
 * values are copied in, the window is run, and values are copied back only when it ends accepted.
 * A hook such as `effectPage`, `textMesh`, `materialMechanic` or one of the album hooks takes over
 * its call when set; otherwise the built-in runner from the effects and album headers is used.
 * Plain dialogs are made through `ScopedDialog`, so `Destroy()` is called on them when the call
 * returns. Wizard pages are made with `new` and handed to a sheet with `AddPage`.
 */
#include "studio/dialogs/editors/wx_editor_dialogs.h"

#include "studio/dialogs/editors/album_dialogs.h"
#include "studio/dialogs/editors/document_dialogs.h"
#include "studio/dialogs/editors/property_pages.h"
#include "studio/dialogs/editors/template_wizard_pages.h"
#include "studio/dialogs/effects/wx/effect_page_wx.h"
#include "studio/dialogs/effects/wx/material_dialogs_wx.h"
#include "studio/dialogs/effects/wx/text_mesh_dialog.h"
#include "studio/dialogs/kit/dialog_kit.h"

using namespace scene_model;
using namespace studio::document;

namespace studio::dialogs {

namespace {

// One-page wizard sheets count as accepted with Finish.
bool RunOnePageSheet(wxWindow* parent, nsTolvar::CppWizardBase* page) {
  // The sheet lives only for this call. It counts as accepted only when `DoModal` returns
  // `ID_WIZFINISH`, so Cancel or closing the window gives false.
  nsTolvar::CpsWizardBase sheet(parent, SheetCaption());
  page->kind = nsTolvar::WizardPageKind::AutoButtons;
  sheet.AddPage(page);
  return sheet.DoModal() == nsTolvar::ID_WIZFINISH;
}

// Wraps wx dialogs so they are torn down with `Destroy()` rather than `delete` when the returned
// pointer leaves scope. The capture-free lambda converts to the plain function-pointer deleter
// type.
class ScopedDialog {
 public:
  template <typename Dialog, typename... Args>
  static std::unique_ptr<Dialog, void (*)(Dialog*)> Make(Args&&... args) {
    return {new Dialog(std::forward<Args>(args)...), [](Dialog* d) { d->Destroy(); }};
  }
};

}  // namespace

// The sheet edits the map's items in place, so the caller sees changes even though only a bool
// comes back.
bool WxEditorDialogs::RunTemplateWizard(TemplateVariableMap& map, bool withStartPage) {
  TemplateWizardSheet wizard(parent_, map, withStartPage, &prompts_);
  return wizard.Run();
}

bool WxEditorDialogs::EditConditions(ConditionTexts& texts) {
  // The conditions dialog's menu buttons call the frame's `insertConditionValue` hook.
  auto dialog = ScopedDialog::Make<CdlgObjectConditions>(parent_, &prompts_, insertConditionValue);
  return dialog->Run(texts);
}

bool WxEditorDialogs::EditEffect(PropertyCode code, EffectPageValues& values) {
  // A hook set by the frame wins over the built-in effect page.
  if (effectPage) return effectPage(parent_, code, values);
  return RunEffectPage(parent_, code, values, &prompts_);
}

// The picture page works on a copy of `source`, which is written back only when accepted. The
// layout page gets just the targets and returns nothing here.
bool WxEditorDialogs::EditPictureSheet(const PageTargets& targets, PictureSourceValues& source) {
  PropertySheet sheet(parent_, SheetCaption());
  auto* picture = new CppWizPropertyTexture;
  picture->source = source;
  picture->targets = targets;
  picture->prompts = &prompts_;
  picture->browsePicture = browsePicture;
  auto* layout = new CppWizProperties(kPicturePropertiesTitle);
  layout->targets = targets;
  sheet.AddPage(picture);
  sheet.AddPage(layout);
  // This is a property sheet, not a wizard, so acceptance is `IDOK` rather than `ID_WIZFINISH`.
  const bool accepted = sheet.DoModal() == nsTolvar::IDOK;
  if (accepted) source = picture->source;
  return accepted;
}

// Only `sourceKind`, `albumId` and `text` go to the page and come back. On any end other than
// Finish, `values` is left untouched.
bool WxEditorDialogs::EditOverlayText(OverlayTextValues& values, const CdxDataFile* record) {
  auto* page = new CppWizPropertyText;
  page->values.sourceKind = values.sourceKind;
  page->values.albumId = values.albumId;
  page->values.text = values.text;
  page->record = record;
  page->insertTextTag = insertTextTag;
  nsTolvar::CpsWizardBase sheet(parent_, SheetCaption());
  sheet.AddPage(page);
  if (sheet.DoModal() != nsTolvar::ID_WIZFINISH) return false;
  values.sourceKind = page->values.sourceKind;
  values.albumId = page->values.albumId;
  values.text = page->values.text;
  return true;
}

bool WxEditorDialogs::SelectObject(const CdxDataScene& scene, uint32_t& chosen) {
  auto dialog = ScopedDialog::Make<CdlgObjectSelect>(parent_, scene);
  return dialog->Run(chosen);
}

bool WxEditorDialogs::EditTextMesh(TextMeshChoice& choice, bool fontFirst) {
  if (textMesh) return textMesh(parent_, choice, fontFirst);
  return RunTextMeshDialog(parent_, choice, fontFirst);
}

// Nothing is copied back here; the result only tells whether Finish was pressed.
bool WxEditorDialogs::EditPadding(const PageTargets& targets) {
  auto* page = new CppWizProperties(kOverlayPaddingTitle);
  page->targets = targets;
  return RunOnePageSheet(parent_, page);
}

bool WxEditorDialogs::MaterialMechanic(StudioDocument& document, CdxDataObject& object) {
  // The hook is given the document as well, while the built-in runner is given only the object.
  if (materialMechanic) return materialMechanic(parent_, document, object);
  return RunMaterialMechanic(parent_, object);
}

bool WxEditorDialogs::EditSceneSetup(SceneSetupValues& values) {
  auto dialog = ScopedDialog::Make<CdlgSceneSetup>(parent_);
  return dialog->Run(values);
}

bool WxEditorDialogs::EditReflections(const CdxDataScene& scene, ReflectionChoice& choice) {
  auto dialog = ScopedDialog::Make<CdlgSceneReflections>(parent_, scene, &prompts_, browsePicture);
  return dialog->Run(choice);
}

bool WxEditorDialogs::ManagePictureAlbums(CdxDataFile& record, bool& changed) {
  // `changed` is reset first, so it starts false whichever runner is used.
  changed = false;
  return pictureAlbumManager ? pictureAlbumManager(parent_, record, changed)
                             : RunPictureAlbumManager(parent_, record, prompts_, changed);
}

bool WxEditorDialogs::ManageStoryAlbums(CdxDataFile& record, bool& changed) {
  changed = false;
  return storyAlbumManager ? storyAlbumManager(parent_, record, changed)
                           : RunStoryAlbumManager(parent_, record, prompts_, changed, insertTextTag);
}

bool WxEditorDialogs::EditPictureAlbum(CdxDataFile& record, CdxDataTextureAlbum& album, uint32_t references) {
  // `references` is passed through to either editor unchanged.
  return pictureAlbumEditor ? pictureAlbumEditor(parent_, record, album, references)
                            : RunPictureAlbumEditor(parent_, album, references, prompts_);
}

bool WxEditorDialogs::EditStoryAlbum(CdxDataFile& record, CdxDataTextAlbum& album) {
  return storyAlbumEditor ? storyAlbumEditor(parent_, record, album)
                          : RunStoryAlbumEditor(parent_, album, prompts_, insertTextTag);
}

bool WxEditorDialogs::EditDocumentInfo(DocumentInfo& info) {
  auto dialog = ScopedDialog::Make<CdlgFileProperties>(parent_);
  return dialog->Run(info);
}

std::optional<std::string> WxStudioDialogs::PromptForObjectFile() {
  FilePromptRequest request;
  request.open = true;
  // Each filter is a label|pattern pair joined by `|`, and the list ends with `||`.
  request.filter =
      u"All Mesh Files|*.pmdlo;*.obj;*.x|Vexmora Prismadel Objects|*.pmdlo|Alias Wavefront Objects|*.obj|"
      u"Microsoft DirectX X Files|*.x||";
  // Whatever `PromptForFile` returns, path or empty optional, is passed on as is.
  return prompts_->PromptForFile(request);
}

std::optional<TextMeshChoice> WxStudioDialogs::EditTextMesh() {
  // A new 3D text starts from the dialog's defaults.
  TextMeshChoice choice = NewTextMeshChoice(platform::kDefaultPixelsPerInch);
  // `fontFirst` is false here. Cancel yields an empty optional and the prepared defaults are
  // dropped.
  const bool accepted = textMesh ? textMesh(parent_, choice, false) : RunTextMeshDialog(parent_, choice, false);
  if (!accepted) return std::nullopt;
  return choice;
}

std::u16string DeleteObjectQuestion(const std::u16string& objectName) {
  // For the name Cube this gives: 'Cube' object is about to be deleted, then a blank line, then
  // Are you sure?
  return u"'" + objectName + u"' object is about to be deleted.\n\nAre you sure?";
}

bool WxStudioDialogs::ConfirmDelete(const std::u16string& objectName) {
  // Only a Yes answer confirms; No or any other answer returns false.
  return prompts_->Ask(DeleteObjectQuestion(objectName), PromptButtons::YesNo, PromptIcon::Question) ==
         PromptAnswer::Yes;
}

std::optional<std::u16string> WxStudioDialogs::EditName(const std::u16string& current) {
  auto dialog = ScopedDialog::Make<CdlgNameEdit>(parent_);
  // The dialog edits a copy, so `current` is never changed. Cancel gives an empty optional.
  std::u16string name = current;
  if (!dialog->Run(name)) return std::nullopt;
  return name;
}

bool WxStudioDialogs::RunTemplateWizard(CdxDataFile& document) {
  return RunTemplateWizardForNewDocument(parent_, document, *prompts_);
}

bool RunTemplateWizardForNewDocument(wxWindow* parent, CdxDataFile& document, UiPrompts& prompts) {
  // This is a temporary `WxEditorDialogs` with no hooks set, so every dialog the wizard opens uses
  // the built-in runners. `true` asks for the start page.
  WxEditorDialogs dialogs(parent, prompts);
  return RunTemplateWizardOn(document, dialogs, true, nullptr, nullptr);
}

}  // namespace studio::dialogs
