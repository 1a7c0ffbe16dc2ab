// The ribbon and menu commands that open the document's editors, one row each,
// and the ribbon states those editors decide.
#include <algorithm>

#include "studio/commands/command_ids.h"
#include "studio/document/document_editors.h"

namespace studio::document {

using namespace scene_model;

namespace {

namespace pc = property_code;
namespace cmd = studio::commands;

// How a row's command reaches its editor.
enum class Opens {
  Property,        // the code's dialog on the object's own material
  SubsetProperty,  // the code's dialog on the ribbon's selected subsets
  TextPartFont,    // the font prompt of the code's text part
  RibbonEdit,      // the ribbon edit's text as one change of the code
  Editor,          // an editor of its own
};

struct EditorCommandRow {
  uint32_t id;
  Opens opens;
  PropertyCode code = 0;
  void (DocumentEditors::*editor)() = nullptr;
};

constexpr EditorCommandRow kEditorCommands[] = {
    {cmd::kMotionIntro, Opens::Property, pc::kIntroMotion},
    {cmd::kMotionMain, Opens::Property, pc::kMainMotion},
    {cmd::kMotionOutro, Opens::Property, pc::kOutroMotion},
    {cmd::kMaterialIntro, Opens::SubsetProperty, pc::kMaterialIntro},
    {cmd::kMaterialMain, Opens::SubsetProperty, pc::kMaterialMain},
    {cmd::kMaterialOutro, Opens::SubsetProperty, pc::kMaterialOutro},
    {cmd::kBaseMaterialIntro, Opens::Property, pc::kMaterialIntro},
    {cmd::kBaseMaterialMain, Opens::Property, pc::kMaterialMain},
    {cmd::kBaseMaterialOutro, Opens::Property, pc::kMaterialOutro},
    {cmd::kObjectMaterialPicture, Opens::SubsetProperty, pc::kPicture},
    {cmd::kBaseMaterialPicture, Opens::Property, pc::kPicture},
    {cmd::kObjectEditText, Opens::Property, pc::kText3DString},
    {cmd::kObjectStyles, Opens::Property, pc::kObjectStyles},
    {cmd::kObjectTextEdit, Opens::Property, pc::kOverlayText},
    {cmd::kObjectTextEffectIntro, Opens::Property, pc::kOverlayIntro},
    {cmd::kObjectTextEffectOutro, Opens::Property, pc::kOverlayOutro},
    {cmd::kObjectTextTitleChild, Opens::Property, pc::WithTextPart(pc::kChildObjectOfPart, 0)},
    {cmd::kObjectTextBodyChild, Opens::Property, pc::WithTextPart(pc::kChildObjectOfPart, 1)},
    {cmd::kObjectTextFooterChild, Opens::Property, pc::WithTextPart(pc::kChildObjectOfPart, 2)},
    {cmd::kObjectConditionalLogic, Opens::Property, pc::kConditionAppear},
    {cmd::kObjectTextTitleFont, Opens::TextPartFont, pc::WithTextPart(pc::kTextPartFont, 0)},
    {cmd::kObjectTextBodyFont, Opens::TextPartFont, pc::WithTextPart(pc::kTextPartFont, 1)},
    {cmd::kObjectTextFooterFont, Opens::TextPartFont, pc::WithTextPart(pc::kTextPartFont, 2)},
    {cmd::kMotionIntroDelay, Opens::RibbonEdit, 0x100000d},
    {cmd::kMotionIntroDuration, Opens::RibbonEdit, 0x100000e},
    {cmd::kMotionIntroSpeed, Opens::RibbonEdit, 0x100000f},
    {cmd::kMotionMainSpeed, Opens::RibbonEdit, 0x1000010},
    {cmd::kMotionMainRange, Opens::RibbonEdit, 0x1000011},
    {cmd::kMotionOutroDelay, Opens::RibbonEdit, 0x1000012},
    {cmd::kMotionOutroDuration, Opens::RibbonEdit, 0x1000013},
    {cmd::kMotionOutroSpeed, Opens::RibbonEdit, 0x1000014},
    {cmd::kMotionCycleCount, Opens::RibbonEdit, 0x40001},
    {cmd::kMotionCycleDelay, Opens::RibbonEdit, 0x1000018},
    {cmd::kObjectRotationX, Opens::RibbonEdit, 0x1000019},
    {cmd::kObjectRotationY, Opens::RibbonEdit, 0x100001A},
    {cmd::kObjectRotationZ, Opens::RibbonEdit, 0x100001B},
    {cmd::kObjectMeshVariable1, Opens::RibbonEdit, 0x1000020},
    {cmd::kObjectQuantity, Opens::RibbonEdit, 0x2000001},
    {cmd::kObjectFillAngle, Opens::RibbonEdit, 0x80003},
    {cmd::kMaterialSpecularPower, Opens::RibbonEdit, 0x40004},
    {cmd::kObjectTextPadding, Opens::Editor, 0, &DocumentEditors::EditPadding},
    {cmd::kObjectMaterialMechanic, Opens::Editor, 0, &DocumentEditors::MaterialMechanic},
    {cmd::kMaterialLighting, Opens::Editor, 0, &DocumentEditors::ToggleLighting},
    {cmd::kSceneBackgroundColour, Opens::Editor, 0, &DocumentEditors::SceneBackgroundColour},
    {cmd::kSceneAmbientColour, Opens::Editor, 0, &DocumentEditors::SceneAmbientColour},
    {cmd::kChooseBackgroundColour, Opens::Editor, 0, &DocumentEditors::ChooseBackgroundColour},
    {cmd::kSceneSetup, Opens::Editor, 0, &DocumentEditors::SceneSetup},
    {cmd::kSceneReflections, Opens::Editor, 0, &DocumentEditors::SceneReflections},
    {cmd::kTextureAlbumManage, Opens::Editor, 0, &DocumentEditors::ManagePictureAlbums},
    {cmd::kTextAlbumManage, Opens::Editor, 0, &DocumentEditors::ManageStoryAlbums},
    {cmd::kFileProperties, Opens::Editor, 0, &DocumentEditors::FileProperties},
    {cmd::kTemplateWizard, Opens::Editor, 0, &DocumentEditors::OnTemplateWizard},
};

// What a ribbon control's state follows.
enum class EnabledBy {
  Lighting,        // an editable object; checked while its material is lit
  LitMaterial,     // an editable object with a lit material
  LinearGradient,  // an editable object filled with a linear gradient
  SecondColour,    // an editable object with a two-colour fill
  ShapeVariable,   // a shape with a shape variable
  Document,        // the document's own rule
};

struct EditorStateRow {
  uint32_t id;
  EnabledBy rule;
};

constexpr EditorStateRow kEditorStates[] = {
    {cmd::kMaterialLighting, EnabledBy::Lighting},
    {cmd::kMaterialSpecularPower, EnabledBy::LitMaterial},
    {cmd::kMaterialSpecularColour, EnabledBy::LitMaterial},
    {cmd::kObjectReflectivity, EnabledBy::LitMaterial},
    {cmd::kObjectFillAngle, EnabledBy::LinearGradient},
    {cmd::kObjectMaterialColour2, EnabledBy::SecondColour},
    {cmd::kObjectMaterialAlpha2, EnabledBy::SecondColour},
    {cmd::kObjectMeshVariable1, EnabledBy::ShapeVariable},
    {cmd::kObjectEditText, EnabledBy::Document},
    // A text part's colour and alpha follow its line, as its alignment and font do.
    {cmd::kObjectTextTitleColour, EnabledBy::Document},
    {cmd::kObjectTextTitleAlpha, EnabledBy::Document},
    {cmd::kObjectTextBodyColour, EnabledBy::Document},
    {cmd::kObjectTextBodyAlpha, EnabledBy::Document},
    {cmd::kObjectTextFooterColour, EnabledBy::Document},
    {cmd::kObjectTextFooterAlpha, EnabledBy::Document},
};

constexpr uint8_t kFillLinearGradient = 128;

template <typename Row, size_t N>
const Row* FindRow(const Row (&rows)[N], uint32_t id) {
  const auto it = std::find_if(std::begin(rows), std::end(rows), [id](const Row& row) { return row.id == id; });
  return it == std::end(rows) ? nullptr : it;
}

}  // namespace

// Looks the id up in kEditorCommands and runs that row's action. It returns false only when the id
// has no row, and true once the action has run, whatever the action did.
bool DocumentEditors::ExecuteCommand(uint32_t id) {
  const EditorCommandRow* row = FindRow(kEditorCommands, id);
  if (!row) return false;
  switch (row->opens) {
    // kOwnMaterialKey with no subset list aims the dialog at the object's own material rather than
    // at any subset.
    case Opens::Property: EditPropertyWithDialog(kOwnMaterialKey, row->code, nullptr); break;
    case Opens::SubsetProperty: {
      // With no subset selected, the same code edits the own material, exactly like the matching
      // base-material row. Otherwise the first selected subset is passed as the key and the whole
      // list alongside it.
      const std::vector<uint16_t>& selected = frame_.SelectedSubsets();
      if (selected.empty()) EditPropertyWithDialog(kOwnMaterialKey, row->code, nullptr);
      else EditPropertyWithDialog(selected.front(), row->code, &selected);
      break;
    }
    case Opens::TextPartFont: EditTextPartFont(row->code); break;
    // Both the row's property code and the command id go on, since several RibbonEdit commands
    // could otherwise only be told apart by id.
    case Opens::RibbonEdit: ApplyRibbonEditValue(row->code, id); break;
    // Every Editor row in kEditorCommands sets editor, so this call through the member pointer
    // always has a target.
    case Opens::Editor: (this->*row->editor)(); break;
  }
  return true;
}

// True only for ids whose row opens as RibbonEdit. Ids with no row, and every other kind of row,
// give false.
bool DocumentEditors::IsRibbonEdit(uint32_t id) {
  const EditorCommandRow* row = FindRow(kEditorCommands, id);
  return row && row->opens == Opens::RibbonEdit;
}

// Looks the id up in kEditorStates. Ids with no row return no state at all, and Document rows pass
// straight through to the document's own query.
std::optional<CommandState> DocumentEditors::QueryCommand(uint32_t id) const {
  const EditorStateRow* row = FindRow(kEditorStates, id);
  if (!row) return std::nullopt;
  const CdxDataObject* object = document_.SelectedObject();
  // Every object rule except ShapeVariable needs a selected object that is not a light. With
  // nothing selected, editable is false.
  const bool editable = object && !IsLight(*object);
  // Reads the fill type of the current subset's material only when a rule needs it, leaving the
  // other outputs null. It gives 0 when the object is not editable, so the fill rules then come
  // out disabled.
  const auto fillType = [&]() -> uint8_t {
    uint8_t type = 0;
    if (editable) object->GetMaterialFill(frame_.CurrentSubset(), nullptr, nullptr, &type, nullptr);
    return type;
  };
  switch (row->rule) {
    // Enabled follows editable, but checked follows the current material's lit state even when no
    // editable object is selected.
    case EnabledBy::Lighting: return CommandState{editable, frame_.CurrentMaterialLit()};
    case EnabledBy::LitMaterial: return CommandState{editable && frame_.CurrentMaterialLit(), false};
    case EnabledBy::LinearGradient: return CommandState{editable && fillType() == kFillLinearGradient, false};
    // Any nonzero fill type counts as two-colour, so a linear gradient (128) also enables the
    // second colour and alpha.
    case EnabledBy::SecondColour: return CommandState{editable && fillType() != 0, false};
    // Looks only at the shape variable and ignores whether an editable object is selected.
    case EnabledBy::ShapeVariable: return CommandState{frame_.ShapeHasVariable(), false};
    case EnabledBy::Document: return document_.QueryCommand(id);
  }
  // Reached only for an EnabledBy value the switch does not name.
  return std::nullopt;
}

}  // namespace studio::document
