// The editing accessors of an object and of its per-subset materials.
#include "scene_model/object_record.h"

namespace scene_model {

namespace {

// SetOverlayStage forces a zero duration for any mode at or below this value.
constexpr uint32_t kOverlayStaticModesEnd = 0xFFFF;  // modes up to here do not scroll
// ResetMaterialPictureTiling writes this value to both axes.
constexpr uint8_t kTilingWrap = 1;
// The preset values below are what the getters report for a subset without its own material.
constexpr uint32_t kPresetSpecularColour = 0xFFFFFFFFu;
constexpr float kPresetSpecularPower = 100.0f;
constexpr uint32_t kPresetBorderColour = 0xFF000000u;

// The own-material key always resolves; any other key resolves only to an existing subset
// material, and nothing is created here.
const CdxDataMaterial* MaterialOf(const CdxDataObject& object, uint16_t key) {
  if (key == kOwnMaterialKey) return &object.ownMaterial;
  const auto it = object.subsetMaterials.find(key);
  return it == object.subsetMaterials.end() ? nullptr : it->second.get();
}

// Runs `read` on the key's material: S_OK, or S_FALSE when the subset has none.
template <typename F>
HRESULT ReadMaterial(const CdxDataObject& object, uint16_t key, F&& read) {
  const CdxDataMaterial* m = MaterialOf(object, key);
  if (!m) return S_FALSE;
  read(*m);
  return S_OK;
}

// Runs `edit` on the key's material, creating a subset material first when
// needed, and marks the material modified. A material that cannot be made
// leaves everything as it was.
template <typename F>
HRESULT EditMaterial(CdxDataObject& object, uint16_t key, F&& edit) {
  return HrGuard(
      [&] {
        CdxDataMaterial& m = object.MaterialForEdit(key);
        edit(m);
        m.SetModified();
      },
      E_UNEXPECTED);
}

// A null axis keeps its current range, so callers can change one axis alone.
void SetRanges(RangeTriple& target, const ValueRange* x, const ValueRange* y, const ValueRange* z) {
  if (x) target[0] = *x;
  if (y) target[1] = *y;
  if (z) target[2] = *z;
}

void GetRanges(const RangeTriple& source, ValueRange* x, ValueRange* y, ValueRange* z) {
  if (x) *x = source[0];
  if (y) *y = source[1];
  if (z) *z = source[2];
}

// The mode is stored first so that the static-mode test below uses the new mode. For example, mode
// 5 with duration 2 stores 0..0. Mode 0x10000 with a null duration keeps the old duration.
void SetOverlayStage(uint32_t& storedMode, ValueRange& storedDelay, ValueRange& storedDuration,
                     const uint32_t* mode, const float* delay, const float* duration) {
  if (mode) storedMode = *mode;
  if (delay) storedDelay = ValueRange::Of(*delay, *delay);
  if (storedMode <= kOverlayStaticModesEnd) {
    storedDuration = ValueRange::Of(0, 0);  // nothing scrolls, so nothing lasts
  } else if (duration) {
    storedDuration = ValueRange::Of(*duration, *duration);
  }
}

void GetOverlayStage(uint32_t storedMode, const ValueRange& storedDelay, const ValueRange& storedDuration,
                     float* delay, uint32_t* mode, float* duration) {
  // The setter stores single-value ranges, so the minimum is the value that was set.
  if (delay) *delay = storedDelay.minimum;
  if (mode) *mode = storedMode;
  if (duration) *duration = storedDuration.minimum;
}

}  // namespace

// ---- placement, flags and motion ---------------------------------------------

void CdxDataObject::SetName(const std::u16string* text) {
  // A null text clears the name; this setter does not mark the object modified.
  if (text) name = *text;
  else name.clear();
}

void CdxDataObject::SetOriginOffsets(const ValueRange& x, const ValueRange& y, const ValueRange& z) {
  values.originOffset = {x, y, z};
  SetModified();
}

void CdxDataObject::SetScale(const ValueRange& x, const ValueRange& y, const ValueRange& z) {
  values.scale = {x, y, z};
  // An explicit scale for all three axes resets scaleBy to 0, while SetScaleOptional keeps scaleBy
  // unless it is given.
  values.scaleBy = 0;
  SetModified();
}

void CdxDataObject::SetScaleOptional(const ValueRange* x, const ValueRange* y, const ValueRange* z,
                                     const uint8_t* scaleBy) {
  SetRanges(values.scale, x, y, z);
  if (scaleBy) values.scaleBy = *scaleBy;
  SetModified();
}

void CdxDataObject::GetScale(ValueRange* x, ValueRange* y, ValueRange* z, uint8_t* scaleBy) const {
  GetRanges(values.scale, x, y, z);
  if (scaleBy) *scaleBy = values.scaleBy;
}

void CdxDataObject::SetRotation(const ValueRange* x, const ValueRange* y, const ValueRange* z) {
  SetRanges(values.rotation, x, y, z);
  SetModified();
}

void CdxDataObject::SetOrientation(const ValueRange* x, const ValueRange* y, const ValueRange* z) {
  SetRanges(values.orientation, x, y, z);
  SetModified();
}

void CdxDataObject::GetOrientation(ValueRange* x, ValueRange* y, ValueRange* z) const {
  GetRanges(values.orientation, x, y, z);
}

void CdxDataObject::EnsureLayer() {
  // With no layer bits set the object goes to the main layer, so flags changed through SetFlags or
  // ModifyFlags always carry a layer.
  if ((values.objectFlags & kObjectLayerMask) == 0) values.objectFlags |= kObjectLayerMain;
}

uint32_t CdxDataObject::SetFlags(uint32_t flags) {
  values.objectFlags = flags;
  EnsureLayer();
  SetModified();
  // The return value can differ from the argument by the main-layer bit that EnsureLayer added.
  return values.objectFlags;
}

uint32_t CdxDataObject::ModifyFlags(uint32_t remove, uint32_t add) {
  uint32_t flags = values.objectFlags;
  if (add & kObjectLayerMask) {
    // A layer is one value of the low bits, not a set: the new one replaces the old.
    flags &= ~kObjectLayerMask;
    remove &= ~kObjectLayerMask;
  }
  // Add is applied before remove, so a non-layer bit named in both ends up cleared.
  values.objectFlags = (flags | add) & ~remove;
  EnsureLayer();
  SetModified();
  return values.objectFlags;
}

void CdxDataObject::SetSubsetsDrawn(uint16_t count) {
  // Zero is raised to one, and any count that reaches the mesh's subset count is stored as 0xFFFF.
  // A cube has 6 subsets, so 6 becomes 0xFFFF and 4 stays 4. The result depends on the mesh as it
  // is now, so the mesh should be set first.
  if (count == 0) count = 1;
  if (count >= mesh.GetSubsetCount()) count = 0xFFFF;
  values.subsetsDrawn = count;
  SetModified();
}

HRESULT CdxDataObject::SetIntroMotion(const std::array<MotionEffectFlags, 3>& effects, const ValueRange& delay,
                                      const ValueRange& duration, const ValueRange& speed) {
  // Every intro value is replaced together; there is no optional form as there is for the main
  // motion.
  values.introEffects = effects;
  values.introDelay = delay;
  values.introDuration = duration;
  values.introSpeed = speed;
  SetModified();
  return S_OK;
}

HRESULT CdxDataObject::GetIntroMotion(std::array<MotionEffectFlags, 3>& effects, ValueRange& delay,
                                      ValueRange& duration, ValueRange& speed) const {
  effects = values.introEffects;
  delay = values.introDelay;
  duration = values.introDuration;
  speed = values.introSpeed;
  return S_OK;
}

HRESULT CdxDataObject::SetMainMotion(const MotionEffectFlags* oscillate, const MotionEffectFlags* orbitRotate,
                                     const MotionEffectFlags* breathe, const ValueRange* speed,
                                     const ValueRange* range) {
  // Each null argument leaves its value unchanged; slots 0, 1 and 2 hold oscillate, orbit/rotate
  // and breathe.
  if (oscillate) values.mainEffects[0] = *oscillate;
  if (orbitRotate) values.mainEffects[1] = *orbitRotate;
  if (breathe) values.mainEffects[2] = *breathe;
  if (speed) values.mainSpeed = *speed;
  if (range) values.mainRange = *range;
  SetModified();
  return S_OK;
}

HRESULT CdxDataObject::GetMainMotion(std::array<MotionEffectFlags, 3>& effects, ValueRange& speed,
                                     ValueRange& range) const {
  effects = values.mainEffects;
  speed = values.mainSpeed;
  range = values.mainRange;
  return S_OK;
}

HRESULT CdxDataObject::SetOutroMotion(const std::array<MotionEffectFlags, 3>& effects, const ValueRange& delay,
                                      const ValueRange& duration, const ValueRange& speed) {
  values.outroEffects = effects;
  values.outroDelay = delay;
  values.outroDuration = duration;
  values.outroSpeed = speed;
  SetModified();
  return S_OK;
}

HRESULT CdxDataObject::GetOutroMotion(std::array<MotionEffectFlags, 3>& effects, ValueRange& delay,
                                      ValueRange& duration, ValueRange& speed) const {
  effects = values.outroEffects;
  delay = values.outroDelay;
  duration = values.outroDuration;
  speed = values.outroSpeed;
  return S_OK;
}

HRESULT CdxDataObject::SetMotionCycle(uint32_t count, const ValueRange& delay) {
  // A cycle count of zero is stored as one.
  values.cycleCount = count == 0 ? 1 : count;
  values.cycleDelay = delay;
  SetModified();
  return S_OK;
}

HRESULT CdxDataObject::SetMotionOrientation(const ValueRange* x, const ValueRange* y, const ValueRange* z) {
  SetRanges(values.motionOrientation, x, y, z);
  SetModified();
  return S_OK;
}

void CdxDataObject::SetAppearanceCondition(const std::u16string* text) {
  // A null text clears the condition, as in the disappearance setter below.
  if (text) appearCondition = *text;
  else appearCondition.clear();
}

void CdxDataObject::SetDisappearanceCondition(const std::u16string* text) {
  if (text) disappearCondition = *text;
  else disappearCondition.clear();
  SetModified();
}

HRESULT CdxDataObject::GetPictureScale(const float* pictureAspect, float objectAspect, float screenAspect,
                                       float* u, float* v) const {
  // The material takes the aspects in the reverse order (screen, object, picture), so the
  // arguments are swapped here.
  ownMaterial.GetPictureScale(screenAspect, objectAspect, pictureAspect, u, v);
  return S_OK;
}

// ---- overlay text -------------------------------------------------------------

HRESULT CdxDataObject::GetOverlayText(uint8_t* albumId, CdxDataText* text, uint16_t* kind) const {
  return HrGuard([&] {
    uint16_t found = 0;
    // An own text takes precedence over an album, and albumId is left untouched in that case.
    if (ownText_) {
      // Copying into the object's own text is skipped. The copy uses the caller's map if the
      // caller's text has one, otherwise this object's map.
      if (text && text != ownText_.get()) text->CopyFrom(*ownText_, text->Map() ? text->Map() : Map());
      found = static_cast<uint16_t>(SourceKind::Embedded);
    } else if (values.overlayAlbumId != kNoOverlayAlbum) {
      if (albumId) *albumId = values.overlayAlbumId;
      found = static_cast<uint16_t>(SourceKind::Album);
    }
    // kind is Embedded, Album, or 0 when the object has neither.
    if (kind) *kind = found;
  });
}

HRESULT CdxDataObject::SetOverlayText(const CdxDataText* text) {
  SetModified();
  // Passing the object's own text skips the copy, because the text is already in place.
  if (text && text != ownText_.get()) {
    try {
      if (!ownText_) {
        ownText_ = std::make_unique<CdxDataText>();
        // A new text is bound to the object's map before the copy so that embedded data lands in
        // the object's map.
        ownText_->SetMap(Map());
      }
      ownText_->CopyFrom(*text, Map() ? Map() : text->Map());
    } catch (const HrError& e) {
      // An HrError returns its own code and any other exception returns E_OUTOFMEMORY; both return
      // before the album id is cleared.
      return e.hr;
    } catch (...) {
      return E_OUTOFMEMORY;
    }
  }
  // A null text or one with only empty lines drops the own text, so setting a blank text works
  // like deleting it.
  if (!text || (ownText_ && ownText_->AllLinesEmpty())) ownText_.reset();
  // The album id is cleared on every successful path, including after a null text.
  values.overlayAlbumId = kNoOverlayAlbum;  // never an own text and an album at once
  return S_OK;
}

// Unlike SetOverlayText, this leaves the album id and the modified mark as they are.
void CdxDataObject::DeleteOverlayText() { ownText_.reset(); }

HRESULT CdxDataObject::SetOverlayLayout(const uint32_t* title, const uint32_t* body, const uint32_t* footer) {
  // Slots 0, 1 and 2 are title, body and footer; a null argument keeps its slot.
  if (title) values.textAlignment[0] = *title;
  if (body) values.textAlignment[1] = *body;
  if (footer) values.textAlignment[2] = *footer;
  SetModified();
  return S_OK;
}

HRESULT CdxDataObject::GetOverlayLayout(uint32_t* title, uint32_t* body, uint32_t* footer) const {
  if (title) *title = values.textAlignment[0];
  if (body) *body = values.textAlignment[1];
  if (footer) *footer = values.textAlignment[2];
  return S_OK;
}

HRESULT CdxDataObject::SetOverlayIntro(const uint32_t* mode, const float* delay, const float* duration) {
  SetModified();
  // Intro and outro share SetOverlayStage, so the static-mode rule is the same for both.
  SetOverlayStage(values.overlayIntroMode, values.overlayIntroDelay, values.overlayIntroDuration, mode, delay,
                  duration);
  return S_OK;
}

HRESULT CdxDataObject::GetOverlayIntro(float* delay, uint32_t* mode, float* duration) const {
  GetOverlayStage(values.overlayIntroMode, values.overlayIntroDelay, values.overlayIntroDuration, delay, mode,
                  duration);
  return S_OK;
}

HRESULT CdxDataObject::SetOverlayOutro(const uint32_t* mode, const float* delay, const float* duration) {
  SetModified();
  SetOverlayStage(values.overlayOutroMode, values.overlayOutroDelay, values.overlayOutroDuration, mode, delay,
                  duration);
  return S_OK;
}

HRESULT CdxDataObject::GetOverlayOutro(float* delay, uint32_t* mode, float* duration) const {
  GetOverlayStage(values.overlayOutroMode, values.overlayOutroDelay, values.overlayOutroDuration, delay, mode,
                  duration);
  return S_OK;
}

// ---- subset materials ----------------------------------------------------------

CdxDataMaterial* CdxDataObject::GetOrCreateMaterial(uint16_t key) noexcept {
  // Any exception from creating the material becomes a null result, which lets this function be
  // noexcept.
  try {
    return &MaterialForEdit(key);
  } catch (...) {
    return nullptr;
  }
}

// E_FAIL is the only failure code; the exception that caused it is not passed on.
HRESULT CdxDataObject::EnsureMaterial(uint16_t key) { return GetOrCreateMaterial(key) ? S_OK : E_FAIL; }

HRESULT CdxDataObject::RemoveMaterial(uint16_t key) {
  // Only subset materials are in this map; an absent key gives S_FALSE without marking anything
  // modified.
  const auto it = subsetMaterials.find(key);
  if (it == subsetMaterials.end()) return S_FALSE;
  subsetMaterials.erase(it);
  SetModified();
  return S_OK;
}

HRESULT CdxDataObject::GetMaterialFill(uint16_t key, uint32_t* colour, uint32_t* colour2, uint8_t* fillType,
                                       float* fillAngle) const {
  // When there is no material, the result is S_FALSE and every output stays as the caller left it.
  return ReadMaterial(*this, key, [&](const CdxDataMaterial& m) {
    const MaterialFields& f = m.Fields();
    if (colour) *colour = f.colour;
    if (colour2) *colour2 = f.colour2;
    if (fillType) *fillType = f.fillType;
    if (fillAngle) *fillAngle = f.fillAngle;
  });
}

HRESULT CdxDataObject::SetMaterialFill(uint16_t key, const uint8_t* fillType, const uint32_t* colour,
                                       const uint32_t* colour2, const float* fillAngle) {
  return EditMaterial(*this, key, [&](CdxDataMaterial& m) { m.SetFill(fillType, colour, colour2, fillAngle); });
}

HRESULT CdxDataObject::SetMaterialColor(uint16_t key, uint32_t colour) {
  // Fill type 0 with a null second colour and angle sets a solid colour and leaves those two
  // fields to the material's setter.
  const uint8_t solid = 0;
  return EditMaterial(*this, key, [&](CdxDataMaterial& m) { m.SetFill(&solid, &colour, nullptr, nullptr); });
}

HRESULT CdxDataObject::SetMaterialColors(uint16_t key, uint8_t fillType, uint32_t colour, uint32_t colour2,
                                         float fillAngle) {
  return EditMaterial(*this, key,
                      [&](CdxDataMaterial& m) { m.SetFill(&fillType, &colour, &colour2, &fillAngle); });
}

HRESULT CdxDataObject::GetMaterialSpecularColor(uint16_t key, uint32_t* colour) const {
  // The preset is written before the lookup, so a subset without a material still reports a colour
  // together with S_FALSE.
  if (colour) *colour = kPresetSpecularColour;
  return ReadMaterial(*this, key, [&](const CdxDataMaterial& m) {
    if (colour) *colour = m.Fields().specularColour;
  });
}

HRESULT CdxDataObject::SetMaterialSpecularColor(uint16_t key, uint32_t colour) {
  return EditMaterial(*this, key, [&](CdxDataMaterial& m) { m.EditFields().specularColour = colour; });
}

HRESULT CdxDataObject::GetMaterialPicture(uint16_t key, uint16_t* kind, uint8_t* albumId,
                                          std::u16string* text) const {
  const CdxDataMaterial* m = MaterialOf(*this, key);
  // S_FALSE with no material; otherwise the picture's own GetSource result, with an exception
  // reported as E_UNEXPECTED.
  if (!m) return S_FALSE;
  return HrGuard([&] { return m->Picture().GetSource(kind, albumId, text); }, E_UNEXPECTED);
}

HRESULT CdxDataObject::SetMaterialPicture(uint16_t key, const std::u16string* text, uint16_t kind) {
  // A failed SetSource is thrown out of the edit before EditMaterial marks the material modified.
  return EditMaterial(*this, key, [&](CdxDataMaterial& m) { ThrowIfFailed(m.Picture().SetSource(kind, text)); });
}

HRESULT CdxDataObject::SetMaterialPictureAlbum(uint16_t key, uint8_t albumId) {
  return EditMaterial(*this, key, [&](CdxDataMaterial& m) {
    CdxDataTexture& picture = m.Picture();
    // A picture that does not accept album sources is left alone, but the material is still
    // created and marked modified.
    if (!picture.AcceptsSource(SourceKind::Album)) return;
    picture.SetAlbumSource(albumId);
    picture.SetModified();
  });
}

HRESULT CdxDataObject::GetMaterialPictureScaling(uint16_t key, uint8_t* scaleBy, float* scaleX, float* scaleY,
                                                 uint8_t* centre) const {
  return ReadMaterial(*this, key, [&](const CdxDataMaterial& m) {
    const MaterialFields& f = m.Fields();
    if (scaleBy) *scaleBy = f.pictureScaleBy;
    if (scaleX) *scaleX = f.pictureScaleX;
    if (scaleY) *scaleY = f.pictureScaleY;
    if (centre) *centre = f.pictureCentre;
  });
}

HRESULT CdxDataObject::SetMaterialPictureScaling(uint16_t key, const uint8_t* scaleBy, const float* scaleX,
                                                 const float* scaleY, const uint8_t* centre) {
  // The material's setter writes the corrected scale back; keep the caller's values.
  float x = scaleX ? *scaleX : 0.0f;
  float y = scaleY ? *scaleY : 0.0f;
  return EditMaterial(*this, key, [&](CdxDataMaterial& m) {
    // The setter's parameter order is x, centre, y, scaleBy; axes the caller did not give are
    // still passed as null.
    m.SetPictureScaling(scaleX ? &x : nullptr, centre, scaleY ? &y : nullptr, scaleBy);
  });
}

HRESULT CdxDataObject::GetMaterialPictureOffset(uint16_t key, float* x, float* y) const {
  return ReadMaterial(*this, key, [&](const CdxDataMaterial& m) {
    if (x) *x = m.Fields().pictureOffsetX;
    if (y) *y = m.Fields().pictureOffsetY;
  });
}

HRESULT CdxDataObject::SetMaterialPictureOffset(uint16_t key, const float* x, const float* y) {
  return EditMaterial(*this, key, [&](CdxDataMaterial& m) {
    MaterialFields& f = m.EditFields();
    if (x) f.pictureOffsetX = *x;
    if (y) f.pictureOffsetY = *y;
  });
}

HRESULT CdxDataObject::GetMaterialPictureTiling(uint16_t key, uint8_t* x, uint8_t* y) const {
  return ReadMaterial(*this, key, [&](const CdxDataMaterial& m) {
    if (x) *x = m.Fields().tilingX;
    if (y) *y = m.Fields().tilingY;
  });
}

HRESULT CdxDataObject::SetMaterialPictureTiling(uint16_t key, const uint8_t* x, const uint8_t* y) {
  return EditMaterial(*this, key, [&](CdxDataMaterial& m) {
    MaterialFields& f = m.EditFields();
    if (x) f.tilingX = *x;
    if (y) f.tilingY = *y;
  });
}

HRESULT CdxDataObject::ResetMaterialPictureTiling(uint16_t key) {
  const uint8_t wrap = kTilingWrap;
  // The same wrap value goes to both axes through the normal setter, so a missing material is
  // created.
  return SetMaterialPictureTiling(key, &wrap, &wrap);
}

HRESULT CdxDataObject::GetMaterialLighting(uint16_t key, uint8_t* lit, float* specularPower) const {
  // Presets first: unlit with power 100 for a subset without its own material.
  if (lit) *lit = 0;
  if (specularPower) *specularPower = kPresetSpecularPower;
  return ReadMaterial(*this, key, [&](const CdxDataMaterial& m) {
    const MaterialFields& f = m.Fields();
    // Lighting values 1 and 2 both count as lit; 0 or any other value reports unlit.
    if (lit) *lit = (f.lighting == 1 || f.lighting == 2) ? 1 : 0;
    if (specularPower) *specularPower = f.specularPower;
  });
}

HRESULT CdxDataObject::SetMaterialLighting(uint16_t key, const uint8_t* lit, const float* specularPower) {
  // Any nonzero byte means lit; a null `lit` is passed on as null, so the setter receives no
  // lighting value.
  const bool on = lit && *lit != 0;
  return EditMaterial(*this, key, [&](CdxDataMaterial& m) { m.SetLighting(lit ? &on : nullptr, specularPower); });
}

HRESULT CdxDataObject::SetMaterialLightingPower(uint16_t key, uint8_t lit, float specularPower) {
  // A shorthand that always passes both values.
  return SetMaterialLighting(key, &lit, &specularPower);
}

HRESULT CdxDataObject::GetMaterialReflectivity(uint16_t key, float* percent) const {
  // With no material the reported reflectivity is 0 and the result is S_FALSE.
  if (percent) *percent = 0.0f;
  return ReadMaterial(*this, key, [&](const CdxDataMaterial& m) {
    if (percent) *percent = m.Fields().reflectivity;
  });
}

HRESULT CdxDataObject::SetMaterialReflectivity(uint16_t key, float percent) {
  return EditMaterial(*this, key, [&](CdxDataMaterial& m) { m.EditFields().reflectivity = percent; });
}

HRESULT CdxDataObject::GetMaterialPictureVariable(uint16_t key, uint8_t* flag, std::u16string* text) const {
  // The flag is reset to 0 before the lookup, while the text is left untouched when there is no
  // material.
  if (flag) *flag = 0;
  return HrGuard(
      [&] {
        return ReadMaterial(*this, key, [&](const CdxDataMaterial& m) {
          if (flag) *flag = m.Picture().TemplateVariableFlag();
          if (text) *text = m.Picture().VariableText();
        });
      },
      E_UNEXPECTED);
}

HRESULT CdxDataObject::GetMaterialBorderColor(uint16_t key, uint32_t* colour) const {
  // With no material the preset border colour is reported together with S_FALSE.
  if (colour) *colour = kPresetBorderColour;
  return ReadMaterial(*this, key, [&](const CdxDataMaterial& m) {
    if (colour) *colour = m.Fields().pictureBorderColour;
  });
}

HRESULT CdxDataObject::SetMaterialBorderColor(uint16_t key, uint32_t colour) {
  return EditMaterial(*this, key, [&](CdxDataMaterial& m) { m.EditFields().pictureBorderColour = colour; });
}

HRESULT CdxDataObject::GetMaterialIntroEffect(uint16_t key, EffectFlagWords* effect, ValueRange* duration) const {
  return ReadMaterial(*this, key, [&](const CdxDataMaterial& m) {
    if (effect) *effect = m.Fields().introEffect;
    // The intro duration is stored in the material's introRange field.
    if (duration) *duration = m.Fields().introRange;
  });
}

HRESULT CdxDataObject::SetMaterialIntroEffect(uint16_t key, const EffectFlagWords* effect,
                                              const ValueRange* duration) {
  return EditMaterial(*this, key, [&](CdxDataMaterial& m) {
    MaterialFields& f = m.EditFields();
    if (effect) f.introEffect = *effect;
    if (duration) f.introRange = *duration;
  });
}

HRESULT CdxDataObject::GetMaterialMainEffect(uint16_t key, EffectFlagWords* effect, ValueRange* speed) const {
  return ReadMaterial(*this, key, [&](const CdxDataMaterial& m) {
    if (effect) *effect = m.Fields().mainEffect;
    // The main effect's speed is read from the material's mainRange field.
    if (speed) *speed = m.Fields().mainRange;
  });
}

HRESULT CdxDataObject::SetMaterialMainEffect(uint16_t key, const EffectFlagWords* effect, const ValueRange* speed) {
  return EditMaterial(*this, key, [&](CdxDataMaterial& m) {
    MaterialFields& f = m.EditFields();
    if (effect) f.mainEffect = *effect;
    if (speed) f.mainRange = *speed;
  });
}

HRESULT CdxDataObject::GetMaterialOutroEffect(uint16_t key, EffectFlagWords* effect, ValueRange* delay,
                                              ValueRange* duration) const {
  // The material's getter takes delay, duration and effect in that order, unlike this accessor's
  // order of effect, delay and duration.
  return ReadMaterial(*this, key, [&](const CdxDataMaterial& m) { m.GetOutroEffect(delay, duration, effect); });
}

HRESULT CdxDataObject::SetMaterialOutroEffect(uint16_t key, const EffectFlagWords* effect, const ValueRange* delay,
                                              const ValueRange* duration) {
  // The setter also takes delay, duration and effect in that order.
  return EditMaterial(*this, key, [&](CdxDataMaterial& m) { m.SetOutroEffect(delay, duration, effect); });
}

}  // namespace scene_model
