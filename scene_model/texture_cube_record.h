// A scene's surroundings as reflective materials see them: the background
// colour, a built-in rainbow, or a picture mapped around the scene, with the
// size and distance of the reflection.
#pragma once

#include <array>
#include <cstdint>

#include "scene_model/cdx_data_base.h"
#include "scene_model/format_constants.h"
#include "scene_model/texture_record.h"

namespace scene_model {

class CdxDataTextureCube : public CdxDataBase {
 public:
  static constexpr uint32_t kVersion = format::kVersionTextureCube;
  static constexpr uint16_t kAcceptedKinds = 0x03;  // embedded and file
  static constexpr int kFaceCount = 6;

  // Modes; the top 4 bits give the number of face pictures stored.
  static constexpr uint32_t kModeRainbowRoom = 0;
  static constexpr uint32_t kModeRainbowSphere = 1;
  static constexpr uint32_t kModeBackgroundColour = 0x1000000;
  static constexpr uint32_t kModePictureOnSixSides = 0x10000000;
  static constexpr uint32_t kModePictureFourWalls = 0x10000001;
  static constexpr uint32_t kModePictureBehindViewer = 0x10000002;
  static constexpr uint32_t kModeWrapFourWalls = 0x11000000;
  static constexpr uint32_t kModeSphericalWrap = 0x11000001;
  static constexpr uint32_t kModeSphericalWrapFarStitch = 0x11000002;
  static constexpr uint32_t kModeCylindricalWrap = 0x11000003;
  static constexpr uint32_t kModeCylindricalWrapFarStitch = 0x11000004;
  // Automatic reflection sizes of low, medium and high quality.
  static constexpr uint32_t kSizeAutoLow = 0x1000000;
  static constexpr uint32_t kSizeAutoMedium = 0x1000001;
  static constexpr uint32_t kSizeAutoHigh = 0x1000002;

  // Face records a mode stores.
  static constexpr uint32_t StoredFaceCount(uint32_t mode) { return mode >> 28; }

  CdxDataTextureCube();
  CdxDataTextureCube(const CdxDataTextureCube&) = default;
  CdxDataTextureCube& operator=(const CdxDataTextureCube&) = default;
  ~CdxDataTextureCube() override = default;

  // A mode that asks for more than six faces is refused with HR_SHORT_DATA.
  HRESULT Read(ByteStream* stream, uint32_t flags, EmbeddedDataMap* map) override;
  HRESULT Write(ByteStream* stream, uint32_t flags, EmbeddedDataMap* map) override;
  // The five values to their defaults; the faces stay.
  void Reset() override;
  void Clear(bool reset) override;
  HRESULT ClearFaces();

  uint32_t Mode() const { return mode_; }
  uint32_t ReflectionSize() const { return reflectionSize_; }
  uint32_t ReflectionDistance() const { return reflectionDistance_; }
  void SetMode(uint32_t mode);
  void SetReflectionSize(uint32_t size);
  void SetReflectionDistance(uint32_t distance);

  CdxDataTexture& Face(int index) { return faces_.at(static_cast<size_t>(index)); }
  const CdxDataTexture& Face(int index) const { return faces_.at(static_cast<size_t>(index)); }

 private:
  uint32_t mode_ = kModeBackgroundColour;
  uint32_t reflectionSize_ = kSizeAutoMedium;
  uint32_t reflectionDistance_ = 150;
  std::array<float, 4> firstBlock_{1.0f, 1.0f, 1.0f, 1.0f};
  std::array<float, 4> secondBlock_{};
  std::array<CdxDataTexture, kFaceCount> faces_;
};

}  // namespace scene_model
