/*
 * Turns a string into an extruded text mesh. For each printable character it finds the font file
 * (through the symbol table for symbol faces), loads the unscaled outline, and flattens its curves
 * into polylines in ems shifted by the pen. TextBuilder has the GLU tessellator merge each glyph's
 * contours into one outline, fills that outline into back and front caps and builds side walls
 * along it. Finish then copies the vertices and indices into a mesh. The pen moves by each glyph's
 * advance, and font files are looked up once per family in each call.
 */
#include "platform/gfx/text/text3d.h"

#include <GL/glu.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <algorithm>
#include <cmath>
#include <cstring>
#include <deque>
#include <map>
#include <tuple>
#include <vector>

#include "platform/core/text.h"
#include "platform/gfx/math/d3dx_math.h"
#include "platform/gfx/text/font_faces.h"

namespace {

using platform::gfx::ComPtr;

struct Point {
  double x, y;
};
using Contour = std::vector<Point>;

// The smallest deviation allowed and the largest segment count per curve keep flattening bounded.
constexpr double kMinDeviation = 1e-4;
constexpr int kMaxCurveSegments = 256;
constexpr double kSmoothCos = 0.70710678;  // sides turning by less than 45 degrees are smoothed

// Collects an outline as flattened contours in ems, shifted by the pen.
struct Flattener {
  double scale = 1, penX = 0, deviation = kMinDeviation;
  std::vector<Contour> contours;
  Point last{0, 0};

  // Font units times scale, moved right by the pen; y is never shifted.
  Point At(const FT_Vector* v) const { return {v->x * scale + penX, v->y * scale}; }
  // Repeated points are dropped, but last always moves, because every curve starts from the
  // previous end point.
  void Add(Point p) {
    Contour& c = contours.back();
    if (c.empty() || std::fabs(c.back().x - p.x) > 1e-12 || std::fabs(c.back().y - p.y) > 1e-12) c.push_back(p);
    last = p;
  }
  int Segments(double secondDifference) const {
    // A parameter step h leaves a chord at most |B''| h^2 / 8 from the curve.
    const double n = std::ceil(std::sqrt(secondDifference / (8 * deviation)));
    return static_cast<int>(std::clamp(n, 1.0, double{kMaxCurveSegments}));
  }

  static int MoveTo(const FT_Vector* to, void* user) {
    auto* f = static_cast<Flattener*>(user);
    f->contours.emplace_back();
    f->Add(f->At(to));
    return 0;
  }
  static int LineTo(const FT_Vector* to, void* user) {
    auto* f = static_cast<Flattener*>(user);
    f->Add(f->At(to));
    return 0;
  }
  static int ConicTo(const FT_Vector* control, const FT_Vector* to, void* user) {
    auto* f = static_cast<Flattener*>(user);
    const Point p0 = f->last, p1 = f->At(control), p2 = f->At(to);
    // For a quadratic, B'' = 2(p0 − 2p1 + p2), which is the same for every t.
    const double d = 2 * std::hypot(p0.x - 2 * p1.x + p2.x, p0.y - 2 * p1.y + p2.y);
    const int n = f->Segments(d);
    // Points run from t = 1/n to 1, since the start point was added by the previous step.
    for (int i = 1; i <= n; ++i) {
      const double t = double(i) / n, s = 1 - t;
      f->Add({s * s * p0.x + 2 * s * t * p1.x + t * t * p2.x, s * s * p0.y + 2 * s * t * p1.y + t * t * p2.y});
    }
    return 0;
  }
  static int CubicTo(const FT_Vector* c1, const FT_Vector* c2, const FT_Vector* to, void* user) {
    auto* f = static_cast<Flattener*>(user);
    const Point p0 = f->last, p1 = f->At(c1), p2 = f->At(c2), p3 = f->At(to);
    // For a cubic, B'' is 6 times a blend of the two second differences, so its largest value is
    // at an end: the larger of the two.
    const double d = 6 * std::max(std::hypot(p0.x - 2 * p1.x + p2.x, p0.y - 2 * p1.y + p2.y),
                                  std::hypot(p1.x - 2 * p2.x + p3.x, p1.y - 2 * p2.y + p3.y));
    const int n = f->Segments(d);
    for (int i = 1; i <= n; ++i) {
      const double t = double(i) / n, s = 1 - t;
      const double a = s * s * s, b = 3 * s * s * t, c = 3 * s * t * t, e = t * t * t;
      f->Add({a * p0.x + b * p1.x + c * p2.x + e * p3.x, a * p0.y + b * p1.y + c * p2.y + e * p3.y});
    }
    return 0;
  }
};

// Removes points at the end that repeat the first one.
void DropClosingPoints(Contour* c) {
  // The tessellator and AddSides treat contours as closed, so a repeated start point would add a
  // zero-length edge.
  while (c->size() > 1 && std::fabs(c->front().x - c->back().x) < 1e-12 && std::fabs(c->front().y - c->back().y) < 1e-12)
    c->pop_back();
}

// Fills the region the contours enclose (non-zero rule) with triangles.
class CapTessellator {
 public:
  // If the tessellator cannot be made, every Run fails and AddGlyph returns false.
  CapTessellator() : tess_(gluNewTess()) {
    if (!tess_) return;
    gluTessProperty(tess_, GLU_TESS_WINDING_RULE, GLU_TESS_WINDING_NONZERO);
    gluTessNormal(tess_, 0, 0, 1);
    using Fn = _GLUfuncptr;
    gluTessCallback(tess_, GLU_TESS_BEGIN_DATA, reinterpret_cast<Fn>(&Begin));
    gluTessCallback(tess_, GLU_TESS_VERTEX_DATA, reinterpret_cast<Fn>(&Vertex));
    gluTessCallback(tess_, GLU_TESS_COMBINE_DATA, reinterpret_cast<Fn>(&Combine));
    gluTessCallback(tess_, GLU_TESS_ERROR_DATA, reinterpret_cast<Fn>(&Error));
    // With an edge-flag callback the tessellator emits separate triangles only.
    gluTessCallback(tess_, GLU_TESS_EDGE_FLAG_DATA, reinterpret_cast<Fn>(&EdgeFlag));
  }
  ~CapTessellator() {
    if (tess_) gluDeleteTess(tess_);
  }
  CapTessellator(const CapTessellator&) = delete;
  CapTessellator& operator=(const CapTessellator&) = delete;

  // The outline of the filled region: overlaps merged, crossings resolved,
  // outer contours counter-clockwise and holes clockwise, so the filled side
  // is always on the left.
  bool Outline(const std::vector<Contour>& contours, std::vector<Contour>* outline) {
    // Boundary-only mode is switched off again at once, so the next Fill gets triangles.
    gluTessProperty(tess_, GLU_TESS_BOUNDARY_ONLY, GL_TRUE);
    const bool ok = Run(contours);
    gluTessProperty(tess_, GLU_TESS_BOUNDARY_ONLY, GL_FALSE);
    if (!ok) return false;
    // starts_ splits corners_ into one contour per primitive the tessellator began.
    for (size_t n = 0; n < starts_.size(); ++n) {
      const size_t end = n + 1 < starts_.size() ? starts_[n + 1] : corners_.size();
      Contour& c = outline->emplace_back();
      for (size_t i = starts_[n]; i < end; ++i) c.push_back({corners_[i]->xyz[0], corners_[i]->xyz[1]});
    }
    return true;
  }

  // Triangles as point triples, each with a positive area (counter-clockwise in x, y).
  bool Fill(const std::vector<Contour>& contours, std::vector<Point>* triangles) {
    if (!Run(contours)) return false;
    // With the edge-flag callback set, corners come in separate triples.
    for (size_t i = 0; i + 2 < corners_.size(); i += 3) {
      Point a{corners_[i]->xyz[0], corners_[i]->xyz[1]}, b{corners_[i + 1]->xyz[0], corners_[i + 1]->xyz[1]},
          c{corners_[i + 2]->xyz[0], corners_[i + 2]->xyz[1]};
      const double area = (b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y);
      // Zero-area triangles stay: they join collinear outline points that
      // the sides use, so the solid has no cracks along such edges.
      if (area < 0) std::swap(b, c);
      triangles->insert(triangles->end(), {a, b, c});
    }
    return true;
  }

 private:
  // The polygon data pointer is this object, which is how the static callbacks reach it.
  bool Run(const std::vector<Contour>& contours) {
    if (!tess_) return false;
    points_.clear();
    corners_.clear();
    starts_.clear();
    failed_ = false;
    gluTessBeginPolygon(tess_, this);
    for (const Contour& c : contours) {
      gluTessBeginContour(tess_);
      for (const Point& p : c) {
        // GLU keeps the address of each point's coordinates, which a deque keeps stable as points
        // are added.
        TessPoint& t = points_.emplace_back(TessPoint{{p.x, p.y, 0}});
        gluTessVertex(tess_, t.xyz, &t);
      }
      gluTessEndContour(tess_);
    }
    gluTessEndPolygon(tess_);
    return !failed_;
  }

  struct TessPoint {
    GLdouble xyz[3];
  };
  static void Begin(GLenum, void* self) {
    auto* me = static_cast<CapTessellator*>(self);
    me->starts_.push_back(me->corners_.size());
  }
  static void EdgeFlag(GLboolean, void*) {}
  static void Vertex(void* vertex, void* self) {
    static_cast<CapTessellator*>(self)->corners_.push_back(static_cast<TessPoint*>(vertex));
  }
  // A crossing gets a new point at z 0. The blend weights are ignored, since only the position is
  // stored.
  static void Combine(GLdouble coords[3], void*[4], GLfloat[4], void** out, void* self) {
    auto* me = static_cast<CapTessellator*>(self);
    *out = &me->points_.emplace_back(TessPoint{{coords[0], coords[1], 0}});
  }
  // Any tessellator error makes the current Run return false.
  static void Error(GLenum, void* self) { static_cast<CapTessellator*>(self)->failed_ = true; }

  GLUtesselator* tess_;
  std::deque<TessPoint> points_;  // stable addresses while the tessellator runs
  std::vector<const TessPoint*> corners_;
  std::vector<size_t> starts_;  // where each primitive begins in corners_
  bool failed_ = false;
};

struct MeshVertex {
  float p[3];
  float n[3];
};

class TextBuilder {
 public:
  explicit TextBuilder(float extrusion) : depth_(extrusion) {}

  // Adds one glyph's outline, already flattened, at its place.
  bool AddGlyph(const std::vector<Contour>& raw) {
    std::vector<Contour> contours, outline;
    // Each contour is copied, so cleaning it leaves the input alone; fewer than 3 points enclose
    // nothing.
    for (Contour c : raw) {
      DropClosingPoints(&c);
      if (c.size() >= 3) contours.push_back(std::move(c));
    }
    // A glyph without contours, such as a space, adds nothing and still succeeds.
    if (contours.empty()) return true;
    // Caps and sides are both built on the outline of the filled region, so
    // overlapping contours (accents, synthesised bold) still close the solid.
    if (!tess_.Outline(contours, &outline)) return false;
    // The tessellator's own output can close on its start point, so it is cleaned again before
    // filling.
    for (Contour& c : outline) DropClosingPoints(&c);
    std::erase_if(outline, [](const Contour& c) { return c.size() < 3; });
    std::vector<Point> triangles;
    if (!tess_.Fill(outline, &triangles)) return false;
    for (size_t i = 0; i < triangles.size(); i += 3) {
      // Counter-clockwise in x, y faces +z (the back); the front cap turns it round.
      const uint32_t back = Add(triangles[i], 0, 1), b2 = Add(triangles[i + 1], 0, 1), b3 = Add(triangles[i + 2], 0, 1);
      indices_.insert(indices_.end(), {back, b2, b3});
      const uint32_t f1 = Add(triangles[i], -depth_, -1), f2 = Add(triangles[i + 1], -depth_, -1),
                     f3 = Add(triangles[i + 2], -depth_, -1);
      indices_.insert(indices_.end(), {f1, f3, f2});
    }
    // With zero extrusion both caps lie in one plane, and no walls are built.
    if (depth_ != 0)
      for (const Contour& c : outline) AddSides(c);
    return true;
  }

  HRESULT Finish(platform::gfx::Device* device, ID3DXMesh** out) {
    // Text of only spaces or control characters builds no triangles and fails here.
    if (indices_.empty()) return D3DXERR_INVALIDDATA;
    const DWORD faces = static_cast<DWORD>(indices_.size() / 3), count = static_cast<DWORD>(vertices_.size());
    ComPtr<ID3DXMesh> mesh;
    // More than 65535 vertices need 32-bit indices: 65536 vertices switch over.
    HRESULT hr = D3DXCreateMeshFVF(faces, count, count > 0xFFFF ? D3DXMESH_32BIT : 0, D3DFVF_XYZ | D3DFVF_NORMAL,
                                   device, mesh.ReleaseAndGetAddressOf());
    if (FAILED(hr)) return hr;
    void* v = nullptr;
    mesh->LockVertexBuffer(0, &v);
    std::memcpy(v, vertices_.data(), vertices_.size() * sizeof(MeshVertex));
    mesh->UnlockVertexBuffer();
    for (size_t i = 0; i < indices_.size(); ++i) mesh->SetIndex(i, indices_[i]);
    // One attribute range, subset 0, covers every face and vertex.
    const D3DXATTRIBUTERANGE all{0, 0, faces, 0, count};
    mesh->SetAttributeTable(&all, 1);
    *out = mesh.Detach();
    return S_OK;
  }

 private:
  uint32_t Add(Point p, float z, float nz) {
    vertices_.push_back({{float(p.x), float(p.y), z}, {0, 0, nz}});
    return static_cast<uint32_t>(vertices_.size() - 1);
  }

  // Walls along one outline contour, whose filled side is on the left.
  void AddSides(const Contour& c) {
    const size_t n = c.size();
    // Each contour point shares one edge normal with its neighbour; a zero-length edge gets a zero
    // normal.
    std::vector<Point> normals(n);  // outward, per edge i -> i + 1
    for (size_t i = 0; i < n; ++i) {
      const Point& a = c[i];
      const Point& b = c[(i + 1) % n];
      // For the edge (0,0) → (1,0) with the fill above it, this gives (0, −1), pointing away from
      // the fill.
      const double nx = b.y - a.y, ny = a.x - b.x;  // right of the edge: outwards
      const double len = std::hypot(nx, ny);
      normals[i] = len > 0 ? Point{nx / len, ny / len} : Point{0, 0};
    }
    auto blend = [&](size_t edge, size_t other) {
      const Point& e = normals[edge];
      const Point& o = normals[other];
      // Corners sharper than 45 degrees keep the edge's own normal and stay crisp. Normals (1,0)
      // and (0.8,0.6) have a dot product of 0.8, so they blend to about (0.949, 0.316).
      if (e.x * o.x + e.y * o.y < kSmoothCos) return e;
      const double x = e.x + o.x, y = e.y + o.y, len = std::hypot(x, y);
      return len > 0 ? Point{x / len, y / len} : e;
    };
    for (size_t i = 0; i < n; ++i) {
      const Point& a = c[i];
      const Point& b = c[(i + 1) % n];
      const Point na = blend(i, (i + n - 1) % n), nb = blend(i, (i + 1) % n);
      // Every edge has its own four vertices, so one point can carry different normals on edges
      // meeting at a hard corner.
      const uint32_t base = static_cast<uint32_t>(vertices_.size());
      // Order: front a, front b, back a, back b, matching af, bf, ab, bb below.
      for (auto [p, nrm, z] : {std::tuple{a, na, -depth_}, std::tuple{b, nb, -depth_}, std::tuple{a, na, 0.0f},
                               std::tuple{b, nb, 0.0f}})
        vertices_.push_back({{float(p.x), float(p.y), z}, {float(nrm.x), float(nrm.y), 0.0f}});
      const uint32_t af = base, bf = base + 1, ab = base + 2, bb = base + 3;
      // (af, bf, bb) faces the right of a -> b.
      indices_.insert(indices_.end(), {af, bf, bb, af, bb, ab});
    }
  }

  float depth_;
  CapTessellator tess_;
  std::vector<MeshVertex> vertices_;
  std::vector<uint32_t> indices_;
};

// Loads the outline of `glyph` unscaled, with the synthetic styles applied.
bool LoadOutline(FT_Face face, FT_UInt glyph, const platform::gfx::FontFile& file, double* advance) {
  // Unscaled loading gives font units; later scaling by 1/units-per-em puts them in ems.
  if (FT_Load_Glyph(face, glyph, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) != 0) return false;
  FT_GlyphSlot slot = face->glyph;
  *advance = double(slot->metrics.horiAdvance);
  // A glyph that is not an outline still gives its advance but no contours.
  if (slot->format != FT_GLYPH_FORMAT_OUTLINE) return true;
  if (file.syntheticBold) {
    // One 24th of the em in font units, also added to the advance so the wider glyph does not
    // crowd the next one.
    const FT_Pos strength = face->units_per_EM / 24;
    FT_Outline_Embolden(&slot->outline, strength);
    *advance += double(strength);
  }
  if (file.syntheticItalic) {
    FT_Matrix shear{0x10000, 0x0366A, 0, 0x10000};  // about 12 degrees
    FT_Outline_Transform(&slot->outline, &shear);
  }
  return true;
}

}  // namespace

HRESULT D3DXCreateTextW(platform::gfx::Device* device, const platform::LogFont& font, const char16_t* text,
                        float deviation, float extrusion, ID3DXMesh** mesh) {
  if (!mesh) return D3DERR_INVALIDCALL;
  *mesh = nullptr;
  // Empty text and a negative or non-finite extrusion are refused before any font work.
  if (!text || !*text || !std::isfinite(extrusion) || extrusion < 0) return E_INVALIDARG;
  // A non-finite deviation, or one below the minimum such as 0, becomes 1e-4.
  const double dev = std::isfinite(deviation) ? std::max(double{deviation}, kMinDeviation) : kMinDeviation;
  try {
    const std::u16string faceName = font.FaceName();
    const bool italic = font.lfItalic != 0;
    const bool symbol = platform::gfx::IsSymbolFace(faceName);
    // Symbol faces can send characters to different families, so each family's file is looked up
    // once per call.
    std::map<std::u16string, platform::gfx::FontFile> files;
    auto fileFor = [&](const std::u16string& family, platform::gfx::FontFile* out) {
      auto it = files.find(family);
      if (it == files.end()) {
        platform::gfx::FontFile f;
        const HRESULT hr = platform::gfx::FindFontFile(family, font.lfWeight, italic, &f);
        if (FAILED(hr)) return hr;
        it = files.emplace(family, f).first;
      }
      *out = it->second;
      return S_OK;
    };

    TextBuilder builder(extrusion);
    double pen = 0;
    for (char32_t ch : platform::Utf16ToUtf32(text)) {
      // C0 and C1 control characters and DEL are skipped and move the pen by nothing.
      if (ch < 0x20 || (ch >= 0x7F && ch < 0xA0)) continue;
      std::u16string family = faceName;
      char32_t codePoint = ch;
      if (symbol) {
        platform::gfx::SymbolGlyph g;
        if (HRESULT hr = platform::gfx::MapSymbolCharacter(faceName, ch, &g); FAILED(hr)) return hr;
        family = g.family;
        codePoint = g.codePoint;
      }
      platform::gfx::FontFile file;
      if (HRESULT hr = fileFor(family, &file); FAILED(hr)) return hr;
      FT_Face face = platform::gfx::OpenFontFace(file);
      if (!face || face->units_per_EM == 0) return E_FAIL;
      const FT_UInt glyph = FT_Get_Char_Index(face, codePoint);
      // For a symbol face a missing glyph fails the call; other faces go on with glyph index 0.
      if (symbol && glyph == 0) return D3DXERR_INVALIDDATA;
      double advance = 0;
      if (!LoadOutline(face, glyph, file, &advance)) return E_FAIL;
      // Ems: with 2048 units per em, an advance of 1229 moves the pen 0.6.
      const double scale = 1.0 / face->units_per_EM;
      if (face->glyph->format == FT_GLYPH_FORMAT_OUTLINE) {
        Flattener flat;
        flat.scale = scale;
        flat.penX = pen;
        flat.deviation = dev;
        // A zero shift and delta pass outline coordinates through unchanged.
        const FT_Outline_Funcs funcs{&Flattener::MoveTo, &Flattener::LineTo, &Flattener::ConicTo,
                                     &Flattener::CubicTo, 0, 0};
        if (FT_Outline_Decompose(&face->glyph->outline, &funcs, &flat) != 0) return E_FAIL;
        if (!builder.AddGlyph(flat.contours)) return E_FAIL;
      }
      // The pen moves for every glyph loaded, outline or not.
      pen += advance * scale;
    }
    return builder.Finish(device, mesh);
  } catch (const std::bad_alloc&) {
    // Running out of memory anywhere in building the mesh ends here.
    return E_OUTOFMEMORY;
  }
}
