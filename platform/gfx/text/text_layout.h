// Text layout in the manner of DrawText: lines broken at line breaks and,
// with DT_WORDBREAK, between words; tabs expanded; lines aligned in their
// rectangle; glyphs turned into quads in back-buffer pixels.
#pragma once

#include <string_view>
#include <vector>

#include "platform/gfx/device/device_types.h"
#include "platform/gfx/device/sprite.h"
#include "platform/gfx/math/d3dx_math.h"
#include "platform/gfx/text/glyph_atlas.h"

inline constexpr DWORD DT_TOP = 0x0;
inline constexpr DWORD DT_LEFT = 0x0;
inline constexpr DWORD DT_CENTER = 0x1;
inline constexpr DWORD DT_RIGHT = 0x2;
inline constexpr DWORD DT_VCENTER = 0x4;
inline constexpr DWORD DT_BOTTOM = 0x8;
inline constexpr DWORD DT_WORDBREAK = 0x10;
inline constexpr DWORD DT_SINGLELINE = 0x20;
inline constexpr DWORD DT_EXPANDTABS = 0x40;
inline constexpr DWORD DT_NOCLIP = 0x100;
inline constexpr DWORD DT_CALCRECT = 0x400;
inline constexpr DWORD DT_NOPREFIX = 0x800;

namespace platform::gfx {

// Lays out `text` in `rect` and appends its glyph quads to `quads` (which may
// be null): back-buffer pixels and atlas texels, one texel to one pixel. Returns the height of the text: lines x line height, or with
// DT_VCENTER / DT_BOTTOM on a single line the distance from the rectangle's
// top to the bottom of the text. With DT_CALCRECT nothing is drawn and the
// rectangle becomes the text's extent: right = left + widest line, bottom =
// top + height. Without DT_NOCLIP quads are cut to the rectangle.
// Line breaks are "\r\n", "\n" and "\r" (ignored with DT_SINGLELINE); tab
// stops are 8 average character widths apart (DT_EXPANDTABS), otherwise a
// tab is as wide as a space. A word wider than the rectangle stays whole on
// its own line. Spaces where a line is broken are not drawn.
int LayoutText(GlyphAtlas& atlas, std::u16string_view text, RECT* rect, DWORD format, D3DCOLOR color,
               std::vector<SpriteQuad>* quads);

}  // namespace platform::gfx
