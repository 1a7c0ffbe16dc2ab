#include "tools/render-scene/document_frame.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "player/runtime/drawing/device_lifecycle.h"
#include "player/runtime/base/frame_clock.h"
#include "player/runtime/scene/object_instance.h"
#include "player/runtime/drawing/object_drawing.h"
#include "player/runtime/base/player_state.h"
#include "player/runtime/scene/scene_instance.h"
#include "scene_model/data_file.h"

using namespace player::runtime;
using namespace scene_model;

namespace render_scene {

namespace {

// The player's error scene in short: a title and the code.
void ShowErrorScene(platform::gfx::Device* device) {
  CdxSceneInstance* scene = nullptr;
  CreateSceneInstance(&scene);
  char message[96];
  std::snprintf(message, sizeof message, "The data file %s. (Error = 0x%08X)",
                CurrentSceneInstance() ? "contained errors" : "failed to load", unsigned(LoadErrorSceneCode()));
  std::u16string text;
  for (const char* c = message; *c; ++c) text.push_back(char16_t(*c));
  AddMessageToScenes(text.c_str(), device, u"File Error");
  SelectNextSceneInstance();
}

// What a frame does to the scene's instances without drawing it: motion, album
// steps and the material animation the draw of each shown subset runs.
void AnimateWithoutDrawing(CdxSceneInstance& scene, platform::gfx::Device* device) {
  AnimateSceneFrame(scene, device);
  for (CdxObjectInstance* instance : scene.drawn) {
    if (!instance->builtMesh) continue;
    for (uint32_t i = 0; i < instance->subsetsToDraw && !instance->hiddenNow; ++i) {
      AnimateObjectMaterial(uint16_t(instance->builtMesh->AttributeOf(i)), *instance, device);
    }
  }
}

}  // namespace

HRESULT DrawDocumentFrame(platform::gfx::Device* device, const DocumentFrame& frame, std::string* error) {
  CdxDataFile document;
  PlayerState& player = Player();
  player.galleryFolder.assign(frame.gallery.begin(), frame.gallery.end());
  player.lastLoadResult = document.Load(frame.document.c_str());
  if (FAILED(player.lastLoadResult)) {
    std::fprintf(stderr, "render-scene: %s does not load (error 0x%08X)\n", frame.document.c_str(),
                 unsigned(player.lastLoadResult));
    document.Clear(true);
  }
  player.theDocument = &document;

  DeviceHooks hooks;
  hooks.showErrorScene = &ShowErrorScene;
  const D3DSURFACE_DESC backBuffer = device->BackBufferDesc();
  HRESULT hr = RuntimeDeviceCreated(device, backBuffer, hooks);
  if (SUCCEEDED(hr)) hr = RuntimeDeviceReset(device, backBuffer, hooks);
  if (FAILED(hr)) {
    *error = "the device steps failed (error " + std::to_string(unsigned(hr)) + ")";
    RuntimeDeviceDestroyed();
    player.theDocument = nullptr;
    return hr;
  }
  if (frame.scene > 1 && !RuntimeWantsErrorScene()) {
    if (frame.scene > SceneInstances().size()) {
      *error = "the document has " + std::to_string(SceneInstances().size()) + " scene(s)";
      RuntimeDeviceLost({});
      RuntimeDeviceDestroyed();
      player.theDocument = nullptr;
      return E_INVALIDARG;
    }
    while (CurrentSceneInstance() != SceneInstances()[frame.scene - 1].get()) SelectNextSceneInstance();
    ApplySceneEnvironment(device);
  }

  // Album pictures and story texts step once per cycle that a frame sees, so
  // the scene is animated through its time at ten steps a second first.
  SetFrameClock(0.0f);
  if (CdxSceneInstance* scene = CurrentSceneInstance()) {
    const double steps = std::floor(frame.time * 10.0);
    for (double i = 0; i < steps && i < 1e6; ++i) {
      SetFrameClock(float(i / 10.0));
      AnimateWithoutDrawing(*scene, device);
    }
  }
  hr = RenderSceneFrame(device, frame.time);
  if (SUCCEEDED(hr)) hr = device->Present();
  RuntimeDeviceLost({});
  RuntimeDeviceDestroyed();
  player.theDocument = nullptr;
  if (FAILED(hr)) *error = "the frame could not be drawn";
  return FAILED(hr) ? hr : S_OK;
}

}  // namespace render_scene
