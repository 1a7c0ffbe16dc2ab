// The ribbon's pictures: gallery shapes, the position grid, command buttons
// and the colour buttons' swatch. Standard commands (cut, save, help...) take
// the desktop theme's icon of the freedesktop name; the product's own commands,
// and standard ones the theme lacks, are drawn in code in one style at any size.
#pragma once

#include <cstdint>
#include <string>

#include <wx/bitmap.h>

namespace studio::shell::ribbon {

wxBitmap MakeShapeIcon(uint32_t shape, int size);
wxBitmap MakePositionIcon(int index, int size);
wxBitmap MakeCommandIcon(uint32_t command, const std::string& label, int size);
// The drawn picture alone, without the theme's icon.
wxBitmap MakeDrawnCommandIcon(uint32_t command, int size);
// False when the command would show only the first letter of its label.
bool HasCommandPicture(uint32_t command);
// The freedesktop icon name a standard command takes from the theme, or null.
const char* CommandThemeIconName(uint32_t command);
// The command's picture over a band of the colour (0xRRGGBB).
wxBitmap MakeColourButtonIcon(uint32_t command, const std::string& label, uint32_t colour, int size);
// Images for the resolution list's groups, 20 pixels wide each: 4:3, widescreen,
// DVD 4:3, DVD widescreen, HD 720, HD 1080, larger.
wxBitmap MakeResolutionStrip(int height);

}  // namespace studio::shell::ribbon
