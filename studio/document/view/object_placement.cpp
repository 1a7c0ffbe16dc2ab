/*
 * Computes where one scene object is drawn in the view. PlaceObject reads the object's values and
 * mesh and picks a size basis from scaleBy. It turns the fractional position into client pixels of
 * the layout's screen rectangle, then derives the box, the mirrored draw box and an affine
 * transform. Shapes whose code has top nibble 0xF also get a font, and 3D text with scaleBy 0 is
 * measured and then sized as scaleBy 1. Hidden, child, range-positioned or non-finite objects
 * yield a Placement with drawn false.
 */
#include "studio/document/view/object_placement.h"

#include <cmath>

#include "platform/core/angles.h"
#include "platform/core/text.h"
#include "scene_model/mesh_shapes.h"
#include "scene_model/object_record.h"

using namespace scene_model;

namespace studio::document {

namespace {

// A set bit in the second main-effect flags shifts the start by half the mean main range, right in
// x or up in y.
constexpr uint64_t kOrbitYStartRight = uint64_t(1) << 16;
constexpr uint64_t kOrbitZStartAbove = uint64_t(1) << 32;

struct ProportionRow {
  uint32_t code;
  float factor;
};
// Multiplied into the mesh's x shape scale for exactly these shape codes; any other code keeps its
// scale.
constexpr ProportionRow kWidthFactors[] = {
    {0x11000001, 0.5f}, {0x11000002, 0.66f}, {0x11000003, 0.75f}, {0x11000004, 0.75f}, {0x11000006, 0.75f},
};

struct FaceRow {
  uint32_t family;
  const char* face;
};
// Matched against the shape code with its low byte cleared, so one row covers 256 codes.
constexpr FaceRow kGlyphFaces[] = {
    {0xF1000000, "Webdings"}, {0xF1000100, "Wingdings"}, {0xF1000200, "Wingdings 2"},
    {0xF1000300, "Wingdings 3"}, {0xF1000400, "Symbol"},
};

bool IsBuiltIn(const CdxDataMesh& mesh) {
  return mesh.GetSourceKind() == SourceKind::GuidNumber && mesh.SourceGuid().IsNil();
}

bool Finite(float v) { return std::isfinite(v); }

}  // namespace

// Example: range 2..4 gives 3; a reversed range 4..2 gives its minimum, 4.
float Mid(const ValueRange& range) {
  return range.minimum < range.maximum ? (range.minimum + range.maximum) / 2 : range.minimum;
}

const char* DefaultTextFace(uint32_t shapeCode) {
  for (const FaceRow& row : kGlyphFaces)
    if ((shapeCode & ~0xFFu) == row.family) return row.face;
  return "Arial";
}

Placement PlaceObject(const CdxDataObject& object, const ViewLayout& layout, TextMeasurer* measurer) {
  Placement p;
  const ObjectValues& v = object.values;
  // A position that is a range rather than a point is not placed either.
  if (v.childId != 0 || (v.objectFlags & kObjectFlagHidden) != 0) return p;
  if (v.position[0].minimum != v.position[0].maximum || v.position[1].minimum != v.position[1].maximum) return p;

  const IntRect& s = layout.Screen();
  const float W = float(s.Width()), H = float(s.Height()), m = float(layout.SmallerSide());
  const float sx = Mid(v.scale[0]), sy = Mid(v.scale[1]);
  const float ox = Mid(v.originOffset[0]), oy = Mid(v.originOffset[1]);
  const CdxDataMesh& mesh = object.mesh;
  p.shapeCode = mesh.SourceNumber();
  p.builtInShape = IsBuiltIn(mesh);
  p.scaleBy = v.scaleBy;
  float wf = mesh.shapeScale[0], hf = mesh.shapeScale[1];
  for (const ProportionRow& row : kWidthFactors)
    if (row.code == p.shapeCode) wf *= row.factor;

  if ((p.shapeCode >> 28) == 0xF) {
    TextFontSpec font;
    const CdxDataFont& record = mesh.font;
    font.face = record.FaceName().empty() ? DefaultTextFace(p.shapeCode) : platform::Utf16ToUtf8(record.FaceName());
    font.italic = record.IsItalic();
    font.bold = record.Weight() > 400;
    const bool text3D = p.shapeCode == kShapeText3D;
    font.pixelSize = std::fabs(text3D ? ScaleFontPointsToPixels(record.Size() * 3 * (p.scaleBy == 0 ? sy : 1.0f), m)
                                      : m * sy);
    p.text = mesh.displayText;
    const bool usable = measurer && font.pixelSize > 0 && font.pixelSize <= kMaxTextPixelSize;
    if (usable) p.textFont = font;
    // The measured size becomes factors of W and H over sy, so case 1 gives mw*sx/sy, the measured
    // width when sx equals sy. Without a measurement there is no font, the height factor is 0.25
    // and scaleBy stays 0.
    if (text3D && p.scaleBy == 0) {
      float mw = 0, mh = 0;
      if (usable && measurer->Measure(font, p.text, &mw, &mh)) {
        wf = std::fabs(mw / W / sy);
        hf = std::fabs(mh / H / sy);
        p.scaleBy = 1;
      } else {
        p.textFont.reset();
        hf = 0.25f;
      }
    }
  }
  p.widthFactor = wf;
  p.heightFactor = hf;

  // Example: screen 800x600, m 600, wf 1, sx 0.5: case 0 gives w 300 and case 1 gives 400.
  // Unlisted modes give a zero size.
  switch (p.scaleBy) {
    case 0: p.w = m * wf * sx; p.h = m * hf * sy; break;
    case 1: p.w = W * wf * sx; p.h = H * hf * sy; break;
    case 2:
    case 4: p.w = W * wf * sx; p.h = W * hf * sy; break;
    case 3: p.w = H * wf * sx; p.h = H * hf * sy; break;
    case 5: p.w = H * wf * sx; p.h = W * hf * sy; break;
    default: p.w = 0; p.h = 0; break;
  }

  float x = s.left + W * v.position[0].minimum;
  // Position y counts up from the bottom while client y counts down.
  float y = s.bottom - H * v.position[1].minimum;
  const MotionEffectFlags orbit = v.mainEffects[1];
  if (orbit & kOrbitYStartRight) x += Mid(v.mainRange) * W * 0.5f;
  if (orbit & kOrbitZStartAbove) y -= Mid(v.mainRange) * H * 0.5f;

  const float bw = std::fabs(p.w), bh = std::fabs(p.h);
  const float dx = m * ox, dy = m * oy;
  p.position = {x, y};
  // Centred on the position and moved by the origin offset in units of m; dy is subtracted because
  // y is flipped.
  p.box = {x - bw / 2 + dx, y - bh / 2 - dy, bw, bh};
  p.boxCentre = {x + dx, y - dy};
  p.mirrorX = p.w < 0;
  p.mirrorY = p.h < 0;
  p.angleDegrees = platform::RadiansToDegrees(Mid(v.orientation[2]));

  // A damaged record (infinite or NaN values) has no place in the view.
  for (float value : {p.box.left, p.box.top, p.box.width, p.box.height, x, y, p.angleDegrees})
    if (!Finite(value)) return Placement{};

  const float mx = p.mirrorX ? -1.0f : 1.0f, my = p.mirrorY ? -1.0f : 1.0f;
  p.drawPosition = {x * mx, y * my};
  // Negated along mirrored axes, so the transform's mirroring scale maps it back onto box.
  p.drawBox = {p.mirrorX ? -p.box.Right() : p.box.left, p.mirrorY ? -p.box.Bottom() : p.box.top, bw, bh};

  // Rotation about the position, after a mirroring scale.
  const double a = platform::DegreesToRadians(double(p.angleDegrees));
  const double c = std::cos(a), sn = std::sin(a);
  // Composes translate(x,y), rotate(a), translate(-x,-y) and scale(mx,my); with y pointing down, a
  // positive angle turns clockwise.
  p.transform.xx = c * mx;
  p.transform.yx = sn * mx;
  p.transform.xy = -sn * my;
  p.transform.yy = c * my;
  p.transform.x0 = x - c * x + sn * y;
  p.transform.y0 = y - sn * x - c * y;
  p.drawn = true;
  return p;
}

}  // namespace studio::document
