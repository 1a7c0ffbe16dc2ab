// Builds every named built-in shape at a quality setting, as a document that
// shows the whole catalogue would. Goal: the catalogue at quality 10 in under
// 50 ms.
#include <benchmark/benchmark.h>

#include <vector>

#include "platform/gfx/recording_device.h"
#include "player/runtime/mesh_builder.h"
#include "player/runtime/player_state.h"
#include "scene_model/mesh_shapes.h"
#include "scene_model/value_names.h"

namespace {

void BuildCatalogue(benchmark::State& state) {
  auto device = gfx::ComPtr<gfx::RecordingDevice>::Attach(new gfx::RecordingDevice(gfx::Device::Settings{}));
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

}  // namespace
