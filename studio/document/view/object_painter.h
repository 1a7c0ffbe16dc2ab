// Draws one scene object flat into a cairo context: placement, fill (solid,
// gradient, path gradient or tinted picture), the shape's figure with its
// guide lines and outline, and on the selected object the selection frame and
// the places of its markers. The same routine paints, prints, previews a drag
// and picks (one object alone, white on black).
#pragma once

#include <cairo.h>

#include <cstdint>
#include <map>
#include <string>
#include <tuple>

#include "studio/document/view/cairo_handles.h"
#include "studio/document/view/drawn_pixels.h"
#include "studio/document/view/object_placement.h"
#include "studio/document/view/shape_outline.h"
#include "studio/document/view/view_layout.h"
#include "studio/document/view/view_markers.h"

namespace scene_model {
class CdxDataObject;
}  // namespace scene_model

namespace studio::document {

class PictureCache;
class ViewText;

enum class DrawMode : uint8_t { Screen, Print, Pick };

// Gradients drawn once per box size, colours and angle and kept while the
// paints use them (marked unused before a paint, dropped after it): a mesh
// pattern drawn afresh for every object of every paint is slow.
class GradientTileCache {
 public:
  // Larger boxes stretch their tile: a path gradient is smooth, and a scene
  // of large objects must not hold megabytes per object.
  static constexpr int kMaxSide = 128;
  using Key = std::tuple<uint8_t, uint32_t, uint32_t, float, int, int>;  // type, colours, angle, size
  cairo_surface_t* Find(const Key& key);
  cairo_surface_t* Store(const Key& key, SurfacePtr tile);
  void ResetUse();
  void PurgeUnused();
  size_t Size() const { return tiles_.size(); }
  // A picture of `width` x `height` pixels to paint a fill into, and a clear
  // mask of the same size (with a context) to draw a shape into, kept clear
  // between uses; false without memory for them.
  bool MakeCanvas(int width, int height);
  cairo_surface_t* Canvas() const { return canvas_.get(); }
  cairo_t* Mask() const { return maskCr_.get(); }

 private:
  SurfacePtr canvas_;
  SurfacePtr mask_;
  ContextPtr maskCr_;
  struct Tile {
    SurfacePtr surface;
    bool used = false;
  };
  std::map<Key, Tile> tiles_;
};

// Pen colours (0xAARRGGBB).
inline constexpr uint32_t kInnerLineColour = 0xFF007FFF;
inline constexpr uint32_t kGuideColour = 0xFF007FFF;
inline constexpr uint32_t kSelectedOutlineColour = 0xFFFF00FF;
inline constexpr uint32_t kSelectionFrameColour = 0xFFFF00FF;
inline constexpr uint32_t kPrintOutlineColour = 0xFF000000;

struct DrawContext {
  const ViewLayout* layout = nullptr;
  DrawMode mode = DrawMode::Screen;
  const scene_model::CdxDataObject* selected = nullptr;  // screen only
  uint32_t unselectedOutline = 0xFFFFFFFF;
  PictureCache* pictures = nullptr;         // null: no pictures
  const std::u16string* galleryFolder = nullptr;
  ViewText* text = nullptr;                 // null: text objects are rectangles
  MarkerSet* markers = nullptr;             // placed on the selected object
  PointF* centreOut = nullptr;              // the object's centre, for picking
  GradientTileCache* gradientTiles = nullptr;  // null: path gradients drawn directly
  // Screen drawing onto the view's kept drawing: what each object's fills and
  // strokes put there is kept and composited again while it draws the same.
  DrawnPixelCache* pixels = nullptr;
  // Other threads draw from the same picture cache at once: pictures are
  // drawn through images of this drawing's own.
  bool threads = false;
};

// The fill colours after the view's alpha rules: the selected object on
// screen keeps 7/10 of its alpha, every other one a quarter; picking fills
// opaque white.
struct FillColours {
  uint32_t colour1;
  uint32_t colour2;
  uint8_t fillType;
};
FillColours AdjustFillColours(uint32_t colour1, uint32_t colour2, uint8_t fillType, DrawMode mode, bool selected);

// The two ends of a linear gradient over `box` at `degrees` (clockwise from
// the x axis): the whole box lies between them.
void LinearGradientEnds(const RectF& box, float degrees, PointF* start, PointF* end);

// A solid source of a 0xAARRGGBB colour.
void SetSourceArgb(cairo_t* cr, uint32_t argb);

// A digest of everything DrawObject reads of `object`: the mesh's shape and
// text, the placement values and the own material with its picture. Objects
// with equal digests draw the same, so a drawing made of them can be reused.
uint64_t DrawnStateDigest(const scene_model::CdxDataObject& object);

// True when the object was drawn.
bool DrawObject(cairo_t* cr, const scene_model::CdxDataObject& object, const DrawContext& context);

// The figure's outline as the current path (after any path already there).
void AppendFigurePath(cairo_t* cr, const Figure& figure);

}  // namespace studio::document
