#include "studio/document/view/editing_view.h"

#include <sched.h>

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <exception>
#include <functional>
#include <mutex>
#include <system_error>
#include <thread>

#include "platform/core/angles.h"
#include "platform/core/resources.h"
#include "platform/core/text.h"
#include "scene_model/scene_record.h"
#include "scene_model/studio_texts.h"
#include "scene_model/value_names.h"
#include "studio/commands/command_ids.h"
#include "studio/document/range_text.h"
#include "studio/document/studio_document.h"
#include "studio/document/view/kept_images.h"
#include "studio/document/view/object_painter.h"
#include "studio/document/view/picture_cache.h"
#include "studio/document/view/view_text.h"

using namespace scene_model;

namespace studio::document {

namespace {

namespace cmd = studio::commands;

using platform::kPiF;
constexpr uint32_t kDepthFollowsWidth = 0xF0000000;
constexpr double kScreenTolerance = 0.5;

constexpr uint32_t kStringMoving = 4000;
constexpr uint32_t kStringScaling = 4001;
constexpr uint32_t kStringOrientating = 4002;
constexpr uint32_t kStringObjectOrigin = 4003;

std::u16string StudioString(uint32_t id, const char16_t* fallback) {
  if (auto text = platform::LoadString(id)) return *text;
  return fallback;
}

// Replaces each "%g" or "%s" of `pattern` in turn by the next argument.
std::u16string FormatStatus(const std::u16string& pattern, std::initializer_list<std::u16string> args) {
  std::u16string out;
  auto next = args.begin();
  for (size_t i = 0; i < pattern.size(); ++i) {
    if (pattern[i] == u'%' && i + 1 < pattern.size() && (pattern[i + 1] == u'g' || pattern[i + 1] == u's') &&
        next != args.end()) {
      out += *next++;
      ++i;
    } else {
      out += pattern[i];
    }
  }
  return out;
}

uint32_t ColorrefToArgb(uint32_t colorref) { return 0xFF000000u | ColorrefToRgb(colorref); }

PointF Whole(const ViewMarker& m) { return {float(m.centreX), float(m.centreY)}; }

// Turns `p` about `c` by `radians` the way a 2D matrix rotation does.
PointF RotateAbout(PointF p, PointF c, float radians) {
  const float cs = std::cos(radians), sn = std::sin(radians);
  const float dx = p.x - c.x, dy = p.y - c.y;
  return {c.x + dx * cs - dy * sn, c.y + dx * sn + dy * cs};
}

float Ratio(float num, float den) { return den == 0 ? 0.0f : num / den; }

}  // namespace

const std::vector<ContextMenuItem>& ViewContextMenu() {
  static const std::vector<ContextMenuItem> kItems = {
      {u"Cu&t", cmd::kEditCut, 0},
      {u"&Copy", cmd::kEditCopy, 0},
      {u"&Paste", cmd::kEditPaste, 0},
      {nullptr, 0, 0},
      {u"Base Material &Picture...", cmd::kBaseMaterialPicture, 0},
      {u"Base Material Effects", 0, 3},
      {u"Base Material Intro...", cmd::kBaseMaterialIntro, 0},
      {u"Base Material Main...", cmd::kBaseMaterialMain, 0},
      {u"Base Material Outro...", cmd::kBaseMaterialOutro, 0},
      {nullptr, 0, 0},
      {u"Motion Effects", 0, 3},
      {u"Motion Intro...", cmd::kMotionIntro, 0},
      {u"Motion Main...", cmd::kMotionMain, 0},
      {u"Motion Outro", cmd::kMotionOutro, 0},
      {nullptr, 0, 0},
      {u"Edit Text Overlay...", cmd::kObjectTextEdit, 0},
      {u"Edit 3D Text...", cmd::kObjectEditText, 0},
      {nullptr, 0, 0},
      {u"&Foreground Object", cmd::kObjectForeground, 0, true},
      {u"&Background Object", cmd::kObjectBackground, 0, true},
      {u"&Child Object", cmd::kObjectChild, 0, true},
      {u"&Visible", cmd::kObjectVisible, 0, true},
      {u"More Styles...", cmd::kObjectStyles, 0},
      {nullptr, 0, 0},
      {u"Rename", cmd::kObjectRename, 0},
      {u"Delete", cmd::kObjectDelete, 0},
  };
  return kItems;
}

EditingView::EditingView(ViewHost& host, PictureCache& pictures, const ViewSettings& settings)
    : host_(host),
      pictures_(pictures),
      text_(std::make_unique<ViewText>()),
      workspaceColour_(ColorrefToArgb(settings.workspaceColorref)) {
  KeepPaintMemory();
  layout_.SetRulerShown(settings.showRuler);
  pictures_.SetPixelBudget(PictureBudgetFromSetting(settings.pictureMaxPixels));
}

EditingView::~EditingView() {
  if (mouseCaptured_) host_.ReleaseMouse();
  pictures_.Clear();
}

void EditingView::SetDocument(StudioDocument* document) {
  // A drag belongs to the document it began in.
  EndDragPreview();
  drag_.mode = MarkerDragMode::None;
  document_ = document;
  UpdateMarkerBrushes();
  ComputeScreenRect();
}

void EditingView::RecalcLayout(int32_t width, int32_t height) {
  layout_.SetClientSize(width, height);
  layout_.SetRulerMetrics(text_->MeasureRuler());
  ComputeScreenRect();
  // A drawing kept at another size stands in, scaled, while the host waits
  // for the size to settle; back at the kept size the drawing is exact again.
  const bool keptSize = layer_ && cairo_image_surface_get_width(layer_.get()) == std::max(1, width) &&
                        cairo_image_surface_get_height(layer_.get()) == std::max(1, height);
  if (printing_ || !layer_ || keptSize) standIn_ = false;
  else if (host_.SettleSizeLater()) standIn_ = true;
  else standIn_ = false;
}

void EditingView::SettleSize() {
  if (!standIn_) return;
  standIn_ = false;
  host_.Redraw();
}

void EditingView::ComputeScreenRect() {
  std::optional<ScreenShapeSize> shape;
  if (document_) shape = ScreenShapeSize{document_->ScreenSizeInPixels().width, document_->ScreenSizeInPixels().height};
  layout_.ComputeScreenRect(shape);
  markers_.Refresh();
}

bool EditingView::OnUpdate(uint32_t hint) {
  switch (hint) {
    case kHintObjectChanged: break;
    case kHintScreenShape: ComputeScreenRect(); break;
    case kHintBackground:
    case kHintStructure: UpdateMarkerBrushes(); break;
    default: return false;
  }
  host_.Redraw();
  return true;
}

void EditingView::UpdateMarkerBrushes() {
  if (!document_) return;
  const uint32_t colorref = document_->BackgroundColorref();
  sceneColour_ = ColorrefToArgb(colorref);
  const uint32_t sum = (colorref & 0xFF) + ((colorref >> 8) & 0xFF) + ((colorref >> 16) & 0xFF);
  // White outlines on dark backgrounds, black ones on light backgrounds.
  const uint32_t level = sum > 381 ? 0 : 255;
  unselectedOutline_ = 0xFF000000u + level * 0x010101u;
}

// ---- painting ----------------------------------------------------------------------------

void EditingView::DrawBackground(cairo_t* cr) {
  const IntRect& c = layout_.Client();
  SetSourceArgb(cr, workspaceColour_);
  cairo_rectangle(cr, c.left, c.top, c.Width(), c.Height());
  cairo_fill(cr);
  if (!layout_.Valid()) return;
  const IntRect& s = layout_.Screen();
  SetSourceArgb(cr, sceneColour_);
  cairo_rectangle(cr, s.left, s.top, s.Width(), s.Height());
  cairo_fill(cr);
}

void EditingView::LoadScenePictures() {
  if (!document_ || !document_->CurrentScene()) return;
  const std::u16string& gallery = GalleryFolder();
  for (const auto& object : document_->CurrentScene()->ObjectList())
    pictures_.Load(PictureSourceOf(*object, gallery));
}

DrawContext EditingView::SceneContext(bool printing) {
  DrawContext context;
  context.layout = &layout_;
  context.mode = printing ? DrawMode::Print : DrawMode::Screen;
  context.selected = printing ? nullptr : document_->SelectedObject();
  context.unselectedOutline = unselectedOutline_;
  context.pictures = &pictures_;
  context.galleryFolder = &GalleryFolder();
  context.text = text_.get();
  context.markers = &markers_;
  context.gradientTiles = &gradientTiles_;
  return context;
}

std::vector<const CdxDataObject*> EditingView::SceneObjects(const IntRect* only) {
  std::vector<const CdxDataObject*> objects;
  if (!document_ || !layout_.Valid() || !document_->CurrentScene()) return objects;
  objects.reserve(document_->CurrentScene()->ObjectList().size());
  for (const auto& object : document_->CurrentScene()->ObjectList())
    if (!only || Intersect(*only, ObjectArea(*object))) objects.push_back(object.get());
  return objects;
}

void EditingView::DrawScene(cairo_t* cr, const DrawContext& context, const std::vector<const CdxDataObject*>& objects) {
  if (context.markers) context.markers->HideAll();
  if (objects.empty()) return;
  const bool printing = context.mode == DrawMode::Print;
  cairo_save(cr);
  cairo_set_antialias(cr, printing ? CAIRO_ANTIALIAS_DEFAULT : CAIRO_ANTIALIAS_NONE);
  // Whole pixels without smoothing on screen: curves need no finer steps.
  if (!printing) cairo_set_tolerance(cr, kScreenTolerance);
  for (const CdxDataObject* object : objects) DrawObject(cr, *object, context);
  cairo_restore(cr);
}

namespace {

// Whether this process may run on two processors or more: only then is a
// drawing split between threads.
bool TwoProcessors() {
  static const bool two = [] {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof(set), &set) != 0) return std::thread::hardware_concurrency() >= 2;
    return CPU_COUNT(&set) >= 2;
  }();
  return two;
}

// A drawing lower than this is made in one piece: handing a band over would
// cost more than half of it saves.
constexpr int kMinBandedRows = 128;

}  // namespace

// One job at a time on a thread of its own, kept from one drawing to the next:
// a thread started for each drawing costs a quarter of a millisecond.
class BandThread {
 public:
  BandThread() : thread_([this] { Run(); }) {}
  ~BandThread() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      stop_ = true;
    }
    wake_.notify_all();
    thread_.join();
  }
  BandThread(const BandThread&) = delete;
  BandThread& operator=(const BandThread&) = delete;

  // Runs `job` on the thread; Wait returns once it has run.
  void Start(std::function<void()> job) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      job_ = std::move(job);
    }
    wake_.notify_all();
  }
  void Wait() {
    std::unique_lock<std::mutex> lock(mutex_);
    done_.wait(lock, [this] { return !job_; });
  }

 private:
  void Run() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
      wake_.wait(lock, [this] { return stop_ || job_; });
      if (stop_) return;
      lock.unlock();
      job_();
      lock.lock();
      job_ = nullptr;
      done_.notify_all();
    }
  }

  std::mutex mutex_;
  std::condition_variable wake_, done_;
  std::function<void()> job_;
  bool stop_ = false;
  std::thread thread_;  // last: started once the rest is made
};

void EditingView::DrawLayer(cairo_surface_t* target, const IntRect* area) {
  const int width = cairo_image_surface_get_width(target), height = cairo_image_surface_get_height(target);
  // The rows split at the middle, the same for every drawing of this size.
  const int split = height >= kMinBandedRows && TwoProcessors() ? height / 2 : height;
  struct Band {
    int top, bottom;
    GradientTileCache* tiles;
    DrawnPixelCache* pixels;
    MarkerSet* markers;
  };
  std::vector<Band> bands;
  for (Band band : {Band{0, split, &gradientTiles_, &drawnPixels_, &markers_},
                    Band{split, height, &lowerTiles_, &lowerPixels_, &lowerMarkers_}}) {
    if (band.top >= band.bottom) continue;
    if (area && (area->bottom <= band.top || area->top >= band.bottom)) continue;
    bands.push_back(band);
  }
  if (bands.empty()) return;
  const bool banded = split < height;
  cairo_surface_flush(target);
  unsigned char* data = cairo_image_surface_get_data(target);
  const int stride = cairo_image_surface_get_stride(target);
  const DrawContext scene = SceneContext(false);
  // Which objects reach the area is found here, before the bands start.
  const std::vector<const CdxDataObject*> objects = SceneObjects(area);
  auto draw = [&](const Band& band, MarkerSet* markers, bool threads) {
    // Each band is an image of its own over the target's rows, so the
    // painter's own pixel writing and the kept pixels see a whole image.
    SurfacePtr rows;
    cairo_surface_t* onto = target;
    if (banded) {
      rows.reset(cairo_image_surface_create_for_data(data + ptrdiff_t(band.top) * stride, CAIRO_FORMAT_ARGB32, width,
                                                     band.bottom - band.top, stride));
      onto = rows.get();
    }
    ContextPtr cr(cairo_create(onto));
    if (band.top) cairo_translate(cr.get(), 0, -band.top);
    cairo_save(cr.get());
    if (area) {
      cairo_rectangle(cr.get(), area->left, area->top, area->Width(), area->Height());
      cairo_clip(cr.get());
    }
    DrawBackground(cr.get());
    cairo_restore(cr.get());
    DrawContext context = scene;
    context.gradientTiles = band.tiles;
    context.pixels = band.pixels;
    context.markers = markers;
    context.threads = threads;
    DrawScene(cr.get(), context, objects);
    DrawRuler(cr.get());
    cr.reset();
    if (rows) cairo_surface_finish(rows.get());
  };
  // The view's markers are placed by the band drawn on this thread.
  if (bands.size() == 1) {
    draw(bands.front(), &markers_, false);
  } else {
    if (!bandThread_) {
      try {
        bandThread_ = std::make_unique<BandThread>();
      } catch (const std::system_error&) {
      }
    }
    if (!bandThread_) {
      // No thread to be had: one band after the other.
      draw(bands[0], &markers_, false);
      draw(bands[1], bands[1].markers, false);
    } else {
      std::exception_ptr failed;
      {
        bandThread_->Start([&] {
          try {
            draw(bands[1], bands[1].markers, true);
          } catch (...) {
            failed = std::current_exception();
          }
        });
        // Waited for on every way out, a throw of this thread's band included.
        struct Waits {
          BandThread& thread;
          ~Waits() { thread.Wait(); }
        } waits{*bandThread_};
        draw(bands[0], &markers_, true);
      }
      if (failed) std::rethrow_exception(failed);
    }
  }
  cairo_surface_mark_dirty(target);
}

void EditingView::DrawRuler(cairo_t* cr) {
  if (!layout_.RulerShown()) return;
  const RulerMarks marks = ComputeRulerMarks(layout_);
  cairo_save(cr);
  cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
  cairo_set_source_rgb(cr, 0, 0, 0);
  cairo_set_line_width(cr, 1);
  for (const RulerTick& t : marks.ticks) {
    // Whole-pixel lines: through the middle of the pixels they cover.
    if (t.x0 == t.x1) {
      cairo_move_to(cr, t.x0 + 0.5, t.y0);
      cairo_line_to(cr, t.x1 + 0.5, t.y1);
    } else {
      cairo_move_to(cr, t.x0, t.y0 + 0.5);
      cairo_line_to(cr, t.x1, t.y1 + 0.5);
    }
  }
  cairo_stroke(cr);
  for (const RulerLabel& label : marks.labels) text_->DrawRulerLabel(cr, label);
  cairo_restore(cr);
}

void EditingView::DrawMarkers(cairo_t* cr) {
  cairo_save(cr);
  // The ruler's last label leaves a current point; an arc would join it with a line.
  cairo_new_path(cr);
  cairo_set_line_width(cr, 1);
  for (int k = kMarkerCount; k >= 1; --k) {
    const ViewMarker& m = markers_[MarkerKind(k)];
    if (!m.visible) continue;
    const double x = m.centreX + 0.5, y = m.centreY + 0.5;
    switch (m.kind) {
      case MarkerKind::Position:
      case MarkerKind::RotationHandle:
        cairo_new_sub_path(cr);
        cairo_arc(cr, x, y, 5, 0, 2 * kPiF);
        break;
      case MarkerKind::BoxCentre:
        cairo_move_to(cr, x - 6, y);
        cairo_line_to(cr, x, y - 6);
        cairo_line_to(cr, x + 6, y);
        cairo_line_to(cr, x, y + 6);
        cairo_close_path(cr);
        break;
      default:
        cairo_rectangle(cr, x - 4, y - 4, 8, 8);
        break;
    }
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_fill_preserve(cr);
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_stroke(cr);
    if (m.kind == MarkerKind::Position) {
      cairo_move_to(cr, x - 3, y);
      cairo_line_to(cr, x + 3, y);
      cairo_move_to(cr, x, y - 3);
      cairo_line_to(cr, x, y + 3);
      cairo_stroke(cr);
    }
  }
  cairo_restore(cr);
}

EditingView::LayerKey EditingView::CurrentLayerKey() const {
  LayerKey key;
  key.client = layout_.Client();
  key.valid = layout_.Valid();
  if (key.valid) key.screen = layout_.Screen();
  key.ruler = layout_.RulerShown();
  key.workspace = workspaceColour_;
  key.scene = sceneColour_;
  key.outline = unselectedOutline_;
  key.document = document_;
  key.pictureReads = pictures_.FileReads();
  const CdxDataScene* scene = document_ ? document_->CurrentScene() : nullptr;
  key.currentScene = scene;
  if (!scene) return key;
  key.selected = document_->SelectedObject();
  key.gallery = GalleryFolder();
  key.objects.reserve(scene->ObjectList().size());
  key.digests.reserve(scene->ObjectList().size());
  for (const auto& object : scene->ObjectList()) {
    key.objects.push_back(object.get());
    key.digests.push_back(DrawnStateDigest(*object));
  }
  return key;
}

bool EditingView::OnlySelectedObjectChanged(const LayerKey& key) const {
  if (!key.selected || key.digests.size() != layerKey_.digests.size()) return false;
  LayerKey kept = layerKey_;
  bool selectedChanged = false;
  for (size_t i = 0; i < key.objects.size(); ++i) {
    if (key.objects[i] == key.selected && kept.digests[i] != key.digests[i]) {
      kept.digests[i] = key.digests[i];
      selectedChanged = true;
    }
  }
  return selectedChanged && kept == key;
}

bool EditingView::StandInShowsTheScene() const {
  if (!layer_ || cairo_surface_status(layer_.get()) != CAIRO_STATUS_SUCCESS || !layerKey_.valid || !layout_.Valid())
    return false;
  LayerKey key = CurrentLayerKey();
  key.client = layerKey_.client;
  key.screen = layerKey_.screen;
  return key == layerKey_;
}

void EditingView::PaintStandIn(cairo_t* cr) {
  const IntRect& c = layout_.Client();
  SetSourceArgb(cr, workspaceColour_);
  cairo_rectangle(cr, c.left, c.top, c.Width(), c.Height());
  cairo_fill(cr);
  const IntRect& from = layerKey_.screen;
  const IntRect& to = layout_.Screen();
  if (from.Width() <= 0 || from.Height() <= 0) return;
  cairo_save(cr);
  cairo_translate(cr, to.left, to.top);
  cairo_scale(cr, double(to.Width()) / from.Width(), double(to.Height()) / from.Height());
  cairo_translate(cr, -from.left, -from.top);
  cairo_set_source_surface(cr, layer_.get(), 0, 0);
  // Only for the moments of the drag: the nearest pixel, the cheapest scaling.
  cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_FAST);
  cairo_rectangle(cr, 0, 0, cairo_image_surface_get_width(layer_.get()), cairo_image_surface_get_height(layer_.get()));
  cairo_fill(cr);
  cairo_restore(cr);
}

void EditingView::RefreshLayer() {
  // Pictures are read here, before the drawing loop, never inside it; a
  // picture read again is a change the key sees.
  LoadScenePictures();
  LayerKey key = CurrentLayerKey();
  const int width = std::max(1, layout_.Client().Width()), height = std::max(1, layout_.Client().Height());
  const bool sameSize = layer_ && cairo_image_surface_get_width(layer_.get()) == width &&
                        cairo_image_surface_get_height(layer_.get()) == height;
  if (sameSize && key == layerKey_) return;
  // An edit of the selected object alone: the scene is drawn again only where
  // the object stood and where it stands now; the objects above and below it
  // there are drawn again with it, in their order.
  IntRect damage;
  const bool partial = sameSize && OnlySelectedObjectChanged(key);
  // The areas known belong to the layout and selection they were found with.
  if (!partial) objectAreas_.clear();
  const IntRect selectedNow = key.selected ? SelectedObjectArea() : IntRect{};
  if (partial) damage = selectedArea_.Union(selectedNow);
  if (!sameSize) {
    // The old size's drawings go first, so the new one can take their memory.
    layer_.reset();
    scratch_.reset();
    // The background's opaque workspace fill sets every pixel of a client
    // that is not empty: then the memory needs no clearing first.
    const bool covered = layout_.Client().Width() >= 1 && layout_.Client().Height() >= 1;
    layer_ = CreateKeptImage(CAIRO_FORMAT_ARGB32, width, height, !covered);
  }
  if (!partial) {
    // What this drawing does not use goes; a partial one leaves out objects
    // whose pictures and gradients are still shown.
    pictures_.ResetUse();
    for (GradientTileCache* tiles : {&gradientTiles_, &lowerTiles_}) tiles->ResetUse();
    for (DrawnPixelCache* pixels : {&drawnPixels_, &lowerPixels_}) pixels->ResetUse();
    DrawLayer(layer_.get(), nullptr);
    pictures_.PurgeUnused();
    for (GradientTileCache* tiles : {&gradientTiles_, &lowerTiles_}) tiles->PurgeUnused();
    for (DrawnPixelCache* pixels : {&drawnPixels_, &lowerPixels_}) pixels->PurgeUnused();
    // Memory kept for images of a size left behind goes.
    TrimKeptImages(width, height);
  } else if (!damage.IsEmpty()) {
    RedrawLayerArea(damage);
  }
  selectedArea_ = selectedNow;
  layerKey_ = std::move(key);
}

void EditingView::RedrawLayerArea(const IntRect& area) {
  // Cairo draws a shape it cuts at a clip's edge a little differently (other
  // runs of gradient and picture pixels, other rounding), so the objects that
  // reach the area are drawn whole, unclipped, onto a drawing of the same size,
  // and the area alone is copied back: each pixel there is what a whole
  // drawing gives.
  const int32_t width = cairo_image_surface_get_width(layer_.get());
  const int32_t height = cairo_image_surface_get_height(layer_.get());
  // Of any content: only the area is copied back, and the background is drawn there first.
  if (!scratch_) scratch_ = CreateKeptImage(CAIRO_FORMAT_ARGB32, width, height, false);
  const bool scratch = cairo_surface_status(scratch_.get()) == CAIRO_STATUS_SUCCESS;
  // Without memory for the scratch drawing: everything again.
  DrawLayer(scratch ? scratch_.get() : layer_.get(), scratch ? &area : nullptr);
  if (!scratch) return;
  ContextPtr cr(cairo_create(layer_.get()));
  cairo_set_source_surface(cr.get(), scratch_.get(), 0, 0);
  cairo_set_operator(cr.get(), CAIRO_OPERATOR_SOURCE);
  cairo_rectangle(cr.get(), area.left, area.top, area.Width(), area.Height());
  cairo_fill(cr.get());
}

IntRect EditingView::ObjectArea(const CdxDataObject& object) {
  const bool selected = document_ && document_->SelectedObject() == &object;
  const uint64_t digest = DrawnStateDigest(object);
  auto known = objectAreas_.find(&object);
  if (known != objectAreas_.end() && known->second.digest == digest && known->second.selected == selected)
    return known->second.area;
  const IntRect area = InkArea([&](cairo_t* cr) {
    MarkerSet scratch;
    DrawContext context = SceneContext(false);
    context.markers = &scratch;
    cairo_save(cr);
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
    cairo_set_tolerance(cr, kScreenTolerance);
    DrawObject(cr, object, context);
    cairo_restore(cr);
  });
  objectAreas_[&object] = {digest, selected, area};
  return area;
}

void EditingView::DrawDragCopy(cairo_t* cr) {
  DrawContext context;
  context.layout = &layout_;
  context.unselectedOutline = unselectedOutline_;
  context.pictures = &pictures_;
  const std::u16string& gallery = GalleryFolder();
  context.galleryFolder = &gallery;
  context.text = text_.get();
  // The dragged copy changes size with every move: no tiles for it.
  cairo_save(cr);
  cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
  cairo_set_tolerance(cr, kScreenTolerance);
  DrawObject(cr, drag_.copy, context);
  cairo_restore(cr);
}

IntRect EditingView::DragCopyArea() {
  return InkArea([this](cairo_t* cr) { DrawDragCopy(cr); });
}

IntRect EditingView::SelectedObjectArea() {
  if (!document_ || !layout_.Valid() || !document_->CurrentScene() || !document_->SelectedObject()) return {};
  return ObjectArea(*document_->SelectedObject());
}

IntRect EditingView::InkArea(const std::function<void(cairo_t*)>& draw) {
  SurfacePtr recording(cairo_recording_surface_create(CAIRO_CONTENT_COLOR_ALPHA, nullptr));
  {
    ContextPtr cr(cairo_create(recording.get()));
    draw(cr.get());
  }
  double x = 0, y = 0, w = 0, h = 0;
  cairo_recording_surface_ink_extents(recording.get(), &x, &y, &w, &h);
  if (!(w > 0 && h > 0) || !std::isfinite(x + y + w + h)) return {};
  // A pixel more on each side for rounding to whole pixels.
  const IntRect& c = layout_.Client();
  return {std::max(c.left, int32_t(std::floor(std::max(x, -1e6))) - 1),
          std::max(c.top, int32_t(std::floor(std::max(y, -1e6))) - 1),
          std::min(c.right, int32_t(std::ceil(std::min(x + w, 1e6))) + 1),
          std::min(c.bottom, int32_t(std::ceil(std::min(y + h, 1e6))) + 1)};
}

void EditingView::Paint(cairo_t* cr) {
  cairo_save(cr);
  const bool dragging = !printing_ && previewing_ && drag_.mode != MarkerDragMode::None && layer_;
  // During a resize: the last drawing scaled, while it shows the scene as it
  // is; anything else changed is drawn exactly at once. No markers: they
  // stand where the last size put them.
  if (standIn_ && !dragging && !printing_) {
    if (StandInShowsTheScene()) {
      PaintStandIn(cr);
      cairo_restore(cr);
      return;
    }
    standIn_ = false;
  }
  // During a drag: the scene as it was when the drag began.
  if (!dragging && !printing_) RefreshLayer();
  if (printing_ || cairo_surface_status(layer_.get()) != CAIRO_STATUS_SUCCESS) {
    // A page, or no memory for the kept drawing: everything straight onto the context.
    layer_.reset();
    pictures_.ResetUse();
    gradientTiles_.ResetUse();
    LoadScenePictures();
    DrawBackground(cr);
    DrawScene(cr, SceneContext(printing_), SceneObjects(nullptr));
    pictures_.PurgeUnused();
    gradientTiles_.PurgeUnused();
    DrawRuler(cr);
    if (!printing_) DrawMarkers(cr);
    cairo_restore(cr);
    return;
  }
  cairo_set_source_surface(cr, layer_.get(), 0, 0);
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  cairo_rectangle(cr, 0, 0, cairo_image_surface_get_width(layer_.get()), cairo_image_surface_get_height(layer_.get()));
  cairo_fill(cr);
  cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
  if (dragging) DrawDragCopy(cr);
  else DrawMarkers(cr);
  cairo_restore(cr);
}

void EditingView::Print(cairo_t* cr, int32_t pageWidth, int32_t pageHeight) {
  const IntRect saved = layout_.Client();
  printing_ = true;
  RecalcLayout(pageWidth, pageHeight);
  Paint(cr);
  printing_ = false;
  RecalcLayout(saved.Width(), saved.Height());
  // The page placed no markers: the next paint draws the scene again.
  layer_.reset();
}

// ---- picking -----------------------------------------------------------------------------

CdxDataObject* EditingView::PickAt(float x, float y) {
  if (!document_ || !document_->CurrentScene()) return nullptr;
  // Each object alone, white on black, on the one pixel under the click.
  SurfacePtr pixel(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1));
  ContextPtr cr(cairo_create(pixel.get()));
  cairo_set_antialias(cr.get(), CAIRO_ANTIALIAS_NONE);
  cairo_translate(cr.get(), -std::floor(x), -std::floor(y));
  struct Candidate {
    CdxDataObject* object;
    float key;
  };
  std::vector<Candidate> candidates;
  DrawContext context;
  context.layout = &layout_;
  context.mode = DrawMode::Pick;
  context.text = text_.get();
  PointF centre;
  context.centreOut = &centre;
  for (const auto& object : document_->CurrentScene()->ObjectList()) {
    cairo_save(cr.get());
    cairo_set_operator(cr.get(), CAIRO_OPERATOR_SOURCE);
    cairo_set_source_rgba(cr.get(), 0, 0, 0, 1);
    cairo_paint(cr.get());
    cairo_restore(cr.get());
    if (!DrawObject(cr.get(), *object, context)) continue;
    cairo_surface_flush(pixel.get());
    const uint32_t value = *reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(pixel.get()));
    if (value == 0xFF000000u) continue;
    const float dx = centre.x - x, dy = centre.y - y;
    candidates.push_back({object.get(), dx * dx + dy * dy});
  }
  if (candidates.empty()) return nullptr;
  std::stable_sort(candidates.begin(), candidates.end(),
                   [](const Candidate& a, const Candidate& b) { return a.key < b.key; });
  // Clicking again on the same spot moves on to the next nearer-centred object.
  const CdxDataObject* selected = document_->SelectedObject();
  for (size_t i = 0; i < candidates.size(); ++i)
    if (candidates[i].object == selected) return candidates[(i + 1) % candidates.size()].object;
  return candidates.front().object;
}

// ---- mouse -------------------------------------------------------------------------------

void EditingView::HitTestMarkers(float x, float y) {
  // The markers of a stand-in stand where the last size put them: none is hit.
  hovered_ = standIn_ ? MarkerKind::None : markers_.HitTest(x, y);
}

ViewCursor EditingView::Cursor() const {
  if (hovered_ == MarkerKind::None) return ViewCursor::Default;
  return MarkerInfo(hovered_).cursor;
}

bool EditingView::StartDrag(MarkerKind kind) {
  CdxDataObject* selected = document_ ? document_->SelectedObject() : nullptr;
  if (!selected) return false;
  const MarkerDragMode mode = MarkerInfo(kind).drag;
  drag_.copy = *selected;
  drag_.pivotStart = Whole(markers_[MarkerKind::Position]);
  drag_.boxCentreStart = Whole(markers_[MarkerKind::BoxCentre]);
  drag_.grab = drag_.boxCentreStart;
  if (mode == MarkerDragMode::MoveByPosition) drag_.grab = drag_.pivotStart;
  drag_.copy.GetScale(&drag_.startX, &drag_.startY, &drag_.startZ, &drag_.scaleBy);
  drag_.copy.GetOrientation(nullptr, nullptr, &drag_.orientationZ);
  drag_.mirroredVertically = drag_.startY.maximum < 0;
  const CdxDataMesh& mesh = drag_.copy.mesh;
  const bool builtIn = mesh.GetSourceKind() == SourceKind::GuidNumber && mesh.SourceGuid().IsNil();
  drag_.shapeCode = builtIn ? mesh.SourceNumber() : 0xFFFFFFFFu;
  drag_.mode = mode;
  return true;
}

void EditingView::OnLButtonDown(float x, float y, KeyModifiers) {
  // A press ends the wait for the size to settle: the markers are placed at
  // this size before they are hit.
  if (standIn_) {
    standIn_ = false;
    RefreshLayer();
    host_.Redraw();
  }
  HitTestMarkers(x, y);
  previewing_ = false;
  if (hovered_ != MarkerKind::None) {
    if (StartDrag(hovered_)) {
      // Scaling drags grab the point pressed, moves the marker's own centre.
      if (drag_.mode >= MarkerDragMode::ScaleWidthAndHeight && drag_.mode <= MarkerDragMode::ScaleHeight)
        drag_.grab = {x, y};
      host_.CaptureMouse();
      mouseCaptured_ = true;
    }
    return;
  }
  if (!document_ || !document_->CurrentScene()) return;
  host_.SelectObject(PickAt(x, y));
}

void EditingView::OnMouseMove(float x, float y, KeyModifiers modifiers) {
  if (drag_.mode == MarkerDragMode::None) {
    HitTestMarkers(x, y);
    return;
  }
  const bool first = !previewing_;
  if (first) {
    RefreshLayer();
    previewing_ = true;
    dragCopyArea_ = {};
  }
  ApplyDrag(x, y, false, modifiers);
  const IntRect area = DragCopyArea();
  if (first) {
    // The markers go: the whole view once.
    host_.Redraw();
  } else {
    // Where the copy was and where it is now.
    const IntRect damaged = dragCopyArea_.Union(area);
    if (!damaged.IsEmpty()) host_.RedrawArea(damaged);
  }
  dragCopyArea_ = area;
}

void EditingView::OnLButtonUp(float x, float y, KeyModifiers modifiers) {
  EndDragPreview();
  if (drag_.mode != MarkerDragMode::None && document_) ApplyDrag(x, y, true, modifiers);
  drag_.mode = MarkerDragMode::None;
  SetStatus(u"");
}

void EditingView::EndDragPreview() {
  if (mouseCaptured_) {
    host_.ReleaseMouse();
    mouseCaptured_ = false;
  }
  previewing_ = false;
}

void EditingView::SetStatus(std::u16string text) {
  status_ = std::move(text);
  host_.SetStatusText(status_);
}

void EditingView::ApplyDrag(float px, float py, bool commit, KeyModifiers modifiers) {
  const bool snap = snap_ && !modifiers.ctrl;
  // The nearest whole number of steps on either side of zero, as the nearest
  // float to that many hundredths: the status text then shows exactly that
  // number of percent, and no step shows as 0.
  const double stepsPerUnit = std::round(1.0 / snapStep_);
  auto snapped = [&](float v) {
    if (!snap) return v;
    const double steps = std::round(double(v) * stepsPerUnit);
    return steps == 0 ? 0.0f : static_cast<float>(steps / stepsPerUnit);
  };
  const IntRect& s = layout_.Screen();
  const PointF f = layout_.PointToViewFraction(px, py);
  const MarkerDragMode mode = drag_.mode;

  if (mode == MarkerDragMode::MoveByPosition || mode == MarkerDragMode::MoveByBoxCentre) {
    const float gx = Ratio(drag_.grab.x - drag_.pivotStart.x, float(s.Width()));
    const float gy = Ratio(drag_.grab.y - drag_.pivotStart.y, float(s.Height()));
    const float nx = snapped(f.x - gx), ny = snapped(f.y + gy);
    const ValueRange rx = ValueRange::Of(nx, nx), ry = ValueRange::Of(ny, ny);
    std::u16string text = FormatStatus(StudioString(kStringMoving, u"Moving: x=%g  y=%g"),
                                       {FormatFloat(nx * 100.0f), FormatFloat(ny * 100.0f)});
    if (mode == MarkerDragMode::MoveByBoxCentre) text += StudioString(kStringObjectOrigin, u" (object origin)");
    if (commit) {
      document_->SetObjectPosition(&rx, &ry);
    } else {
      drag_.copy.values.position[0] = rx;
      drag_.copy.values.position[1] = ry;
      drag_.copy.SetModified();
    }
    SetStatus(std::move(text));
    return;
  }

  if (mode == MarkerDragMode::RotateZ) {
    float a = std::atan2(py - drag_.pivotStart.y, px - drag_.pivotStart.x) + kPiF / 2;
    if (drag_.mirroredVertically) a -= kPiF;
    if (a < 0) a += 2 * kPiF;
    // Snapped to whole degrees through the float conversion, so a snapped
    // turn stores the same bits as the same degrees typed in the grid.
    if (snap) a = platform::DegreesToRadians(std::trunc(platform::RadiansToDegrees(a)));
    const ValueRange rz = ValueRange::Of(a, a);
    if (commit) {
      document_->SetObjectOrientation(rz);
    } else {
      drag_.copy.SetOrientation(nullptr, nullptr, &rz);
    }
    SetStatus(FormatStatus(StudioString(kStringOrientating, u"Orientating: z=%g"), {FormatFloat(platform::RadiansToDegrees(a))}));
    return;
  }

  // Scaling: the pointer and the grab point, turned back by the object's own
  // turn about the box centre, give the ratios of the new to the old size.
  const PointF c = layout_.PointToViewFraction(drag_.boxCentreStart.x, drag_.boxCentreStart.y);
  const float angle = Mid(drag_.copy.values.orientation[2]);
  const PointF g = RotateAbout(layout_.PointToViewFraction(drag_.grab.x, drag_.grab.y), c, angle);
  const PointF p = RotateAbout(f, c, angle);
  float kx = Ratio(p.x - c.x, g.x - c.x), ky = Ratio(p.y - c.y, g.y - c.y);
  if (modifiers.shift) kx = ky = std::max(kx, ky);
  const bool changeX = mode == MarkerDragMode::ScaleWidthAndHeight || mode == MarkerDragMode::ScaleWidth;
  const bool changeY = mode == MarkerDragMode::ScaleWidthAndHeight || mode == MarkerDragMode::ScaleHeight;
  // The depth of 3D shapes, text and meshes follows the width.
  const bool changeZ = changeX && (drag_.shapeCode & kDepthFollowsWidth) != 0;
  const ValueRange rx = ValueRange::Of(snapped(kx * drag_.startX.minimum), snapped(kx * drag_.startX.maximum));
  const ValueRange ry = ValueRange::Of(snapped(ky * drag_.startY.minimum), snapped(ky * drag_.startY.maximum));
  const ValueRange rz = ValueRange::Of(snapped(kx * drag_.startZ.minimum), snapped(kx * drag_.startZ.maximum));
  std::u16string scaleByName;
  ScaleByToText(drag_.scaleBy, scaleByName);
  SetStatus(FormatStatus(StudioString(kStringScaling, u"Scaling by %s: x=%s  y=%s  z=%s"),
                         {scaleByName, changeX ? FormatFloat(rx.minimum * 100.0f) : u"x",
                          changeY ? FormatFloat(ry.minimum * 100.0f) : u"y", changeZ ? FormatFloat(rz.minimum * 100.0f) : u"z"}));
  const ValueRange* ox = changeX ? &rx : nullptr;
  const ValueRange* oy = changeY ? &ry : nullptr;
  const ValueRange* oz = changeZ ? &rz : nullptr;
  if (commit) document_->SetObjectScale(ox, oy, oz);
  else drag_.copy.SetScaleOptional(ox, oy, oz, nullptr);
}

// ---- keys --------------------------------------------------------------------------------

void EditingView::OnChar(uint32_t character) {
  if (character == kCharTab) {
    host_.SelectNextTreeObject();
  } else if (character == kCharEscape) {
    EndDragPreview();
    if (drag_.mode != MarkerDragMode::None) {
      drag_.mode = MarkerDragMode::None;
      hovered_ = MarkerKind::None;
      host_.Redraw();
    }
  }
}

void EditingView::OnKeyDown(uint32_t key, KeyModifiers modifiers) {
  if (!document_) return;
  if (key >= kKeyLeft && key <= kKeyDown) {
    if (document_->CurrentScene()) document_->NudgeSelectedObject(key, modifiers.shift, modifiers.ctrl);
  } else if (key == kKeyDelete) {
    document_->DeleteObject(false, document_->SelectedObject());
  }
}

void EditingView::ToggleRuler() {
  layout_.SetRulerShown(!layout_.RulerShown());
  ComputeScreenRect();
  host_.Redraw();
  host_.SaveShowRuler(layout_.RulerShown());
}

}  // namespace studio::document
