// The groups and items of the property grids: one table of every item in the
// order it is created, with its slot in a pane's item table, label, property
// code, editor and the builder option that decides whether it exists. The wx
// panes and the wizard pages build their grids from BuildGroup's output.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "studio/document/property_code.h"

namespace studio::document {

// The pane id that fixes a property pane's groups.
enum class PropertyPaneKind : uint32_t { General = 150, Material = 314, Motion = 315, TextOverlay = 319 };

enum class PropertyGroupId : uint8_t {
  GeneralAppearance,
  MeshShape,
  Advanced,
  Overlay,
  TextPart,
  OverlayIntro,
  OverlayOutro,
  MotionIntro,
  MotionMain,
  MotionOutro,
  MotionMisc,
  Appearance,
  MaterialIntro,
  MaterialMain,
  MaterialOutro,
};

enum class ItemEditor : uint8_t {
  Group,            // a group heading
  Text,             // free text
  ReadOnlyText,     // text, disabled
  YesNo,
  OptionList,       // the options of a value-name table, no typing
  Unsigned,         // whole number
  UnsignedDisabled, // whole number, disabled
  AlphaSpin,        // whole number 0 to 255 with a spin control
  CycleCount,       // whole number read as a decimal unsigned number
  Colour,
  Range,            // range-aware item on a float
  UnsignedRange,    // range-aware item on a whole number
  Choice,           // "None", the current text, "Edit..."
  EditButton,       // text whose button asks for the property's editor; no typing
  TypedEditButton,  // the same with typing on
  FontButton,       // text whose button opens the font dialog; no typing
};

// Which builder option an item needs.
enum class ItemCondition : uint8_t {
  Always,
  WithEffect,
  WithCycle,
  WithRotation,
  WithColours,
  WithPicture,
  WithStyles,
  WithConditions,
  WithOverlayText,
  NotPaddingsOnly,
};

enum class OptionSource : uint8_t { None, Layer, ScaleBy, FillType, PictureScaleBy, Tiling, Alignment };

// Every item of a pane's item table, in table order. Text-part items are
// listed for the title; the body's follow 7 slots later, the footer's 14.
enum PropertySlot : int {
  kSlotNone = -1,
  kSlotName = 0, kSlotLayer, kSlotChildObject, kSlotPositionX, kSlotPositionY, kSlotPositionZ, kSlotScaleBy,
  kSlotScaleX, kSlotScaleY, kSlotScaleZ, kSlotOrientationX, kSlotOrientationY, kSlotOrientationZ, kSlotVisible,
  kSlotQuantity, kSlotMeshShapeGroup, kSlotMeshType, kSlotText3D, kSlotText3DFont, kSlotMeshVariable,
  kSlotMeshFile,
  kSlotAdvancedGroup, kSlotObjectStyles, kSlotSubsetsTotal, kSlotSubsetsDraw, kSlotConditionAppear,
  kSlotConditionDisappear, kSlotOriginX, kSlotOriginY, kSlotOriginZ,
  kSlotOverlayGroup, kSlotOverlayText, kSlotOverlayPaddingX, kSlotOverlayPaddingY,
  kSlotTextAlignment, kSlotTextPaddingX, kSlotTextPaddingY, kSlotTextColour, kSlotTextAlpha, kSlotTextFont,
  kSlotTextChild,
  kSlotOverlayIntroDelay = 56, kSlotOverlayIntroEffect, kSlotOverlayIntroDuration,
  kSlotOverlayOutroDelay = 60, kSlotOverlayOutroEffect, kSlotOverlayOutroDuration,
  kSlotIntroDelay, kSlotIntroEffect, kSlotIntroDuration, kSlotIntroSpeed, kSlotIntroOrientation,
  kSlotIntroMainEffect,
  kSlotMainEffect, kSlotMainSpeed, kSlotMainRange, kSlotMainOrientation,
  kSlotOutroDelay, kSlotOutroEffect, kSlotOutroDuration, kSlotOutroSpeed, kSlotOutroOrientation,
  kSlotOutroMainEffect,
  kSlotMotionOrientationX, kSlotMotionOrientationY, kSlotMotionOrientationZ, kSlotCycleCount, kSlotCycleDelay,
  kSlotRotationX, kSlotRotationY, kSlotRotationZ,
  kSlotFillType, kSlotColour, kSlotColour2, kSlotColourAlpha, kSlotColour2Alpha, kSlotFillAngle, kSlotLighting,
  kSlotSpecularPower, kSlotSpecularColour, kSlotReflectivity, kSlotPicture, kSlotPictureScaleBy,
  kSlotPictureScaleX, kSlotPictureScaleY, kSlotPictureCenter, kSlotPictureTilingX, kSlotPictureTilingY,
  kSlotPictureBorderColour, kSlotPictureOffsetX, kSlotPictureOffsetY,
  kSlotMaterialIntroEffect, kSlotMaterialIntroDuration, kSlotMaterialMainEffect, kSlotMaterialMainSpeed,
  kSlotMaterialOutroDelay, kSlotMaterialOutroEffect, kSlotMaterialOutroDuration,
  kSlotCount,
};
static_assert(kSlotCount == 114);

inline constexpr int kTextPartSlotStride = 7;
// The slot of a text-part item for part 0 (title), 1 (body) or 2 (footer).
constexpr int TextPartSlot(int titleSlot, uint32_t part) { return titleSlot + static_cast<int>(part) * kTextPartSlotStride; }

struct PropertyRow {
  PropertyGroupId group;
  int slot;  // kSlotNone for headings that no table keeps
  const char16_t* label;
  PropertyCode code;
  ItemEditor editor;
  ItemCondition condition;
  OptionSource options;
  uint32_t initial;   // colour (0x00RRGGBB) or whole number the item starts with
  bool zeroReplaced;  // a typed 0 becomes 1
  const char16_t* description;
};

// The rows, in creation order, headings first within their group.
const std::vector<PropertyRow>& PropertyRows();

struct GroupOptions {
  bool withEffect = true;
  bool withCycle = true;
  bool withRotation = true;
  bool withColours = true;
  bool withPicture = true;
  bool withEffects = true;      // Appearance: the three material effect groups after it
  bool withStyles = true;
  bool withConditions = true;
  bool grouped = true;          // Overlay: a heading of its own
  bool withOverlayText = true;  // Overlay: the Overlay Text item
  bool paddingsOnly = false;    // text part: only the two paddings
  uint32_t textPart = 0;        // text part: 0 title, 1 body, 2 footer
  std::u16string prefix;        // material effect groups: label prefix
};

// One created heading or item.
struct BuiltItem {
  const PropertyRow* row;
  int slot;             // pane item table index, or kSlotNone
  std::u16string label;
  PropertyCode code;    // with the text part ORed in
  int parent;           // index in the list of its heading, -1 at top level
};

// Appends one group (its heading, then its items) as the builder with these
// options creates it; Appearance with effects appends the material effect
// groups after it.
void BuildGroup(PropertyGroupId group, const GroupOptions& options, std::vector<BuiltItem>& out);
// Every group of a pane, in creation order; other pane ids build nothing.
std::vector<BuiltItem> BuildPaneItems(uint32_t paneId);

// The option texts of an option list.
std::vector<std::u16string> OptionTexts(OptionSource source);

}  // namespace studio::document
