// The ribbon and menu commands that open the document's editors, one row each,
// and the ribbon states those editors decide.
#include <algorithm>

#include "studio/document/document_editors.h"

namespace {

namespace pc = property_code;
namespace ec = editor_command;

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
    {32838, Opens::Property, pc::kIntroMotion},
    {32836, Opens::Property, pc::kMainMotion},
    {32837, Opens::Property, pc::kOutroMotion},
    {32794, Opens::SubsetProperty, pc::kMaterialIntro},
    {33001, Opens::SubsetProperty, pc::kMaterialMain},
    {33002, Opens::SubsetProperty, pc::kMaterialOutro},
    {33053, Opens::Property, pc::kMaterialIntro},
    {33054, Opens::Property, pc::kMaterialMain},
    {33055, Opens::Property, pc::kMaterialOutro},
    {32795, Opens::SubsetProperty, pc::kPicture},
    {33052, Opens::Property, pc::kPicture},
    {33010, Opens::Property, pc::kText3DString},
    {33079, Opens::Property, pc::kObjectStyles},
    {33090, Opens::Property, pc::kOverlayText},
    {33109, Opens::Property, pc::kOverlayIntro},
    {33110, Opens::Property, pc::kOverlayOutro},
    {33132, Opens::Property, pc::WithTextPart(pc::kChildObjectOfPart, 0)},
    {33134, Opens::Property, pc::WithTextPart(pc::kChildObjectOfPart, 1)},
    {33124, Opens::Property, pc::WithTextPart(pc::kChildObjectOfPart, 2)},
    {33123, Opens::Property, pc::kConditionAppear},
    {33097, Opens::TextPartFont, pc::WithTextPart(pc::kTextPartFont, 0)},
    {33098, Opens::TextPartFont, pc::WithTextPart(pc::kTextPartFont, 1)},
    {33099, Opens::TextPartFont, pc::WithTextPart(pc::kTextPartFont, 2)},
    {33032, Opens::RibbonEdit, 0x100000d},  // intro delay
    {33038, Opens::RibbonEdit, 0x100000e},  // intro duration
    {33039, Opens::RibbonEdit, 0x100000f},  // intro speed
    {33045, Opens::RibbonEdit, 0x1000010},  // main speed
    {33044, Opens::RibbonEdit, 0x1000011},  // main range
    {33036, Opens::RibbonEdit, 0x1000012},  // outro delay
    {33042, Opens::RibbonEdit, 0x1000013},  // outro duration
    {33041, Opens::RibbonEdit, 0x1000014},  // outro speed
    {ec::kTextPadding, Opens::Editor, 0, &DocumentEditors::EditPadding},
    {ec::kMaterialMechanic, Opens::Editor, 0, &DocumentEditors::MaterialMechanic},
    {ec::kMaterialLighting, Opens::Editor, 0, &DocumentEditors::ToggleLighting},
    {ec::kSceneBackgroundColour, Opens::Editor, 0, &DocumentEditors::SceneBackgroundColour},
    {ec::kSceneAmbientColour, Opens::Editor, 0, &DocumentEditors::SceneAmbientColour},
    {ec::kChooseBackgroundColour, Opens::Editor, 0, &DocumentEditors::ChooseBackgroundColour},
    {ec::kSceneSetup, Opens::Editor, 0, &DocumentEditors::SceneSetup},
    {ec::kSceneReflections, Opens::Editor, 0, &DocumentEditors::SceneReflections},
    {ec::kTextureAlbumManage, Opens::Editor, 0, &DocumentEditors::ManagePictureAlbums},
    {ec::kTextAlbumManage, Opens::Editor, 0, &DocumentEditors::ManageStoryAlbums},
    {ec::kFileProperties, Opens::Editor, 0, &DocumentEditors::FileProperties},
    {ec::kTemplateWizard, Opens::Editor, 0, &DocumentEditors::OnTemplateWizard},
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
    {ec::kMaterialLighting, EnabledBy::Lighting},
    {33040, EnabledBy::LitMaterial},     // specular power
    {32819, EnabledBy::LitMaterial},     // specular colour
    {33121, EnabledBy::LitMaterial},     // reflectivity
    {33062, EnabledBy::LinearGradient},  // fill angle
    {32971, EnabledBy::SecondColour},    // colour 2
    {32973, EnabledBy::SecondColour},    // alpha 2
    {33080, EnabledBy::ShapeVariable},
    {StudioDocument::kEditText3DCommand, EnabledBy::Document},
};

constexpr uint8_t kFillLinearGradient = 128;

template <typename Row, size_t N>
const Row* FindRow(const Row (&rows)[N], uint32_t id) {
  const auto it = std::find_if(std::begin(rows), std::end(rows), [id](const Row& row) { return row.id == id; });
  return it == std::end(rows) ? nullptr : it;
}

}  // namespace

bool DocumentEditors::ExecuteCommand(uint32_t id) {
  const EditorCommandRow* row = FindRow(kEditorCommands, id);
  if (!row) return false;
  switch (row->opens) {
    case Opens::Property: EditPropertyWithDialog(kOwnMaterialKey, row->code, nullptr); break;
    case Opens::SubsetProperty: {
      const std::vector<uint16_t>& selected = frame_.SelectedSubsets();
      if (selected.empty()) EditPropertyWithDialog(kOwnMaterialKey, row->code, nullptr);
      else EditPropertyWithDialog(selected.front(), row->code, &selected);
      break;
    }
    case Opens::TextPartFont: EditTextPartFont(row->code); break;
    case Opens::RibbonEdit: ApplyRibbonEditValue(row->code, id); break;
    case Opens::Editor: (this->*row->editor)(); break;
  }
  return true;
}

std::optional<CommandState> DocumentEditors::QueryCommand(uint32_t id) const {
  const EditorStateRow* row = FindRow(kEditorStates, id);
  if (!row) return std::nullopt;
  const CdxDataObject* object = document_.SelectedObject();
  const bool editable = object && !IsLight(*object);
  const auto fillType = [&]() -> uint8_t {
    uint8_t type = 0;
    if (editable) object->GetMaterialFill(frame_.CurrentSubset(), nullptr, nullptr, &type, nullptr);
    return type;
  };
  switch (row->rule) {
    case EnabledBy::Lighting: return CommandState{editable, frame_.CurrentMaterialLit()};
    case EnabledBy::LitMaterial: return CommandState{editable && frame_.CurrentMaterialLit(), false};
    case EnabledBy::LinearGradient: return CommandState{editable && fillType() == kFillLinearGradient, false};
    case EnabledBy::SecondColour: return CommandState{editable && fillType() != 0, false};
    case EnabledBy::ShapeVariable: return CommandState{frame_.ShapeHasVariable(), false};
    case EnabledBy::Document: return document_.QueryCommand(id);
  }
  return std::nullopt;
}
