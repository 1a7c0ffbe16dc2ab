// The studio's editing view without its window: the current scene of the
// document drawn flat inside a screen rectangle of the document's screen
// shape, with an optional ruler; picking with the mouse, and moving, scaling
// and rotating the selected object with its marker handles, each drag ending
// in one edit of the document (one undo step). The window forwards its paint
// (a cairo context), size, mouse and key events and shows what the view asks
// for through ViewHost.
#pragma once

#include <cairo.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "scene_model/object_record.h"
#include "studio/document/view/cairo_handles.h"
#include "studio/document/view/object_painter.h"
#include "studio/document/view/view_layout.h"
#include "studio/document/view/view_markers.h"

namespace studio::document {

class StudioDocument;
class PictureCache;
class ViewText;

// What the view needs of the window and frame around it.
class ViewHost {
 public:
  virtual ~ViewHost() = default;
  // The frame selects a picked object (null: nothing), this view being the origin.
  virtual void SelectObject(scene_model::CdxDataObject* object) = 0;
  // The information text of the status bar; empty clears it.
  virtual void SetStatusText(const std::u16string& text) = 0;
  // Invalidate, erase and paint now.
  virtual void Redraw() = 0;
  // The same for one area of the client; a host without partial repaints
  // redraws the whole view.
  virtual void RedrawArea(const IntRect& area) {
    (void)area;
    Redraw();
  }
  virtual void CaptureMouse() = 0;
  virtual void ReleaseMouse() = 0;
  // Tab: the object tree selects the object after its current item.
  virtual void SelectNextTreeObject() = 0;
  // The ruler flag as "ShowRuler" in the studio's settings.
  virtual void SaveShowRuler(bool shown) = 0;
  // The client size changed, as it does at every step of a resize drag: a
  // host that can wait calls EditingView::SettleSize once the size has stayed
  // the same for a moment (a short timer started again at each change) and
  // returns true; meanwhile the view shows its last drawing scaled to the new
  // size. False: every size is drawn exactly at once.
  virtual bool SettleSizeLater() { return false; }
};

// Settings the view reads when it is made (section "Settings").
struct ViewSettings {
  bool showRuler = true;                     // "ShowRuler"
  std::optional<uint32_t> pictureMaxPixels;  // "ViewPictureMaxPixels"
  uint32_t workspaceColorref = 0xABABAB;     // the system's workspace colour
};

struct KeyModifiers {
  bool shift = false;
  bool ctrl = false;
};

// Keys the view handles.
inline constexpr uint32_t kCharTab = 9;
inline constexpr uint32_t kCharEscape = 27;
inline constexpr uint32_t kKeyDelete = 0x2E;

// Document updates the view reacts to.
inline constexpr uint32_t kHintObjectChanged = 1;
inline constexpr uint32_t kHintScreenShape = 2;
inline constexpr uint32_t kHintBackground = 3;
inline constexpr uint32_t kHintStructure = 4;

// The thread that draws the lower band of the view's rows (editing_view.cpp).
class BandThread;

class EditingView {
 public:
  EditingView(ViewHost& host, PictureCache& pictures, const ViewSettings& settings);
  ~EditingView();
  EditingView(const EditingView&) = delete;
  EditingView& operator=(const EditingView&) = delete;

  // The document shown (null: none); takes its colours.
  void SetDocument(StudioDocument* document);
  StudioDocument* Document() const { return document_; }

  // A new client size: the ruler font is measured again, the screen
  // rectangle placed.
  void RecalcLayout(int32_t width, int32_t height);
  // The size has stopped changing: the scaled stand-in goes, the view is
  // drawn exactly at its size (the host redraws).
  void SettleSize();
  // Whether the view shows its last drawing scaled, waiting for SettleSize.
  bool SizeSettling() const { return standIn_; }
  void ComputeScreenRect();
  // A document update; true when the view redrew.
  bool OnUpdate(uint32_t hint);
  void UpdateMarkerBrushes();

  // The whole view: background, scene, ruler and markers; during a drag the
  // scene as it was with the dragged copy over it. Background, scene and
  // ruler are kept as one drawing while nothing they show changes; only the
  // area the context is clipped to is painted.
  void Paint(cairo_t* cr);
  // One page of the scene on a printable area of this size (the print
  // preview draws the same page): no selection, no markers, black outlines.
  void Print(cairo_t* cr, int32_t pageWidth, int32_t pageHeight);

  // ---- mouse and keys ------------------------------------------------------------
  void OnLButtonDown(float x, float y, KeyModifiers modifiers);
  void OnMouseMove(float x, float y, KeyModifiers modifiers);
  void OnLButtonUp(float x, float y, KeyModifiers modifiers);
  void OnChar(uint32_t character);
  void OnKeyDown(uint32_t virtualKey, KeyModifiers modifiers);
  // The pointer's shape over the view.
  ViewCursor Cursor() const;

  // The "Rulers" check.
  void ToggleRuler();
  bool RulerShown() const { return layout_.RulerShown(); }

  // The object a click at this point picks (the same choice a button press
  // without a marker makes), without selecting it.
  scene_model::CdxDataObject* PickAt(float x, float y);

  // ---- state, for the window and for tests -----------------------------------------
  const ViewLayout& Layout() const { return layout_; }
  const MarkerSet& Markers() const { return markers_; }
  MarkerKind HoveredMarker() const { return hovered_; }
  MarkerDragMode DragMode() const { return drag_.mode; }
  const scene_model::CdxDataObject* DragCopy() const { return drag_.mode == MarkerDragMode::None ? nullptr : &drag_.copy; }
  const std::u16string& StatusText() const { return status_; }
  uint32_t SceneColour() const { return sceneColour_; }
  uint32_t UnselectedOutlineColour() const { return unselectedOutline_; }

 private:
  struct DragState {
    MarkerDragMode mode = MarkerDragMode::None;
    scene_model::CdxDataObject copy;
    PointF pivotStart;
    PointF boxCentreStart;
    PointF grab;
    scene_model::ValueRange startX, startY, startZ;
    uint8_t scaleBy = 0;
    scene_model::ValueRange orientationZ;
    bool mirroredVertically = false;
    uint32_t shapeCode = 0xFFFFFFFF;
  };

  // What the kept drawing of background, scene and ruler was made from.
  struct LayerKey {
    IntRect client;
    IntRect screen;
    bool valid = false;
    bool ruler = false;
    uint32_t workspace = 0, scene = 0, outline = 0;
    const void* document = nullptr;
    const void* currentScene = nullptr;
    const scene_model::CdxDataObject* selected = nullptr;
    std::vector<const scene_model::CdxDataObject*> objects;
    std::vector<uint64_t> digests;
    uint64_t pictureReads = 0;
    std::u16string gallery;
    bool operator==(const LayerKey&) const = default;
  };

  LayerKey CurrentLayerKey() const;
  // Whether the kept drawing, scaled, stands in for the present size: the
  // size alone changed since it was drawn.
  bool StandInShowsTheScene() const;
  // The kept drawing's screen rectangle scaled onto the present one.
  void PaintStandIn(cairo_t* cr);
  // Draws background, scene and ruler again unless the kept drawing shows them as they are.
  void RefreshLayer();
  // Whether `key` differs from the kept drawing's only in the selected object's own drawing.
  bool OnlySelectedObjectChanged(const LayerKey& key) const;
  // The client area what `draw` paints covers, a pixel more on each side; empty when nothing.
  IntRect InkArea(const std::function<void(cairo_t*)>& draw);
  // The client area the drag copy covers now.
  IntRect DragCopyArea();
  // The client area the selected object covers in the scene now.
  IntRect SelectedObjectArea();
  // The client area an object covers as the scene draws it (the selected one
  // with its selection frame and guide), kept while its drawing stays the same.
  IntRect ObjectArea(const scene_model::CdxDataObject& object);
  // Draws the kept drawing again inside `area` only.
  void RedrawLayerArea(const IntRect& area);
  // Background, scene and ruler onto `target` (the kept drawing or its
  // scratch copy, an ARGB image of the client's size); with `area`, the
  // background there alone and only the objects that reach it. A drawing
  // of many rows is made in two bands of rows at once, the lower one on a
  // thread of its own with its own caches; either band is drawn the same
  // way whatever else is drawn with it.
  void DrawLayer(cairo_surface_t* target, const IntRect* area);
  DrawContext SceneContext(bool printing);
  void DrawDragCopy(cairo_t* cr);
  void DrawBackground(cairo_t* cr);
  // The scene's objects in their order; with `only`, just those that reach this area.
  std::vector<const scene_model::CdxDataObject*> SceneObjects(const IntRect* only);
  void DrawScene(cairo_t* cr, const DrawContext& context, const std::vector<const scene_model::CdxDataObject*>& objects);
  void DrawRuler(cairo_t* cr);
  void DrawMarkers(cairo_t* cr);
  void LoadScenePictures();
  void HitTestMarkers(float x, float y);
  bool StartDrag(MarkerKind kind);
  void ApplyDrag(float x, float y, bool commit, KeyModifiers modifiers);
  void EndDragPreview();
  void SetStatus(std::u16string text);

  ViewHost& host_;
  PictureCache& pictures_;
  GradientTileCache gradientTiles_;
  // What each object drew into the kept drawing, for drawing it again.
  DrawnPixelCache drawnPixels_;
  // The same two for the lower band of rows, and the markers it places
  // (the upper band's, or the only one's, are the view's).
  GradientTileCache lowerTiles_;
  DrawnPixelCache lowerPixels_;
  MarkerSet lowerMarkers_;
  // Started at the first drawing in bands, kept while the view lives.
  std::unique_ptr<BandThread> bandThread_;
  std::unique_ptr<ViewText> text_;
  StudioDocument* document_ = nullptr;
  ViewLayout layout_;
  MarkerSet markers_;
  MarkerKind hovered_ = MarkerKind::None;
  DragState drag_;
  bool mouseCaptured_ = false;
  SurfacePtr layer_;
  // The size of the kept drawing, for drawing a part of it again.
  SurfacePtr scratch_;
  struct KnownArea {
    uint64_t digest = 0;
    bool selected = false;
    IntRect area;
  };
  std::unordered_map<const scene_model::CdxDataObject*, KnownArea> objectAreas_;
  LayerKey layerKey_;
  // Where the selected object stands in the kept drawing: an edit of that
  // object alone draws just this area and its new one again.
  IntRect selectedArea_;
  // During a drag the kept drawing stands for the scene as it was when the
  // drag began; the copy's last area is repainted when it moves on.
  bool previewing_ = false;
  IntRect dragCopyArea_;
  // A resize goes on: the kept drawing, of the size before, is shown scaled
  // until the host calls SettleSize.
  bool standIn_ = false;
  bool printing_ = false;
  bool snap_ = true;
  float snapStep_ = 0.01f;
  uint32_t workspaceColour_;  // ARGB
  uint32_t sceneColour_ = 0xFF000000;
  uint32_t unselectedOutline_ = 0xFFFFFFFF;
  std::u16string status_;
};

// The view's context menu ("Edit"): item texts and command ids; a separator
// has id 0 and a popup lists its items after it with `popupItems` set.
struct ContextMenuItem {
  const char16_t* text;
  uint32_t commandId;
  int popupItems;
  bool check = false;  // shows the command's checked state
};
const std::vector<ContextMenuItem>& ViewContextMenu();

}  // namespace studio::document
