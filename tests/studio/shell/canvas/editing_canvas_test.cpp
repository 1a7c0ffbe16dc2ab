#include <gtest/gtest.h>

#include <set>

#include <wx/app.h>
#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/frame.h>
#include <wx/imagpng.h>
#include <wx/menu.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/timer.h>
#include <wx/utils.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>

#include "platform/core/text.h"
#include "scene_model/mesh_shapes.h"
#include "studio/commands/command_ids.h"
#include "studio/document/studio_fixture.h"
#include "studio/shell/canvas/editing_canvas.h"
#include "support/canvas_paints.h"
#include "wx_test_app.h"

using namespace scene_model;
using namespace studio::document;

namespace cmd = studio::commands;

namespace studio::shell {
namespace {

// A failed wx check fails the test instead of opening a dialog no one closes.
class WxAssertsFail : public ::testing::Environment {
 public:
  void SetUp() override {
    wxSetAssertHandler([](const wxString& file, int line, const wxString& func, const wxString& cond,
                          const wxString& msg) {
      ADD_FAILURE() << file << ":" << line << " " << func << ": " << cond << " " << msg;
    });
  }
};
const auto* const kWxAssertsFail = ::testing::AddGlobalTestEnvironment(new WxAssertsFail);

// The frame's part: selection through the document, the status text and the tree's Tab recorded.
class FrameStandIn : public EditingCanvasOwner {
 public:
  explicit FrameStandIn(StudioDocument& doc) : doc_(doc) {}
  void ShowStatusText(const std::u16string& text) override { statuses.push_back(text); }
  void SelectObject(CdxDataObject* object) override { doc_.SetSelection(doc_.CurrentScene(), object); }
  void SelectNextTreeObject() override { ++tabs; }
  void SaveShowRuler(bool shown) override { savedRuler = shown; }
  void RunCommand(uint32_t command) override { commands.push_back(command); }
  std::optional<bool> CommandEnabled(uint32_t command) override {
    if (!rules) return std::nullopt;
    return !disabled.count(command);
  }

  bool rules = false;  // answers for the frame's rules
  std::set<uint32_t> disabled;
  std::vector<std::u16string> statuses;
  int tabs = 0;
  std::optional<bool> savedRuler;
  std::vector<uint32_t> commands;

 private:
  StudioDocument& doc_;
};

std::string Hex(const wxColour& c) { return c.GetAsString(wxC2S_HTML_SYNTAX).ToStdString(); }
// The fixture's red fill at a quarter over the black scene.
const std::string kRed = "#3F0000";

// The document's 1920 x 1080 screen in a 1000 x 548 client without a ruler:
// the screen rectangle is (20, 4, 980, 544); a red square of 108 pixels
// centred on (500, 274) is the one object.
class EditingCanvasTest : public StudioTest {
 protected:
  EditingCanvasTest() : owner(doc) {
    EXPECT_TRUE(doc.NewDocument({}));
    doc.InsertObject2D(1);
    object = &Selected();
    object->values.position[0] = ValueRange::Of(0.5f, 0.5f);
    object->values.position[1] = ValueRange::Of(0.5f, 0.5f);
    object->values.scale[0] = ValueRange::Of(0.2f, 0.2f);
    object->values.scale[1] = ValueRange::Of(0.2f, 0.2f);
    object->SetMaterialColor(kOwnMaterialKey, 0xFFFF0000);
    object->SetModified();
    frame = new wxFrame(nullptr, wxID_ANY, wxS("canvas"), wxPoint(0, 0));
    canvas = new EditingCanvas(frame, doc, owner, ViewSettings{false, std::nullopt, 0});
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(canvas, 1, wxEXPAND);
    frame->SetSizer(sizer);
    frame->SetClientSize(1000, 548);
    paints.Watch(canvas);
    frame->Show();
    Settle();
  }
  ~EditingCanvasTest() override {
    // Gone from the screen before the next test's frame takes its place.
    frame->Destroy();
    wxTheApp->ProcessIdle();  // deletes the frame now
    for (int i = 0; i < 10; ++i) {
      wxYield();
      wxMilliSleep(5);
    }
  }

  // Waits until the canvas has painted at its present size.
  void Settle() { paints.Settle(); }

  // The canvas as it is on the screen.
  wxImage Grab() {
    frame->Raise();
    Settle();
    const wxSize size = canvas->GetClientSize();
    wxBitmap bitmap(size.x, size.y);
    wxMemoryDC memory(bitmap);
    wxClientDC window(canvas);
    memory.Blit(0, 0, size.x, size.y, &window, 0, 0);
    memory.SelectObject(wxNullBitmap);
    wxImage image = bitmap.ConvertToImage();
    Keep(image, "window");
    return image;
  }

  // With PRISMADEL_CANVAS_SHOTS set, the images read back are kept there for a person to look at.
  static void Keep(const wxImage& image, const char* what) {
    if (const char* folder = std::getenv("PRISMADEL_CANVAS_SHOTS")) {
      if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG)) wxImage::AddHandler(new wxPNGHandler);
      const std::string name = std::string(folder) + "/" +
                               ::testing::UnitTest::GetInstance()->current_test_info()->name() + "_" + what + ".png";
      image.SaveFile(wxString::FromUTF8(name.c_str()), wxBITMAP_TYPE_PNG);
    }
  }

  static std::string At(const wxImage& image, int x, int y) {
    return Hex(wxColour(image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y)));
  }

  void Send(wxEventType type, int x, int y, bool leftDown) {
    wxMouseEvent event(type);
    event.SetPosition(wxPoint(x, y));
    event.SetLeftDown(leftDown);
    event.SetEventObject(canvas);
    canvas->GetEventHandler()->ProcessEvent(event);
  }

  void SendKey(wxEventType type, int key) {
    wxKeyEvent event(type);
    event.m_keyCode = key;
    event.SetEventObject(canvas);
    canvas->GetEventHandler()->ProcessEvent(event);
  }

  FrameStandIn owner;
  CdxDataObject* object = nullptr;
  wxFrame* frame = nullptr;
  EditingCanvas* canvas = nullptr;
  test_support::CanvasPaints paints;
};

TEST_F(EditingCanvasTest, PaintsTheSceneOnTheWindow) {
  ASSERT_EQ(canvas->GetClientSize(), wxSize(1000, 548));
  ASSERT_EQ(canvas->View().Layout().Screen(), (IntRect{20, 4, 980, 544}));
  doc.SetSelection(doc.CurrentScene(), nullptr);
  Settle();
  const wxImage shown = Grab();
  const uint32_t scene = canvas->View().SceneColour();
  const std::string sceneColour = Hex(wxColour((scene >> 16) & 0xFF, (scene >> 8) & 0xFF, scene & 0xFF));
  const std::string workspace = Hex(wxSystemSettings::GetColour(wxSYS_COLOUR_APPWORKSPACE));
  struct {
    int x, y;
    std::string expected;
  } cases[] = {
      {470, 250, kRed},        // inside the object, off its guide lines
      {530, 300, kRed},
      {560, 274, sceneColour}, // right of it, inside the screen rectangle
      {100, 100, sceneColour},
      {10, 274, workspace},    // left of the screen rectangle
      {990, 10, workspace},
  };
  for (const auto& c : cases) EXPECT_EQ(At(shown, c.x, c.y), c.expected) << c.x << ", " << c.y;
}

TEST_F(EditingCanvasTest, DraggingTheObjectMovesItWithOneUndoStep) {
  Settle();
  const int undoBefore = doc.UndoStack().Position();
  // The box-centre marker lies on (500, 274): hover, press, move, release.
  Send(wxEVT_MOTION, 500, 274, false);
  ASSERT_EQ(canvas->View().HoveredMarker(), MarkerKind::BoxCentre);
  Send(wxEVT_LEFT_DOWN, 500, 274, true);
  ASSERT_EQ(canvas->View().DragMode(), MarkerDragMode::MoveByBoxCentre);
  Send(wxEVT_MOTION, 548, 301, true);
  Send(wxEVT_MOTION, 596, 328, true);  // 96 and 54 pixels: 0.1 of the width and of the height
  ASSERT_FALSE(owner.statuses.empty());
  EXPECT_NE(platform::Utf16ToUtf8(owner.statuses.back()).find("Moving"), std::string::npos);
  EXPECT_EQ(doc.UndoStack().Position(), undoBefore);  // nothing committed while dragging
  Send(wxEVT_LEFT_UP, 596, 328, false);
  EXPECT_EQ(canvas->View().DragMode(), MarkerDragMode::None);
  EXPECT_FALSE(canvas->HasCapture());
  EXPECT_EQ(doc.UndoStack().Position(), undoBefore + 1);
  ASSERT_NE(doc.SelectedObject(), nullptr);
  EXPECT_FLOAT_EQ(doc.SelectedObject()->values.position[0].minimum, 0.6f);
  EXPECT_FLOAT_EQ(doc.SelectedObject()->values.position[1].minimum, 0.4f);
  EXPECT_TRUE(owner.statuses.back().empty());  // cleared on release
  // The window shows it in its new place.
  doc.SetSelection(doc.CurrentScene(), nullptr);
  Settle();
  const wxImage shown = Grab();
  EXPECT_EQ(At(shown, 570, 300), kRed);
  EXPECT_NE(At(shown, 470, 250), kRed);
}

TEST_F(EditingCanvasTest, AnInterruptedDragCommitsNothing) {
  const wxEventType escape = wxEVT_CHAR, captureLost = wxEVT_MOUSE_CAPTURE_LOST;
  for (wxEventType interruption : {escape, captureLost}) {
    Settle();
    const int undoBefore = doc.UndoStack().Position();
    Send(wxEVT_MOTION, 500, 274, false);
    Send(wxEVT_LEFT_DOWN, 500, 274, true);
    Send(wxEVT_MOTION, 596, 328, true);
    ASSERT_NE(canvas->View().DragMode(), MarkerDragMode::None);
    if (interruption == escape) {
      SendKey(wxEVT_CHAR, WXK_ESCAPE);
    } else {
      wxMouseCaptureLostEvent lost(canvas->GetId());
      lost.SetEventObject(canvas);
      canvas->GetEventHandler()->ProcessEvent(lost);
    }
    EXPECT_EQ(canvas->View().DragMode(), MarkerDragMode::None);
    Send(wxEVT_LEFT_UP, 596, 328, false);
    EXPECT_EQ(doc.UndoStack().Position(), undoBefore);
    ASSERT_NE(doc.SelectedObject(), nullptr);
    EXPECT_FLOAT_EQ(doc.SelectedObject()->values.position[0].minimum, 0.5f);
  }
}

TEST_F(EditingCanvasTest, ResizingAndTheRulerLayTheScreenOutAgain) {
  frame->SetClientSize(600, 400);
  Settle();
  EXPECT_EQ(canvas->View().Layout().Client().Width(), 600);
  EXPECT_EQ(canvas->View().Layout().Screen(), (IntRect{4, 31, 596, 368}));  // full width, centred, 4 taller
  EXPECT_FALSE(canvas->RulerShown());
  canvas->ToggleRuler();
  EXPECT_EQ(owner.savedRuler, std::optional<bool>(true));
  EXPECT_GT(canvas->View().Layout().Screen().left, 4);
  // Hint 0 (a framework's first update) does nothing; the screen-shape hint redraws.
  EXPECT_FALSE(canvas->OnDocumentUpdate(0));
  EXPECT_TRUE(canvas->OnDocumentUpdate(kHintScreenShape));
}

// A view of its own drawing the document whole at a size, for comparing.
class QuietHost : public ViewHost {
 public:
  void SelectObject(CdxDataObject*) override {}
  void SetStatusText(const std::u16string&) override {}
  void Redraw() override {}
  void CaptureMouse() override {}
  void ReleaseMouse() override {}
  void SelectNextTreeObject() override {}
  void SaveShowRuler(bool) override {}
};

// A resize drag of the window: while the sizes come the view shows its last
// drawing scaled; once they stop, the canvas's timer has it drawn exactly, and
// the window shows what a new view draws at that size, pixel for pixel.
TEST_F(EditingCanvasTest, AResizeDragEndsInTheWholeDrawingOfItsSize) {
  // Text and a second shape, so scaling shows.
  doc.InsertObject2D(0xF0000000);
  static const std::u16string kText = u"Prices";
  Selected().mesh.SetText(&kText);
  doc.InsertObject2D(3);
  Selected().values.position[0] = ValueRange::Of(0.3f, 0.3f);
  Settle();
  bool waited = false;
  wxSize size;
  for (int step = 1; step <= 5; ++step) {
    size = wxSize(1000 - 37 * step, 548 - 13 * step);
    frame->SetClientSize(size);
    for (int i = 0; i < 500 && canvas->View().Layout().Client().Width() != size.x; ++i) {
      wxYield();
      wxMilliSleep(1);
    }
    waited = waited || canvas->View().SizeSettling();
  }
  EXPECT_TRUE(waited) << "the canvas drew every size of the drag exactly";
  Settle();
  ASSERT_EQ(canvas->GetClientSize(), size);
  const wxImage shown = Grab();

  QuietHost host;
  PictureCache pictures;
  const wxColour workspace = wxSystemSettings::GetColour(wxSYS_COLOUR_APPWORKSPACE);
  EditingView whole(host, pictures,
                    ViewSettings{false, std::nullopt,
                                 uint32_t(workspace.Red()) | uint32_t(workspace.Green()) << 8 |
                                     uint32_t(workspace.Blue()) << 16});
  whole.SetDocument(&doc);
  whole.RecalcLayout(size.x, size.y);
  cairo_surface_t* drawn = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, size.x, size.y);
  cairo_t* cr = cairo_create(drawn);
  whole.Paint(cr);
  cairo_destroy(cr);
  cairo_surface_flush(drawn);
  int differ = 0;
  for (int y = 0; y < size.y; ++y) {
    const auto* row = reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(drawn) +
                                                         size_t(y) * size_t(cairo_image_surface_get_stride(drawn)));
    for (int x = 0; x < size.x; ++x) {
      const uint32_t p = row[x];
      if (shown.GetRed(x, y) != ((p >> 16) & 0xFF) || shown.GetGreen(x, y) != ((p >> 8) & 0xFF) ||
          shown.GetBlue(x, y) != (p & 0xFF))
        ++differ;
    }
  }
  cairo_surface_destroy(drawn);
  EXPECT_EQ(differ, 0) << "pixels differ from a whole drawing at " << size.x << " x " << size.y;
}

// When the sizes reach the canvas and when its settle timer runs out, as
// they happen. Bound after the canvas's own handlers, these are called
// before them: a size is timed before the canvas starts its timer again.
class SettleWatch {
 public:
  using Clock = std::chrono::steady_clock;
  explicit SettleWatch(wxWindow* canvas) : canvas_(canvas) {
    canvas_->Bind(wxEVT_SIZE, &SettleWatch::OnSize, this);
    canvas_->Bind(wxEVT_TIMER, &SettleWatch::OnTimer, this);
  }
  ~SettleWatch() {
    canvas_->Unbind(wxEVT_SIZE, &SettleWatch::OnSize, this);
    canvas_->Unbind(wxEVT_TIMER, &SettleWatch::OnTimer, this);
  }
  SettleWatch(const SettleWatch&) = delete;
  SettleWatch& operator=(const SettleWatch&) = delete;

  std::vector<Clock::time_point> sizes, settles;

 private:
  void OnSize(wxSizeEvent& event) {
    sizes.push_back(Clock::now());
    event.Skip();
  }
  void OnTimer(wxTimerEvent& event) {
    settles.push_back(Clock::now());
    event.Skip();
  }
  wxWindow* canvas_;
};

// A resize drag whose sizes come faster than the canvas's settle delay, for
// several delays: the exact drawing waits until they stop. The timer starts
// again at every size, so it runs out no sooner than the delay after the
// size before it (half the delay is asserted), never while sizes keep
// coming, and once more after the last. Timed as it happens, so a busy
// machine that holds a step back past the delay fails nothing.
TEST_F(EditingCanvasTest, AResizeDragIsDrawnExactlyOnlyOnceItsSizesStop) {
  using Clock = SettleWatch::Clock;
  constexpr auto kDelay = std::chrono::milliseconds(120);  // the canvas's settle delay
  SettleWatch watch(canvas);
  // A size every sixth of the delay, as a pointer dragging the frame's edge
  // sends them, for five delays and more.
  const Clock::time_point start = Clock::now();
  wxSize size = canvas->GetClientSize();
  int steps = 0;
  for (Clock::time_point next = start; steps < 30 || Clock::now() - start < 5 * kDelay; ++steps) {
    while (Clock::now() < next) {
      wxYield();
      wxMilliSleep(1);
    }
    next = Clock::now() + kDelay / 6;
    size = wxSize(size.x - 2, size.y - 1);
    frame->SetClientSize(size);
    const Clock::time_point until = Clock::now() + std::chrono::seconds(10);
    while (canvas->View().Layout().Client().Width() != size.x && Clock::now() < until) {
      wxYield();
      wxMilliSleep(1);
    }
    ASSERT_EQ(canvas->View().Layout().Client().Width(), size.x) << "step " << steps << " never reached the canvas";
  }
  // The timer runs out after the last size.
  ASSERT_FALSE(watch.sizes.empty());
  const Clock::time_point last = watch.sizes.back();
  const auto settledAfterLast = [&] {
    return std::any_of(watch.settles.begin(), watch.settles.end(), [&](Clock::time_point t) { return t > last; });
  };
  const Clock::time_point until = Clock::now() + std::chrono::seconds(10);
  while (!settledAfterLast() && Clock::now() < until) {
    wxYield();
    wxMilliSleep(2);
  }
  EXPECT_TRUE(settledAfterLast()) << "the drag's last size was never drawn exactly";
  // Each time the timer ran out, the size before it came at least half the
  // delay earlier.
  using std::chrono::duration_cast, std::chrono::milliseconds;
  for (const Clock::time_point settle : watch.settles) {
    const auto before = std::upper_bound(watch.sizes.begin(), watch.sizes.end(), settle);
    if (before == watch.sizes.begin()) continue;  // a timer of the set-up's, before the drag
    const milliseconds waited = duration_cast<milliseconds>(settle - *std::prev(before));
    EXPECT_GE(waited, kDelay / 2) << "drawn exactly " << waited.count() << " ms after a size; " << steps
                                  << " sizes in " << duration_cast<milliseconds>(last - start).count() << " ms";
  }
  Settle();
  EXPECT_EQ(canvas->GetClientSize(), size);
}

TEST_F(EditingCanvasTest, KeysReachTheViewAndTheDocument) {
  SendKey(wxEVT_CHAR, WXK_TAB);
  EXPECT_EQ(owner.tabs, 1);
  // Right nudges the selected object to the right.
  ASSERT_NE(doc.SelectedObject(), nullptr);
  const float before = doc.SelectedObject()->values.position[0].minimum;
  SendKey(wxEVT_KEY_DOWN, WXK_RIGHT);
  EXPECT_GT(doc.SelectedObject()->values.position[0].minimum, before);
  // Delete asks first; a yes removes the object.
  dialogs.confirms.push_back(true);
  SendKey(wxEVT_KEY_DOWN, WXK_DELETE);
  EXPECT_EQ(doc.SelectedObject(), nullptr);
  EXPECT_TRUE(Scene().ObjectList().empty());
}

TEST_F(EditingCanvasTest, ClicksPickAndTheCursorFollowsTheMarkers) {
  Send(wxEVT_LEFT_DOWN, 100, 100, true);  // empty space clears the selection
  Send(wxEVT_LEFT_UP, 100, 100, false);
  EXPECT_EQ(doc.SelectedObject(), nullptr);
  Send(wxEVT_LEFT_DOWN, 480, 290, true);  // inside the square, on no marker
  Send(wxEVT_LEFT_UP, 480, 290, false);
  EXPECT_EQ(doc.SelectedObject(), object);
  Settle();
  // The top-left corner's marker turns the pointer into a diagonal sizer.
  Send(wxEVT_MOTION, 446, 220, false);
  EXPECT_EQ(canvas->View().Cursor(), ViewCursor::SizeNWSE);
  EXPECT_TRUE(canvas->GetCursor().IsOk());
  Send(wxEVT_MOTION, 100, 100, false);
  EXPECT_EQ(canvas->View().Cursor(), ViewCursor::Default);
}

TEST_F(EditingCanvasTest, TheContextMenuFollowsTheTableAndTheDocument) {
  EditingCanvas::ContextMenu built = EditingCanvas::BuildContextMenu(&doc);
  wxMenu& menu = *built.menu;
  // Cut, Copy, Paste | Picture, Effects > | Motion > | Text, 3D Text | five | Rename, Delete.
  ASSERT_EQ(menu.GetMenuItemCount(), 20u);
  struct {
    size_t position;
    const char* label;
    uint32_t command;
  } entries[] = {{0, "Cu&t", cmd::kEditCut},
                 {2, "&Paste", cmd::kEditPaste},
                 {4, "Base Material &Picture...", cmd::kBaseMaterialPicture},
                 {15, "&Visible", cmd::kObjectVisible},
                 {19, "Delete", cmd::kObjectDelete}};
  for (const auto& e : entries) {
    wxMenuItem* item = menu.FindItemByPosition(e.position);
    EXPECT_EQ(item->GetItemLabel(), wxString::FromUTF8(e.label));
    EXPECT_EQ(built.commands.at(item->GetId()), e.command) << e.label;
  }
  for (size_t separator : {3u, 6u, 8u, 11u, 17u}) EXPECT_TRUE(menu.FindItemByPosition(separator)->IsSeparator());
  wxMenuItem* effects = menu.FindItemByPosition(5);
  ASSERT_TRUE(effects->IsSubMenu());
  EXPECT_EQ(effects->GetItemLabel(), wxS("Base Material Effects"));
  ASSERT_EQ(effects->GetSubMenu()->GetMenuItemCount(), 3u);
  EXPECT_EQ(built.commands.at(effects->GetSubMenu()->FindItemByPosition(2)->GetId()), cmd::kBaseMaterialOutro);
  wxMenuItem* motion = menu.FindItemByPosition(7);
  ASSERT_TRUE(motion->IsSubMenu());
  EXPECT_EQ(built.commands.at(motion->GetSubMenu()->FindItemByPosition(0)->GetId()), cmd::kMotionIntro);
  // The entries' states are the document's: Cut needs the selected object, Paste a copied one.
  EXPECT_TRUE(menu.IsEnabled(menu.FindItemByPosition(0)->GetId()));
  EXPECT_FALSE(menu.IsEnabled(menu.FindItemByPosition(2)->GetId()));
  // "Edit 3D Text..." is for 3D text objects, as on the ribbon: not for the square.
  wxMenuItem* text3D = menu.FindItemByPosition(10);
  ASSERT_EQ(built.commands.at(text3D->GetId()), cmd::kObjectEditText);
  EXPECT_FALSE(menu.IsEnabled(text3D->GetId()));
  doc.InsertObject3D(kShapeText3D);
  ASSERT_NE(doc.SelectedObject(), object);
  EditingCanvas::ContextMenu text = EditingCanvas::BuildContextMenu(&doc);
  EXPECT_TRUE(text.menu->IsEnabled(text.menu->FindItemByPosition(10)->GetId()));
  doc.SetSelection(doc.CurrentScene(), nullptr);
  EditingCanvas::ContextMenu none = EditingCanvas::BuildContextMenu(&doc);
  EXPECT_FALSE(none.menu->IsEnabled(none.menu->FindItemByPosition(0)->GetId()));
  // The frame's rules, where it has them, come before the document's.
  owner.rules = true;
  owner.disabled = {cmd::kBaseMaterialPicture};
  EditingCanvas::ContextMenu ruled = EditingCanvas::BuildContextMenu(&doc, &owner);
  EXPECT_TRUE(ruled.menu->IsEnabled(ruled.menu->FindItemByPosition(0)->GetId()));   // Cut, as the frame says
  EXPECT_FALSE(ruled.menu->IsEnabled(ruled.menu->FindItemByPosition(4)->GetId()));  // Base Material Picture
  owner.rules = false;
}

TEST_F(EditingCanvasTest, ThePrintoutDrawsThePageWithoutMarkers) {
  std::unique_ptr<wxPrintout> printout(canvas->CreatePrintout());
  int minPage = 0, maxPage = 0, from = 0, to = 0;
  printout->GetPageInfo(&minPage, &maxPage, &from, &to);
  EXPECT_EQ(minPage, 1);
  EXPECT_EQ(maxPage, 1);
  EXPECT_FALSE(printout->HasPage(2));
  wxBitmap page(1000, 548, 24);
  wxMemoryDC dc(page);
  printout->SetDC(&dc);
  ASSERT_TRUE(printout->OnPrintPage(1));
  dc.SelectObject(wxNullBitmap);
  const wxImage printed = page.ConvertToImage();
  Keep(printed, "page");
  EXPECT_EQ(At(printed, 470, 250), kRed);
  // The box-centre marker's place shows the fill, and the selected outline's
  // magenta is nowhere on the square's left edge.
  for (int y = 230; y < 320; ++y) EXPECT_NE(At(printed, 446, y), "#FF00FF") << y;
  // The window's own layout is back.
  EXPECT_EQ(canvas->View().Layout().Screen(), (IntRect{20, 4, 980, 544}));
}

}  // namespace
}  // namespace studio::shell
