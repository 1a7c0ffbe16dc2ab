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
#include "scene_model/data_file.h"
#include "scene_model/record_copies.h"

namespace {

namespace fs = std::filesystem;

// The same generator as the load and save benchmark's.
constexpr int kScenes = 20;
constexpr int kObjectsPerScene = 100;
constexpr int kEmbeddedFiles = 64;
constexpr size_t kEmbeddedFileSize = 1 << 20;

void BuildDocument(CdxDataFile& doc) {
  doc.title = u"Benchmark";
  doc.author = u"Generator";
  for (int i = 0; i < kEmbeddedFiles; ++i) {
    EmbeddedDataEntry entry;
    entry.data = std::make_shared<std::vector<uint8_t>>(kEmbeddedFileSize, uint8_t(i));
    entry.size = uint32_t(kEmbeddedFileSize);
    entry.status = S_OK;
    doc.Embedded().Put(u"picture" + platform::ToU16(i) + u".png", entry);
  }
  CdxDataTextAlbum* stories = nullptr;
  doc.AddTextAlbum(&stories, nullptr);
  int picture = 0;
  for (int s = 0; s < kScenes; ++s) {
    auto scene = std::make_unique<CdxDataScene>();
    for (int o = 0; o < kObjectsPerScene; ++o) {
      auto object = std::make_unique<CdxDataObject>(uint32_t{0x10000000});
      object->name = u"Object " + platform::ToU16(o);
      CdxDataMaterial& m = object->MaterialForEdit(uint16_t(o % 6));
      m.Picture().AssignSource(SourceKind::Embedded, Guid{}, 0,
                               u"picture" + platform::ToU16(picture++ % kEmbeddedFiles) + u".png");
      if (o % 10 == 0) {
        CdxDataText text;
        const std::u16string title = u"Title", body = u"Body of the overlay text";
        text.SetLines(&title, &body, nullptr);
        object->SetOwnText(&text);
      }
      scene->AddObject(std::move(object), true);
    }
    doc.SceneList().push_back(std::move(scene));
  }
}

struct Fixture {
  Fixture() {
    char pattern[] = "/tmp/model-copy-bench-XXXXXX";
    if (!mkdtemp(pattern)) std::abort();
    dir = pattern;
    path = (dir / "bench.pmdli").string();
    CdxDataFile doc;
    BuildDocument(doc);
    if (doc.Save(path.c_str(), 0) != S_OK) std::abort();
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
