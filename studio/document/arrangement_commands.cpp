// Commands that place, size, turn and layer the selected object in fixed steps,
// commit the editing view's drags, and align the lines of its overlay text.
#include <array>
#include <cmath>

#include "platform/core/angles.h"
#include "scene_model/scene_record.h"
#include "studio/commands/command_ids.h"
#include "studio/document/studio_document.h"

namespace studio::document {

using namespace scene_model;

namespace {

namespace cmd = studio::commands;

// Rotation results within ±0.00001 of zero become exactly 0, so float residue left by steps that
// should cancel is dropped.
constexpr float kSnapToZero = 0.00001f;

// x and y are fractions written into the position ranges; setX and setY choose which axes are
// written at all.
struct GridPosition {
  uint32_t id;
  float x, y;
  bool setX, setY;
};

// The position gallery's items are rows 0-8 in this order.
constexpr std::array<GridPosition, 11> kGridPositions{{
    {cmd::kPositionTopLeftQuadrant, 0.25f, 0.75f, true, true},
    {cmd::kPositionTopRow, 0.5f, 0.75f, true, true},
    {cmd::kPositionTopRightQuadrant, 0.75f, 0.75f, true, true},
    {cmd::kPositionLeftColumn, 0.25f, 0.5f, true, true},
    {cmd::kPositionCentral, 0.5f, 0.5f, true, true},
    {cmd::kPositionRightColumn, 0.75f, 0.5f, true, true},
    {cmd::kPositionBottomLeftQuadrant, 0.25f, 0.25f, true, true},
    {cmd::kPositionBottomRow, 0.5f, 0.25f, true, true},
    {cmd::kPositionBottomRightQuadrant, 0.75f, 0.25f, true, true},
    {cmd::kObjectAlignHorizontalCenter, 0.5f, 0.0f, true, false},   // centre horizontally
    {cmd::kObjectAlignVerticalCenter, 0.0f, 0.5f, false, true},   // centre vertically
}};
// Only the first nine rows are gallery items. The two centring rows are reached only by their
// command ids.
constexpr int kGalleryItems = 9;

// A change added to both ends of one axis' scale range; each row changes one axis by ±0.05.
struct ScaleStep {
  uint32_t id;
  float dx, dy, dz;
};

constexpr std::array<ScaleStep, 6> kScaleSteps{{
    {cmd::kObjectScaleXPos, 0.05f, 0, 0},
    {cmd::kObjectScaleXNeg, -0.05f, 0, 0},
    {cmd::kObjectScaleYPos, 0, 0.05f, 0},
    {cmd::kObjectScaleYNeg, 0, -0.05f, 0},
    {cmd::kObjectScaleZPos, 0, 0, 0.05f},
    {cmd::kObjectScaleZNeg, 0, 0, -0.05f},
}};

// The step is π/16 (11.25 degrees), so 32 steps make a full turn.
constexpr float kRotationStep = platform::kPiF / 16;

struct RotationStep {
  uint32_t id;
  // axis indexes orientation: 0, 1 or 2. sign makes counter-clockwise negative.
  int axis;
  float sign;
};

constexpr std::array<RotationStep, 6> kRotationSteps{{
    {cmd::kRotateXCounterClockwise, 0, -1},
    {cmd::kRotateXClockwise, 0, 1},
    {cmd::kRotateYCounterClockwise, 1, -1},
    {cmd::kRotateYClockwise, 1, 1},
    {cmd::kRotateZCounterClockwise, 2, -1},
    {cmd::kRotateZClockwise, 2, 1},
}};

// The footer buttons' names say the opposite side; their effect is this.
struct AlignmentButton {
  uint32_t id;
  // part is 0 title, 1 body, 2 footer, as UpdateTextAlignmentUI reads it. alignment is the value
  // stored for that part.
  uint32_t part;
  uint32_t alignment;
};

constexpr std::array<AlignmentButton, 9> kAlignmentButtons{{
    {cmd::kObjectTextTitleLeft, 0, 0},
    {cmd::kObjectTextTitleCenter, 0, 1},
    {cmd::kObjectTextTitleRight, 0, 2},
    {cmd::kObjectTextBodyLeft, 1, 0},
    {cmd::kObjectTextBodyCenter, 1, 1},
    {cmd::kObjectTextBodyFooter, 1, 2},
    {cmd::kObjectTextFooterRight, 2, 0},
    {cmd::kObjectTextFooterCenter, 2, 1},
    {cmd::kObjectTextFooterLeft, 2, 2},
}};

// Buttons of a text part that are enabled like its alignment buttons.
struct TextPartButton {
  uint32_t id;
  uint32_t part;
};

// These buttons are only queried here; ExecuteCommand has no row for them.
constexpr std::array<TextPartButton, 12> kTextPartButtons{{
    {cmd::kObjectTextTitleColour, 0}, {cmd::kObjectTextTitleAlpha, 0}, {cmd::kObjectTextTitleFont, 0},
    {cmd::kObjectTextTitleChild, 0},
    {cmd::kObjectTextBodyColour, 1}, {cmd::kObjectTextBodyAlpha, 1}, {cmd::kObjectTextBodyFont, 1},
    {cmd::kObjectTextBodyChild, 1},
    {cmd::kObjectTextFooterColour, 2}, {cmd::kObjectTextFooterAlpha, 2}, {cmd::kObjectTextFooterFont, 2},
    {cmd::kObjectTextFooterChild, 2},
}};

void Shift(ValueRange& r, float d) {
  r.minimum += d;
  r.maximum += d;
}

float SnapToZero(float v) { return (v > -kSnapToZero && v < kSnapToZero) ? 0.0f : v; }

}  // namespace

// The tree is refreshed only on request, for edits to visibility, layer or child state. Every path
// marks the document modified and tells all views.
void StudioDocument::CommonRefresh(bool tree) {
  host_.RefreshObjectControls(selectedObject_, &record_, currentScene_, nullptr);
  modified_ = true;
  if (tree) host_.RefreshDocumentTree();
  host_.UpdateAllViews(ViewHint::ObjectEdited);
}

void StudioDocument::SetObjectGridPosition(float x, float y, bool setX, bool setY) {
  if (EditSelectedObject([&](CdxDataObject& o) {
        // Minimum and maximum get the same value, so any random range on that axis collapses to
        // one fixed point.
        if (setX) o.values.position[0] = ValueRange::Of(x, x);
        if (setY) o.values.position[1] = ValueRange::Of(y, y);
      }))
    CommonRefresh(false);
}

void StudioDocument::SetPositionFromGallery(int index) {
  // Indexes outside 0-8 change nothing, but the gallery selection is cleared in every case.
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
  // An axis outside 0-2 returns before any edit.
  if (axis < 0 || axis > 2) return;
  if (EditSelectedObject([&](CdxDataObject& o) {
        ValueRange& r = o.values.orientation[axis];
        // Each end is snapped separately after the step is added.
        r.minimum = SnapToZero(r.minimum + step);
        r.maximum = SnapToZero(r.maximum + step);
      }))
    CommonRefresh(false);
}

void StudioDocument::NudgeSelectedObject(uint32_t virtualKey, bool shift, bool ctrl) {
  // Shift gives the fine step. Up raises y and down lowers it.
  const float step = shift ? 0.01f : 0.05f;
  float dx = 0, dy = 0;
  switch (virtualKey) {
    case kKeyLeft: dx = -step; break;
    case kKeyRight: dx = step; break;
    case kKeyUp: dy = step; break;
    case kKeyDown: dy = -step; break;
    // Keys other than the four arrows return without editing.
    default: return;
  }
  if (EditSelectedObject([&](CdxDataObject& o) {
        // Ctrl moves the scale instead of the position. For example, Ctrl+Shift+Left lowers scale
        // x by 0.01.
        RangeTriple& target = ctrl ? o.values.scale : o.values.position;
        Shift(target[0], dx);
        Shift(target[1], dy);
      }))
    CommonRefresh(false);
}

bool StudioDocument::SetObjectPosition(const ValueRange* x, const ValueRange* y) {
  // Returns false only without a selection. Otherwise it returns true even when EditSelectedObject
  // returns false. A null pointer leaves that axis as it is.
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
  // Only the z orientation is set; x and y pass as null.
  if (EditSelectedObject([&](CdxDataObject& o) { o.SetOrientation(nullptr, nullptr, &z); }))
    CommonRefresh(false);
  return true;
}

void StudioDocument::ToggleVisible() {
  // A child object (childId != 0) cannot be hidden or shown here.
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
        // A set background bit moves the object to the main layer; otherwise it goes to the
        // background.
        o.ModifyFlags(0, (layer & kObjectLayerBackground) ? kObjectLayerMain : kObjectLayerBackground);
      }))
    CommonRefresh(true);
}

void StudioDocument::ToggleForeground() {
  if (!IsEditableSelection()) return;
  if (EditSelectedObject([&](CdxDataObject& o) {
        const uint32_t layer = o.values.objectFlags & kObjectLayerMask;
        // Foreground counts only when all its bits are present, unlike the background test, which
        // takes any bit.
        o.ModifyFlags(0, (layer & kObjectLayerForeground) == kObjectLayerForeground ? kObjectLayerMain
                                                                                 : kObjectLayerForeground);
      }))
    CommonRefresh(true);
}

void StudioDocument::ToggleChild() {
  if (!IsEditableSelection() || !currentScene_) return;
  if (EditSelectedObject([&](CdxDataObject& o) {
        // true is passed when the object is not yet a child.
        currentScene_->UpdateObjectId(&o, o.values.childId == 0);
      }))
    CommonRefresh(true);
}

bool StudioDocument::IsEditableSelection() const {
  // A light is never editable, even when it is selected.
  return selectedObject_ && !IsLight(*selectedObject_);
}

CommandState StudioDocument::UpdateTextAlignmentUI(uint32_t part, int alignment) const {
  CommandState state;
  // The returned default state is used for a non-editable selection or a part above 2.
  if (!IsEditableSelection() || part > 2) return state;
  uint16_t kind = 0;
  // Only the source kind is requested; the other outputs are skipped.
  selectedObject_->GetOverlayText(nullptr, nullptr, &kind);
  if (kind == static_cast<uint16_t>(SourceKind::Embedded)) {
    const CdxDataText* text = selectedObject_->OwnText();
    const std::u16string& line = part == 0 ? text->Title() : part == 1 ? text->Body() : text->Footer();
    // Embedded text enables a part's buttons only when that part's line is not empty.
    state.enabled = !line.empty();
  } else {
    // An album source enables every part. Any other kind leaves the buttons disabled.
    state.enabled = kind == static_cast<uint16_t>(SourceKind::Album);
  }
  // An alignment of -1 never sets the check mark; the text-part buttons use it.
  if (alignment != -1) state.checked = selectedObject_->values.textAlignment[part] == static_cast<uint32_t>(alignment);
  return state;
}

// ---- the command table ----------------------------------------------------------------

namespace {

// Pairs a command id with its action and its enabled and checked query.
struct CommandRow {
  uint32_t id;
  void (*run)(StudioDocument&);
  CommandState (*query)(const StudioDocument&);
};

CommandState Always(const StudioDocument&) { return {true, false}; }
CommandState WithSelection(const StudioDocument& d) { return {d.SelectedObject() != nullptr, false}; }
CommandState WithEditable(const StudioDocument& d) { return {d.IsEditableSelection(), false}; }

// Shape values as the table uses them: 0 automatic, -1 custom, 1-6 the fixed ratios.
template <int32_t Shape>
void Screen(StudioDocument& d) {
  d.SetScreenShape(Shape);
}
template <int32_t Shape>
CommandState ScreenChecked(const StudioDocument& d) {
  return {true, d.ScreenShape() == Shape};
}

const CommandRow kCommands[] = {
    {cmd::kScreenAuto, Screen<0>, ScreenChecked<0>},
    {cmd::kScreenCustom, Screen<-1>, ScreenChecked<-1>},
    {cmd::kScreenLandscape43, Screen<1>, ScreenChecked<1>},
    {cmd::kScreenLandscape169, Screen<2>, ScreenChecked<2>},
    {cmd::kScreenLandscape1610, Screen<3>, ScreenChecked<3>},
    {cmd::kScreenPortrait43, Screen<4>, ScreenChecked<4>},
    {cmd::kScreenPortrait169, Screen<5>, ScreenChecked<5>},
    {cmd::kScreenPortrait1610, Screen<6>, ScreenChecked<6>},
    {cmd::kScreenSize, [](StudioDocument&) {}, Always},  // Screen Size only opens its menu
    {cmd::kEditUndo, [](StudioDocument& d) { d.StepUndo(true); },
     [](const StudioDocument& d) { return CommandState{d.CanUndo(), false}; }},
    {cmd::kEditRedo, [](StudioDocument& d) { d.StepUndo(false); },
     [](const StudioDocument& d) { return CommandState{d.CanRedo(), false}; }},
    {cmd::kSceneInsertLight, [](StudioDocument& d) { d.AddLightSource(true, true); },
     [](const StudioDocument& d) {
       // Insert Light is enabled only for a current scene that has no light yet.
       return CommandState{d.CurrentScene() && d.CurrentScene()->LightList().empty(), false};
     }},
    {cmd::kInsertObjectImport, [](StudioDocument& d) { d.ImportObject(true); }, Always},
    {cmd::kInsertObjectImportShapeOnly, [](StudioDocument& d) { d.ImportObject(false); }, Always},
    {cmd::kEditCut, [](StudioDocument& d) { d.EditCut(); }, WithEditable},
    {cmd::kEditCopy, [](StudioDocument& d) { d.EditCopy(); }, WithEditable},
    {cmd::kEditPaste, [](StudioDocument& d) { d.EditPaste(); },
     [](const StudioDocument& d) { return CommandState{d.ClipboardValid() && d.CurrentScene(), false}; }},
    {cmd::kObjectDelete, [](StudioDocument& d) { d.ObjectDelete(); }, WithSelection},
    {cmd::kObjectRename, [](StudioDocument& d) { d.ObjectRename(); }, WithSelection},
    {cmd::kObjectVisible, [](StudioDocument& d) { d.ToggleVisible(); },
     [](const StudioDocument& d) {
       const CdxDataObject* o = d.SelectedObject();
       if (!o) return CommandState{};
       // Enabled only for an object that is not a child; checked while the hidden flag is clear.
       return CommandState{o->values.childId == 0, (o->values.objectFlags & kObjectFlagHidden) == 0};
     }},
    {cmd::kObjectBackground, [](StudioDocument& d) { d.ToggleBackground(); },
     [](const StudioDocument& d) {
       if (!d.SelectedObject()) return CommandState{};
       const uint32_t flags = d.SelectedObject()->values.objectFlags;
       return CommandState{d.IsEditableSelection(), (flags & kObjectLayerBackground) != 0};
     }},
    {cmd::kObjectForeground, [](StudioDocument& d) { d.ToggleForeground(); },
     [](const StudioDocument& d) {
       if (!d.SelectedObject()) return CommandState{};
       const uint32_t flags = d.SelectedObject()->values.objectFlags;
       return CommandState{d.IsEditableSelection(), (flags & kObjectLayerForeground) == kObjectLayerForeground};
     }},
    {cmd::kObjectChild, [](StudioDocument& d) { d.ToggleChild(); },
     [](const StudioDocument& d) {
       if (!d.SelectedObject()) return CommandState{};
       return CommandState{d.IsEditableSelection(), d.SelectedObject()->values.childId != 0};
     }},
};

}  // namespace

bool StudioDocument::ExecuteCommand(uint32_t id) {
  // Tables are searched in order and the first match runs. Any id found returns true, even when
  // nothing changes, such as a scale step with no editable selection.
  for (const CommandRow& row : kCommands) {
    if (row.id != id) continue;
    row.run(*this);
    return true;
  }
  for (const GridPosition& p : kGridPositions) {
    if (p.id != id) continue;
    // Grid positions run without the editable check; EditSelectedObject decides whether anything
    // changes.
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
    // The part is folded into the property code, and the alignment is applied through the common
    // property path.
    ApplyPropertyChange(nullptr, property_code::WithTextPart(property_code::kAlignment, b.part),
                        PropertyValue(b.alignment), PropertyValue(), nullptr, false, kOwnMaterialKey);
    return true;
  }
  // Ids in none of the tables return false.
  return false;
}

std::optional<CommandState> StudioDocument::QueryCommand(uint32_t id) const {
  // Edit 3D Text: its editor runs elsewhere, but every menu showing it asks here.
  if (id == cmd::kObjectEditText) return CommandState{IsEditableSelection() && selectedObject_->mesh.IsText3D(), false};
  // The search order matches ExecuteCommand, so a command's query and its action come from the
  // same row.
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
  // An unknown id gives nullopt, not a disabled state.
  return std::nullopt;
}

}  // namespace studio::document
