// One paint of the editing view at 1280 x 720 with 200 objects of every shape
// family (gradients, path gradients, a picture, text among them) and the
// selected object's markers: as the window repaints it unchanged (the kept
// drawing copied), drawn whole (as after a selection change or undo), drawn
// whole at another width (as after a resize or on the first paint), and after
// an edit of one object; and one object dragged
// among the 200, frame after frame, each frame painting the area the view asks
// for. The goals: a whole paint under 12 ms, a drag frame under 4 ms.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <string>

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

  // What the last redraw asked for; nothing: the whole view.
  std::optional<IntRect> area;
};

constexpr uint32_t kShapes[] = {1, 3, 5, 6, 8, 50, 0x605, 0x618, 0x10000304, 0x10000204, 0x101, 0x10001001,
                                0x10001006, 0x102, 0x11000005, 0x11000002, 0x11000006, 0x2B4, 0x45A, 0x10001003};

struct Scene {
  Scene() : doc(host, dialogs, {1920, 1080}), view(viewHost, pictures, ViewSettings{}) {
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
    for (int i = 0; i < 200; ++i) {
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
