/*
 * Keeps a growing 8-bit coverage bitmap for one font at one size. Create finds and opens the face,
 * works out the em size in pixels and the line metrics, and starts a 256 by 256 bitmap. Glyph
 * rasterises a character through FreeType on first request, applies any synthetic bold or italic,
 * and asks Reserve for room on the current shelf; Reserve calls Grow when the bitmap is full.
 * Every copied glyph and every growth bumps revision_, so texture owners know when to upload
 * again.
 */
#include "platform/gfx/text/glyph_atlas.h"

#include FT_OUTLINE_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>

namespace platform::gfx {

namespace {

constexpr int kStartSize = 256;
constexpr int kMaxSize = 4096;
constexpr int kPadding = 1;  // blank texels between glyphs, so filtering never bleeds
constexpr int kDefaultCellHeight = 16;
constexpr int kMaxPixelHeight = 1024;

}  // namespace

HRESULT GlyphAtlas::Create(const platform::LogFont& font, GlyphAtlas** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  FontFile file;
  HRESULT hr = FindFontFile(font.FaceName(), font.lfWeight, font.lfItalic != 0, &file);
  if (FAILED(hr)) return hr;
  FT_Face face = OpenFontFace(file);
  if (!face || !FT_IS_SCALABLE(face) || face->units_per_EM == 0) return E_FAIL;

  // Cell metrics as the Windows rasteriser takes them: the OS/2 "win"
  // ascent and descent when the font has them.
  const TT_OS2* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
  double ascent = face->ascender, descent = -double(face->descender);
  if (os2 && os2->usWinAscent + os2->usWinDescent > 0) ascent = os2->usWinAscent, descent = os2->usWinDescent;
  const double cellUnits = ascent + descent > 0 ? ascent + descent : face->units_per_EM;
  // The absolute value is taken in 64 bits, so even the most negative lfHeight cannot overflow.
  const int64_t height = font.lfHeight == 0 ? kDefaultCellHeight : std::llabs(int64_t{font.lfHeight});
  if (height > kMaxPixelHeight) return E_INVALIDARG;
  // A negative lfHeight is already the em; a positive one is a cell height. For example, 20 with
  // win ascent 1900, descent 500 and 2048 units per em gives 20 × 2048 / 2400 ≈ 17.07 pixels.
  const double em = font.lfHeight < 0 ? double(height) : double(height) * face->units_per_EM / cellUnits;

  GlyphAtlas* atlas = nullptr;
  try {
    atlas = new GlyphAtlas();
    atlas->pixels_.assign(size_t{kStartSize} * kStartSize, 0);
  } catch (const std::bad_alloc&) {
    delete atlas;
    return E_OUTOFMEMORY;
  }
  atlas->face_ = face;
  atlas->file_ = file;
  atlas->emPixels_ = em;
  atlas->width_ = atlas->height_ = kStartSize;
  const double scale = em / face->units_per_EM;
  // Continuing that example: 1900 × 17.07 / 2048 ≈ 15.8 rounds to an ascent of 16, and the descent
  // ≈ 4.2 rounds to 4, so the line height is 20.
  atlas->ascent_ = static_cast<int>(std::lround(ascent * scale));
  atlas->lineHeight_ = atlas->ascent_ + static_cast<int>(std::lround(descent * scale));
  // The fallback rasterises 'x' into this atlas, so face_, file_ and emPixels_ must be set before
  // this line.
  atlas->averageWidth_ = os2 && os2->xAvgCharWidth > 0 ? static_cast<int>(std::lround(os2->xAvgCharWidth * scale))
                                                       : atlas->Glyph(U'x').advance;
  *out = atlas;
  return S_OK;
}

const AtlasGlyph& GlyphAtlas::Glyph(char32_t ch) {
  auto [it, fresh] = glyphs_.try_emplace(ch);
  // References into the unordered_map stay valid as it grows, so callers may hold a returned
  // glyph.
  if (!fresh) return it->second;
  AtlasGlyph& g = it->second;
  // The face is shared; the size is set again for every glyph rasterised.
  FT_Set_Char_Size(face_, 0, static_cast<FT_F26Dot6>(std::lround(emPixels_ * 64)), 72, 72);
  // A failed load leaves the zeroed entry cached: the character draws as nothing, with no advance,
  // and is never retried.
  if (FT_Load_Glyph(face_, FT_Get_Char_Index(face_, ch), FT_LOAD_NO_BITMAP) != 0) return g;
  FT_GlyphSlot slot = face_->glyph;
  FT_Pos extra = 0;
  if (slot->format == FT_GLYPH_FORMAT_OUTLINE) {
    if (file_.syntheticBold) {
      // Bold strength is one 24th of the em in 26.6 units; a 24-pixel em gives 64, one pixel, and
      // that is added to the advance.
      extra = static_cast<FT_Pos>(std::lround(emPixels_ * 64 / 24));
      FT_Outline_Embolden(&slot->outline, extra);
    }
    if (file_.syntheticItalic) {
      FT_Matrix shear{0x10000, 0x0366A, 0, 0x10000};
      FT_Outline_Transform(&slot->outline, &shear);
    }
  }
  // Adding 32 before the shift rounds 26.6 values to the nearest pixel: 1000 gives (1000 + 32) >>
  // 6 = 16.
  g.advance = static_cast<int>((slot->advance.x + extra + 32) >> 6);
  if (FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) != 0) return g;
  const FT_Bitmap& bm = slot->bitmap;
  // Blank glyphs such as a space keep their advance but take no atlas room.
  if (bm.width == 0 || bm.rows == 0 || bm.pixel_mode != FT_PIXEL_MODE_GRAY) return g;
  int x = 0, y = 0;
  if (!Reserve(static_cast<int>(bm.width), static_cast<int>(bm.rows), &x, &y)) return g;
  for (unsigned r = 0; r < bm.rows; ++r)
    std::memcpy(&pixels_[size_t(y + r) * width_ + x], bm.buffer + ptrdiff_t(r) * bm.pitch, bm.width);
  g.x = x;
  g.y = y;
  g.width = static_cast<int>(bm.width);
  g.height = static_cast<int>(bm.rows);
  g.left = slot->bitmap_left;
  g.top = slot->bitmap_top;
  ++revision_;
  return g;
}

// Shelf packing: glyphs fill a row left to right; a glyph that does not fit
// starts a new row below the tallest glyph of the current one.
bool GlyphAtlas::Reserve(int w, int h, int* x, int* y) {
  // A glyph too large even for a full-size atlas is refused, and Glyph keeps it with an advance
  // but no bitmap.
  if (w + kPadding > kMaxSize || h + kPadding > kMaxSize) return false;
  for (;;) {
    if (shelfX_ + w + kPadding > width_) {
      shelfY_ += shelfHeight_;
      shelfX_ = 0;
      shelfHeight_ = 0;
    }
    // Loops until the glyph fits, growing each time; the wrap check runs again because a wider
    // atlas may fit it on the current shelf.
    if (shelfY_ + h + kPadding <= height_ && shelfX_ + w + kPadding <= width_) break;
    if (width_ >= kMaxSize && height_ >= kMaxSize) return false;
    Grow();
  }
  *x = shelfX_;
  *y = shelfY_;
  shelfX_ += w + kPadding;
  // The shelf's height is its tallest glyph plus padding, which is where the next shelf starts.
  shelfHeight_ = std::max(shelfHeight_, h + kPadding);
  return true;
}

// Doubles the height, or the width once the height is at its largest; the
// old bitmap stays at the top left.
void GlyphAtlas::Grow() {
  // Row stride changes when the width does, so rows are copied singly. Growth runs 256×256,
  // 256×512, … 256×4096, then 512×4096.
  const int newWidth = height_ < kMaxSize ? width_ : std::min(width_ * 2, kMaxSize);
  const int newHeight = std::min(height_ * 2, kMaxSize);
  std::vector<uint8_t> grown(size_t(newWidth) * newHeight, 0);
  for (int r = 0; r < height_; ++r)
    std::memcpy(&grown[size_t(r) * newWidth], &pixels_[size_t(r) * width_], size_t(width_));
  pixels_ = std::move(grown);
  width_ = newWidth;
  height_ = newHeight;
  ++revision_;
}

}  // namespace platform::gfx
