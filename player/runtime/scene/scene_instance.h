// Live scenes: a private copy of each scene of the loaded document with the
// instances the frame path animates (referenced, drawn) and its lights; a
// round-robin list of them, one current.
#pragma once

#include <cstdint>
#include <ctime>
#include <memory>
#include <vector>

#include "platform/gfx/device/device.h"
#include "scene_model/scene_record.h"

namespace player::runtime {

class CdxObjectInstance;

struct CdxSceneInstance {
  scene_model::CdxDataScene scene;
  int64_t created = 0;  // seconds since 1970; object dates are judged against it
  std::vector<CdxObjectInstance*> drawn;
  std::vector<CdxObjectInstance*> referenced;
  std::vector<CdxObjectInstance*> lights;
};

// Owns the scene instances, in creation order.
std::vector<std::unique_ptr<CdxSceneInstance>>& SceneInstances();
// The scene instance now playing, or null.
CdxSceneInstance* CurrentSceneInstance();

HRESULT CreateSceneInstance(CdxSceneInstance** out);
HRESULT BuildSceneInstance(CdxSceneInstance** out, platform::gfx::Device* device, const scene_model::CdxDataScene& scene);
// 0, or 232 when there is no scene instance.
uint32_t SelectNextSceneInstance();
void ReleaseAllSceneInstances();
HRESULT AddInstanceToScene(CdxSceneInstance* scene, CdxObjectInstance* instance, bool referenced);
HRESULT AddLightToScene(CdxSceneInstance* scene, CdxObjectInstance* instance);
// Title (and message, when it has text) as animated 3D text in every scene instance.
HRESULT AddMessageToScenes(const char16_t* message, platform::gfx::Device* device, const char16_t* title);
void PrepareSceneSortKeys();

// The number of instances an object asks for: quantity step x quality
// multiplier + base quantity, at most kMaxInstancesPerObject.
uint32_t InstanceCountOf(const scene_model::CdxDataObject& object, int qualityMultiplier);

}  // namespace player::runtime
