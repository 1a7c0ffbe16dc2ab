// One object of a scene (a built-in shape, an imported mesh, 3D text or a
// light): placement, scaling, rotation and orientation as random ranges, drawing
// flags, intro/main/outro motions, its own material and one per mesh subset, an
// optional overlay text, and its display conditions. Also the object file, one
// object on its own followed by its embedded data.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "scene_model/cdx_data_base.h"
#include "scene_model/font_record.h"
#include "scene_model/format_constants.h"
#include "scene_model/material_record.h"
#include "scene_model/mesh_record.h"
#include "scene_model/text_record.h"
#include "scene_model/value_range.h"

inline constexpr uint16_t kOwnMaterialKey = 0xFFFF;
inline constexpr uint16_t kMaxStoredSubsetMaterials = 10000;
inline constexpr uint8_t kNoOverlayAlbum = 0xFF;

// Object flags used by the record itself.
inline constexpr uint32_t kObjectLayerMask = 0xF;
inline constexpr uint32_t kObjectLayerMain = 0x8;
inline constexpr uint32_t kObjectQualityMask = 0x300000;
inline constexpr uint32_t kObjectQualityLow = 0x100000;
inline constexpr uint32_t kObjectQualityHigh = 0x200000;
inline constexpr uint32_t kObjectQualityMaximum = 0x300000;
inline constexpr uint32_t kObjectExtraHighestTessellation = 0x1;

using MotionEffectFlags = uint64_t;
using RangeTriple = std::array<ValueRange, 3>;
using FloatPair = std::array<float, 2>;

// The object's plain values, in declaration order; copied as one block.
struct ObjectValues {
  uint8_t listFlag = 0;  // 0 scene object, 1 light; in memory only
  RangeTriple originOffset{ValueRange::Of(0, 0), ValueRange::Of(0, 0), ValueRange::Of(0, 0)};
  RangeTriple position{ValueRange::Of(0.5f, 0.5f), ValueRange::Of(0.5f, 0.5f), ValueRange::Of(0, 0)};
  uint8_t scaleBy = 0;
  RangeTriple scale{ValueRange::Of(1, 1), ValueRange::Of(1, 1), ValueRange::Of(1, 1)};
  RangeTriple rotation{ValueRange::Of(0, 0), ValueRange::Of(0, 0), ValueRange::Of(0, 0)};
  RangeTriple orientation{ValueRange::Of(0, 0), ValueRange::Of(0, 0), ValueRange::Of(0, 0)};
  uint16_t baseQuantity = 1;
  uint16_t quantityStep = 0;
  uint16_t subsetsDrawn = 0xFFFF;
  uint32_t childId = 0;
  uint32_t objectFlags = 0x28;
  uint32_t extraFlags = 0;
  std::array<MotionEffectFlags, 3> introEffects{};
  ValueRange introDelay = ValueRange::Of(0, 0);
  ValueRange introDuration = ValueRange::Of(0, 0);
  ValueRange introSpeed = ValueRange::Of(1, 1);
  uint8_t introWithOrientation = 0;
  uint8_t introWithMainEffect = 0;
  std::array<MotionEffectFlags, 3> mainEffects{};
  ValueRange mainSpeed = ValueRange::Of(1, 1);
  ValueRange mainRange = ValueRange::Of(1, 1);
  uint8_t mainWithOrientation = 0;
  std::array<MotionEffectFlags, 3> outroEffects{};
  ValueRange outroDelay = ValueRange::Of(-1, -1);
  ValueRange outroDuration = ValueRange::Of(0, 0);
  ValueRange outroSpeed = ValueRange::Of(1, 1);
  uint8_t outroWithOrientation = 0;
  uint8_t outroWithMainEffect = 0;
  ValueRange cycleDelay = ValueRange::Of(0, 0);
  uint32_t cycleCount = 1;
  RangeTriple motionOrientation{ValueRange::Of(0, 0), ValueRange::Of(0, 0), ValueRange::Of(0, 0)};
  uint8_t overlayAlbumId = kNoOverlayAlbum;
  std::array<uint32_t, 3> textAlignment{0, 0, 2};
  std::array<uint32_t, 3> textColour{0xFF808080u, 0xFF808080u, 0xFF808080u};
  std::array<uint32_t, 3> backgroundChildId{0, 0, 0};
  FloatPair overlayPadding{4.0f, 4.0f};
  std::array<FloatPair, 3> textPadding{FloatPair{4.0f, 4.0f}, FloatPair{4.0f, 4.0f}, FloatPair{4.0f, 4.0f}};
  uint32_t overlayIntroMode = 0;
  ValueRange overlayIntroDelay = ValueRange::Of(0, 0);
  ValueRange overlayIntroDuration = ValueRange::Of(0, 0);
  uint32_t overlayOutroMode = 0;
  ValueRange overlayOutroDelay = ValueRange::Of(-1, -1);
  ValueRange overlayOutroDuration = ValueRange::Of(0, 0);
  ValueRange overlayCyclePause = ValueRange::Of(0, 0);
  uint32_t overlayCycleCount = 0xFFFFFFFFu;
};

class CdxDataObject : public CdxDataBase {
 public:
  static constexpr uint32_t kVersion = format::kVersionObject;
  using SubsetMaterials = std::map<uint16_t, std::unique_ptr<CdxDataMaterial>>;

  CdxDataObject();
  // A built-in shape by its code.
  explicit CdxDataObject(uint32_t shapeCode);
  // A line of 3D text (null: empty).
  explicit CdxDataObject(const std::u16string* text);
  CdxDataObject(const CdxDataObject& other);
  CdxDataObject& operator=(const CdxDataObject& other);
  ~CdxDataObject() override;

  // An object showing a mesh file; with bit 0 of `importFlags` the file's
  // materials become subset materials. An unreadable file still gives the object.
  static std::unique_ptr<CdxDataObject> CreateFromMeshFile(const std::u16string& path, uint32_t importFlags);

  HRESULT Read(ByteStream* stream, uint32_t flags, EmbeddedDataMap* map) override;
  HRESULT Write(ByteStream* stream, uint32_t flags, EmbeddedDataMap* map) override;
  void Reset() override;
  void Clear(bool reset) override;

  // A deep copy whose embedded sources belong to `targetMap`'s document.
  void CopyFrom(const CdxDataObject& other, EmbeddedDataMap* targetMap);

  // Reads an object file (UTF-8 path) into this object; its embedded entries
  // join `map`. Without keepMaterials the subset materials go and the own
  // material returns to its defaults except its lighting mode.
  HRESULT LoadFromFile(const char* utf8Path, EmbeddedDataMap* map, bool keepMaterials);

  // The material of a subset key (kOwnMaterialKey: the own material), or null
  // when the subset has none of its own.
  CdxDataMaterial* FindMaterial(uint16_t key);
  // The same, creating a default material for a subset that has none.
  CdxDataMaterial& MaterialForEdit(uint16_t key);

  // Pictures of this object that show picture album `albumId`: counted, or
  // cleared (their source emptied). The clear marks the changed records.
  uint32_t CountAlbumPictures(uint8_t albumId) const;
  void ClearAlbumPictures(uint8_t albumId);
  // Drops the overlay's story album and the own overlay text.
  void DetachOverlayAlbum();

  bool HasOwnText() const { return ownText_ != nullptr; }
  CdxDataText* OwnText() { return ownText_.get(); }
  // Gives the object an own overlay text (a copy) or, with null, removes it.
  void SetOwnText(const CdxDataText* text);

  ObjectValues values;
  std::u16string name;
  CdxDataMesh mesh;
  CdxDataMaterial ownMaterial;
  SubsetMaterials subsetMaterials;
  std::array<CdxDataFont, 3> fonts;  // title, body, footer
  std::u16string appearCondition;
  std::u16string appearVariable;
  std::u16string disappearCondition;
  std::u16string disappearVariable;

 private:
  bool HasOverlay() const { return values.overlayAlbumId != kNoOverlayAlbum || ownText_ != nullptr; }
  void ApplyTessellationLevel();

  std::unique_ptr<CdxDataText> ownText_;
};
