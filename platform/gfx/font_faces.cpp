/*
 * Finds a font file for a family name, weight and slant through fontconfig, then opens it with
 * FreeType to learn whether the file itself is bold or italic, so callers know which style they
 * must synthesize. Both libraries are set up once and every call into them runs under one shared
 * mutex. FreeType faces are cached per file path and face index for the life of the process, so
 * every caller gets the same FT_Face. The second half maps characters of the named symbol faces,
 * written as U+F000 + c or as c, to a Unicode code point plus the family to draw it with. It
 * checks the run table first, then the single-entry table, then the space.
 */
#include "platform/gfx/font_faces.h"

#include <fontconfig/fontconfig.h>

#include <map>
#include <memory>
#include <mutex>
#include <utility>

#include FT_TRUETYPE_TABLES_H

#include "platform/core/text.h"
#include "platform/gfx/device_types.h"

namespace gfx {

namespace {

// A function-local static, so the mutex exists before its first use from either MatchFontFile or
// OpenFontFace.
std::mutex& FontMutex() {
  static std::mutex m;
  return m;
}

// Fills out only on success, with the path and the face index within that file. It returns E_FAIL
// when fontconfig finds no match or the match names no file.
HRESULT MatchFontFile(std::u16string_view face, int weight, bool italic, FontFile* out) {
  std::lock_guard lock(FontMutex());
  // Runs once, on the first call, while the lock is held.
  static FcConfig* config = [] {
    FcInit();
    return FcConfigGetCurrent();
  }();
  // A weight of 0 or less means 400, and anything above 1000 becomes 1000: 700 stays 700, 1200
  // gives 1000. The result is on the OpenType scale and is converted to fontconfig's.
  const int wanted = weight <= 0 ? 400 : std::min(weight, 1000);
  FcPattern* pattern = FcPatternCreate();
  const std::string family = platform::Utf16ToUtf8(face);
  // With an empty name no family is set, and fontconfig's substitutions choose the default family.
  if (!family.empty()) FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
  FcPatternAddInteger(pattern, FC_WEIGHT, FcWeightFromOpenType(wanted));
  FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
  FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
  // Configuration substitutions, then defaults, must both run before FcFontMatch.
  FcConfigSubstitute(config, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  FcPattern* match = FcFontMatch(config, pattern, &result);
  // The match is a separate pattern, so the query can go now. The match itself is destroyed only
  // after its file name has been copied into out->path.
  FcPatternDestroy(pattern);
  if (!match) return E_FAIL;
  FcChar8* file = nullptr;
  int index = 0;
  HRESULT hr = E_FAIL;
  if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && file) {
    // When the match has no FC_INDEX, index stays 0, the first face in the file.
    FcPatternGetInteger(match, FC_INDEX, 0, &index);
    out->path = reinterpret_cast<const char*>(file);
    out->index = index;
    hr = S_OK;
  }
  FcPatternDestroy(match);
  return hr;
}

}  // namespace

HRESULT FindFontFile(std::u16string_view face, int weight, bool italic, FontFile* out) {
  // Everything after this relies on out being non-null.
  if (!out) return E_POINTER;
  const HRESULT hr = MatchFontFile(face, weight, italic, out);
  if (FAILED(hr)) return hr;
  // The style the file really has, from the file itself: fontconfig reports
  // the requested weight and slant for faces that do not state theirs.
  FT_Face ft = OpenFontFace(*out);
  // out already holds the path here, but the call reports E_FAIL.
  if (!ft) return E_FAIL;
  const TT_OS2* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(ft, FT_SFNT_OS2));
  // Uses the OS/2 weight class when the file has that table, where 600 or more counts as bold.
  // Otherwise it falls back on FreeType's bold style flag.
  const bool isBold = os2 ? os2->usWeightClass >= 600 : (ft->style_flags & FT_STYLE_FLAG_BOLD) != 0;
  const bool isItalic = (ft->style_flags & FT_STYLE_FLAG_ITALIC) != 0;
  // For example, a request for weight 700 that gets a file with weight class 400 sets
  // syntheticBold. A weight of 0 counts as 400, so it never asks for bold.
  out->syntheticBold = (weight <= 0 ? 400 : weight) >= 600 && !isBold;
  out->syntheticItalic = italic && !isItalic;
  return S_OK;
}

// Returns the cached face for the path and index, or nullptr. A failed open is cached as nullptr
// too, so the same file is not tried again. Faces are never closed.
FT_Face OpenFontFace(const FontFile& file) {
  std::lock_guard lock(FontMutex());
  // If FreeType fails to start, library stays null and every call returns nullptr.
  static FT_Library library = [] {
    FT_Library lib = nullptr;
    return FT_Init_FreeType(&lib) == 0 ? lib : nullptr;
  }();
  static std::map<std::pair<std::string, int>, FT_Face> faces;  // kept until exit
  if (!library) return nullptr;
  // Inserts a nullptr placeholder only for a new key. fresh then says whether this call must open
  // the file.
  auto [it, fresh] = faces.try_emplace({file.path, file.index}, nullptr);
  if (fresh && FT_New_Face(library, file.path.c_str(), file.index, &it->second) != 0) it->second = nullptr;
  return it->second;
}

// ---- Symbol faces ----------------------------------------------------------
//
// The symbol faces place their pictures at U+F000 + c. No installed font has
// characters there, so each (face, c) maps to the Unicode character that
// shows the same picture, drawn from a font that has it: pictographs from
// Symbola, the Greek letters and mathematical signs of "Symbol" from DejaVu
// Sans. Characters without a counterpart here are not drawn (the build of
// that glyph fails) rather than shown as the wrong picture.

namespace {

// face is compared without case against the caller's face name. family is the family that draws
// the mapped character.
struct SymbolFaceInfo {
  const char16_t* face;
  const char16_t* family;
};

// The position of each face here is the index stored in kWebdings through kSymbol, so the two must
// change together.
constexpr SymbolFaceInfo kSymbolFaces[] = {
    {u"Webdings", u"Symbola"},    {u"Wingdings", u"Symbola"}, {u"Wingdings 2", u"Symbola"},
    {u"Wingdings 3", u"Symbola"}, {u"Symbol", u"DejaVu Sans"},
};

struct SymbolEntry {
  // Stored as a uint8_t, so every index must fit in one byte.
  uint8_t face;  // index into kSymbolFaces
  uint8_t c;
  char32_t codePoint;
};

// Each constant must equal the position of its face in kSymbolFaces.
constexpr uint8_t kWebdings = 0, kWingdings = 1, kWingdings2 = 2, kWingdings3 = 3, kSymbol = 4;

// Runs of consecutive characters mapping to consecutive code points.
struct SymbolRun {
  // first and last are inclusive. Character c maps to codePoint + (c - first).
  uint8_t face, first, last;
  char32_t codePoint;
};

// Runs are searched before kSymbolTable, so a character covered by a run never reaches the table.
constexpr SymbolRun kSymbolRuns[] = {
    {kSymbol, 0x30, 0x39, U'0'},       {kWingdings, 0x5E, 0x69, 0x2648},  // zodiac
    {kWingdings, 0x81, 0x8A, 0x2460},  {kWingdings, 0x8C, 0x95, 0x2776},  // circled numbers
};

// Searched linearly, and the first entry matching both face and character wins. Characters with no
// entry are unmapped, except the space.
constexpr SymbolEntry kSymbolTable[] = {
    // Webdings
    {kWebdings, 0x33, 0x25C0}, {kWebdings, 0x34, 0x25B6}, {kWebdings, 0x35, 0x25B2}, {kWebdings, 0x36, 0x25BC},
    {kWebdings, 0x61, 0x2714}, {kWebdings, 0x72, 0x2716},
    // Wingdings
    {kWingdings, 0x21, 0x1F589}, {kWingdings, 0x22, 0x2702}, {kWingdings, 0x23, 0x2701},
    {kWingdings, 0x24, 0x1F453}, {kWingdings, 0x25, 0x1F56D}, {kWingdings, 0x26, 0x1F56E},
    {kWingdings, 0x27, 0x1F56F}, {kWingdings, 0x28, 0x1F57F}, {kWingdings, 0x29, 0x2706},
    {kWingdings, 0x2A, 0x1F582}, {kWingdings, 0x2B, 0x1F583}, {kWingdings, 0x2C, 0x1F4EA},
    {kWingdings, 0x2D, 0x1F4EB}, {kWingdings, 0x2E, 0x1F4EC}, {kWingdings, 0x2F, 0x1F4ED},
    {kWingdings, 0x30, 0x1F4C1}, {kWingdings, 0x31, 0x1F4C2}, {kWingdings, 0x32, 0x1F4C4},
    {kWingdings, 0x33, 0x1F5CF}, {kWingdings, 0x34, 0x1F5D0}, {kWingdings, 0x35, 0x1F5C4},
    {kWingdings, 0x36, 0x231B},  {kWingdings, 0x37, 0x1F5AE}, {kWingdings, 0x38, 0x1F5B0},
    {kWingdings, 0x39, 0x1F5B2}, {kWingdings, 0x3A, 0x1F5B3}, {kWingdings, 0x3B, 0x1F5B4},
    {kWingdings, 0x3C, 0x1F5AB}, {kWingdings, 0x3D, 0x1F5AC}, {kWingdings, 0x3E, 0x2707},
    {kWingdings, 0x3F, 0x270D},  {kWingdings, 0x40, 0x1F58E}, {kWingdings, 0x41, 0x270C},
    {kWingdings, 0x42, 0x1F44C}, {kWingdings, 0x43, 0x1F44D}, {kWingdings, 0x44, 0x1F44E},
    {kWingdings, 0x45, 0x261C},  {kWingdings, 0x46, 0x261E},  {kWingdings, 0x47, 0x261D},
    {kWingdings, 0x48, 0x261F},  {kWingdings, 0x49, 0x1F590}, {kWingdings, 0x4A, 0x263A},
    {kWingdings, 0x4B, 0x1F610}, {kWingdings, 0x4C, 0x2639},  {kWingdings, 0x4D, 0x1F4A3},
    {kWingdings, 0x4E, 0x2620},  {kWingdings, 0x4F, 0x1F3F3}, {kWingdings, 0x50, 0x1F3F1},
    {kWingdings, 0x51, 0x2708},  {kWingdings, 0x52, 0x263C},  {kWingdings, 0x53, 0x1F4A7},
    {kWingdings, 0x54, 0x2744},  {kWingdings, 0x55, 0x1F546}, {kWingdings, 0x56, 0x271E},
    {kWingdings, 0x57, 0x1F548}, {kWingdings, 0x58, 0x2720},  {kWingdings, 0x59, 0x2721},
    {kWingdings, 0x5A, 0x262A},  {kWingdings, 0x5B, 0x262F},
    {kWingdings, 0x5D, 0x2638},  {kWingdings, 0x6A, 0x1F670}, {kWingdings, 0x6B, 0x1F675},
    {kWingdings, 0x6C, 0x25CF},  {kWingdings, 0x6D, 0x1F53E}, {kWingdings, 0x6E, 0x25A0},
    {kWingdings, 0x6F, 0x25A1},  {kWingdings, 0x70, 0x1F790}, {kWingdings, 0x71, 0x2751},
    {kWingdings, 0x72, 0x2752},  {kWingdings, 0x73, 0x2B27},  {kWingdings, 0x74, 0x29EB},
    {kWingdings, 0x75, 0x25C6},  {kWingdings, 0x76, 0x2756},  {kWingdings, 0x77, 0x2B25},
    {kWingdings, 0x78, 0x2327},  {kWingdings, 0x79, 0x2BB9},  {kWingdings, 0x7A, 0x2318},
    {kWingdings, 0x7B, 0x1F3F5}, {kWingdings, 0x7C, 0x1F3F6}, {kWingdings, 0x7D, 0x1F676},
    {kWingdings, 0x7E, 0x1F677}, {kWingdings, 0x80, 0x24EA},  {kWingdings, 0x8B, 0x24FF},
    {kWingdings, 0xA1, 0x25CB},  {kWingdings, 0xA8, 0x25FB},  {kWingdings, 0xAB, 0x2605},
    {kWingdings, 0xFB, 0x1F5F4}, {kWingdings, 0xFC, 0x1F5F8}, {kWingdings, 0xFD, 0x1F5F5},
    {kWingdings, 0xFE, 0x1F5F9},
    // Wingdings 2 and 3: ticks, crosses and triangles
    {kWingdings2, 0x4F, 0x2717}, {kWingdings2, 0x50, 0x2713}, {kWingdings2, 0x51, 0x2612},
    {kWingdings2, 0x52, 0x2611}, {kWingdings3, 0x70, 0x25B2}, {kWingdings3, 0x71, 0x25BC},
    {kWingdings3, 0x74, 0x25C0}, {kWingdings3, 0x75, 0x25B6},
    // Symbol: ASCII punctuation where it differs, Greek letters, mathematical signs
    {kSymbol, 0x21, U'!'}, {kSymbol, 0x22, 0x2200}, {kSymbol, 0x23, U'#'}, {kSymbol, 0x24, 0x2203},
    {kSymbol, 0x25, U'%'}, {kSymbol, 0x26, U'&'}, {kSymbol, 0x27, 0x220B}, {kSymbol, 0x28, U'('},
    {kSymbol, 0x29, U')'}, {kSymbol, 0x2A, 0x2217}, {kSymbol, 0x2B, U'+'}, {kSymbol, 0x2C, U','},
    {kSymbol, 0x2D, 0x2212}, {kSymbol, 0x2E, U'.'}, {kSymbol, 0x2F, U'/'}, {kSymbol, 0x3A, U':'},
    {kSymbol, 0x3B, U';'}, {kSymbol, 0x3C, U'<'}, {kSymbol, 0x3D, U'='}, {kSymbol, 0x3E, U'>'},
    {kSymbol, 0x3F, U'?'}, {kSymbol, 0x40, 0x2245}, {kSymbol, 0x41, 0x0391}, {kSymbol, 0x42, 0x0392},
    {kSymbol, 0x43, 0x03A7}, {kSymbol, 0x44, 0x0394}, {kSymbol, 0x45, 0x0395}, {kSymbol, 0x46, 0x03A6},
    {kSymbol, 0x47, 0x0393}, {kSymbol, 0x48, 0x0397}, {kSymbol, 0x49, 0x0399}, {kSymbol, 0x4A, 0x03D1},
    {kSymbol, 0x4B, 0x039A}, {kSymbol, 0x4C, 0x039B}, {kSymbol, 0x4D, 0x039C}, {kSymbol, 0x4E, 0x039D},
    {kSymbol, 0x4F, 0x039F}, {kSymbol, 0x50, 0x03A0}, {kSymbol, 0x51, 0x0398}, {kSymbol, 0x52, 0x03A1},
    {kSymbol, 0x53, 0x03A3}, {kSymbol, 0x54, 0x03A4}, {kSymbol, 0x55, 0x03A5}, {kSymbol, 0x56, 0x03C2},
    {kSymbol, 0x57, 0x03A9}, {kSymbol, 0x58, 0x039E}, {kSymbol, 0x59, 0x03A8}, {kSymbol, 0x5A, 0x0396},
    {kSymbol, 0x5B, U'['}, {kSymbol, 0x5C, 0x2234}, {kSymbol, 0x5D, U']'}, {kSymbol, 0x5E, 0x22A5},
    {kSymbol, 0x5F, U'_'}, {kSymbol, 0x60, 0x203E}, {kSymbol, 0x61, 0x03B1}, {kSymbol, 0x62, 0x03B2},
    {kSymbol, 0x63, 0x03C7}, {kSymbol, 0x64, 0x03B4}, {kSymbol, 0x65, 0x03B5}, {kSymbol, 0x66, 0x03C6},
    {kSymbol, 0x67, 0x03B3}, {kSymbol, 0x68, 0x03B7}, {kSymbol, 0x69, 0x03B9}, {kSymbol, 0x6A, 0x03D5},
    {kSymbol, 0x6B, 0x03BA}, {kSymbol, 0x6C, 0x03BB}, {kSymbol, 0x6D, 0x03BC}, {kSymbol, 0x6E, 0x03BD},
    {kSymbol, 0x6F, 0x03BF}, {kSymbol, 0x70, 0x03C0}, {kSymbol, 0x71, 0x03B8}, {kSymbol, 0x72, 0x03C1},
    {kSymbol, 0x73, 0x03C3}, {kSymbol, 0x74, 0x03C4}, {kSymbol, 0x75, 0x03C5}, {kSymbol, 0x76, 0x03D6},
    {kSymbol, 0x77, 0x03C9}, {kSymbol, 0x78, 0x03BE}, {kSymbol, 0x79, 0x03C8}, {kSymbol, 0x7A, 0x03B6},
    {kSymbol, 0x7B, U'{'}, {kSymbol, 0x7C, U'|'}, {kSymbol, 0x7D, U'}'}, {kSymbol, 0x7E, 0x223C},
    {kSymbol, 0xA0, 0x20AC}, {kSymbol, 0xA1, 0x03D2}, {kSymbol, 0xA2, 0x2032}, {kSymbol, 0xA3, 0x2264},
    {kSymbol, 0xA4, 0x2044}, {kSymbol, 0xA5, 0x221E}, {kSymbol, 0xA6, 0x0192}, {kSymbol, 0xA7, 0x2663},
    {kSymbol, 0xA8, 0x2666}, {kSymbol, 0xA9, 0x2665}, {kSymbol, 0xAA, 0x2660}, {kSymbol, 0xAB, 0x2194},
    {kSymbol, 0xAC, 0x2190}, {kSymbol, 0xAD, 0x2191}, {kSymbol, 0xAE, 0x2192}, {kSymbol, 0xAF, 0x2193},
    {kSymbol, 0xB0, 0x00B0}, {kSymbol, 0xB1, 0x00B1}, {kSymbol, 0xB2, 0x2033}, {kSymbol, 0xB3, 0x2265},
    {kSymbol, 0xB4, 0x00D7}, {kSymbol, 0xB5, 0x221D}, {kSymbol, 0xB6, 0x2202}, {kSymbol, 0xB7, 0x2022},
    {kSymbol, 0xB8, 0x00F7}, {kSymbol, 0xB9, 0x2260}, {kSymbol, 0xBA, 0x2261}, {kSymbol, 0xBB, 0x2248},
    {kSymbol, 0xBC, 0x2026}, {kSymbol, 0xBF, 0x21B5}, {kSymbol, 0xC0, 0x2135}, {kSymbol, 0xC1, 0x2111},
    {kSymbol, 0xC2, 0x211C}, {kSymbol, 0xC3, 0x2118}, {kSymbol, 0xC4, 0x2297}, {kSymbol, 0xC5, 0x2295},
    {kSymbol, 0xC6, 0x2205}, {kSymbol, 0xC7, 0x2229}, {kSymbol, 0xC8, 0x222A}, {kSymbol, 0xC9, 0x2283},
    {kSymbol, 0xCA, 0x2287}, {kSymbol, 0xCB, 0x2284}, {kSymbol, 0xCC, 0x2282}, {kSymbol, 0xCD, 0x2286},
    {kSymbol, 0xCE, 0x2208}, {kSymbol, 0xCF, 0x2209}, {kSymbol, 0xD0, 0x2220}, {kSymbol, 0xD1, 0x2207},
    {kSymbol, 0xD2, 0x00AE}, {kSymbol, 0xD3, 0x00A9}, {kSymbol, 0xD4, 0x2122}, {kSymbol, 0xD5, 0x220F},
    {kSymbol, 0xD6, 0x221A}, {kSymbol, 0xD7, 0x22C5}, {kSymbol, 0xD8, 0x00AC}, {kSymbol, 0xD9, 0x2227},
    {kSymbol, 0xDA, 0x2228}, {kSymbol, 0xDB, 0x21D4}, {kSymbol, 0xDC, 0x21D0}, {kSymbol, 0xDD, 0x21D1},
    {kSymbol, 0xDE, 0x21D2}, {kSymbol, 0xDF, 0x21D3}, {kSymbol, 0xE0, 0x25CA}, {kSymbol, 0xE1, 0x27E8},
    {kSymbol, 0xE5, 0x2211}, {kSymbol, 0xF1, 0x27E9}, {kSymbol, 0xF2, 0x222B},
};

// A linear search that returns the position in kSymbolFaces, or -1 when the name is not a symbol
// face.
int SymbolFaceIndex(std::u16string_view face) {
  for (int i = 0; i < static_cast<int>(std::size(kSymbolFaces)); ++i)
    if (platform::AsciiEqualsNoCase(face, kSymbolFaces[i].face)) return i;
  return -1;
}

}  // namespace

// True for exactly the names that MapSymbolCharacter accepts.
bool IsSymbolFace(std::u16string_view face) { return SymbolFaceIndex(face) >= 0; }

HRESULT MapSymbolCharacter(std::u16string_view face, char32_t ch, SymbolGlyph* out) {
  if (!out) return E_POINTER;
  const int f = SymbolFaceIndex(face);
  // Both forms reduce to c: 0xF041 becomes 0x41, while 0x41 stays as it is. Any value above 0xFF
  // after this, such as 0xF100 or 0x2000, is rejected below.
  if (ch >= 0xF000 && ch <= 0xF0FF) ch -= 0xF000;
  // An unknown face and an out-of-range character give the same error.
  if (f < 0 || ch > 0xFF) return D3DXERR_INVALIDDATA;
  const uint8_t c = static_cast<uint8_t>(ch);
  for (const SymbolRun& r : kSymbolRuns)
    if (r.face == f && c >= r.first && c <= r.last) {
      *out = {r.codePoint + (c - r.first), kSymbolFaces[f].family};
      return S_OK;
    }
  for (const SymbolEntry& e : kSymbolTable)
    if (e.face == f && e.c == c) {
      *out = {e.codePoint, kSymbolFaces[f].family};
      return S_OK;
    }
  // Checked only after both tables, so a table entry for 0x20 would take precedence.
  if (c == 0x20) {  // the space is a space in every symbol face
    *out = {U' ', kSymbolFaces[f].family};
    return S_OK;
  }
  // An unmapped character is an error, so the caller draws nothing rather than a wrong glyph.
  return D3DXERR_INVALIDDATA;
}

}  // namespace gfx
