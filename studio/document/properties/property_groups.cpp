/*
 * Defines every property-pane item as one row of a static table, and builds each pane's item list
 * from it. A row carries its group, slot, label, code, editor, display condition, option source, a
 * number, a flag and help text, and each group's heading row comes first. BuildGroup walks the
 * whole table for one group: it drops rows whose condition the options reject, prefixes labels,
 * remaps slots and codes for the three text parts, and links each item to its heading by index.
 * BuildPaneItems chains groups per pane kind, and OptionTexts turns an option source into its list
 * of names.
 */
#include "studio/document/properties/property_groups.h"

#include "scene_model/value_names.h"

namespace studio::document {

using namespace scene_model;

namespace {

using G = PropertyGroupId;
using E = ItemEditor;
using C = ItemCondition;
using O = OptionSource;

// Used in the numeric column of the Color, Specular Color and text-part Color rows.
constexpr uint32_t kWhite = 0xFFFFFF;

// clang-format off
const std::vector<PropertyRow> kRows = {
  // General Appearance
  {G::GeneralAppearance, kSlotNone, u"General Appearance", 0, E::Group, C::Always, O::None, 0, false, u""},
  {G::GeneralAppearance, kSlotName, u"(Name)", 0x10001, E::Text, C::Always, O::None, 0, false, u"Custom name associated with this object."},
  {G::GeneralAppearance, kSlotLayer, u"Layer", 0x100002, E::OptionList, C::Always, O::Layer, 0, false, u"One of: Background, Main or Foreground.  Allows objects to be fixed behind or in front of the main layer objects."},
  {G::GeneralAppearance, kSlotChildObject, u"Child Object", 0x20001, E::YesNo, C::Always, O::None, 0, false, u"One of: Yes, No.  Child objects only appear if referenced by another object."},
  {G::GeneralAppearance, kSlotOrientationX, u"Orientation X \u00B0", 0x1000001, E::Range, C::Always, O::None, 0, false, u"Specifies the object's x-axis orientation. (positive = clockwise)"},
  {G::GeneralAppearance, kSlotOrientationY, u"Orientation Y \u00B0", 0x1000002, E::Range, C::Always, O::None, 0, false, u"Specifies the object's y-axis orientation. (positive = clockwise)"},
  {G::GeneralAppearance, kSlotOrientationZ, u"Orientation Z \u00B0", 0x1000003, E::Range, C::Always, O::None, 0, false, u"Specifies the object's z-axis orientation. (positive = clockwise)"},
  {G::GeneralAppearance, kSlotPositionX, u"Position X %", 0x1000007, E::Range, C::Always, O::None, 0, false, u"Specifies the object's x-axis position."},
  {G::GeneralAppearance, kSlotPositionY, u"Position Y %", 0x1000008, E::Range, C::Always, O::None, 0, false, u"Specifies the object's y-axis position."},
  {G::GeneralAppearance, kSlotPositionZ, u"Position Z %", 0x1000009, E::Range, C::Always, O::None, 0, false, u"Specifies the object's z-axis position."},
  {G::GeneralAppearance, kSlotQuantity, u"Quantity", 0x2000001, E::UnsignedRange, C::Always, O::None, 1, false, u"Specifies the number of instances of this object."},
  {G::GeneralAppearance, kSlotScaleBy, u"Scale By", 0x100001, E::OptionList, C::Always, O::ScaleBy, 0, false, u"One of: Mesh Shape, Screen or Screen dimension.  Determines how the object's shape is scaled on the screen."},
  {G::GeneralAppearance, kSlotScaleX, u"Scale X %", 0x100000A, E::Range, C::Always, O::None, 0, true, u"Specifies the object's x-axis scaling or width."},
  {G::GeneralAppearance, kSlotScaleY, u"Scale Y %", 0x100000B, E::Range, C::Always, O::None, 0, true, u"Specifies the object's y-axis scaling or height."},
  {G::GeneralAppearance, kSlotScaleZ, u"Scale Z %", 0x100000C, E::Range, C::Always, O::None, 0, true, u"Specifies the object's z-axis scaling or depth."},
  {G::GeneralAppearance, kSlotVisible, u"Visible", 0x20002, E::YesNo, C::Always, O::None, 0, false, u"One of: Yes, No.  Allows you to hide object, which is useful for testing."},
  // Mesh Shape
  {G::MeshShape, kSlotMeshShapeGroup, u"Mesh Shape", 0, E::Group, C::Always, O::None, 0, false, u""},
  {G::MeshShape, kSlotMeshType, u"Mesh Type", 0, E::ReadOnlyText, C::Always, O::None, 0, false, u"Type of object's shape."},
  {G::MeshShape, kSlotText3D, u"3D Text String", 0x100014, E::EditButton, C::Always, O::None, 0, false, u"Text of 3D Text mesh shapes."},
  {G::MeshShape, kSlotText3DFont, u"3D Text Font", 0x400001, E::EditButton, C::Always, O::None, 0, false, u"Font of text-based mesh shapes."},
  {G::MeshShape, kSlotMeshFile, u"Mesh File", 0x10002, E::ReadOnlyText, C::Always, O::None, 0, false, u"File name of imported mesh."},
  {G::MeshShape, kSlotMeshVariable, u"Mesh Variable", 0x1000020, E::Range, C::Always, O::None, 0, true, u"Specifies the mesh's primary variable."},
  // Advanced
  {G::Advanced, kSlotAdvancedGroup, u"Advanced", 0, E::Group, C::Always, O::None, 0, false, u""},
  {G::Advanced, kSlotObjectStyles, u"Object Styles", 0x100013, E::TypedEditButton, C::WithStyles, O::None, 0, false, u"Complete list of object's styles."},
  {G::Advanced, kSlotConditionAppear, u"Condition Appear", 0x10003, E::EditButton, C::WithConditions, O::None, 0, false, u"Condition of when object is included in the scene."},
  {G::Advanced, kSlotConditionDisappear, u"Condition Disappear", 0x10004, E::EditButton, C::WithConditions, O::None, 0, false, u"Condition of when object is excluded from the scene."},
  {G::Advanced, kSlotSubsetsDraw, u"Subsets Draw", 0x40007, E::Unsigned, C::Always, O::None, 0, false, u"Number of mesh's subsets to be drawn. (Can help with optimization)"},
  {G::Advanced, kSlotSubsetsTotal, u"Subsets Total", 0x40006, E::UnsignedDisabled, C::Always, O::None, 0, false, u"Total number of mesh's subset."},
  {G::Advanced, kSlotOriginX, u"Origin Offset X", 0x1000004, E::Range, C::Always, O::None, 0, false, u"Object's x-axis fixed offset to its mesh's origin."},
  {G::Advanced, kSlotOriginY, u"Origin Offset Y", 0x1000005, E::Range, C::Always, O::None, 0, false, u"Object's y-axis fixed offset to its mesh's origin."},
  {G::Advanced, kSlotOriginZ, u"Origin Offset Z", 0x1000006, E::Range, C::Always, O::None, 0, false, u"Object's z-axis fixed offset to its mesh's origin."},
  // Overlay
  {G::Overlay, kSlotOverlayGroup, u"Overlay", 0, E::Group, C::Always, O::None, 0, false, u""},
  {G::Overlay, kSlotOverlayText, u"Overlay Text", 0x10000E, E::Choice, C::WithOverlayText, O::None, 0, false, u"Text drawn on top of object."},
  {G::Overlay, kSlotOverlayPaddingX, u"Overlay Padding X", 0x80004, E::Range, C::Always, O::None, 0, false, u"Overlay's padding width."},
  {G::Overlay, kSlotOverlayPaddingY, u"Overlay Padding Y", 0x80005, E::Range, C::Always, O::None, 0, false, u"Overlay's padding height."},
  // One text part; labels follow the part name.
  {G::TextPart, kSlotNone, u"Overlay", 0, E::Group, C::Always, O::None, 0, false, u""},
  {G::TextPart, kSlotTextAlignment, u"Alignment", 0x100011, E::OptionList, C::NotPaddingsOnly, O::Alignment, 0, false, u"One of: Left, Center or Right.  Choose how the text is horizontally aligned."},
  {G::TextPart, kSlotTextPaddingX, u"Padding X", 0x80006, E::Range, C::Always, O::None, 0, false, u"Text's padding width."},
  {G::TextPart, kSlotTextPaddingY, u"Padding Y", 0x80007, E::Range, C::Always, O::None, 0, false, u"Text's padding height."},
  {G::TextPart, kSlotTextColour, u"Color", 0x200005, E::Colour, C::NotPaddingsOnly, O::None, kWhite, false, u"Color of Text Overlay"},
  {G::TextPart, kSlotTextAlpha, u"Color Alpha", 0x40005, E::AlphaSpin, C::NotPaddingsOnly, O::None, 255, false, u"Specifies the transparency of Color (0 - 255), where 0 is transparent and 255 is opaque."},
  {G::TextPart, kSlotTextFont, u"Font", 0x400002, E::FontButton, C::NotPaddingsOnly, O::None, 0, false, u"Font of Text Overlay."},
  {G::TextPart, kSlotTextChild, u"Child Object", 0x100012, E::EditButton, C::NotPaddingsOnly, O::None, 0, false, u"Background Child Object of Text Overlay."},
  // Overlay intro and outro
  {G::OverlayIntro, kSlotNone, u"Overlay Intro Effect", 0, E::Group, C::Always, O::None, 0, false, u""},
  {G::OverlayIntro, kSlotOverlayIntroDelay, u"Intro Delay", 0x80008, E::Range, C::Always, O::None, 0, false, u"Specifies the delay in seconds before the overlay appears."},
  {G::OverlayIntro, kSlotOverlayIntroEffect, u"Intro Effect", 0x10000F, E::Choice, C::WithEffect, O::None, 0, false, u"Text's motion into the scene."},
  {G::OverlayIntro, kSlotOverlayIntroDuration, u"Intro Duration", 0x80009, E::Range, C::Always, O::None, 0, false, u"Specifies the duration in seconds of the intro effect."},
  {G::OverlayOutro, kSlotNone, u"Overlay Outro Effect", 0, E::Group, C::Always, O::None, 0, false, u""},
  {G::OverlayOutro, kSlotOverlayOutroDelay, u"Outro Delay", 0x8000A, E::Range, C::Always, O::None, 0, false, u"Specifies the delay in seconds from overlay intro before starting it's outro effect."},
  {G::OverlayOutro, kSlotOverlayOutroEffect, u"Outro Effect", 0x100010, E::Choice, C::WithEffect, O::None, 0, false, u"Text's motion out from the scene."},
  {G::OverlayOutro, kSlotOverlayOutroDuration, u"Outro Duration", 0x8000B, E::Range, C::Always, O::None, 0, false, u"Specifies the duration in seconds of the outro effect."},
  // Motion
  {G::MotionIntro, kSlotNone, u"Motion Intro Effect", 0, E::Group, C::Always, O::None, 0, false, u""},
  {G::MotionIntro, kSlotIntroDelay, u"Intro Delay", 0x100000D, E::Range, C::Always, O::None, 0, false, u"Specifies the delay in seconds before the object first appears."},
  {G::MotionIntro, kSlotIntroEffect, u"Intro Effect", 0x100003, E::Choice, C::WithEffect, O::None, 0, false, u"Specifies the type of Intro Motion."},
  {G::MotionIntro, kSlotIntroDuration, u"Intro Duration", 0x100000E, E::Range, C::Always, O::None, 0, false, u"Specifies the duration in seconds of the intro motion."},
  {G::MotionIntro, kSlotIntroSpeed, u"Intro Speed", 0x100000F, E::Range, C::Always, O::None, 0, false, u"Specifies the speed of intro motion."},
  {G::MotionIntro, kSlotIntroOrientation, u"Intro + Orientation", 0x20005, E::YesNo, C::Always, O::None, 0, false, u"One of: Yes, No.  Use to apply Motion Orientation to effect."},
  {G::MotionIntro, kSlotIntroMainEffect, u"Intro + Main Effect", 0x20008, E::YesNo, C::Always, O::None, 0, false, u"One of: Yes, No.  Use to combine Main Effect Motion with this stage."},
  {G::MotionOutro, kSlotNone, u"Motion Outro Effect", 0, E::Group, C::Always, O::None, 0, false, u""},
  {G::MotionOutro, kSlotOutroDelay, u"Outro Delay", 0x1000012, E::Range, C::Always, O::None, 0, false, u"Specifies the delay in seconds from object's intro before starting it's outro motion."},
  {G::MotionOutro, kSlotOutroEffect, u"Outro Effect", 0x100005, E::Choice, C::WithEffect, O::None, 0, false, u"Specifies the type of Outro Motion."},
  {G::MotionOutro, kSlotOutroDuration, u"Outro Duration", 0x1000013, E::Range, C::Always, O::None, 0, false, u"Specifies the duration in seconds of the outro motion."},
  {G::MotionOutro, kSlotOutroSpeed, u"Outro Speed", 0x1000014, E::Range, C::Always, O::None, 0, false, u"Specifies the speed of outro motion."},
  {G::MotionOutro, kSlotOutroOrientation, u"Outro + Orientation", 0x20007, E::YesNo, C::Always, O::None, 0, false, u"One of: Yes, No.  Use to apply Motion Orientation to effect."},
  {G::MotionOutro, kSlotOutroMainEffect, u"Outro + Main Effect", 0x20009, E::YesNo, C::Always, O::None, 0, false, u"One of: Yes, No.  Use to combine Main Effect Motion with this stage."},
  {G::MotionMain, kSlotNone, u"Motion Main Effect", 0, E::Group, C::Always, O::None, 0, false, u""},
  {G::MotionMain, kSlotMainEffect, u"Main Effect", 0x100004, E::Choice, C::WithEffect, O::None, 0, false, u"Specifies the type of Main Motion."},
  {G::MotionMain, kSlotMainSpeed, u"Main Speed", 0x1000010, E::Range, C::Always, O::None, 0, false, u"Specifies the speed of main motion."},
  {G::MotionMain, kSlotMainRange, u"Main Range", 0x1000011, E::Range, C::Always, O::None, 0, false, u"Specifies the range values of main motion."},
  {G::MotionMain, kSlotMainOrientation, u"Main + Orientation", 0x20006, E::YesNo, C::Always, O::None, 0, false, u"One of: Yes, No.  Use to apply Motion Orientation to effect."},
  {G::MotionMisc, kSlotNone, u"Motion Misc", 0, E::Group, C::Always, O::None, 0, false, u""},
  {G::MotionMisc, kSlotMotionOrientationX, u"Motion Orientation X \u00B0", 0x1000015, E::Range, C::Always, O::None, 0, false, u"Specifies the object's orientation of motion about the x-axis."},
  {G::MotionMisc, kSlotMotionOrientationY, u"Motion Orientation Y \u00B0", 0x1000016, E::Range, C::Always, O::None, 0, false, u"Specifies the object's orientation of motion about the y-axis."},
  {G::MotionMisc, kSlotMotionOrientationZ, u"Motion Orientation Z \u00B0", 0x1000017, E::Range, C::Always, O::None, 0, false, u"Specifies the object's orientation of motion about the z-axis."},
  {G::MotionMisc, kSlotCycleCount, u"Motion Cycle Count", 0x40001, E::CycleCount, C::WithCycle, O::None, 1, false, u"Specifies the number of times the intro, main and outro motions are performed."},
  {G::MotionMisc, kSlotCycleDelay, u"Motion Cycle Delay", 0x1000018, E::Range, C::WithCycle, O::None, 0, false, u"Specified the delay in seconds to wait before repeating object's motion cycle."},
  {G::MotionMisc, kSlotRotationX, u"Rotation X", 0x1000019, E::Range, C::WithRotation, O::None, 0, false, u"Specifies the object's rotation about the x-axis in RPM."},
  {G::MotionMisc, kSlotRotationY, u"Rotation Y", 0x100001A, E::Range, C::WithRotation, O::None, 0, false, u"Specifies the object's rotation about the y-axis in RPM."},
  {G::MotionMisc, kSlotRotationZ, u"Rotation Z", 0x100001B, E::Range, C::WithRotation, O::None, 0, false, u"Specifies the object's rotation about the z-axis in RPM."},
  // Appearance
  {G::Appearance, kSlotNone, u"Appearance", 0, E::Group, C::Always, O::None, 0, false, u""},
  {G::Appearance, kSlotFillType, u"Fill Type", 0x100006, E::OptionList, C::WithColours, O::FillType, 0, false, u"One of: Solid, Linear Gradient or Spherical Gradient.  Specifies how the material is colored."},
  {G::Appearance, kSlotColour, u"Color", 0x200001, E::Colour, C::WithColours, O::None, kWhite, false, u"Main color of the material."},
  {G::Appearance, kSlotColourAlpha, u"Color Alpha", 0x40002, E::AlphaSpin, C::WithColours, O::None, 255, false, u"Specifies the transparency of Color (0 - 255), where 0 is transparent and 255 is opaque."},
  {G::Appearance, kSlotColour2, u"Color 2", 0x200002, E::Colour, C::WithColours, O::None, 0x777777, false, u"Secondary color of the material."},
  {G::Appearance, kSlotColour2Alpha, u"Color 2 Alpha", 0x40003, E::AlphaSpin, C::WithColours, O::None, 0, false, u"Specifies the transparency of Color 2 (0 - 255), where 0 is transparent and 255 is opaque."},
  {G::Appearance, kSlotFillAngle, u"Fill Angle", 0x80003, E::Range, C::WithColours, O::None, 0, false, u"Specifies the degree angle of a linear gradient color type."},
  {G::Appearance, kSlotLighting, u"Lighting", 0x20003, E::YesNo, C::WithColours, O::None, 0, false, u"One of: Yes, No.  Determines whether the material is affected by light objects."},
  {G::Appearance, kSlotSpecularPower, u"Specular Power", 0x40004, E::Unsigned, C::WithColours, O::None, 0, false, u"Specifies the specular lighting value of material. (0 = No specular highlight)"},
  {G::Appearance, kSlotSpecularColour, u"Specular Color", 0x200003, E::Colour, C::WithColours, O::None, kWhite, false, u"Color of any specular highlights."},
  {G::Appearance, kSlotReflectivity, u"Reflectivity %", 0x8000C, E::Range, C::WithColours, O::None, 0, false, u"Specifies how reflective the material is. (0 = No reflection, 100 = Mirror)"},
  {G::Appearance, kSlotPicture, u"Picture", 0x100007, E::Choice, C::WithPicture, O::None, 0, false, u"One of: None, File, URL or Album.  Covers the material surface with a picture or pictures."},
  {G::Appearance, kSlotPictureScaleBy, u"Picture Scale By", 0x100008, E::OptionList, C::Always, O::PictureScaleBy, 0, false, u"One of: Object, Screen or Picture.  Determines how the picture is stretched."},
  {G::Appearance, kSlotPictureScaleX, u"Picture Scale X %", 0x80001, E::Range, C::Always, O::None, 0, true, u"Specify the scaling factor for the image across the x-axis of the material."},
  {G::Appearance, kSlotPictureScaleY, u"Picture Scale Y %", 0x80002, E::Range, C::Always, O::None, 0, true, u"Specify the scaling factor for the image across the y-axis of the material."},
  {G::Appearance, kSlotPictureCenter, u"Picture Center", 0x20004, E::YesNo, C::Always, O::None, 0, false, u"One of: Yes, No.  Determines if the picture is centralized within the material."},
  {G::Appearance, kSlotPictureOffsetX, u"Picture Offset X %", 0x8000D, E::Range, C::Always, O::None, 0, false, u"Specify the offset for the image across the x-axis of the material."},
  {G::Appearance, kSlotPictureOffsetY, u"Picture Offset Y %", 0x8000E, E::Range, C::Always, O::None, 0, false, u"Specify the offset for the image across the y-axis of the material."},
  {G::Appearance, kSlotPictureTilingX, u"Picture Tiling X", 0x100009, E::OptionList, C::Always, O::Tiling, 0, false, u"One of: No, Wrap, Mirror or Mirror Once.  Determines how the picture is tiled horizontally."},
  {G::Appearance, kSlotPictureTilingY, u"Picture Tiling Y", 0x10000A, E::OptionList, C::Always, O::Tiling, 0, false, u"One of: No, Wrap, Mirror or Mirror Once.  Determines how the picture is tiled vertically."},
  {G::Appearance, kSlotPictureBorderColour, u"Picture Border Color", 0x200004, E::Colour, C::Always, O::None, 0, false, u"Color shown where the picture does not cover surface completely."},
  // Material effects; labels follow the prefix.
  {G::MaterialIntro, kSlotNone, u"Material Intro Effect", 0, E::Group, C::Always, O::None, 0, false, u""},
  {G::MaterialIntro, kSlotMaterialIntroEffect, u"Intro Effect", 0x10000B, E::Choice, C::WithEffect, O::None, 0, false, u"Specifies the how the object's material appears."},
  {G::MaterialIntro, kSlotMaterialIntroDuration, u"Intro Duration", 0x100001C, E::Range, C::Always, O::None, 0, false, u"Specifies the duration in seconds of the material intro."},
  {G::MaterialMain, kSlotNone, u"Material Main Effect", 0, E::Group, C::Always, O::None, 0, false, u""},
  {G::MaterialMain, kSlotMaterialMainEffect, u"Main Effect", 0x10000C, E::Choice, C::WithEffect, O::None, 0, false, u"Specifies the how the object's material behaves."},
  {G::MaterialMain, kSlotMaterialMainSpeed, u"Main Speed", 0x100001E, E::Range, C::Always, O::None, 0, false, u"Specifies the speed the material's main effect is performed."},
  {G::MaterialOutro, kSlotNone, u"Material Outro Effect", 0, E::Group, C::Always, O::None, 0, false, u""},
  {G::MaterialOutro, kSlotMaterialOutroDelay, u"Outro Delay", 0x100001F, E::Range, C::Always, O::None, 0, false, u"Specifies the delay in seconds from material's intro before starting it's outro effect."},
  {G::MaterialOutro, kSlotMaterialOutroEffect, u"Outro Effect", 0x10000D, E::Choice, C::WithEffect, O::None, 0, false, u"Specifies the how the object's material disappears."},
  {G::MaterialOutro, kSlotMaterialOutroDuration, u"Outro Duration", 0x100001D, E::Range, C::Always, O::None, 0, false, u"Specifies the duration in seconds of the material outro."},
};
// clang-format on

constexpr const char16_t* kPartNames[3] = {u"Title", u"Body", u"Footer"};

// Maps a row's condition to the matching option flag. NotPaddingsOnly is the only inverted one,
// and a value outside the enum falls through to false. Every heading row uses Always, so headings
// are never dropped here.
bool Wanted(ItemCondition c, const GroupOptions& o) {
  switch (c) {
    case C::Always: return true;
    // WithEffect gates every Effect choice row in the table, across the motion, material and
    // overlay groups.
    case C::WithEffect: return o.withEffect;
    // WithCycle gates Motion Cycle Count and Motion Cycle Delay; WithRotation gates the three
    // rotation rows.
    case C::WithCycle: return o.withCycle;
    case C::WithRotation: return o.withRotation;
    // WithColours gates Appearance's fill, colour, alpha, angle, lighting, specular and
    // reflectivity rows. The picture rows after Picture use Always.
    case C::WithColours: return o.withColours;
    // WithPicture, WithStyles and WithOverlayText each gate a single row: Picture, Object Styles
    // and Overlay Text.
    case C::WithPicture: return o.withPicture;
    case C::WithStyles: return o.withStyles;
    // WithConditions gates Condition Appear and Condition Disappear.
    case C::WithConditions: return o.withConditions;
    case C::WithOverlayText: return o.withOverlayText;
    // With paddingsOnly set, a text part keeps only its heading and its two padding rows.
    case C::NotPaddingsOnly: return !o.paddingsOnly;
  }
  return false;
}

// Labels in these three groups get the caller's prefix.
bool IsMaterialEffect(G g) { return g == G::MaterialIntro || g == G::MaterialMain || g == G::MaterialOutro; }

}  // namespace

// Returns the table itself. BuiltItem rows point into it, and that pointer stays valid because the
// const vector is never modified after construction.
const std::vector<PropertyRow>& PropertyRows() { return kRows; }

// Appends to out without clearing it, so callers can chain several groups into one list.
void BuildGroup(PropertyGroupId group, const GroupOptions& options, std::vector<BuiltItem>& out) {
  // part is read only for TextPart. Other groups use 0, and their labels are never given a part
  // name.
  const uint32_t part = group == G::TextPart ? options.textPart : 0;
  // heading is the index in out of this call's latest heading row. Items before any heading, or in
  // an ungrouped overlay, get -1 as their parent.
  int heading = -1;
  for (const PropertyRow& row : kRows) {
    // Rows are matched by group across the whole table, so a group's rows need not be adjacent;
    // each call keeps table order.
    if (row.group != group || !Wanted(row.condition, options)) continue;
    std::u16string label = row.label;
    // Part 0 turns Alignment into "Title Alignment" and the part heading into "Title Overlay". A
    // part of 3 or more keeps the plain label.
    if (group == G::TextPart && part < 3) label = std::u16string(kPartNames[part]) + u" " + label;
    // The prefix and one space lead each material-effect label, whatever the prefix holds,
    // including when it is empty.
    if (IsMaterialEffect(group)) label = options.prefix + u" " + label;
    const bool isHeading = row.editor == E::Group;
    // An ungrouped overlay puts its items at the top level and keeps no heading.
    if (isHeading && group == G::Overlay && !options.grouped) continue;
    // The parent index is absolute within out, which may already hold earlier groups. In the
    // General pane, the General Appearance heading lands at 0 and its fifteen items point to it,
    // so the Mesh Shape heading lands at 16. Headings themselves get -1.
    BuiltItem item{&row, row.slot, std::move(label), row.code, isHeading ? -1 : heading};
    if (group == G::TextPart) {
      // Text parts get a per-part code and slot. The heading keeps kSlotNone, so it never maps
      // onto a real slot.
      item.code = property_code::WithTextPart(row.code, part);
      if (item.slot != kSlotNone) item.slot = TextPartSlot(row.slot, part);
    }
    out.push_back(std::move(item));
    // Set after the push, so the index is the heading's own position.
    if (isHeading) heading = static_cast<int>(out.size()) - 1;
  }
  // The material effect groups are appended after the Appearance rows using default-constructed
  // options, not the caller's, so their conditions and prefix come from those defaults. They are
  // not Appearance, so this does not recurse further.
  if (group == G::Appearance && options.withEffects) {
    GroupOptions effects;
    for (G g : {G::MaterialIntro, G::MaterialMain, G::MaterialOutro}) BuildGroup(g, effects, out);
  }
}

// An unknown pane id matches no case and yields an empty list.
std::vector<BuiltItem> BuildPaneItems(uint32_t paneId) {
  std::vector<BuiltItem> out;
  // Default options serve every group except the text parts, which need their part index.
  const GroupOptions all;
  switch (static_cast<PropertyPaneKind>(paneId)) {
    case PropertyPaneKind::General:
      BuildGroup(G::GeneralAppearance, all, out);
      BuildGroup(G::MeshShape, all, out);
      BuildGroup(G::Advanced, all, out);
      break;
    case PropertyPaneKind::Motion:
      // The pane order Intro, Main, Outro, Misc comes from this list, not from the table, where
      // the outro rows come before the main ones.
      for (G g : {G::MotionIntro, G::MotionMain, G::MotionOutro, G::MotionMisc}) BuildGroup(g, all, out);
      break;
    case PropertyPaneKind::Material:
      // Only Appearance is named here; the material effect groups come from its withEffects
      // branch.
      BuildGroup(G::Appearance, all, out);
      break;
    case PropertyPaneKind::TextOverlay: {
      BuildGroup(G::Overlay, all, out);
      // Builds the Title, Body and Footer copies of the text-part rows in that order, each with
      // otherwise default options.
      for (uint32_t part = 0; part < 3; ++part) {
        GroupOptions o;
        o.textPart = part;
        BuildGroup(G::TextPart, o, out);
      }
      BuildGroup(G::OverlayIntro, all, out);
      BuildGroup(G::OverlayOutro, all, out);
      break;
    }
  }
  return out;
}

// Collects names from a value-name table, stopping at the first entry whose name is null.
std::vector<std::u16string> OptionTexts(OptionSource source) {
  const ValueNameEntry* table = nullptr;
  // None returns an empty list at once. A source outside the enum leaves table null, and the
  // loop's null check then yields an empty list.
  switch (source) {
    case O::None: return {};
    case O::Layer: table = value_names::kObjectFlags; break;
    case O::ScaleBy: table = value_names::kScaleBy; break;
    case O::FillType: table = value_names::kFillType; break;
    case O::PictureScaleBy: table = value_names::kPictureScaleBy; break;
    case O::Tiling: table = value_names::kPictureTiling; break;
    case O::Alignment: table = value_names::kAlignment; break;
  }
  std::vector<std::u16string> texts;
  for (const ValueNameEntry* e = table; e && e->name; ++e) {
    // Layer lists only entries whose word1 has a nonzero low four bits; all other entries are left
    // out.
    if (source == O::Layer && (e->word1 & 0xF) == 0) continue;
    texts.push_back(e->name);
  }
  return texts;
}

}  // namespace studio::document
