// A catalogue of N new templates in one group, applied to an empty per-user
// tree beside an installed tree that holds a few local templates of the group:
// every entry is checked against the local templates and gets a placeholder.
// The goal: 5,000 entries in under 5 s.
#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "studio/document/templates/template_catalogue.h"
#include "studio/document/templates/template_folders.h"

namespace {

namespace fs = std::filesystem;

void ApplyCatalogue(benchmark::State& state) {
  const int entries = static_cast<int>(state.range(0));
  char tmpl[] = "/tmp/prismadel-catalogue-bench-XXXXXX";
  if (!::mkdtemp(tmpl)) {
    state.SkipWithError("no temporary folder");
    return;
  }
  const fs::path root = tmpl;
  templates::TemplateFolders folders;
  folders.installed = (root / "installed").string() + "/";
  folders.user = (root / "user").string() + "/";
  fs::create_directories(root / "installed" / "Demos");
  for (int i = 0; i < 20; ++i) std::ofstream(root / "installed" / "Demos" / ("Local" + std::to_string(i) + ".pmdlit")) << "x";

  std::string text = std::string(templates::kCatalogueMarker) + "\n";
  for (int i = 0; i < entries; ++i) text += "+\"Demos\\Template " + std::to_string(i) + "\" remote" + std::to_string(i) + "\n";
  const templates::TemplateCatalogue catalogue = templates::ParseTemplateCatalogue(text);

  for (auto _ : state) {
    state.PauseTiming();
    fs::remove_all(root / "user");
    state.ResumeTiming();
    const templates::CatalogueChanges changes = templates::ApplyTemplateCatalogue(catalogue, folders);
    if (changes.addedPlaceholders.size() != static_cast<size_t>(entries)) state.SkipWithError("placeholders missing");
  }
  fs::remove_all(root);
}

}  // namespace

BENCHMARK(ApplyCatalogue)->Arg(400)->Arg(1600)->Arg(5000)->Unit(benchmark::kMillisecond)->Iterations(3);

BENCHMARK_MAIN();
