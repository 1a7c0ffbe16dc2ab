// One frame of a 200-object scene through the runtime's frame path (motion,
// materials, layers, effect parameters, draws): CPU time on the recording
// device, with the heap allocations a frame makes, and whole frames on OpenGL
// at 1280 x 720 beside a loop that draws the same meshes with the same
// matrices straight through the graphics layer.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>
#include <string>

#include "bench/allocation_counter.h"
#include "platform/gfx/gl/context.h"
#include "platform/gfx/recording/recording_device.h"
#include "player/runtime/base/player_state.h"
#include "player/runtime/base/screen_geometry.h"
#include "player/runtime/drawing/device_lifecycle.h"
#include "player/runtime/drawing/runtime_wiring.h"
#include "player/runtime/scene/motion_timeline.h"
#include "player/runtime/scene/object_instance.h"
#include "player/runtime/scene/scene_instance.h"
#include "scene_model/data_file.h"

using namespace player::runtime;
using namespace scene_model;

using bench_alloc::g_allocations;

namespace {

constexpr int kObjects = 200;
const uint32_t kShapes[] = {0x10000000, 0x10001001, 0x11000005, 0x10000605};  // cube, sphere, torus, star

ValueRange Fixed(float v) { return ValueRange::Of(v, v); }

// 200 objects on a grid, in the three layers, lit and unlit, some turning,
// some reflecting; one light.
std::unique_ptr<CdxDataFile> MakeDocument() {
  auto document = std::make_unique<CdxDataFile>();
  auto scene = std::make_unique<CdxDataScene>();
  scene->backgroundColour = 0xFF101828u;
  scene->Reflections().SetMode(CdxDataTextureCube::kModeRainbowRoom);
  for (int i = 0; i < kObjects; ++i) {
    auto object = std::make_unique<CdxDataObject>(kShapes[i % 4]);
    object->values.position = {Fixed(0.05f + 0.9f * float(i % 20) / 19.0f), Fixed(0.05f + 0.9f * float(i / 20) / 9.0f),
                               Fixed(0.0f)};
    object->SetScale(Fixed(0.08f), Fixed(0.08f), Fixed(0.08f));
    object->values.objectFlags = (i % 10 == 0 ? 0x21 : i % 10 == 9 ? 0x2E : 0x28);
    object->SetMaterialColor(kOwnMaterialKey, 0xFF000000u | uint32_t(i * 2654435761u) >> 8);
    const uint8_t lit = i % 3 != 0;
    const float power = i % 3 == 2 ? 30.0f : 0.0f;
    object->SetMaterialLighting(kOwnMaterialKey, &lit, &power);
    if (i % 5 == 1) object->SetMaterialReflectivity(kOwnMaterialKey, 0.4f);
    if (i % 2) {
      const MotionEffectFlags rotate = 0x10000;
      const ValueRange speed = Fixed(0.5f);
      object->SetMainMotion(nullptr, &rotate, nullptr, &speed, nullptr);
    }
    scene->AddObject(std::move(object), false);
  }
  auto light = std::make_unique<CdxDataObject>(kShapes[1]);
  light->values.position = {Fixed(0.2f), Fixed(0.9f), Fixed(-1.0f)};
  light->SetMaterialColor(kOwnMaterialKey, 0xFFFFFFFFu);
  scene->AddLight(std::move(light));
  document->AddFirstScene(std::move(scene));
  return document;
}

// The runtime built on `device` from the document.
struct Runtime {
  std::unique_ptr<CdxDataFile> document = MakeDocument();
  explicit Runtime(platform::gfx::Device* device) {
    Player() = PlayerState{};
    Player().theDocument = document.get();
    WirePlayerRuntime();
    const D3DSURFACE_DESC desc = device->BackBufferDesc();
    RuntimeDeviceCreated(device, desc, {});
    RuntimeDeviceReset(device, desc, {});
  }
  ~Runtime() {
    RuntimeDeviceLost({});
    RuntimeDeviceDestroyed();
    Player().theDocument = nullptr;
  }
  bool Ok() const { return CurrentSceneInstance() && !RuntimeWantsErrorScene(); }
};

void Finish(platform::gfx::Device* device, UINT width, UINT height) {
  // Waits for the GPU (the CPU on llvmpipe) so the figure is the whole frame.
  platform::gfx::ComPtr<platform::gfx::Surface> target, copy;
  device->GetRenderTarget(0, target.ReleaseAndGetAddressOf());
  device->CreateOffscreenPlainSurface(width, height, D3DFMT_X8R8G8B8, D3DPOOL_SYSTEMMEM, copy.ReleaseAndGetAddressOf());
  device->GetRenderTargetData(target.Get(), copy.Get());
}

void BM_FramePathRecording(benchmark::State& state) {
  platform::gfx::Device::Settings settings;
  settings.width = 1280;
  settings.height = 720;
  auto* recording = new platform::gfx::RecordingDevice(settings);
  platform::gfx::ComPtr<platform::gfx::Device> device = platform::gfx::ComPtr<platform::gfx::Device>::Attach(recording);
  Runtime runtime(device.Get());
  if (!runtime.Ok()) {
    state.SkipWithError("the scene did not build");
    return;
  }
  double t = 1.0;
  for (int i = 0; i < 10; ++i) RenderSceneFrame(device.Get(), t += 1.0 / 60);  // buffers reach their size
  const uint64_t before = g_allocations.load();
  for (auto _ : state) {
    recording->ClearCalls();
    RenderSceneFrame(device.Get(), t += 1.0 / 60);
  }
  state.counters["objects"] = double(CurrentSceneInstance()->drawn.size());
  state.counters["allocs/frame"] =
      benchmark::Counter(double(g_allocations.load() - before), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_FramePathRecording)->Unit(benchmark::kMicrosecond);

// A headless OpenGL device at 1280x720 without multisampling; false (with the
// benchmark skipped) when there is none.
bool OpenGlDevice(benchmark::State& state, std::unique_ptr<platform::gfx::GlContext>& context,
                  platform::gfx::Device::Settings& settings, platform::gfx::ComPtr<platform::gfx::Device>& device) {
  std::string error;
  context = platform::gfx::CreateHeadlessContext(&error);
  if (!context) {
    state.SkipWithError(error.c_str());
    return false;
  }
  settings.width = 1280;
  settings.height = 720;
  settings.samples = 0;
  if (FAILED(platform::gfx::CreateGlDevice(settings, device.ReleaseAndGetAddressOf()))) {
    state.SkipWithError("no OpenGL device");
    return false;
  }
  return true;
}

void BM_FramePathOpenGl(benchmark::State& state) {
  std::unique_ptr<platform::gfx::GlContext> context;
  platform::gfx::Device::Settings settings;
  platform::gfx::ComPtr<platform::gfx::Device> device;
  if (!OpenGlDevice(state, context, settings, device)) return;
  {
    Runtime runtime(device.Get());
    if (!runtime.Ok()) {
      state.SkipWithError("the scene did not build");
      return;
    }
    // The first frame compiles the driver's shader variants and uploads the
    // meshes and the reflection cube: untimed, as before the direct loop below,
    // so both figures are steady frames.
    double t = 1.0;
    RenderSceneFrame(device.Get(), t);
    device->Present();
    Finish(device.Get(), settings.width, settings.height);
    for (auto _ : state) {
      RenderSceneFrame(device.Get(), t += 1.0 / 60);
      device->Present();
      Finish(device.Get(), settings.width, settings.height);
    }
    state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
  }
  device.Reset();
}
BENCHMARK(BM_FramePathOpenGl)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

// The same meshes and matrices with each subset's technique and colour, drawn
// straight through the graphics layer as its own draw benchmark does: the floor
// the frame path is measured against.
void BM_SameMeshesOpenGl(benchmark::State& state) {
  std::unique_ptr<platform::gfx::GlContext> context;
  platform::gfx::Device::Settings settings;
  platform::gfx::ComPtr<platform::gfx::Device> device;
  if (!OpenGlDevice(state, context, settings, device)) return;
  {
    Runtime runtime(device.Get());
    if (!runtime.Ok()) {
      state.SkipWithError("the scene did not build");
      return;
    }
    RenderSceneFrame(device.Get(), 1.0);  // places every instance
    platform::gfx::Effect* effect = TheRuntimeDevice().effect.Get();
    const RuntimeDevice& rd = TheRuntimeDevice();
    D3DXMATRIX viewProjection;
    D3DXMatrixMultiply(&viewProjection, &Screen().view, &Screen().projection);
    for (auto _ : state) {
      device->BeginScene();
      device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF101828u, 1.0f, 0);
      for (CdxObjectInstance* instance : CurrentSceneInstance()->drawn) {
        if (!instance->builtMesh) continue;
        D3DXMATRIX world, wvp;
        ComposeWorldMatrix(*instance, &world);
        D3DXMatrixMultiply(&wvp, &world, &viewProjection);
        effect->SetMatrix(rd.handles.world, &world);
        effect->SetMatrix(rd.handles.worldViewProjection, &wvp);
        for (uint32_t i = 0; i < instance->subsetsToDraw; ++i) {
          // Per draw what the graphics layer's draw benchmark sets: technique,
          // colour and texture addressing.
          const CdxMaterialState& material = instance->materialStates[instance->builtMesh->AttributeOf(i)];
          const D3DXVECTOR4 colour(material.colour1Out[0], material.colour1Out[1], material.colour1Out[2],
                                   material.colour1Out[3]);
          effect->SetTechnique(material.technique);
          effect->SetVector(rd.handles.diffuse, &colour);
          device->SetSamplerState(0, D3DSAMP_ADDRESSU, material.addressU);
          effect->CommitChanges();
          UINT passes = 0;
          effect->Begin(&passes, 0);
          effect->BeginPass(0);
          instance->builtMesh->mesh->DrawSubset(instance->builtMesh->AttributeOf(i));
          effect->EndPass();
          effect->End();
        }
      }
      device->EndScene();
      device->Present();
      Finish(device.Get(), settings.width, settings.height);
    }
    state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
  }
  device.Reset();
}
BENCHMARK(BM_SameMeshesOpenGl)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

}  // namespace
