/*
 * Tests the glyph atlas and the text layout built on it. Each test makes an Arial atlas, then
 * either measures text through LayoutText with DT_CALCRECT or lays it out into sprite quads. It
 * checks line breaking, tab stops, alignment, clipping, and the one-to-one mapping of atlas texels
 * to screen pixels. Measure starts its rectangle at left 10, so a measured width is always read as
 * right - 10. The atlas grows and its revision rises as new characters are asked for; it keeps the
 * coverage it already packed.
 */
#include "platform/gfx/text/text_layout.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using platform::gfx::ComPtr;
using platform::gfx::GlyphAtlas;
using platform::gfx::SpriteQuad;

// The height goes into lfHeight unchanged. A failed Create is recorded as a test failure, and the
// returned pointer is then empty.
ComPtr<GlyphAtlas> Atlas(int height = -16) {
  platform::LogFont f;
  f.lfHeight = height;
  f.lfWeight = 400;
  f.SetFaceName(u"Arial");
  ComPtr<GlyphAtlas> a;
  EXPECT_EQ(GlyphAtlas::Create(f, a.ReleaseAndGetAddressOf()), S_OK);
  return a;
}

// The rectangle has zero height and the given width, with its left edge at 10. DT_CALCRECT writes
// the extent back into it, and the null quad list means nothing is drawn. The atlas is asked for
// 'x' before the layout runs.
RECT Measure(GlyphAtlas& a, std::u16string_view text, DWORD format, int width = 1000) {
  RECT r{10, 20, 10 + width, 20};
  a.Glyph(U'x');
  platform::gfx::LayoutText(a, text, &r, format | DT_CALCRECT, 0, nullptr);
  return r;
}

// The rectangle is taken by value, so the layout works on a copy. Every quad carries the colour
// 0xFF112233, which the clipping test checks.
std::vector<SpriteQuad> Draw(GlyphAtlas& a, std::u16string_view text, RECT r, DWORD format) {
  std::vector<SpriteQuad> q;
  platform::gfx::LayoutText(a, text, &r, format, 0xFF112233u, &q);
  return q;
}

TEST(GlyphAtlas, PacksCoverageAndKeepsItWhileGrowing) {
  ComPtr<GlyphAtlas> a = Atlas(-120);
  // Worked through: 2288 / 2048 × 120 ≈ 134.06, which is kept as 134.
  EXPECT_EQ(a->LineHeight(), 134);  // Liberation Sans: win ascent + descent = (1854 + 434) / 2048 em
  // The revision must rise when a glyph not yet in the atlas is packed.
  const uint64_t before = a->Revision();
  const platform::gfx::AtlasGlyph g = a->Glyph(U'A');
  EXPECT_GT(a->Revision(), before);
  ASSERT_GT(g.width, 60);
  // 1409 / 2048 × 120 ≈ 82.56, so the test allows 83 ± 1.
  EXPECT_NEAR(g.top, 83, 1);  // the cap height, 1409 / 2048 em
  // Copies the glyph's rectangle row by row out of the atlas. There is one byte per texel, and
  // each row is Width() bytes apart.
  auto coverage = [&](const platform::gfx::AtlasGlyph& glyph) {
    std::vector<uint8_t> out;
    for (int y = 0; y < glyph.height; ++y)
      for (int x = 0; x < glyph.width; ++x) out.push_back(a->Pixels()[size_t(glyph.y + y) * a->Width() + glyph.x + x]);
    return out;
  };
  const std::vector<uint8_t> first = coverage(g);
  // At least one texel above 200 shows that the glyph was actually rasterised and not left blank.
  EXPECT_GT(*std::max_element(first.begin(), first.end()), 200);
  const int startHeight = a->Height();
  // Adding every printable ASCII character forces the atlas to grow taller.
  for (char32_t c = U'!'; c <= U'~'; ++c) a->Glyph(c);
  EXPECT_GT(a->Height(), startHeight);
  // 'A' is looked up again, since its place may have changed; its coverage must be byte for byte
  // what it was before the growth.
  EXPECT_EQ(coverage(a->Glyph(U'A')), first);
  const platform::gfx::AtlasGlyph space = a->Glyph(U' ');
  EXPECT_EQ(space.width, 0);
  EXPECT_GT(space.advance, 0);

  // Each of these heights is refused with E_INVALIDARG. The output is preset to a non-null value
  // so the test can show that Create writes nullptr on failure.
  for (int32_t height : {INT32_MIN, 1025, INT32_MAX}) {
    platform::LogFont f;
    f.lfHeight = height;
    GlyphAtlas* bad = reinterpret_cast<GlyphAtlas*>(8);
    EXPECT_EQ(GlyphAtlas::Create(f, &bad), E_INVALIDARG) << height;
    EXPECT_EQ(bad, nullptr);
  }
}

TEST(TextLayout, WordBreaksAtTheRectangleEdge) {
  ComPtr<GlyphAtlas> a = Atlas();
  const int h = a->LineHeight();
  // "two" is the width of two words and the blank between them, so the cases below can sit one
  // pixel either side of fitting two words on a line.
  const int two = Measure(*a, u"aaa aaa", DT_SINGLELINE).right - 10;
  struct Case {
    std::u16string_view text;
    int width;
    DWORD format;
    int lines;
  } cases[] = {
      {u"aaa aaa aaa", two + 1, DT_WORDBREAK, 2},
      {u"aaa aaa aaa", two - 1, DT_WORDBREAK, 3},
      {u"aaa aaa aaa", 5, 0, 1},                    // no word break: one line
      {u"aaaaaaaaaaaa", 5, DT_WORDBREAK, 1},       // a long word stays whole
      {u"a\nb\r\nc\rd", 1000, 0, 4},
      {u"a\nb\r\nc", 1000, DT_SINGLELINE, 1},
      {u"", 1000, DT_WORDBREAK, 0},
  };
  // Every line is LineHeight() tall. "\n", "\r\n" and a lone "\r" each end a line, which gives 4
  // lines; DT_SINGLELINE ignores them; empty text has zero height.
  for (const Case& c : cases) {
    const RECT r = Measure(*a, c.text, c.format, c.width);
    EXPECT_EQ(r.bottom - r.top, c.lines * h) << c.width;
  }
  // The measured width is the widest line, without the blank at the break.
  EXPECT_EQ(Measure(*a, u"aaa aaa aaa", DT_WORDBREAK, two + 1).right - 10, two);
  // A single word wider than the rectangle is not split, so the measured width goes past the 5
  // pixels given.
  EXPECT_GT(Measure(*a, u"aaaaaaaaaaaa", DT_WORDBREAK, 5).right - 10, 5);
}

TEST(TextLayout, TabsExpandToStops) {
  ComPtr<GlyphAtlas> a = Atlas();
  const int b = a->Glyph(U'b').advance, x = a->Glyph(U'x').advance, space = a->Glyph(U' ').advance;
  // Tab stops fall every 8 average character widths from the line start. The "x" before a tab
  // therefore adds nothing: "x\tb" measures stop + b.
  const int stop = 8 * a->AverageCharWidth();
  EXPECT_EQ(Measure(*a, u"x\tb", DT_EXPANDTABS).right - 10, stop + b);
  EXPECT_EQ(Measure(*a, u"x\t\tb", DT_EXPANDTABS).right - 10, 2 * stop + b);
  // Without DT_EXPANDTABS the expected width counts the tab as wide as a space.
  EXPECT_EQ(Measure(*a, u"x\tb", 0).right - 10, x + space + b);
}

TEST(TextLayout, AlignsLinesInTheRectangle) {
  ComPtr<GlyphAtlas> a = Atlas();
  const RECT box{100, 50, 300, 150};
  const int w = Measure(*a, u"Hi", DT_SINGLELINE).right - 10;
  const float left = Draw(*a, u"Hi", box, DT_LEFT)[0].dstLeft;
  // The box is 200 wide. Centring offsets by (200 - w) / 2 in integers; for example, w = 15 gives
  // 92.
  EXPECT_EQ(Draw(*a, u"Hi", box, DT_CENTER)[0].dstLeft - left, (200 - w) / 2);
  EXPECT_EQ(Draw(*a, u"Hi", box, DT_RIGHT)[0].dstLeft - left, 200 - w);
  // Vertical placement applies to single lines.
  const float top = Draw(*a, u"Hi", box, DT_SINGLELINE)[0].dstTop;
  // The box is 100 high, so DT_BOTTOM moves a single line down by 100 - LineHeight() from the top.
  EXPECT_EQ(Draw(*a, u"Hi", box, DT_SINGLELINE | DT_BOTTOM)[0].dstTop - top, 100 - a->LineHeight());
}

TEST(TextLayout, QuadsMapTexelsOneToOneAndStayInTheRectangle) {
  ComPtr<GlyphAtlas> a = Atlas();
  // At 40 by 10 pixels the text overflows the box both across and down.
  const RECT box{0, 0, 40, 10};  // narrower and lower than the text
  const std::u16string text = u"Hello, World\nsecond line";
  const std::vector<SpriteQuad> clipped = Draw(*a, text, box, DT_WORDBREAK);
  ASSERT_FALSE(clipped.empty());
  for (const SpriteQuad& q : clipped) {
    EXPECT_GE(q.dstLeft, box.left);
    EXPECT_GE(q.dstTop, box.top);
    EXPECT_LE(q.dstRight, box.right);
    EXPECT_LE(q.dstBottom, box.bottom);
    // The source and destination spans are equal, so glyphs are neither scaled nor stretched, and
    // the source never reaches past the atlas.
    EXPECT_EQ(q.srcRight - q.srcLeft, q.dstRight - q.dstLeft);
    EXPECT_EQ(q.srcBottom - q.srcTop, q.dstBottom - q.dstTop);
    EXPECT_LE(q.srcRight, a->Width());
    EXPECT_LE(q.srcBottom, a->Height());
    EXPECT_EQ(q.colour, 0xFF112233u);
  }
  // DT_NOCLIP keeps the quads that clipping dropped, and some of them reach below the box.
  const std::vector<SpriteQuad> all = Draw(*a, text, box, DT_WORDBREAK | DT_NOCLIP);
  EXPECT_GT(all.size(), clipped.size());
  EXPECT_TRUE(std::any_of(all.begin(), all.end(), [&](const SpriteQuad& q) { return q.dstBottom > box.bottom; }));
  // Measuring draws nothing.
  std::vector<SpriteQuad> none;
  RECT r = box;
  // LayoutText returns the height. Here the text has two lines, split at the "\n", and no quads
  // are written while measuring.
  EXPECT_EQ(platform::gfx::LayoutText(*a, text, &r, DT_CALCRECT, 0, &none), 2 * a->LineHeight());
  EXPECT_TRUE(none.empty());
  // Rectangles reaching to the ends of the int range, as measuring passes them.
  for (DWORD format : {DWORD{DT_CALCRECT | DT_WORDBREAK}, DWORD{DT_SINGLELINE | DT_VCENTER | DT_CENTER}}) {
    // A right or bottom edge at INT32_MAX must still give a positive height, both when measuring
    // with word breaks and when centring.
    RECT huge{-100, -100, INT32_MAX, INT32_MAX};
    EXPECT_GT(platform::gfx::LayoutText(*a, text, &huge, format, 0, &none), 0);
  }
}

}  // namespace
