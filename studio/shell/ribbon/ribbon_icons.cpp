/*
 * Draws every ribbon picture as a transparent bitmap: shape thumbnails from a 32-bit shape code, a
 * 3×3 placement grid, command icons, colour buttons and a strip of resolution symbols. Each
 * picture is drawn through a Canvas, which wraps a wxImage in a graphics context and hands back a
 * bitmap once drawing is done. Shape codes are split by their top byte into text tiles, solids and
 * flat outlines, and all three share Outline for a face's path. Command icons look a command up in
 * the kPictures table and take the desktop theme's icon when the row names one and the theme has
 * it. Otherwise they draw the row's Pic in a unit square scaled to the icon, or fall back to a
 * lettered tile. Shape icons are cached by code and size; no other picture is cached.
 */
#include "studio/shell/ribbon/ribbon_icons.h"

#include <cmath>
#include <map>
#include <memory>
#include <utility>

#include <wx/app.h>
#include <wx/artprov.h>
#include <wx/brush.h>
#include <wx/graphics.h>
#include <wx/image.h>
#include <wx/pen.h>

#include "platform/core/angles.h"
#include "platform/core/text.h"
#include "platform/gfx/text/font_faces.h"
#include "studio/commands/command_ids.h"
#include "studio/document/view/object_placement.h"
#include "studio/shell/ribbon/ribbon_command_ids.h"

namespace studio::shell::ribbon {
namespace {

// A transparent picture drawn through a graphics context.
class Canvas {
 public:
  // The alpha channel is created and zeroed before the context is made, so every pixel the drawing
  // does not touch stays fully transparent in the finished bitmap.
  Canvas(int width, int height) : image_(width, height) {
    image_.InitAlpha();
    std::fill_n(image_.GetAlpha(), width * height, 0);
    gc_.reset(wxGraphicsContext::Create(image_));
    // The paths below use fractional coordinates and curves, so antialiasing is what keeps small
    // icons smooth.
    gc_->SetAntialiasMode(wxANTIALIAS_DEFAULT);
  }
  // Valid only until Finish, which releases the context; calling it afterwards dereferences a null
  // pointer.
  wxGraphicsContext& gc() { return *gc_; }
  // Call once, after all drawing: the bitmap is built from the image only after the context has
  // been released.
  wxBitmap Finish() {
    gc_.reset();  // writes the drawing back into the image
    return wxBitmap(image_);
  }

 private:
  wxImage image_;
  std::unique_ptr<wxGraphicsContext> gc_;
};

using platform::kPi;

// Vertex i sits at angle turn + 2πi/sides − π/2, so with turn 0 the first vertex points straight
// up. For example, sides 4 with turn 0 is a diamond, and turn π/4 moves the first vertex to −π/4,
// giving an axis-aligned square whose corners lie on radius r.
wxGraphicsPath Polygon(wxGraphicsContext& gc, double cx, double cy, double r, int sides, double turn) {
  wxGraphicsPath path = gc.CreatePath();
  for (int i = 0; i < sides; ++i) {
    const double a = turn + 2 * kPi * i / sides - kPi / 2;
    if (i == 0) path.MoveToPoint(cx + r * std::cos(a), cy + r * std::sin(a));
    else path.AddLineToPoint(cx + r * std::cos(a), cy + r * std::sin(a));
  }
  path.CloseSubpath();
  return path;
}

// Walks 2·points vertices π/points apart, alternating the full radius and 0.45 of it, starting
// with an outer tip at the top. A 5-point star therefore has 10 vertices 36° apart.
wxGraphicsPath Star(wxGraphicsContext& gc, double cx, double cy, double r, int points) {
  wxGraphicsPath path = gc.CreatePath();
  for (int i = 0; i < points * 2; ++i) {
    const double a = kPi * i / points - kPi / 2;
    const double radius = i % 2 ? r * 0.45 : r;
    if (i == 0) path.MoveToPoint(cx + radius * std::cos(a), cy + radius * std::sin(a));
    else path.AddLineToPoint(cx + radius * std::cos(a), cy + radius * std::sin(a));
  }
  path.CloseSubpath();
  return path;
}

// The arc starts at the top (−π/2) and spans `degrees`. A ring traces the outer arc out, then an
// arc of half the radius back, giving a band. Otherwise the path starts at the centre, which
// closes into a pie slice. For example, degrees 90 spans a quarter turn from the top.
wxGraphicsPath Wedge(wxGraphicsContext& gc, double cx, double cy, double r, int degrees, bool ring) {
  wxGraphicsPath path = gc.CreatePath();
  const double start = -kPi / 2;
  const double end = start + platform::DegreesToRadians(double(degrees));
  if (ring) {
    path.AddArc(cx, cy, r, start, end, true);
    path.AddArc(cx, cy, r * 0.5, end, start, false);
  } else {
    path.MoveToPoint(cx, cy);
    path.AddArc(cx, cy, r, start, end, true);
  }
  path.CloseSubpath();
  return path;
}

// The outline of a shape's face from the low 16 bits of its code.
wxGraphicsPath Outline(wxGraphicsContext& gc, uint32_t low, double c, double r) {
  // The low byte is a count or angle (n) and the next byte picks the family. For example, low
  // 0x0006 is family 0 with n 6, a hexagon.
  const int n = static_cast<int>(low & 0xFF);
  switch (low >> 8) {
    case 0x0:
      // Family 0 with n 0 or 1 (no real polygon) becomes an axis-aligned square; any other n is an
      // n-gon with a vertex at the top.
      if (n <= 1) return Polygon(gc, c, c, r, 4, kPi / 4);
      return Polygon(gc, c, c, r, n, 0);
    case 0x1: {
      wxGraphicsPath path = gc.CreatePath();
      // Family 1: n 4 is a rounded square 1.5r across with corners of 0.35r. Any other n is a
      // circle, and n 2 or 3 adds a concentric circle that the even-odd fill used by every caller
      // turns into a thick or a thin ring.
      if (n == 4) {
        path.AddRoundedRectangle(c - r * 0.75, c - r * 0.75, r * 1.5, r * 1.5, r * 0.35);
      } else {
        path.AddCircle(c, c, r);
        if (n == 2 || n == 3) path.AddCircle(c, c, n == 2 ? r * 0.45 : r * 0.8);
      }
      return path;
    }
    case 0x2:
    case 0x3:
      // The whole low value less 0x200 is the angle, so family 3 reaches 256 to 511 degrees. For
      // example, 0x25A gives 90 and 0x30A gives 266.
      return Wedge(gc, c, c, r, static_cast<int>(low - 0x200), true);
    case 0x4:
    case 0x5:
      // The same angle rule, less 0x400, but drawn as a filled slice rather than a band.
      return Wedge(gc, c, c, r, static_cast<int>(low - 0x400), false);
    case 0x6:
      // Fewer than 3 points is raised to 3, so n 0 still yields a closed star.
      return Star(gc, c, c, r, std::max(3, n));
    case 0x7: {
      // A polygon with its corners cut a little reads as rounded at this size.
      wxGraphicsPath path = gc.CreatePath();
      // Each edge keeps its middle 60% as a straight line, and each corner becomes a quadratic
      // curve from 80% along the previous edge, through the vertex, to 20% along the next edge.
      const int sides = std::max(3, n);
      for (int i = 0; i < sides; ++i) {
        const double a = 2 * kPi * i / sides - kPi / 2;
        const double b = 2 * kPi * (i + 1) / sides - kPi / 2;
        const double x1 = c + r * std::cos(a), y1 = c + r * std::sin(a);
        const double x2 = c + r * std::cos(b), y2 = c + r * std::sin(b);
        const double ax = x1 + (x2 - x1) * 0.2, ay = y1 + (y2 - y1) * 0.2;
        const double bx = x1 + (x2 - x1) * 0.8, by = y1 + (y2 - y1) * 0.8;
        // The first corner is not curved here: the path starts 20% along edge 0, and that corner
        // is closed after the loop.
        if (i == 0) path.MoveToPoint(ax, ay);
        else path.AddQuadCurveToPoint(x1, y1, ax, ay);
        path.AddLineToPoint(bx, by);
      }
      // Closes the first corner, the top vertex (c, c − r), curving back to 20% along edge 0,
      // which is exactly where the path began.
      const double x0 = c, y0 = c - r;
      const double ax = x0 + (c + r * std::cos(2 * kPi / sides - kPi / 2) - x0) * 0.2;
      const double ay = y0 + (c + r * std::sin(2 * kPi / sides - kPi / 2) - y0) * 0.2;
      path.AddQuadCurveToPoint(x0, y0, ax, ay);
      path.CloseSubpath();
      return path;
    }
    // Families 8 and above, and any code not matched above, are drawn as a plain circle.
    default: {
      wxGraphicsPath path = gc.CreatePath();
      path.AddCircle(c, c, r);
      return path;
    }
  }
}

// Flat shapes use the two blue tones, solids the three orange ones, with the light tone as each
// gradient's highlight.
const wxColour kFlatFill(90, 140, 210);
const wxColour kFlatEdge(40, 80, 150);
const wxColour kSolidFill(230, 150, 60);
const wxColour kSolidEdge(150, 80, 20);
const wxColour kSolidLight(250, 200, 130);

// The round solids' fill: lit from the top left, the solid colour over most of
// the shape (a white highlight spread that wide leaves only the outline showing).
wxGraphicsBrush RoundSolidBrush(wxGraphicsContext& gc, double c, double r) {
  // The gradient's focus sits r/3 up and left of the centre, and the fill colour is reached at
  // radius r around the centre.
  return gc.CreateRadialGradientBrush(c - r / 3, c - r / 3, c, c, r, kSolidLight, kSolidFill);
}

// Shapes are drawn in pixels with radius 0.36 of the icon's size. Codes whose top byte is 0x11
// become ellipses, low values 0x1001 to 0x1006 become the round solids, and everything else
// becomes an extruded face.
void DrawSolid(wxGraphicsContext& gc, uint32_t code, double size) {
  const uint32_t low = code & 0xFFFF;
  const double c = size / 2;
  const double r = size * 0.36;
  gc.SetPen(wxPen(kSolidEdge, 1));
  if ((code >> 24) == 0x11) {
    // Spheroids, droplet, egg, balloons, torus.
    wxGraphicsPath path = gc.CreatePath();
    // Low 5 adds an inner ellipse, 0.9r by 0.4r, that lies wholly inside the outer one, so the
    // even-odd fill leaves it as a hole.
    if (low == 5) {
      path.AddEllipse(c - r, c - r * 0.55, 2 * r, r * 1.1);
      path.AddEllipse(c - r * 0.45, c - r * 0.2, r * 0.9, r * 0.4);
    } else if (low == 2 || low == 6) {
      path.AddEllipse(c - r * 0.75, c - r, r * 1.5, 2 * r);
    } else {
      path.AddEllipse(c - r, c - r * 0.7, 2 * r, r * 1.4);
    }
    gc.SetBrush(RoundSolidBrush(gc, c, r));
    gc.DrawPath(path, wxODDEVEN_RULE);
    return;
  }
  // Only reached when the top byte is 0x10. Low 0x1001 and 0x1002 have no case of their own and
  // draw as a circle.
  if (low >= 0x1001 && low <= 0x1006) {
    wxGraphicsPath path = gc.CreatePath();
    switch (low) {
      case 0x1003:  // cylinder
        // The cap ellipse overlaps the rectangle's top band, and the even-odd fill leaves that
        // overlap unfilled.
        path.AddRectangle(c - r * 0.7, c - r * 0.7, r * 1.4, r * 1.5);
        path.AddEllipse(c - r * 0.7, c - r * 0.95, r * 1.4, r * 0.5);
        break;
      case 0x1004:  // cone
      case 0x1005:  // bicone
        path.MoveToPoint(c, c - r);
        // A cone's base sits 0.8r below the centre. A bicone's two side points are level with the
        // centre and a fourth point at c + r closes a diamond.
        path.AddLineToPoint(c + r * 0.8, c + (low == 0x1005 ? 0 : r * 0.8));
        if (low == 0x1005) path.AddLineToPoint(c, c + r);
        path.AddLineToPoint(c - r * 0.8, c + (low == 0x1005 ? 0 : r * 0.8));
        path.CloseSubpath();
        break;
      case 0x1006:  // hemisphere
        // A half circle over the top, centred 0.3r below the icon's centre, closed by its flat
        // diameter.
        path.AddArc(c, c + r * 0.3, r, kPi, 2 * kPi, true);
        path.CloseSubpath();
        break;
      default:
        path.AddCircle(c, c, r);
    }
    gc.SetBrush(RoundSolidBrush(gc, c, r));
    gc.DrawPath(path, wxODDEVEN_RULE);
    return;
  }
  // Extrusions: the face drawn twice, the back one darker and offset.
  const double depth = size * 0.1;
  // Picks the face Outline draws. Low 0 becomes 1 (a square). Family 0x11 becomes 0x104 (a rounded
  // square). Families 0 to 3 keep only n, so tunnels, pyramids and diamonds use an n-sided
  // polygon. For example, 0x0206 becomes 6, a hexagon. Other families keep their own code.
  const uint32_t face = low == 0 ? 1 : (low >> 8) == 0x11 ? 0x104 : (low >> 8) <= 3 ? (low & 0xFF) : low;
  gc.SetBrush(wxBrush(kSolidEdge));
  // The back copy is shifted right and up by the depth inside a saved state, so the translation
  // does not carry into the front copy.
  gc.PushState();
  gc.Translate(depth, -depth);
  // Both copies are centred at c − depth/2, so the pair, back and front together, sits centred in
  // the icon.
  gc.DrawPath(Outline(gc, face, c - depth / 2, r), wxODDEVEN_RULE);
  gc.PopState();
  // The front face's gradient runs corner to corner across the whole icon rather than the face.
  gc.SetBrush(gc.CreateLinearGradientBrush(0, 0, size, size, kSolidLight, kSolidFill));
  gc.DrawPath(Outline(gc, face, c - depth / 2, r), wxODDEVEN_RULE);
  const uint32_t family = low >> 8;
  if (family == 1 || family == 2 || family == 3) {
    // Tunnels show a hole, pyramids and diamonds their ridges.
    gc.SetPen(wxPen(kSolidEdge, 1));
    if (family == 1) {
      gc.SetBrush(wxBrush(kSolidEdge));
      // A tunnel's hole is the same face at 0.45 of the radius, filled with the edge colour.
      gc.DrawPath(Outline(gc, face, c - depth / 2, r * 0.45), wxODDEVEN_RULE);
    } else {
      // The spokes use the same vertex angles as a turn-0 Polygon, so they meet the face's
      // corners, with n below 3 raised to 3.
      const int sides = std::max(3, static_cast<int>(low & 0xFF));
      for (int i = 0; i < sides; ++i) {
        const double a = 2 * kPi * i / sides - kPi / 2;
        gc.StrokeLine(c - depth / 2, c, c - depth / 2 + r * std::cos(a), c + r * std::sin(a));
      }
    }
  }
}

// The picture of a symbol glyph code as the player draws it: the character of
// the code's face, mapped to the installed font that has it. False when the
// face does not map the character or no installed font has it; the icon then
// shows the plain text tile.
bool GlyphPicture(uint32_t shape, wxString* text, wxString* family) {
  // The face is chosen from the whole shape code, and the character to map is the code's low byte.
  const std::u16string face = platform::Utf8ToUtf16(studio::document::DefaultTextFace(shape));
  platform::gfx::SymbolGlyph glyph;
  if (FAILED(platform::gfx::MapSymbolCharacter(face, shape & 0xFF, &glyph))) return false;
  platform::gfx::FontFile file;
  // The family the symbol maps to is looked up at weight 400, not italic.
  if (FAILED(platform::gfx::FindFontFile(glyph.family, 400, false, &file))) return false;
  const FT_Face ft = platform::gfx::OpenFontFace(file);
  // fontconfig substitutes a default face for a missing one: it must have the character.
  if (!ft || !ft->family_name || FT_Get_Char_Index(ft, glyph.codePoint) == 0) return false;
  *text = wxString(wxUniChar(static_cast<unsigned>(glyph.codePoint)));
  *family = wxString::FromUTF8(ft->family_name);
  // On success both out-parameters are set. On false they are left as the caller passed them.
  return true;
}

// The code ranges are checked in order: above 0xF0000000 is a text tile, top byte 0x10 or 0x11 is
// a solid, and anything else is a flat outline of the low 16 bits.
wxBitmap DrawShapeIcon(uint32_t shape, int size) {
  Canvas canvas(size, size);
  wxGraphicsContext& gc = canvas.gc();
  if (shape > 0xF0000000u) {
    // A 3D text symbol: a tile whose hue follows the code.
    const double hue = (shape & 0xFFF) * 0.61803;
    const auto channel = [&](double shift) {
      // 140 ± 90 keeps each channel between 50 and 230, inside a byte, and the three channels are
      // a third of a turn apart.
      return static_cast<unsigned char>(140 + 90 * std::sin(2 * kPi * (hue + shift)));
    };
    const wxColour fill(channel(0), channel(1.0 / 3), channel(2.0 / 3));
    gc.SetPen(wxPen(fill.ChangeLightness(60), 1));
    gc.SetBrush(wxBrush(fill));
    // The tile is inset 1.5 pixels so its one-pixel border lands on whole pixels.
    gc.DrawRoundedRectangle(1.5, 1.5, size - 3, size - 3, size / 5.0);
    wxString text, family;
    if (GlyphPicture(shape, &text, &family)) {
      // The glyph in its own face, scaled to fill the tile.
      gc.SetFont(wxFont(wxFontInfo(wxSize(0, size)).FaceName(family).Bold()), *wxWHITE);
      double w = 0, h = 0, descent = 0, leading = 0;
      gc.GetTextExtent(text, &w, &h, &descent, &leading);
      // Uniform scale so the glyph fits within size − 4 both ways. For example, size 32 with a 20
      // × 38 extent gives min(1.4, 0.737) = 0.737. A zero extent leaves the scale at 1.
      const double fit = w > 0 && h > 0 ? std::min((size - 4) / w, (size - 4) / h) : 1.0;
      gc.Translate(size / 2.0, size / 2.0);
      gc.Scale(fit, fit);
      // Drawn about the translated origin, so the scaled glyph is centred in the tile.
      gc.DrawText(text, -w / 2, -h / 2);
    } else {
      // This font size is a point size, about 0.45 of the icon, and is not scaled to fit.
      gc.SetFont(wxFont(wxFontInfo(size / 2.2).Bold()), *wxWHITE);
      double w = 0, h = 0;
      gc.GetTextExtent("T", &w, &h);
      gc.DrawText("T", (size - w) / 2, (size - h) / 2);
    }
  } else if ((shape >> 24) == 0x10 || (shape >> 24) == 0x11) {
    DrawSolid(gc, shape, size);
  } else {
    gc.SetPen(wxPen(kFlatEdge, 1));
    gc.SetBrush(wxBrush(kFlatFill));
    // Flat shapes use a larger radius, 0.42 of the size, than the solids' 0.36, because they have
    // no extrusion to leave room for.
    gc.DrawPath(Outline(gc, shape & 0xFFFF, size / 2.0, size * 0.42), wxODDEVEN_RULE);
  }
  return canvas.Finish();
}

}  // namespace

// The cache key is the shape code and size together, so the same shape at two sizes is drawn
// twice.
wxBitmap MakeShapeIcon(uint32_t shape, int size) {
  // Each picture is drawn once: the objects pane draws every shape when it is
  // made, and a gallery every one of its shapes each time it opens. Never
  // destroyed: a bitmap may not be freed after the toolkit has ended.
  static auto* const drawn = new std::map<std::pair<uint32_t, int>, wxBitmap>();
  const std::pair<uint32_t, int> key{shape, size};
  // A hit returns the stored bitmap without drawing anything.
  if (const auto found = drawn->find(key); found != drawn->end()) return found->second;
  // A miss draws the shape once and stores it, and the stored bitmap is what is returned.
  return drawn->emplace(key, DrawShapeIcon(shape, size)).first->second;
}

// Lights the cell at `index` in a 3×3 grid, counted row by row from the top left, so index 4 is
// the middle. An index outside 0 to 8 lights no cell.
wxBitmap MakePositionIcon(int index, int size) {
  Canvas canvas(size, size);
  wxGraphicsContext& gc = canvas.gc();
  // A one-pixel margin on each side is split into three cells. For example, size 16 gives cells
  // 4.67 pixels wide.
  const double cell = (size - 2) / 3.0;
  gc.SetPen(wxPen(wxColour(120, 120, 120), 1));
  for (int i = 0; i < 9; ++i) {
    gc.SetBrush(wxBrush(i == index ? kFlatFill : wxColour(245, 245, 245)));
    gc.DrawRectangle(1 + (i % 3) * cell, 1 + (i / 3) * cell, cell, cell);
  }
  return canvas.Finish();
}

namespace {

// ---- command pictures ------------------------------------------------------
// Drawn in a unit square (scaled to the icon's size) in one style: a dark
// outline one pixel wide at 16 pixels (two at 32), flat fills from one small
// palette, a badge in the lower right corner for a second meaning.

const wxColour kInk(40, 55, 85);
// Every command picture draws from this palette; kInk is the outline colour Box, Disc, Triangle
// and Page use.
const wxColour kPaper(252, 252, 250);
const wxColour kBlue(70, 130, 210);
const wxColour kSky(190, 218, 246);
const wxColour kGreen(60, 160, 80);
const wxColour kRed(215, 70, 60);
const wxColour kOrange(240, 155, 45);
const wxColour kYellow(250, 210, 60);
const wxColour kPurple(145, 95, 200);
const wxColour kGrey(150, 155, 165);
const wxColour kDark(70, 80, 100);
// A pen one sixteenth of the unit square wide. The drawing is scaled by the icon's size, so this
// is one pixel at 16.
constexpr double kLine = 1.0 / 16;

// Round joins and caps are used everywhere, so short strokes and arrow shafts end in rounded tips.
void Pen(wxGraphicsContext& gc, const wxColour& colour, double width = kLine) {
  gc.SetPen(gc.CreatePen(wxGraphicsPenInfo(colour).Width(width).Join(wxJOIN_ROUND).Cap(wxCAP_ROUND)));
}
void Brush(wxGraphicsContext& gc, const wxColour& colour) { gc.SetBrush(wxBrush(colour)); }
void NoBrush(wxGraphicsContext& gc) { gc.SetBrush(*wxTRANSPARENT_BRUSH); }

// Always outlined in ink. A corner radius of 0 or less draws square corners.
void Box(wxGraphicsContext& gc, double x, double y, double w, double h, const wxColour& fill, double r = 0.05) {
  Pen(gc, kInk);
  Brush(gc, fill);
  if (r > 0) gc.DrawRoundedRectangle(x, y, w, h, r);
  else gc.DrawRectangle(x, y, w, h);
}

void Disc(wxGraphicsContext& gc, double cx, double cy, double r, const wxColour& fill) {
  Pen(gc, kInk);
  Brush(gc, fill);
  gc.DrawEllipse(cx - r, cy - r, 2 * r, 2 * r);
}

// Text centred on (cx, cy), `height` units tall, drawn in pixels so the font
// keeps a whole pixel size.
void Letters(wxGraphicsContext& gc, double s, const wxString& text, double cx, double cy, double height,
             const wxColour& colour, bool serif = false) {
  // Undoes the unit-square scale inside a saved state, so the font gets a whole pixel height and
  // the position is multiplied back into pixels.
  gc.PushState();
  gc.Scale(1 / s, 1 / s);
  // The height in pixels is rounded and never below 6. For example, height 0.6 at s 16 is 9.6,
  // which rounds to 10 pixels.
  wxFontInfo info(wxSize(0, std::max(6, static_cast<int>(std::lround(height * s)))));
  info.Bold();
  if (serif) info.Family(wxFONTFAMILY_ROMAN);
  gc.SetFont(wxFont(info), colour);
  double w = 0, h = 0;
  gc.GetTextExtent(text, &w, &h);
  gc.DrawText(text, cx * s - w / 2, cy * s - h / 2);
  gc.PopState();
}

// Uses the default fill rule and always outlines in ink.
void Triangle(wxGraphicsContext& gc, double x1, double y1, double x2, double y2, double x3, double y3,
              const wxColour& fill) {
  wxGraphicsPath path = gc.CreatePath();
  path.MoveToPoint(x1, y1);
  path.AddLineToPoint(x2, y2);
  path.AddLineToPoint(x3, y3);
  path.CloseSubpath();
  Pen(gc, kInk);
  Brush(gc, fill);
  gc.DrawPath(path);
}

void PlayMark(wxGraphicsContext& gc, double cx, double cy, double r, const wxColour& fill = kGreen) {
  // Points right: the tip is at cx + r, and the back corners are at 0.7r left of the centre and r
  // above and below it.
  Triangle(gc, cx - r * 0.7, cy - r, cx + r, cy, cx - r * 0.7, cy + r, fill);
}

// A line with a filled head at (x2, y2).
void ArrowLine(wxGraphicsContext& gc, double x1, double y1, double x2, double y2, const wxColour& colour,
               double head = 0.16, double width = 2 * kLine) {
  // The head's direction comes from the line's own angle, so the arrow can point any way.
  const double a = std::atan2(y2 - y1, x2 - x1);
  // The shaft stops 0.8 of the head's length short of the tip, so its rounded end lies inside the
  // head.
  const double bx = x2 - head * 0.8 * std::cos(a), by = y2 - head * 0.8 * std::sin(a);
  Pen(gc, colour, width);
  gc.StrokeLine(x1, y1, bx, by);
  wxGraphicsPath path = gc.CreatePath();
  path.MoveToPoint(x2, y2);
  // The head's two back corners lie `head` behind the tip, 0.5 radians either side of the line.
  path.AddLineToPoint(x2 - head * std::cos(a - 0.5), y2 - head * std::sin(a - 0.5));
  path.AddLineToPoint(x2 - head * std::cos(a + 0.5), y2 - head * std::sin(a + 0.5));
  path.CloseSubpath();
  // The head is filled with no outline, and the pen is left transparent afterwards, so a caller
  // that strokes next must set a pen first.
  gc.SetPen(*wxTRANSPARENT_PEN);
  Brush(gc, colour);
  gc.FillPath(path);
}

// A screen on a stand; the screen's inside is (x + 0.06, y + 0.06) to the
// frame's width less 0.12 and 62% of its height less 0.12.
void Monitor(wxGraphicsContext& gc, double x, double y, double w, double h, const wxColour& screen = kSky) {
  // The body takes 74% of the height, and the stand and base are drawn first so the body overlaps
  // their tops.
  const double bodyH = h * 0.74;
  Triangle(gc, x + w * 0.4, y + bodyH, x + w * 0.6, y + bodyH, x + w * 0.5, y + h * 0.9, kGrey);
  Box(gc, x + w * 0.25, y + h * 0.88, w * 0.5, h * 0.1, kGrey, 0.02);
  Box(gc, x, y, w, bodyH, kDark, 0.06);
  Pen(gc, kDark);
  Brush(gc, screen);
  // The screen is inset by fixed unit amounts, not by a share of the frame.
  gc.DrawRectangle(x + 0.06, y + 0.06, w - 0.12, bodyH - 0.12);
}

// The top-right corner is cut by a fold 0.3 of the shorter side, and two strokes draw the fold's
// crease.
void Page(wxGraphicsContext& gc, double x, double y, double w, double h, const wxColour& fill = kPaper) {
  const double fold = std::min(w, h) * 0.3;
  wxGraphicsPath path = gc.CreatePath();
  path.MoveToPoint(x, y);
  path.AddLineToPoint(x + w - fold, y);
  path.AddLineToPoint(x + w, y + fold);
  path.AddLineToPoint(x + w, y + h);
  path.AddLineToPoint(x, y + h);
  path.CloseSubpath();
  Pen(gc, kInk);
  Brush(gc, fill);
  gc.DrawPath(path);
  gc.StrokeLine(x + w - fold, y, x + w - fold, y + fold);
  gc.StrokeLine(x + w - fold, y + fold, x + w, y + fold);
}

void TextLines(wxGraphicsContext& gc, double x, double y, double w, int count, double gap,
               const wxColour& colour = kGrey) {
  Pen(gc, colour, 1.5 * kLine);
  for (int i = 0; i < count; ++i) {
    // A single line keeps full width; with two or more, the last is 60% as long.
    const double length = w * (i == count - 1 && count > 1 ? 0.6 : 1.0);  // the last line is short
    gc.StrokeLine(x, y + i * gap, x + length, y + i * gap);
  }
}

void Folder(wxGraphicsContext& gc, double x, double y, double w, double h) {
  // The tab is drawn first, so the body, starting 18% down, covers its lower part.
  Box(gc, x, y, w * 0.45, h * 0.3, kOrange, 0.03);
  Box(gc, x, y + h * 0.18, w, h * 0.82, kYellow, 0.04);
}

void Picture(wxGraphicsContext& gc, double x, double y, double w, double h) {
  Box(gc, x, y, w, h, kSky, 0.03);
  gc.SetPen(*wxTRANSPARENT_PEN);
  Brush(gc, kYellow);
  // The sun's height is also taken from the width, so it stays round in any box.
  gc.DrawEllipse(x + w * 0.62, y + h * 0.15, w * 0.2, w * 0.2);
  wxGraphicsPath hills = gc.CreatePath();
  // The hills are inset 0.03 from the box's bottom corners, so they stay inside its outline.
  hills.MoveToPoint(x + 0.03, y + h - 0.03);
  hills.AddLineToPoint(x + w * 0.35, y + h * 0.4);
  hills.AddLineToPoint(x + w * 0.6, y + h * 0.75);
  hills.AddLineToPoint(x + w * 0.75, y + h * 0.55);
  hills.AddLineToPoint(x + w - 0.03, y + h - 0.03);
  hills.CloseSubpath();
  Brush(gc, kGreen);
  gc.FillPath(hills);
}

void FilmStrip(wxGraphicsContext& gc, double x, double y, double w, double h) {
  Box(gc, x, y, w, h, kDark, 0.03);
  gc.SetPen(*wxTRANSPARENT_PEN);
  Brush(gc, kPaper);
  const int holes = 4;
  for (int i = 0; i < holes; ++i) {
    // Four holes spread evenly from 10% to 90% of the width, each 0.06 wide and centred on its
    // point, in a row along both the top and the bottom.
    const double hx = x + w * (0.1 + 0.8 * i / (holes - 1)) - 0.03;
    gc.DrawRectangle(hx, y + h * 0.07, 0.06, h * 0.1);
    gc.DrawRectangle(hx, y + h * 0.83, 0.06, h * 0.1);
  }
  Brush(gc, kSky);
  gc.DrawRectangle(x + w * 0.08, y + h * 0.25, w * 0.38, h * 0.5);
  gc.DrawRectangle(x + w * 0.54, y + h * 0.25, w * 0.38, h * 0.5);
}

// Sixteen steps of π/8 alternate the tooth's full radius and 0.72 of it, each step a flat edge, so
// each tooth is a flat-topped block.
void Gear(wxGraphicsContext& gc, double cx, double cy, double r, const wxColour& fill = kGrey) {
  wxGraphicsPath path = gc.CreatePath();
  const int teeth = 8;
  for (int i = 0; i < teeth * 2; ++i) {
    const double a0 = kPi * i / teeth - kPi / (2 * teeth);
    const double a1 = a0 + kPi / teeth;
    const double radius = i % 2 ? r * 0.72 : r;
    if (i == 0) path.MoveToPoint(cx + radius * std::cos(a0), cy + radius * std::sin(a0));
    else path.AddLineToPoint(cx + radius * std::cos(a0), cy + radius * std::sin(a0));
    path.AddLineToPoint(cx + radius * std::cos(a1), cy + radius * std::sin(a1));
  }
  path.CloseSubpath();
  // The hub circle is a second subpath, and the even-odd fill below makes it a hole.
  path.AddCircle(cx, cy, r * 0.3);
  Pen(gc, kInk);
  Brush(gc, fill);
  gc.DrawPath(path, wxODDEVEN_RULE);
}

void Check(wxGraphicsContext& gc, double cx, double cy, double r, const wxColour& colour = kGreen) {
  // A thick stroke from the left, down to the low corner and up to the right; only the path is
  // stroked, with no fill.
  Pen(gc, colour, 3 * kLine);
  wxGraphicsPath path = gc.CreatePath();
  path.MoveToPoint(cx - r, cy);
  path.AddLineToPoint(cx - r * 0.3, cy + r * 0.7);
  path.AddLineToPoint(cx + r, cy - r * 0.7);
  gc.StrokePath(path);
}

void Magnifier(wxGraphicsContext& gc, double cx, double cy, double r) {
  Pen(gc, kInk, 2.5 * kLine);
  // The handle is drawn first, so the lens's fill covers its inner end.
  gc.StrokeLine(cx + r * 0.7, cy + r * 0.7, cx + r * 1.6, cy + r * 1.6);
  Disc(gc, cx, cy, r, kPaper);
}

void Pencil(wxGraphicsContext& gc, double x1, double y1, double x2, double y2) {
  // From the rubber end (x1, y1) to the tip (x2, y2).
  const double a = std::atan2(y2 - y1, x2 - x1);
  // The normal offsets give the body a half width of 0.07 units, and the point is sharpened over
  // the last 0.16 before the tip.
  const double nx = -std::sin(a) * 0.07, ny = std::cos(a) * 0.07;
  const double bx = x2 - 0.16 * std::cos(a), by = y2 - 0.16 * std::sin(a);
  wxGraphicsPath body = gc.CreatePath();
  body.MoveToPoint(x1 + nx, y1 + ny);
  body.AddLineToPoint(bx + nx, by + ny);
  body.AddLineToPoint(x2, y2);
  body.AddLineToPoint(bx - nx, by - ny);
  body.AddLineToPoint(x1 - nx, y1 - ny);
  body.CloseSubpath();
  Pen(gc, kInk);
  Brush(gc, kOrange);
  gc.DrawPath(body);
}

void Clock(wxGraphicsContext& gc, double cx, double cy, double r) {
  Disc(gc, cx, cy, r, kPaper);
  Pen(gc, kInk, 1.5 * kLine);
  // The long hand points straight up and the short hand to the right.
  gc.StrokeLine(cx, cy, cx, cy - r * 0.65);
  gc.StrokeLine(cx, cy, cx + r * 0.5, cy);
}

void MaterialBall(wxGraphicsContext& gc, double cx, double cy, double r, const wxColour& base = kBlue) {
  Pen(gc, kInk);
  // Lit from the top left like the solid shapes, from white to the base colour.
  gc.SetBrush(gc.CreateRadialGradientBrush(cx - r / 3, cy - r / 3, cx, cy, r, *wxWHITE, base));
  gc.DrawEllipse(cx - r, cy - r, 2 * r, 2 * r);
}

// Intro, main or outro: a strip of three cells along the bottom with one lit.
void PhaseStrip(wxGraphicsContext& gc, int phase) {
  const double y = 0.82, h = 0.14, w = 0.28;
  // The cells start at 0.05, 0.36 and 0.67, each 0.28 wide. A phase outside 0 to 2 lights none.
  for (int i = 0; i < 3; ++i) Box(gc, 0.05 + i * 0.31, y, w, h, i == phase ? kGreen : kPaper, 0.02);
}

void Swoosh(wxGraphicsContext& gc, const wxColour& colour) {
  // A moving object: a ball with a curved trail and an arrow head.
  Pen(gc, colour, 2 * kLine);
  wxGraphicsPath trail = gc.CreatePath();
  // The trail is drawn first, the head is added, and the ball is drawn last over the trail's
  // start.
  trail.MoveToPoint(0.1, 0.62);
  trail.AddQuadCurveToPoint(0.3, 0.1, 0.72, 0.22);
  gc.StrokePath(trail);
  ArrowLine(gc, 0.62, 0.2, 0.8, 0.26, colour, 0.18, 2 * kLine);
  Disc(gc, 0.22, 0.6, 0.12, kOrange);
}

void TextBlock(wxGraphicsContext& gc, double x, double y, double w, double h) {
  Box(gc, x, y, w, h, kPaper, 0.04);
  Pen(gc, kBlue, 2 * kLine);
  gc.StrokeLine(x + w * 0.15, y + h * 0.25, x + w * 0.85, y + h * 0.25);
  TextLines(gc, x + w * 0.15, y + h * 0.5, w * 0.7, 2, h * 0.22);
}

// Each value is one drawing in DrawPicture; None draws nothing there, so DrawCommand shows a
// letter tile instead.
enum class Pic {
  None, Play, PreviewWindow, Cut, Copy, Paste, Undo, Redo, Save, New, Open, Help, Exit, Delete, Print,
  ScreenSize, ScreenAuto, Frame,   // Frame: a screen of the aspect a/b
  MaterialPhase, MotionPhase, TextPhase, Picture, AlignHorizontal, AlignVertical, Package, Playlist,
  Specular, Background, Ambient, SaveScreenSaver, PublishSlot, PictureAlbums, StoryAlbums, SceneSetup,
  OpenScreenSaver, TemplateWizard, Movie, TestMovie, ResolutionList, ActiveSlots, TestScreenSaver, Quality,
  Eco, UseScreenSaver, Light, MaterialColour, TextColour, Alpha, EditText, Import, ImportShape, Styles,
  Mechanic, TextAlign, Font, TextChild, Padding, Logic, Reflections, Rotate, Scale, Options, Web,
  Properties, About,
};

// One row per command. The meaning of a and b depends on pic; both default to 0.
struct PictureRow {
  uint32_t command;
  const char* themeName;  // the desktop theme's icon, when it has one
  Pic pic;                // drawn when the theme has no such icon, and for the product's own commands
  int a = 0;
  int b = 0;
};

// a/b: Frame: width, height; phases: 0 intro, 1 main, 2 outro; TextAlign: part
// (0 title, 1 body, 2 footer), alignment (0 left, 1 centre, 2 right); Rotate:
// axis (0 x, 1 y, 2 z), 1 clockwise; Scale: axis, 1 larger.
constexpr PictureRow kPictures[] = {
    {commands::kFileNew, "document-new", Pic::New},
    {commands::kFileOpen, "document-open", Pic::Open},
    {commands::kFileSave, "document-save", Pic::Save},
    {commands::kFileSaveAs, "document-save-as", Pic::Save},
    {commands::kFilePrintSetup, "document-page-setup", Pic::Print},
    {commands::kFilePrint, "document-print", Pic::Print},
    {commands::kFilePrintDirect, "document-print", Pic::Print},
    {commands::kFilePrintPreview, "document-print-preview", Pic::Print},
    {commands::kEditCopy, "edit-copy", Pic::Copy},
    {commands::kEditCut, "edit-cut", Pic::Cut},
    {commands::kEditPaste, "edit-paste", Pic::Paste},
    {commands::kEditUndo, "edit-undo", Pic::Undo},
    {commands::kEditRedo, "edit-redo", Pic::Redo},
    {commands::kAppAbout, "help-about", Pic::About},
    {commands::kAppExit, "application-exit", Pic::Exit},
    {commands::kHelpFinder, "help-browser", Pic::Help},
    {commands::kPreviewPlay, "media-playback-start", Pic::Play},
    {commands::kAppOptions, "preferences-system", Pic::Options},
    {commands::kObjectMaterialDelete, "edit-delete", Pic::Delete},
    {commands::kFileProperties, "document-properties", Pic::Properties},
    {commands::kVisitShapesOnline, "web-browser", Pic::Web},
    {commands::kPreviewWindowed, nullptr, Pic::PreviewWindow},
    {commands::kScreenSize, nullptr, Pic::ScreenSize},
    {commands::kScreenAuto, nullptr, Pic::ScreenAuto},
    {commands::kScreenLandscape43, nullptr, Pic::Frame, 4, 3},
    {commands::kScreenLandscape169, nullptr, Pic::Frame, 16, 9},
    {commands::kScreenLandscape1610, nullptr, Pic::Frame, 16, 10},
    {commands::kScreenPortrait43, nullptr, Pic::Frame, 3, 4},
    {commands::kScreenPortrait169, nullptr, Pic::Frame, 9, 16},
    {commands::kScreenPortrait1610, nullptr, Pic::Frame, 10, 16},
    {commands::kMaterialIntro, nullptr, Pic::MaterialPhase, 0},
    {commands::kMaterialMain, nullptr, Pic::MaterialPhase, 1},
    {commands::kMaterialOutro, nullptr, Pic::MaterialPhase, 2},
    {commands::kMotionIntro, nullptr, Pic::MotionPhase, 0},
    {commands::kMotionMain, nullptr, Pic::MotionPhase, 1},
    {commands::kMotionOutro, nullptr, Pic::MotionPhase, 2},
    {commands::kObjectTextEffectIntro, nullptr, Pic::TextPhase, 0},
    {commands::kObjectTextEffectOutro, nullptr, Pic::TextPhase, 2},
    {commands::kObjectMaterialPicture, nullptr, Pic::Picture},
    {commands::kObjectAlignHorizontalCenter, nullptr, Pic::AlignHorizontal},
    {commands::kObjectAlignVerticalCenter, nullptr, Pic::AlignVertical},
    {commands::kPublishExport, nullptr, Pic::Package},
    {commands::kPlaylistEditorRun, nullptr, Pic::Playlist},
    {commands::kMaterialSpecularColour, nullptr, Pic::Specular},
    {commands::kSceneBackgroundColour, nullptr, Pic::Background},
    {commands::kSceneAmbientColour, nullptr, Pic::Ambient},
    {commands::kFileSaveAsScreenSaver, nullptr, Pic::SaveScreenSaver},
    {commands::kScreenSaverSave, nullptr, Pic::SaveScreenSaver},
    {commands::kPublishScreenSaver, nullptr, Pic::PublishSlot},
    {commands::kTextureAlbumManage, nullptr, Pic::PictureAlbums},
    {commands::kTextAlbumManage, nullptr, Pic::StoryAlbums},
    {commands::kSceneSetup, nullptr, Pic::SceneSetup},
    {commands::kFileOpenScreenSaver, nullptr, Pic::OpenScreenSaver},
    {commands::kScreenSaverLoad, nullptr, Pic::OpenScreenSaver},
    {commands::kTemplateWizard, nullptr, Pic::TemplateWizard},
    {commands::kMovieCreate, nullptr, Pic::Movie},
    {commands::kMovieCreateTest, nullptr, Pic::TestMovie},
    {commands::kMovieCustomizeList, nullptr, Pic::ResolutionList},
    {commands::kScreenSaverActiveSlots, nullptr, Pic::ActiveSlots},
    {commands::kPreviewScreenSaver, nullptr, Pic::TestScreenSaver},
    {commands::kScreenSaverQuality, nullptr, Pic::Quality},
    {commands::kScreenSaverEco, nullptr, Pic::Eco},
    {commands::kScreenSaverUse, nullptr, Pic::UseScreenSaver},
    {commands::kSceneInsertLight, nullptr, Pic::Light},
    {commands::kObjectMaterialColour1, nullptr, Pic::MaterialColour},
    {commands::kObjectMaterialColour2, nullptr, Pic::MaterialColour},
    {commands::kObjectTextTitleColour, nullptr, Pic::TextColour},
    {commands::kObjectTextBodyColour, nullptr, Pic::TextColour},
    {commands::kObjectTextFooterColour, nullptr, Pic::TextColour},
    {commands::kObjectMaterialAlpha1, nullptr, Pic::Alpha},
    {commands::kObjectMaterialAlpha2, nullptr, Pic::Alpha},
    {commands::kObjectTextTitleAlpha, nullptr, Pic::Alpha},
    {commands::kObjectTextBodyAlpha, nullptr, Pic::Alpha},
    {commands::kObjectTextFooterAlpha, nullptr, Pic::Alpha},
    {commands::kObjectEditText, nullptr, Pic::EditText},
    {commands::kObjectTextEdit, nullptr, Pic::EditText},
    {commands::kInsertObjectImport, nullptr, Pic::Import},
    {commands::kInsertObjectImportShapeOnly, nullptr, Pic::ImportShape},
    {commands::kObjectStyles, nullptr, Pic::Styles},
    {commands::kObjectMaterialMechanic, nullptr, Pic::Mechanic},
    {commands::kObjectTextTitleLeft, nullptr, Pic::TextAlign, 0, 0},
    {commands::kObjectTextTitleCenter, nullptr, Pic::TextAlign, 0, 1},
    {commands::kObjectTextTitleRight, nullptr, Pic::TextAlign, 0, 2},
    {commands::kObjectTextBodyLeft, nullptr, Pic::TextAlign, 1, 0},
    {commands::kObjectTextBodyCenter, nullptr, Pic::TextAlign, 1, 1},
    {commands::kObjectTextBodyFooter, nullptr, Pic::TextAlign, 1, 2},
    {commands::kObjectTextFooterRight, nullptr, Pic::TextAlign, 2, 0},  // its symbol says right; it aligns left
    {commands::kObjectTextFooterCenter, nullptr, Pic::TextAlign, 2, 1},
    {commands::kObjectTextFooterLeft, nullptr, Pic::TextAlign, 2, 2},  // its symbol says left; it aligns right
    {commands::kObjectTextTitleFont, nullptr, Pic::Font, 0},
    {commands::kObjectTextBodyFont, nullptr, Pic::Font, 1},
    {commands::kObjectTextFooterFont, nullptr, Pic::Font, 2},
    {commands::kObjectTextTitleChild, nullptr, Pic::TextChild, 0},
    {commands::kObjectTextBodyChild, nullptr, Pic::TextChild, 1},
    {commands::kObjectTextFooterChild, nullptr, Pic::TextChild, 2},
    {commands::kObjectTextPadding, nullptr, Pic::Padding},
    {commands::kObjectConditionalLogic, nullptr, Pic::Logic},
    {commands::kSceneReflections, nullptr, Pic::Reflections},
    {commands::kRotateXCounterClockwise, nullptr, Pic::Rotate, 0, 0},
    {commands::kRotateXClockwise, nullptr, Pic::Rotate, 0, 1},
    {commands::kRotateYCounterClockwise, nullptr, Pic::Rotate, 1, 0},
    {commands::kRotateYClockwise, nullptr, Pic::Rotate, 1, 1},
    {commands::kRotateZCounterClockwise, nullptr, Pic::Rotate, 2, 0},
    {commands::kRotateZClockwise, nullptr, Pic::Rotate, 2, 1},
    {commands::kObjectScaleXNeg, nullptr, Pic::Scale, 0, 0},
    {commands::kObjectScaleXPos, nullptr, Pic::Scale, 0, 1},
    {commands::kObjectScaleYNeg, nullptr, Pic::Scale, 1, 0},
    {commands::kObjectScaleYPos, nullptr, Pic::Scale, 1, 1},
    {commands::kObjectScaleZNeg, nullptr, Pic::Scale, 2, 0},
    {commands::kObjectScaleZPos, nullptr, Pic::Scale, 2, 1},
};

// A linear search in table order; the first row with the command wins, and an unlisted command
// yields null.
const PictureRow* PictureOf(uint32_t command) {
  for (const PictureRow& row : kPictures) {
    if (row.command == command) return &row;
  }
  return nullptr;
}

// Axis 0 is red and 1 is green; any other value, not only 2, is blue.
const wxColour& AxisColour(int axis) { return axis == 0 ? kRed : axis == 1 ? kGreen : kBlue; }

// Draws in the unit square. `s` is the icon's size in pixels and is used only to size the text.
void DrawPicture(wxGraphicsContext& gc, const PictureRow& row, double s) {
  switch (row.pic) {
    case Pic::None:
      return;
    case Pic::Play:
      PlayMark(gc, 0.5, 0.5, 0.38);
      return;
    case Pic::PreviewWindow:
      Box(gc, 0.06, 0.12, 0.88, 0.76, kPaper, 0.05);
      Brush(gc, kBlue);
      gc.DrawRectangle(0.06, 0.12, 0.88, 0.16);
      PlayMark(gc, 0.5, 0.6, 0.2);
      return;
    case Pic::Cut:
      Pen(gc, kInk, 1.5 * kLine);
      gc.StrokeLine(0.3, 0.1, 0.66, 0.68);
      gc.StrokeLine(0.7, 0.1, 0.34, 0.68);
      Disc(gc, 0.25, 0.78, 0.14, kRed);
      Disc(gc, 0.75, 0.78, 0.14, kRed);
      return;
    case Pic::Copy:
      Page(gc, 0.1, 0.08, 0.5, 0.62);
      Page(gc, 0.38, 0.3, 0.5, 0.62);
      return;
    case Pic::Paste:
      Box(gc, 0.14, 0.14, 0.6, 0.76, kOrange, 0.05);
      Box(gc, 0.3, 0.08, 0.28, 0.14, kGrey, 0.03);
      Page(gc, 0.42, 0.36, 0.48, 0.56);
      return;
    case Pic::Undo:
    case Pic::Redo: {
      const bool undo = row.pic == Pic::Undo;
      Pen(gc, kBlue, 2.5 * kLine);
      wxGraphicsPath path = gc.CreatePath();
      // Undo runs from 0 to 1.05π and Redo from π back to −0.05π in the other direction, so each
      // arc ends near the side its arrow is on.
      path.AddArc(0.5, 0.62, 0.28, undo ? 0 : kPi, undo ? kPi * 1.05 : -0.05 * kPi, !undo);
      gc.StrokePath(path);
      const double x = undo ? 0.22 : 0.78;
      // A thin shaft of 0.01 makes the downward arrow almost all head, placed at the arc's end on
      // the left for Undo and on the right for Redo.
      ArrowLine(gc, x, 0.4, x, 0.7, kBlue, 0.22, 0.01);
      return;
    }
    case Pic::Save:
      Box(gc, 0.12, 0.12, 0.76, 0.76, kBlue, 0.05);
      Box(gc, 0.28, 0.12, 0.44, 0.28, kPaper, 0.0);
      Box(gc, 0.24, 0.56, 0.52, 0.32, kPaper, 0.0);
      return;
    case Pic::New:
      Page(gc, 0.2, 0.08, 0.6, 0.84);
      return;
    case Pic::Open:
      Folder(gc, 0.08, 0.18, 0.84, 0.68);
      return;
    case Pic::Help:
    case Pic::About:
      // Help and About share the disc and differ only in their letter.
      Disc(gc, 0.5, 0.5, 0.42, kBlue);
      Letters(gc, s, row.pic == Pic::Help ? "?" : "i", 0.5, 0.5, 0.6, *wxWHITE);
      return;
    case Pic::Exit:
      Box(gc, 0.1, 0.1, 0.5, 0.8, kPaper, 0.03);
      ArrowLine(gc, 0.35, 0.5, 0.92, 0.5, kRed, 0.26);
      return;
    case Pic::Delete:
      Pen(gc, kRed, 3 * kLine);
      gc.StrokeLine(0.22, 0.22, 0.78, 0.78);
      gc.StrokeLine(0.78, 0.22, 0.22, 0.78);
      return;
    case Pic::Print:
      Page(gc, 0.26, 0.06, 0.48, 0.4);
      Box(gc, 0.08, 0.36, 0.84, 0.38, kGrey, 0.06);
      Box(gc, 0.26, 0.62, 0.48, 0.3, kPaper, 0.0);
      return;
    case Pic::Options:
      Gear(gc, 0.5, 0.5, 0.42);
      return;
    case Pic::Web:
      Disc(gc, 0.5, 0.5, 0.42, kSky);
      Pen(gc, kBlue, kLine);
      NoBrush(gc);
      // A narrow ellipse and the equator line drawn over the globe's disc, with no fill so the sky
      // colour shows through.
      gc.DrawEllipse(0.32, 0.08, 0.36, 0.84);
      gc.StrokeLine(0.08, 0.5, 0.92, 0.5);
      return;
    case Pic::Properties:
      Page(gc, 0.16, 0.08, 0.68, 0.84);
      TextLines(gc, 0.28, 0.36, 0.44, 4, 0.14);
      return;
    case Pic::ScreenSize:
      Monitor(gc, 0.04, 0.06, 0.92, 0.9);
      ArrowLine(gc, 0.42, 0.38, 0.22, 0.2, kBlue, 0.16);
      ArrowLine(gc, 0.58, 0.38, 0.78, 0.56, kBlue, 0.16);
      return;
    case Pic::ScreenAuto:
      Monitor(gc, 0.04, 0.06, 0.92, 0.9);
      Magnifier(gc, 0.44, 0.36, 0.14);
      return;
    case Pic::Frame: {
      const double big = 0.84;
      // The longer side is fitted to 0.84 and the other is kept in proportion. For example, 16:9
      // gives 0.84 × 0.4725 and 3:4 gives 0.63 × 0.84.
      const double w = row.a >= row.b ? big : big * row.a / row.b;
      const double h = row.a >= row.b ? big * row.b / row.a : big;
      Box(gc, 0.5 - w / 2, 0.5 - h / 2, w, h, kSky, 0.04);
      return;
    }
    case Pic::MaterialPhase:
      MaterialBall(gc, 0.5, 0.4, 0.34);
      // Row a picks the lit phase cell.
      PhaseStrip(gc, row.a);
      return;
    case Pic::MotionPhase:
      Swoosh(gc, kBlue);
      PhaseStrip(gc, row.a);
      return;
    case Pic::TextPhase:
      TextBlock(gc, 0.1, 0.08, 0.8, 0.62);
      PhaseStrip(gc, row.a);
      return;
    case Pic::Picture:
      Picture(gc, 0.06, 0.14, 0.88, 0.72);
      return;
    case Pic::AlignHorizontal:
    case Pic::AlignVertical: {
      const bool horizontal = row.pic == Pic::AlignHorizontal;
      gc.PushState();
      // The vertical picture is the horizontal one turned −90° about the square's centre, inside a
      // saved state so the turn does not leak out.
      if (!horizontal) {
        gc.Translate(0.5, 0.5);
        gc.Rotate(-kPi / 2);
        gc.Translate(-0.5, -0.5);
      }
      Box(gc, 0.2, 0.16, 0.6, 0.26, kBlue, 0.03);
      Box(gc, 0.32, 0.56, 0.36, 0.26, kSky, 0.03);
      Pen(gc, kRed, 1.5 * kLine);
      // The red line is the shared centre both boxes are aligned on.
      gc.StrokeLine(0.5, 0.04, 0.5, 0.96);
      gc.PopState();
      return;
    }
    case Pic::Package:
      Box(gc, 0.1, 0.3, 0.8, 0.6, kOrange, 0.03);
      Box(gc, 0.06, 0.16, 0.88, 0.18, kYellow, 0.03);
      Pen(gc, kInk);
      gc.StrokeLine(0.5, 0.16, 0.5, 0.9);
      return;
    case Pic::Playlist:
      Box(gc, 0.08, 0.08, 0.84, 0.84, kPaper, 0.05);
      TextLines(gc, 0.2, 0.26, 0.36, 4, 0.16);
      PlayMark(gc, 0.72, 0.66, 0.16);
      return;
    case Pic::Specular: {
      Pen(gc, kInk);
      Brush(gc, kPaper);
      // A four-pointed star, from the same Star as the shape icons, drawn in paper colour.
      gc.DrawPath(Star(gc, 0.5, 0.45, 0.42, 4));
      return;
    }
    case Pic::Background:
      Box(gc, 0.08, 0.1, 0.84, 0.72, kPaper, 0.04);
      Disc(gc, 0.5, 0.46, 0.16, kGrey);
      return;
    case Pic::Ambient:
      Pen(gc, kOrange, 1.5 * kLine);
      // Eight rays at 45° steps from radius 0.28 to 0.42, then the sun's disc, radius 0.2, over
      // their centre.
      for (int i = 0; i < 8; ++i) {
        const double a = kPi * i / 4;
        gc.StrokeLine(0.5 + 0.28 * std::cos(a), 0.45 + 0.28 * std::sin(a), 0.5 + 0.42 * std::cos(a),
                      0.45 + 0.42 * std::sin(a));
      }
      Disc(gc, 0.5, 0.45, 0.2, kYellow);
      return;
    case Pic::SaveScreenSaver:
      Monitor(gc, 0.02, 0.02, 0.8, 0.8);
      Box(gc, 0.56, 0.56, 0.4, 0.4, kBlue, 0.04);
      Box(gc, 0.64, 0.56, 0.24, 0.14, kPaper, 0.0);
      return;
    case Pic::PublishSlot:
      Monitor(gc, 0.16, 0.1, 0.8, 0.84);
      ArrowLine(gc, 0.02, 0.36, 0.56, 0.36, kGreen, 0.22);
      return;
    case Pic::PictureAlbums:
      Picture(gc, 0.24, 0.06, 0.7, 0.56);
      Picture(gc, 0.06, 0.36, 0.7, 0.56);
      return;
    case Pic::StoryAlbums:
      Page(gc, 0.3, 0.06, 0.58, 0.7);
      Page(gc, 0.12, 0.22, 0.58, 0.72);
      Pen(gc, kBlue, 2 * kLine);
      gc.StrokeLine(0.22, 0.38, 0.5, 0.38);
      TextLines(gc, 0.22, 0.54, 0.38, 3, 0.12);
      return;
    case Pic::SceneSetup:
      Box(gc, 0.04, 0.1, 0.8, 0.66, kSky, 0.04);
      Pen(gc, kGrey);
      gc.StrokeLine(0.04, 0.52, 0.84, 0.52);
      gc.StrokeLine(0.44, 0.52, 0.2, 0.76);
      gc.StrokeLine(0.44, 0.52, 0.68, 0.76);
      Gear(gc, 0.74, 0.74, 0.22);
      return;
    case Pic::OpenScreenSaver:
      Monitor(gc, 0.02, 0.02, 0.8, 0.8);
      Folder(gc, 0.5, 0.56, 0.46, 0.4);
      return;
    case Pic::TemplateWizard:
      Page(gc, 0.08, 0.06, 0.6, 0.82);
      Pen(gc, kDark, 2.5 * kLine);
      gc.StrokeLine(0.4, 0.92, 0.78, 0.4);
      Pen(gc, kInk);
      Brush(gc, kYellow);
      gc.DrawPath(Star(gc, 0.8, 0.32, 0.18, 5));
      return;
    case Pic::Movie:
      FilmStrip(gc, 0.04, 0.2, 0.92, 0.6);
      return;
    case Pic::TestMovie:
      FilmStrip(gc, 0.02, 0.08, 0.86, 0.56);
      Clock(gc, 0.74, 0.74, 0.22);
      return;
    case Pic::ResolutionList:
      Box(gc, 0.06, 0.06, 0.72, 0.86, kPaper, 0.05);
      TextLines(gc, 0.18, 0.26, 0.44, 4, 0.16);
      Pencil(gc, 0.9, 0.42, 0.5, 0.92);
      return;
    case Pic::ActiveSlots:
      for (int i = 0; i < 4; ++i) {
        // Two by two slots, with the first and last, a diagonal, lit green.
        Box(gc, 0.06 + (i % 2) * 0.46, 0.08 + (i / 2) * 0.44, 0.4, 0.36, i == 0 || i == 3 ? kGreen : kPaper, 0.04);
      }
      return;
    case Pic::TestScreenSaver:
      Monitor(gc, 0.04, 0.06, 0.92, 0.9);
      PlayMark(gc, 0.5, 0.38, 0.16);
      return;
    case Pic::Quality:
      Pen(gc, kInk);
      Brush(gc, kYellow);
      gc.DrawPath(Star(gc, 0.5, 0.52, 0.44, 5));
      return;
    case Pic::Eco: {
      wxGraphicsPath leaf = gc.CreatePath();
      leaf.MoveToPoint(0.16, 0.86);
      // Two quadratic curves bulge to opposite sides between the same two tips, giving a leaf; the
      // paper-coloured stroke is its vein.
      leaf.AddQuadCurveToPoint(0.1, 0.14, 0.88, 0.1);
      leaf.AddQuadCurveToPoint(0.9, 0.84, 0.16, 0.86);
      leaf.CloseSubpath();
      Pen(gc, kInk);
      Brush(gc, kGreen);
      gc.DrawPath(leaf);
      Pen(gc, kPaper);
      gc.StrokeLine(0.2, 0.82, 0.7, 0.3);
      return;
    }
    case Pic::UseScreenSaver:
      Monitor(gc, 0.02, 0.02, 0.8, 0.8);
      Disc(gc, 0.74, 0.74, 0.22, kPaper);
      Check(gc, 0.74, 0.74, 0.12);
      return;
    case Pic::Light:
      Box(gc, 0.38, 0.7, 0.24, 0.2, kGrey, 0.03);
      Disc(gc, 0.5, 0.4, 0.3, kYellow);
      Pen(gc, kOrange, 1.5 * kLine);
      gc.StrokeLine(0.44, 0.66, 0.5, 0.46);
      gc.StrokeLine(0.56, 0.66, 0.5, 0.46);
      return;
    case Pic::MaterialColour: {
      // A drop of paint.
      wxGraphicsPath drop = gc.CreatePath();
      drop.MoveToPoint(0.5, 0.06);
      drop.AddCurveToPoint(0.56, 0.28, 0.82, 0.44, 0.82, 0.64);
      // The drop's round bottom is a half circle of radius 0.32 centred at (0.5, 0.64), joining
      // the two curves from the tip.
      drop.AddArc(0.5, 0.64, 0.32, 0, kPi, true);
      drop.AddCurveToPoint(0.18, 0.44, 0.44, 0.28, 0.5, 0.06);
      drop.CloseSubpath();
      Pen(gc, kInk);
      Brush(gc, kBlue);
      gc.DrawPath(drop);
      return;
    }
    case Pic::TextColour:
      Letters(gc, s, "A", 0.5, 0.48, 0.9, kInk, true);
      return;
    case Pic::Alpha:
      Box(gc, 0.08, 0.08, 0.84, 0.84, kPaper, 0.0);
      gc.SetPen(*wxTRANSPARENT_PEN);
      Brush(gc, kGrey);
      for (int i = 0; i < 16; ++i) {
        // A 4×4 checkerboard of cells 0.21 wide, with grey where row plus column is even.
        if ((i % 4 + i / 4) % 2 == 0) gc.DrawRectangle(0.08 + (i % 4) * 0.21, 0.08 + (i / 4) * 0.21, 0.21, 0.21);
      }
      // The same blue at alpha 160, so the checks show through the lower-right triangle.
      Brush(gc, wxColour(kBlue.Red(), kBlue.Green(), kBlue.Blue(), 160));
      {
        wxGraphicsPath half = gc.CreatePath();
        half.MoveToPoint(0.92, 0.08);
        half.AddLineToPoint(0.92, 0.92);
        half.AddLineToPoint(0.08, 0.92);
        half.CloseSubpath();
        gc.FillPath(half);
      }
      Pen(gc, kInk);
      NoBrush(gc);
      // The frame is outlined again last, with no fill, because the checks and triangle were drawn
      // over its edge.
      gc.DrawRectangle(0.08, 0.08, 0.84, 0.84);
      return;
    case Pic::EditText:
      Letters(gc, s, "A", 0.38, 0.44, 0.8, kInk, true);
      Pencil(gc, 0.94, 0.34, 0.5, 0.92);
      return;
    case Pic::Import:
    case Pic::ImportShape: {
      // Import fills the cube's faces in colour. ImportShape leaves them paper, so only the
      // outline shows.
      const bool solid = row.pic == Pic::Import;
      // A cube: front face, top and side.
      Pen(gc, kInk);
      Brush(gc, solid ? kOrange : kPaper);
      gc.DrawRectangle(0.36, 0.42, 0.46, 0.46);
      wxGraphicsPath top = gc.CreatePath();
      top.MoveToPoint(0.36, 0.42);
      top.AddLineToPoint(0.5, 0.28);
      top.AddLineToPoint(0.96, 0.28);
      top.AddLineToPoint(0.82, 0.42);
      top.CloseSubpath();
      Brush(gc, solid ? kYellow : kPaper);
      gc.DrawPath(top);
      wxGraphicsPath side = gc.CreatePath();
      side.MoveToPoint(0.82, 0.42);
      side.AddLineToPoint(0.96, 0.28);
      side.AddLineToPoint(0.96, 0.74);
      side.AddLineToPoint(0.82, 0.88);
      side.CloseSubpath();
      Brush(gc, solid ? wxColour(190, 110, 30) : kPaper);
      gc.DrawPath(side);
      // The arrow is drawn last, over the cube.
      ArrowLine(gc, 0.04, 0.12, 0.5, 0.62, kGreen, 0.22);
      return;
    }
    case Pic::Styles: {
      const wxColour fills[4] = {kBlue, kOrange, kGreen, kPurple};
      // A 2×2 grid of swatches, each with its own colour from the array.
      for (int i = 0; i < 4; ++i) Box(gc, 0.08 + (i % 2) * 0.46, 0.08 + (i / 2) * 0.46, 0.38, 0.38, fills[i], 0.08);
      return;
    }
    case Pic::Mechanic:
      MaterialBall(gc, 0.4, 0.4, 0.34);
      Pen(gc, kDark, 3.5 * kLine);
      gc.StrokeLine(0.5, 0.94, 0.82, 0.62);
      Disc(gc, 0.84, 0.58, 0.14, kGrey);
      gc.SetPen(*wxTRANSPARENT_PEN);
      Brush(gc, kPaper);
      // A small paper square drawn into the grey knob.
      gc.DrawRectangle(0.84, 0.44, 0.1, 0.1);
      return;
    case Pic::TextAlign: {
      // Four rows: title, two of body, footer; the part's rows lit and aligned.
      const double widths[4] = {0.6, 0.8, 0.5, 0.4};
      const int part[4] = {0, 1, 1, 2};
      for (int i = 0; i < 4; ++i) {
        // A row is lit when its part equals row.a. Unlit rows are drawn full width from the left,
        // in pale grey.
        const bool lit = part[i] == row.a;
        const double w = lit ? widths[i] : 0.84;
        // Lit rows keep their own width and are placed by row.b: 0 left, 1 centred, anything else
        // right. For example, body rows with b 2 give row 1 at x 0.12 and row 2 at x 0.42.
        const double x = !lit ? 0.08 : row.b == 0 ? 0.08 : row.b == 1 ? 0.5 - w / 2 : 0.92 - w;
        // The title row's stroke is three lines thick and the others two.
        Pen(gc, lit ? kBlue : wxColour(200, 204, 212), (i == 0 ? 3 : 2) * kLine);
        gc.StrokeLine(x, 0.16 + i * 0.22, x + w, 0.16 + i * 0.22);
      }
      return;
    }
    case Pic::Font:
      Letters(gc, s, "A", 0.36, 0.5, 0.8, kInk, true);
      Letters(gc, s, "a", 0.76, 0.6, 0.56, kBlue, true);
      return;
    case Pic::TextChild:
      Box(gc, 0.06, 0.06, 0.5, 0.36, kBlue, 0.04);
      Pen(gc, kInk, 1.5 * kLine);
      gc.StrokeLine(0.22, 0.42, 0.22, 0.72);
      // An elbow from under the parent box to the child box, showing the child below and to the
      // right.
      gc.StrokeLine(0.22, 0.72, 0.42, 0.72);
      Box(gc, 0.42, 0.54, 0.52, 0.36, kPaper, 0.04);
      return;
    case Pic::Padding:
      Box(gc, 0.06, 0.06, 0.88, 0.88, kPaper, 0.04);
      Box(gc, 0.28, 0.28, 0.44, 0.44, kSky, 0.02);
      Pen(gc, kBlue, kLine);
      // Four short strokes fill the gap between the outer and inner boxes, one on each side.
      gc.StrokeLine(0.5, 0.08, 0.5, 0.26);
      gc.StrokeLine(0.5, 0.74, 0.5, 0.92);
      gc.StrokeLine(0.08, 0.5, 0.26, 0.5);
      gc.StrokeLine(0.74, 0.5, 0.92, 0.5);
      return;
    case Pic::Logic: {
      Pen(gc, kInk, 1.5 * kLine);
      // The branches are stroked first, so the diamond and the two outcome boxes cover their ends.
      gc.StrokeLine(0.5, 0.4, 0.22, 0.68);
      gc.StrokeLine(0.5, 0.4, 0.78, 0.68);
      wxGraphicsPath diamond = gc.CreatePath();
      diamond.MoveToPoint(0.5, 0.04);
      diamond.AddLineToPoint(0.72, 0.26);
      diamond.AddLineToPoint(0.5, 0.48);
      diamond.AddLineToPoint(0.28, 0.26);
      diamond.CloseSubpath();
      Pen(gc, kInk);
      Brush(gc, kYellow);
      gc.DrawPath(diamond);
      Box(gc, 0.06, 0.66, 0.32, 0.26, kGreen, 0.04);
      Box(gc, 0.62, 0.66, 0.32, 0.26, kRed, 0.04);
      return;
    }
    case Pic::Reflections: {
      Box(gc, 0.28, 0.06, 0.44, 0.4, kBlue, 0.04);
      Pen(gc, kInk, 1.5 * kLine);
      gc.StrokeLine(0.04, 0.52, 0.96, 0.52);
      // The reflection is the box's blue at low alpha for both its outline and fill, below the
      // ground line.
      Pen(gc, wxColour(kBlue.Red(), kBlue.Green(), kBlue.Blue(), 90));
      Brush(gc, wxColour(kBlue.Red(), kBlue.Green(), kBlue.Blue(), 70));
      gc.DrawRoundedRectangle(0.28, 0.58, 0.44, 0.34, 0.04);
      return;
    }
    case Pic::Rotate: {
      // Most of a circle round the axis letter, a large head showing the turn.
      const wxColour& colour = AxisColour(row.a);
      const bool clockwise = row.b == 1;
      Pen(gc, colour, 2.5 * kLine);
      wxGraphicsPath arc = gc.CreatePath();
      // Clockwise runs from 0.7π to 2.05π, and counterclockwise from 0.3π to −1.05π. Either way
      // the arc spans 1.35π and leaves a gap near the bottom.
      const double start = clockwise ? kPi * 0.7 : kPi * 0.3;
      const double end = clockwise ? kPi * 2.05 : -kPi * 1.05;
      arc.AddArc(0.5, 0.5, 0.38, start, end, clockwise);
      gc.StrokePath(arc);
      const double ex = 0.5 + 0.38 * std::cos(end), ey = 0.5 + 0.38 * std::sin(end);
      // The tangent at the arc's end, turned to the travel direction, so the head continues the
      // arc.
      const double tangent = end + (clockwise ? kPi / 2 : -kPi / 2);
      ArrowLine(gc, ex - 0.1 * std::cos(tangent), ey - 0.1 * std::sin(tangent), ex + 0.14 * std::cos(tangent),
                ey + 0.14 * std::sin(tangent), colour, 0.4, 0.01);
      Letters(gc, s, row.a == 0 ? "X" : row.a == 1 ? "Y" : "Z", 0.5, 0.54, 0.5, kInk);
      return;
    }
    case Pic::Scale: {
      // A double arrow along the axis: heads outwards to grow, inwards to shrink.
      const wxColour& colour = AxisColour(row.a);
      const bool larger = row.b == 1;
      gc.PushState();
      // The double arrow is centred per axis: x a little below the middle, y a little right of it,
      // and z on it. It is turned 0, a quarter turn, or −π/4 to lie along that axis.
      gc.Translate(row.a == 1 ? 0.62 : 0.5, row.a == 0 ? 0.64 : 0.5);
      gc.Rotate(row.a == 0 ? 0 : row.a == 1 ? kPi / 2 : -kPi / 4);
      if (larger) {
        // To grow, both heads point outwards from the origin, 0.46 each way.
        ArrowLine(gc, 0, 0, 0.46, 0, colour, 0.36, 2.5 * kLine);
        ArrowLine(gc, 0, 0, -0.46, 0, colour, 0.36, 2.5 * kLine);
      } else {
        // To shrink, both heads point inwards from 0.48 out, stopping 0.04 short of the centre.
        ArrowLine(gc, 0.48, 0, 0.04, 0, colour, 0.36, 2.5 * kLine);
        ArrowLine(gc, -0.48, 0, -0.04, 0, colour, 0.36, 2.5 * kLine);
      }
      gc.PopState();
      // The axis letter sits at the top left, or the bottom left for z, where the diagonal arrow
      // leaves room.
      Letters(gc, s, row.a == 0 ? "X" : row.a == 1 ? "Y" : "Z", 0.22, row.a == 2 ? 0.78 : 0.24, 0.5, kInk);
      return;
    }
  }
}

// The last resort for a command without a picture of its own: its first
// letter on a tile.
void DrawLetterTile(wxGraphicsContext& gc, uint32_t command, const std::string& label, double s) {
  // Draws in pixels, not in the unit square: s is the tile's size and multiplies every coordinate.
  std::string letter;
  for (char c : label) {
    // Keeps the label's first ASCII letter or digit, tested byte by byte, so bytes of a multi-byte
    // UTF-8 character never qualify.
    if (letter.empty() && std::isalnum(static_cast<unsigned char>(c))) letter = std::string(1, c);
  }
  // An empty label, or one with no letter or digit, gets this fixed character instead.
  if (letter.empty()) letter = "\u2022";
  // The hue comes from the command modulo 97, so commands 97 apart share a colour.
  const double hue = (command % 97) / 97.0;
  const auto channel = [&](double shift) {
    // 150 ± 70 keeps each channel between 80 and 220, a lighter range than the shape tiles use.
    return static_cast<unsigned char>(150 + 70 * std::sin(2 * kPi * (hue + shift)));
  };
  const wxColour fill(channel(0), channel(1.0 / 3), channel(2.0 / 3));
  gc.SetPen(wxPen(fill.ChangeLightness(55), 1));
  gc.SetBrush(wxBrush(fill));
  gc.DrawRoundedRectangle(s * 0.08, s * 0.08, s * 0.84, s * 0.84, s * 0.18);
  const wxString text = wxString::FromUTF8(letter);
  // A point size 0.42 of the tile, never below 6.
  gc.SetFont(wxFont(wxFontInfo(std::max(6.0, s * 0.42)).Bold()), *wxWHITE);
  double w = 0, h = 0;
  gc.GetTextExtent(text, &w, &h);
  gc.DrawText(text, (s - w) / 2, (s - h) / 2);
}

// The drawn picture of a command, `s` pixels square.
void DrawCommand(wxGraphicsContext& gc, uint32_t command, const std::string& label, double s) {
  const PictureRow* row = PictureOf(command);
  // A command with no row, or a row marked None, gets the letter tile.
  if (!row || row->pic == Pic::None) {
    DrawLetterTile(gc, command, label, s);
    return;
  }
  gc.PushState();
  // The row's picture is drawn in the unit square scaled to `s` pixels, inside a saved state so
  // the scale is undone afterwards.
  gc.Scale(s, s);
  DrawPicture(gc, *row, s);
  gc.PopState();
}

// The desktop theme's icon of that name at the size, or nothing.
wxBitmap ThemeIcon(const char* name, int size) {
  // With no name or no running application there is no art provider to ask, so an empty bitmap is
  // returned.
  if (!name || !wxTheApp) return wxBitmap();
  wxBitmap icon = wxArtProvider::GetBitmap(wxString::FromUTF8(name), wxART_OTHER, wxSize(size, size));
  if (!icon.IsOk()) return wxBitmap();
  // A theme may answer with a nearby size, so a bitmap of any other size is rescaled to exactly
  // size × size.
  if (icon.GetWidth() != size || icon.GetHeight() != size) {
    icon = wxBitmap(icon.ConvertToImage().Scale(size, size, wxIMAGE_QUALITY_HIGH));
  }
  return icon;
}

}  // namespace

// These four commands have no table row but get a picture from MakeCommandIcon. Any other command
// needs a row whose pic is not None.
bool HasCommandPicture(uint32_t command) {
  switch (command) {
    case commands::kInsertObject2D:
    case commands::kInsertObject3D:
    case commands::kInsertObject3DText:
    case commands::kObjectPosition:
      return true;
    default:
      break;
  }
  const PictureRow* row = PictureOf(command);
  return row && row->pic != Pic::None;
}

// Null both for a command without a row and for a row with no theme icon.
const char* CommandThemeIconName(uint32_t command) {
  const PictureRow* row = PictureOf(command);
  return row ? row->themeName : nullptr;
}

wxBitmap MakeCommandIcon(uint32_t command, const std::string& label, int size) {
  // Gallery buttons show what their gallery holds.
  switch (command) {
    // Traced through DrawShapeIcon: 0x5 is a flat family-0 pentagon, 0x10001001 falls to the round
    // solids' default circle, 0xF1000041 is a text tile, and position 4 lights the grid's middle
    // cell.
    case commands::kInsertObject2D: return MakeShapeIcon(0x5, size);
    case commands::kInsertObject3D: return MakeShapeIcon(0x10001001, size);
    case commands::kInsertObject3DText: return MakeShapeIcon(0xF1000041, size);
    case commands::kObjectPosition: return MakePositionIcon(4, size);
    default: break;
  }
  // Standard commands look as they do in the desktop's other programs.
  if (const PictureRow* row = PictureOf(command)) {
    // Only rows can carry a theme name. When the theme has no such icon, or there is no
    // application yet, the drawn picture is used instead.
    const wxBitmap themed = ThemeIcon(row->themeName, size);
    if (themed.IsOk()) return themed;
  }
  Canvas canvas(size, size);
  DrawCommand(canvas.gc(), command, label, size);
  return canvas.Finish();
}

// Never asks the theme and has no gallery cases, so the four gallery commands, which have no rows,
// come out as letter tiles. The empty label gives them the fixed fallback character.
wxBitmap MakeDrawnCommandIcon(uint32_t command, int size) {
  Canvas canvas(size, size);
  DrawCommand(canvas.gc(), command, std::string(), size);
  return canvas.Finish();
}

wxBitmap MakeColourButtonIcon(uint32_t command, const std::string& label, uint32_t colour, int size) {
  Canvas canvas(size, size);
  wxGraphicsContext& gc = canvas.gc();
  gc.PushState();
  // The picture is drawn at 72% of the size, moved right by 15% and left at the top, which leaves
  // the bottom quarter free for the colour bar.
  gc.Translate(size * 0.15, 0);
  gc.Scale(0.72, 0.72);
  DrawCommand(gc, command, label, size);
  gc.PopState();
  gc.SetPen(wxPen(wxColour(80, 80, 80), 1));
  // The colour is read as 0xRRGGBB and the top byte is ignored. For example, 0x3366CC gives red
  // 0x33, green 0x66 and blue 0xCC.
  gc.SetBrush(wxBrush(wxColour((colour >> 16) & 0xFF, (colour >> 8) & 0xFF, colour & 0xFF)));
  // The bar spans 76% to 98% of the height, inset 1.5 pixels at the sides like the shape tiles.
  gc.DrawRectangle(1.5, size * 0.76, size - 3, size * 0.22);
  return canvas.Finish();
}

wxBitmap MakeResolutionStrip(int height) {
  constexpr int kWidth = 20;
  constexpr int kGroups = 7;
  // Seven symbols 20 pixels apart give a strip 140 pixels wide at the height asked for.
  Canvas canvas(kWidth * kGroups, height);
  wxGraphicsContext& gc = canvas.gc();
  const double mid = height / 2.0;
  // A frame of the group's shape: 4:3 or widescreen.
  const auto frame = [&](int group, bool wide) {
    gc.SetPen(wxPen(kFlatEdge, 1));
    gc.SetBrush(wxBrush(kFlatFill));
    // Wide frames are 18 × 10 pixels and the other kind 14 × 11, each centred in its 20-pixel slot
    // and on the strip's middle.
    const double w = wide ? 18 : 14, h = wide ? 10 : 11;
    gc.DrawRectangle(group * kWidth + (kWidth - w) / 2, mid - h / 2, w, h);
  };
  const auto lines = [&](int group, int count) {
    gc.SetPen(wxPen(*wxWHITE, 1));
    for (int i = 1; i <= count; ++i) {
      // The white lines divide the 10 pixels around the middle evenly. For example, count 2 puts
      // them at mid − 5 + 3.33 and mid − 5 + 6.67.
      const double y = mid - 5 + i * 10.0 / (count + 1);
      gc.StrokeLine(group * kWidth + 4, y, group * kWidth + 16, y);
    }
  };
  const auto disc = [&](int group) {
    gc.SetPen(wxPen(*wxWHITE, 1));
    gc.SetBrush(*wxTRANSPARENT_BRUSH);
    // A ring 6 pixels across, centred in the slot at x + 10 and on the middle.
    gc.DrawEllipse(group * kWidth + 7, mid - 3, 6, 6);
  };
  // The slots in order: plain, wide, plain with a ring, wide with a ring, then wide with one, two
  // and three lines.
  frame(0, false);
  frame(1, true);
  frame(2, false);
  disc(2);
  frame(3, true);
  disc(3);
  frame(4, true);
  lines(4, 1);
  frame(5, true);
  lines(5, 2);
  frame(6, true);
  lines(6, 3);
  return canvas.Finish();
}

}  // namespace studio::shell::ribbon
