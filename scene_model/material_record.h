// How one part (material subset) of an object looks: fill, colours with alpha,
// lighting, reflectivity, its picture with scaling, offset and tiling, the
// picture border colour and the colour effects of the intro, main and outro.
#pragma once

#include <array>
#include <cstdint>

#include "scene_model/cdx_data_base.h"
#include "scene_model/format_constants.h"
#include "scene_model/texture_record.h"
#include "scene_model/value_range.h"

namespace scene_model {

// Colour-effect flag words: the low and the high half of a 64-bit flag set.
using EffectFlagWords = std::array<uint32_t, 2>;

// The stored values of a material, with their defaults.
struct MaterialFields {
  uint8_t fillType = 0;  // 0 solid, 0x80/0x81 gradients, 0x40-0x42 random colours
  uint32_t colour = 0xFFFFFFFFu;
  uint32_t colour2 = 0xFF00FFFFu;
  uint8_t lighting = 0;  // 0 unlit, 1 lit, 2 lit with specular highlight
  uint32_t specularColour = 0xFFFFFFFFu;
  float specularPower = 100.0f;
  float fillAngle = 0.0f;  // radians
  float reflectivity = 0.0f;
  uint8_t pictureScaleBy = 0;  // 0 object, 1-2 screen, 3-4 picture
  float pictureScaleX = 1.0f;
  float pictureScaleY = 1.0f;
  float pictureOffsetX = 0.0f;
  float pictureOffsetY = 0.0f;
  uint8_t pictureCentre = 0;
  uint8_t tilingX = 0;  // 0 no, 1 wrap, 2 mirror, 3 mirror once
  uint8_t tilingY = 0;
  uint32_t pictureBorderColour = 0xFF000000u;
  EffectFlagWords introEffect{};
  ValueRange introRange = ValueRange::Of(0.0f, 0.0f);
  EffectFlagWords mainEffect{};
  ValueRange mainRange = ValueRange::Of(0.0f, 0.0f);
  EffectFlagWords outroEffect{};
  ValueRange outroFirstRange = ValueRange::Of(-1.0f, -1.0f);
  ValueRange outroSecondRange = ValueRange::Of(0.0f, 0.0f);
};

class CdxDataMaterial : public CdxDataBase {
 public:
  static constexpr uint32_t kVersion = format::kVersionMaterial;

  CdxDataMaterial();
  CdxDataMaterial(const CdxDataMaterial&) = default;
  CdxDataMaterial& operator=(const CdxDataMaterial&) = default;
  ~CdxDataMaterial() override = default;

  HRESULT Read(ByteStream* stream, uint32_t flags, EmbeddedDataMap* map) override;
  HRESULT Write(ByteStream* stream, uint32_t flags, EmbeddedDataMap* map) override;
  void Reset() override;
  void Clear(bool reset) override;
  bool SameAs(const CdxDataMaterial& other) const;

  const MaterialFields& Fields() const { return fields_; }
  // Direct access for the object's per-field accessors: marks the record
  // modified; callers that change the fill or colours call UpdateTransparency.
  MaterialFields& EditFields() {
    SetModified();
    return fields_;
  }

  // Alpha of colour below 0xF0, or a non-solid fill whose colour 2 has alpha below 0xF0.
  void UpdateTransparency();
  bool IsTransparent() const { return transparent_ != 0; }

  HRESULT SetFill(const uint8_t* fillType, const uint32_t* colour, const uint32_t* colour2, const float* fillAngle);
  // A scale of 0 is stored as 1 and written back to the caller's value.
  HRESULT SetPictureScaling(float* scaleX, const uint8_t* centre, float* scaleY, const uint8_t* scaleBy);
  // Lit with a power: lighting 2 (power not 0) or 1; not lit: 0, power kept.
  HRESULT SetLighting(const bool* lit, const float* specularPower);
  HRESULT GetOutroEffect(ValueRange* first, ValueRange* second, EffectFlagWords* flags) const;
  HRESULT SetOutroEffect(const ValueRange* first, const ValueRange* second, const EffectFlagWords* flags);
  // Texture-coordinate scales for the picture, by the scale-by mode; aspects are
  // width / height.
  void GetPictureScale(float screenAspect, float objectAspect, const float* pictureAspect, float* u, float* v) const;

  CdxDataTexture& Picture() { return picture_; }
  const CdxDataTexture& Picture() const { return picture_; }

 private:
  MaterialFields fields_;
  uint8_t transparent_ = 0;
  CdxDataTexture picture_;
};

}  // namespace scene_model
