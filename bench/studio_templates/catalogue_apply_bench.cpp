// Applying a downloaded catalogue to an empty per-user tree beside an
// installed tree that holds a few local templates:
//   ApplyCatalogue            N new templates in one group; goal: 5,000 entries in under 5 s
//   ApplyCatalogueManyGroups  N new templates in N groups, with the chooser taking the
//                             changes; the time per entry should not grow with N
#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "studio/document/templates/template_catalogue.h"
#include "studio/document/templates/template_chooser_session.h"
#include "studio/document/templates/template_folders.h"

namespace {

namespace fs = std::filesystem;

// A scratch installed tree with 20 local templates in "Demos", removed at the end.
class Trees {
 public:
  Trees() {
    char tmpl[] = "/tmp/prismadel-catalogue-bench-XXXXXX";
    if (!::mkdtemp(tmpl)) return;
    root_ = tmpl;
    folders.installed = (root_ / "installed").string() + "/";
    folders.user = (root_ / "user").string() + "/";
    fs::create_directories(root_ / "installed" / "Demos");
    for (int i = 0; i < 20; ++i)
      std::ofstream(root_ / "installed" / "Demos" / ("Local" + std::to_string(i) + ".pmdlit")) << "x";
  }
  ~Trees() {
    if (!root_.empty()) fs::remove_all(root_);
  }
  bool ok() const { return !root_.empty(); }
  void ClearUser() { fs::remove_all(root_ / "user"); }
  fs::path root() const { return root_; }

  studio::document::templates::TemplateFolders folders;

 private:
  fs::path root_;
};

// `entries` entries, entry i in group i % groups.
std::string Catalogue(int entries, int groups) {
  std::string text = std::string(studio::document::templates::kCatalogueMarker) + "\n";
  for (int i = 0; i < entries; ++i) {
    const std::string group = groups == 1 ? "Demos" : "Group " + std::to_string(i % groups);
    text += "+\"" + group + "\\Template " + std::to_string(i) + "\" remote" + std::to_string(i) + "\n";
  }
  return text;
}

void ApplyCatalogue(benchmark::State& state) {
  const int entries = static_cast<int>(state.range(0));
  Trees trees;
  if (!trees.ok()) {
    state.SkipWithError("no temporary folder");
    return;
  }
  const studio::document::templates::TemplateCatalogue catalogue = studio::document::templates::ParseTemplateCatalogue(Catalogue(entries, 1));
  for (auto _ : state) {
    state.PauseTiming();
    trees.ClearUser();
    state.ResumeTiming();
    const studio::document::templates::CatalogueChanges changes = studio::document::templates::ApplyTemplateCatalogue(catalogue, trees.folders);
    if (changes.addedPlaceholders.size() != static_cast<size_t>(entries)) state.SkipWithError("placeholders missing");
  }
  state.counters["per_entry"] =
      benchmark::Counter(static_cast<double>(entries), benchmark::Counter::kIsIterationInvariantRate |
                                                           benchmark::Counter::kInvert);
}

void ApplyCatalogueManyGroups(benchmark::State& state) {
  const int entries = static_cast<int>(state.range(0));
  Trees trees;
  if (!trees.ok()) {
    state.SkipWithError("no temporary folder");
    return;
  }
  const studio::document::templates::TemplateCatalogue catalogue = studio::document::templates::ParseTemplateCatalogue(Catalogue(entries, entries));
  for (auto _ : state) {
    state.PauseTiming();
    trees.ClearUser();
    studio::document::templates::TemplateChooserSession session(trees.folders, "https://www.vexmora.example", "Prismadel");
    session.Open("Demos", std::nullopt, 0);
    state.ResumeTiming();
    studio::document::templates::CatalogueChanges changes = studio::document::templates::ApplyTemplateCatalogue(catalogue, trees.folders);
    const auto outcome = session.CatalogueApplied(true, S_OK, std::move(changes));
    if (outcome.changes.newGroups.size() != static_cast<size_t>(entries)) state.SkipWithError("groups missing");
  }
  state.counters["per_entry"] =
      benchmark::Counter(static_cast<double>(entries), benchmark::Counter::kIsIterationInvariantRate |
                                                           benchmark::Counter::kInvert);
}

}  // namespace

BENCHMARK(ApplyCatalogue)->Arg(400)->Arg(1600)->Arg(5000)->Unit(benchmark::kMillisecond);
BENCHMARK(ApplyCatalogueManyGroups)->Arg(1250)->Arg(5000)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
