// Where one object lies in the view: its box in the screen rectangle, its
// size, turn and mirroring, and the transform from the coordinates its shape
// is drawn in to client pixels. Time, lighting and depth play no part; of the
// motions only the start of an orbit shows.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "studio/document/view/view_geometry.h"
#include "studio/document/view/view_layout.h"

namespace scene_model {
class CdxDataObject;
struct ValueRange;
}  // namespace scene_model

namespace studio::document {

// The font of a text or glyph object in pixel units.
struct TextFontSpec {
  std::string face;  // UTF-8
  float pixelSize = 0.0f;
  bool italic = false;
  bool bold = false;
};

// Measures a line of text; false when the font cannot be made.
class TextMeasurer {
 public:
  virtual ~TextMeasurer() = default;
  virtual bool Measure(const TextFontSpec& font, const std::u16string& text, float* width, float* height) = 0;
};

// Fonts larger than this are refused as unusable rather than laid out.
inline constexpr float kMaxTextPixelSize = 16384.0f;

struct Placement {
  bool drawn = false;
  uint32_t shapeCode = 0;    // the mesh's shape code, whatever its source
  bool builtInShape = false;
  uint8_t scaleBy = 0;       // after a 3D text's own measuring
  float widthFactor = 1.0f;  // wf, hf
  float heightFactor = 1.0f;
  float w = 0.0f;            // signed size: negative mirrors
  float h = 0.0f;
  PointF position;           // the pivot of rotation
  RectF box;                 // client pixels, after the origin offset, before turning
  PointF boxCentre;
  bool mirrorX = false;
  bool mirrorY = false;
  float angleDegrees = 0.0f; // positive turns clockwise on screen
  RectF drawBox;             // the box in drawing coordinates (negated along mirrored axes)
  PointF drawPosition;
  Affine transform;          // drawing coordinates to client pixels
  std::optional<TextFontSpec> textFont;  // text and glyphs with a usable font
  std::u16string text;                   // what a text figure shows
};

// (min + max) / 2 when min < max, else min.
float Mid(const scene_model::ValueRange& range);

// Places `object` in the layout's screen rectangle; `measurer` sizes 3D text
// (null: text has no usable font).
Placement PlaceObject(const scene_model::CdxDataObject& object, const ViewLayout& layout, TextMeasurer* measurer);

// The face of a glyph family or 3D text without a face of its own.
const char* DefaultTextFace(uint32_t shapeCode);

}  // namespace studio::document
