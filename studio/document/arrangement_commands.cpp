// Commands that place, size, turn and layer the selected object in fixed steps,
// commit the editing view's drags, and align the lines of its overlay text.
#include <array>
#include <cmath>
#include <numbers>

#include "scene_model/scene_record.h"
#include "studio/document/studio_document.h"

namespace {

constexpr float kSnapToZero = 0.00001f;

struct GridPosition {
  uint32_t id;
  float x, y;
  bool setX, setY;
};

// The position gallery's items are rows 0-8 in this order.
constexpr std::array<GridPosition, 11> kGridPositions{{
    {32952, 0.25f, 0.75f, true, true},  // top-left quadrant
    {32955, 0.5f, 0.75f, true, true},   // top row
    {32958, 0.75f, 0.75f, true, true},  // top-right quadrant
    {32953, 0.25f, 0.5f, true, true},   // left column
    {32956, 0.5f, 0.5f, true, true},    // central
    {32959, 0.75f, 0.5f, true, true},   // right column
    {32954, 0.25f, 0.25f, true, true},  // bottom-left quadrant
    {32957, 0.5f, 0.25f, true, true},   // bottom row
    {32960, 0.75f, 0.25f, true, true},  // bottom-right quadrant
    {32806, 0.5f, 0.0f, true, false},   // centre horizontally
    {33004, 0.0f, 0.5f, false, true},   // centre vertically
}};
constexpr int kGalleryItems = 9;

struct ScaleStep {
  uint32_t id;
  float dx, dy, dz;
};

constexpr std::array<ScaleStep, 6> kScaleSteps{{
    {32961, 0.05f, 0, 0},
    {32962, -0.05f, 0, 0},
    {32963, 0, 0.05f, 0},
    {32964, 0, -0.05f, 0},
    {32965, 0, 0, 0.05f},
    {32966, 0, 0, -0.05f},
}};

constexpr float kRotationStep = std::numbers::pi_v<float> / 16;

struct RotationStep {
  uint32_t id;
  int axis;
  float sign;
};

constexpr std::array<RotationStep, 6> kRotationSteps{{
    {32873, 0, -1},
    {32872, 0, 1},
    {32870, 1, -1},
    {32874, 1, 1},
    {32871, 2, -1},
    {32875, 2, 1},
}};

// The footer buttons' names say the opposite side; their effect is this.
struct AlignmentButton {
  uint32_t id;
  uint32_t part;
  uint32_t alignment;
};

constexpr std::array<AlignmentButton, 9> kAlignmentButtons{{
    {33086, 0, 0},
    {33087, 0, 1},
    {33088, 0, 2},
    {33091, 1, 0},
    {33092, 1, 1},
    {33093, 1, 2},
    {33096, 2, 0},
    {33095, 2, 1},
    {33094, 2, 2},
}};

// Buttons of a text part that are enabled like its alignment buttons.
struct TextPartButton {
  uint32_t id;
  uint32_t part;
};

constexpr std::array<TextPartButton, 12> kTextPartButtons{{
    {33100, 0}, {33101, 0}, {33097, 0}, {33132, 0},
    {33102, 1}, {33103, 1}, {33098, 1}, {33134, 1},
    {33104, 2}, {33105, 2}, {33099, 2}, {33124, 2},
}};

void Shift(ValueRange& r, float d) {
  r.minimum += d;
  r.maximum += d;
}

float SnapToZero(float v) { return (v > -kSnapToZero && v < kSnapToZero) ? 0.0f : v; }

}  // namespace

void StudioDocument::CommonRefresh(bool tree) {
  host_.RefreshObjectControls(selectedObject_, &record_, currentScene_, nullptr);
  modified_ = true;
  if (tree) host_.RefreshDocumentTree();
  host_.UpdateAllViews(ViewHint::ObjectEdited);
}

void StudioDocument::SetObjectGridPosition(float x, float y, bool setX, bool setY) {
  if (EditSelectedObject([&](CdxDataObject& o) {
        if (setX) o.values.position[0] = ValueRange::Of(x, x);
        if (setY) o.values.position[1] = ValueRange::Of(y, y);
      }))
    CommonRefresh(false);
}

void StudioDocument::SetPositionFromGallery(int index) {
  if (index >= 0 && index < kGalleryItems) {
    const GridPosition& p = kGridPositions[index];
    SetObjectGridPosition(p.x, p.y, p.setX, p.setY);
  }
  host_.ClearGallerySelection();
}

void StudioDocument::ScaleSelectedObject(float dx, float dy, float dz) {
  if (EditSelectedObject([&](CdxDataObject& o) {
        Shift(o.values.scale[0], dx);
        Shift(o.values.scale[1], dy);
        Shift(o.values.scale[2], dz);
      }))
    CommonRefresh(false);
}

void StudioDocument::RotateSelectedObject(int axis, float step) {
  if (axis < 0 || axis > 2) return;
  if (EditSelectedObject([&](CdxDataObject& o) {
        ValueRange& r = o.values.orientation[axis];
        r.minimum = SnapToZero(r.minimum + step);
        r.maximum = SnapToZero(r.maximum + step);
      }))
    CommonRefresh(false);
}

void StudioDocument::NudgeSelectedObject(uint32_t virtualKey, bool shift, bool ctrl) {
  const float step = shift ? 0.01f : 0.05f;
  float dx = 0, dy = 0;
  switch (virtualKey) {
    case kKeyLeft: dx = -step; break;
    case kKeyRight: dx = step; break;
    case kKeyUp: dy = step; break;
    case kKeyDown: dy = -step; break;
    default: return;
  }
  if (EditSelectedObject([&](CdxDataObject& o) {
        RangeTriple& target = ctrl ? o.values.scale : o.values.position;
        Shift(target[0], dx);
        Shift(target[1], dy);
      }))
    CommonRefresh(false);
}

bool StudioDocument::SetObjectPosition(const ValueRange* x, const ValueRange* y) {
  if (!selectedObject_) return false;
  if (EditSelectedObject([&](CdxDataObject& o) {
        if (x) o.values.position[0] = *x;
        if (y) o.values.position[1] = *y;
      }))
    CommonRefresh(false);
  return true;
}

bool StudioDocument::SetObjectScale(const ValueRange* x, const ValueRange* y, const ValueRange* z) {
  if (!selectedObject_) return false;
  if (EditSelectedObject([&](CdxDataObject& o) { o.SetScaleOptional(x, y, z, nullptr); }))
    CommonRefresh(false);
  return true;
}

bool StudioDocument::SetObjectOrientation(const ValueRange& z) {
  if (!selectedObject_) return false;
  if (EditSelectedObject([&](CdxDataObject& o) { o.SetOrientation(nullptr, nullptr, &z); }))
    CommonRefresh(false);
  return true;
}

void StudioDocument::ToggleVisible() {
  if (selectedObject_ && selectedObject_->values.childId != 0) return;
  if (EditSelectedObject([&](CdxDataObject& o) {
        if (o.values.objectFlags & kObjectFlagHidden) o.ModifyFlags(kObjectFlagHidden, 0);
        else o.ModifyFlags(0, kObjectFlagHidden);
      }))
    CommonRefresh(true);
}

void StudioDocument::ToggleBackground() {
  if (!IsEditableSelection()) return;
  if (EditSelectedObject([&](CdxDataObject& o) {
        const uint32_t layer = o.values.objectFlags & kObjectLayerMask;
        o.ModifyFlags(0, (layer & kObjectLayerBackground) ? kObjectLayerMain : kObjectLayerBackground);
      }))
    CommonRefresh(true);
}

void StudioDocument::ToggleForeground() {
  if (!IsEditableSelection()) return;
  if (EditSelectedObject([&](CdxDataObject& o) {
        const uint32_t layer = o.values.objectFlags & kObjectLayerMask;
        o.ModifyFlags(0, (layer & kObjectLayerForeground) == kObjectLayerForeground ? kObjectLayerMain
                                                                                 : kObjectLayerForeground);
      }))
    CommonRefresh(true);
}

void StudioDocument::ToggleChild() {
  if (!IsEditableSelection() || !currentScene_) return;
  if (EditSelectedObject([&](CdxDataObject& o) {
        currentScene_->UpdateObjectId(&o, o.values.childId == 0);
      }))
    CommonRefresh(true);
}

bool StudioDocument::IsEditableSelection() const {
  return selectedObject_ && !IsLight(*selectedObject_);
}

CommandState StudioDocument::UpdateTextAlignmentUI(uint32_t part, int alignment) const {
  CommandState state;
  if (!IsEditableSelection() || part > 2) return state;
  uint16_t kind = 0;
  selectedObject_->GetOverlayText(nullptr, nullptr, &kind);
  if (kind == static_cast<uint16_t>(SourceKind::Embedded)) {
    const CdxDataText* text = selectedObject_->OwnText();
    const std::u16string& line = part == 0 ? text->Title() : part == 1 ? text->Body() : text->Footer();
    state.enabled = !line.empty();
  } else {
    state.enabled = kind == static_cast<uint16_t>(SourceKind::Album);
  }
  if (alignment != -1) state.checked = selectedObject_->values.textAlignment[part] == static_cast<uint32_t>(alignment);
  return state;
}

// ---- the command table ----------------------------------------------------------------

namespace {

struct CommandRow {
  uint32_t id;
  void (*run)(StudioDocument&);
  CommandState (*query)(const StudioDocument&);
};

CommandState Always(const StudioDocument&) { return {true, false}; }
CommandState WithSelection(const StudioDocument& d) { return {d.SelectedObject() != nullptr, false}; }
CommandState WithEditable(const StudioDocument& d) { return {d.IsEditableSelection(), false}; }

template <int32_t Shape>
void Screen(StudioDocument& d) {
  d.SetScreenShape(Shape);
}
template <int32_t Shape>
CommandState ScreenChecked(const StudioDocument& d) {
  return {true, d.ScreenShape() == Shape};
}

const CommandRow kCommands[] = {
    {32787, Screen<0>, ScreenChecked<0>},
    {32826, Screen<-1>, ScreenChecked<-1>},
    {32788, Screen<1>, ScreenChecked<1>},
    {32789, Screen<2>, ScreenChecked<2>},
    {32790, Screen<3>, ScreenChecked<3>},
    {32791, Screen<4>, ScreenChecked<4>},
    {32792, Screen<5>, ScreenChecked<5>},
    {32793, Screen<6>, ScreenChecked<6>},
    {32780, [](StudioDocument&) {}, Always},  // Screen Size only opens its menu
    {57643, [](StudioDocument& d) { d.StepUndo(true); },
     [](const StudioDocument& d) { return CommandState{d.CanUndo(), false}; }},
    {57644, [](StudioDocument& d) { d.StepUndo(false); },
     [](const StudioDocument& d) { return CommandState{d.CanRedo(), false}; }},
    {32946, [](StudioDocument& d) { d.AddLightSource(true, true); },
     [](const StudioDocument& d) {
       return CommandState{d.CurrentScene() && d.CurrentScene()->LightList().empty(), false};
     }},
    {33021, [](StudioDocument& d) { d.ImportObject(true); }, Always},
    {33106, [](StudioDocument& d) { d.ImportObject(false); }, Always},
    {57635, [](StudioDocument& d) { d.EditCut(); }, WithEditable},
    {57634, [](StudioDocument& d) { d.EditCopy(); }, WithEditable},
    {57637, [](StudioDocument& d) { d.EditPaste(); },
     [](const StudioDocument& d) { return CommandState{d.ClipboardValid() && d.CurrentScene(), false}; }},
    {32997, [](StudioDocument& d) { d.ObjectDelete(); }, WithSelection},
    {33117, [](StudioDocument& d) { d.ObjectRename(); }, WithSelection},
    {32918, [](StudioDocument& d) { d.ToggleVisible(); },
     [](const StudioDocument& d) {
       const CdxDataObject* o = d.SelectedObject();
       if (!o) return CommandState{};
       return CommandState{o->values.childId == 0, (o->values.objectFlags & kObjectFlagHidden) == 0};
     }},
    {32919, [](StudioDocument& d) { d.ToggleBackground(); },
     [](const StudioDocument& d) {
       if (!d.SelectedObject()) return CommandState{};
       const uint32_t flags = d.SelectedObject()->values.objectFlags;
       return CommandState{d.IsEditableSelection(), (flags & kObjectLayerBackground) != 0};
     }},
    {33017, [](StudioDocument& d) { d.ToggleForeground(); },
     [](const StudioDocument& d) {
       if (!d.SelectedObject()) return CommandState{};
       const uint32_t flags = d.SelectedObject()->values.objectFlags;
       return CommandState{d.IsEditableSelection(), (flags & kObjectLayerForeground) == kObjectLayerForeground};
     }},
    {32920, [](StudioDocument& d) { d.ToggleChild(); },
     [](const StudioDocument& d) {
       if (!d.SelectedObject()) return CommandState{};
       return CommandState{d.IsEditableSelection(), d.SelectedObject()->values.childId != 0};
     }},
};

}  // namespace

bool StudioDocument::ExecuteCommand(uint32_t id) {
  for (const CommandRow& row : kCommands) {
    if (row.id != id) continue;
    row.run(*this);
    return true;
  }
  for (const GridPosition& p : kGridPositions) {
    if (p.id != id) continue;
    SetObjectGridPosition(p.x, p.y, p.setX, p.setY);
    return true;
  }
  for (const ScaleStep& s : kScaleSteps) {
    if (s.id != id) continue;
    if (IsEditableSelection()) ScaleSelectedObject(s.dx, s.dy, s.dz);
    return true;
  }
  for (const RotationStep& r : kRotationSteps) {
    if (r.id != id) continue;
    if (IsEditableSelection()) RotateSelectedObject(r.axis, r.sign * kRotationStep);
    return true;
  }
  for (const AlignmentButton& b : kAlignmentButtons) {
    if (b.id != id) continue;
    ApplyPropertyChange(nullptr, property_code::WithTextPart(property_code::kAlignment, b.part),
                        PropertyValue(b.alignment), PropertyValue(), nullptr, false, kOwnMaterialKey);
    return true;
  }
  return false;
}

std::optional<CommandState> StudioDocument::QueryCommand(uint32_t id) const {
  // Edit 3D Text: its editor runs elsewhere, but every menu showing it asks here.
  if (id == kEditText3DCommand) return CommandState{IsEditableSelection() && selectedObject_->mesh.IsText3D(), false};
  for (const CommandRow& row : kCommands)
    if (row.id == id) return row.query(*this);
  for (const GridPosition& p : kGridPositions)
    if (p.id == id) return WithSelection(*this);
  for (const ScaleStep& s : kScaleSteps)
    if (s.id == id) return WithEditable(*this);
  for (const RotationStep& r : kRotationSteps)
    if (r.id == id) return WithEditable(*this);
  for (const AlignmentButton& b : kAlignmentButtons)
    if (b.id == id) return UpdateTextAlignmentUI(b.part, static_cast<int>(b.alignment));
  for (const TextPartButton& b : kTextPartButtons)
    if (b.id == id) return UpdateTextAlignmentUI(b.part, -1);
  return std::nullopt;
}
