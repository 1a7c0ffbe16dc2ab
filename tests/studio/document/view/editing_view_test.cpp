#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <optional>
#include <tuple>
#include <vector>

#include "platform/core/angles.h"
#include "platform/core/text.h"
#include "scene_model/embedded_data_map.h"
#include "scene_model/format_constants.h"
#include "scene_model/scene_record.h"
#include "scene_model/studio_texts.h"
#include "scene_model/text_fields.h"
#include "studio/document/studio_fixture.h"
#include "studio/document/template_variables.h"
#include "studio/document/view/editing_view.h"
#include "studio/document/view/kept_images.h"
#include "studio/document/view/picture_cache.h"
#include "studio/document/view/view_text.h"
#include "studio/document/view/view_test_support.h"

using namespace scene_model;
using namespace studio::document;

namespace studio::document {
namespace {

class FakeViewHost : public ViewHost {
 public:
  void SelectObject(CdxDataObject* object) override {
    selections.push_back(object);
    doc->SetSelection(doc->CurrentScene(), object);
  }
  void SetStatusText(const std::u16string& text) override { statuses.push_back(text); }
  void Redraw() override {
    ++redraws;
    area.reset();
  }
  void RedrawArea(const IntRect& damaged) override {
    ++redraws;
    area = damaged;
  }
  void CaptureMouse() override { captured = true; }
  void ReleaseMouse() override { captured = false; }
  void SelectNextTreeObject() override { ++tabs; }
  void SaveShowRuler(bool shown) override { savedRuler = shown; }
  bool SettleSizeLater() override {
    ++settleRequests;
    return waitsForSizes;
  }

  StudioDocument* doc = nullptr;
  bool waitsForSizes = false;  // as a window with a timer: SettleSize comes later
  int settleRequests = 0;
  std::vector<CdxDataObject*> selections;
  std::vector<std::u16string> statuses;
  int redraws = 0;
  std::optional<IntRect> area;  // the last redraw's area; nothing: the whole view
  bool captured = false;
  int tabs = 0;
  std::optional<bool> savedRuler;
};

std::string Utf8(const std::u16string& s) { return platform::Utf16ToUtf8(s); }

// The document's 1920 x 1080 screen in a 1000 x 548 client without a ruler:
// the screen rectangle is (20, 4, 980, 544), 960 x 540.
class EditingViewTest : public StudioTest {
 protected:
  EditingViewTest() : view(viewHost, pictures, ViewSettings{false, std::nullopt, 0xABABAB}) {
    viewHost.doc = &doc;
    EXPECT_TRUE(doc.NewDocument({}));
    view.SetDocument(&doc);
    view.RecalcLayout(1000, 548);
    EXPECT_EQ(view.Layout().Screen(), (IntRect{20, 4, 980, 544}));
  }
  ~EditingViewTest() override {
    if (surface) cairo_surface_destroy(surface);
  }

  CdxDataObject& AddShape(uint32_t code, float x, float y, float sx, float sy, uint32_t argb = 0xFFFF0000) {
    doc.InsertObject2D(code);
    CdxDataObject& o = Selected();
    o.values.position[0] = ValueRange::Of(x, x);
    o.values.position[1] = ValueRange::Of(y, y);
    o.values.scale[0] = ValueRange::Of(sx, sx);
    o.values.scale[1] = ValueRange::Of(sy, sy);
    o.SetMaterialColor(kOwnMaterialKey, argb);
    return o;
  }

  // A text object showing "Prices" at (x, y).
  CdxDataObject& AddText(float x, float y) {
    static const std::u16string kText = u"Prices";
    doc.InsertObject2D(0xF0000000);
    CdxDataObject& o = Selected();
    o.mesh.SetText(&kText);
    o.values.position[0] = ValueRange::Of(x, x);
    o.values.position[1] = ValueRange::Of(y, y);
    return o;
  }

  // Paints the whole view into an image surface, as the window's paint does.
  cairo_surface_t* Paint() {
    if (!surface) surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1000, 548);
    cairo_t* cr = cairo_create(surface);
    view.Paint(cr);
    cairo_destroy(cr);
    return surface;
  }

  // Paints only the area the view last asked to redraw, as the window does.
  cairo_surface_t* PaintAsAsked() {
    if (!surface) surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1000, 548);
    cairo_t* cr = cairo_create(surface);
    if (const auto& a = viewHost.area) {
      cairo_rectangle(cr, a->left, a->top, a->Width(), a->Height());
      cairo_clip(cr);
    }
    view.Paint(cr);
    cairo_destroy(cr);
    return surface;
  }

  PointF MarkerCentre(MarkerKind kind) const {
    const ViewMarker& m = view.Markers()[kind];
    EXPECT_TRUE(m.visible) << int(kind);
    return {float(m.centreX), float(m.centreY)};
  }

  void Drag(PointF from, PointF to, KeyModifiers modifiers = {}) {
    view.OnLButtonDown(from.x, from.y, modifiers);
    view.OnMouseMove(to.x, to.y, modifiers);
    view.OnLButtonUp(to.x, to.y, modifiers);
  }

  FakeViewHost viewHost;
  PictureCache pictures;
  EditingView view;
  cairo_surface_t* surface = nullptr;
};

TEST_F(EditingViewTest, RepeatedClicksCycleFromTheNearestCentreOutward) {
  CdxDataObject& a = AddShape(1, 0.5f, 0.5f, 0.2f, 0.2f);   // centre (500, 274), 108 pixels
  CdxDataObject& far = AddShape(1, 0.54f, 0.5f, 0.2f, 0.2f);
  CdxDataObject& near = AddShape(1, 0.52f, 0.5f, 0.2f, 0.2f);
  AddShape(1, 0.5f, 0.5f, 0.2f, 0.2f).values.position[0] = ValueRange::Of(0.2f, 0.8f);  // no place
  AddShape(1, 0.5f, 0.5f, 0.2f, 0.2f).values.objectFlags |= 0x10000000;                // hidden
  doc.SetSelection(doc.CurrentScene(), nullptr);
  Paint();
  // (515, 295) lies in all three and on none of their markers.
  for (CdxDataObject* expected : {&near, &a, &far, &near}) {
    view.OnLButtonDown(515, 295, {});
    ASSERT_EQ(view.DragMode(), MarkerDragMode::None);
    view.OnLButtonUp(515, 295, {});
    ASSERT_FALSE(viewHost.selections.empty());
    EXPECT_EQ(viewHost.selections.back(), expected);
    Paint();
  }
  // Empty space clears the selection.
  view.OnLButtonDown(100, 100, {});
  EXPECT_EQ(viewHost.selections.back(), nullptr);
}

TEST_F(EditingViewTest, MarkersFollowTheSelectedObjectAndItsOriginOffset) {
  CdxDataObject& o = AddShape(1, 0.5f, 0.5f, 0.2f, 0.2f);
  Paint();
  EXPECT_FALSE(view.Markers()[MarkerKind::Position].visible);  // no origin offset
  EXPECT_EQ(MarkerCentre(MarkerKind::BoxCentre), (PointF{500, 274}));
  EXPECT_EQ(MarkerCentre(MarkerKind::TopLeft), (PointF{446, 220}));
  EXPECT_EQ(MarkerCentre(MarkerKind::RotationHandle), (PointF{500, 247}));
  o.values.originOffset[0] = ValueRange::Of(0.1f, 0.1f);  // 54 pixels of the smaller side 540
  Paint();
  EXPECT_EQ(MarkerCentre(MarkerKind::Position), (PointF{500, 274}));
  EXPECT_EQ(MarkerCentre(MarkerKind::BoxCentre), (PointF{554, 274}));
  // A flat object has no height markers and no corners.
  o.values.scale[1] = ValueRange::Of(0, 0);
  Paint();
  EXPECT_FALSE(view.Markers()[MarkerKind::TopCentre].visible);
  EXPECT_FALSE(view.Markers()[MarkerKind::TopLeft].visible);
  EXPECT_TRUE(view.Markers()[MarkerKind::RightMiddle].visible);
  // Nothing selected: no markers.
  doc.SetSelection(doc.CurrentScene(), nullptr);
  Paint();
  for (int k = 1; k <= kMarkerCount; ++k) EXPECT_FALSE(view.Markers()[MarkerKind(k)].visible);
}

TEST_F(EditingViewTest, HoveringAMarkerChoosesItsCursor) {
  AddShape(1, 0.5f, 0.5f, 0.2f, 0.2f);
  Paint();
  const std::pair<PointF, ViewCursor> cases[] = {
      {{500, 247}, ViewCursor::Rotate},   {{554, 328}, ViewCursor::SizeNWSE}, {{446, 328}, ViewCursor::SizeNESW},
      {{500, 222}, ViewCursor::SizeNS},   {{556, 274}, ViewCursor::SizeWE},   {{502, 274}, ViewCursor::SizeAll},
      {{700, 100}, ViewCursor::Default},
  };
  for (const auto& [at, cursor] : cases) {
    view.OnMouseMove(at.x, at.y, {});
    EXPECT_EQ(view.Cursor(), cursor) << at.x << "," << at.y;
  }
}

TEST_F(EditingViewTest, MovingByTheBoxCentreKeepsItUnderThePointerInOneUndoStep) {
  CdxDataObject& o = AddShape(1, 0.5f, 0.5f, 0.2f, 0.2f);
  o.values.originOffset[0] = ValueRange::Of(0.1f, 0.1f);
  Paint();
  const int undoBefore = doc.UndoStack().Position();
  view.OnLButtonDown(554, 274, {});
  ASSERT_EQ(view.DragMode(), MarkerDragMode::MoveByBoxCentre);
  EXPECT_TRUE(viewHost.captured);
  view.OnMouseMove(654, 174, {});
  EXPECT_EQ(Utf8(view.StatusText()), "Moving: x=60  y=69 (object origin)");
  // The preview changes the drag copy only.
  EXPECT_FLOAT_EQ(view.DragCopy()->values.position[0].minimum, 0.6f);
  EXPECT_FLOAT_EQ(o.values.position[0].minimum, 0.5f);
  Paint();
  view.OnLButtonUp(654, 174, {});
  EXPECT_FLOAT_EQ(o.values.position[0].minimum, 0.6f);
  EXPECT_FLOAT_EQ(o.values.position[1].minimum, 0.69f);
  EXPECT_EQ(doc.UndoStack().Position(), undoBefore + 1);
  EXPECT_FALSE(viewHost.captured);
  EXPECT_EQ(view.DragMode(), MarkerDragMode::None);
  EXPECT_EQ(viewHost.statuses.back(), u"");
  // The box centre is where the pointer let go, to the nearest 1 %.
  Paint();
  EXPECT_NEAR(MarkerCentre(MarkerKind::BoxCentre).x, 654, 5);
}

// A move snaps to the nearest 1 % on both sides of zero, and the value and
// its status text are that many hundredths exactly.
TEST_F(EditingViewTest, MovesSnapToTheNearestPercentOnBothSidesOfZero) {
  CdxDataObject& o = AddShape(1, 0.5f, 0.5f, 0.2f, 0.2f);
  Paint();
  struct Case {
    float target;  // where the pointer takes the object's x before snapping
    int percent;
  };
  const Case cases[] = {{-0.30f, -30}, {-0.296f, -30}, {-0.294f, -29}, {0, 0},      {-0.003f, 0},
                        {0.003f, 0},   {-0.006f, -1},  {0.006f, 1},    {0.794f, 79}};
  // The view's fractions per pixel across.
  const float perPixel =
      (view.Layout().PointToViewFraction(1000, 274).x - view.Layout().PointToViewFraction(0, 274).x) / 1000;
  for (const Case& tc : cases) {
    const struct {
      float x;
      int percent;
    } c{500 + (tc.target - 0.5f) / perPixel, tc.percent};
    view.OnLButtonDown(500, 274, {});
    ASSERT_TRUE(view.DragMode() == MarkerDragMode::MoveByPosition || view.DragMode() == MarkerDragMode::MoveByBoxCentre);
    view.OnMouseMove(c.x, 274, {});
    const std::string status = Utf8(view.StatusText());
    const std::string expected = "Moving: x=" + std::to_string(c.percent) + "  y=50";
    EXPECT_EQ(status.substr(0, expected.size()), expected) << c.x;
    EXPECT_TRUE(status.size() == expected.size() || status[expected.size()] == ' ') << status;
    view.OnLButtonUp(c.x, 274, {});
    EXPECT_EQ(o.values.position[0].minimum, static_cast<float>(c.percent / 100.0)) << c.x;
    EXPECT_FALSE(std::signbit(o.values.position[0].minimum) && c.percent == 0) << c.x;
    o.values.position[0] = ValueRange::Of(0.5f, 0.5f);
    Paint();
  }
}

TEST_F(EditingViewTest, EscapeEndsADragWithoutChangingTheDocument) {
  CdxDataObject& o = AddShape(1, 0.5f, 0.5f, 0.2f, 0.2f);
  Paint();
  const auto before = DocumentBytes(doc.Record());
  const int undoBefore = doc.UndoStack().Position();
  view.OnLButtonDown(500, 274, {});
  view.OnMouseMove(700, 100, {});
  view.OnChar(kCharEscape);
  EXPECT_EQ(view.DragMode(), MarkerDragMode::None);
  EXPECT_FALSE(viewHost.captured);
  view.OnLButtonUp(700, 100, {});
  EXPECT_FLOAT_EQ(o.values.position[0].minimum, 0.5f);
  EXPECT_EQ(DocumentBytes(doc.Record()), before);
  EXPECT_EQ(doc.UndoStack().Position(), undoBefore);
}

TEST_F(EditingViewTest, ADragWhoseObjectWentAwayCommitsNothing) {
  AddShape(1, 0.5f, 0.5f, 0.2f, 0.2f);
  Paint();
  view.OnLButtonDown(500, 274, {});
  view.OnMouseMove(700, 100, {});
  dialogs.confirms.push_back(true);
  view.OnKeyDown(kKeyDelete, {});
  ASSERT_TRUE(doc.CurrentScene()->ObjectList().empty());
  const int undoAfterDelete = doc.UndoStack().Position();
  view.OnLButtonUp(700, 100, {});
  EXPECT_EQ(doc.UndoStack().Position(), undoAfterDelete);
  // A document closed during a drag ends the drag.
  AddShape(1, 0.5f, 0.5f, 0.2f, 0.2f);
  Paint();
  view.OnLButtonDown(500, 274, {});
  view.SetDocument(nullptr);
  EXPECT_EQ(view.DragMode(), MarkerDragMode::None);
  view.OnMouseMove(600, 200, {});
  view.OnLButtonUp(600, 200, {});
  EXPECT_FALSE(viewHost.captured);
}

TEST_F(EditingViewTest, RotationByTheHandle) {
  CdxDataObject& o = AddShape(1, 0.5f, 0.5f, 0.2f, 0.2f);  // pivot (500, 274)
  struct Case {
    const char* what;
    PointF to;
    bool ctrl;
    float degrees;
    const char* status;
  };
  const float dy = float(200 * std::tan(platform::DegreesToRadians(0.6)));
  const Case cases[] = {
      {"straight above", {500, 100}, false, 0, "Orientating: z=0"},
      {"straight right", {700, 274}, false, 90, "Orientating: z=90"},
      {"90.6 snaps to whole degrees", {700, 274 + dy}, false, 90, "Orientating: z=90"},
      {"Ctrl does not snap", {700, 274 + dy}, true, 90.6f, "Orientating: z=90.6"},
      {"straight below", {500, 400}, false, 180, "Orientating: z=180"},
      {"left is 270, never negative", {300, 274}, false, 270, "Orientating: z=270"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    o.values.orientation[2] = ValueRange::Of(0, 0);
    Paint();
    view.OnLButtonDown(500, 247, {});
    ASSERT_EQ(view.DragMode(), MarkerDragMode::RotateZ);
    view.OnMouseMove(c.to.x, c.to.y, {false, c.ctrl});
    EXPECT_EQ(Utf8(view.StatusText()), c.status);
    view.OnLButtonUp(c.to.x, c.to.y, {false, c.ctrl});
    EXPECT_NEAR(platform::RadiansToDegrees(double(o.values.orientation[2].minimum)), c.degrees, 1e-3);
  }
}

TEST_F(EditingViewTest, ScalingDragsWithTheirStatusTexts) {
  struct Case {
    const char* what;
    uint32_t code;
    uint8_t scaleBy;
    PointF from, to;
    KeyModifiers modifiers;
    const char* status;
    float x, y, z;
  };
  // A half-screen object at the centre: box (260, 139) - (740, 409) with scale-by Screen.
  const Case cases[] = {
      {"height only", 1, 1, {500, 409}, {500, 598}, {}, "Scaling by Screen: x=x  y=120  z=z", 0.5f, 1.2f, 1},
      {"width of a flat shape leaves the depth", 1, 1, {740, 274}, {860, 274}, {},
       "Scaling by Screen: x=75  y=y  z=z", 0.75f, 0.5f, 1},
      {"width of a sphere takes the depth along", 0x10001001, 1, {740, 274}, {860, 274}, {},
       "Scaling by Screen: x=75  y=y  z=150", 0.75f, 0.5f, 1.5f},
      {"corner with Shift takes the larger ratio", 1, 1, {740, 409}, {860, 450}, {true, false},
       "Scaling by Screen: x=75  y=75  z=z", 0.75f, 0.75f, 1},
      {"Ctrl keeps the exact value", 1, 1, {740, 274}, {863, 274}, {false, true},
       "Scaling by Screen: x=75.625  y=y  z=z", 0.75625f, 0.5f, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CdxDataObject& o = AddShape(c.code, 0.5f, 0.5f, 0.5f, 0.5f);
    o.values.scaleBy = c.scaleBy;
    o.values.scale[2] = ValueRange::Of(1, 1);
    Paint();
    doc.UndoStack().Clear();
    Drag(c.from, c.to, c.modifiers);
    EXPECT_EQ(Utf8(viewHost.statuses[viewHost.statuses.size() - 2]), c.status);
    EXPECT_NEAR(o.values.scale[0].minimum, c.x, 1e-5);
    EXPECT_NEAR(o.values.scale[1].minimum, c.y, 1e-5);
    EXPECT_NEAR(o.values.scale[2].minimum, c.z, 1e-5);
    EXPECT_EQ(o.values.scaleBy, c.scaleBy);
    EXPECT_EQ(doc.UndoStack().Position(), 1);  // one step
    doc.DeleteObject(true, &o);
  }
}

TEST_F(EditingViewTest, PaintedPixelsInsideAndOutsideAnObject) {
  doc.CurrentScene()->backgroundColour = 0xFF000080;  // navy
  doc.UpdateSceneColours();
  view.OnUpdate(kHintBackground);
  EXPECT_EQ(view.UnselectedOutlineColour(), 0xFFFFFFFFu);  // white outlines on a dark scene
  AddShape(1, 0.25f, 0.5f, 0.2f, 0.2f, 0xFFFF0000);   // unselected: a quarter of its alpha
  AddShape(0x101, 0.75f, 0.5f, 0.3f, 0.3f, 0xFF00FF00);  // selected: 7/10
  cairo_surface_t* s = Paint();
  if (const char* out = std::getenv("STUDIO_VIEW_PNG")) cairo_surface_write_to_png(s, out);
  auto channel = [](uint32_t p, int shift) { return int((p >> shift) & 0xFF); };
  // Red square centre (260, 274): 63/255 red over navy.
  const uint32_t red = PixelAt(s, 250, 260);
  EXPECT_NEAR(channel(red, 16), 63, 2);
  EXPECT_NEAR(channel(red, 0), 0x80 * (255 - 63) / 255, 2);
  // The selected disc at (740, 274): 178/255 green.
  const uint32_t green = PixelAt(s, 760, 300);
  EXPECT_NEAR(channel(green, 8), 178, 2);
  // The scene outside the objects, and the workspace outside the screen.
  EXPECT_EQ(PixelAt(s, 500, 100), 0xFF000080u);
  EXPECT_EQ(PixelAt(s, 5, 300), 0xFFABABABu);
  // The disc is round: near its box's corner the scene shows.
  EXPECT_EQ(PixelAt(s, 740 - 70, 274 - 60), 0xFF000080u);
}

// With the ruler shown, the scene around a selected object holds nothing but
// the scene's colour: no stray line from the ruler's labels to a marker.
TEST_F(EditingViewTest, TheRulerLeavesNoLineToTheMarkers) {
  doc.CurrentScene()->backgroundColour = 0xFF000080;
  doc.UpdateSceneColours();
  view.OnUpdate(kHintBackground);
  view.ToggleRuler();
  ASSERT_TRUE(view.RulerShown());
  AddShape(1, 0.5f, 0.5f, 0.2f, 0.2f);
  cairo_surface_t* s = Paint();
  ASSERT_TRUE(view.Markers()[MarkerKind::RotationHandle].visible);
  const IntRect screen = view.Layout().Screen();
  const PointF topLeft = MarkerCentre(MarkerKind::TopLeft), bottomRight = MarkerCentre(MarkerKind::BottomRight);
  int stray = 0;
  for (int y = screen.top; y < screen.bottom; ++y)
    for (int x = screen.left; x < screen.right; ++x) {
      const bool nearObject =
          x > topLeft.x - 8 && x < bottomRight.x + 8 && y > topLeft.y - 8 && y < bottomRight.y + 8;
      if (!nearObject && PixelAt(s, x, y) != 0xFF000080u) ++stray;
    }
  EXPECT_EQ(stray, 0);
}

TEST_F(EditingViewTest, PicturesFillTheirObjectAndAreReadOncePerAppearance) {
  TempFolder dir;
  WritePng(dir / "blue.png", 16, 16, 0xFF0000FF);
  CdxDataObject& o = AddShape(1, 0.5f, 0.5f, 0.2f, 0.2f, 0xFFFFFFFF);
  const std::u16string path = platform::Utf8ToUtf16((dir / "blue.png").string());
  o.SetMaterialPicture(kOwnMaterialKey, &path, uint16_t(SourceKind::File));
  doc.SetSelection(doc.CurrentScene(), nullptr);
  cairo_surface_t* s = Paint();
  EXPECT_NEAR(int(PixelAt(s, 500, 274) & 0xFF), 63, 2);  // blue at a quarter over black
  EXPECT_EQ(pictures.FileReads(), 1u);
  Paint();
  Paint();
  EXPECT_EQ(pictures.FileReads(), 1u);
  // The object goes: its picture goes at the end of the next paint.
  doc.DeleteObject(true, &o);
  Paint();
  EXPECT_EQ(pictures.EntryCount(), 0u);
}

// A picture drawn at a fraction of its size (from one of its halvings) still
// spans its object once: four stripes across the picture are four stripes
// across the box, in order.
TEST_F(EditingViewTest, APictureDrawnSmallStillSpansItsObject) {
  TempFolder dir;
  constexpr uint32_t kStripes[4] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFF00};
  cairo_surface_t* picture = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 256, 256);
  cairo_t* pc = cairo_create(picture);
  for (int i = 0; i < 4; ++i) {
    SetSourceArgb(pc, kStripes[i]);
    cairo_rectangle(pc, 64 * i, 0, 64, 256);
    cairo_fill(pc);
  }
  cairo_destroy(pc);
  ASSERT_EQ(cairo_surface_write_to_png(picture, (dir / "stripes.png").c_str()), CAIRO_STATUS_SUCCESS);
  cairo_surface_destroy(picture);
  const std::u16string path = platform::Utf8ToUtf16((dir / "stripes.png").string());
  for (const float scale : {0.4f, 0.1f, 0.05f}) {  // whole, then a half and a quarter of the picture's pixels
    CdxDataObject& o = AddShape(1, 0.5f, 0.5f, scale, scale, 0xFFFFFFFF);
    o.SetMaterialPicture(kOwnMaterialKey, &path, uint16_t(SourceKind::File));
    doc.SetSelection(doc.CurrentScene(), nullptr);
    cairo_surface_t* s = Paint();
    // The box along the middle row: from the first to the last pixel of the
    // black scene (x 20 to 979) that is not black.
    const int y = 274;
    int left = -1, right = -1;
    for (int x = 20; x < 980; ++x)
      if (PixelAt(s, x, y) != 0xFF000000u) {
        if (left < 0) left = x;
        right = x;
      }
    ASSERT_GT(right - left, 12) << scale;
    const int width = right - left;
    int checked = 0, wrong = 0;
    for (int x = left + 2; x <= right - 2; ++x) {
      const double at = 4.0 * (x - left) / width;
      if (std::fabs(at - std::round(at)) * width / 4 < 2) continue;  // a stripe's edge, smoothed
      const uint32_t p = PixelAt(s, x, y), want = kStripes[std::clamp(int(at), 0, 3)];
      const bool r = ((p >> 16) & 0xFF) > 30, g = ((p >> 8) & 0xFF) > 30, b = (p & 0xFF) > 30;
      ++checked;
      wrong += r != (((want >> 16) & 0xFF) != 0) || g != (((want >> 8) & 0xFF) != 0) || b != ((want & 0xFF) != 0);
    }
    EXPECT_GT(checked, 4) << scale;
    EXPECT_EQ(wrong, 0) << scale << ": " << checked << " pixels checked across " << width;
    doc.DeleteObject(true, &o);
  }
}

TEST_F(EditingViewTest, APackageShowsItsEmbeddedPictureWithoutTheFile) {
  TempFolder dir;
  WritePng(dir / "blue.png", 16, 16, 0xFF0000FF);
  CdxDataObject& o = AddShape(1, 0.5f, 0.5f, 0.2f, 0.2f, 0xFFFFFFFF);
  const std::u16string path = platform::Utf8ToUtf16((dir / "blue.png").string());
  o.SetMaterialPicture(kOwnMaterialKey, &path, uint16_t(SourceKind::File));
  const std::string package = (dir / "blue.pmdlip").string();
  ASSERT_EQ(doc.Record().Save(package.c_str(), format::kSavePackage), S_OK);
  // Only the package has the picture now.
  std::filesystem::remove(dir / "blue.png");
  ASSERT_TRUE(doc.OpenDocument(package.c_str()));
  view.SetDocument(&doc);
  view.RecalcLayout(1000, 548);
  doc.SetSelection(doc.CurrentScene(), nullptr);
  cairo_surface_t* s = Paint();
  EXPECT_NEAR(int(PixelAt(s, 500, 274) & 0xFF), 63, 2);  // blue at a quarter over black
  EXPECT_EQ(int((PixelAt(s, 500, 274) >> 8) & 0xFF), 0);  // not the grey of a missing picture
  Paint();
  EXPECT_EQ(pictures.FileReads(), 1u);  // decoded once, not once per paint
  const PictureSource source = PictureSourceOf(*doc.CurrentScene()->ObjectList().front(), GalleryFolder());
  ASSERT_NE(source.embedded, nullptr);
  ASSERT_NE(pictures.Use(source.key), nullptr);
  EXPECT_EQ(PixelAt(pictures.Use(source.key), 8, 8), 0xFF0000FFu);
  EXPECT_EQ(pictures.Info(path), std::nullopt);  // the name is no file entry

  // Embedded bytes that are no picture leave the colour fill, and are not decoded at every paint.
  EmbeddedDataEntry junk;
  junk.data = std::make_shared<std::vector<uint8_t>>(std::vector<uint8_t>{'n', 'o', 't'});
  junk.size = 3;
  junk.status = S_OK;
  doc.Record().Embedded().Put(path, junk);
  s = Paint();
  Paint();
  EXPECT_EQ(pictures.FileReads(), 2u);
  EXPECT_NEAR(int((PixelAt(s, 500, 274) >> 8) & 0xFF), 63, 2);  // white at a quarter over black
}

TEST_F(EditingViewTest, PicturesAreCentredMirroredAndWrappedInTheirBox) {
  TempFolder dir;
  {  // left half red, right half blue
    cairo_surface_t* p = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 16, 16);
    cairo_t* cr = cairo_create(p);
    cairo_set_source_rgb(cr, 1, 0, 0);
    cairo_rectangle(cr, 0, 0, 8, 16);
    cairo_fill(cr);
    cairo_set_source_rgb(cr, 0, 0, 1);
    cairo_rectangle(cr, 8, 0, 8, 16);
    cairo_fill(cr);
    cairo_destroy(cr);
    ASSERT_EQ(cairo_surface_write_to_png(p, (dir / "halves.png").c_str()), CAIRO_STATUS_SUCCESS);
    cairo_surface_destroy(p);
  }
  // A 216-pixel box at (392, 166); the picture at half its size in the middle: (446, 220) - (554, 328).
  CdxDataObject& o = AddShape(1, 0.5f, 0.5f, 0.4f, 0.4f, 0xFFFFFFFF);
  const std::u16string path = platform::Utf8ToUtf16((dir / "halves.png").string());
  o.SetMaterialPicture(kOwnMaterialKey, &path, uint16_t(SourceKind::File));
  const uint8_t byObject = 0, centre = 1;
  const float half = 0.5f;
  o.SetMaterialPictureScaling(kOwnMaterialKey, &byObject, &half, &half, &centre);
  doc.SetSelection(doc.CurrentScene(), nullptr);
  enum Seen { Scene, Red, Blue };
  auto seen = [&](int x) {
    const uint32_t p = PixelAt(surface, x, 274);
    if (((p >> 16) & 0xFF) > 40) return Red;
    if ((p & 0xFF) > 40) return Blue;
    return Scene;
  };
  struct Case {
    const char* what;
    float scaleX;
    uint8_t tiling;
    Seen left, middleLeft, middleRight;
  };
  const Case cases[] = {
      {"centred, nothing outside the picture", 0.4f, 0, Scene, Red, Blue},
      {"mirrored, still centred", -0.4f, 0, Scene, Blue, Red},
      {"repeated", 0.4f, 1, Blue, Red, Blue},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    o.values.scale[0] = ValueRange::Of(c.scaleX, c.scaleX);
    o.SetMaterialPictureTiling(kOwnMaterialKey, &c.tiling, &c.tiling);
    Paint();
    EXPECT_EQ(seen(420), c.left);
    EXPECT_EQ(seen(470), c.middleLeft);
    EXPECT_EQ(seen(530), c.middleRight);
  }
}

TEST_F(EditingViewTest, GradientFillsPaintBothColours) {
  CdxDataObject& o = AddShape(1, 0.5f, 0.5f, 0.6f, 0.6f);
  const uint8_t linear = 0x80;
  const uint32_t c1 = 0xFFFF0000, c2 = 0xFF0000FF;
  const float angle = 0;  // drawn at -90 degrees: the first colour at the bottom
  o.SetMaterialFill(kOwnMaterialKey, &linear, &c1, &c2, &angle);
  doc.SetSelection(doc.CurrentScene(), nullptr);
  cairo_surface_t* s = Paint();
  const uint32_t bottom = PixelAt(s, 500, 274 + 150), top = PixelAt(s, 500, 274 - 150);
  EXPECT_GT((bottom >> 16) & 0xFF, (top >> 16) & 0xFF);
  EXPECT_GT(top & 0xFF, bottom & 0xFF);
  const uint8_t spherical = 0x81;
  o.SetMaterialFill(kOwnMaterialKey, &spherical, &c1, &c2, nullptr);
  s = Paint();
  const uint32_t centre = PixelAt(s, 500, 274), edge = PixelAt(s, 500 + 158, 274);
  EXPECT_GT((centre >> 16) & 0xFF, (edge >> 16) & 0xFF);
  EXPECT_GT(edge & 0xFF, centre & 0xFF);
}

TEST_F(EditingViewTest, TextIsDrawnInItsMeasuredBoxAndPickedByIt) {
  std::u16string line = u"Hello";
  doc.InsertObject2D(0xF0000000);
  ASSERT_NE(doc.SelectedObject(), nullptr);
  CdxDataObject& text = *doc.SelectedObject();
  text.mesh.SetText(&line);
  text.SetMaterialColor(kOwnMaterialKey, 0xFFFFFFFF);
  doc.SetSelection(doc.CurrentScene(), nullptr);
  cairo_surface_t* s = Paint();
  // A 43-pixel font (1.0 x 3 x 540 / 50 x 96 / 72): a box wider than tall about the centre.
  int ink = 0, left = 1000, right = 0;
  for (int y = 244; y < 304; ++y)
    for (int x = 300; x < 700; ++x)
      // Letters: white at a quarter over black; outlines are white, guides blue.
      if (const uint32_t p = PixelAt(s, x, y); (p & 0xFF) == ((p >> 16) & 0xFF) && (p & 0xFF) > 30 && (p & 0xFF) < 200) {
        ++ink;
        left = std::min(left, x);
        right = std::max(right, x);
      }
  EXPECT_GT(ink, 100);
  EXPECT_GT(right - left, 60);
  // Picked anywhere in its box, also between the letters.
  EXPECT_EQ(view.PickAt(500, 274), &text);
  EXPECT_EQ(view.PickAt(500, 200), nullptr);
}

TEST_F(EditingViewTest, DamagedValuesDoNotStopThePaint) {
  const float nan = std::nanf("");
  const uint8_t linear = 0x80;
  const uint32_t c1 = 0xFFFF0000, c2 = 0xFF0000FF;
  AddShape(1, 0.3f, 0.5f, 0.2f, 0.2f).SetMaterialFill(kOwnMaterialKey, &linear, &c1, &c2, &nan);
  AddShape(0x605, 0.5f, 0.5f, 0.2f, 0.2f).mesh.shapeVariable = nan;
  CdxDataObject& nanScale = AddShape(1, 0.5f, 0.5f, 0.2f, 0.2f);
  nanScale.values.scale[0] = ValueRange::Of(nan, nan);
  AddShape(1, 0.75f, 0.5f, 0.2f, 0.2f, 0xFF00FF00);
  doc.SetSelection(doc.CurrentScene(), nullptr);
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1000, 548);
  cairo_t* cr = cairo_create(s);
  view.Paint(cr);
  EXPECT_EQ(cairo_status(cr), CAIRO_STATUS_SUCCESS);
  cairo_destroy(cr);
  // The object after the damaged ones is drawn.
  EXPECT_NEAR(int((PixelAt(s, 730, 260) >> 8) & 0xFF), 63, 2);
  cairo_surface_destroy(s);
  EXPECT_EQ(view.PickAt(730, 260), doc.CurrentScene()->ObjectList().back().get());
}

TEST_F(EditingViewTest, PrintingShowsNoSelectionAndRestoresTheLayout) {
  AddShape(1, 0.5f, 0.5f, 0.2f, 0.2f, 0xFFFF0000);
  Paint();
  cairo_surface_t* page = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 500, 300);
  cairo_t* cr = cairo_create(page);
  view.Print(cr, 500, 300);
  cairo_destroy(cr);
  // The selected object prints like the others, a quarter of its alpha.
  EXPECT_NEAR(int((PixelAt(page, 240, 140) >> 16) & 0xFF), 63, 2);
  cairo_surface_destroy(page);
  for (int k = 1; k <= kMarkerCount; ++k) EXPECT_FALSE(view.Markers()[MarkerKind(k)].visible);
  EXPECT_EQ(view.Layout().Screen(), (IntRect{20, 4, 980, 544}));
}

TEST_F(EditingViewTest, KeysHintsAndTheRuler) {
  CdxDataObject& o = AddShape(1, 0.5f, 0.5f, 0.2f, 0.2f);
  view.OnKeyDown(kKeyRight, {});
  EXPECT_FLOAT_EQ(o.values.position[0].minimum, 0.55f);
  view.OnChar(kCharTab);
  EXPECT_EQ(viewHost.tabs, 1);
  dialogs.confirms.push_back(false);
  view.OnKeyDown(kKeyDelete, {});
  EXPECT_EQ(doc.CurrentScene()->ObjectList().size(), 1u);  // asked, and the answer was no
  dialogs.confirms.push_back(true);
  view.OnKeyDown(kKeyDelete, {});
  EXPECT_TRUE(doc.CurrentScene()->ObjectList().empty());

  const int redraws = viewHost.redraws;
  EXPECT_FALSE(view.OnUpdate(0));  // the framework's first update
  EXPECT_EQ(viewHost.redraws, redraws);
  doc.SetScreenShape(4);  // 1024 x 1280: now taller than the room
  EXPECT_TRUE(view.OnUpdate(kHintScreenShape));
  EXPECT_EQ(view.Layout().Screen().Height(), 540);
  EXPECT_LT(view.Layout().Screen().Width(), 540);

  const IntRect before = view.Layout().Screen();
  view.ToggleRuler();
  EXPECT_EQ(viewHost.savedRuler, std::optional<bool>(true));
  EXPECT_EQ(before.Height() - view.Layout().Screen().Height(), view.Layout().Metrics().Thickness());
  EXPECT_GT(view.Layout().Metrics().textWidth, 0);
}

TEST_F(EditingViewTest, ATooSmallViewShowsOnlyTheWorkspace) {
  AddShape(1, 0.5f, 0.5f, 0.2f, 0.2f);
  view.RecalcLayout(6, 6);
  EXPECT_FALSE(view.Layout().Valid());
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 6, 6);
  cairo_t* cr = cairo_create(s);
  view.Paint(cr);
  cairo_destroy(cr);
  EXPECT_EQ(PixelAt(s, 3, 3), 0xFFABABABu);
  cairo_surface_destroy(s);
}

// A drag repaints only where the copy was and where it is: the place it left
// shows the scene again, the place it reached shows the copy.
TEST_F(EditingViewTest, ADragRepaintsThePlaceTheCopyLeft) {
  AddShape(1, 0.25f, 0.5f, 0.1f, 0.1f, 0xFFFF0000);
  Paint();
  view.OnLButtonDown(260, 274, {});
  ASSERT_EQ(view.DragMode(), MarkerDragMode::MoveByBoxCentre);
  view.OnMouseMove(460, 274, {});
  EXPECT_FALSE(viewHost.area) << "the markers go with one whole repaint";
  PaintAsAsked();
  EXPECT_NEAR(int((PixelAt(surface, 460, 274) >> 16) & 0xFF), 63, 2);
  view.OnMouseMove(660, 274, {});
  ASSERT_TRUE(viewHost.area);
  EXPECT_LT(viewHost.area->Width(), 1000);
  PaintAsAsked();
  EXPECT_EQ(PixelAt(surface, 460, 274), 0xFF000000u);
  EXPECT_NEAR(int((PixelAt(surface, 660, 274) >> 16) & 0xFF), 63, 2);
  // The object itself stays where it was until the drag ends.
  EXPECT_GT(int((PixelAt(surface, 260, 274) >> 16) & 0xFF), 63);
  view.OnChar(kCharEscape);
  Paint();
  EXPECT_EQ(PixelAt(surface, 660, 274), 0xFF000000u);
}

// The view keeps its drawing between paints; whatever changes what it shows,
// through the document or not, is drawn by the next paint.
TEST_F(EditingViewTest, TheNextPaintShowsEveryChange) {
  struct Case {
    const char* what;
    std::function<void(StudioDocument&, EditingView&, CdxDataObject& a)> change;
    int x, y;
    uint32_t mask, expected;  // the pixel at (x, y) under the mask
  };
  const Case cases[] = {
      {"colour set on the record",
       [](StudioDocument&, EditingView&, CdxDataObject& a) { a.SetMaterialColor(kOwnMaterialKey, 0xFF00FF00); },
       260, 274, 0x0000FF00, 63 << 8},
      {"moved on the record",
       [](StudioDocument&, EditingView&, CdxDataObject& a) { a.values.position[0] = ValueRange::Of(0.5f, 0.5f); },
       500, 274, 0x00FF0000, 63 << 16},
      {"selected", [](StudioDocument& d, EditingView&, CdxDataObject& a) { d.SetSelection(d.CurrentScene(), &a); },
       250, 264, 0x00FF0000, 178 << 16},
      {"scene colour",
       [](StudioDocument& d, EditingView& v, CdxDataObject&) {
         d.CurrentScene()->backgroundColour = 0xFF000080;
         d.UpdateSceneColours();
         v.OnUpdate(kHintBackground);
       },
       500, 100, 0xFFFFFFFF, 0xFF000080},
      {"removed", [](StudioDocument& d, EditingView&, CdxDataObject& a) { d.CurrentScene()->RemoveObject(&a); }, 260,
       274, 0xFFFFFFFF, 0xFF000000},
      {"another scene shown",
       [](StudioDocument& d, EditingView&, CdxDataObject&) {
         d.Record().SceneList().push_back(std::make_unique<CdxDataScene>());
         d.SetSelection(d.Record().SceneList().back().get(), nullptr);
       },
       260, 274, 0xFFFFFFFF, 0xFF000000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(doc.NewDocument({}));
    view.SetDocument(&doc);
    CdxDataObject& a = AddShape(1, 0.25f, 0.5f, 0.1f, 0.1f, 0xFFFF0000);
    AddShape(1, 0.75f, 0.5f, 0.1f, 0.1f, 0xFF0000FF);
    Paint();
    const uint32_t before = PixelAt(surface, c.x, c.y);
    c.change(doc, view, a);
    Paint();
    EXPECT_NE(PixelAt(surface, c.x, c.y), before);
    EXPECT_EQ(PixelAt(surface, c.x, c.y) & c.mask, c.expected) << std::hex << PixelAt(surface, c.x, c.y);
  }
}

void Shift(ValueRange& r, float d) { r = ValueRange::Of(r.minimum + d, r.maximum + d); }

// What the view shows after a paint, against a new view's whole drawing of the
// same document: the number of differing pixels and where they lie.
struct PixelDifference {
  int count = 0;
  int left = 1 << 20, top = 1 << 20, right = -1, bottom = -1;
  uint32_t firstShown = 0, firstWhole = 0;  // the first differing pixel, shown and drawn whole
};
std::ostream& operator<<(std::ostream& out, const PixelDifference& d) {
  return out << d.count << " pixels differ between (" << d.left << ", " << d.top << ") and (" << d.right << ", "
             << d.bottom << "), the first " << std::hex << d.firstShown << " instead of " << d.firstWhole << std::dec;
}

PixelDifference DifferenceFromAWholeDrawing(cairo_surface_t* shown, ViewHost& host, PictureCache& pictures,
                                            StudioDocument& doc, bool ruler) {
  const int width = cairo_image_surface_get_width(shown), height = cairo_image_surface_get_height(shown);
  EditingView whole(host, pictures, ViewSettings{ruler, std::nullopt, 0xABABAB});
  whole.SetDocument(&doc);
  whole.RecalcLayout(width, height);
  cairo_surface_t* drawn = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
  cairo_t* cr = cairo_create(drawn);
  whole.Paint(cr);
  cairo_destroy(cr);
  cairo_surface_flush(shown);
  cairo_surface_flush(drawn);
  PixelDifference d;
  for (int y = 0; y < height; ++y) {
    const unsigned char* a = cairo_image_surface_get_data(shown) + size_t(y) * cairo_image_surface_get_stride(shown);
    const unsigned char* b = cairo_image_surface_get_data(drawn) + size_t(y) * cairo_image_surface_get_stride(drawn);
    for (int x = 0; x < width; ++x) {
      if (std::memcmp(a + size_t(x) * 4, b + size_t(x) * 4, 4) == 0) continue;
      if (d.count++ == 0) {
        std::memcpy(&d.firstShown, a + size_t(x) * 4, 4);
        std::memcpy(&d.firstWhole, b + size_t(x) * 4, 4);
      }
      d.left = std::min(d.left, x), d.top = std::min(d.top, y), d.right = std::max(d.right, x);
      d.bottom = std::max(d.bottom, y);
    }
  }
  cairo_surface_destroy(drawn);
  return d;
}

// An edit of the selected object alone draws the kept scene again only where
// the object stood and stands: what the view then shows is what a view drawing
// everything would show, the objects below and above it included.
TEST_F(EditingViewTest, AnEditOfTheSelectedObjectShowsWhatAWholeDrawingWould) {
  struct Case {
    const char* what;
    std::function<void(CdxDataObject&)> change;
  };
  const Case cases[] = {
      {"colour", [](CdxDataObject& o) { o.SetMaterialColor(kOwnMaterialKey, 0xFF00FF00); }},
      {"moved far", [](CdxDataObject& o) { o.values.position[0] = ValueRange::Of(0.8f, 0.8f); }},
      {"shrunk", [](CdxDataObject& o) { o.values.scale[0] = ValueRange::Of(0.02f, 0.02f); }},
      {"grown", [](CdxDataObject& o) { o.values.scale[1] = ValueRange::Of(0.4f, 0.4f); }},
      {"hidden", [](CdxDataObject& o) { o.ModifyFlags(0, kObjectFlagHidden); }},
      {"turned", [](CdxDataObject& o) { o.values.orientation[2] = ValueRange::Of(0.7f, 0.7f); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(doc.NewDocument({}));
    view.SetDocument(&doc);
    AddShape(1, 0.3f, 0.5f, 0.2f, 0.2f, 0xFF0000FF);                         // below
    CdxDataObject& selected = AddShape(3, 0.35f, 0.5f, 0.1f, 0.1f, 0xFFFF0000);
    AddShape(1, 0.4f, 0.5f, 0.05f, 0.3f, 0xFF00FF00);                         // above
    doc.SetSelection(doc.CurrentScene(), &selected);
    Paint();
    c.change(selected);
    Paint();
    EXPECT_EQ(DifferenceFromAWholeDrawing(surface, viewHost, pictures, doc, false).count, 0)
        << DifferenceFromAWholeDrawing(surface, viewHost, pictures, doc, false);
  }
}

// A resize drag: while the host waits for the size to settle, each new size
// shows the last drawing scaled onto the new screen rectangle, without
// markers; once the size settles, or as soon as anything but the size
// changes, or back at the size drawn, the view shows what a whole drawing at
// that size shows. A press settles the size first, so it hits the markers
// where this size puts them.
TEST_F(EditingViewTest, AResizeShowsTheLastDrawingScaledUntilTheSizeSettles) {
  CdxDataObject& blue = AddShape(1, 0.3f, 0.5f, 0.2f, 0.2f, 0xFF0000FF);
  AddText(0.7f, 0.75f);
  CdxDataObject& red = AddShape(3, 0.6f, 0.4f, 0.15f, 0.15f, 0xFFFF0000);
  Paint();
  const PointF redCentre = MarkerCentre(MarkerKind::BoxCentre);
  viewHost.waitsForSizes = true;
  cairo_surface_t* shown = nullptr;
  const auto paintAt = [&](int width, int height) {
    if (shown) cairo_surface_destroy(shown);
    shown = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    cairo_t* cr = cairo_create(shown);
    view.Paint(cr);
    cairo_destroy(cr);
    cairo_surface_flush(shown);
  };
  const auto difference = [&] { return DifferenceFromAWholeDrawing(shown, viewHost, pictures, doc, false); };
  // Inside the blue square, off the guide lines through its middle, wherever the size puts it.
  const auto insideBlue = [&] {
    const IntRect& s = view.Layout().Screen();
    return PixelAt(shown, s.left + int(0.3f * float(s.Width()) - 0.05f * float(s.Height())),
                   s.top + int(0.46f * float(s.Height())));
  };
  const IntRect kept = view.Layout().Client();

  // The drag's steps: each a stand-in, never a whole drawing.
  for (auto [width, height] : {std::pair{900, 500}, {801, 449}, {640, 420}}) {
    SCOPED_TRACE(width);
    const int requests = viewHost.settleRequests;
    view.RecalcLayout(width, height);
    EXPECT_EQ(viewHost.settleRequests, requests + 1);
    EXPECT_TRUE(view.SizeSettling());
    paintAt(width, height);
    const uint32_t scaledBlue = insideBlue();
    EXPECT_GT(difference().count, 0) << "a stand-in, not a whole drawing";
    // The same pixels as the whole drawing away from the edges: the scene
    // scaled onto the new screen rectangle.
    view.SettleSize();
    EXPECT_FALSE(view.SizeSettling());
    paintAt(width, height);
    EXPECT_EQ(insideBlue(), scaledBlue);
    EXPECT_EQ(difference().count, 0) << difference();
    // Settled: the next step waits again.
    view.RecalcLayout(width - 1, height - 1);
    view.RecalcLayout(width, height);
    EXPECT_FALSE(view.SizeSettling()) << "back at the size drawn";
  }
  const int redraws = viewHost.redraws;
  view.RecalcLayout(700, 400);
  view.SettleSize();
  EXPECT_EQ(viewHost.redraws, redraws + 1) << "settling redraws";
  view.SettleSize();
  EXPECT_EQ(viewHost.redraws, redraws + 1) << "settled already: nothing to redraw";
  paintAt(700, 400);

  // Anything but the size changed during the wait: drawn exactly at once.
  struct Change {
    const char* what;
    std::function<void()> change;
  };
  const Change changes[] = {
      {"colour", [&] { red.SetMaterialColor(kOwnMaterialKey, 0xFF00FF00); }},
      {"selection", [&] { doc.SetSelection(doc.CurrentScene(), &blue); }},
      {"moved", [&] { blue.values.position[0] = ValueRange::Of(0.2f, 0.2f); }},
      {"hidden", [&] { red.ModifyFlags(0, kObjectFlagHidden); }},
  };
  int width = 700;
  for (const Change& c : changes) {
    SCOPED_TRACE(c.what);
    width -= 7;
    view.RecalcLayout(width, 400);
    ASSERT_TRUE(view.SizeSettling());
    c.change();
    paintAt(width, 400);
    EXPECT_FALSE(view.SizeSettling());
    EXPECT_EQ(difference().count, 0) << difference();
  }

  // Back at the size drawn before the step: exact, nothing waits.
  view.RecalcLayout(width - 40, 380);
  EXPECT_TRUE(view.SizeSettling());
  view.RecalcLayout(width, 400);
  EXPECT_FALSE(view.SizeSettling());
  paintAt(width, 400);
  EXPECT_EQ(difference().count, 0) << difference();

  // A press during the wait settles the size and hits the markers of this size.
  red.ModifyFlags(kObjectFlagHidden, 0);
  doc.SetSelection(doc.CurrentScene(), &red);
  paintAt(width, 400);
  view.RecalcLayout(kept.Width(), kept.Height());
  ASSERT_TRUE(view.SizeSettling());
  paintAt(kept.Width(), kept.Height());
  view.OnMouseMove(redCentre.x, redCentre.y, {});
  EXPECT_EQ(view.HoveredMarker(), MarkerKind::None) << "the stand-in's markers stand where the last size put them";
  view.OnLButtonDown(redCentre.x, redCentre.y, {});
  EXPECT_FALSE(view.SizeSettling());
  EXPECT_EQ(view.DragMode(), MarkerDragMode::MoveByBoxCentre);
  view.OnChar(kCharEscape);

  // A host that cannot wait: every size drawn exactly at once.
  viewHost.waitsForSizes = false;
  view.RecalcLayout(610, 390);
  EXPECT_FALSE(view.SizeSettling());
  paintAt(610, 390);
  EXPECT_EQ(difference().count, 0) << difference();
  cairo_surface_destroy(shown);
}

// A template variable's new value is drawn in every object that shows it, the
// objects the view keeps from earlier paints included, and so is its undo.
TEST_F(EditingViewTest, ANewTemplateValueIsDrawnInEveryObjectThatShowsIt) {
  TempFolder dir;
  WritePng(dir / "blue.png", 16, 16, 0xFF0000FF);
  WritePng(dir / "green.png", 16, 16, 0xFF00FF00);
  const std::u16string blue = platform::Utf8ToUtf16((dir / "blue.png").string());
  const std::u16string green = platform::Utf8ToUtf16((dir / "green.png").string());

  // A 3D text showing the variable "Name" and a square showing the picture "Pic".
  const std::u16string line = std::u16string(kFieldMarkerPrefix) + u"?$Name=Ann>";
  doc.InsertObject2D(kShapeText3D);
  ASSERT_NE(doc.SelectedObject(), nullptr);
  CdxDataObject& text = *doc.SelectedObject();
  text.mesh.SetText(&line);
  text.values.position[0] = ValueRange::Of(0.7f, 0.7f);
  text.SetMaterialColor(kOwnMaterialKey, 0xFFFFFFFF);
  CdxDataObject& square = AddShape(1, 0.3f, 0.5f, 0.1f, 0.1f, 0xFFFFFFFF);
  square.MaterialForEdit(kOwnMaterialKey).Picture().SetTemplateVariable(1, u"Pic");
  square.SetMaterialPicture(kOwnMaterialKey, &blue, uint16_t(SourceKind::File));
  CdxDataObject& plain = AddShape(1, 0.5f, 0.2f, 0.05f, 0.05f, 0xFFFF0000);  // shows no variable
  ASSERT_EQ(text.mesh.hasTemplateVariables, 1);

  // Drawn whole often enough (another selection each time) for the view to
  // keep every object's pixels.
  for (CdxDataObject* selected : {&plain, &square, static_cast<CdxDataObject*>(nullptr)}) {
    doc.SetSelection(doc.CurrentScene(), selected);
    Paint();
  }
  const auto shown = [&] {
    cairo_surface_flush(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    return std::vector<unsigned char>(data, data + size_t(cairo_image_surface_get_stride(surface)) * 548);
  };
  const std::vector<unsigned char> before = shown();
  EXPECT_NEAR(int(PixelAt(surface, 308, 274) & 0xFF), 63, 2) << "the blue picture at a quarter over black";

  TemplateVariableMap map = GatherTemplateVariables(doc.Record());
  ASSERT_EQ(map.count(u"?$Name"), 1u);
  ASSERT_EQ(map.count(u"Pic"), 1u);
  map.at(u"?$Name").value = u"Bartholomew";
  map.at(u"Pic").value = green;
  ASSERT_EQ(ApplyTemplateVariableValues(doc.Record(), map, &doc.UndoStack()), S_OK);
  ASSERT_NE(text.mesh.displayText.find(u"Bartholomew"), std::u16string::npos);

  Paint();
  EXPECT_EQ(DifferenceFromAWholeDrawing(surface, viewHost, pictures, doc, false).count, 0)
      << DifferenceFromAWholeDrawing(surface, viewHost, pictures, doc, false);
  EXPECT_NE(shown(), before);
  EXPECT_NEAR(int((PixelAt(surface, 308, 274) >> 8) & 0xFF), 63, 2) << "the green picture";
  EXPECT_EQ(PixelAt(surface, 308, 274) & 0xFF, 0u);

  // Undo brings the old values back, drawn as they were.
  doc.StepUndo(true);
  Paint();
  EXPECT_EQ(shown(), before);
}

// The same over many edits one after another among 200 overlapping objects of
// every shape family, with the ruler shown: outlines, dashed guides, gradients,
// pictures and text of the objects around cross the edges of each redrawn area,
// and the kept drawing never drifts from a whole one, edit after edit.
TEST_F(EditingViewTest, ManyEditsAmongManyOverlappingObjectsEachShowWhatAWholeDrawingWould) {
  TempFolder dir;
  WritePng(dir / "picture.png", 40, 30, 0xFF30A050);
  const std::u16string picture = platform::Utf8ToUtf16((dir / "picture.png").string());
  constexpr uint32_t kShapes[] = {1, 3, 5, 6, 8, 50, 0x605, 0x618, 0x10000304, 0x10000204, 0x101, 0x10001001,
                                  0x10001006, 0x102, 0x11000005, 0x11000002, 0x11000006, 0x2B4, 0x45A, 0x10001003};
  view.ToggleRuler();
  std::vector<CdxDataObject*> objects;
  for (int i = 0; i < 200; ++i) {
    const float x = 0.02f + 0.96f * float((i * 37) % 100) / 100, y = 0.02f + 0.96f * float((i * 61) % 100) / 100;
    const float size = 0.06f + 0.003f * float(i % 50);
    CdxDataObject* o = nullptr;
    if (i % 40 == 39) {
      o = &AddText(x, y);
    } else {
      o = &AddShape(kShapes[i % std::size(kShapes)], x, y, size, size * 1.3f, 0xFF000000u | (i * 2654435761u >> 8));
    }
    o->values.orientation[2] = ValueRange::Of(0.13f * float(i % 9), 0.13f * float(i % 9));
    const uint8_t fill = i % 5 == 1 ? 0x80 : i % 5 == 2 ? 0x81 : 0;
    const uint32_t c1 = 0xFF000000u | (i * 40503u), c2 = 0xFFFFFF00u;
    const float angle = 0.3f * float(i % 4);
    o->SetMaterialFill(kOwnMaterialKey, &fill, &c1, &c2, &angle);
    if (i % 50 == 7) o->SetMaterialPicture(kOwnMaterialKey, &picture, uint16_t(SourceKind::File));
    objects.push_back(o);
  }
  // Edits of every kind, small and large, the way drags, nudges and the grid make them.
  const std::function<void(CdxDataObject&, int)> edits[] = {
      [](CdxDataObject& o, int n) { Shift(o.values.position[0], n % 2 ? 0.01f : -0.013f); },
      [](CdxDataObject& o, int n) { Shift(o.values.position[1], n % 3 ? 0.007f : -0.05f); },
      [](CdxDataObject& o, int n) {
        const float v = 0.3f + 0.4f * float(n % 5) / 4;
        o.values.position[0] = ValueRange::Of(v, v);
      },
      [](CdxDataObject& o, int n) { Shift(o.values.scale[0], n % 2 ? 0.011f : -0.009f); },
      [](CdxDataObject& o, int n) { Shift(o.values.scale[1], n % 2 ? -0.017f : 0.023f); },
      [](CdxDataObject& o, int n) { Shift(o.values.orientation[2], 0.05f * float(n % 7 + 1)); },
      [](CdxDataObject& o, int n) { o.SetMaterialColor(kOwnMaterialKey, 0xFF000000u | (n * 2246822519u >> 8)); },
      [](CdxDataObject& o, int n) {
        const uint8_t fill = uint8_t(n % 3 == 0 ? 0 : 0x7F + n % 3);
        o.SetMaterialFill(kOwnMaterialKey, &fill, nullptr, nullptr, nullptr);
      },
      [](CdxDataObject& o, int) { o.ModifyFlags(0, kObjectFlagHidden); },
      [](CdxDataObject& o, int) { o.ModifyFlags(kObjectFlagHidden, 0); },
  };
  int edit = 0;
  for (int round = 0; round < 12; ++round) {
    CdxDataObject& selected = *objects[size_t(round * 71 + 13) % objects.size()];
    doc.SetSelection(doc.CurrentScene(), &selected);
    Paint();
    for (int n = 0; n < 17; ++n, ++edit) {
      SCOPED_TRACE("edit " + std::to_string(edit));
      edits[size_t(n * 3 + round) % std::size(edits)](selected, n + round);
      Paint();
      const PixelDifference d = DifferenceFromAWholeDrawing(surface, viewHost, pictures, doc, true);
      if (d.count && std::getenv("STUDIO_VIEW_PNG")) cairo_surface_write_to_png(surface, std::getenv("STUDIO_VIEW_PNG"));
      ASSERT_EQ(d.count, 0) << d;
    }
  }
}

// What the view keeps of each object's fills and strokes and composites again
// is what cairo draws, pixel for pixel: every shape family over the others,
// opaque, translucent and gradient fills, pictures, text, turned and mirrored
// objects, and the selected one with its wide dashed outline. Drawn by cairo,
// then kept (a limited number of objects a drawing), then from what was kept;
// and the same drawn in two bands of rows as the view draws its scene. The
// view's own drawing, split at its middle row, is the same as cairo's in one
// piece too. At an even and an odd height: an odd one splits the rows
// unevenly, and a window is as often one as the other.
TEST_F(EditingViewTest, KeptPixelsAreWhatCairoDrawsWholeAndInBands) {
  TempFolder dir;
  WritePng(dir / "picture.png", 40, 30, 0xC030A050);
  const std::u16string picture = platform::Utf8ToUtf16((dir / "picture.png").string());
  constexpr uint32_t kShapes[] = {1, 3, 5, 6, 8, 50, 0x605, 0x618, 0x10000304, 0x10000204, 0x101, 0x10001001,
                                  0x10001006, 0x102, 0x11000005, 0x11000002, 0x11000006, 0x2B4, 0x45A, 0x10001003};
  std::vector<CdxDataObject*> objects;
  for (int i = 0; i < 48; ++i) {
    const float x = 0.1f + 0.8f * float((i * 37) % 48) / 48, y = 0.1f + 0.8f * float((i * 29) % 48) / 48;
    const float size = (i % 11 == 4 ? -1.0f : 1.0f) * (0.08f + 0.005f * float(i % 13));
    CdxDataObject* o = nullptr;
    if (i % 16 == 15) {
      o = &AddText(x, y);
    } else {
      o = &AddShape(kShapes[i % std::size(kShapes)], x, y, size, std::fabs(size) * 1.2f);
    }
    o->values.orientation[2] = ValueRange::Of(0.37f * float(i % 6), 0.37f * float(i % 6));
    const uint8_t fill = i % 4 == 1 ? 0x80 : i % 4 == 2 ? 0x81 : 0;
    const uint32_t c1 = (i % 3 == 0 ? 0xFF000000u : 0x90000000u) | (i * 2654435761u >> 8), c2 = 0xB0FFFF00u;
    const float angle = 0.4f * float(i % 5);
    o->SetMaterialFill(kOwnMaterialKey, &fill, &c1, &c2, &angle);
    if (i % 9 == 4) o->SetMaterialPicture(kOwnMaterialKey, &picture, uint16_t(SourceKind::File));
    pictures.Load(PictureSourceOf(*o, u""));
    objects.push_back(o);
  }
  // A scene colour that is not black, so a fill composited wrongly shows.
  doc.CurrentScene()->backgroundColour = 0xFF334C66;
  doc.UpdateSceneColours();
  view.OnUpdate(kHintBackground);
  ASSERT_EQ(view.SceneColour(), 0xFF334C66u);

  ViewText text;
  GradientTileCache tiles;
  MarkerSet markers;
  DrawContext context;
  context.layout = &view.Layout();
  context.pictures = &pictures;
  context.text = &text;
  context.markers = &markers;
  context.gradientTiles = &tiles;
  for (const int height : {548, 547}) {
    SCOPED_TRACE("a view 1000 x " + std::to_string(height));
    view.RecalcLayout(1000, height);
    doc.SetSelection(doc.CurrentScene(), objects[20]);
    context.selected = objects[20];
    const int width = view.Layout().Client().Width();
    // Drawn whole, or as the view draws its kept drawing: in two bands of
    // rows, each an image of its own over the rows with its own kept pixels,
    // where objects that cannot reach a band are left out of it. Over the
    // view's background: the workspace, the screen in the scene's colour.
    auto draw = [&](DrawnPixelCache* upper, DrawnPixelCache* lower, int split) {
      cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
      cairo_surface_flush(s);
      for (auto [top, bottom, kept] : {std::tuple{0, split, upper}, std::tuple{split, height, lower}}) {
        if (top >= bottom) continue;
        cairo_surface_t* rows = cairo_image_surface_create_for_data(
            cairo_image_surface_get_data(s) + size_t(top) * cairo_image_surface_get_stride(s), CAIRO_FORMAT_ARGB32,
            width, bottom - top, cairo_image_surface_get_stride(s));
        cairo_t* cr = cairo_create(rows);
        cairo_translate(cr, 0, -top);
        SetSourceArgb(cr, 0xFFABABAB);
        cairo_paint(cr);
        const IntRect& screen = view.Layout().Screen();
        SetSourceArgb(cr, view.SceneColour());
        cairo_rectangle(cr, screen.left, screen.top, screen.Width(), screen.Height());
        cairo_fill(cr);
        // As the view draws its scene: whole pixels, no smoothing.
        cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
        cairo_set_tolerance(cr, 0.5);
        context.pixels = kept;
        for (CdxDataObject* o : objects) DrawObject(cr, *o, context);
        cairo_destroy(cr);
        cairo_surface_destroy(rows);
      }
      cairo_surface_mark_dirty(s);
      return s;
    };
    // The pixels that differ from a whole drawing by more than `allowed` levels.
    auto compare = [&](cairo_surface_t* drawn, cairo_surface_t* whole, int allowed) {
      PixelDifference d;
      for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
          const uint32_t a = PixelAt(drawn, x, y), b = PixelAt(whole, x, y);
          if (ChannelDifference(a, b) <= allowed) continue;
          if (d.count++ == 0) d.firstShown = a, d.firstWhole = b;
          d.left = std::min(d.left, x), d.top = std::min(d.top, y), d.right = std::max(d.right, x);
          d.bottom = std::max(d.bottom, y);
        }
      return d;
    };
    cairo_surface_t* reference = draw(nullptr, nullptr, height);
    // Drawn by cairo first, then kept a share a drawing, then all from what was kept.
    const size_t keeping =
        (objects.size() + DrawnPixelCache::kFindsPerDrawing - 1) / DrawnPixelCache::kFindsPerDrawing;
    ASSERT_GE(keeping, 2u);  // some drawings mix kept and freshly drawn objects
    for (const int split : {height, height / 2}) {
      DrawnPixelCache kept, lower;
      for (size_t n = 0; n < keeping + 2; ++n) {
        const std::string pass =
            std::string(split < height ? "in bands, " : "whole, ") +
            (n == 0 ? "drawn by cairo" : n <= keeping ? "keeping, drawing " + std::to_string(n) : "from what was kept");
        kept.ResetUse();
        lower.ResetUse();
        cairo_surface_t* drawn = draw(&kept, &lower, split);
        // A band's own origin moves where cairo samples a turned picture by
        // less than a thousandth of a pixel: a level at a few of its pixels.
        const PixelDifference d = compare(drawn, reference, split < height ? 1 : 0);
        EXPECT_EQ(d.count, 0) << pass << ": " << d;
        cairo_surface_destroy(drawn);
      }
      if (split == height) {
        EXPECT_EQ(kept.Size(), objects.size());
      } else {
        // Each band kept what reaches it: some objects both, none neither.
        EXPECT_LT(kept.Size(), objects.size());
        EXPECT_LT(lower.Size(), objects.size());
        EXPECT_GT(kept.Size() + lower.Size(), objects.size()) << kept.Size() << " " << lower.Size();
      }
      EXPECT_GT(kept.Bytes(), 0u);
    }
    cairo_surface_destroy(reference);

    // The view's own drawing with nothing selected (no markers over it),
    // each time after a drawing with another object selected: its first,
    // then from the pixels it kept. Every row is where cairo puts it.
    context.selected = nullptr;
    reference = draw(nullptr, nullptr, height);
    cairo_surface_t* shown = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    for (size_t n = 0; n < keeping + 2; ++n) {
      for (CdxDataObject* selected : {objects[(n * 7 + 3) % objects.size()], static_cast<CdxDataObject*>(nullptr)}) {
        doc.SetSelection(doc.CurrentScene(), selected);
        cairo_t* cr = cairo_create(shown);
        view.Paint(cr);
        cairo_destroy(cr);
      }
      const PixelDifference d = compare(shown, reference, 1);
      EXPECT_EQ(d.count, 0) << "the view's drawing " << n << ": " << d;
    }
    cairo_surface_destroy(shown);
    cairo_surface_destroy(reference);
  }
}

// The view's drawing is made in two bands of rows, and an object that cannot
// reach a band is left out of it: every shape family, turned and mirrored,
// with its outline, guides and gradient fill, is drawn by the band whose edge
// lies at its first or last row of ink, as it is in a whole drawing.
TEST_F(EditingViewTest, ABandAtAnObjectsLastRowOfInkStillDrawsIt) {
  constexpr uint32_t kShapes[] = {1, 3, 5, 6, 8, 50, 0x605, 0x618, 0x10000304, 0x10000204, 0x101, 0x10001001,
                                  0x10001006, 0x102, 0x11000005, 0x11000002, 0x11000006, 0x2B4, 0x45A, 0x10001003};
  ViewText text;
  GradientTileCache tiles;
  MarkerSet markers;
  DrawContext context;
  context.layout = &view.Layout();
  context.text = &text;
  context.markers = &markers;
  context.gradientTiles = &tiles;
  const int width = view.Layout().Client().Width(), height = view.Layout().Client().Height();
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
  auto rowHasInk = [&](int y) {
    const auto* row = reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(s) +
                                                        size_t(y) * cairo_image_surface_get_stride(s));
    return std::any_of(row, row + width, [](uint32_t p) { return p != 0; });
  };
  // The object alone on a clear image, whole or in two bands with pixel
  // caches of their own (which is when objects are left out).
  auto draw = [&](const CdxDataObject& o, int split) {
    cairo_surface_flush(s);
    std::memset(cairo_image_surface_get_data(s), 0, size_t(cairo_image_surface_get_stride(s)) * size_t(height));
    DrawnPixelCache upper, lower;
    for (auto [top, bottom, pixels] : {std::tuple{0, split, &upper}, std::tuple{split, height, &lower}}) {
      if (top >= bottom) continue;
      cairo_surface_t* rows = cairo_image_surface_create_for_data(
          cairo_image_surface_get_data(s) + size_t(top) * cairo_image_surface_get_stride(s), CAIRO_FORMAT_ARGB32,
          width, bottom - top, cairo_image_surface_get_stride(s));
      cairo_t* cr = cairo_create(rows);
      cairo_translate(cr, 0, -top);
      cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
      cairo_set_tolerance(cr, 0.5);
      context.pixels = split < height ? pixels : nullptr;
      DrawObject(cr, o, context);
      cairo_destroy(cr);
      cairo_surface_destroy(rows);
    }
    cairo_surface_mark_dirty(s);
    const auto* data = cairo_image_surface_get_data(s);
    return std::vector<unsigned char>(data, data + size_t(cairo_image_surface_get_stride(s)) * size_t(height));
  };
  int cases = 0;
  for (size_t i = 0; i < std::size(kShapes); ++i) {
    for (const float turn : {0.0f, 0.6f, 1.3f}) {
      const float size = (i % 3 == 1 ? -1.0f : 1.0f) * (0.1f + 0.01f * float(i % 5));
      CdxDataObject& o = AddShape(kShapes[i], 0.3f + 0.02f * float(i), 0.5f, size, std::fabs(size) * 1.4f, 0xFF3060C0);
      o.values.orientation[2] = ValueRange::Of(turn, turn);
      const uint8_t fill = i % 3 == 0 ? 0 : uint8_t(0x7F + i % 3);
      const uint32_t c1 = 0xFF3060C0, c2 = 0xFFF0E000;
      o.SetMaterialFill(kOwnMaterialKey, &fill, &c1, &c2, &turn);
      const std::vector<unsigned char> whole = draw(o, height);
      int first = 0, last = height - 1;
      while (first < height && !rowHasInk(first)) ++first;
      while (last > first && !rowHasInk(last)) --last;
      ASSERT_LT(first, last) << std::hex << kShapes[i];
      for (const int split : {first + 1, last}) {
        SCOPED_TRACE("shape " + std::to_string(kShapes[i]) + ", turned " + std::to_string(turn) + ", rows " +
                     std::to_string(first) + "-" + std::to_string(last) + ", split at " + std::to_string(split));
        EXPECT_TRUE(draw(o, split) == whole);
        ++cases;
      }
    }
  }
  EXPECT_EQ(cases, int(std::size(kShapes)) * 3 * 2);
  cairo_surface_destroy(s);
}

// The dashes of straight guide lines are set pixel by pixel on the view's
// drawing, not stroked by cairo: they must show what cairo's dashes show.
TEST_F(EditingViewTest, GuideDashesAreWhereCairoPutsThem) {
  const struct {
    uint32_t code;
    float turn;
  } kCases[] = {{5, 0}, {6, 0.3f}, {0x10001001, 0}, {0x10001001, 0.7f}, {0x10001006, 1.1f}, {0x605, 2.0f}, {8, 0.5f}};
  MarkerSet markers;
  DrawContext context;
  context.layout = &view.Layout();
  context.markers = &markers;
  const int width = view.Layout().Client().Width(), height = view.Layout().Client().Height();
  constexpr uint32_t kGuide = 0xFF007FFF;
  for (const auto& c : kCases) {
    CdxDataObject& o = AddShape(c.code, 0.5f, 0.5f, 0.4f, 0.3f, 0x00000000);
    o.values.orientation[2] = ValueRange::Of(c.turn, c.turn);
    // Unclipped, the view's own dashes; inside a clip, cairo's.
    auto draw = [&](bool clipped) {
      cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
      cairo_t* cr = cairo_create(s);
      if (clipped) {
        cairo_rectangle(cr, 1, 1, width - 2, height - 2);
        cairo_clip(cr);
      }
      cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
      cairo_set_tolerance(cr, 0.5);
      DrawObject(cr, o, context);
      cairo_destroy(cr);
      cairo_surface_flush(s);
      return s;
    };
    cairo_surface_t* own = draw(false);
    cairo_surface_t* cairo = draw(true);
    int ownCount = 0, cairoCount = 0, same = 0;
    for (int y = 1; y < height - 1; ++y)
      for (int x = 1; x < width - 1; ++x) {
        const bool a = PixelAt(own, x, y) == kGuide, b = PixelAt(cairo, x, y) == kGuide;
        ownCount += a, cairoCount += b, same += a && b;
      }
    // Every pixel set is one cairo sets; cairo's mono rounding puts a few more
    // at the slanted ends of dashes.
    EXPECT_GT(cairoCount, 100) << std::hex << c.code;
    EXPECT_GE(same, ownCount * 98 / 100) << std::hex << c.code << ": " << ownCount << " set, " << same << " as cairo";
    EXPECT_GE(ownCount, cairoCount * 8 / 10) << std::hex << c.code << ": " << ownCount << " set, cairo " << cairoCount;
    cairo_surface_destroy(own);
    cairo_surface_destroy(cairo);
  }
}

// Gradient fills are composited here on the view's drawing, not by cairo:
// each pixel must be within a step of what cairo gives it.
TEST_F(EditingViewTest, GradientsAreTheColoursCairoGives) {
  constexpr uint8_t kLinear = 0x80, kPath = 0x81;
  const struct {
    uint8_t fill;
    uint32_t code;
    float turn, angle;
    uint32_t colour1, colour2;
  } kCases[] = {{kLinear, 1, 0, 0, 0xFFFF0000, 0xFF0000FF},
                {kLinear, 5, 0.4f, 1.2f, 0x90102030, 0xB0FFFF00},
                {kLinear, 0x10001001, 1.0f, 3.0f, 0xFF00FF00, 0x40FFFFFF},
                {kLinear, 0x605, 2.0f, 5.5f, 0xC0804020, 0xFF204080},
                {kPath, 1, 0, 0, 0xFFFF0000, 0xFF0000FF},
                {kPath, 5, 0.4f, 0, 0x90102030, 0xB0FFFF00},
                {kPath, 0x10001001, 1.0f, 0, 0xFF00FF00, 0x40FFFFFF}};
  MarkerSet markers;
  DrawContext context;
  context.layout = &view.Layout();
  context.markers = &markers;
  GradientTileCache tiles;
  context.gradientTiles = &tiles;
  const int width = view.Layout().Client().Width(), height = view.Layout().Client().Height();
  for (const auto& c : kCases) {
    CdxDataObject& o = AddShape(c.code, 0.5f, 0.5f, 0.4f, 0.3f);
    o.values.orientation[2] = ValueRange::Of(c.turn, c.turn);
    o.SetMaterialFill(kOwnMaterialKey, &c.fill, &c.colour1, &c.colour2, &c.angle);
    // Unclipped, the view's own; inside a clip, cairo's.
    auto draw = [&](bool clipped) {
      cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
      cairo_t* cr = cairo_create(s);
      cairo_set_source_rgb(cr, 0.2, 0.3, 0.4);
      cairo_paint(cr);
      if (clipped) {
        cairo_rectangle(cr, 1, 1, width - 2, height - 2);
        cairo_clip(cr);
      }
      cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
      cairo_set_tolerance(cr, 0.5);
      DrawObject(cr, o, context);
      cairo_destroy(cr);
      cairo_surface_flush(s);
      return s;
    };
    cairo_surface_t* own = draw(false);
    cairo_surface_t* cairo = draw(true);
    int changed = 0, far = 0, most = 0;
    for (int y = 1; y < height - 1; ++y)
      for (int x = 1; x < width - 1; ++x) {
        const uint32_t a = PixelAt(own, x, y), b = PixelAt(cairo, x, y);
        // Guide dashes are drawn on their own (see above).
        if (a == 0xFF007FFF || b == 0xFF007FFF) continue;
        changed += b != 0xFF334C66;
        for (int shift : {0, 8, 16, 24}) {
          const int d = std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF));
          far += d > 2;
          most = std::max(most, d);
        }
      }
    EXPECT_GT(changed, 10000) << std::hex << c.code;
    EXPECT_EQ(far, 0) << std::hex << c.code << " " << int(c.fill) << std::dec << ": " << most;
    cairo_surface_destroy(own);
    cairo_surface_destroy(cairo);
  }
}

// The view's images take the memory a closed view's images left, whatever
// that memory holds: a new view's paints on it (the first, the ones that keep
// and composite objects' pixels, an edit's partial drawing, a resize) show
// what the same paints show on fresh memory. The memory is taken by the next
// view and left for no size the view no longer has.
TEST_F(EditingViewTest, ImagesOnMemoryAClosedViewLeftShowWhatFreshOnesShow) {
  TempFolder dir;
  WritePng(dir / "picture.png", 40, 30, 0xC030A050);
  const std::u16string picture = platform::Utf8ToUtf16((dir / "picture.png").string());
  constexpr uint32_t kShapes[] = {1, 3, 5, 0x605, 0x10000304, 0x101, 0x10001001, 0x11000005, 0x2B4, 0x45A};
  std::vector<CdxDataObject*> objects;
  for (int i = 0; i < 30; ++i) {
    const float x = 0.1f + 0.8f * float((i * 37) % 30) / 30, y = 0.1f + 0.8f * float((i * 17) % 30) / 30;
    CdxDataObject* o = nullptr;
    if (i % 10 == 9) {
      o = &AddText(x, y);
    } else {
      o = &AddShape(kShapes[i % std::size(kShapes)], x, y, 0.15f, 0.2f);
    }
    o->values.orientation[2] = ValueRange::Of(0.3f * float(i % 5), 0.3f * float(i % 5));
    const uint8_t fill = i % 3 == 1 ? 0x80 : i % 3 == 2 ? 0x81 : 0;
    const uint32_t c1 = (i % 2 ? 0xFF000000u : 0x90000000u) | (i * 2654435761u >> 8), c2 = 0xB0FFFF00u;
    const float angle = 0.4f * float(i % 5);
    o->SetMaterialFill(kOwnMaterialKey, &fill, &c1, &c2, &angle);
    if (i % 9 == 4) o->SetMaterialPicture(kOwnMaterialKey, &picture, uint16_t(SourceKind::File));
    objects.push_back(o);
  }

  // A new view's paints, each one's pixels: its first, two more selections
  // (objects kept, then composited), an edit of the selected object, a resize.
  using Pixels = std::vector<unsigned char>;
  size_t takenByFirstPaint = 0;
  const auto paints = [&] {
    std::vector<Pixels> shown;
    EditingView fresh(viewHost, pictures, ViewSettings{true, std::nullopt, 0xABABAB});
    fresh.SetDocument(&doc);
    fresh.RecalcLayout(1000, 548);
    const auto paint = [&] {
      cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1000, 548);
      cairo_t* cr = cairo_create(s);
      fresh.Paint(cr);
      cairo_destroy(cr);
      cairo_surface_flush(s);
      const unsigned char* data = cairo_image_surface_get_data(s);
      shown.emplace_back(data, data + size_t(cairo_image_surface_get_stride(s)) * 548);
      cairo_surface_destroy(s);
    };
    for (CdxDataObject* selected : {objects[3], objects[10], objects[20], objects[3]}) {
      doc.SetSelection(doc.CurrentScene(), selected);
      const size_t waiting = KeptImageBytesWaiting();
      paint();
      if (shown.size() == 1) takenByFirstPaint = waiting - KeptImageBytesWaiting();
    }
    const ValueRange x = objects[3]->values.position[0];
    Shift(objects[3]->values.position[0], 0.05f);
    paint();
    objects[3]->values.position[0] = x;
    fresh.RecalcLayout(990, 540);
    paint();
    return shown;
  };
  ReleaseKeptImages();
  const std::vector<Pixels> onFresh = paints();
  EXPECT_GT(KeptImageBytesWaiting(), 0u) << "the closed view's memory waits for the next view";

  // Memory of every size the view's images take, holding none of their pixels.
  ReleaseKeptImages();
  {
    std::vector<SurfacePtr> left;
    for (cairo_format_t format : {CAIRO_FORMAT_ARGB32, CAIRO_FORMAT_A8})
      for (IntRect size : {IntRect{0, 0, 1000, 548}, IntRect{0, 0, 990, 540}})
        for (int n = 0; n < 4; ++n) {
          left.push_back(CreateKeptImage(format, size.right, size.bottom, false));
          cairo_surface_t* s = left.back().get();
          ASSERT_EQ(cairo_surface_status(s), CAIRO_STATUS_SUCCESS);
          std::memset(cairo_image_surface_get_data(s), 0xA5,
                      size_t(cairo_image_surface_get_stride(s)) * size_t(size.bottom));
        }
  }
  ASSERT_GT(KeptImageBytesWaiting(), 0u);
  const std::vector<Pixels> onLeftMemory = paints();
  EXPECT_GE(takenByFirstPaint, size_t(1000 * 548 * 4)) << "the first paint took the memory left for it";
  ASSERT_EQ(onLeftMemory.size(), onFresh.size());
  for (size_t i = 0; i < onFresh.size(); ++i) EXPECT_TRUE(onLeftMemory[i] == onFresh[i]) << "paint " << i;

  // Memory of a size the view left behind goes after its next whole drawing.
  {
    EditingView grown(viewHost, pictures, ViewSettings{true, std::nullopt, 0xABABAB});
    grown.SetDocument(&doc);
    grown.RecalcLayout(3000, 1000);
    ASSERT_GT(KeptImageBytesWaiting(), 0u);
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 3000, 1000);
    cairo_t* cr = cairo_create(s);
    grown.Paint(cr);
    EXPECT_EQ(KeptImageBytesWaiting(), 0u) << "no memory left fits a view this large";
    grown.RecalcLayout(400, 300);
    grown.Paint(cr);
    EXPECT_EQ(KeptImageBytesWaiting(), 0u) << "the large view's memory is more than twice what the small one takes";
    cairo_destroy(cr);
    cairo_surface_destroy(s);
  }
  ReleaseKeptImages();
  EXPECT_EQ(KeptImageBytesWaiting(), 0u);
}

}  // namespace
}  // namespace studio::document
