// The cost of a whole-document copy, as every undo snapshot makes one, for the
// document of the load and save benchmark (2,000 objects in 20 scenes, 64 MiB
// of embedded pictures), next to loading that document from a file in the page
// cache. The goal: a copy within 20 % of a load.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/core/text.h"
#include "bench/scene_model/generated_document.h"
#include "scene_model/data_file.h"
#include "scene_model/record_copies.h"

using namespace scene_model;

namespace {

namespace fs = std::filesystem;

struct Fixture {
  Fixture() {
    path = bench_documents::SaveGeneratedDocument(dir);
    if (loaded.Load(path.c_str()) != S_OK) std::abort();
  }
  ~Fixture() { fs::remove_all(dir); }

  fs::path dir;
  std::string path;
  CdxDataFile loaded;
};

Fixture& TheFixture() {
  static Fixture fixture;
  return fixture;
}

void BM_LoadDocument(benchmark::State& state) {
  Fixture& f = TheFixture();
  for (auto _ : state) {
    CdxDataFile doc;
    if (doc.Load(f.path.c_str()) != S_OK) state.SkipWithError("load failed");
  }
}

// A fresh snapshot per iteration, its release included.
void BM_CopyDocument(benchmark::State& state) {
  Fixture& f = TheFixture();
  for (auto _ : state) {
    CdxDataFile snapshot;
    CopyRecord(snapshot, f.loaded);
    benchmark::DoNotOptimize(snapshot.SceneList().data());
  }
}

// Restoring a snapshot over a document that already holds one.
void BM_CopyOverDocument(benchmark::State& state) {
  Fixture& f = TheFixture();
  CdxDataFile target;
  CopyRecord(target, f.loaded);
  for (auto _ : state) {
    CopyRecord(target, f.loaded);
    benchmark::DoNotOptimize(target.SceneList().data());
  }
}

BENCHMARK(BM_LoadDocument)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CopyDocument)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CopyOverDocument)->Unit(benchmark::kMillisecond);

}  // namespace
