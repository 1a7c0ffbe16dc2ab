// Live, drawable copies of scene objects. An object with a quantity gives
// several instances, each with its own randomly drawn placement, scale, spin
// and orientation, its material states and its motion timeline.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/gfx/device/device.h"
#include "platform/gfx/math/d3dx_math.h"
#include "platform/gfx/meshes/mesh.h"
#include "player/runtime/scene/material_state.h"
#include "scene_model/object_record.h"

namespace player::runtime {

struct FontCacheEntry;
class CdxObjectInstance;
class CdxTextInstance;
struct CdxSceneInstance;
struct StoryAlbum;

// What an instance needs of its object's built mesh. The mesh source owns it.
struct InstanceMesh {
  ID3DXMesh* mesh = nullptr;
  uint16_t subsetCount = 0;
  // The size the object's scale is divided by, unless keepsSize.
  std::array<float, 3> size{1.0f, 1.0f, 1.0f};
  bool keepsSize = true;
  // Material subset i is drawn with attribute subsetOrder[i]; empty: the same number.
  std::vector<uint16_t> subsetOrder;

  uint16_t AttributeTableSize() const;
  // MapSubsetToAttribute: the attribute a material subset is drawn with.
  uint32_t AttributeOf(uint32_t subset) const;
};

// The services an instance calls out to; tests and the drawing code fill them.
struct RuntimeServices {
  // The built mesh of an object (the mesh builder); an error fails the build.
  std::function<HRESULT(scene_model::CdxDataObject& object, platform::gfx::Device* device, const InstanceMesh** out)> buildMesh;
  // Overlay layout after the overlay text changed.
  std::function<void(CdxObjectInstance& instance)> measureOverlay;
  // Story albums of the document: by id, and their next text (null when empty).
  std::function<StoryAlbum*(uint8_t id)> findStoryAlbum;
  std::function<CdxTextInstance*(StoryAlbum* album)> nextStoryText;
  std::function<bool(StoryAlbum* album)> storyAlbumHasTimeFields;
  // One more animation of a drawn subset's material as the object leaves the screen.
  std::function<void(uint32_t attribute, CdxObjectInstance& instance, platform::gfx::Device* device)> animateObjectMaterial;
  // The shared font of size 1.0 (made by the runtime build).
  FontCacheEntry* sharedFont = nullptr;
};
RuntimeServices& Services();

enum class MotionPhase : int32_t { NotStarted = 0, Waiting = 1, Intro = 2, Main = 3, Outro = 4, CyclePause = 5 };

// Shared by every instance of one object in one scene instance build.
struct CdxObjectSharedInstanceData {
  int32_t cycle = -1;
  float x = 0.0f, y = 0.0f, z = 0.0f;  // the position of the cycle, for grouped positions
  SharedAlbumState ownAlbum;            // album steps of the object's own material
};

// An object can ask for at most this many instances of itself, whatever its
// quantity and the quality multiplier say.
inline constexpr uint32_t kMaxInstancesPerObject = 10000;

class CdxObjectInstance : public scene_model::CdxDataObject {
 public:
  explicit CdxObjectInstance(const InstanceMesh* mesh);
  ~CdxObjectInstance() override;
  CdxObjectInstance(const CdxObjectInstance&) = delete;
  CdxObjectInstance& operator=(const CdxObjectInstance&) = delete;

  // The object's settings the frame path reads, copied together so that a frame
  // touches few cache lines per instance.
  struct FrameSettings {
    std::array<uint64_t, 3> mainEffects{};
    uint32_t cycleCount = 1;
    uint32_t objectFlags = 0;
    uint8_t scaleBy = 0;
    uint8_t introWithMainEffect = 0, outroWithMainEffect = 0, mainWithOrientation = 0;
  };

  // Read or written every frame.
  FrameSettings frame;
  MotionPhase phase = MotionPhase::NotStarted;
  uint32_t cycleNumber = 0;
  uint8_t hiddenNow = 0;
  uint8_t motionActive = 0;
  uint8_t phaseOrientation = 0;
  uint8_t transparent = 0;
  uint8_t translucentNow = 0;
  uint8_t cullChanged = 0;
  uint16_t materialCount = 0;
  uint16_t subsetsToDraw = 0;
  float introDelay = 0, introDuration = 0, mainDuration = 0, outroDuration = 0, cycleDelay = 0;
  float introEnd = 0, mainEnd = 0, outroEnd = 0, cycleLength = 0;
  float phaseStart = 0, phaseEnd = 0, phaseSpeed = 0;
  float mainSpeed = 0, mainRangeValue = 0, mainRangeCentre = 0, mainRangeHalf = 0;
  std::array<float, 3> position{}, scale{}, spinSpeed{}, orientation{};
  // The orientation orientationMatrix was built from (it changes per cycle only).
  std::array<float, 3> builtOrientation{};
  float aspect = 1.0f;
  std::array<uint64_t, 3> effectWords{};
  D3DXMATRIX placementMatrix, spinMatrix, scaleMatrix;
  std::unique_ptr<CdxMaterialState[]> materialStates;
  const InstanceMesh* builtMesh = nullptr;
  const float* sortKey = nullptr;
  CdxTextInstance* overlayText = nullptr;

  // Changed per cycle or less often.
  D3DXMATRIX orientationMatrix;
  D3DXMATRIX originOffsetMatrix;
  D3DXMATRIX motionOrientationMatrix, motionOrientationInverse;
  std::shared_ptr<CdxObjectSharedInstanceData> sharedInstanceData;

  // Overlay text and its own timeline.
  StoryAlbum* overlayAlbum = nullptr;
  int32_t overlayPhase = 0;
  uint32_t overlayCycle = 0;
  float overlayStart = 0, overlayInEnd = 0, overlayRestEnd = 0, overlayOutEnd = 0, overlayCycleLength = 0;
  uint8_t overlayScrolling = 0;
  float scrollFrom = 0, scrollTo = 0;
  uint32_t overlayScrollMode = 0;
  std::array<float, 2> overlayStartOffset{}, overlayRestOffset{}, overlayEndOffset{}, overlayOffset{};

  std::array<uint32_t, 3> textColours{};
  std::array<float, 8> paddings{};
  std::array<CdxObjectInstance*, 3> linkedInstances{};
  std::array<FontCacheEntry*, 3> fontEntries{};  // title, body, footer
};

using ObjectInstanceList = std::vector<std::unique_ptr<CdxObjectInstance>>;
// Owns every instance, in order of creation.
ObjectInstanceList& ObjectInstances();

// S_OK, S_FALSE when the object is not shown at this time (its dates), or an error.
HRESULT BuildObjectInstance(CdxSceneInstance* scene, CdxObjectInstance** out, platform::gfx::Device* device,
                            const scene_model::CdxDataObject& object, uint8_t lightFlag,
                            const std::shared_ptr<CdxObjectSharedInstanceData>& shared);
void ReleaseAllObjectInstances();
CdxObjectInstance* FindInstanceById(uint32_t id);
void LinkReferencedInstances(CdxObjectInstance& instance);
void SetSortKeySources(std::vector<CdxObjectInstance*>& drawn, uint8_t main, uint8_t background,
                       uint8_t foreground);
HRESULT SortSceneObjects(std::vector<CdxObjectInstance*>* drawn, uint8_t skipUpdate);
void ApplyObjectRenderStates(CdxObjectInstance& instance, platform::gfx::Device* device);
void SetSubsetsDrawn(CdxObjectInstance& instance, uint16_t n);
void ResetInstanceRuntime(CdxObjectInstance& instance);
void BuildScaleMatrix(const CdxObjectInstance& instance, const std::array<float, 3>& scale, D3DXMATRIX* out);

// The per-instance draws, in the order the timeline and the set-up make them.
void DrawInstancePosition(CdxObjectInstance& instance);
void DrawInstanceScale(CdxObjectInstance& instance);
void DrawInstanceAspect(CdxObjectInstance& instance);
void DrawInstanceSpin(CdxObjectInstance& instance);
void DrawInstanceOrientation(CdxObjectInstance& instance);
// Copies the object's per-frame settings into instance.frame.
void RefreshFrameSettings(CdxObjectInstance& instance);
// subsetsToDraw from the object's subsets-drawn value and the mesh's attribute table.
void RefreshSubsetsToDraw(CdxObjectInstance& instance);

}  // namespace player::runtime
