// Applying a downloaded catalogue to an empty per-user tree beside an
// installed tree that holds a few local templates:
//   ApplyCatalogue            N new templates in one group; goal: 5,000 entries in under 5 s
//   ApplyCatalogueManyGroups  N new templates in N groups, with the chooser taking the
//                             changes; the time per entry should not grow with N
//   ChooserTakesCatalogue     N new templates in the group the chooser shows: what its
//                             window thread does once the applying thread is done
//                             (goal: under 100 ms at 5,000)
//   ChooserListsGroup         that group's N templates listed, as when it is chosen
#include <benchmark/benchmark.h>

#include <optional>
#include <string>

#include "bench/studio_templates/template_trees.h"
#include "studio/document/templates/template_catalogue.h"
#include "studio/document/templates/template_chooser_session.h"
#include "studio/document/templates/template_folders.h"

namespace {

using bench_templates::Catalogue;
using bench_templates::Trees;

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

void ChooserTakesCatalogue(benchmark::State& state) {
  namespace t = studio::document::templates;
  const int entries = static_cast<int>(state.range(0));
  Trees trees;
  if (!trees.ok()) {
    state.SkipWithError("no temporary folder");
    return;
  }
  const t::TemplateCatalogue catalogue = t::ParseTemplateCatalogue(Catalogue(entries, 1));
  for (auto _ : state) {
    state.PauseTiming();
    trees.ClearUser();
    t::TemplateChooserSession session(trees.folders, "https://www.vexmora.example", "Prismadel");
    session.Open("Demos", std::nullopt, 0);
    t::CatalogueChanges changes = t::ApplyTemplateCatalogue(catalogue, trees.folders);
    std::vector<t::ChooserGroup> groups = t::ChooserGroups(trees.folders);
    std::optional<t::TemplateChooserSession::ListedItems> listed;
    for (const t::ChooserGroup& group : groups)
      if (group.name == "Demos") listed = {group.name, t::ChooserItems(trees.folders, group)};
    state.ResumeTiming();
    const auto outcome = session.CatalogueApplied(true, S_OK, std::move(changes), std::move(groups), std::move(listed));
    if (!outcome.itemsReloaded || session.Items().size() != static_cast<size_t>(entries) + 20)
      state.SkipWithError("items missing");
  }
}

void ChooserListsGroup(benchmark::State& state) {
  namespace t = studio::document::templates;
  const int entries = static_cast<int>(state.range(0));
  Trees trees;
  if (!trees.ok()) {
    state.SkipWithError("no temporary folder");
    return;
  }
  t::ApplyTemplateCatalogue(t::ParseTemplateCatalogue(Catalogue(entries, 1)), trees.folders);
  const t::ChooserGroup demos{"Demos", t::GroupKind::Folder, false};
  for (auto _ : state) {
    if (t::ChooserItems(trees.folders, demos).size() != static_cast<size_t>(entries) + 20)
      state.SkipWithError("items missing");
  }
}

}  // namespace

// Each run applies the catalogue first, untimed: a few runs tell enough.
BENCHMARK(ChooserTakesCatalogue)->Arg(5000)->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(ChooserListsGroup)->Arg(5000)->Unit(benchmark::kMillisecond);
BENCHMARK(ApplyCatalogue)->Arg(400)->Arg(1600)->Arg(5000)->Unit(benchmark::kMillisecond);
BENCHMARK(ApplyCatalogueManyGroups)->Arg(1250)->Arg(5000)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
