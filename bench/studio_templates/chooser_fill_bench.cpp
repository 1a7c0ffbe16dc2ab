// The template chooser's window thread when a group of 5,000 templates is
// shown, on a real chooser window (run it on an X server, e.g. under
// tests/support/xvfb_run.sh):
//   ChooserTakesCatalogueShown  a catalogue of N new templates in the group shown,
//                               applied through the window as a download hands it
//                               over, the window then left alone for a second
//   ChooserShowsLargeGroup      the user clicks a group of N templates
// Each run times every pass of the window's event loop; the figure that
// counts is longest_hold_ms, the longest pass (goal: at most 100 ms at 5,000),
// the time the window answers nothing. The iteration time is the whole wait.
#include <benchmark/benchmark.h>
#include <glib.h>
#include <stdlib.h>
#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/init.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>

#include "bench/studio_templates/template_trees.h"
#include "foundation/product_info.h"
#include "studio/dialogs/new_document/template_chooser_dialog.h"
#include "studio/document/templates/template_catalogue.h"

namespace {

namespace fs = std::filesystem;
namespace t = studio::document::templates;
using Clock = std::chrono::steady_clock;

class NoJobs : public studio::dialogs::TemplateChooserJobs {
 public:
  void StartCatalogueCheck() override {}
  void StartDownload(const t::TemplateDownload&) override {}
};

// The scratch trees with an empty "Nature" beside "Demos", and the settings
// store below them.
class Scratch : public bench_templates::Trees {
 public:
  Scratch() {
    if (!ok()) return;
    setenv("PRISMADEL_REGISTRY_ROOT", (root() / "registry").c_str(), 1);
    for (const char* v : {"XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_CONFIG_HOME", "PRISMADEL_COMMON_DATA"}) {
      fs::create_directories(root() / v);
      setenv(v, (root() / v).c_str(), 1);
    }
    fs::create_directories(root() / "installed" / "Nature");
    nsTolvar::ProductInfo::Load(info, u"Prismadel");
  }
  // `entries` new templates in "Demos".
  std::string WriteCatalogue(int entries) {
    const fs::path path = root() / "templates.dat";
    std::ofstream(path) << bench_templates::Catalogue(entries, 1);
    return path.string();
  }

  nsTolvar::ProductInfo info;
};

// The window's event loop run pass by pass: the longest pass so far.
class Loop {
 public:
  Loop() : activate_(&loop_) {}
  // Passes until `done` holds (or 60 s), then `settle` more of the window left alone.
  void Run(const std::function<bool()>& done, std::chrono::milliseconds settle) {
    const Clock::time_point give_up = Clock::now() + std::chrono::seconds(60);
    std::optional<Clock::time_point> until;
    while (Clock::now() < give_up) {
      if (!until && done()) until = Clock::now() + settle;
      if (until && Clock::now() >= *until) return;
      Pass();
    }
  }
  void Pass() {
    const Clock::time_point start = Clock::now();
    const bool dispatched = g_main_context_iteration(nullptr, FALSE);
    const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    longest = std::max(longest, ms);
    if (!dispatched) g_usleep(1000);
  }
  // Whatever is still pending, not timed.
  void Drain() {
    for (int i = 0; i < 200; ++i) {
      while (g_main_context_iteration(nullptr, FALSE)) {
      }
      g_usleep(1000);
    }
    longest = 0;
  }
  double longest = 0;

 private:
  wxGUIEventLoop loop_;
  wxEventLoopActivator activate_;
};

// Each iteration: a new chooser shown on "Demos" (`prepare` ready, untimed),
// then `act` and the passes of the event loop until `done`, the window then
// left alone for a second. Checks that all `entries` templates and the 20
// local ones were shown.
void TimeChooser(benchmark::State& state, Scratch& scratch, int entries,
                 const std::function<void(studio::dialogs::CdlgFileNewTemplate&)>& prepare,
                 const std::function<void(studio::dialogs::CdlgFileNewTemplate&)>& act,
                 const std::function<bool(studio::dialogs::CdlgFileNewTemplate&)>& done) {
  NoJobs jobs;
  Loop loop;
  double longest = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto* dialog = new studio::dialogs::CdlgFileNewTemplate(nullptr, scratch.info, scratch.folders,
                                                            "https://www.vexmora.example", jobs);
    dialog->Show();
    prepare(*dialog);
    loop.Drain();
    state.ResumeTiming();
    act(*dialog);
    loop.Run([&] { return done(*dialog) && dialog->TemplateList()->Count() >= size_t(entries); }, std::chrono::seconds(1));
    state.PauseTiming();
    if (dialog->TemplateList()->Count() != static_cast<size_t>(entries) + 20) state.SkipWithError("tiles missing");
    longest = std::max(longest, loop.longest);
    dialog->Destroy();
    loop.Drain();
    state.ResumeTiming();
  }
  state.counters["longest_hold_ms"] = longest;
}

void ChooserTakesCatalogueShown(benchmark::State& state) {
  const int entries = static_cast<int>(state.range(0));
  Scratch scratch;
  if (!scratch.ok()) {
    state.SkipWithError("no temporary folder");
    return;
  }
  const std::string catalogue = scratch.WriteCatalogue(entries);
  TimeChooser(
      state, scratch, entries,
      [&](studio::dialogs::CdlgFileNewTemplate& dialog) {
        scratch.ClearUser();
        dialog.SelectGroup("Demos");
      },
      [&](studio::dialogs::CdlgFileNewTemplate& dialog) { dialog.CatalogueDownloaded(true, S_OK, catalogue); },
      [](studio::dialogs::CdlgFileNewTemplate& dialog) { return !dialog.ApplyingCatalogue(); });
}

void ChooserShowsLargeGroup(benchmark::State& state) {
  const int entries = static_cast<int>(state.range(0));
  Scratch scratch;
  if (!scratch.ok()) {
    state.SkipWithError("no temporary folder");
    return;
  }
  t::ApplyTemplateCatalogue(t::ParseTemplateCatalogue(bench_templates::Catalogue(entries, 1)), scratch.folders);
  TimeChooser(
      state, scratch, entries,
      [](studio::dialogs::CdlgFileNewTemplate& dialog) { dialog.SelectGroup("Nature"); },
      // As a click on the group does it, from the event loop.
      [](studio::dialogs::CdlgFileNewTemplate& dialog) {
        studio::dialogs::TemplateGroupList* groups = dialog.GroupList();
        for (size_t i = 0; i < groups->Groups().size(); ++i) {
          if (groups->Groups()[i].name != "Demos") continue;
          dialog.CallAfter([groups, i] {
            groups->SetSelection(static_cast<int>(i));
            wxCommandEvent click(wxEVT_LISTBOX, groups->GetId());
            click.SetEventObject(groups);
            click.SetInt(static_cast<int>(i));
            groups->GetEventHandler()->ProcessEvent(click);
          });
        }
      },
      [](studio::dialogs::CdlgFileNewTemplate& dialog) { return !dialog.ListingGroup(); });
}

}  // namespace

BENCHMARK(ChooserTakesCatalogueShown)->Arg(5000)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(ChooserShowsLargeGroup)->Arg(5000)->Iterations(3)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
  class BenchApp : public wxApp {
   public:
    bool OnInit() override { return true; }
  };
  wxApp::SetInstance(new BenchApp);
  int wxArgc = 1;
  char name[] = "studio_chooser_bench";
  char* wxArgv[] = {name, nullptr};
  if (!wxEntryStart(wxArgc, wxArgv) || !wxTheApp->CallOnInit()) {
    std::fprintf(stderr, "studio_chooser_bench: needs an X server (run it under tests/support/xvfb_run.sh)\n");
    return 1;
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  wxEntryCleanup();
  return 0;
}
