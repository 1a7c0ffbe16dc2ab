/*
 * Stores a material record: one MaterialFields block, a cached transparency flag and a nested
 * picture record. Read and Write go through the fields in one fixed order, with the picture after
 * the outro ranges. Reflectivity is read only above version 2 and the picture offset only above
 * version 3, but Write always writes both. Each setter changes only the fields whose pointer is
 * not null and marks the record modified. Setters that touch the fill or colours recompute the
 * transparency flag. GetPictureScale turns the scales and the scale-by mode into
 * texture-coordinate factors.
 */
#include "scene_model/material_record.h"

namespace scene_model {

namespace {

// The low word is read first, then the high word, the same order WriteFlagWords writes them.
EffectFlagWords ReadFlagWords(ByteStream& s) {
  EffectFlagWords words;
  words[0] = s.ReadU32();
  words[1] = s.ReadU32();
  return words;
}

void WriteFlagWords(ByteStream& s, const EffectFlagWords& words) {
  s.WriteU32(words[0]);
  s.WriteU32(words[1]);
}

constexpr uint32_t kOpaqueAlpha = 0xF0;

// Alpha is the top byte of an ARGB word: 0xEF is below kOpaqueAlpha, 0xF0 is not.
bool AlphaBelowOpaque(uint32_t argb) { return (argb >> 24) < kOpaqueAlpha; }

}  // namespace

CdxDataMaterial::CdxDataMaterial() : CdxDataBase(format::kTagMaterial, 0) { Reset(); }

HRESULT CdxDataMaterial::Read(ByteStream* stream, uint32_t flags, EmbeddedDataMap* map) {
  return RecordGuard([&] {
    // Clear(true) also clears the picture and restores the defaults, so a record of an older
    // version keeps the default reflectivity and offsets.
    Clear(true);
    ThrowIfFailed(ReadHeader(stream, *this, kVersion, map));
    ByteStream& s = *stream;
    MaterialFields& f = fields_;
    f.fillType = s.ReadU8();
    f.colour = s.ReadU32();
    f.colour2 = s.ReadU32();
    f.lighting = s.ReadU8();
    f.specularColour = s.ReadU32();
    f.specularPower = s.ReadF32();
    f.fillAngle = s.ReadF32();
    f.pictureScaleBy = s.ReadU8();
    f.pictureScaleX = s.ReadF32();
    f.pictureScaleY = s.ReadF32();
    f.pictureCentre = s.ReadU8();
    f.tilingX = s.ReadU8();
    f.tilingY = s.ReadU8();
    f.pictureBorderColour = s.ReadU32();
    f.introEffect = ReadFlagWords(s);
    f.introRange = ValueRange::ReadFrom(s);
    f.mainEffect = ReadFlagWords(s);
    f.mainRange = ValueRange::ReadFrom(s);
    f.outroEffect = ReadFlagWords(s);
    f.outroFirstRange = ValueRange::ReadFrom(s);
    f.outroSecondRange = ValueRange::ReadFrom(s);
    // The picture record lies in the middle of the material's bytes, so it must be read here,
    // between the outro ranges and the version-dependent fields.
    ThrowIfFailed(picture_.Read(stream, flags, map));
    if (Version() > 2) f.reflectivity = s.ReadF32();
    if (Version() > 3) {
      f.pictureOffsetX = s.ReadF32();
      f.pictureOffsetY = s.ReadF32();
    }
    // transparent_ is never stored; it is derived again from the colours just read.
    UpdateTransparency();
  });
}

HRESULT CdxDataMaterial::Write(ByteStream* stream, uint32_t flags, EmbeddedDataMap* map) {
  return RecordGuard([&] {
    ThrowIfFailed(WriteHeader(stream, *this, kVersion, flags, map));
    ByteStream& s = *stream;
    const MaterialFields& f = fields_;
    s.WriteU8(f.fillType);
    s.WriteU32(f.colour);
    s.WriteU32(f.colour2);
    s.WriteU8(f.lighting);
    s.WriteU32(f.specularColour);
    s.WriteF32(f.specularPower);
    s.WriteF32(f.fillAngle);
    s.WriteU8(f.pictureScaleBy);
    s.WriteF32(f.pictureScaleX);
    s.WriteF32(f.pictureScaleY);
    s.WriteU8(f.pictureCentre);
    s.WriteU8(f.tilingX);
    s.WriteU8(f.tilingY);
    s.WriteU32(f.pictureBorderColour);
    WriteFlagWords(s, f.introEffect);
    f.introRange.WriteTo(s);
    WriteFlagWords(s, f.mainEffect);
    f.mainRange.WriteTo(s);
    WriteFlagWords(s, f.outroEffect);
    f.outroFirstRange.WriteTo(s);
    f.outroSecondRange.WriteTo(s);
    ThrowIfFailed(picture_.Write(stream, flags, map));
    // These fields are always written, because the header is written with kVersion and a reader of
    // that version expects them.
    s.WriteF32(f.reflectivity);
    s.WriteF32(f.pictureOffsetX);
    s.WriteF32(f.pictureOffsetY);
  });
}

void CdxDataMaterial::Reset() {
  ResetBase();
  fields_ = MaterialFields{};
  transparent_ = 0;
}

void CdxDataMaterial::Clear(bool reset) {
  picture_.Clear(reset);
  if (reset) Reset();
}

bool CdxDataMaterial::SameAs(const CdxDataMaterial& other) const {
  return SameBaseAs(other) && SameBytes(fields_, other.fields_) && transparent_ == other.transparent_ &&
         picture_.SameAs(other.picture_);
}

void CdxDataMaterial::UpdateTransparency() {
  const bool transparent =
      AlphaBelowOpaque(fields_.colour) || (fields_.fillType != 0 && AlphaBelowOpaque(fields_.colour2));
  transparent_ = transparent ? 1 : 0;
}

HRESULT CdxDataMaterial::SetFill(const uint8_t* fillType, const uint32_t* colour, const uint32_t* colour2,
                                 const float* fillAngle) {
  if (fillType) fields_.fillType = *fillType;
  if (colour) fields_.colour = *colour;
  if (colour2) fields_.colour2 = *colour2;
  if (fillAngle) fields_.fillAngle = *fillAngle;
  SetModified();
  UpdateTransparency();
  return S_OK;
}

HRESULT CdxDataMaterial::SetPictureScaling(float* scaleX, const uint8_t* centre, float* scaleY,
                                           const uint8_t* scaleBy) {
  if (scaleX) {
    // A scale of 0 would make GetPictureScale compute 1 / 0, so it becomes 1, and the caller's
    // variable is updated to match.
    if (*scaleX == 0.0f) *scaleX = 1.0f;
    fields_.pictureScaleX = *scaleX;
  }
  if (centre) fields_.pictureCentre = *centre;
  if (scaleY) {
    if (*scaleY == 0.0f) *scaleY = 1.0f;
    fields_.pictureScaleY = *scaleY;
  }
  if (scaleBy) fields_.pictureScaleBy = *scaleBy;
  SetModified();
  return S_OK;
}

HRESULT CdxDataMaterial::SetLighting(const bool* lit, const float* specularPower) {
  // A null argument keeps the stored state: lit follows lighting != 0, and the power is the stored
  // power.
  const bool isLit = lit ? *lit : fields_.lighting != 0;
  const float power = specularPower ? *specularPower : fields_.specularPower;
  if (isLit) {
    fields_.specularPower = power;
    // Example: lit with power 0 gives lighting 1 and lit with power 20 gives 2; not lit sets 0 and
    // keeps the stored power for a later switch back.
    fields_.lighting = power != 0.0f ? 2 : 1;
  } else {
    fields_.lighting = 0;
  }
  SetModified();
  return S_OK;
}

HRESULT CdxDataMaterial::GetOutroEffect(ValueRange* first, ValueRange* second, EffectFlagWords* flags) const {
  if (first) *first = fields_.outroFirstRange;
  if (second) *second = fields_.outroSecondRange;
  if (flags) *flags = fields_.outroEffect;
  return S_OK;
}

HRESULT CdxDataMaterial::SetOutroEffect(const ValueRange* first, const ValueRange* second,
                                        const EffectFlagWords* flags) {
  if (first) fields_.outroFirstRange = *first;
  if (second) fields_.outroSecondRange = *second;
  if (flags) fields_.outroEffect = *flags;
  SetModified();
  return S_OK;
}

void CdxDataMaterial::GetPictureScale(float screenAspect, float objectAspect, const float* pictureAspect, float* u,
                                      float* v) const {
  const float su = 1.0f / fields_.pictureScaleX;
  const float sv = 1.0f / fields_.pictureScaleY;
  const float b = objectAspect;
  float uu = su;
  float vv = sv;
  uint8_t mode = fields_.pictureScaleBy;
  float a = screenAspect;
  // Modes 3 and 4 use the picture's aspect in place of the screen's and then act as modes 1 and 2;
  // without a picture aspect, both fall back to mode 1 with the screen aspect.
  if (mode == 3 || mode == 4) {
    if (pictureAspect) {
      a = *pictureAspect;
      mode = static_cast<uint8_t>(mode - 2);
    } else {
      mode = 1;
    }
  }
  // Any other mode, 0 included, keeps the reciprocal scales unchanged.
  if (mode == 1) {  // overscan: the picture covers the whole object
    // Example: mode 1, scales 1, object aspect 1 and screen aspect 2: b <= a, so u = 1 × 1 / 2 =
    // 0.5 and v stays 1.
    if (b <= a) uu = su * b / a;
    else vv = sv * a / b;
  } else if (mode == 2) {  // tiling: the whole picture shows, repeated
    // Mode 2 uses the opposite comparison; when the two aspects are equal, the factor is 1 in both
    // modes.
    if (b >= a) uu = su * b / a;
    else vv = sv * a / b;
  }
  if (u) *u = uu;
  if (v) *v = vv;
}

}  // namespace scene_model
