// Rasterised glyphs of one font at one pixel size, packed into an 8-bit
// coverage bitmap that the device half uploads as a texture and draws from.
#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

#include <ft2build.h>
#include FT_FREETYPE_H

#include "platform/core/logfont.h"
#include "platform/gfx/device/device_types.h"
#include "platform/gfx/device/ref_counted.h"
#include "platform/gfx/text/font_faces.h"

namespace platform::gfx {

struct AtlasGlyph {
  int x = 0, y = 0;             // top-left texel in the atlas
  int width = 0, height = 0;    // of the bitmap; 0 for blank glyphs
  int left = 0, top = 0;        // bitmap offset from the pen: right of it, above the baseline
  int advance = 0;              // whole pixels
};

class GlyphAtlas : public RefCounted {
 public:
  // The font's height follows the GDI rule: negative lfHeight is the
  // character height (one em) in pixels, positive the cell height (ascent
  // plus descent), 0 a cell of 16 pixels; above 1024 pixels E_INVALIDARG.
  // Weight, italic and face as for FindFontFile; missing styles are synthesised.
  static HRESULT Create(const platform::LogFont& font, GlyphAtlas** out);

  // The glyph of `ch`, rasterised and packed on first use. Characters the
  // font lacks draw as the font's missing-glyph shape.
  const AtlasGlyph& Glyph(char32_t ch);

  int Ascent() const { return ascent_; }
  int LineHeight() const { return lineHeight_; }
  int AverageCharWidth() const { return averageWidth_; }

  // The bitmap: one coverage byte per texel, row 0 at the top, rows Width()
  // bytes apart. It grows (to the right and down) when full; texel positions
  // of glyphs already packed stay valid. Revision() changes on every change.
  int Width() const { return width_; }
  int Height() const { return height_; }
  const std::vector<uint8_t>& Pixels() const { return pixels_; }
  uint64_t Revision() const { return revision_; }

 private:
  GlyphAtlas() = default;
  bool Reserve(int w, int h, int* x, int* y);
  void Grow();

  FT_Face face_ = nullptr;
  FontFile file_;
  double emPixels_ = 0;
  int ascent_ = 0, lineHeight_ = 0, averageWidth_ = 0;
  int width_ = 0, height_ = 0;
  int shelfX_ = 0, shelfY_ = 0, shelfHeight_ = 0;  // the shelf being filled
  std::vector<uint8_t> pixels_;
  uint64_t revision_ = 1;
  std::unordered_map<char32_t, AtlasGlyph> glyphs_;
};

}  // namespace platform::gfx
