// 2D text on the 64x48 framebuffer: glyph pixels appear inside the text's
// rectangle and nowhere else, also when the rectangle cuts the text.
#include "gl_fixture.h"
#include "platform/gfx/text/font_draw.h"
#include "platform/gfx/text/text_layout.h"

namespace platform::gfx::test {
namespace {

class FontPixels : public GlFixture {
 protected:
  void SetUp() override {
    GlFixture::SetUp();
    // Stops here when the base fixture failed fatally, so no font or sprite is made without a
    // device.
    if (HasFatalFailure()) return;
    ASSERT_EQ(D3DXCreateFontW(device_.Get(), -16, 0, 400, 1, false, 1, 0, 0, 0, u"Arial", font_.ReleaseAndGetAddressOf()),
              S_OK);
    ASSERT_EQ(D3DXCreateSprite(device_.Get(), sprite_.ReleaseAndGetAddressOf()), S_OK);
  }
  void TearDown() override {
    font_.Reset();
    sprite_.Reset();
    GlFixture::TearDown();
  }
  // Lit pixels inside and outside `r`.
  std::pair<int, int> Count(const RECT& r) const {
    int inside = 0, outside = 0;
    for (int y = 0; y < int(kHeight); ++y) {
      for (int x = 0; x < int(kWidth); ++x) {
        // A pixel counts as lit only when its red is 40 or more: white text on the black clear
        // passes, faint edge blending does not.
        if (Pixel(x, y).r < 40) continue;
        // Half-open test: the rectangle {10, 6, 26, 14} takes x 10 to 25 and y 6 to 13.
        const bool in = x >= r.left && x < r.right && y >= r.top && y < r.bottom;
        (in ? inside : outside)++;
      }
    }
    return {inside, outside};
  }
  ComPtr<Font> font_;
  ComPtr<Sprite> sprite_;
};

TEST_F(FontPixels, GlyphsStayInsideTheirRectangle) {
  struct Case {
    RECT rect;
    DWORD format;
  } cases[] = {{{4, 4, 60, 40}, DT_LEFT | DT_WORDBREAK}, {{10, 6, 26, 14}, DT_LEFT}, {{0, 20, 64, 48}, DT_CENTER}};
  for (const Case& c : cases) {
    device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
    // A copy is passed, so Count checks the rectangle as it was given.
    RECT r = c.rect;
    ASSERT_EQ(sprite_->Begin(D3DXSPRITE_ALPHABLEND | D3DXSPRITE_SORT_TEXTURE), S_OK);
    EXPECT_GT(font_->DrawTextW(sprite_.Get(), u"Hello, World", -1, &r, c.format, 0xFFFFFFFF), 0);
    ASSERT_EQ(sprite_->End(), S_OK);
    ReadFrame();
    const auto [inside, outside] = Count(c.rect);
    EXPECT_GT(inside, 10) << "rect left " << c.rect.left;
    EXPECT_EQ(outside, 0) << "rect left " << c.rect.left;
  }
}

TEST_F(FontPixels, MeasuringDrawsNothing) {
  device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
  // With DT_CALCRECT the call only measures: it writes the text's height into bottom and its width
  // into right.
  RECT r{0, 0, 64, 0};
  const int height = font_->DrawTextW(nullptr, u"Hi", -1, &r, DT_CALCRECT, 0xFFFFFFFF);
  EXPECT_GT(height, 8);
  EXPECT_EQ(r.bottom, height);
  EXPECT_GT(r.right, 4);
  ReadFrame();
  // An empty rectangle puts every lit pixel outside, so this counts the whole frame's lit pixels.
  EXPECT_EQ(Count(RECT{0, 0, 0, 0}).second, 0);
  // Without a sprite of the caller's the font brings its own.
  RECT draw{0, 0, 64, 48};
  EXPECT_GT(font_->DrawTextW(nullptr, u"Hi", -1, &draw, DT_LEFT, 0xFFFFFFFF), 0);
  ReadFrame();
  EXPECT_GT(Count(draw).first, 5);
}

}  // namespace
}  // namespace platform::gfx::test
