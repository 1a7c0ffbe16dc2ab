// The runtime's side of the device and frame callbacks: what lives with the
// device (the shared effect and its handles, the sprite, the vertex layout,
// the reflection cube, the capabilities), the rebuild of every runtime list
// from the loaded document, and the frame path.
//
// The player application calls these from its framework callbacks, one call per
// callback; its own duties that sit between runtime steps come in through
// DeviceHooks, which the runtime calls at their place:
//
//   created:   RuntimeDeviceCreated(device, backBuffer, hooks)  -> return its result
//   reset:     RuntimeDeviceReset(device, backBuffer, hooks)    -> return its result
//   lost:      RuntimeDeviceLost(hooks)
//   destroyed: RuntimeDeviceDestroyed()
//   frame:     after a playlist step: BuildSceneRuntime, SelectNextSceneInstance,
//              ApplySceneEnvironment (or, when the load failed, the error scene
//              and ApplySceneEnvironment), SetFrameClock(0); then every frame
//              RenderSceneFrame(device, sceneTime - sceneStartTime).
//
// The effect comes from resource 116 of the calling program: the program embeds
// resources/player (prismadel_embed_resources).
#pragma once

#include <functional>

#include "platform/gfx/device/device.h"
#include "player/runtime/drawing/runtime_device.h"

namespace player::runtime {

// The player's steps among the runtime's. Any of them may be empty.
struct DeviceHooks {
  // At device creation, after the build, when RuntimeWantsErrorScene(): the
  // player's error scene (CreateSceneInstance, AddMessageToScenes with the
  // texts of LoadErrorSceneCode(), SelectNextSceneInstance), and its end time.
  std::function<void(platform::gfx::Device* device)> showErrorScene;
  // At reset, between the sprite's creation and the screen geometry: the
  // display capabilities and the multisample setting.
  std::function<void(platform::gfx::Device* device, const D3DSURFACE_DESC& backBuffer)> recordDisplay;
  // At the end of a reset: movie capture surfaces.
  std::function<void(platform::gfx::Device* device, const D3DSURFACE_DESC& backBuffer)> createCaptureSurfaces;
  // At loss, after the sprite and before the reflection cube: release them.
  std::function<void()> releaseCaptureSurfaces;
};

// Rebuilds every runtime list from Player().theDocument (none: empty lists).
// The first failing album or scene stops the build and is returned (and logged).
HRESULT BuildSceneRuntime(platform::gfx::Device* device);

// The scene's surroundings of the current scene instance: ambient light,
// background, drawing order (sort keys of every scene instance) and the
// reflection cube on the shared effect. E_FAIL without a current scene
// instance; otherwise S_OK whatever became of the reflection cube.
HRESULT ApplySceneEnvironment(platform::gfx::Device* device);

// True after a build (RuntimeDeviceCreated's, or a playlist step's
// BuildSceneRuntime and SelectNextSceneInstance) when the player's error scene
// is due: no current scene instance, a failed last load, a failed build or a
// missing technique.
bool RuntimeWantsErrorScene();
// The code the error scene names: the last load's failure, else the build's,
// else the missing technique's (E_FAIL), else S_OK.
HRESULT LoadErrorSceneCode();

// Device creation: log, capabilities, effect and handles, screen geometry,
// vertex layout, re-seed, build, scene selection, the error scene (hook) or the
// "Scene is empty" message, the environment. Returns a failure only for the
// effect pool, effect or vertex layout; every later failure is logged, shows
// the error scene and gives S_OK.
HRESULT RuntimeDeviceCreated(platform::gfx::Device* device, const D3DSURFACE_DESC& backBuffer, const DeviceHooks& hooks);
// Device reset: log, fonts, effect, sprite, display (hook), screen geometry,
// render and sampler states, capture surfaces (hook).
HRESULT RuntimeDeviceReset(platform::gfx::Device* device, const D3DSURFACE_DESC& backBuffer, const DeviceHooks& hooks);
// Device loss: fonts and effect told, sprite released, capture surfaces (hook),
// reflection cube released.
void RuntimeDeviceLost(const DeviceHooks& hooks);
// Device destruction: effect, pool, vertex layout, then every runtime list.
void RuntimeDeviceDestroyed();

// One frame of the current scene instance at `sceneTime` seconds since the
// scene started: animate, clear to the background colour, draw layer by layer.
// Without a current scene instance the frame is cleared to black and S_FALSE
// returned; a failed BeginScene draws nothing.
HRESULT RenderSceneFrame(platform::gfx::Device* device, double sceneTime);

}  // namespace player::runtime
