#include "player/orvanta/scene_bridge.h"

#include "player/runtime/built_mesh.h"
#include "player/runtime/font_cache.h"
#include "player/runtime/object_instance.h"
#include "player/runtime/scene_environment.h"
#include "player/runtime/scene_instance.h"
#include "player/runtime/screen_geometry.h"
#include "player/runtime/story_album.h"
#include "player/runtime/text_instance.h"
#include "player/runtime/texture_album.h"
#include "player/runtime/texture_cache.h"
#include "scene_model/data_file.h"

namespace orvanta {

namespace {

constexpr uint32_t kSharedEffectResource = 116;

struct DeviceObjects {
  gfx::ComPtr<gfx::EffectPool> pool;
  gfx::ComPtr<gfx::Effect> effect;
  gfx::ComPtr<gfx::VertexDeclaration> declaration;
  SceneEnvironment environment;
  const CdxDataFile* document = nullptr;
};

DeviceObjects& Objects() {
  static DeviceObjects objects;
  return objects;
}

}  // namespace

HRESULT SceneDeviceCreated(gfx::Device* device, const D3DSURFACE_DESC& backBuffer) {
  DeviceObjects& o = Objects();
  HRESULT hr = gfx::CreateEffectPool(o.pool.ReleaseAndGetAddressOf());
  if (FAILED(hr)) return hr;
  hr = gfx::CreateEffectFromResource(device, kSharedEffectResource, 0x800, o.pool.Get(),
                                     o.effect.ReleaseAndGetAddressOf());
  if (FAILED(hr)) return hr;
  SetScreenGeometry(int32_t(backBuffer.Width), int32_t(backBuffer.Height), backBuffer.Format, o.effect.Get());
  // Position, packed colour, one pair of texture coordinates.
  const D3DVERTEXELEMENT9 elements[] = {
      {0, 0, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_POSITION, 0},
      {0, 12, D3DDECLTYPE_D3DCOLOR, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_COLOR, 0},
      {0, 16, D3DDECLTYPE_FLOAT2, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_TEXCOORD, 0},
      D3DDECL_END(),
  };
  return device->CreateVertexDeclaration(elements, o.declaration.ReleaseAndGetAddressOf());
}

HRESULT SceneDeviceReset(gfx::Device*, const D3DSURFACE_DESC& backBuffer) {
  OnResetDeviceAllFonts();
  DeviceObjects& o = Objects();
  if (o.effect) {
    const HRESULT hr = o.effect->OnResetDevice();
    if (FAILED(hr)) return hr;
  }
  SetScreenGeometry(int32_t(backBuffer.Width), int32_t(backBuffer.Height), backBuffer.Format, o.effect.Get());
  return S_OK;
}

void SceneDeviceLost() {
  OnLostDeviceAllFonts();
  if (Objects().effect) Objects().effect->OnLostDevice();
  Objects().environment.reflection = {};
}

void SceneDeviceDestroyed() {
  DeviceObjects& o = Objects();
  o.environment = {};
  o.effect = nullptr;
  o.pool = nullptr;
  o.declaration = nullptr;
  ReleaseAllObjectInstances();
  ReleaseAllTextInstances();
  ReleaseAllTextures();
  ReleaseAllTextureAlbums();
  ReleaseAllStoryAlbums();
  ReleaseAllMeshes();
  ReleaseAllFonts();
  ReleaseAllSceneInstances();
}

HRESULT BuildSceneRuntime(gfx::Device* device, CdxDataFile& document) {
  Objects().document = &document;
  HRESULT result = S_OK;
  for (const auto& scene : document.SceneList()) {
    if (!scene) continue;
    const HRESULT hr = BuildSceneInstance(nullptr, device, *scene);
    if (FAILED(hr) && SUCCEEDED(result)) result = hr;
  }
  PrepareSceneSortKeys();
  return result;
}

void ApplySceneEnvironment(gfx::Device* device) {
  DeviceObjects& o = Objects();
  CdxSceneInstance* scene = CurrentSceneInstance();
  if (!scene) return;
  const EmbeddedDataMap* embedded = o.document ? &o.document->Embedded() : nullptr;
  if (SUCCEEDED(MakeSceneEnvironment(device, scene->scene, embedded, &o.environment)) && o.effect) {
    SetSceneEnvironmentEffectValues(o.effect.Get(), o.environment);
  }
}

gfx::Effect* SharedEffect() { return Objects().effect.Get(); }
gfx::VertexDeclaration* VertexDeclaration() { return Objects().declaration.Get(); }
uint32_t BackgroundColour() { return Objects().environment.backgroundColour; }
uint32_t DrawingOrderFlags() { return Objects().environment.drawingOrderFlags; }

bool DrawObjectAndOverlay(CdxObjectInstance&, gfx::Device*) { return false; }

}  // namespace orvanta
