// Font faces by name: the installed font file that stands in for a face name
// (Windows face names resolve to metric-compatible faces through fontconfig),
// the symbol faces whose characters live at U+F000 + c, and FreeType faces
// opened once and kept.
#pragma once

#include <string>
#include <string_view>

#include <ft2build.h>
#include FT_FREETYPE_H

#include "platform/core/hresult.h"

namespace platform::gfx {

struct FontFile {
  std::string path;
  int index = 0;
  bool syntheticBold = false;    // bold was asked for and the file is not bold
  bool syntheticItalic = false;  // italic was asked for and the file is upright
};

// The file fontconfig offers for `face` at `weight` (100..900, 0 = 400) and
// slant. A name no installed font has falls back to fontconfig's default
// face, as the Windows font mapper falls back to a default face; only a
// system without any usable font fails (E_FAIL).
HRESULT FindFontFile(std::u16string_view face, int weight, bool italic, FontFile* out);

// The FreeType face of a file, opened on first use and kept for the life of
// the process; null when the file cannot be read. Faces are shared by every
// user on the render thread, so each sets its size before loading glyphs.
FT_Face OpenFontFace(const FontFile& file);

// True for the faces whose characters are drawn through the symbol table.
bool IsSymbolFace(std::u16string_view face);

// Where a character of a symbol face is drawn from: a Unicode code point and
// the family of an installed font that has it.
struct SymbolGlyph {
  char32_t codePoint = 0;
  const char16_t* family = nullptr;
};

// `ch` is U+F000 + c or the byte c itself. D3DXERR_INVALIDDATA for a
// character the table does not map (or a face that is not a symbol face).
HRESULT MapSymbolCharacter(std::u16string_view face, char32_t ch, SymbolGlyph* out);

}  // namespace platform::gfx
