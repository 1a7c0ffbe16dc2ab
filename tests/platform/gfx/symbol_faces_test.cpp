// The symbol-face table: which characters draw, from which installed font,
// and which stay a defined failure.
#include <gtest/gtest.h>

#include <string>

#include "platform/core/text.h"
#include "platform/gfx/text/font_faces.h"
#include "platform/gfx/text/text3d.h"

namespace {

using platform::gfx::ComPtr;

constexpr std::u16string_view kFaces[] = {u"Webdings", u"Wingdings", u"Wingdings 2", u"Wingdings 3", u"Symbol"};

TEST(SymbolFaces, CoveragePerFace) {
  // Characters 0x20..0xFF with a counterpart; the rest are 0x7F, the empty
  // places at the end of a face and the logos nothing in Unicode stands for.
  struct Case {
    std::u16string_view face;
    int mapped;
  } cases[] = {
      {u"Webdings", 223}, {u"Wingdings", 222}, {u"Wingdings 2", 217}, {u"Wingdings 3", 208}, {u"Symbol", 189},
  };
  for (const Case& c : cases) {
    int mapped = 0;
    platform::gfx::SymbolGlyph g;
    for (char32_t ch = 0x20; ch <= 0xFF; ++ch) mapped += SUCCEEDED(platform::gfx::MapSymbolCharacter(c.face, ch, &g));
    EXPECT_EQ(mapped, c.mapped) << platform::Utf16ToUtf8(c.face);
  }
}

TEST(SymbolFaces, CharactersMapToTheirUnicodeCounterparts) {
  struct Case {
    std::u16string_view face;
    char32_t ch;
    char32_t codePoint;
    std::u16string_view family;
  } cases[] = {
      {u"Webdings", 0xF021, 0x1F577, u"Symbola"},     // spider, first of the face
      {u"Webdings", 0xF0FF, 0x1F54A, u"Symbola"},     // dove, last of the face
      {u"webdings", 0x61, 0x2714, u"Symbola"},        // the byte alone, any case of the name
      {u"Wingdings", 0xF025, 0x1F56D, u"Symbola"},    // bell
      {u"Wingdings", 0xF081, 0x2780, u"Symbola"},     // circled digit one
      {u"Wingdings", 0xF0FE, 0x1F5F9, u"Symbola"},    // ballot box with bold check
      {u"Wingdings 2", 0xF050, 0x1F5F8, u"Symbola"},  // light check mark
      {u"Wingdings 2", 0xF0F9, 0x2042, u"Symbola"},   // asterism, last of the face
      {u"Wingdings 3", 0xF070, 0x25B2, u"Symbola"},   // black up-pointing triangle
      {u"Wingdings 3", 0xF0F0, 0x1F897, u"Symbola"},  // last of the face
      {u"Symbol", 0xF061, 0x03B1, u"DejaVu Sans"},    // alpha
      {u"Symbol", 0xF0E6, 0x239B, u"DejaVu Sans"},    // left parenthesis upper hook
      {u"Symbol", 0xF0BD, 0x23D0, u"Symbola"},        // a piece DejaVu Sans lacks
      {u"Symbol", 0x20, U' ', u"DejaVu Sans"},
  };
  for (const Case& c : cases) {
    platform::gfx::SymbolGlyph g;
    ASSERT_EQ(platform::gfx::MapSymbolCharacter(c.face, c.ch, &g), S_OK) << std::hex << static_cast<uint32_t>(c.ch);
    EXPECT_EQ(g.codePoint, c.codePoint) << std::hex << static_cast<uint32_t>(c.ch);
    EXPECT_EQ(std::u16string_view(g.family), c.family);
  }
}

TEST(SymbolFaces, CharactersWithoutCounterpartAreADefinedFailure) {
  struct Case {
    std::u16string_view face;
    char32_t ch;
  } cases[] = {
      {u"Webdings", 0xF07F},    {u"Wingdings", 0xF0FF},  // the system's logo
      {u"Wingdings 2", 0xF0FA}, {u"Wingdings 3", 0xF0F1}, {u"Symbol", 0xF0F0}, {u"Symbol", 0xF080},
      {u"Wingdings", 0x1F},     {u"Wingdings", 0xF100},   {u"Wingdings", 0x1F577}, {u"Arial", 0xF041},
  };
  for (const Case& c : cases) {
    platform::gfx::SymbolGlyph g{0x41, u"x"};
    EXPECT_EQ(platform::gfx::MapSymbolCharacter(c.face, c.ch, &g), D3DXERR_INVALIDDATA) << std::hex << static_cast<uint32_t>(c.ch);
    EXPECT_EQ(g.codePoint, char32_t{0x41});
  }
  EXPECT_EQ(platform::gfx::MapSymbolCharacter(u"Wingdings", 0xF041, nullptr), E_POINTER);
}

TEST(SymbolFaces, EveryMappedCharacterIsInTheNamedInstalledFont) {
  for (std::u16string_view face : kFaces)
    for (char32_t ch = 0x20; ch <= 0xFF; ++ch) {
      platform::gfx::SymbolGlyph g;
      if (FAILED(platform::gfx::MapSymbolCharacter(face, ch, &g))) continue;
      platform::gfx::FontFile file;
      ASSERT_EQ(platform::gfx::FindFontFile(g.family, 400, false, &file), S_OK);
      FT_Face ft = platform::gfx::OpenFontFace(file);
      ASSERT_TRUE(ft);
      // The file is the family itself, not fontconfig's fallback for a missing one.
      ASSERT_EQ(std::string(ft->family_name), platform::Utf16ToUtf8(g.family)) << file.path;
      EXPECT_NE(FT_Get_Char_Index(ft, g.codePoint), 0u)
          << platform::Utf16ToUtf8(face) << " 0x" << std::hex << static_cast<uint32_t>(ch) << ": U+"
          << static_cast<uint32_t>(g.codePoint) << " not in " << file.path;
    }
}

TEST(SymbolFaces, PictographsBeyondTheBasicPlaneBuildMeshes) {
  platform::LogFont font;
  font.lfHeight = -13;
  font.lfWeight = 400;
  font.SetFaceName(u"Webdings");
  ComPtr<ID3DXMesh> mesh;
  ASSERT_EQ(D3DXCreateTextW(nullptr, font, u"\uF021\uF0FF", 0.5f / 846, 0.5f, mesh.ReleaseAndGetAddressOf()), S_OK);
  EXPECT_GT(mesh->GetNumFaces(), 20u);
  EXPECT_EQ(D3DXCreateTextW(nullptr, font, u"\uF021\uF07F", 0.5f / 846, 0.5f, mesh.ReleaseAndGetAddressOf()),
            D3DXERR_INVALIDDATA);
}

}  // namespace
