// What lives with the device and the frame path draws with: the shared effect
// and its handles, the sprite, the vertex layout, the reflection cube and the
// capabilities. The device steps (device_lifecycle) fill it; drawing reads it.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "platform/gfx/device/device.h"
#include "platform/gfx/device/effect.h"
#include "platform/gfx/device/sprite.h"
#include "platform/gfx/math/d3dx_math.h"
#include "player/runtime/base/effect_handles.h"

namespace player::runtime {

struct FontCacheEntry;

// The techniques in the order materials pick them by index.
inline constexpr int kTechniqueCount = 24;
extern const std::array<const char*, kTechniqueCount> kTechniqueNames;

// What lives with the device; one for the player.
struct RuntimeDevice {
  platform::gfx::ComPtr<platform::gfx::EffectPool> effectPool;
  platform::gfx::ComPtr<platform::gfx::Effect> effect;
  platform::gfx::ComPtr<platform::gfx::VertexDeclaration> vertexDeclaration;
  platform::gfx::ComPtr<platform::gfx::Sprite> sprite;
  platform::gfx::ComPtr<platform::gfx::ScreenLine> line;
  // The shared fonts of sizes 1.0 and 2.0; valid until the font cache empties.
  FontCacheEntry* defaultFont = nullptr;
  FontCacheEntry* largeFont = nullptr;
  platform::gfx::ComPtr<IDirect3DCubeTexture9> reflectionTexture;
  // As reported, and the copy whose MaxAnisotropy is at most 4.
  D3DCAPS9 caps{}, usedCaps{};
  // Null where the effect lacks a technique (that is logged and shows the error scene).
  std::array<D3DXHANDLE, kTechniqueCount> techniques{};
  bool allTechniques = false;
  // The effect's parameters, fetched once per device; everything the runtime
  // sets into the effect goes through these.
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

}  // namespace player::runtime
