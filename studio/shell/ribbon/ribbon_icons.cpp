#include "studio/shell/ribbon/ribbon_icons.h"

#include <cmath>
#include <memory>
#include <numbers>

#include <wx/graphics.h>
#include <wx/brush.h>
#include <wx/image.h>
#include <wx/pen.h>

#include "platform/core/text.h"
#include "platform/gfx/font_faces.h"
#include "studio/document/view/object_placement.h"
#include "studio/shell/ribbon/ribbon_command_ids.h"

namespace studio::ribbon {
namespace {

// A transparent picture drawn through a graphics context.
class Canvas {
 public:
  Canvas(int width, int height) : image_(width, height) {
    image_.InitAlpha();
    std::fill_n(image_.GetAlpha(), width * height, 0);
    gc_.reset(wxGraphicsContext::Create(image_));
    gc_->SetAntialiasMode(wxANTIALIAS_DEFAULT);
  }
  wxGraphicsContext& gc() { return *gc_; }
  wxBitmap Finish() {
    gc_.reset();  // writes the drawing back into the image
    return wxBitmap(image_);
  }

 private:
  wxImage image_;
  std::unique_ptr<wxGraphicsContext> gc_;
};

constexpr double kPi = std::numbers::pi;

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

wxGraphicsPath Wedge(wxGraphicsContext& gc, double cx, double cy, double r, int degrees, bool ring) {
  wxGraphicsPath path = gc.CreatePath();
  const double start = -kPi / 2;
  const double end = start + degrees * kPi / 180;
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
  const int n = static_cast<int>(low & 0xFF);
  switch (low >> 8) {
    case 0x0:
      if (n <= 1) return Polygon(gc, c, c, r, 4, kPi / 4);
      return Polygon(gc, c, c, r, n, 0);
    case 0x1: {
      wxGraphicsPath path = gc.CreatePath();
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
      return Wedge(gc, c, c, r, static_cast<int>(low - 0x200), true);
    case 0x4:
    case 0x5:
      return Wedge(gc, c, c, r, static_cast<int>(low - 0x400), false);
    case 0x6:
      return Star(gc, c, c, r, std::max(3, n));
    case 0x7: {
      // A polygon with its corners cut a little reads as rounded at this size.
      wxGraphicsPath path = gc.CreatePath();
      const int sides = std::max(3, n);
      for (int i = 0; i < sides; ++i) {
        const double a = 2 * kPi * i / sides - kPi / 2;
        const double b = 2 * kPi * (i + 1) / sides - kPi / 2;
        const double x1 = c + r * std::cos(a), y1 = c + r * std::sin(a);
        const double x2 = c + r * std::cos(b), y2 = c + r * std::sin(b);
        const double ax = x1 + (x2 - x1) * 0.2, ay = y1 + (y2 - y1) * 0.2;
        const double bx = x1 + (x2 - x1) * 0.8, by = y1 + (y2 - y1) * 0.8;
        if (i == 0) path.MoveToPoint(ax, ay);
        else path.AddQuadCurveToPoint(x1, y1, ax, ay);
        path.AddLineToPoint(bx, by);
      }
      const double x0 = c, y0 = c - r;
      const double ax = x0 + (c + r * std::cos(2 * kPi / sides - kPi / 2) - x0) * 0.2;
      const double ay = y0 + (c + r * std::sin(2 * kPi / sides - kPi / 2) - y0) * 0.2;
      path.AddQuadCurveToPoint(x0, y0, ax, ay);
      path.CloseSubpath();
      return path;
    }
    default: {
      wxGraphicsPath path = gc.CreatePath();
      path.AddCircle(c, c, r);
      return path;
    }
  }
}

const wxColour kFlatFill(90, 140, 210);
const wxColour kFlatEdge(40, 80, 150);
const wxColour kSolidFill(230, 150, 60);
const wxColour kSolidEdge(150, 80, 20);
const wxColour kSolidLight(250, 200, 130);

// The round solids' fill: lit from the top left, the solid colour over most of
// the shape (a white highlight spread that wide leaves only the outline showing).
wxGraphicsBrush RoundSolidBrush(wxGraphicsContext& gc, double c, double r) {
  return gc.CreateRadialGradientBrush(c - r / 3, c - r / 3, c, c, r, kSolidLight, kSolidFill);
}

void DrawSolid(wxGraphicsContext& gc, uint32_t code, double size) {
  const uint32_t low = code & 0xFFFF;
  const double c = size / 2;
  const double r = size * 0.36;
  gc.SetPen(wxPen(kSolidEdge, 1));
  if ((code >> 24) == 0x11) {
    // Spheroids, droplet, egg, balloons, torus.
    wxGraphicsPath path = gc.CreatePath();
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
  if (low >= 0x1001 && low <= 0x1006) {
    wxGraphicsPath path = gc.CreatePath();
    switch (low) {
      case 0x1003:  // cylinder
        path.AddRectangle(c - r * 0.7, c - r * 0.7, r * 1.4, r * 1.5);
        path.AddEllipse(c - r * 0.7, c - r * 0.95, r * 1.4, r * 0.5);
        break;
      case 0x1004:  // cone
      case 0x1005:  // bicone
        path.MoveToPoint(c, c - r);
        path.AddLineToPoint(c + r * 0.8, c + (low == 0x1005 ? 0 : r * 0.8));
        if (low == 0x1005) path.AddLineToPoint(c, c + r);
        path.AddLineToPoint(c - r * 0.8, c + (low == 0x1005 ? 0 : r * 0.8));
        path.CloseSubpath();
        break;
      case 0x1006:  // hemisphere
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
  const uint32_t face = low == 0 ? 1 : (low >> 8) == 0x11 ? 0x104 : (low >> 8) <= 3 ? (low & 0xFF) : low;
  gc.SetBrush(wxBrush(kSolidEdge));
  gc.PushState();
  gc.Translate(depth, -depth);
  gc.DrawPath(Outline(gc, face, c - depth / 2, r), wxODDEVEN_RULE);
  gc.PopState();
  gc.SetBrush(gc.CreateLinearGradientBrush(0, 0, size, size, kSolidLight, kSolidFill));
  gc.DrawPath(Outline(gc, face, c - depth / 2, r), wxODDEVEN_RULE);
  const uint32_t family = low >> 8;
  if (family == 1 || family == 2 || family == 3) {
    // Tunnels show a hole, pyramids and diamonds their ridges.
    gc.SetPen(wxPen(kSolidEdge, 1));
    if (family == 1) {
      gc.SetBrush(wxBrush(kSolidEdge));
      gc.DrawPath(Outline(gc, face, c - depth / 2, r * 0.45), wxODDEVEN_RULE);
    } else {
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
  const std::u16string face = platform::Utf8ToUtf16(studio_view::DefaultTextFace(shape));
  gfx::SymbolGlyph glyph;
  if (FAILED(gfx::MapSymbolCharacter(face, shape & 0xFF, &glyph))) return false;
  gfx::FontFile file;
  if (FAILED(gfx::FindFontFile(glyph.family, 400, false, &file))) return false;
  const FT_Face ft = gfx::OpenFontFace(file);
  // fontconfig substitutes a default face for a missing one: it must have the character.
  if (!ft || !ft->family_name || FT_Get_Char_Index(ft, glyph.codePoint) == 0) return false;
  *text = wxString(wxUniChar(static_cast<unsigned>(glyph.codePoint)));
  *family = wxString::FromUTF8(ft->family_name);
  return true;
}

}  // namespace

wxBitmap MakeShapeIcon(uint32_t shape, int size) {
  Canvas canvas(size, size);
  wxGraphicsContext& gc = canvas.gc();
  if (shape > 0xF0000000u) {
    // A 3D text symbol: a tile whose hue follows the code.
    const double hue = (shape & 0xFFF) * 0.61803;
    const auto channel = [&](double shift) {
      return static_cast<unsigned char>(140 + 90 * std::sin(2 * kPi * (hue + shift)));
    };
    const wxColour fill(channel(0), channel(1.0 / 3), channel(2.0 / 3));
    gc.SetPen(wxPen(fill.ChangeLightness(60), 1));
    gc.SetBrush(wxBrush(fill));
    gc.DrawRoundedRectangle(1.5, 1.5, size - 3, size - 3, size / 5.0);
    wxString text, family;
    if (GlyphPicture(shape, &text, &family)) {
      // The glyph in its own face, scaled to fill the tile.
      gc.SetFont(wxFont(wxFontInfo(wxSize(0, size)).FaceName(family).Bold()), *wxWHITE);
      double w = 0, h = 0, descent = 0, leading = 0;
      gc.GetTextExtent(text, &w, &h, &descent, &leading);
      const double fit = w > 0 && h > 0 ? std::min((size - 4) / w, (size - 4) / h) : 1.0;
      gc.Translate(size / 2.0, size / 2.0);
      gc.Scale(fit, fit);
      gc.DrawText(text, -w / 2, -h / 2);
    } else {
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
    gc.DrawPath(Outline(gc, shape & 0xFFFF, size / 2.0, size * 0.42), wxODDEVEN_RULE);
  }
  return canvas.Finish();
}

wxBitmap MakePositionIcon(int index, int size) {
  Canvas canvas(size, size);
  wxGraphicsContext& gc = canvas.gc();
  const double cell = (size - 2) / 3.0;
  gc.SetPen(wxPen(wxColour(120, 120, 120), 1));
  for (int i = 0; i < 9; ++i) {
    gc.SetBrush(wxBrush(i == index ? kFlatFill : wxColour(245, 245, 245)));
    gc.DrawRectangle(1 + (i % 3) * cell, 1 + (i / 3) * cell, cell, cell);
  }
  return canvas.Finish();
}

namespace {

enum class Glyph { Letter, Play, Cut, Copy, Paste, Save, New, Open, Undo, Redo, Help, Light, Exit };

struct GlyphRow {
  uint32_t command;
  Glyph glyph;
};
constexpr GlyphRow kGlyphs[] = {
    {57600, Glyph::New},  {57601, Glyph::Open}, {57603, Glyph::Save},  {57604, Glyph::Save},
    {57635, Glyph::Cut},  {57634, Glyph::Copy}, {57637, Glyph::Paste}, {57643, Glyph::Undo},
    {57644, Glyph::Redo}, {57667, Glyph::Help}, {57665, Glyph::Exit},  {32831, Glyph::Play},
    {32832, Glyph::Play}, {32942, Glyph::Play}, {32926, Glyph::Play},  {32946, Glyph::Light},
};

// Buttons shown without a caption carry a short tag instead of a letter.
struct TagRow {
  uint32_t command;
  const char* tag;
};
constexpr TagRow kTags[] = {
    {32961, "X+"}, {32963, "Y+"}, {32965, "Z+"}, {32962, "X\u2212"}, {32964, "Y\u2212"}, {32966, "Z\u2212"},
    {32871, "\u21BAZ"}, {32874, "\u21BBY"}, {32872, "\u21BBX"}, {32873, "\u21BAX"}, {32875, "\u21BBZ"},
    {32870, "\u21BAY"}, {33086, "L"}, {33087, "C"}, {33088, "R"}, {33091, "L"}, {33092, "C"}, {33093, "R"},
    {33094, "R"}, {33095, "C"}, {33096, "L"}, {33101, "\u03B1"}, {33103, "\u03B1"}, {33105, "\u03B1"},
    {32972, "\u03B1"}, {32973, "\u03B1"}, {33097, "F"}, {33098, "F"}, {33099, "F"}, {33132, "\u21B3"},
    {33134, "\u21B3"}, {33124, "\u21B3"},
};

const char* TagOf(uint32_t command) {
  for (const TagRow& row : kTags) {
    if (row.command == command) return row.tag;
  }
  return nullptr;
}

Glyph GlyphOf(uint32_t command) {
  for (const GlyphRow& row : kGlyphs) {
    if (row.command == command) return row.glyph;
  }
  return Glyph::Letter;
}

void DrawCommand(wxGraphicsContext& gc, uint32_t command, const std::string& label, double s) {
  const wxColour ink(50, 90, 160);
  gc.SetPen(wxPen(ink, std::max(1.0, s / 16)));
  gc.SetBrush(wxBrush(wxColour(220, 232, 250)));
  switch (GlyphOf(command)) {
    case Glyph::Play: {
      wxGraphicsPath path = gc.CreatePath();
      path.MoveToPoint(s * 0.25, s * 0.15);
      path.AddLineToPoint(s * 0.85, s * 0.5);
      path.AddLineToPoint(s * 0.25, s * 0.85);
      path.CloseSubpath();
      gc.SetBrush(wxBrush(wxColour(60, 160, 80)));
      gc.DrawPath(path);
      return;
    }
    case Glyph::Cut:
      gc.StrokeLine(s * 0.2, s * 0.15, s * 0.8, s * 0.7);
      gc.StrokeLine(s * 0.8, s * 0.15, s * 0.2, s * 0.7);
      gc.DrawEllipse(s * 0.1, s * 0.65, s * 0.25, s * 0.25);
      gc.DrawEllipse(s * 0.65, s * 0.65, s * 0.25, s * 0.25);
      return;
    case Glyph::Copy:
      gc.DrawRectangle(s * 0.15, s * 0.1, s * 0.5, s * 0.6);
      gc.DrawRectangle(s * 0.35, s * 0.3, s * 0.5, s * 0.6);
      return;
    case Glyph::Paste:
      gc.SetBrush(wxBrush(wxColour(200, 160, 100)));
      gc.DrawRectangle(s * 0.15, s * 0.15, s * 0.6, s * 0.75);
      gc.SetBrush(wxBrush(*wxWHITE));
      gc.DrawRectangle(s * 0.4, s * 0.35, s * 0.5, s * 0.55);
      return;
    case Glyph::Save:
      gc.SetBrush(wxBrush(wxColour(70, 110, 190)));
      gc.DrawRectangle(s * 0.12, s * 0.12, s * 0.76, s * 0.76);
      gc.SetBrush(wxBrush(*wxWHITE));
      gc.DrawRectangle(s * 0.28, s * 0.12, s * 0.44, s * 0.3);
      return;
    case Glyph::New:
      gc.SetBrush(wxBrush(*wxWHITE));
      gc.DrawRectangle(s * 0.2, s * 0.1, s * 0.6, s * 0.8);
      return;
    case Glyph::Open:
      gc.SetBrush(wxBrush(wxColour(240, 200, 90)));
      gc.DrawRectangle(s * 0.1, s * 0.3, s * 0.8, s * 0.55);
      gc.DrawRectangle(s * 0.1, s * 0.2, s * 0.35, s * 0.12);
      return;
    case Glyph::Undo:
    case Glyph::Redo: {
      const bool undo = GlyphOf(command) == Glyph::Undo;
      wxGraphicsPath path = gc.CreatePath();
      path.AddArc(s * 0.5, s * 0.6, s * 0.28, undo ? kPi : 0, undo ? 2 * kPi : kPi, !undo);
      gc.StrokePath(path);
      const double x = undo ? s * 0.22 : s * 0.78;
      gc.StrokeLine(x, s * 0.6, x - (undo ? -s * 0.15 : s * 0.15), s * 0.45);
      gc.StrokeLine(x, s * 0.6, undo ? x - s * 0.12 : x + s * 0.12, s * 0.45);
      return;
    }
    case Glyph::Light:
      gc.SetBrush(wxBrush(wxColour(250, 220, 80)));
      gc.DrawEllipse(s * 0.3, s * 0.3, s * 0.4, s * 0.4);
      for (int i = 0; i < 8; ++i) {
        const double a = kPi * i / 4;
        gc.StrokeLine(s * 0.5 + s * 0.27 * std::cos(a), s * 0.5 + s * 0.27 * std::sin(a),
                      s * 0.5 + s * 0.42 * std::cos(a), s * 0.5 + s * 0.42 * std::sin(a));
      }
      return;
    case Glyph::Exit:
      gc.StrokeLine(s * 0.25, s * 0.25, s * 0.75, s * 0.75);
      gc.StrokeLine(s * 0.75, s * 0.25, s * 0.25, s * 0.75);
      return;
    case Glyph::Help:
    case Glyph::Letter:
      break;
  }
  // A tile with a tag or the label's first letter (a question mark for help).
  std::string letter = GlyphOf(command) == Glyph::Help ? "?" : "";
  if (const char* tag = TagOf(command)) letter = tag;
  for (char c : label) {
    if (letter.empty() && std::isalnum(static_cast<unsigned char>(c))) letter = std::string(1, c);
  }
  if (letter.empty()) letter = "\u2022";
  const double hue = (command % 97) / 97.0;
  const auto channel = [&](double shift) {
    return static_cast<unsigned char>(150 + 70 * std::sin(2 * kPi * (hue + shift)));
  };
  const wxColour fill(channel(0), channel(1.0 / 3), channel(2.0 / 3));
  gc.SetPen(wxPen(fill.ChangeLightness(55), 1));
  gc.SetBrush(wxBrush(fill));
  gc.DrawRoundedRectangle(s * 0.08, s * 0.08, s * 0.84, s * 0.84, s * 0.18);
  const wxString text = wxString::FromUTF8(letter);
  gc.SetFont(wxFont(wxFontInfo(std::max(6.0, s * (text.length() > 1 ? 0.34 : 0.42))).Bold()), *wxWHITE);
  double w = 0, h = 0;
  gc.GetTextExtent(text, &w, &h);
  gc.DrawText(text, (s - w) / 2, (s - h) / 2);
}

}  // namespace

wxBitmap MakeCommandIcon(uint32_t command, const std::string& label, int size) {
  // Gallery buttons show what their gallery holds.
  switch (command) {
    case cmd::kInsertObject2D: return MakeShapeIcon(0x5, size);
    case cmd::kInsertObject3D: return MakeShapeIcon(0x10001001, size);
    case cmd::kInsertObject3DText: return MakeShapeIcon(0xF1000041, size);
    case cmd::kObjectPosition: return MakePositionIcon(4, size);
    default: break;
  }
  Canvas canvas(size, size);
  DrawCommand(canvas.gc(), command, label, size);
  return canvas.Finish();
}

wxBitmap MakeColourButtonIcon(uint32_t command, const std::string& label, uint32_t colour, int size) {
  Canvas canvas(size, size);
  wxGraphicsContext& gc = canvas.gc();
  gc.PushState();
  gc.Scale(0.75, 0.75);
  gc.Translate(size * 0.16, 0);
  DrawCommand(gc, command, label, size);
  gc.PopState();
  gc.SetPen(wxPen(wxColour(80, 80, 80), 1));
  gc.SetBrush(wxBrush(wxColour((colour >> 16) & 0xFF, (colour >> 8) & 0xFF, colour & 0xFF)));
  gc.DrawRectangle(1.5, size * 0.76, size - 3, size * 0.22);
  return canvas.Finish();
}

wxBitmap MakeResolutionStrip(int height) {
  constexpr int kWidth = 20;
  constexpr int kGroups = 7;
  Canvas canvas(kWidth * kGroups, height);
  wxGraphicsContext& gc = canvas.gc();
  const double mid = height / 2.0;
  // A frame of the group's shape: 4:3 or widescreen.
  const auto frame = [&](int group, bool wide) {
    gc.SetPen(wxPen(kFlatEdge, 1));
    gc.SetBrush(wxBrush(kFlatFill));
    const double w = wide ? 18 : 14, h = wide ? 10 : 11;
    gc.DrawRectangle(group * kWidth + (kWidth - w) / 2, mid - h / 2, w, h);
  };
  const auto lines = [&](int group, int count) {
    gc.SetPen(wxPen(*wxWHITE, 1));
    for (int i = 1; i <= count; ++i) {
      const double y = mid - 5 + i * 10.0 / (count + 1);
      gc.StrokeLine(group * kWidth + 4, y, group * kWidth + 16, y);
    }
  };
  const auto disc = [&](int group) {
    gc.SetPen(wxPen(*wxWHITE, 1));
    gc.SetBrush(*wxTRANSPARENT_BRUSH);
    gc.DrawEllipse(group * kWidth + 7, mid - 3, 6, 6);
  };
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

}  // namespace studio::ribbon
