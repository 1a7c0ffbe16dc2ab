// Whole frames of a picture-textured sphere on OpenGL (llvmpipe) at the window
// sizes around the preview's 720 x 540 and at each sample count: a size or a
// count must cost about what its neighbours do (no slow path of the driver
// taken at one size only).
#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <sys/resource.h>

#include <filesystem>
#include <memory>
#include <string>

#include "platform/core/text.h"
#include "platform/gfx/gl/context.h"
#include "player/runtime/base/player_state.h"
#include "player/runtime/drawing/device_lifecycle.h"
#include "player/runtime/drawing/runtime_wiring.h"
#include "player/runtime/scene/scene_instance.h"
#include "scene_model/data_file.h"

using namespace player::runtime;
using namespace scene_model;

namespace {

constexpr uint32_t kSphere = 0x10001001;
constexpr uint16_t kFileSource = 2;

ValueRange Fixed(float v) { return ValueRange::Of(v, v); }

// Processor time of every thread of the process (the rasteriser's among them), in seconds.
double ProcessSeconds() {
  rusage use{};
  getrusage(RUSAGE_SELF, &use);
  return double(use.ru_utime.tv_sec + use.ru_stime.tv_sec) + 1e-6 * double(use.ru_utime.tv_usec + use.ru_stime.tv_usec);
}

// A folder of its own with a 512 x 512 picture of fine stripes and a gradient,
// detail every filter has work on; removed at exit.
struct PictureFolder {
  std::string folder, picture;
  PictureFolder() {
    char tmpl[] = "/tmp/sphere-bench-XXXXXX";
    if (!mkdtemp(tmpl)) return;
    folder = tmpl;
    picture = folder + "/picture.png";
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 512, 512, 32, SDL_PIXELFORMAT_ARGB8888);
    for (int y = 0; y < 512; ++y) {
      auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(s->pixels) + y * s->pitch);
      for (int x = 0; x < 512; ++x) {
        const uint32_t stripe = ((x / 4 + y / 4) % 2) ? 0xFF : 0x40;
        row[x] = 0xFF000000u | stripe << 16 | uint32_t(x / 2) << 8 | uint32_t(y / 2);
      }
    }
    if (IMG_SavePNG(s, picture.c_str()) != 0) picture.clear();
    SDL_FreeSurface(s);
    setenv("XDG_CACHE_HOME", folder.c_str(), 1);
  }
  ~PictureFolder() {
    if (!folder.empty()) std::filesystem::remove_all(folder);
  }
};

// One lit sphere filling most of the screen, showing the picture, turning.
std::unique_ptr<CdxDataFile> MakeDocument(const std::string& picture) {
  auto document = std::make_unique<CdxDataFile>();
  auto scene = std::make_unique<CdxDataScene>();
  scene->backgroundColour = 0xFF101828u;
  auto sphere = std::make_unique<CdxDataObject>(kSphere);
  sphere->values.position = {Fixed(0.5f), Fixed(0.5f), Fixed(0.0f)};
  sphere->SetScale(Fixed(0.8f), Fixed(0.8f), Fixed(0.8f));
  sphere->SetMaterialColor(kOwnMaterialKey, 0xFFFFFFFFu);
  const uint8_t lit = 1;
  const float power = 30.0f;
  sphere->SetMaterialLighting(kOwnMaterialKey, &lit, &power);
  const std::u16string path = platform::Utf8ToUtf16(picture);
  sphere->SetMaterialPicture(kOwnMaterialKey, &path, kFileSource);
  const MotionEffectFlags rotate = 0x10000;
  const ValueRange speed = Fixed(0.5f);
  sphere->SetMainMotion(nullptr, &rotate, nullptr, &speed, nullptr);
  scene->AddObject(std::move(sphere), false);
  auto light = std::make_unique<CdxDataObject>(kSphere);
  light->values.position = {Fixed(0.2f), Fixed(0.9f), Fixed(-1.0f)};
  light->SetMaterialColor(kOwnMaterialKey, 0xFFFFFFFFu);
  scene->AddLight(std::move(light));
  document->AddFirstScene(std::move(scene));
  return document;
}

void BM_TexturedSphere(benchmark::State& state) {
  static PictureFolder pictures;
  if (pictures.picture.empty()) {
    state.SkipWithError("the picture could not be written");
    return;
  }
  std::string error;
  auto context = platform::gfx::CreateHeadlessContext(&error);
  if (!context) {
    state.SkipWithError(error.c_str());
    return;
  }
  platform::gfx::Device::Settings settings;
  settings.width = UINT(state.range(0));
  settings.height = UINT(state.range(1));
  settings.samples = UINT(state.range(2));
  platform::gfx::ComPtr<platform::gfx::Device> device;
  if (FAILED(platform::gfx::CreateGlDevice(settings, device.ReleaseAndGetAddressOf()))) {
    state.SkipWithError("no OpenGL device");
    return;
  }
  {
    auto document = MakeDocument(pictures.picture);
    Player() = PlayerState{};
    TheRuntimeDevice() = RuntimeDevice{};
    Player().theDocument = document.get();
    WirePlayerRuntime();
    const D3DSURFACE_DESC desc = device->BackBufferDesc();
    RuntimeDeviceCreated(device.Get(), desc, {});
    RuntimeDeviceReset(device.Get(), desc, {});
    if (!CurrentSceneInstance() || RuntimeWantsErrorScene()) {
      state.SkipWithError("the scene did not build");
    } else {
      // The first frame compiles the driver's shader variants and uploads the
      // mesh and the picture: untimed.
      double t = 1.0;
      auto frame = [&] {
        RenderSceneFrame(device.Get(), t += 1.0 / 30);
        device->Present();
        // Waits for the CPU rasteriser, so the figure is the whole frame.
        platform::gfx::ComPtr<platform::gfx::Surface> target, copy;
        device->GetRenderTarget(0, target.ReleaseAndGetAddressOf());
        device->CreateOffscreenPlainSurface(settings.width, settings.height, D3DFMT_X8R8G8B8, D3DPOOL_SYSTEMMEM,
                                            copy.ReleaseAndGetAddressOf());
        device->GetRenderTargetData(target.Get(), copy.Get());
      };
      frame();
      const double before = ProcessSeconds();
      for (auto _ : state) frame();
      state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
      // The work a frame costs, all threads together: steadier than the wall
      // clock on a busy machine.
      state.counters["cpu_ms"] =
          benchmark::Counter(1000.0 * (ProcessSeconds() - before), benchmark::Counter::kAvgIterations);
    }
    RuntimeDeviceLost({});
    RuntimeDeviceDestroyed();
    TheRuntimeDevice() = RuntimeDevice{};
    Player().theDocument = nullptr;
  }
  device.Reset();
}

void Sizes(benchmark::internal::Benchmark* b) {
  const int sizes[][2] = {{640, 480}, {680, 510}, {720, 540}, {760, 570}, {800, 600}};
  for (int samples : {0, 2, 4}) {
    for (const auto& s : sizes) b->Args({s[0], s[1], samples});
  }
}
BENCHMARK(BM_TexturedSphere)->Apply(Sizes)->ArgNames({"w", "h", "samples"})->Unit(benchmark::kMillisecond)
    ->UseRealTime()->MinTime(1.0);

}  // namespace
