// One paint of the editing view at 1280 x 720 with 200 objects of every shape
// family (gradients, path gradients, a picture, text among them) and the
// selected object's markers: as the window repaints it unchanged (the kept
// drawing copied), drawn whole (as after a selection change or undo), drawn
// whole at another width (as after a resize or on the first paint), and after
// an edit of one object; and one object dragged
// among the 200, frame after frame, each frame painting the area the view asks
// for. The goals: a whole paint under 12 ms, a drag frame under 4 ms.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "bench/studio_document/quiet_host.h"
#include "platform/core/text.h"
#include "scene_model/scene_record.h"
#include "studio/document/studio_document.h"
#include "studio/document/view/editing_view.h"
#include "studio/document/view/picture_cache.h"

using namespace scene_model;

namespace {

namespace fs = std::filesystem;
using namespace studio::document;

using bench_studio::NoDialogs;
using bench_studio::QuietHost;

class QuietView : public ViewHost {
 public:
  void SelectObject(CdxDataObject*) override {}
  void SetStatusText(const std::u16string&) override {}
  void Redraw() override { area.reset(); }
  void RedrawArea(const IntRect& damaged) override { area = damaged; }
  void CaptureMouse() override {}
  void ReleaseMouse() override {}
  void SelectNextTreeObject() override {}
  void SaveShowRuler(bool) override {}
  // As the window's canvas: a resize waits for its size to settle (the
  // benchmark settles it itself). Not marked override: the same source builds
  // views without it, to compare builds.
  bool SettleSizeLater() { return true; }

  // What the last redraw asked for; nothing: the whole view.
  std::optional<IntRect> area;
};

// Whether the view waits for its size to settle before it draws exactly.
template <typename View>
concept SettlesSize = requires(View& view) { view.SettleSize(); };

// The view's size has stopped changing: it draws exactly. A view without
// that step drew exactly at the size change already.
template <typename View>
void SettleSize(View& view) {
  if constexpr (SettlesSize<View>) view.SettleSize();
}

constexpr uint32_t kShapes[] = {1, 3, 5, 6, 8, 50, 0x605, 0x618, 0x10000304, 0x10000204, 0x101, 0x10001001,
                                0x10001006, 0x102, 0x11000005, 0x11000002, 0x11000006, 0x2B4, 0x45A, 0x10001003};

struct Scene {
  explicit Scene(int count = 200) : doc(host, dialogs, {1920, 1080}), view(viewHost, pictures, ViewSettings{}) {
    folder = fs::temp_directory_path() / ("studio_view_bench_" + std::to_string(::getpid()));
    fs::create_directories(folder);
    const fs::path picture = folder / "picture.png";
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 640, 480);
    cairo_t* cr = cairo_create(s);
    cairo_set_source_rgb(cr, 0.2, 0.6, 0.3);
    cairo_paint(cr);
    cairo_destroy(cr);
    cairo_surface_write_to_png(s, picture.c_str());
    cairo_surface_destroy(s);

    doc.NewDocument({});
    const std::u16string path = platform::Utf8ToUtf16(picture.string());
    for (int i = 0; i < count; ++i) {
      if (i % 40 == 39) {
        doc.InsertObject2D(0xF0000000);
        doc.SelectedObject()->mesh.SetText(&kText);
      } else {
        doc.InsertObject2D(kShapes[i % std::size(kShapes)]);
      }
      CdxDataObject& o = *doc.SelectedObject();
      const float x = 0.05f + 0.9f * float((i * 37) % 100) / 100, y = 0.05f + 0.9f * float((i * 61) % 100) / 100;
      o.values.position[0] = ValueRange::Of(x, x);
      o.values.position[1] = ValueRange::Of(y, y);
      const float scale = 0.08f + 0.002f * float(i % 50);
      o.values.scale[0] = ValueRange::Of(scale, scale);
      o.values.scale[1] = ValueRange::Of(scale, scale);
      o.values.orientation[2] = ValueRange::Of(0.1f * float(i % 7), 0.1f * float(i % 7));
      const uint8_t fill = i % 5 == 1 ? 0x80 : i % 5 == 2 ? 0x81 : 0;
      const uint32_t c1 = 0xFF000000u | uint32_t(i * 2654435761u >> 8), c2 = 0xFFFFFF00u;
      const float angle = 0.3f;
      o.SetMaterialFill(kOwnMaterialKey, &fill, &c1, &c2, &angle);
      if (i % 50 == 7) o.SetMaterialPicture(kOwnMaterialKey, &path, uint16_t(SourceKind::File));
    }
    view.SetDocument(&doc);
    view.RecalcLayout(1280, 720);
    surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1280, 720);
  }
  ~Scene() {
    cairo_surface_destroy(surface);
    fs::remove_all(folder);
  }
  // As the window paints: clipped to the area asked for.
  void Paint() {
    cairo_t* cr = cairo_create(surface);
    if (const auto& a = viewHost.area) {
      cairo_rectangle(cr, a->left, a->top, a->Width(), a->Height());
      cairo_clip(cr);
    }
    view.Paint(cr);
    cairo_destroy(cr);
  }

  static inline const std::u16string kText = u"Prices";
  QuietHost host;
  NoDialogs dialogs;
  StudioDocument doc;
  QuietView viewHost;
  PictureCache pictures;
  EditingView view;
  fs::path folder;
  cairo_surface_t* surface = nullptr;
};

void BM_PaintScene(benchmark::State& state) {
  Scene scene;
  scene.Paint();  // pictures read once, as on the first paint
  for (auto _ : state) scene.Paint();
}
BENCHMARK(BM_PaintScene)->Unit(benchmark::kMillisecond);

// Another object selected between paints: everything is drawn again.
void BM_PaintSceneWhole(benchmark::State& state) {
  Scene scene;
  scene.Paint();
  const auto& objects = scene.doc.CurrentScene()->ObjectList();
  CdxDataObject* const pair[] = {objects[10].get(), objects[110].get()};
  size_t next = 0;
  for (auto _ : state) {
    scene.doc.SetSelection(scene.doc.CurrentScene(), pair[next ^= 1]);
    scene.Paint();
  }
}
BENCHMARK(BM_PaintSceneWhole)->Unit(benchmark::kMillisecond);

// The window's width changes between paints: every object is placed and
// drawn anew, as after a resize or on the first paint.
void BM_PaintSceneResized(benchmark::State& state) {
  Scene scene;
  scene.Paint();
  int width = 1280;
  for (auto _ : state) {
    width = width == 1280 ? 1264 : 1280;
    scene.view.RecalcLayout(width, 720);
    scene.Paint();
  }
}
BENCHMARK(BM_PaintSceneResized)->Unit(benchmark::kMillisecond);

// Another object selected right after a resize: the second whole drawing at
// that size, which begins to keep what the objects draw.
void BM_PaintSceneWholeAfterResize(benchmark::State& state) {
  Scene scene;
  scene.Paint();
  int width = 1280;
  const auto& objects = scene.doc.CurrentScene()->ObjectList();
  CdxDataObject* const pair[] = {objects[10].get(), objects[110].get()};
  size_t next = 0;
  for (auto _ : state) {
    state.PauseTiming();
    width = width == 1280 ? 1264 : 1280;
    scene.view.RecalcLayout(width, 720);
    scene.Paint();
    state.ResumeTiming();
    scene.doc.SetSelection(scene.doc.CurrentScene(), pair[next ^= 1]);
    scene.Paint();
  }
}
BENCHMARK(BM_PaintSceneWholeAfterResize)->Unit(benchmark::kMillisecond);

// The selected object's colour changes between paints: the kept drawing is made
// anew where that object stands.
void BM_PaintSceneAfterEdit(benchmark::State& state) {
  Scene scene;
  scene.Paint();
  CdxDataObject& o = *scene.doc.SelectedObject();
  uint32_t colour = 0xFF102030;
  for (auto _ : state) {
    colour ^= 0x00FFFF00;
    o.SetMaterialColor(kOwnMaterialKey, colour);
    scene.Paint();
  }
}
BENCHMARK(BM_PaintSceneAfterEdit)->Unit(benchmark::kMillisecond);

// ---- paints through paths never painted before ---------------------------------------
// Each case below times one paint the user waits for (with the document
// step that asks for it), each time through a path the view has not drawn
// before: the first paint of a new view, an object never selected before,
// a window size never painted, the paint after a resize, an undo, a paste.
// Argument: the number of objects. Each paint's time goes into the counters
// (median, tenth and ninetieth percentile) and, when PAINT_SAMPLES names a
// file, one line per paint is appended to it for comparing builds.
class PaintTimes {
 public:
  PaintTimes(benchmark::State& state, const char* name)
      : state_(state), name_(std::string(name) + "/" + std::to_string(state.range(0))) {}
  ~PaintTimes() {
    if (paints_.empty()) return;
    auto median = [&](double Paint::*field, double f = 0.5) {
      std::vector<double> sorted;
      for (const Paint& p : paints_) sorted.push_back(p.*field);
      std::sort(sorted.begin(), sorted.end());
      return sorted[size_t(f * double(sorted.size() - 1) + 0.5)];
    };
    state_.counters["median_ms"] = median(&Paint::ms);
    state_.counters["p10_ms"] = median(&Paint::ms, 0.1);
    state_.counters["p90_ms"] = median(&Paint::ms, 0.9);
    state_.counters["cpu_ms"] = median(&Paint::cpuMs);
    state_.counters["faults"] = median(&Paint::faults);
    if (const char* file = std::getenv("PAINT_SAMPLES")) {
      if (FILE* f = std::fopen(file, "a")) {
        for (const Paint& p : paints_)
          std::fprintf(f, "%s %.3f %.3f %.0f\n", name_.c_str(), p.ms, p.cpuMs, p.faults);
        std::fclose(f);
      }
    }
  }
  // Times `step` as one paint: its wall time, the processor time of all the
  // process's threads, and the page faults it took (memory first touched).
  template <typename F>
  void Time(F&& step) {
    const double cpu = ProcessCpuMs(), faults = Faults();
    const auto start = std::chrono::steady_clock::now();
    step();
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    paints_.push_back({ms, ProcessCpuMs() - cpu, Faults() - faults});
  }

 private:
  struct Paint {
    double ms, cpuMs, faults;
  };
  static double ProcessCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
  }
  static double Faults() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_minflt + usage.ru_majflt);
  }
  benchmark::State& state_;
  std::string name_;
  std::vector<Paint> paints_;
};

// The whole view painted as after a size change or a selection.
void PaintWhole(Scene& scene) {
  scene.viewHost.area.reset();
  scene.Paint();
}

// The first paint of a new view of the document: nothing is kept yet.
void BM_FirstPaint(benchmark::State& state) {
  Scene scene(int(state.range(0)));
  PaintTimes times(state, "BM_FirstPaint");
  for (auto _ : state) {
    state.PauseTiming();
    auto pictures = std::make_unique<PictureCache>();
    auto view = std::make_unique<EditingView>(scene.viewHost, *pictures, ViewSettings{});
    state.ResumeTiming();
    times.Time([&] {
      view->SetDocument(&scene.doc);
      view->RecalcLayout(1280, 720);
      cairo_t* cr = cairo_create(scene.surface);
      view->Paint(cr);
      cairo_destroy(cr);
    });
    state.PauseTiming();
    view.reset();
    pictures.reset();
    state.ResumeTiming();
  }
}

// Each paint selects an object not selected before.
void BM_SelectNewObject(benchmark::State& state) {
  Scene scene(int(state.range(0)));
  PaintWhole(scene);
  PaintWhole(scene);
  const auto& objects = scene.doc.CurrentScene()->ObjectList();
  size_t next = 0;
  PaintTimes times(state, "BM_SelectNewObject");
  for (auto _ : state) {
    CdxDataObject* object = objects[(next++ * 7 + 3) % objects.size()].get();
    times.Time([&] {
      scene.doc.SetSelection(scene.doc.CurrentScene(), object);
      PaintWhole(scene);
    });
  }
}

// Each step of a resize drag: a window size never painted before (narrower
// and lower at every step, so every object's size changes), the size not yet
// settled.
void BM_ResizeDragStep(benchmark::State& state) {
  Scene scene(int(state.range(0)));
  PaintWhole(scene);
  PaintWhole(scene);
  int step = 0;
  PaintTimes times(state, "BM_ResizeDragStep");
  for (auto _ : state) {
    ++step;
    const int width = 1280 - 3 * step, height = 720 - step;
    times.Time([&] {
      scene.view.RecalcLayout(width, height);
      PaintWhole(scene);
    });
  }
}

// The paint when a resize drag settles: the view drawn exactly at a size
// never painted before (a view that draws every size exactly did that at the
// size change: then that paint is timed).
void BM_ResizeSettle(benchmark::State& state) {
  Scene scene(int(state.range(0)));
  PaintWhole(scene);
  PaintWhole(scene);
  int step = 0;
  PaintTimes times(state, "BM_ResizeSettle");
  constexpr bool settles = SettlesSize<EditingView>;
  for (auto _ : state) {
    ++step;
    const int width = 1280 - 3 * step, height = 720 - step;
    if (settles) {
      state.PauseTiming();
      scene.view.RecalcLayout(width, height);
      PaintWhole(scene);
      state.ResumeTiming();
      times.Time([&] {
        SettleSize(scene.view);
        PaintWhole(scene);
      });
    } else {
      times.Time([&] {
        scene.view.RecalcLayout(width, height);
        PaintWhole(scene);
      });
    }
  }
}

// The paint after a resize: the drag has settled at a size painted once, and
// the user selects an object not selected before.
void BM_PaintAfterResize(benchmark::State& state) {
  Scene scene(int(state.range(0)));
  PaintWhole(scene);
  PaintWhole(scene);
  const auto& objects = scene.doc.CurrentScene()->ObjectList();
  size_t next = 0;
  int step = 0;
  PaintTimes times(state, "BM_PaintAfterResize");
  for (auto _ : state) {
    state.PauseTiming();
    ++step;
    scene.view.RecalcLayout(1280 - 3 * step, 720 - step);
    PaintWhole(scene);
    SettleSize(scene.view);
    PaintWhole(scene);
    CdxDataObject* object = objects[(next++ * 7 + 3) % objects.size()].get();
    state.ResumeTiming();
    times.Time([&] {
      scene.doc.SetSelection(scene.doc.CurrentScene(), object);
      PaintWhole(scene);
    });
  }
}

// An undo of a move of an object not edited before: every object of the
// scene comes back as a copy.
void BM_Undo(benchmark::State& state) {
  Scene scene(int(state.range(0)));
  PaintWhole(scene);
  PaintWhole(scene);
  size_t next = 0;
  PaintTimes times(state, "BM_Undo");
  for (auto _ : state) {
    state.PauseTiming();
    const auto& objects = scene.doc.CurrentScene()->ObjectList();
    scene.doc.SetSelection(scene.doc.CurrentScene(), objects[(next++ * 7 + 3) % objects.size()].get());
    PaintWhole(scene);
    const ValueRange x = ValueRange::Of(0.5f, 0.5f);
    scene.doc.SetObjectPosition(&x, nullptr);
    PaintWhole(scene);
    state.ResumeTiming();
    times.Time([&] {
      scene.doc.StepUndo(true);
      PaintWhole(scene);
    });
  }
}

// A paste of a copy of an object not copied before; undone between paints
// (untimed) so the scene keeps its size.
void BM_Paste(benchmark::State& state) {
  Scene scene(int(state.range(0)));
  PaintWhole(scene);
  PaintWhole(scene);
  size_t next = 0;
  PaintTimes times(state, "BM_Paste");
  for (auto _ : state) {
    state.PauseTiming();
    const auto& objects = scene.doc.CurrentScene()->ObjectList();
    scene.doc.SetSelection(scene.doc.CurrentScene(), objects[(next++ * 7 + 3) % objects.size()].get());
    PaintWhole(scene);
    scene.doc.EditCopy();
    state.ResumeTiming();
    times.Time([&] {
      scene.doc.EditPaste();
      PaintWhole(scene);
    });
    state.PauseTiming();
    scene.doc.StepUndo(true);
    PaintWhole(scene);
    state.ResumeTiming();
  }
}

// A fixed number of paints a run, so runs of two builds time the same paths.
#define UNSEEN_PATH_BENCHMARK(name)                                                              \
  BENCHMARK(name)->Unit(benchmark::kMillisecond)->UseRealTime()->Arg(200)->Iterations(15);    \
  BENCHMARK(name)->Unit(benchmark::kMillisecond)->UseRealTime()->Arg(2000)->Iterations(5)
UNSEEN_PATH_BENCHMARK(BM_FirstPaint);
UNSEEN_PATH_BENCHMARK(BM_SelectNewObject);
UNSEEN_PATH_BENCHMARK(BM_ResizeDragStep);
UNSEEN_PATH_BENCHMARK(BM_ResizeSettle);
UNSEEN_PATH_BENCHMARK(BM_PaintAfterResize);
UNSEEN_PATH_BENCHMARK(BM_Undo);
UNSEEN_PATH_BENCHMARK(BM_Paste);

void BM_PaintDragPreview(benchmark::State& state) {
  Scene scene;
  scene.Paint();
  const ViewMarker& centre = scene.view.Markers()[MarkerKind::BoxCentre];
  scene.view.OnLButtonDown(float(centre.centreX), float(centre.centreY), {});
  float dx = 0;
  for (auto _ : state) {
    dx = dx > 100 ? 0 : dx + 3;
    scene.view.OnMouseMove(float(centre.centreX) + dx, float(centre.centreY), {});
    scene.Paint();
  }
  scene.view.OnChar(kCharEscape);
}
BENCHMARK(BM_PaintDragPreview)->Unit(benchmark::kMillisecond);

}  // namespace
