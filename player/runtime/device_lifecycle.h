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

#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "platform/gfx/d3dx_math.h"
#include "platform/gfx/device.h"
#include "platform/gfx/effect.h"
#include "platform/gfx/sprite.h"

struct FontCacheEntry;

// The player's steps among the runtime's. Any of them may be empty.
struct DeviceHooks {
  // At device creation, after the build, when RuntimeWantsErrorScene(): the
  // player's error scene (CreateSceneInstance, AddMessageToScenes with the
  // texts of LoadErrorSceneCode(), SelectNextSceneInstance), and its end time.
  std::function<void(gfx::Device* device)> showErrorScene;
  // At reset, between the sprite's creation and the screen geometry: the
  // display capabilities and the multisample setting.
  std::function<void(gfx::Device* device, const D3DSURFACE_DESC& backBuffer)> recordDisplay;
  // At the end of a reset: movie capture surfaces.
  std::function<void(gfx::Device* device, const D3DSURFACE_DESC& backBuffer)> createCaptureSurfaces;
  // At loss, after the sprite and before the reflection cube: release them.
  std::function<void()> releaseCaptureSurfaces;
};

// The techniques in the order materials pick them by index.
inline constexpr int kTechniqueCount = 24;
extern const std::array<const char*, kTechniqueCount> kTechniqueNames;

// The effect's parameters the frame path sets, fetched once per device
// (null where the effect has no such parameter).
struct EffectHandles {
  D3DXHANDLE world = nullptr, worldViewProjection = nullptr, diffuse = nullptr, diffuse2 = nullptr,
             specular = nullptr, specularPower = nullptr, texture = nullptr, textureOffset = nullptr,
             textureScale = nullptr, lightByView = nullptr, lightDiffuse = nullptr, lightAmbient = nullptr,
             reflection = nullptr, reflectionSize = nullptr, reflectivity = nullptr, effect1 = nullptr;
};

// What lives with the device; one for the player.
struct RuntimeDevice {
  gfx::ComPtr<gfx::EffectPool> effectPool;
  gfx::ComPtr<gfx::Effect> effect;
  gfx::ComPtr<gfx::VertexDeclaration> vertexDeclaration;
  gfx::ComPtr<gfx::Sprite> sprite;
  gfx::ComPtr<gfx::ScreenLine> line;
  // The shared fonts of sizes 1.0 and 2.0; valid until the font cache empties.
  FontCacheEntry* defaultFont = nullptr;
  FontCacheEntry* largeFont = nullptr;
  gfx::ComPtr<IDirect3DCubeTexture9> reflectionTexture;
  // As reported, and the copy whose MaxAnisotropy is at most 4.
  D3DCAPS9 caps{}, usedCaps{};
  // Null where the effect lacks a technique (that is logged and shows the error scene).
  std::array<D3DXHANDLE, kTechniqueCount> techniques{};
  bool allTechniques = false;
  EffectHandles handles;
  // The current scene's clear colour (0xAARRGGBB) and drawing-order flags.
  uint32_t backgroundColour = 0xFF000000u;
  uint32_t drawingOrderFlags = 0;
  // When not empty, device creation compiles the effect from this source
  // instead of resource 116 (tests of a damaged effect).
  std::string effectSource;
  // A technique the effect lacks since the last device creation (E_FAIL), and
  // the result of the last BuildSceneRuntime; S_OK when none.
  HRESULT runtimeFailure = S_OK;
  HRESULT buildResult = S_OK;
};
RuntimeDevice& TheRuntimeDevice();

// Fetches the parameter and technique handles of rd.effect; a missing
// technique is logged and recorded as the runtime's failure (E_FAIL).
void FetchEffectHandles(RuntimeDevice& rd);
// False when the effect lacks the technique `name` (or there is no effect).
bool HasTechnique(const char* name);

// Rebuilds every runtime list from Player().theDocument (none: empty lists).
// The first failing album or scene stops the build and is returned (and logged).
HRESULT BuildSceneRuntime(gfx::Device* device);

// The scene's surroundings of the current scene instance: ambient light,
// background, drawing order (sort keys of every scene instance) and the
// reflection cube on the shared effect. E_FAIL without a current scene
// instance; otherwise S_OK whatever became of the reflection cube.
HRESULT ApplySceneEnvironment(gfx::Device* device);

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
HRESULT RuntimeDeviceCreated(gfx::Device* device, const D3DSURFACE_DESC& backBuffer, const DeviceHooks& hooks);
// Device reset: log, fonts, effect, sprite, display (hook), screen geometry,
// render and sampler states, capture surfaces (hook).
HRESULT RuntimeDeviceReset(gfx::Device* device, const D3DSURFACE_DESC& backBuffer, const DeviceHooks& hooks);
// Device loss: fonts and effect told, sprite released, capture surfaces (hook),
// reflection cube released.
void RuntimeDeviceLost(const DeviceHooks& hooks);
// Device destruction: effect, pool, vertex layout, then every runtime list.
void RuntimeDeviceDestroyed();

// One frame of the current scene instance at `sceneTime` seconds since the
// scene started: animate, clear to the background colour, draw layer by layer.
// Without a current scene instance the frame is cleared to black and S_FALSE
// returned; a failed BeginScene draws nothing.
HRESULT RenderSceneFrame(gfx::Device* device, double sceneTime);
