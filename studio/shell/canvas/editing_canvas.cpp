/*
 * Provides the wx window that hosts the editing view. It forwards paint, size, mouse, key and
 * context-menu events to the view, and shows the view's cursor after each event. All drawing goes
 * through DrawWithCairo, which uses a native cairo context when wx's cairo renderer can wrap the
 * DC, and otherwise draws on an image and blits it. A one-shot timer lets the view settle its size
 * after resizing stops. The context menu is built from the view's item list, and the chosen entry
 * runs through the owner.
 */
#include "studio/shell/canvas/editing_canvas.h"

#include <wx/dc.h>
#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/dcprint.h>
#include <wx/graphics.h>
#include <wx/image.h>
#include <wx/log.h>
#include <wx/menu.h>
#include <wx/settings.h>

#include <cmath>

#include "platform/core/angles.h"
#include "foundation/ui/wx_text.h"
#include "studio/commands/window_ids.h"
#include "studio/document/studio_document.h"
#include "studio/document/view/cairo_handles.h"

using namespace studio::document;

using nsTolvar::ToWx;

namespace studio::shell {
namespace {


// 0x00BBGGRR of a wx colour.
uint32_t ToColorref(const wxColour& c) { return uint32_t(c.Red()) | uint32_t(c.Green()) << 8 | uint32_t(c.Blue()) << 16; }

// A premultiplied ARGB32 cairo image as a wx image with alpha.
wxImage ToWxImage(cairo_surface_t* surface) {
  // Flushing makes pending cairo drawing visible in the raw data before it is read.
  cairo_surface_flush(surface);
  const int w = cairo_image_surface_get_width(surface), h = cairo_image_surface_get_height(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  const unsigned char* data = cairo_image_surface_get_data(surface);
  wxImage image(w, h, false);
  image.InitAlpha();
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      // Each pixel is a native 32-bit word holding alpha, red, green and blue from the high byte
      // down.
      const uint32_t p = *reinterpret_cast<const uint32_t*>(data + size_t(y) * stride + size_t(x) * 4);
      const unsigned a = p >> 24;
      // This undoes premultiplication with rounding. With a=128 and a stored 64, (64*255+64)/128
      // gives 128. A fully transparent pixel becomes black with alpha 0, and min clamps any result
      // over 255.
      auto un = [a](unsigned v) { return a ? (unsigned char)std::min(255u, (v * 255 + a / 2) / a) : (unsigned char)0; };
      image.SetRGB(x, y, un((p >> 16) & 0xFF), un((p >> 8) & 0xFF), un(p & 0xFF));
      image.SetAlpha(x, y, (unsigned char)a);
    }
  }
  return image;
}

// The rotation handle's cursor: an open circle with an arrow head, hot spot
// in its middle.
wxCursor MakeRotateCursor() {
  // The image is 32x32. The arc is centred on (16,16) with radius 9 and leaves a gap near the top,
  // where the triangle marks the arrow head.
  SurfacePtr surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 32, 32));
  ContextPtr cr(cairo_create(surface.get()));
  for (int pass = 0; pass < 2; ++pass) {
    // A white halo under a black line, so it shows on any background.
    cairo_set_source_rgb(cr.get(), pass ? 0 : 1, pass ? 0 : 1, pass ? 0 : 1);
    cairo_set_line_width(cr.get(), pass ? 2.0 : 4.0);
    cairo_new_path(cr.get());
    cairo_arc(cr.get(), 16, 16, 9, -0.4 * platform::kPi, 1.3 * platform::kPi);
    cairo_stroke(cr.get());
    cairo_move_to(cr.get(), 19.5, 1.5);
    cairo_line_to(cr.get(), 26.5, 8.5);
    cairo_line_to(cr.get(), 17.5, 12.5);
    cairo_close_path(cr.get());
    if (pass) {
      cairo_fill(cr.get());
    } else {
      // On the white pass the head is filled and then stroked with the 4-pixel line, so the halo
      // also surrounds the head.
      cairo_fill_preserve(cr.get());
      cairo_stroke(cr.get());
    }
  }
  wxImage image = ToWxImage(surface.get());
  image.SetOption(wxIMAGE_OPTION_CUR_HOTSPOT_X, 16);
  image.SetOption(wxIMAGE_OPTION_CUR_HOTSPOT_Y, 16);
  return wxCursor(image);
}

// Only Shift and Control reach the view; other modifiers are dropped.
KeyModifiers ModifiersOf(const wxKeyboardState& state) { return {state.ShiftDown(), state.ControlDown()}; }

// One page, the scene only, drawn by the view's printing path.
class ScenePrintout : public wxPrintout {
 public:
  explicit ScenePrintout(EditingView& view) : wxPrintout(wxS("Scene")), view_(view) {}
  bool HasPage(int page) override { return page == 1; }
  void GetPageInfo(int* minPage, int* maxPage, int* selFrom, int* selTo) override {
    *minPage = *maxPage = *selFrom = *selTo = 1;
  }
  // A DC of zero size fails the page instead of creating an empty cairo surface.
  bool OnPrintPage(int page) override {
    wxDC* dc = GetDC();
    if (page != 1 || !dc) return false;
    int width = 0, height = 0;
    dc->GetSize(&width, &height);
    if (width <= 0 || height <= 0) return false;
    return DrawWithCairo(*dc, width, height, [&](cairo_t* cr) { view_.Print(cr, width, height); });
  }

 private:
  EditingView& view_;
};

}  // namespace

// Returns false only when neither path can draw: no context could be made and the size is empty,
// or the fallback surface could not be created. The save and restore keep the paint's cairo state
// changes out of the wx graphics context.
bool DrawWithCairo(wxDC& dc, int width, int height, const std::function<void(cairo_t*)>& paint) {
  if (wxGraphicsRenderer* cairoRenderer = wxGraphicsRenderer::GetCairoRenderer()) {
    std::unique_ptr<wxGraphicsContext> gc;
    // The concrete type chooses the overload (wx's own class info does not tell a memory DC from a window DC).
    if (auto* memoryDc = dynamic_cast<wxMemoryDC*>(&dc)) gc.reset(cairoRenderer->CreateContext(*memoryDc));
#if wxUSE_PRINTING_ARCHITECTURE
    else if (auto* printerDc = dynamic_cast<wxPrinterDC*>(&dc)) gc.reset(cairoRenderer->CreateContext(*printerDc));
#endif
    else if (auto* windowDc = dynamic_cast<wxWindowDC*>(&dc)) gc.reset(cairoRenderer->CreateContext(*windowDc));
    if (gc) {
      if (auto* cr = static_cast<cairo_t*>(gc->GetNativeContext())) {
        cairo_save(cr);
        paint(cr);
        cairo_restore(cr);
        return true;
      }
    }
  }
  // Any other device context: the drawing on an image, then blitted.
  if (width <= 0 || height <= 0) return false;
  // The fallback draws at the full given size, and the bitmap is blitted at (0,0).
  SurfacePtr surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height));
  if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS) return false;
  {
    // The context is destroyed in this inner scope, so drawing has ended before the surface is
    // converted.
    ContextPtr cr(cairo_create(surface.get()));
    paint(cr.get());
  }
  dc.DrawBitmap(wxBitmap(ToWxImage(surface.get())), 0, 0);
  return true;
}

// The view is built with the given settings, plus a workspace colour taken from the system colours
// and converted to 0x00BBGGRR.
EditingCanvas::EditingCanvas(wxWindow* parent, StudioDocument& document, EditingCanvasOwner& owner,
                             ViewSettings settings)
    : wxWindow(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxWANTS_CHARS | wxFULL_REPAINT_ON_RESIZE),
      owner_(owner),
      view_(*this, pictures_, [&] {
        settings.workspaceColorref = ToColorref(wxSystemSettings::GetColour(wxSYS_COLOUR_APPWORKSPACE));
        return settings;
      }()),
      rotateCursor_(MakeRotateCursor()),
      settleTimer_(this) {
  // The view paints every pixel itself.
  SetBackgroundStyle(wxBG_STYLE_PAINT);
  // The document is set first, because the marker brushes and the layout are computed on it. The
  // first layout uses the size the window has now.
  view_.SetDocument(&document);
  view_.UpdateMarkerBrushes();
  const wxSize size = GetClientSize();
  view_.RecalcLayout(size.x, size.y);

  Bind(wxEVT_PAINT, &EditingCanvas::OnPaint, this);
  Bind(wxEVT_SIZE, &EditingCanvas::OnSize, this);
  for (auto type : {wxEVT_LEFT_DOWN, wxEVT_LEFT_UP, wxEVT_MOTION, wxEVT_LEFT_DCLICK})
    Bind(type, &EditingCanvas::OnMouse, this);
  Bind(wxEVT_MOUSE_CAPTURE_LOST, &EditingCanvas::OnCaptureLost, this);
  Bind(wxEVT_CHAR, &EditingCanvas::OnChar, this);
  Bind(wxEVT_KEY_DOWN, &EditingCanvas::OnKeyDown, this);
  Bind(wxEVT_CONTEXT_MENU, &EditingCanvas::OnContextMenu, this);
  // The timer is bound by its id, so only settleTimer_ drives SettleSize.
  Bind(wxEVT_TIMER, [this](wxTimerEvent&) { view_.SettleSize(); }, settleTimer_.GetId());
}

// The timer is stopped first, so no SettleSize can fire on a view that is being torn down.
EditingCanvas::~EditingCanvas() {
  settleTimer_.Stop();
  if (HasCapture()) wxWindow::ReleaseMouse();
  // The view may still release its capture or clear the status while it goes.
  view_.SetDocument(nullptr);
}

// The printout keeps a reference to view_, so it must be used while this canvas is alive.
wxPrintout* EditingCanvas::CreatePrintout() { return new ScenePrintout(view_); }

// Enable and check states come first from the owner. When the owner gives no answer, they come
// from the document's QueryCommand, and without either wx's defaults remain. commands maps each
// window id back to its command id.
EditingCanvas::ContextMenu EditingCanvas::BuildContextMenu(const StudioDocument* document, EditingCanvasOwner* owner) {
  ContextMenu out;
  out.menu = std::make_unique<wxMenu>();
  const std::vector<ContextMenuItem>& items = ViewContextMenu();
  auto add = [&](wxMenu& menu, size_t index) {
    const ContextMenuItem& item = items[index];
    const int id = studio::commands::WindowIdOf(item.commandId);
    menu.Append(id, ToWx(item.text), wxString(), item.check ? wxITEM_CHECK : wxITEM_NORMAL);
    out.commands[id] = item.commandId;
    const std::optional<CommandState> state =
        document ? document->QueryCommand(item.commandId) : std::optional<CommandState>();
    if (const std::optional<bool> enabled = owner ? owner->CommandEnabled(item.commandId) : std::nullopt) {
      menu.Enable(id, *enabled);
    } else if (state) {
      menu.Enable(id, state->enabled);
    }
    if (!item.check) return;
    if (const std::optional<bool> checked = owner ? owner->CommandChecked(item.commandId) : std::nullopt) {
      menu.Check(id, *checked);
    } else if (state) {
      menu.Check(id, state->checked);
    }
  };
  for (size_t i = 0; i < items.size(); ++i) {
    const ContextMenuItem& item = items[i];
    if (!item.text) {
      out.menu->AppendSeparator();
    } else if (item.popupItems > 0) {
      auto* popup = new wxMenu;
      // popupItems counts the entries that follow; they go into the submenu and advance i past
      // them. Example: an entry at 4 with 2 puts 5 and 6 in the submenu, and the loop goes on at
      // 7. The end of the list stops it early.
      for (int k = 0; k < item.popupItems && i + 1 < items.size(); ++k) add(*popup, ++i);
      out.menu->AppendSubMenu(popup, ToWx(item.text));
    } else {
      add(*out.menu, i);
    }
  }
  return out;
}

wxStockCursor EditingCanvas::CursorFor(ViewCursor cursor) {
  switch (cursor) {
    case ViewCursor::SizeAll: return wxCURSOR_SIZING;
    case ViewCursor::SizeNWSE: return wxCURSOR_SIZENWSE;
    case ViewCursor::SizeNESW: return wxCURSOR_SIZENESW;
    case ViewCursor::SizeNS: return wxCURSOR_SIZENS;
    case ViewCursor::SizeWE: return wxCURSOR_SIZEWE;
    // Rotate and Default both map to the arrow.
    case ViewCursor::Rotate:  // drawn by the canvas; the stock one is its fallback
    case ViewCursor::Default: break;
  }
  return wxCURSOR_ARROW;
}

void EditingCanvas::ShowCursor() {
  const ViewCursor cursor = view_.Cursor();
  // If the drawn rotate cursor could not be created, the stock arrow from CursorFor is used
  // instead.
  if (cursor == ViewCursor::Rotate && rotateCursor_.IsOk()) SetCursor(rotateCursor_);
  else SetCursor(wxCursor(CursorFor(cursor)));
}

// Refresh(false) skips erasing the background, and Update paints at once instead of waiting for
// idle time.
void EditingCanvas::Redraw() {
  Refresh(false);
  Update();
}

void EditingCanvas::RedrawArea(const IntRect& area) {
  RefreshRect(wxRect(area.left, area.top, area.Width(), area.Height()), false);
  Update();
}

bool EditingCanvas::SettleSizeLater() {
  // A resize drag sends sizes many times a second; the view draws exactly
  // once they have stopped for this long.
  constexpr int kSettleMs = 120;
  // StartOnce on a running timer restarts it, so only the last size within 120 ms triggers
  // SettleSize.
  settleTimer_.StartOnce(kSettleMs);
  return true;
}

// The capture guards keep capture single. wx stacks nested captures and asserts when releasing one
// that is not held.
void EditingCanvas::CaptureMouse() {
  if (!HasCapture()) wxWindow::CaptureMouse();
}

void EditingCanvas::ReleaseMouse() {
  if (HasCapture()) wxWindow::ReleaseMouse();
}

void EditingCanvas::OnPaint(wxPaintEvent&) {
  // The paint DC must be created in every paint handler, even when drawing fails.
  wxPaintDC dc(this);
  const wxSize size = GetClientSize();
  if (!DrawWithCairo(dc, size.x, size.y, [this](cairo_t* cr) { view_.Paint(cr); }))
    wxLogDebug("the editing view could not draw on its window");
}

void EditingCanvas::OnSize(wxSizeEvent& event) {
  const wxSize size = GetClientSize();
  // The layout is recomputed on every size event; the 120 ms settle timer is only armed through
  // SettleSizeLater.
  view_.RecalcLayout(size.x, size.y);
  Refresh(false);
  event.Skip();
}

void EditingCanvas::OnMouse(wxMouseEvent& event) {
  const float x = float(event.GetX()), y = float(event.GetY());
  const KeyModifiers modifiers = ModifiersOf(event);
  const wxEventType type = event.GetEventType();
  // A double click reaches the view as one more button down, so a press-release pair follows as
  // usual.
  if (type == wxEVT_LEFT_DOWN || type == wxEVT_LEFT_DCLICK) {
    SetFocus();
    view_.OnLButtonDown(x, y, modifiers);
  } else if (type == wxEVT_LEFT_UP) {
    view_.OnLButtonUp(x, y, modifiers);
  } else {
    view_.OnMouseMove(x, y, modifiers);
  }
  // The cursor is updated after the view has handled the event, so it reflects what the view
  // decided.
  ShowCursor();
  event.Skip();
}

void EditingCanvas::OnCaptureLost(wxMouseCaptureLostEvent&) {
  // Another window took the mouse mid-drag: end the drag as Escape does, so
  // nothing is committed from a button release the view will never see.
  view_.OnChar(kCharEscape);
  ShowCursor();
}

void EditingCanvas::OnChar(wxKeyEvent& event) {
  const int key = event.GetKeyCode();
  if (key == WXK_TAB && !event.HasAnyModifiers()) {
    view_.OnChar(kCharTab);
    return;  // Tab belongs to the tree here, not to focus navigation
  }
  // Escape is also skipped after the view handles it, so windows higher up still see it.
  if (key == WXK_ESCAPE) {
    view_.OnChar(kCharEscape);
    ShowCursor();
  }
  event.Skip();
}

void EditingCanvas::OnKeyDown(wxKeyEvent& event) {
  uint32_t key = 0;
  switch (event.GetKeyCode()) {
    case WXK_LEFT: key = kKeyLeft; break;
    case WXK_UP: key = kKeyUp; break;
    case WXK_RIGHT: key = kKeyRight; break;
    case WXK_DOWN: key = kKeyDown; break;
    case WXK_DELETE: key = kKeyDelete; break;
    default: break;
  }
  // Keys the view does not take are skipped, so they can still become char events or shortcuts.
  if (!key) {
    event.Skip();
    return;
  }
  // The view's key, handled: skipped, the toolkit would move the keyboard on
  // to the next pane after the first arrow.
  view_.OnKeyDown(key, ModifiersOf(event));
}

void EditingCanvas::OnContextMenu(wxContextMenuEvent& event) {
  // It applies to the current selection: a right click does not pick.
  ContextMenu menu = BuildContextMenu(view_.Document(), &owner_);
  wxPoint at = event.GetPosition();
  // A menu from the keyboard arrives with the default position and opens in the middle of the
  // canvas. A mouse position is converted from screen to client coordinates.
  if (at == wxDefaultPosition) at = wxPoint(GetClientSize().x / 2, GetClientSize().y / 2);
  else at = ScreenToClient(at);
  const int chosen = GetPopupMenuSelectionFromUser(*menu.menu, at);
  const auto found = menu.commands.find(chosen);
  // A dismissed menu gives wxID_NONE, which is not in the map, so no command runs.
  if (found != menu.commands.end()) owner_.RunCommand(found->second);
}

}  // namespace studio::shell
