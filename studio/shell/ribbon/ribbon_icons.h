// The ribbon's pictures, drawn in code: gallery shapes, the position grid,
// command buttons (a glyph or the label's first letter on a tile) and the
// colour buttons' swatch.
#pragma once

#include <cstdint>
#include <string>

#include <wx/bitmap.h>

namespace studio::ribbon {

wxBitmap MakeShapeIcon(uint32_t shape, int size);
wxBitmap MakePositionIcon(int index, int size);
wxBitmap MakeCommandIcon(uint32_t command, const std::string& label, int size);
// The command's picture over a band of the colour (0xRRGGBB).
wxBitmap MakeColourButtonIcon(uint32_t command, const std::string& label, uint32_t colour, int size);
// Images for the resolution list's groups, 20 pixels wide each: 4:3, widescreen,
// DVD 4:3, DVD widescreen, HD 720, HD 1080, larger.
wxBitmap MakeResolutionStrip(int height);

}  // namespace studio::ribbon
