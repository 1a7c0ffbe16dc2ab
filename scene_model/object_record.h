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

namespace scene_model {

inline constexpr uint16_t kOwnMaterialKey = 0xFFFF;
inline constexpr uint16_t kMaxStoredSubsetMaterials = 10000;
inline constexpr uint8_t kNoOverlayAlbum = 0xFF;

// Bits of `objectFlags`. The layer is a number in the low four bits (the
// higher layer is drawn over a cleared depth buffer); the rest are single bits.
inline constexpr uint32_t kObjectLayerMask = 0xF;
inline constexpr uint32_t kObjectLayerBackground = 0x1;
inline constexpr uint32_t kObjectLayerMain = 0x8;
inline constexpr uint32_t kObjectLayerForeground = 0xE;
inline constexpr uint32_t kObjectFlagCullFront = 0x10;
inline constexpr uint32_t kObjectFlagCullBack = 0x20;
inline constexpr uint32_t kObjectFlagInverseNormals = 0x10000;
inline constexpr uint32_t kObjectFlagKeepNormals = 0x20000;  // cancels "Inverse Normals"
inline constexpr uint32_t kObjectFlagDots = 0x1000000;
inline constexpr uint32_t kObjectFlagWireframe = 0x2000000;
inline constexpr uint32_t kObjectFlagHidden = 0x10000000;
inline constexpr uint32_t kObjectFlagGroupedPosition = 0x20000000;
inline constexpr uint32_t kObjectFlagTextFillsArea = 0x40000000;
inline constexpr uint32_t kObjectQualityMask = 0x300000;
inline constexpr uint32_t kObjectQualityLow = 0x100000;
inline constexpr uint32_t kObjectQualityHigh = 0x200000;
inline constexpr uint32_t kObjectQualityMaximum = 0x300000;
// The groups the flags are named in beside the layer and the quality: the
// faces (culling, normals), the draw mode, and the other single bits.
inline constexpr uint32_t kObjectFaceFlagsMask = 0xFFFF0;
inline constexpr uint32_t kObjectDrawModeMask = kObjectFlagDots | kObjectFlagWireframe;
inline constexpr uint32_t kObjectOtherFlagsMask = 0xF0000000;
// A new object: main layer, back faces culled.
inline constexpr uint32_t kObjectFlagsDefault = kObjectLayerMain | kObjectFlagCullBack;
// Bits of `extraFlags`.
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
  uint32_t objectFlags = kObjectFlagsDefault;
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
  bool SameAs(const CdxDataObject& other) const;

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

  // ---- Editing accessors (object_accessors.cpp) ----------------------------
  // The studio changes an object only through these. Optional inputs are
  // pointers (null keeps the value), optional outputs too (null skips them).
  // Setters mark the record they change modified unless noted. Subset keys name
  // a mesh subset; kOwnMaterialKey names the own material. Material setters give
  // a subset its own material (with defaults) when it has none; material getters
  // never do: they return S_FALSE, with only the preset outputs written.

  // Placement, flags and motion.
  void SetName(const std::u16string* text);  // does not mark the object modified
  void SetOriginOffsets(const ValueRange& x, const ValueRange& y, const ValueRange& z);
  // Also returns the scale-by to 0 ("Mesh Shape").
  void SetScale(const ValueRange& x, const ValueRange& y, const ValueRange& z);
  void SetScaleOptional(const ValueRange* x, const ValueRange* y, const ValueRange* z, const uint8_t* scaleBy);
  void GetScale(ValueRange* x, ValueRange* y, ValueRange* z, uint8_t* scaleBy) const;
  void SetRotation(const ValueRange* x, const ValueRange* y, const ValueRange* z);
  void SetOrientation(const ValueRange* x, const ValueRange* y, const ValueRange* z);
  void GetOrientation(ValueRange* x, ValueRange* y, ValueRange* z) const;
  // An object without a layer goes to the main layer; not marked modified.
  void EnsureLayer();
  // Both return the stored flags. A layer in `add` replaces the current layer.
  uint32_t SetFlags(uint32_t flags);
  uint32_t ModifyFlags(uint32_t remove, uint32_t add);
  // 0 counts as 1; a count not below the mesh's subset count means all (0xFFFF).
  void SetSubsetsDrawn(uint16_t count);
  // Effects are motion, twist and expand/shrink (intro, outro) or oscillate,
  // orbit/rotate and breathe (main).
  HRESULT SetIntroMotion(const std::array<MotionEffectFlags, 3>& effects, const ValueRange& delay,
                         const ValueRange& duration, const ValueRange& speed);
  HRESULT GetIntroMotion(std::array<MotionEffectFlags, 3>& effects, ValueRange& delay, ValueRange& duration,
                         ValueRange& speed) const;
  HRESULT SetMainMotion(const MotionEffectFlags* oscillate, const MotionEffectFlags* orbitRotate,
                        const MotionEffectFlags* breathe, const ValueRange* speed, const ValueRange* range);
  HRESULT GetMainMotion(std::array<MotionEffectFlags, 3>& effects, ValueRange& speed, ValueRange& range) const;
  HRESULT SetOutroMotion(const std::array<MotionEffectFlags, 3>& effects, const ValueRange& delay,
                         const ValueRange& duration, const ValueRange& speed);
  HRESULT GetOutroMotion(std::array<MotionEffectFlags, 3>& effects, ValueRange& delay, ValueRange& duration,
                         ValueRange& speed) const;
  // A count of 0 counts as 1.
  HRESULT SetMotionCycle(uint32_t count, const ValueRange& delay);
  HRESULT SetMotionOrientation(const ValueRange* x, const ValueRange* y, const ValueRange* z);
  void SetAppearanceCondition(const std::u16string* text);  // does not mark the object modified
  void SetDisappearanceCondition(const std::u16string* text);
  // Texture-coordinate scales of the own material's picture; aspects are width / height.
  HRESULT GetPictureScale(const float* pictureAspect, float objectAspect, float screenAspect, float* u,
                          float* v) const;

  // Overlay text. Kind 1: an own text (copied out); 16: a story album; 0: none.
  HRESULT GetOverlayText(uint8_t* albumId, CdxDataText* text, uint16_t* kind) const;
  // A copy of `text` becomes the own text (none when all its lines are empty or
  // `text` is null); the story album is dropped in every successful case.
  HRESULT SetOverlayText(const CdxDataText* text);
  void DeleteOverlayText();  // album id and modified flag untouched
  HRESULT SetOverlayLayout(const uint32_t* title, const uint32_t* body, const uint32_t* footer);
  HRESULT GetOverlayLayout(uint32_t* title, uint32_t* body, uint32_t* footer) const;
  // Delay and duration are single values (both ends of the range). A mode
  // without scrolling (at most 0xFFFF) has no duration.
  HRESULT SetOverlayIntro(const uint32_t* mode, const float* delay, const float* duration);
  HRESULT GetOverlayIntro(float* delay, uint32_t* mode, float* duration) const;
  HRESULT SetOverlayOutro(const uint32_t* mode, const float* delay, const float* duration);
  HRESULT GetOverlayOutro(float* delay, uint32_t* mode, float* duration) const;

  // Subset materials.
  // The subset's material, or null when it has none (FindMaterial above);
  // GetOrCreateMaterial creates it with defaults (null only when that fails).
  CdxDataMaterial* GetOrCreateMaterial(uint16_t key) noexcept;
  HRESULT EnsureMaterial(uint16_t key);  // E_FAIL when none could be made
  HRESULT RemoveMaterial(uint16_t key);  // S_FALSE when the subset has none
  HRESULT GetMaterialFill(uint16_t key, uint32_t* colour, uint32_t* colour2, uint8_t* fillType,
                          float* fillAngle) const;
  HRESULT SetMaterialFill(uint16_t key, const uint8_t* fillType, const uint32_t* colour, const uint32_t* colour2,
                          const float* fillAngle);
  HRESULT SetMaterialColor(uint16_t key, uint32_t colour);  // solid fill
  HRESULT SetMaterialColors(uint16_t key, uint8_t fillType, uint32_t colour, uint32_t colour2, float fillAngle);
  HRESULT GetMaterialSpecularColor(uint16_t key, uint32_t* colour) const;
  HRESULT SetMaterialSpecularColor(uint16_t key, uint32_t colour);
  // The picture's source: kind, album id (kind 16) and path, URL or folder text.
  HRESULT GetMaterialPicture(uint16_t key, uint16_t* kind, uint8_t* albumId, std::u16string* text) const;
  HRESULT SetMaterialPicture(uint16_t key, const std::u16string* text, uint16_t kind);
  HRESULT SetMaterialPictureAlbum(uint16_t key, uint8_t albumId);
  HRESULT GetMaterialPictureScaling(uint16_t key, uint8_t* scaleBy, float* scaleX, float* scaleY,
                                    uint8_t* centre) const;
  // A scale of 0 counts as 1.
  HRESULT SetMaterialPictureScaling(uint16_t key, const uint8_t* scaleBy, const float* scaleX, const float* scaleY,
                                    const uint8_t* centre);
  HRESULT GetMaterialPictureOffset(uint16_t key, float* x, float* y) const;  // percent
  HRESULT SetMaterialPictureOffset(uint16_t key, const float* x, const float* y);
  HRESULT GetMaterialPictureTiling(uint16_t key, uint8_t* x, uint8_t* y) const;
  HRESULT SetMaterialPictureTiling(uint16_t key, const uint8_t* x, const uint8_t* y);
  HRESULT ResetMaterialPictureTiling(uint16_t key);  // Wrap in X and Y
  // Lit is 1 for lighting modes 1 and 2. Lit with a power of 0 is mode 1, with
  // any other power mode 2; unlit keeps the power; null lit keeps on/off.
  HRESULT GetMaterialLighting(uint16_t key, uint8_t* lit, float* specularPower) const;
  HRESULT SetMaterialLighting(uint16_t key, const uint8_t* lit, const float* specularPower);
  HRESULT SetMaterialLightingPower(uint16_t key, uint8_t lit, float specularPower);
  HRESULT GetMaterialReflectivity(uint16_t key, float* percent) const;
  HRESULT SetMaterialReflectivity(uint16_t key, float percent);
  HRESULT GetMaterialPictureVariable(uint16_t key, uint8_t* flag, std::u16string* text) const;
  HRESULT GetMaterialBorderColor(uint16_t key, uint32_t* colour) const;
  HRESULT SetMaterialBorderColor(uint16_t key, uint32_t colour);
  HRESULT GetMaterialIntroEffect(uint16_t key, EffectFlagWords* effect, ValueRange* duration) const;
  HRESULT SetMaterialIntroEffect(uint16_t key, const EffectFlagWords* effect, const ValueRange* duration);
  HRESULT GetMaterialMainEffect(uint16_t key, EffectFlagWords* effect, ValueRange* speed) const;
  HRESULT SetMaterialMainEffect(uint16_t key, const EffectFlagWords* effect, const ValueRange* speed);
  HRESULT GetMaterialOutroEffect(uint16_t key, EffectFlagWords* effect, ValueRange* delay,
                                 ValueRange* duration) const;
  HRESULT SetMaterialOutroEffect(uint16_t key, const EffectFlagWords* effect, const ValueRange* delay,
                                 const ValueRange* duration);
  // ---- end of editing accessors ----------------------------------------------

 private:
  bool HasOverlay() const { return values.overlayAlbumId != kNoOverlayAlbum || ownText_ != nullptr; }
  void ApplyTessellationLevel();

  std::unique_ptr<CdxDataText> ownText_;
};

}  // namespace scene_model
