// One property edit through the document's edit entry on the document of the
// model's benchmarks (2,000 objects in 20 scenes, 64 MiB of embedded
// pictures): the whole-document snapshot (sharing the records of the objects
// the edit did not change), the change and the refresh calls.
// The goal: under 2 ms per edit.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "bench/scene_model/generated_document.h"
#include "bench/studio_document/quiet_host.h"
#include "studio/document/studio_document.h"

using namespace scene_model;
using namespace studio::document;

namespace {

namespace fs = std::filesystem;

using bench_studio::NoDialogs;
using bench_studio::QuietHost;

struct Fixture {
  Fixture() : doc(host, dialogs, {1920, 1080}) {
    path = bench_documents::SaveGeneratedDocument(dir);
    if (!doc.OpenDocument(path.c_str())) std::abort();
    CdxDataScene* scene = doc.Record().SceneList()[10].get();
    doc.SetSelection(scene, scene->ObjectList()[50].get());
  }
  ~Fixture() { fs::remove_all(dir); }

  QuietHost host;
  NoDialogs dialogs;
  StudioDocument doc;
  fs::path dir;
  std::string path;
};

Fixture& TheFixture() {
  static Fixture fixture;
  return fixture;
}

// Alternating values, so every edit changes the object and keeps its snapshot.
void BM_PropertyEditWithSnapshot(benchmark::State& state) {
  Fixture& f = TheFixture();
  float x = 0.1f;
  for (auto _ : state) {
    x = x == 0.1f ? 0.9f : 0.1f;
    if (!f.doc.ApplyPropertyChange(nullptr, 0x1000007, x, x, nullptr, true, kOwnMaterialKey))
      state.SkipWithError("edit refused");
  }
}

// A material edit on three subsets under one snapshot.
void BM_SubsetColourEditWithSnapshot(benchmark::State& state) {
  Fixture& f = TheFixture();
  const std::vector<uint16_t> keys{0, 1, 2};
  uint32_t colour = 0x0000FF;
  for (auto _ : state) {
    colour ^= 0x00FFFF;
    if (!f.doc.ApplyPropertyChange(&keys, 0x200001, colour, {}, nullptr, true, kOwnMaterialKey))
      state.SkipWithError("edit refused");
  }
}

BENCHMARK(BM_PropertyEditWithSnapshot)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SubsetColourEditWithSnapshot)->Unit(benchmark::kMillisecond);

}  // namespace
