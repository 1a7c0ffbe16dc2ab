/*
 * Copies one object's values into the items of a property pane through PropertyValueSink, and also
 * decides which items are shown and enabled. ShowObjectValues runs seven section writers in a
 * fixed order: general, mesh shape, advanced, overlay, appearance, material effects and motion.
 * They share one Items wrapper, so a write to a slot the pane lacks is dropped. Four sections
 * return early when their anchor item is absent. The material sections read the subset named in
 * the context, or the object's own material key when that subset has no material. When IsLight is
 * true, many items are still written but hidden.
 */
#include "studio/document/properties/object_values.h"

#include <algorithm>
#include <array>

#include "scene_model/data_file.h"
#include "scene_model/scene_record.h"
#include "scene_model/studio_texts.h"
#include "scene_model/text_fields.h"
#include "scene_model/value_names.h"
#include "scene_model/value_names_records.h"
#include "studio/document/studio_document.h"
#include "studio/document/properties/property_groups.h"

namespace studio::document {

using namespace scene_model;

namespace {

// Writes only to items the pane has.
class Items {
 public:
  // Holds a reference, so the sink must outlive the wrapper. Every setter below first asks Has and
  // silently drops writes to slots the pane did not create.
  explicit Items(PropertyValueSink& sink) : sink_(sink) {}
  void Text(int slot, const std::u16string& text) {
    if (sink_.Has(slot)) sink_.SetText(slot, text);
  }
  void YesNo(int slot, bool yes) {
    if (sink_.Has(slot)) sink_.SetYesNo(slot, yes);
  }
  void Unsigned(int slot, uint32_t v) {
    if (sink_.Has(slot)) sink_.SetUnsigned(slot, v);
  }
  void Colour(int slot, uint32_t argb) {
    // ArgbToColorref produces the 0x00BBGGRR value the sink expects. Callers write the alpha byte
    // to its own item where the pane has one.
    if (sink_.Has(slot)) sink_.SetColour(slot, ArgbToColorref(argb));
  }
  void Range(int slot, RangeForm form, const ValueRange& r) {
    if (sink_.Has(slot)) sink_.SetRange(slot, form, r);
  }
  // A single value is sent as a range whose minimum and maximum are equal. ShowRangeForm's single
  // forms then read only the minimum.
  void Single(int slot, RangeForm form, float v) { Range(slot, form, ValueRange::Of(v, v)); }
  void Font(int slot, const platform::LogFont* font) {
    if (sink_.Has(slot)) sink_.SetFont(slot, font);
  }
  void Show(int slot, bool shown) {
    if (sink_.Has(slot)) sink_.Show(slot, shown);
  }
  void Enable(int slot, bool enabled) {
    if (sink_.Has(slot)) sink_.Enable(slot, enabled);
  }
  bool Has(int slot) const { return sink_.Has(slot); }

 private:
  PropertyValueSink& sink_;
};

// The low 32 bits become the first member and the high 32 bits the second, so 0x0000000500000003
// gives {3, 5}.
ValuePair PairOf(uint64_t word) { return {static_cast<uint32_t>(word), static_cast<uint32_t>(word >> 32)}; }

std::u16string ObjectFlagsText(uint32_t flags, uint32_t mask) {
  std::u16string text;
  ObjectFlagsToText(flags, mask, text);
  return text;
}

// Fills the General Appearance rows. When light is true, layer, child flag, scale, orientation,
// Scale By and Quantity are still written but hidden, while name, position and Visible stay shown.
void ShowGeneral(CdxDataObject& o, bool light, Items& it) {
  const ObjectValues& v = o.values;
  it.Text(kSlotName, o.name);
  // Layer text passes only the layer bits of the flags; Object Styles in ShowAdvanced passes every
  // bit.
  it.Text(kSlotLayer, ObjectFlagsText(v.objectFlags, kObjectLayerMask));
  it.Show(kSlotLayer, !light);
  it.YesNo(kSlotChildObject, v.childId != 0);
  it.Show(kSlotChildObject, !light);
  for (int i = 0; i < 3; ++i) {
    it.Range(kSlotPositionX + i, RangeForm::Percent, v.position[i]);
    it.Range(kSlotScaleX + i, RangeForm::Percent, v.scale[i]);
    it.Show(kSlotScaleX + i, !light);
    it.Range(kSlotOrientationX + i, RangeForm::Angle, v.orientation[i]);
    it.Show(kSlotOrientationX + i, !light);
  }
  std::u16string scaleBy;
  ScaleByToText(v.scaleBy, scaleBy);
  it.Text(kSlotScaleBy, scaleBy);
  it.Show(kSlotScaleBy, !light);
  // Visible is the inverse of the hidden flag, and the next line makes it editable only on objects
  // whose child id is zero.
  it.YesNo(kSlotVisible, (v.objectFlags & kObjectFlagHidden) == 0);
  it.Enable(kSlotVisible, v.childId == 0);
  // Quantity shows a range from the base to the base plus ten steps: base 2 and step 0.5 give 2 to
  // 7.
  ValueRange quantity = ValueRange::Of(v.baseQuantity, v.baseQuantity + 10.0f * v.quantityStep);
  it.Range(kSlotQuantity, RangeForm::Plain, quantity);
  it.Show(kSlotQuantity, !light);
}

void ShowMeshShape(CdxDataObject& o, bool light, const ObjectShowContext& ctx, Items& it) {
  // Panes without the Mesh Type item skip the whole section, including the visibility of the Mesh
  // Shape heading.
  if (!it.Has(kSlotMeshType)) return;
  it.Show(kSlotMeshShapeGroup, !light);
  std::u16string shape;
  DescribeObjectShape(o.mesh, shape);
  it.Text(kSlotMeshType, shape);
  const bool text3D = o.mesh.IsText3D();
  it.Show(kSlotText3D, text3D);
  if (text3D) {
    // A copy is passed to ReplaceFieldMarkerPrefix, so the mesh's own string is left untouched.
    std::u16string text = o.mesh.text3D;
    ReplaceFieldMarkerPrefix(text, kFieldMarkerPrefix, kShortFieldMarkerPrefix);
    it.Text(kSlotText3D, text);
  }
  it.Show(kSlotText3DFont, text3D);
  platform::LogFont font;
  // The font item is cleared with null when the mesh is not 3D text or its font cannot be
  // converted at the context's pixels per inch, so no earlier font remains shown.
  if (text3D && SUCCEEDED(o.mesh.font.ToLogFont(font, ctx.pixelsPerInch))) it.Font(kSlotText3DFont, &font);
  else it.Font(kSlotText3DFont, nullptr);
  uint8_t hasVariable = 0;
  // The variable value is written even when the mesh has none, defaulting to 0. Only its
  // visibility depends on HasVariable.
  o.mesh.HasVariable(&hasVariable);
  float variable = 0;
  o.mesh.GetVariable(&variable);
  it.Single(kSlotMeshVariable, RangeForm::Single, variable);
  it.Show(kSlotMeshVariable, hasVariable != 0);
  std::u16string path;
  // The path is shown only for file-sourced meshes whose source string is read successfully; the
  // && skips the read for other source kinds.
  const bool file = o.mesh.GetSourceKind() == SourceKind::File && SUCCEEDED(o.mesh.GetSourceString(path));
  if (file) it.Text(kSlotMeshFile, path);
  it.Show(kSlotMeshFile, file);
}

void ShowAdvanced(CdxDataObject& o, bool light, Items& it) {
  const ObjectValues& v = o.values;
  it.Show(kSlotAdvancedGroup, !light);
  // An all-ones mask lists every flag bit, unlike the layer-only text in ShowGeneral.
  it.Text(kSlotObjectStyles, ObjectFlagsText(v.objectFlags, 0xFFFFFFFFu));
  const uint16_t total = o.mesh.GetSubsetCount();
  it.Unsigned(kSlotSubsetsTotal, total);
  // Subsets Draw is clamped to the mesh's subset count: 9 stored with 4 subsets shows 4.
  it.Unsigned(kSlotSubsetsDraw, std::min<uint32_t>(v.subsetsDrawn, total));
  it.Text(kSlotConditionAppear, o.appearCondition);
  it.Text(kSlotConditionDisappear, o.disappearCondition);
  for (int i = 0; i < 3; ++i) {
    it.Range(kSlotOriginX + i, RangeForm::Percent, v.originOffset[i]);
    it.Show(kSlotOriginX + i, !light);
  }
}

void ShowOverlay(CdxDataObject& o, const ObjectShowContext& ctx, PropertyValueSink& sink, Items& it) {
  // Panes without the Overlay Text item skip the whole overlay section.
  if (!it.Has(kSlotOverlayText)) return;
  const ObjectValues& v = o.values;
  // The overlay heading is shown only for objects that are not children.
  it.Show(kSlotOverlayGroup, v.childId == 0);

  uint8_t albumId = 0;
  uint16_t kind = 0;
  CdxDataText own;
  std::u16string text;
  // parts records whether title, body and footer are enabled. It and text stay empty unless the
  // overlay lookup succeeds with one of the two handled kinds.
  std::array<bool, 3> parts{false, false, false};
  if (SUCCEEDED(o.GetOverlayText(&albumId, &own, &kind))) {
    // Kind 1 uses the object's own text and enables each part only if that part's string is
    // non-empty. Kind 16 names the album and enables all three parts. If the document is absent or
    // the album id is not found, only the prefix is shown, and the parts are still enabled.
    if (kind == 1) {
      text = g_strEmbedded;
      parts = {!own.Title().empty(), !own.Body().empty(), !own.Footer().empty()};
    } else if (kind == 16) {
      text = g_strAlbumPrefix;
      if (ctx.document) {
        const auto& albums = ctx.document->TextAlbumMap();
        if (auto found = albums.find(albumId); found != albums.end() && found->second) text += found->second->Name();
      }
      parts = {true, true, true};
    }
  }
  // A failed lookup or any other kind leaves text empty. The item then shows None, and every part
  // and every shared overlay item is disabled.
  if (text.empty()) {
    text = g_strNone;
    parts = {false, false, false};
  }
  it.Text(kSlotOverlayText, text);
  // Calls the public helper on the raw sink. It builds its own Items wrapper, so missing slots are
  // skipped there too.
  EnableTextPartItems(sink, parts[0], parts[1], parts[2]);

  float delay = 0, duration = 0;
  uint32_t mode = 0;
  std::u16string modeText;
  o.GetOverlayIntro(&delay, &mode, &duration);
  it.Single(kSlotOverlayIntroDelay, RangeForm::Single, delay);
  ScrollModeToText(mode, true, modeText);
  it.Text(kSlotOverlayIntroEffect, modeText);
  it.Single(kSlotOverlayIntroDuration, RangeForm::Single, duration);
  o.GetOverlayOutro(&delay, &mode, &duration);
  it.Single(kSlotOverlayOutroDelay, RangeForm::Single, delay);
  ScrollModeToText(mode, false, modeText);
  it.Text(kSlotOverlayOutroEffect, modeText);
  it.Single(kSlotOverlayOutroDuration, RangeForm::Single, duration);

  it.Single(kSlotOverlayPaddingX, RangeForm::Single, v.overlayPadding[0]);
  it.Single(kSlotOverlayPaddingY, RangeForm::Single, v.overlayPadding[1]);
  std::array<uint32_t, 3> alignment{};
  o.GetOverlayLayout(&alignment[0], &alignment[1], &alignment[2]);
  // Each of the three parts maps to its own copy of the text-part slots through TextPartSlot.
  // Alpha is the top byte of the stored colour, so 0x80FFFFFF shows 128.
  for (uint32_t part = 0; part < 3; ++part) {
    it.Single(TextPartSlot(kSlotTextPaddingX, part), RangeForm::Single, v.textPadding[part][0]);
    it.Single(TextPartSlot(kSlotTextPaddingY, part), RangeForm::Single, v.textPadding[part][1]);
    std::u16string align;
    AlignmentToText(alignment[part], align);
    it.Text(TextPartSlot(kSlotTextAlignment, part), align);
    it.Colour(TextPartSlot(kSlotTextColour, part), v.textColour[part]);
    it.Unsigned(TextPartSlot(kSlotTextAlpha, part), v.textColour[part] >> 24);
    platform::LogFont font;
    // When the font conversion fails, the part's font item is not written at all, whereas the mesh
    // font is cleared.
    if (SUCCEEDED(o.fonts[part].ToLogFont(font, ctx.pixelsPerInch))) it.Font(TextPartSlot(kSlotTextFont, part), &font);
    // Child names need the scene; without one, the item is not written.
    if (ctx.scene) it.Text(TextPartSlot(kSlotTextChild, part), ctx.scene->GetObjectNameById(v.backgroundChildId[part]));
  }
}

// These items are hidden for light objects. The main Color item is not listed, so it stays
// visible.
constexpr int kAppearanceSlots[] = {
    kSlotFillType,        kSlotColour2,        kSlotColourAlpha,     kSlotColour2Alpha,  kSlotFillAngle,
    kSlotLighting,        kSlotSpecularPower,  kSlotSpecularColour,  kSlotReflectivity,  kSlotPicture,
    kSlotPictureScaleBy,  kSlotPictureScaleX,  kSlotPictureScaleY,   kSlotPictureCenter, kSlotPictureTilingX,
    kSlotPictureTilingY,  kSlotPictureBorderColour, kSlotPictureOffsetX, kSlotPictureOffsetY,
};

void ShowAppearance(CdxDataObject& o, bool light, const ObjectShowContext& ctx, Items& it) {
  // The section runs when the pane has either Picture Scale By or Color.
  if (!it.Has(kSlotPictureScaleBy) && !it.Has(kSlotColour)) return;
  for (int slot : kAppearanceSlots) it.Show(slot, !light);
  // A subset without a material of its own shows the object's material.
  const uint16_t key = o.FindMaterial(ctx.subset) ? ctx.subset : kOwnMaterialKey;

  uint32_t colour = 0, colour2 = 0;
  uint8_t fill = 0;
  float angle = 0;
  // The getters run in a fixed chain and the first failure returns. Items already written keep
  // their new values, and the items after the failure are not written.
  if (FAILED(o.GetMaterialFill(key, &colour, &colour2, &fill, &angle))) return;
  std::u16string text;
  FillTypeToText(fill, text);
  it.Text(kSlotFillType, text);
  it.Colour(kSlotColour, colour);
  it.Colour(kSlotColour2, colour2);
  it.Unsigned(kSlotColourAlpha, colour >> 24);
  it.Unsigned(kSlotColour2Alpha, colour2 >> 24);
  // Colour 2 and its alpha are editable when any of the fill byte's upper four bits is set. Fill
  // Angle is editable only when the byte equals 0x80.
  it.Enable(kSlotColour2, (fill & 0xF0) != 0);
  it.Enable(kSlotColour2Alpha, (fill & 0xF0) != 0);
  it.Single(kSlotFillAngle, RangeForm::SingleAngle, angle);
  it.Enable(kSlotFillAngle, fill == 0x80);

  uint8_t lit = 0;
  float power = 0;
  if (FAILED(o.GetMaterialLighting(key, &lit, &power))) return;
  it.YesNo(kSlotLighting, lit != 0);
  // The bounds keep the float-to-unsigned cast in range, since 4294967040 is the largest float
  // below 2^32. Zero, negative, NaN or too-large powers show 0, and 12.7 shows 12.
  it.Unsigned(kSlotSpecularPower, power > 0 && power < 4294967040.0f ? static_cast<uint32_t>(power) : 0);
  // Specular power, reflectivity and specular colour are editable only when lighting is on.
  it.Enable(kSlotSpecularPower, lit != 0);
  float reflectivity = 0;
  if (FAILED(o.GetMaterialReflectivity(key, &reflectivity))) return;
  it.Single(kSlotReflectivity, RangeForm::SinglePercent, reflectivity);
  it.Enable(kSlotReflectivity, lit != 0);
  uint32_t specular = 0;
  if (FAILED(o.GetMaterialSpecularColor(key, &specular))) return;
  it.Colour(kSlotSpecularColour, specular);
  it.Enable(kSlotSpecularColour, lit != 0);

  if (FAILED(MaterialPictureToText(&o, key, ctx.document, text))) return;
  it.Text(kSlotPicture, text);
  uint8_t scaleBy = 0, centre = 0;
  float sx = 1, sy = 1;
  if (FAILED(o.GetMaterialPictureScaling(key, &scaleBy, &sx, &sy, &centre))) return;
  TextureMappingToText(scaleBy, text);
  it.Text(kSlotPictureScaleBy, text);
  it.Single(kSlotPictureScaleX, RangeForm::SinglePercent, sx);
  it.Single(kSlotPictureScaleY, RangeForm::SinglePercent, sy);
  it.YesNo(kSlotPictureCenter, centre != 0);
  float ox = 0, oy = 0;
  if (FAILED(o.GetMaterialPictureOffset(key, &ox, &oy))) return;
  it.Single(kSlotPictureOffsetX, RangeForm::SinglePercent, ox);
  it.Single(kSlotPictureOffsetY, RangeForm::SinglePercent, oy);
  // Both offsets are editable only when the picture is not centred.
  it.Enable(kSlotPictureOffsetX, centre == 0);
  it.Enable(kSlotPictureOffsetY, centre == 0);
  uint8_t tx = 0, ty = 0;
  if (FAILED(o.GetMaterialPictureTiling(key, &tx, &ty))) return;
  TextureAddressToText(tx, text);
  it.Text(kSlotPictureTilingX, text);
  TextureAddressToText(ty, text);
  it.Text(kSlotPictureTilingY, text);
  uint32_t border = 0;
  if (FAILED(o.GetMaterialBorderColor(key, &border))) return;
  it.Colour(kSlotPictureBorderColour, border);
}

void ShowMaterialEffects(CdxDataObject& o, const ObjectShowContext& ctx, Items& it) {
  if (!it.Has(kSlotMaterialIntroDuration)) return;
  // Uses the same fallback as ShowAppearance: the chosen subset's key if it has a material, else
  // the object's own key.
  const uint16_t key = o.FindMaterial(ctx.subset) ? ctx.subset : kOwnMaterialKey;
  EffectFlagWords effect{};
  ValueRange a, b;
  std::u16string text;
  // Each stage is written only if its getter succeeds. A failed stage leaves its items unwritten
  // and does not stop the later stages.
  if (SUCCEEDED(o.GetMaterialIntroEffect(key, &effect, &a))) {
    LightingToText({effect[0], effect[1]}, text);
    it.Text(kSlotMaterialIntroEffect, text);
    it.Range(kSlotMaterialIntroDuration, RangeForm::Plain, a);
  }
  if (SUCCEEDED(o.GetMaterialMainEffect(key, &effect, &a))) {
    ColorEffectToText({effect[0], effect[1]}, text);
    it.Text(kSlotMaterialMainEffect, text);
    it.Range(kSlotMaterialMainSpeed, RangeForm::Plain, a);
  }
  // The outro getter fills two ranges: a goes to Outro Delay and b to Outro Duration.
  if (SUCCEEDED(o.GetMaterialOutroEffect(key, &effect, &a, &b))) {
    it.Range(kSlotMaterialOutroDelay, RangeForm::Plain, a);
    LightingToText({effect[0], effect[1]}, text);
    it.Text(kSlotMaterialOutroEffect, text);
    it.Range(kSlotMaterialOutroDuration, RangeForm::Plain, b);
  }
}

// Intro and outro share one layout of six items from Delay to + Main Effect.
void ShowMotionStage(int delaySlot, const std::array<MotionEffectFlags, 3>& effects, const ValueRange& delay,
                     const ValueRange& duration, const ValueRange& speed, Items& it) {
  // Writes Delay, Effect, Duration and Speed at four consecutive slots starting at delaySlot. This
  // relies on both stages numbering those slots the same way.
  std::u16string text;
  MotionEffectToText(PairOf(effects[0]), PairOf(effects[1]), PairOf(effects[2]), text);
  it.Range(delaySlot, RangeForm::Plain, delay);
  it.Text(delaySlot + 1, text);
  it.Range(delaySlot + 2, RangeForm::Plain, duration);
  it.Range(delaySlot + 3, RangeForm::Plain, speed);
}

void ShowMotion(CdxDataObject& o, bool light, Items& it) {
  // Guards the shared slot arithmetic: the distance from Delay to + Main Effect must be the same
  // for the intro and the outro.
  static_assert(kSlotOutroMainEffect - kSlotOutroDelay == kSlotIntroMainEffect - kSlotIntroDelay);
  const ObjectValues& v = o.values;
  std::array<MotionEffectFlags, 3> effects{};
  ValueRange delay, duration, speed, range;
  if (SUCCEEDED(o.GetIntroMotion(effects, delay, duration, speed)))
    ShowMotionStage(kSlotIntroDelay, effects, delay, duration, speed, it);
  // The + Orientation and + Main Effect flags come straight from stored values, so they are
  // written even when a stage getter fails.
  it.YesNo(kSlotIntroOrientation, v.introWithOrientation != 0);
  it.YesNo(kSlotIntroMainEffect, v.introWithMainEffect != 0);
  if (SUCCEEDED(o.GetMainMotion(effects, speed, range))) {
    std::u16string text;
    MotionCycleToText(PairOf(effects[0]), PairOf(effects[1]), PairOf(effects[2]), text);
    it.Text(kSlotMainEffect, text);
    it.Range(kSlotMainSpeed, RangeForm::Plain, speed);
    it.Range(kSlotMainRange, RangeForm::Plain, range);
  }
  it.YesNo(kSlotMainOrientation, v.mainWithOrientation != 0);
  if (SUCCEEDED(o.GetOutroMotion(effects, delay, duration, speed)))
    ShowMotionStage(kSlotOutroDelay, effects, delay, duration, speed, it);
  it.YesNo(kSlotOutroOrientation, v.outroWithOrientation != 0);
  it.YesNo(kSlotOutroMainEffect, v.outroWithMainEffect != 0);
  // Only rotation is hidden for light objects; motion orientation stays shown.
  for (int i = 0; i < 3; ++i) {
    it.Range(kSlotMotionOrientationX + i, RangeForm::Angle, v.motionOrientation[i]);
    it.Range(kSlotRotationX + i, RangeForm::Plain, v.rotation[i]);
    it.Show(kSlotRotationX + i, !light);
  }
  it.Unsigned(kSlotCycleCount, v.cycleCount);
  it.Range(kSlotCycleDelay, RangeForm::Plain, v.cycleDelay);
}

}  // namespace

// The single forms show only the range's minimum, while the three range forms pass the whole
// range.
void ShowRangeForm(RangeTextValue& item, RangeForm form, const ValueRange& r) {
  switch (form) {
    case RangeForm::Plain: item.SetRange(r); break;
    case RangeForm::Percent: item.SetPercentRange(r); break;
    case RangeForm::Angle: item.SetAngleRange(r); break;
    case RangeForm::Single: item.SetSingleValue(r.minimum); break;
    case RangeForm::SinglePercent: item.SetSinglePercent(r.minimum); break;
    case RangeForm::SingleAngle: item.SetSingleAngle(r.minimum); break;
  }
}

// IsLight is computed once and passed to every section that hides items. Each section checks its
// own anchor item, so one call serves any pane.
void ShowObjectValues(CdxDataObject& object, const ObjectShowContext& context, PropertyValueSink& sink) {
  Items it(sink);
  const bool light = IsLight(object);
  ShowGeneral(object, light, it);
  ShowMeshShape(object, light, context, it);
  ShowAdvanced(object, light, it);
  ShowOverlay(object, context, sink, it);
  ShowAppearance(object, light, context, it);
  ShowMaterialEffects(object, context, it);
  ShowMotion(object, light, it);
}

// The eight shared overlay items (both paddings, plus the intro and outro delay, effect and
// duration) are enabled if any part is. For each part, kTextPartSlotStride consecutive slots from
// that part's Alignment follow the part's own flag. For example, title only enables the shared
// items and the title's items, and disables the body's and footer's.
void EnableTextPartItems(PropertyValueSink& sink, bool title, bool body, bool footer) {
  Items it(sink);
  const bool any = title || body || footer;
  for (int slot : {kSlotOverlayPaddingX, kSlotOverlayPaddingY, kSlotOverlayIntroDelay, kSlotOverlayIntroEffect,
                   kSlotOverlayIntroDuration, kSlotOverlayOutroDelay, kSlotOverlayOutroEffect,
                   kSlotOverlayOutroDuration})
    it.Enable(slot, any);
  const bool flags[3] = {title, body, footer};
  for (uint32_t part = 0; part < 3; ++part)
    for (int i = 0; i < kTextPartSlotStride; ++i) it.Enable(TextPartSlot(kSlotTextAlignment + i, part), flags[part]);
}

}  // namespace studio::document
