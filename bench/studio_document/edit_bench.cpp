// One property edit through the document's edit entry on the document of the
// model's benchmarks (2,000 objects in 20 scenes, 64 MiB of embedded
// pictures): the whole-document snapshot, the change and the refresh calls.
// The goal: under 5 ms per edit.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "bench/scene_model/generated_document.h"
#include "studio/document/studio_document.h"

namespace {

namespace fs = std::filesystem;

class QuietHost : public StudioHost {
 public:
  void SelectObject(CdxDataObject*, CdxDataScene*, CdxDataFile*) override {}
  void RefreshObjectControls(CdxDataObject*, CdxDataFile*, CdxDataScene*, SourcePane) override {}
  void RefreshDocumentTree() override {}
  void UpdateAllViews(ViewHint) override {}
  void ShowHint(uint32_t) override {}
  void SetRibbonColor(uint32_t, uint32_t) override {}
  void ClearGallerySelection() override {}
  void ShowMessage(StudioMessage, HRESULT) override {}
  void ReportActionFailure(HRESULT) override {}
  void OfferNewDocumentTasks(bool) override {}
};

class NoDialogs : public StudioDialogs {
 public:
  std::optional<std::string> PromptForObjectFile() override { return std::nullopt; }
  std::optional<TextMeshChoice> EditTextMesh() override { return std::nullopt; }
  bool ConfirmDelete(const std::u16string&) override { return false; }
  std::optional<std::u16string> EditName(const std::u16string&) override { return std::nullopt; }
  bool RunTemplateWizard(CdxDataFile&) override { return false; }
};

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
