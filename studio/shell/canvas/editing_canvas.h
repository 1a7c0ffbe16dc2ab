// The editing view's window: a wx window that hands the toolkit-free
// EditingView its size, a cairo context to paint on, mouse and key events, and
// shows what the view asks for (cursor, capture, redraw, context menu). The
// frame embeds it in its centre and forwards the document's update hints.
#pragma once

#include <wx/menu.h>
#include <wx/print.h>
#include <wx/timer.h>
#include <wx/window.h>

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <memory>
#include <string>

#include "studio/document/view/editing_view.h"
#include "studio/document/view/picture_cache.h"

namespace studio::document {
class StudioDocument;
}  // namespace studio::document

namespace studio::shell {

// What the canvas needs of the frame around it.
class EditingCanvasOwner {
 public:
  virtual ~EditingCanvasOwner() = default;
  // The information text of the status bar; empty clears it.
  virtual void ShowStatusText(const std::u16string& text) = 0;
  // A click picked this object (null: nothing); the frame selects it everywhere.
  virtual void SelectObject(scene_model::CdxDataObject* object) = 0;
  // Tab: the object tree selects the object after its current item.
  virtual void SelectNextTreeObject() = 0;
  // The ruler was turned on or off: remember it as "ShowRuler".
  virtual void SaveShowRuler(bool shown) = 0;
  // A command of the context menu (the studio's command number, e.g. studio::commands::kEditCut).
  virtual void RunCommand(uint32_t commandId) = 0;
  // Whether the frame would run that command now; nullopt leaves it to the document.
  virtual std::optional<bool> CommandEnabled(uint32_t) { return std::nullopt; }
  // Whether the frame shows that command checked; nullopt leaves it to the document.
  virtual std::optional<bool> CommandChecked(uint32_t) { return std::nullopt; }
};

class EditingCanvas : public wxWindow, private studio::document::ViewHost {
 public:
  // `settings.workspaceColorref` is replaced by the system's workspace colour.
  EditingCanvas(wxWindow* parent, studio::document::StudioDocument& document, EditingCanvasOwner& owner,
                studio::document::ViewSettings settings = {});
  ~EditingCanvas() override;

  // A document update hint (1 object, 2 screen shape, 3 background, 4 structure);
  // true when the view redrew.
  bool OnDocumentUpdate(uint32_t hint) { return view_.OnUpdate(hint); }
  // The "Rulers" check.
  void ToggleRuler() { view_.ToggleRuler(); }
  bool RulerShown() const { return view_.RulerShown(); }

  // One page of the scene, the same drawing the window does without selection
  // and markers; the caller (print or print preview) owns it.
  wxPrintout* CreatePrintout();

  // The context menu as the view shows it, each entry's state as the owner
  // reports it, else as the document does (null: all enabled); the entry chosen
  // goes to the owner's RunCommand.
  struct ContextMenu {
    std::unique_ptr<wxMenu> menu;
    std::map<int, uint32_t> commands;  // menu id -> command number
  };
  static ContextMenu BuildContextMenu(const studio::document::StudioDocument* document, EditingCanvasOwner* owner = nullptr);
  static wxStockCursor CursorFor(studio::document::ViewCursor cursor);

  studio::document::EditingView& View() { return view_; }
  const studio::document::PictureCache& Pictures() const { return pictures_; }

 private:
  // ViewHost
  void SelectObject(scene_model::CdxDataObject* object) override { owner_.SelectObject(object); }
  void SetStatusText(const std::u16string& text) override { owner_.ShowStatusText(text); }
  void Redraw() override;
  void RedrawArea(const studio::document::IntRect& area) override;
  void CaptureMouse() override;
  void ReleaseMouse() override;
  void SelectNextTreeObject() override { owner_.SelectNextTreeObject(); }
  void SaveShowRuler(bool shown) override { owner_.SaveShowRuler(shown); }
  bool SettleSizeLater() override;

  void OnPaint(wxPaintEvent& event);
  void OnSize(wxSizeEvent& event);
  void OnMouse(wxMouseEvent& event);
  void OnCaptureLost(wxMouseCaptureLostEvent& event);
  void OnChar(wxKeyEvent& event);
  void OnKeyDown(wxKeyEvent& event);
  void OnContextMenu(wxContextMenuEvent& event);
  void ShowCursor();

  EditingCanvasOwner& owner_;
  studio::document::PictureCache pictures_;
  studio::document::EditingView view_;
  wxCursor rotateCursor_;
  // Started again at each size change; when it runs out the view draws exactly.
  wxTimer settleTimer_;
};

// Draws `paint` on a wx device context through a cairo context of it: the
// window's own on GTK, or an image blitted onto any other DC. False when the
// DC could not be drawn on.
bool DrawWithCairo(wxDC& dc, int width, int height, const std::function<void(cairo_t*)>& paint);

}  // namespace studio::shell
