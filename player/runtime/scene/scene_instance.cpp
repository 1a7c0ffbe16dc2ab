/*
 * Builds and keeps the scene instances: live copies of a document scene, each holding lists of
 * pointers to its drawn, referenced and light object instances. BuildSceneInstance builds lights
 * first, then each object as many times as its quantity and the quality multiplier ask, and links
 * references only after every object exists. A cursor steps round-robin through the list to pick
 * the current scene instance. The file also adds message text to every scene instance and prepares
 * sort keys.
 */
#include "player/runtime/scene/scene_instance.h"

#include <algorithm>

#include "platform/core/clock.h"
#include "platform/core/text.h"
#include "player/runtime/base/diagnostic_log.h"
#include "player/runtime/scene/object_instance.h"
#include "player/runtime/base/player_state.h"

namespace player::runtime {

using namespace scene_model;

namespace {

// A list may hold at most this many entries ("list<T> too long" beyond).
constexpr size_t kMaxListEntries = 0x3FFFFFFE;

// The cursor and the current instance are shared by SelectNextSceneInstance and
// ReleaseAllSceneInstances.
size_t& Cursor() {
  static size_t cursor = 0;
  return cursor;
}

CdxSceneInstance*& Current() {
  static CdxSceneInstance* current = nullptr;
  return current;
}

HRESULT Append(std::vector<CdxObjectInstance*>& list, CdxObjectInstance* instance) {
  if (list.size() >= kMaxListEntries) return E_OUTOFMEMORY;
  list.push_back(instance);
  return S_OK;
}

// Both ends are set to v, so every draw from the range gives exactly v.
void SetRange(ValueRange& r, float v) { r = ValueRange::Of(v, v); }

// A centred line of 3D text that steps through the rainbow and rocks gently.
std::unique_ptr<CdxDataObject> MessageObject(const char16_t* text, float size, float y) {
  const std::u16string line = text ? std::u16string(text) : std::u16string();
  auto object = std::make_unique<CdxDataObject>(&line);
  // The tiny z scale keeps the text nearly flat; it is centred at x 0.5 and at the given height.
  object->mesh.shapeScale = {size, size, 0.00001f};
  ObjectValues& v = object->values;
  SetRange(v.position[0], 0.5f);
  SetRange(v.position[1], y);
  SetRange(v.position[2], -0.35f);
  MaterialFields& f = object->ownMaterial.EditFields();
  f.mainEffect = {6, 0};
  f.mainRange = ValueRange::Of(0.5f, 0.5f);
  v.mainEffects = {0x0000000100000000ull, 0, 0};
  SetRange(v.mainSpeed, 4.0f);
  SetRange(v.mainRange, 0.15f);
  return object;
}

}  // namespace

std::vector<std::unique_ptr<CdxSceneInstance>>& SceneInstances() {
  static std::vector<std::unique_ptr<CdxSceneInstance>> list;
  return list;
}

CdxSceneInstance* CurrentSceneInstance() { return Current(); }

uint32_t InstanceCountOf(const CdxDataObject& object, int qualityMultiplier) {
  const int multiplier = std::clamp(qualityMultiplier, 0, kMaxQuality);
  // For example, quantityStep 3 with multiplier 2 and baseQuantity 1 gives 7 instances. The result
  // never exceeds kMaxInstancesPerObject.
  const uint32_t count = uint32_t(object.values.quantityStep) * uint32_t(multiplier) + object.values.baseQuantity;
  return std::min(count, kMaxInstancesPerObject);
}

HRESULT CreateSceneInstance(CdxSceneInstance** out) {
  if (out) *out = nullptr;
  return HrGuard([&] {
    auto instance = std::make_unique<CdxSceneInstance>();
    // This creation time is the "now" that BuildObjectInstance judges every appear and disappear
    // date against.
    instance->created = platform::Time64();
    SceneInstances().push_back(std::move(instance));
    if (out) *out = SceneInstances().back().get();
  }, E_UNEXPECTED);
}

HRESULT BuildSceneInstance(CdxSceneInstance** out, platform::gfx::Device* device, const CdxDataScene& scene) {
  CdxSceneInstance* built = nullptr;
  if (out) *out = nullptr;
  HRESULT hr = CreateSceneInstance(&built);
  if (FAILED(hr)) return hr;
  // out is set before the build, so a caller keeps the partly built scene instance even on
  // failure.
  if (out) *out = built;
  // Whatever ends the build early (a light that cannot be built above all)
  // gives E_UNEXPECTED; what was built stays.
  const HRESULT result = HrGuard([&]() -> HRESULT {
    // No map of its own: the copy keeps naming the document's embedded entries,
    // so an embedded reflection picture is still found.
    built->scene.CopyFrom(scene, nullptr);
    for (const auto& light : scene.LightList()) {
      if (light->values.objectFlags & kObjectFlagHidden) continue;
      CdxObjectInstance* instance = nullptr;
      ThrowIfFailed(BuildObjectInstance(built, &instance, device, *light, 1, nullptr));
    }
    for (const auto& object : scene.ObjectList()) {
      // A hidden object is skipped only when it has no childId; referenced objects are built even
      // when hidden and go to the referenced list.
      if (object->values.childId == 0 && (object->values.objectFlags & kObjectFlagHidden)) continue;
      const uint32_t count = InstanceCountOf(*object, Player().QualityMultiplier);
      if (count == kMaxInstancesPerObject && Player().logOn) {
        WriteLog(S_FALSE, "Object \"%s\": at most %u instances are built",
                 platform::Utf16ToUtf8(object->name), kMaxInstancesPerObject);
      }
      if (count == 0) continue;
      // One shared block per object lets all of that object's instances share grouped positions.
      std::shared_ptr<CdxObjectSharedInstanceData> shared;
      try {
        shared = std::make_shared<CdxObjectSharedInstanceData>();
      } catch (const std::bad_alloc&) {
        // Built without shared data: grouped positions are then drawn per instance.
      }
      for (uint32_t i = 0; i < count; ++i) {
        CdxObjectInstance* instance = nullptr;
        // Results are not checked here: an instance outside its dates (S_FALSE) adds nothing, and
        // the loop goes on.
        BuildObjectInstance(built, &instance, device, *object, 0, shared);
      }
    }
    // Linking runs after every object is built, so a reference to a later object still resolves;
    // only drawn instances are linked.
    for (CdxObjectInstance* instance : built->drawn) LinkReferencedInstances(*instance);
    return S_OK;
  });
  return FAILED(result) ? E_UNEXPECTED : result;
}

uint32_t SelectNextSceneInstance() {
  auto& list = SceneInstances();
  if (list.empty()) return ERROR_NO_DATA;
  // The cursor wraps to the start, and it points past the selected instance for the next call.
  if (Cursor() >= list.size()) Cursor() = 0;
  Current() = list[Cursor()].get();
  ++Cursor();
  return 0;
}

void ReleaseAllSceneInstances() {
  SceneInstances().clear();
  Cursor() = 0;
  Current() = nullptr;
}

HRESULT AddInstanceToScene(CdxSceneInstance* scene, CdxObjectInstance* instance, bool referenced) {
  if (!instance || !scene) return E_POINTER;
  return HrGuard([&] { return Append(referenced ? scene->referenced : scene->drawn, instance); });
}

HRESULT AddLightToScene(CdxSceneInstance* scene, CdxObjectInstance* instance) {
  if (!instance || !scene) return E_POINTER;
  // A light is set to one subset, which becomes all subsets when its mesh has no more than one.
  SetSubsetsDrawn(*instance, 1);
  return HrGuard([&] { return Append(scene->lights, instance); });
}

HRESULT AddMessageToScenes(const char16_t* message, platform::gfx::Device* device, const char16_t* title) {
  if (!device) return E_POINTER;
  return HrGuard([&] {
    // With a message, the title moves up to 0.53 and the smaller message sits below it at 0.47.
    const bool hasMessage = message && message[0] != 0;
    std::unique_ptr<CdxDataObject> objects[2] = {MessageObject(title, 0.5f, hasMessage ? 0.53f : 0.5f),
                                                 hasMessage ? MessageObject(message, 0.15f, 0.47f) : nullptr};
    for (const auto& scene : SceneInstances()) {
      for (const auto& object : objects) {
        if (!object) continue;
        CdxObjectInstance* instance = nullptr;
        // BuildObjectInstance copies each object, so the temporary message objects can go when the
        // guard ends.
        BuildObjectInstance(scene.get(), &instance, device, *object, 0, nullptr);
      }
    }
  }, E_UNEXPECTED);
}

void PrepareSceneSortKeys() {
  for (const auto& scene : SceneInstances()) {
    // Sorting here leaves translucency unchanged. Bits 0, 1 and 2 of the scene's drawing-order
    // flags then choose depth keys for the main, background and foreground layers.
    SortSceneObjects(&scene->drawn, 1);
    const uint32_t flags = scene->scene.drawingOrderFlags;
    SetSortKeySources(scene->drawn, flags & 1, (flags >> 1) & 1, (flags >> 2) & 1);
  }
}

}  // namespace player::runtime
