// One frame of 1,000 meshes of 1,000 triangles, each draw with its own
// technique, matrices, colour, cull mode and texture addressing, as the
// renderer's object loop does.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/gfx/device/effect.h"
#include "platform/gfx/gl/context.h"
#include "platform/gfx/meshes/mesh.h"
#include "platform/gfx/recording/recording_device.h"

namespace {

constexpr int kMeshes = 1000;
constexpr int kGrid = 22;  // 22 x 22 quads = 968 triangles, plus 32 more below

const char* kTechniques[] = {"T_CA",   "T_CD",   "T_CS",   "T_TA",   "T_TD",     "T_TS",     "T_CAGL",   "T_CDGL",
                             "T_CSGL", "T_TAGL", "T_TDGL", "T_TSGL", "T_CAGS",   "T_CDGS",   "T_CSGS",   "T_TAGS",
                             "T_TDGS", "T_TSGS", "T_CS_R", "T_TS_R", "T_CSGL_R", "T_TSGL_R", "T_CSGS_R", "T_TSGS_R"};

// A grid of 1,000 triangles in the unit square (the last 32 repeat the first ones).
platform::gfx::ComPtr<platform::gfx::Mesh> GridMesh(platform::gfx::Device* device) {
  const DWORD vertices = (kGrid + 1) * (kGrid + 1);
  platform::gfx::ComPtr<platform::gfx::Mesh> mesh;
  D3DXCreateMeshFVF(1000, vertices, 0, 0x112, device, mesh.ReleaseAndGetAddressOf());
  float* v = nullptr;
  mesh->LockVertexBuffer(0, reinterpret_cast<void**>(&v));
  for (int y = 0; y <= kGrid; ++y) {
    for (int x = 0; x <= kGrid; ++x) {
      float* p = v + (y * (kGrid + 1) + x) * 8;
      p[0] = float(x) / kGrid;
      p[1] = float(y) / kGrid;
      p[5] = -1.0f;
      p[6] = p[0];
      p[7] = p[1];
    }
  }
  mesh->UnlockVertexBuffer();
  uint16_t* i = nullptr;
  mesh->LockIndexBuffer(0, reinterpret_cast<void**>(&i));
  std::vector<uint16_t> indices;
  for (int y = 0; y < kGrid; ++y) {
    for (int x = 0; x < kGrid; ++x) {
      const uint16_t a = uint16_t(y * (kGrid + 1) + x), b = uint16_t(a + 1), c = uint16_t(a + kGrid + 1), d = uint16_t(c + 1);
      indices.insert(indices.end(), {a, b, d, a, d, c});
    }
  }
  for (size_t k = 0; indices.size() < 3000; ++k) indices.push_back(indices[k]);
  std::copy(indices.begin(), indices.end(), i);
  mesh->UnlockIndexBuffer();
  return mesh;
}

struct Scene {
  platform::gfx::ComPtr<platform::gfx::Device> device;
  platform::gfx::ComPtr<platform::gfx::Effect> effect;
  std::vector<platform::gfx::ComPtr<platform::gfx::Mesh>> meshes;
  std::vector<D3DXHANDLE> techniques;
  D3DXHANDLE world, wvp, colour;
};

bool Build(Scene& s) {
  if (FAILED(platform::gfx::CreateEffectFromResource(s.device.Get(), 116, 0, nullptr, s.effect.ReleaseAndGetAddressOf()))) {
    return false;
  }
  for (const char* t : kTechniques) s.techniques.push_back(s.effect->GetTechniqueByName(t));
  s.world = s.effect->GetParameterByName(nullptr, "g_mWorld");
  s.wvp = s.effect->GetParameterByName(nullptr, "g_mWorldViewProjection");
  s.colour = s.effect->GetParameterByName(nullptr, "g_rgbaOjectDiffuse");
  for (int m = 0; m < kMeshes; ++m) s.meshes.push_back(GridMesh(s.device.Get()));
  return true;
}

void DrawFrame(Scene& s) {
  platform::gfx::Device& d = *s.device;
  d.BeginScene();
  d.Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
  D3DXMATRIX world, scale, projection;
  D3DXMatrixScaling(&scale, 0.1f, 0.1f, 0.1f);  // each mesh about 11 pixels across: draw-bound, not fill-bound
  D3DXMatrixPerspectiveFovLH(&projection, 0.8f, 4.0f / 3.0f, 0.1f, 100.0f);
  for (int m = 0; m < kMeshes; ++m) {
    D3DXMatrixTranslation(&world, float(m % 40) * 0.1f - 2.0f, float(m / 40) * 0.1f - 1.2f, 5.0f);
    world = scale * world;
    const D3DXMATRIX wvp = world * projection;
    const D3DXVECTOR4 colour(float(m % 7) / 7.0f, 0.5f, 0.25f, 1.0f);
    s.effect->SetTechnique(s.techniques[size_t(m) % s.techniques.size()]);
    s.effect->SetMatrix(s.world, &world);
    s.effect->SetMatrix(s.wvp, &wvp);
    s.effect->SetVector(s.colour, &colour);
    d.SetRenderState(D3DRS_CULLMODE, m % 2 ? D3DCULL_CCW : D3DCULL_NONE);
    d.SetSamplerState(0, D3DSAMP_ADDRESSU, m % 3 ? D3DTADDRESS_WRAP : D3DTADDRESS_CLAMP);
    s.effect->CommitChanges();
    UINT passes = 0;
    s.effect->Begin(&passes, 0);
    s.effect->BeginPass(0);
    s.meshes[size_t(m)]->DrawSubset(0);
    s.effect->EndPass();
    s.effect->End();
  }
  d.EndScene();
  d.Present();
}

void BM_DrawRecording(benchmark::State& state) {
  Scene s;
  platform::gfx::Device::Settings settings;
  settings.width = 640;
  settings.height = 480;
  auto* recording = new platform::gfx::RecordingDevice(settings);
  s.device = platform::gfx::ComPtr<platform::gfx::Device>::Attach(recording);
  if (!Build(s)) {
    state.SkipWithError("no effect");
    return;
  }
  for (auto _ : state) {
    recording->ClearCalls();
    DrawFrame(s);
  }
  state.counters["draws"] = kMeshes;
}
BENCHMARK(BM_DrawRecording)->Unit(benchmark::kMillisecond);

void BM_DrawOpenGl(benchmark::State& state) {
  std::string error;
  auto context = platform::gfx::CreateHeadlessContext(&error);
  if (!context) {
    state.SkipWithError(error.c_str());
    return;
  }
  Scene s;
  platform::gfx::Device::Settings settings;
  settings.width = 640;
  settings.height = 480;
  if (FAILED(platform::gfx::CreateGlDevice(settings, s.device.ReleaseAndGetAddressOf())) || !Build(s)) {
    state.SkipWithError("no OpenGL device");
    return;
  }
  for (auto _ : state) {
    DrawFrame(s);
    // Waits for the GPU (the CPU on llvmpipe) so the figure is the whole frame.
    platform::gfx::ComPtr<platform::gfx::Surface> target, copy;
    s.device->GetRenderTarget(0, target.ReleaseAndGetAddressOf());
    s.device->CreateOffscreenPlainSurface(640, 480, D3DFMT_X8R8G8B8, D3DPOOL_SYSTEMMEM, copy.ReleaseAndGetAddressOf());
    s.device->GetRenderTargetData(target.Get(), copy.Get());
  }
  s.meshes.clear();
  s.effect.Reset();
  s.device.Reset();
}
BENCHMARK(BM_DrawOpenGl)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
