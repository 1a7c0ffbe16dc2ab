// 3D text generation at the finest deviation the renderer asks for
// ("Maximum Quality": 0.5 / 846 em). Goal: "Hello, World" under 20 ms.
#include <benchmark/benchmark.h>

#include "platform/gfx/text/text3d.h"

namespace {

void BM_HelloWorldFinest(benchmark::State& state) {
  platform::LogFont font;
  font.lfHeight = -13;
  font.lfWeight = 400;
  font.SetFaceName(u"Arial");
  for (auto _ : state) {
    ID3DXMesh* mesh = nullptr;
    if (FAILED(D3DXCreateTextW(nullptr, font, u"Hello, World", 0.5f / 846, 0.5f, &mesh))) {
      state.SkipWithError("text mesh failed");
      break;
    }
    benchmark::DoNotOptimize(mesh->GetNumFaces());
    mesh->Release();
  }
}
BENCHMARK(BM_HelloWorldFinest)->Unit(benchmark::kMillisecond);

}  // namespace
