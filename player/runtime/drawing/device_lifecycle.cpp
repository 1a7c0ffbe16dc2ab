#include "player/runtime/drawing/device_lifecycle.h"

#include <cstring>
#include <exception>
#include <string>

#include "platform/core/crt_rand.h"
#include "platform/gfx/device/sprite.h"
#include "player/runtime/base/diagnostic_log.h"
#include "player/runtime/base/font_cache.h"
#include "player/runtime/base/frame_clock.h"
#include "player/runtime/base/player_state.h"
#include "player/runtime/base/screen_geometry.h"
#include "player/runtime/base/text_instance.h"
#include "player/runtime/drawing/object_drawing.h"
#include "player/runtime/drawing/runtime_wiring.h"
#include "player/runtime/feeds/story_album.h"
#include "player/runtime/media/download_cache.h"
#include "player/runtime/meshes/built_mesh.h"
#include "player/runtime/scene/object_instance.h"
#include "player/runtime/scene/scene_instance.h"
#include "player/runtime/scene_environment/scene_environment.h"
#include "player/runtime/textures/texture_album.h"
#include "player/runtime/textures/texture_cache.h"
#include "scene_model/data_file.h"

namespace player::runtime {

using namespace scene_model;

namespace {

constexpr uint32_t kEffectResourceId = 116;
constexpr DWORD kMaxUsedAnisotropy = 4;

// A failure inside the build: stops it and carries its code out.
struct BuildFailure {
  HRESULT code;
};

void ReleaseRuntimeLists() {
  ReleaseAllObjectInstances();
  ReleaseAllTextures();
  ReleaseAllTextureAlbums();
  ReleaseAllTextInstances();
  ReleaseAllStoryAlbums();
  ReleaseAllMeshes();
  ReleaseAllFonts();
  ReleaseAllSceneInstances();  // the current scene instance becomes none
  TheRuntimeDevice().defaultFont = TheRuntimeDevice().largeFont = nullptr;
  Services().sharedFont = nullptr;
  ReleaseInstanceMeshes();
}

void LogBackBuffer(const char* step, const D3DSURFACE_DESC& desc) {
  RequestLogHeader();
  WriteLog(S_OK, "%s  %dx%d, FMT=%d, USE=0x%08X, POL=%d, SAT=%d, SAQ=%d", step, desc.Width, desc.Height,
           int(desc.Format), unsigned(desc.Usage), int(desc.Pool), int(desc.MultiSampleType),
           int(desc.MultiSampleQuality));
}

HRESULT BuildRuntimeLists(platform::gfx::Device* device);

// The screen geometry of the back buffer, and its view matrix in the effect.
void PlaceScreen(RuntimeDevice& rd, const D3DSURFACE_DESC& backBuffer) {
  SetScreenGeometry(int32_t(backBuffer.Width), int32_t(backBuffer.Height), backBuffer.Format);
  if (rd.effect) rd.effect->SetMatrix(rd.handles.view, &Screen().view);
}

}  // namespace

HRESULT BuildSceneRuntime(platform::gfx::Device* device) {
  const HRESULT hr = BuildRuntimeLists(device);
  TheRuntimeDevice().buildResult = hr;
  return hr;
}

namespace {

HRESULT BuildRuntimeLists(platform::gfx::Device* device) {
  ReleaseRuntimeLists();
  if (!PlayerRuntimeWired()) WirePlayerRuntime();
  RuntimeDevice& rd = TheRuntimeDevice();
  CreateFontEntry(&rd.defaultFont, device, 1.0f, 400, false, nullptr);
  CreateFontEntry(&rd.largeFont, device, 2.0f, 400, false, nullptr);
  Services().sharedFont = rd.defaultFont;

  CdxDataFile* document = Player().theDocument;
  if (!document) return S_OK;
  // The first frame waits for all of the build's downloads: they share one limit.
  const SceneDownloadTime downloads;
  try {
    for (const auto& [id, album] : document->TextureAlbumMap()) {
      RuntimeTextureAlbum* out = nullptr;
      if (HRESULT hr = CreateTextureAlbum(&out, device, *album); FAILED(hr)) throw BuildFailure{hr};
    }
    for (const auto& [id, album] : document->TextAlbumMap()) {
      StoryAlbum* out = nullptr;
      if (HRESULT hr = CreateStoryAlbum(&out, *album); FAILED(hr)) throw BuildFailure{hr};
    }
    for (const auto& scene : document->SceneList()) {
      CdxSceneInstance* out = nullptr;
      if (HRESULT hr = BuildSceneInstance(&out, device, *scene); FAILED(hr)) throw BuildFailure{hr};
    }
  } catch (const BuildFailure& failure) {
    WriteLog(failure.code, "BuildSceneRuntime failed");
    return failure.code;
  } catch (const std::exception&) {
    WriteLog(E_UNEXPECTED, "BuildSceneRuntime failed");
    return E_UNEXPECTED;
  }
  return S_OK;
}

}  // namespace

bool RuntimeWantsErrorScene() {
  return !CurrentSceneInstance() || FAILED(LoadErrorSceneCode());
}

HRESULT LoadErrorSceneCode() {
  const RuntimeDevice& rd = TheRuntimeDevice();
  if (FAILED(Player().lastLoadResult)) return Player().lastLoadResult;
  if (FAILED(rd.buildResult)) return rd.buildResult;
  return FAILED(rd.runtimeFailure) ? rd.runtimeFailure : S_OK;
}

HRESULT ApplySceneEnvironment(platform::gfx::Device* device) {
  RuntimeDevice& rd = TheRuntimeDevice();
  rd.reflectionTexture.Reset();
  CdxSceneInstance* scene = CurrentSceneInstance();
  if (!scene) {
    rd.backgroundColour = 0xFF000000u;
    rd.drawingOrderFlags = 0;
    return E_FAIL;
  }
  if (!device) return E_POINTER;
  PrepareSceneSortKeys();
  const EmbeddedDataMap* embedded = Player().theDocument ? &Player().theDocument->Embedded() : nullptr;
  SceneEnvironment environment;
  const HRESULT hr = MakeSceneEnvironment(device, scene->scene, embedded, &environment);
  if (FAILED(hr)) return hr;
  rd.backgroundColour = environment.backgroundColour;
  rd.drawingOrderFlags = environment.drawingOrderFlags;
  rd.reflectionTexture = environment.reflection.texture;
  if (rd.effect) SetSceneEnvironmentEffectValues(rd.effect.Get(), rd.handles, environment);
  return S_OK;
}

HRESULT RuntimeDeviceCreated(platform::gfx::Device* device, const D3DSURFACE_DESC& backBuffer, const DeviceHooks& hooks) {
  RuntimeDevice& rd = TheRuntimeDevice();
  rd.runtimeFailure = S_OK;
  LogBackBuffer("CreateDevice", backBuffer);
  if (!device) return E_POINTER;

  rd.caps = {};
  rd.usedCaps = {};
  if (HRESULT hr = device->GetDeviceCaps(&rd.caps); FAILED(hr)) {
    rd.caps = {};
    WriteLog(hr, "FAILED GetDeviceCaps");
  } else {
    rd.usedCaps = rd.caps;
    if (rd.usedCaps.MaxAnisotropy > kMaxUsedAnisotropy) rd.usedCaps.MaxAnisotropy = kMaxUsedAnisotropy;
    WriteLog(S_OK, "caps: MaxAnisotropy = %d\t(using %d)", int(rd.caps.MaxAnisotropy), int(rd.usedCaps.MaxAnisotropy));
  }

  rd.effectPool.Reset();
  rd.effect.Reset();
  if (HRESULT hr = D3DXCreateEffectPool(rd.effectPool.ReleaseAndGetAddressOf()); FAILED(hr)) return hr;
  const HRESULT made =
      rd.effectSource.empty()
          ? D3DXCreateEffectFromResourceW(device, kEffectResourceId, D3DXFX_NOT_CLONEABLE, rd.effectPool.Get(),
                                          rd.effect.ReleaseAndGetAddressOf())
          : platform::gfx::CreateEffect(device, rd.effectSource, D3DXFX_NOT_CLONEABLE, rd.effectPool.Get(),
                              rd.effect.ReleaseAndGetAddressOf());
  if (HRESULT hr = made; FAILED(hr)) {
    WriteLog(hr, "The shared effect could not be made");
    return hr;
  }
  FetchEffectHandles(rd);

  PlaceScreen(rd, backBuffer);

  static const D3DVERTEXELEMENT9 kElements[] = {
      {0, 0, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_POSITION, 0},
      {0, 12, D3DDECLTYPE_D3DCOLOR, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_COLOR, 0},
      {0, 16, D3DDECLTYPE_FLOAT2, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_TEXCOORD, 0},
      D3DDECL_END()};
  rd.vertexDeclaration.Reset();
  if (HRESULT hr = device->CreateVertexDeclaration(kElements, rd.vertexDeclaration.ReleaseAndGetAddressOf());
      FAILED(hr)) {
    return hr;
  }

  platform::CrtSrand(Player().startTickCount);
  BuildSceneRuntime(device);
  SelectNextSceneInstance();

  if (RuntimeWantsErrorScene()) {
    if (hooks.showErrorScene) hooks.showErrorScene(device);
  } else if (CurrentSceneInstance()->drawn.empty()) {
    AddMessageToScenes(nullptr, device, u"Scene is empty");
  }
  ApplySceneEnvironment(device);
  return S_OK;
}

HRESULT RuntimeDeviceReset(platform::gfx::Device* device, const D3DSURFACE_DESC& backBuffer, const DeviceHooks& hooks) {
  RuntimeDevice& rd = TheRuntimeDevice();
  LogBackBuffer("ResetDevice", backBuffer);
  if (!device) return E_POINTER;
  OnResetDeviceAllFonts();
  if (rd.effect) {
    if (HRESULT hr = rd.effect->OnResetDevice(); FAILED(hr)) return hr;
  }
  rd.sprite.Reset();
  rd.line.Reset();
  if (HRESULT hr = D3DXCreateSprite(device, rd.sprite.ReleaseAndGetAddressOf()); FAILED(hr)) return hr;
  if (HRESULT hr = D3DXCreateLine(device, rd.line.ReleaseAndGetAddressOf()); FAILED(hr)) return hr;
  if (hooks.recordDisplay) hooks.recordDisplay(device, backBuffer);
  const float oldW = Screen().W, oldH = Screen().H;
  PlaceScreen(rd, backBuffer);
  // A window of a new size (a host's window grown): text of the new size,
  // and every overlay measured again with it.
  if (FitAllFontsToScreen(device) || Screen().W != oldW || Screen().H != oldH) {
    for (const auto& instance : ObjectInstances()) {
      if (instance->overlayText) MeasureObjectOverlay(*instance);
    }
  }

  device->SetRenderState(D3DRS_ALPHABLENDENABLE, 1);
  device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
  device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
  device->SetRenderState(D3DRS_CULLMODE, D3DCULL_CCW);
  device->SetSamplerState(0, D3DSAMP_MIPFILTER, D3DTEXF_NONE);
  if (rd.usedCaps.MaxAnisotropy == 0) {
    device->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
    device->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
  } else {
    device->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_ANISOTROPIC);
    device->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_ANISOTROPIC);
    device->SetSamplerState(0, D3DSAMP_MAXANISOTROPY, rd.usedCaps.MaxAnisotropy);
  }
  if (hooks.createCaptureSurfaces) hooks.createCaptureSurfaces(device, backBuffer);
  return S_OK;
}

void RuntimeDeviceLost(const DeviceHooks& hooks) {
  RuntimeDevice& rd = TheRuntimeDevice();
  WriteLog(S_OK, "LostDevice");
  OnLostDeviceAllFonts();
  if (rd.effect) rd.effect->OnLostDevice();
  rd.sprite.Reset();
  rd.line.Reset();
  if (hooks.releaseCaptureSurfaces) hooks.releaseCaptureSurfaces();
  rd.reflectionTexture.Reset();
}

void RuntimeDeviceDestroyed() {
  RuntimeDevice& rd = TheRuntimeDevice();
  rd.effect.Reset();
  rd.effectPool.Reset();
  rd.vertexDeclaration.Reset();
  rd.techniques = {};
  ReleaseRuntimeLists();
}

HRESULT RenderSceneFrame(platform::gfx::Device* device, double sceneTime) {
  if (!device) return E_POINTER;
  RuntimeDevice& rd = TheRuntimeDevice();
  CdxSceneInstance* scene = CurrentSceneInstance();
  if (!scene) {
    if (SUCCEEDED(device->BeginScene())) {
      device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000u, 1.0f, 0);
      device->EndScene();
    }
    return S_FALSE;
  }
  SetFrameClock(float(sceneTime));
  device->SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_WRAP);
  device->SetSamplerState(0, D3DSAMP_ADDRESSV, D3DTADDRESS_WRAP);
  device->SetSamplerState(0, D3DSAMP_ADDRESSW, D3DTADDRESS_WRAP);
  device->SetVertexDeclaration(rd.vertexDeclaration.Get());
  AnimateSceneFrame(*scene, device);

  if (FAILED(device->BeginScene())) return S_OK;
  DrawSceneObjects(*scene, device, rd.backgroundColour);
  device->EndScene();
  return S_OK;
}

}  // namespace player::runtime
