/*
 * Opens the document's dialog-based editors and applies what they return: property dialogs, ribbon
 * edits, scene colours and setup, albums, document info and the template wizard. Each method takes
 * the selected object or current scene from StudioDocument and fills a value struct. It asks
 * EditorDialogs or UiPrompts, and on OK writes the values back. It surrounds that with undo
 * snapshots, the modified flag, and view or tree refreshes through StudioHost and EditorFrame.
 * Sheets that change the document themselves run with undo recording switched off. A cancelled
 * sheet or album edit drops the snapshot taken before it.
 */
#include "studio/document/document_editors.h"

#include "scene_model/data_file.h"
#include "studio/document/dialog_messages.h"
#include "studio/document/range_text.h"

namespace studio::document {

using namespace scene_model;

namespace {

namespace pc = property_code;

// Decides from the code's item part, except that any effect code also counts.
// EditPropertyWithDialog checks this before it pushes an undo snapshot.
bool HasEditor(PropertyCode code) {
  switch (pc::Item(code)) {
    case pc::kConditionAppear: case pc::kConditionDisappear: case pc::kPicture: case pc::kOverlayText:
    case pc::kChildObjectOfPart: case pc::kText3DString: case pc::kText3DFont:
      return true;
    default:
      return IsEffectCode(code);
  }
}

}  // namespace

// Keeps references only, so all five collaborators must outlive the editors.
DocumentEditors::DocumentEditors(StudioDocument& document, StudioHost& host, EditorFrame& frame,
                                 EditorDialogs& dialogs, UiPrompts& prompts)
    : document_(document), host_(host), frame_(frame), dialogs_(dialogs), prompts_(prompts) {}

bool DocumentEditors::EditPropertyWithDialog(uint16_t key, PropertyCode code, const std::vector<uint16_t>* subsets) {
  CdxDataObject* object = document_.SelectedObject();
  // A code without an editor leaves no undo step behind.
  if (!object || !HasEditor(code)) return false;
  // Pushed before the dialog opens. Only the picture branch drops a snapshot when its dialog is
  // cancelled.
  document_.PushUndoSnapshot();
  bool redraw = false, refreshTree = false;
  const uint32_t item = pc::Item(code);

  if (item == pc::kConditionAppear || item == pc::kConditionDisappear) {
    ConditionTexts texts = FillConditions(*object);
    if (dialogs_.EditConditions(texts)) WriteBackConditions(*object, texts);
  } else if (IsEffectCode(code)) {
    // Passes redraw and refreshTree by reference so that the effect write-back can raise them for
    // OnObjectChanged below.
    if (!EditEffectProperty(refreshTree, subsets, code, redraw, key)) return false;
  } else if (item == pc::kPicture) {
    PageTargets targets{&document_, object, document_.CurrentScene(), &document_.Record(), key, subsets};
    PictureSourceValues source = FillPictureSource(*object, key);
    document_.PushUndoSnapshot();
    UndoSnapshotStack& undo = document_.UndoStack();
    // The picture sheet's pages apply their values themselves. With recording off, those changes
    // add no undo steps of their own, and the snapshot pushed just above stands for the whole
    // sheet.
    undo.recording = false;
    const bool accepted = dialogs_.EditPictureSheet(targets, source);
    undo.recording = true;
    if (accepted) redraw = true;
    else document_.DropUndoSnapshot();
  } else if (item == pc::kOverlayText) {
    OverlayTextValues values = FillOverlayText(*object);
    if (dialogs_.EditOverlayText(values, &document_.Record())) WriteBackOverlayText(*object, values);
  } else if (item == pc::kChildObjectOfPart) {
    const uint32_t part = pc::TextPart(code);
    CdxDataScene* scene = document_.CurrentScene();
    // Part must be below 3, the same bound EditTextPartFont uses to index `fonts`. The branch does
    // nothing without a current scene.
    if (part < 3 && scene) {
      uint32_t chosen = FillChildObject(*object, *scene, part);
      if (dialogs_.SelectObject(*scene, chosen)) WriteBackChildObject(*object, part, chosen);
    }
  } else if (item == pc::kText3DString || item == pc::kText3DFont) {
    TextMeshChoice choice = FillTextMesh(*object);
    // The second argument is true when the code is the font item, so the dialog opens with its
    // font choice first.
    if (dialogs_.EditTextMesh(choice, item == pc::kText3DFont)) {
      WriteBackTextMesh(*object, choice);
      redraw = true;
    }
  }
  // Runs for every branch, including cancelled dialogs, with whatever redraw and refreshTree the
  // branch set.
  document_.OnObjectChanged(redraw, refreshTree, nullptr);
  return true;
}

bool DocumentEditors::EditEffectProperty(bool& refreshTree, const std::vector<uint16_t>* subsets, PropertyCode code,
                                         bool& redraw, uint16_t key) {
  CdxDataObject* object = document_.SelectedObject();
  if (!object || !IsEffectCode(code)) return false;
  // `received` keeps the values from before the dialog, so the write-back can compare them with
  // the edited `page`.
  const EffectPageValues received = FillEffectPage(*object, code, key);
  EffectPageValues page = received;
  if (dialogs_.EditEffect(code, page)) {
    WriteBackEffectPage(*object, code, received, page, subsets, key, redraw, refreshTree);
  }
  // A cancelled dialog still returns true; false comes only from the checks above.
  return true;
}

bool DocumentEditors::ApplyFontChange(const platform::LogFont* font, PropertyCode code, bool refresh) {
  // The property grid's rule, so both roads refuse the same fonts.
  return font && document_.ApplyFontChange(*font, code, refresh);
}

bool DocumentEditors::EditTextPartFont(PropertyCode code) {
  CdxDataObject* object = document_.SelectedObject();
  const uint32_t part = pc::TextPart(code);
  if (!object || part >= 3) return false;
  platform::LogFont start;
  // The chooser starts from the part's stored font, converted at the default pixels per inch.
  object->fonts[part].ToLogFont(start, platform::kDefaultPixelsPerInch);
  const std::optional<platform::LogFont> chosen = prompts_.ChooseFont(start);
  if (!chosen) return false;
  // Refresh is always true here; a cancelled chooser returned false above without changing
  // anything.
  return ApplyFontChange(&*chosen, code, true);
}

void DocumentEditors::ApplyRibbonEditValue(PropertyCode code, uint32_t editId) {
  const std::optional<std::u16string> text = frame_.RibbonEditText(editId);
  if (!text) return;
  // The ribbon's edits read numbers as the property grid does.
  RangeTextValue typed(RibbonEditTakesWholeNumbers(code) ? RangeValueType::Unsigned : RangeValueType::Float);
  if (const auto error = typed.ParseRangeText(*text)) {
    // An emptied edit changes nothing; a typed text that is refused says why.
    if (text->find_first_not_of(u" \t") != std::u16string::npos)
      prompts_.Ask(error->message, PromptButtons::Ok, PromptIcon::Error);
    return;
  }
  const std::optional<RibbonEditChange> change = RibbonEditChangeFor(code, typed.Minimum(), typed.Maximum());
  if (!change) return;
  // The change goes to the frame's selected subsets only when RibbonEditChangeFor asks for it, and
  // always on the object's own material key.
  document_.ApplyPropertyChange(change->onSelectedSubsets ? &frame_.SelectedSubsets() : nullptr, code, change->value,
                                change->max, nullptr, change->refresh, kOwnMaterialKey);
}

void DocumentEditors::ToggleLighting() {
  // Sets the opposite of the frame's current lit state on the selected subsets, with an empty
  // maximum and no refresh.
  const PropertyValue value = frame_.CurrentMaterialLit() ? kVariantFalse : kVariantTrue;
  document_.ApplyPropertyChange(&frame_.SelectedSubsets(), pc::kLighting, value, PropertyValue(), nullptr, false,
                                kOwnMaterialKey);
}

void DocumentEditors::EditPadding() {
  CdxDataObject* object = document_.SelectedObject();
  if (!object) return;
  PageTargets targets{&document_, object, document_.CurrentScene(), &document_.Record(), -1, nullptr};
  document_.PushUndoSnapshot();
  UndoSnapshotStack& undo = document_.UndoStack();
  // Uses the same recording switch as the picture sheet: the padding sheet applies its own values
  // under the single snapshot.
  undo.recording = false;
  const bool accepted = dialogs_.EditPadding(targets);
  undo.recording = true;
  if (!accepted) document_.DropUndoSnapshot();
}

void DocumentEditors::MaterialMechanic() {
  CdxDataObject* object = document_.SelectedObject();
  if (!object) return;
  // Taken before the dialog because the dialog receives the document and object and may change
  // them. A cancel drops it.
  document_.PushUndoSnapshot();
  if (dialogs_.MaterialMechanic(document_, *object)) {
    host_.RefreshObjectControls(object, &document_.Record(), document_.CurrentScene(), nullptr);
    document_.SetModifiedFlag();
    host_.UpdateAllViews(ViewHint::ObjectEdited);
  } else {
    document_.DropUndoSnapshot();
  }
}

void DocumentEditors::SceneBackgroundColour() {
  const uint32_t colour = frame_.RibbonColor(studio::commands::kSceneBackgroundColour);
  // The ribbon colour is a COLORREF (0x00BBGGRR). The document keeps it as given, and the scene
  // gets it converted by ColorrefToRgb.
  document_.SetBackgroundColorref(colour);
  if (CdxDataScene* scene = document_.CurrentScene()) {
    // A snapshot is pushed only when a scene exists, and before the scene changes. Views and the
    // modified flag are updated either way.
    document_.PushUndoSnapshot();
    scene->backgroundColour = ColorrefToRgb(colour);
    scene->SetModified();
  }
  host_.UpdateAllViews(ViewHint::Background);
  document_.SetModifiedFlag();
}

void DocumentEditors::SceneAmbientColour() {
  const uint32_t colour = frame_.RibbonColor(studio::commands::kSceneAmbientColour);
  document_.SetAmbientColorref(colour);
  if (CdxDataScene* scene = document_.CurrentScene()) {
    document_.PushUndoSnapshot();
    scene->ambientColour = ColorrefToRgb(colour);
    scene->SetModified();
  }
  // Unlike the background command, no views are updated here.
  document_.SetModifiedFlag();
}

void DocumentEditors::ChooseBackgroundColour() {
  // A cancelled chooser changes nothing. This path pushes no undo snapshot.
  const std::optional<uint32_t> colour = prompts_.ChooseColour(document_.BackgroundColorref(), true);
  if (!colour) return;
  document_.SetBackgroundColorref(*colour);
  if (CdxDataScene* scene = document_.CurrentScene()) {
    scene->backgroundColour = ColorrefToRgb(*colour);
    scene->SetModified();
  }
  // Keeps the ribbon's colour button in step with the colour chosen in the dialog.
  host_.SetRibbonColor(studio::commands::kSceneBackgroundColour, *colour);
  host_.UpdateAllViews(ViewHint::Background);
  document_.SetModifiedFlag();
}

void DocumentEditors::SceneSetup() {
  CdxDataScene* scene = document_.CurrentScene();
  if (!scene) return;
  SceneSetupValues values = FillSceneSetup(*scene);
  if (!dialogs_.EditSceneSetup(values)) return;
  // Pushed only after OK, so a cancel leaves no undo step.
  document_.PushUndoSnapshot();
  WriteBackSceneSetup(*scene, values);
  document_.SetModifiedFlag();
}

void DocumentEditors::SceneReflections() {
  CdxDataScene* scene = document_.CurrentScene();
  if (!scene) return;
  ReflectionChoice choice = FillReflections(*scene);
  if (!dialogs_.EditReflections(*scene, choice)) return;
  document_.SetModifiedFlag();
  document_.PushUndoSnapshot();
  WriteBackReflections(*scene, choice);
}

void DocumentEditors::ManagePictureAlbums() {
  // The album dialogs edit the record in place, so the snapshot must come before them.
  // FinishAlbumEdit drops it unless the dialog returned OK and reported a change.
  document_.PushUndoSnapshot();
  bool changed = false;
  FinishAlbumEdit(dialogs_.ManagePictureAlbums(document_.Record(), changed) && changed);
}

void DocumentEditors::ManageStoryAlbums() {
  document_.PushUndoSnapshot();
  bool changed = false;
  FinishAlbumEdit(dialogs_.ManageStoryAlbums(document_.Record(), changed) && changed);
}

void DocumentEditors::EditPictureAlbum(uint8_t id) {
  CdxDataFile& record = document_.Record();
  const auto it = record.TextureAlbumMap().find(id);
  // An unknown id returns before any snapshot is pushed.
  if (it == record.TextureAlbumMap().end()) return;
  uint32_t references = 0;
  // Counts the album's references before the dialog opens and passes the count to it.
  record.CountTextureAlbumReferences(id, &references);
  document_.PushUndoSnapshot();
  FinishAlbumEdit(dialogs_.EditPictureAlbum(record, *it->second, references));
}

void DocumentEditors::EditStoryAlbum(uint8_t id) {
  CdxDataFile& record = document_.Record();
  const auto it = record.TextAlbumMap().find(id);
  if (it == record.TextAlbumMap().end()) return;
  document_.PushUndoSnapshot();
  FinishAlbumEdit(dialogs_.EditStoryAlbum(record, *it->second));
}

void DocumentEditors::FinishAlbumEdit(bool changed) {
  if (changed) {
    document_.SetModifiedFlag();
    frame_.PostDocumentTreeChanged();
  } else {
    document_.DropUndoSnapshot();
  }
}

void DocumentEditors::DeletePictureAlbum(uint8_t id) {
  CdxDataFile& record = document_.Record();
  if (!record.TextureAlbumMap().count(id)) return;
  // Only a Yes answer deletes. The snapshot is pushed after the confirmation, so a refusal leaves
  // no undo step.
  if (ShowDialogMessage(prompts_, DialogMessage::DeleteAlbum) != PromptAnswer::Yes) return;
  document_.PushUndoSnapshot();
  record.DeleteTextureAlbum(id);
  document_.SetModifiedFlag();
  frame_.PostDocumentTreeChanged();
}

void DocumentEditors::DeleteStoryAlbum(uint8_t id) {
  CdxDataFile& record = document_.Record();
  if (!record.TextAlbumMap().count(id)) return;
  if (ShowDialogMessage(prompts_, DialogMessage::DeleteAlbum) != PromptAnswer::Yes) return;
  document_.PushUndoSnapshot();
  record.DeleteTextAlbum(id);
  document_.SetModifiedFlag();
  frame_.PostDocumentTreeChanged();
}

void DocumentEditors::FileProperties() {
  DocumentInfo info = FillDocumentInfo(document_.Record());
  if (!dialogs_.EditDocumentInfo(info)) return;
  // OK without a change leaves the document unmodified.
  if (WriteBackDocumentInfo(document_.Record(), info)) document_.SetModifiedFlag();
}

bool DocumentEditors::RunTemplateWizard(bool fromNewTemplate, bool* applied) {
  // Cleared first, so callers read false on every early return.
  if (applied) *applied = false;
  const TemplateVariableMap probe = GatherTemplateVariables(document_.Record());
  if (probe.empty()) return false;
  // Set whenever there are template variables, before the wizard runs, whatever the wizard's
  // outcome.
  document_.MarkTemplateCustomised();
  return RunTemplateWizardOn(document_.Record(), dialogs_, fromNewTemplate, &document_.UndoStack(), applied);
}

void DocumentEditors::OnTemplateWizard() {
  bool applied = false;
  if (!RunTemplateWizard(false, &applied)) {
    // Any false result from RunTemplateWizard shows this message.
    ShowDialogMessage(prompts_, DialogMessage::NoTemplateItems);
    return;
  }
  if (!applied) return;
  // After the wizard has applied its values, clears the object selection in both the document and
  // the host. It then recomputes the scene colours, marks the document and reloads the tree.
  document_.SetSelection(document_.CurrentScene(), nullptr);
  host_.SelectObject(nullptr, document_.CurrentScene(), &document_.Record());
  document_.UpdateSceneColours();
  document_.SetModifiedFlag();
  host_.RefreshDocumentTree();
}

}  // namespace studio::document
