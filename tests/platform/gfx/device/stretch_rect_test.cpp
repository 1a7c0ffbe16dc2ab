// StretchRect from the back buffer into a read-back surface of another size:
// a multisampled source is resolved before it is scaled, the linear filter
// averages 2x2 blocks on a halving, and row 0 stays the top row.
#include <array>
#include <cstring>
#include <map>
#include <vector>

#include "gl_fixture.h"

namespace platform::gfx::test {
namespace {

// The colour of back-buffer pixel (x, y): red by column parity, green by row
// parity, blue by half (top 0xFF, bottom 0), so each 2x2 block averages to
// r=150 g=80 and the halves tell a flip.
D3DCOLOR PatternColour(int x, int y, int height) {
  const int r = x % 2 == 0 ? 200 : 100, g = y % 2 == 0 ? 40 : 120, b = y < height / 2 ? 0xFF : 0;
  return D3DCOLOR(0xFF000000u | uint32_t(r) << 16 | uint32_t(g) << 8 | uint32_t(b));
}

class StretchRectTest : public GlFixture {
 protected:
  // Fills the back buffer pixel by pixel from colourOf(x, y), one Clear per colour.
  template <typename ColourOf>
  void DrawPixels(ColourOf colourOf) {
    const int w = int(device_->BackBufferWidth()), h = int(device_->BackBufferHeight());
    std::map<D3DCOLOR, std::vector<D3DRECT>> rects;
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) rects[colourOf(x, y)].push_back({x, y, x + 1, y + 1});
    }
    for (const auto& [colour, list] : rects) {
      ASSERT_EQ(device_->Clear(DWORD(list.size()), list.data(), D3DCLEAR_TARGET, colour, 1.0f, 0), S_OK);
    }
  }
  void DrawPattern() {
    DrawPixels([h = int(device_->BackBufferHeight())](int x, int y) { return PatternColour(x, y, h); });
  }
  // StretchRect into a new lockable target of width x height; its pixels land in frame_.
  HRESULT Stretch(UINT width, UINT height, D3DTEXTUREFILTERTYPE filter) {
    ComPtr<Surface> source, dest;
    EXPECT_EQ(device_->GetRenderTarget(0, source.ReleaseAndGetAddressOf()), S_OK);
    EXPECT_EQ(device_->CreateRenderTarget(width, height, D3DFMT_X8R8G8B8, D3DMULTISAMPLE_NONE, 0, true,
                                          dest.ReleaseAndGetAddressOf()),
              S_OK);
    if (!source || !dest) return E_FAIL;
    const HRESULT hr = device_->StretchRect(source.Get(), nullptr, dest.Get(), nullptr, filter);
    D3DLOCKED_RECT locked;
    EXPECT_EQ(dest->LockRect(&locked, nullptr, D3DLOCK_READONLY), S_OK);
    pitch_ = locked.Pitch;
    const auto* bytes = static_cast<const uint8_t*>(locked.pBits);
    frame_.assign(bytes, bytes + size_t(pitch_) * height);
    dest->UnlockRect();
    return hr;
  }
  // Every pixel of a halved frame is the average of its 2x2 block, top half blue.
  void ExpectHalvedAverages(UINT width, UINT height) {
    int wrong = 0;
    for (int y = 0; y < int(height); ++y) {
      for (int x = 0; x < int(width); ++x) {
        const D3DCOLOR expected = y < int(height) / 2 ? 0x9650FF : 0x965000;
        if (!Near(x, y, expected, 1) && wrong++ < 4) ADD_FAILURE() << Near(x, y, expected, 1).message();
      }
    }
    EXPECT_EQ(wrong, 0);
  }
};

TEST_F(StretchRectTest, HalvingAveragesBlocksFromSingleAndMultisampledBackBuffers) {
  struct Case {
    UINT samples;
  };
  for (const Case c : {Case{0}, Case{4}}) {
    SCOPED_TRACE(c.samples);
    ASSERT_EQ(Backend(device_.Get())->ResizeBackBuffer(kWidth, kHeight, c.samples), S_OK);
    if (c.samples > 1 && device_->Samples() < 2) GTEST_SKIP() << "the device has no multisampling";
    DrawPattern();
    ASSERT_EQ(Stretch(kWidth / 2, kHeight / 2, D3DTEXF_LINEAR), S_OK);
    EXPECT_EQ(pitch_, int32_t(kWidth / 2 * 4));
    ExpectHalvedAverages(kWidth / 2, kHeight / 2);
    EXPECT_EQ(Pixel(0, 0).a, 0xFF);
    // The back buffer itself is untouched by the scaling.
    ReadFrame();
    for (const auto& [x, y] : std::array<std::pair<int, int>, 3>{{{0, 0}, {5, 2}, {kWidth - 1, kHeight - 1}}}) {
      EXPECT_TRUE(Near(x, y, PatternColour(x, y, kHeight), 0));
    }
  }
}

TEST_F(StretchRectTest, PointFilterPicksSourcePixelsAndSameSizeCopies) {
  ASSERT_EQ(Backend(device_.Get())->ResizeBackBuffer(kWidth, kHeight, 4), S_OK);
  DrawPattern();
  // Nearest pixels, never a mix: red and green are one of the pattern's values.
  for (const D3DTEXTUREFILTERTYPE filter : {D3DTEXF_POINT, D3DTEXF_NONE}) {
    ASSERT_EQ(Stretch(kWidth / 2, kHeight / 2, filter), S_OK);
    for (int y = 0; y < int(kHeight / 2); ++y) {
      const Bgra p = Pixel(3, y);
      EXPECT_TRUE(p.r == 200 || p.r == 100) << "r=" << p.r << " at row " << y;
      EXPECT_TRUE(p.g == 40 || p.g == 120) << "g=" << p.g << " at row " << y;
      EXPECT_EQ(p.b, y < int(kHeight / 4) ? 0xFF : 0) << "row " << y;
    }
  }
  // The same size is a plain (resolved) copy, pixel for pixel.
  ASSERT_EQ(Stretch(kWidth, kHeight, D3DTEXF_LINEAR), S_OK);
  for (const auto& [x, y] : std::array<std::pair<int, int>, 4>{{{0, 0}, {1, 0}, {6, 31}, {63, 47}}}) {
    EXPECT_TRUE(Near(x, y, PatternColour(x, y, kHeight), 0));
  }
}

TEST_F(StretchRectTest, QuarteringAveragesEveryPixelOfABlock) {
  // One red column and one green row in each 4x4 block: a lone linear blit
  // would read only the block's middle pixels and see neither.
  DrawPixels([](int x, int y) {
    return D3DCOLOR(0xFF000000u | (x % 4 == 0 ? 0xFF0000u : 0) | (y % 4 == 0 ? 0xFF00u : 0) |
                    (y < int(kHeight) / 2 ? 0xFFu : 0));
  });
  ASSERT_EQ(Stretch(kWidth / 4, kHeight / 4, D3DTEXF_LINEAR), S_OK);
  for (int y = 0; y < int(kHeight / 4); ++y) {
    for (int x = 0; x < int(kWidth / 4); ++x) {
      // 4 of 16 pixels red: 63.75; the same for green.
      EXPECT_TRUE(Near(x, y, y < int(kHeight / 8) ? 0x4040FF : 0x404000, 1));
    }
  }
}

TEST_F(StretchRectTest, ScalesToAnySizeKeepingTheTopRowOnTop) {
  // Not a whole factor, and up as well as down: the top stays blue, the bottom not.
  DrawPattern();
  for (const auto& [w, h] : std::array<std::pair<UINT, UINT>, 3>{{{40, 30}, {17, 5}, {100, 96}}}) {
    SCOPED_TRACE(testing::Message() << w << "x" << h);
    ASSERT_EQ(Stretch(w, h, D3DTEXF_LINEAR), S_OK);
    EXPECT_EQ(Pixel(0, 0).b, 0xFF);
    EXPECT_EQ(Pixel(int(w) - 1, int(h) - 1).b, 0);
  }
}

TEST_F(StretchRectTest, RefusesWhatItCannotDo) {
  ComPtr<Surface> backBuffer, plain;
  ASSERT_EQ(device_->GetRenderTarget(0, backBuffer.ReleaseAndGetAddressOf()), S_OK);
  ASSERT_EQ(device_->CreateOffscreenPlainSurface(8, 8, D3DFMT_X8R8G8B8, D3DPOOL_SYSTEMMEM, plain.ReleaseAndGetAddressOf()),
            S_OK);
  const RECT part{0, 0, 4, 4};
  struct Case {
    const char* what;
    Surface* source;
    const RECT* sourceRect;
    Surface* dest;
    const RECT* destRect;
    D3DTEXTUREFILTERTYPE filter;
  };
  const Case cases[] = {
      {"no source", nullptr, nullptr, plain.Get(), nullptr, D3DTEXF_LINEAR},
      {"no destination", backBuffer.Get(), nullptr, nullptr, nullptr, D3DTEXF_LINEAR},
      {"source not the back buffer", plain.Get(), nullptr, plain.Get(), nullptr, D3DTEXF_LINEAR},
      {"destination the back buffer", backBuffer.Get(), nullptr, backBuffer.Get(), nullptr, D3DTEXF_LINEAR},
      {"source rectangle", backBuffer.Get(), &part, plain.Get(), nullptr, D3DTEXF_LINEAR},
      {"destination rectangle", backBuffer.Get(), nullptr, plain.Get(), &part, D3DTEXF_LINEAR},
      {"unknown filter", backBuffer.Get(), nullptr, plain.Get(), nullptr, D3DTEXTUREFILTERTYPE(9)},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(device_->StretchRect(c.source, c.sourceRect, c.dest, c.destRect, c.filter), D3DERR_INVALIDCALL)
        << c.what;
  }
  // A plain system-memory surface of another size is a valid destination too.
  EXPECT_EQ(device_->StretchRect(backBuffer.Get(), nullptr, plain.Get(), nullptr, D3DTEXF_LINEAR), S_OK);
}

}  // namespace
}  // namespace platform::gfx::test
