// Builds every named built-in shape at a quality setting, as a document that
// shows the whole catalogue would. Goal: the catalogue at quality 10 in under
// 50 ms. Also many instances of one symbol glyph or one 3D text, each with its
// own fresh copy of the document's record as instances bring them: every one
// after the first must reuse the built mesh (goal: glyphs as fast as texts).
#include <benchmark/benchmark.h>

#include <vector>

#include "platform/gfx/recording/recording_device.h"
#include "player/runtime/base/player_state.h"
#include "player/runtime/meshes/mesh_builder.h"
#include "scene_model/mesh_shapes.h"
#include "scene_model/value_names.h"

using namespace player::runtime;
using namespace scene_model;

namespace {

void BuildCatalogue(benchmark::State& state) {
  auto device = platform::gfx::ComPtr<platform::gfx::RecordingDevice>::Attach(new platform::gfx::RecordingDevice(platform::gfx::Device::Settings{}));
  Player().QualityResolution = static_cast<int>(state.range(0));
  std::vector<CdxDataMesh> records;
  for (const ValueNameEntry* row = value_names::kShapes; row->name; ++row) {
    if (row->word1 >= kShapeText3D) continue;
    records.emplace_back();
    records.back().SetShape(Guid{}, row->word1);
  }
  size_t vertices = 0;
  for (auto _ : state) {
    ReleaseAllMeshes();
    vertices = 0;
    for (CdxDataMesh& record : records) {
      BuiltMesh* mesh = nullptr;
      if (FAILED(BuildMesh(&mesh, device.Get(), record, 0))) state.SkipWithError("a shape failed to build");
      else vertices += mesh->mesh->GetNumVertices();
    }
  }
  ReleaseAllMeshes();
  state.counters["shapes"] = double(records.size());
  state.counters["vertices"] = double(vertices);
  state.counters["meshes/s"] =
      benchmark::Counter(double(records.size()), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BuildCatalogue)->Arg(0)->Arg(5)->Arg(10)->Unit(benchmark::kMillisecond);

// range(0): 0 a symbol glyph, 1 a 3D text; range(1): the number of instances.
void BuildManyInstances(benchmark::State& state) {
  auto device = platform::gfx::ComPtr<platform::gfx::RecordingDevice>::Attach(new platform::gfx::RecordingDevice(platform::gfx::Device::Settings{}));
  Player().QualityResolution = 5;
  CdxDataMesh document;
  if (state.range(0) == 0) {
    document.SetShape(Guid{}, 0xF1000122);
  } else {
    document.SetShape(Guid{}, kShapeText3D);
    const std::u16string text = u"A";
    document.SetText(&text);
  }
  const int64_t instances = state.range(1);
  size_t built = 0;
  for (auto _ : state) {
    ReleaseAllMeshes();
    for (int64_t i = 0; i < instances; ++i) {
      CdxDataMesh copy = document;
      BuiltMesh* mesh = nullptr;
      if (FAILED(BuildMesh(&mesh, device.Get(), copy, 0))) state.SkipWithError("the mesh failed to build");
    }
    built = BuiltMeshes().size();
  }
  ReleaseAllMeshes();
  state.counters["meshes built"] = double(built);
}
BENCHMARK(BuildManyInstances)->Args({0, 5000})->Args({1, 5000})->Unit(benchmark::kMillisecond);

}  // namespace
