// The live form of one mesh subset's material: colours as floats, the picture
// and its placement, sampler addressing, the effect technique, and a small
// timeline that plays the material's intro, main and outro colour effects.
#pragma once

#include <array>
#include <cstdint>

#include "platform/gfx/device/device.h"
#include "platform/gfx/device/effect.h"
#include "player/runtime/base/effect_handles.h"
#include "scene_model/material_record.h"

namespace player::runtime {

struct PictureEntry;
struct PictureAlbum;

// Colour modes (low byte), transparency modes (second byte) and scroll/scan
// modes (high word) of a material's main effect; fade modes of its intro and outro.
inline constexpr uint32_t kFillGradientBit = 0x80;
inline constexpr uint8_t kFillRandomOneOfTwo = 0x40;
inline constexpr uint8_t kFillRandomBetween = 0x41;
inline constexpr uint8_t kFillRandomRgb = 0x42;

using Rgba = std::array<float, 4>;

// Pictures and picture albums as the material sees them. The texture cache and
// the albums plug in here; without them a material has no picture.
class MaterialPictures {
 public:
  virtual ~MaterialPictures() = default;
  // The picture of a file, embedded or downloaded source, or null.
  virtual PictureEntry* AcquirePicture(const scene_model::CdxDataTexture& /*picture*/, platform::gfx::Device* /*device*/) { return nullptr; }
  virtual PictureAlbum* FindAlbum(uint8_t /*id*/) { return nullptr; }
  // The album's next picture; null for an empty album (nothing changes then).
  virtual PictureEntry* NextAlbumPicture(PictureAlbum* /*album*/, platform::gfx::Device* /*device*/) { return nullptr; }
  virtual platform::gfx::BaseTexture* TextureOf(PictureEntry* /*entry*/) { return nullptr; }
  // Width / height of the picture; false when unknown.
  virtual bool PictureAspect(PictureEntry* /*entry*/, float* /*aspect*/) { return false; }
  virtual bool HasAlpha(PictureEntry* /*entry*/) { return false; }
  virtual bool AlbumHasAlpha(PictureAlbum* /*album*/) { return false; }
};

// The process-wide source of pictures (a no-picture source until the texture
// cache is wired in); null restores that default.
void SetMaterialPictures(MaterialPictures* pictures);

// What all instances of one object share for one source material: the album
// step they are on and its picture.
struct SharedAlbumState {
  uint32_t sharedAlbumStep = 0xFFFFFFFFu;
  PictureEntry* sharedAlbumPicture = nullptr;
};

struct CdxMaterialState {
  // Read or written every frame, kept together.
  uint8_t animated = 0;
  uint8_t singleColour = 1;
  uint8_t albumStepRequested = 0;
  uint8_t fillType = 0;  // copies of the material's fill, lighting and main effect
  uint8_t lighting = 0;
  scene_model::EffectFlagWords mainEffect{};
  uint32_t phase = 0;
  uint32_t cycle = 0, cycleNow = 0;
  uint32_t albumCycle = 0;
  uint64_t currentEffect = 0;
  float startTime = 0.0f;
  float objectOutroEnd = 0.0f;
  float cycleLength = 0.0f;
  float phaseStart = 0.0f, phaseLength = 0.0f;
  float introEnd = 0.0f, mainEnd = 0.0f, outroEnd = 0.0f;
  float mainSpeed = 1.0f;
  Rgba colour1Base{}, colour1Half{}, colour1Out{};
  Rgba colour2Base{}, colour2Half{}, colour2Out{};
  Rgba specularBase{}, specularOut{};
  std::array<float, 2> textureOffsetOut{}, textureOffsetBase{}, textureScale{1.0f, 1.0f};
  std::array<float, 2> scanRange{}, scanPeriod{};
  PictureAlbum* album = nullptr;

  const char* technique = nullptr;
  float objectAspect = 1.0f;
  scene_model::CdxDataMaterial* sharedSource = nullptr;
  SharedAlbumState* sharedAlbum = nullptr;  // with sharedSource: the object's album step
  PictureEntry* texture = nullptr;
  uint32_t addressU = 3, addressV = 3;
  uint32_t borderColour = 0xFF000000u;
  scene_model::CdxDataMaterial material;

  CdxMaterialState();
};

void ResetMaterialState(CdxMaterialState& state);
// Copies and prepares `source`; nothing without a source or a device. With
// `shared` the state remembers the source (album steps shared by an object's instances).
void InitMaterialState(CdxMaterialState& state, scene_model::CdxDataMaterial* source, platform::gfx::Device* device, float objectAspect,
                       bool shared, SharedAlbumState* sharedAlbum = nullptr);
// Diffuse colour (r, g, b, a floats) and specular power of a mesh subset's own material.
void SetMaterialColourFromMesh(CdxMaterialState& state, const Rgba& diffuse, float specularPower);
void SetMaterialTiming(CdxMaterialState& state, float start, float cycleLength, float objectOutroEnd);
// Once per frame per drawn subset, at the frame clock's scene time.
void AnimateMaterialState(CdxMaterialState& state, platform::gfx::Device* device);
void AdvanceAlbumPicture(CdxMaterialState& state, platform::gfx::Device* device);
// Before a subset is drawn: technique, parameters and sampler 0 on the shared effect.
void BindMaterialState(CdxMaterialState& state, platform::gfx::Device* device, platform::gfx::Effect* effect, const EffectHandles& handles);
void ChooseMaterialTechnique(CdxMaterialState& state);
bool IsMaterialTransparent(const CdxMaterialState& state);
bool IsMaterialTranslucentNow(const CdxMaterialState& state);
// Recomputes the picture's texture scale and offset (after an aspect change).
void PlaceMaterialPicture(CdxMaterialState& state);

// The global flicker level shared by the "Global Flicker" effects; once per frame.
void UpdateGlobalFlicker();
float& GlobalFlickerLevel();

}  // namespace player::runtime
