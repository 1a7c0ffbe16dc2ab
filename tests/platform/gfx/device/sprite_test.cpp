// The sprite: texels land on the pixels at the given top-left position, quads
// are cut to their clip rectangle, blending follows the Begin flags and the
// render states come back at End.
#include <cstring>

#include "gl_fixture.h"
#include "platform/gfx/device/sprite.h"

namespace platform::gfx::test {
namespace {

class SpritePixels : public GlFixture {
 protected:
  void SetUp() override {
    GlFixture::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_EQ(D3DXCreateSprite(device_.Get(), sprite_.ReleaseAndGetAddressOf()), S_OK);
    ASSERT_EQ(device_->CreateTexture(2, 2, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, texture_.ReleaseAndGetAddressOf()),
              S_OK);
    D3DLOCKED_RECT locked;
    texture_->LockRect(0, &locked, nullptr, 0);
    const uint32_t texels[4] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF};
    for (int y = 0; y < 2; ++y) std::memcpy(static_cast<uint8_t*>(locked.pBits) + y * locked.Pitch, texels + 2 * y, 8);
    texture_->UnlockRect(0);
    device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
  }
  void TearDown() override {
    sprite_.Reset();
    texture_.Reset();
    GlFixture::TearDown();
  }
  ComPtr<Sprite> sprite_;
  ComPtr<Texture> texture_;
};

TEST_F(SpritePixels, TexelsLandOnPixelsFromTheTopLeft) {
  ASSERT_EQ(sprite_->Begin(D3DXSPRITE_ALPHABLEND), S_OK);
  const D3DXVECTOR3 position(10, 5, 0);
  ASSERT_EQ(sprite_->Draw(texture_.Get(), nullptr, nullptr, &position, 0xFFFFFFFF), S_OK);
  ASSERT_EQ(sprite_->End(), S_OK);
  ReadFrame();
  EXPECT_TRUE(Near(10, 5, 0xFF0000, 0));
  EXPECT_TRUE(Near(11, 5, 0x00FF00, 0));
  EXPECT_TRUE(Near(10, 6, 0x0000FF, 0));
  EXPECT_TRUE(Near(11, 6, 0xFFFFFF, 0));
  for (auto [x, y] : {std::pair(9, 5), std::pair(12, 5), std::pair(10, 4), std::pair(10, 7)}) {
    EXPECT_TRUE(Near(x, y, 0, 0)) << x << "," << y;
  }
}

TEST_F(SpritePixels, QuadsAreCutToTheirClipAndBlended) {
  ASSERT_EQ(sprite_->Begin(D3DXSPRITE_ALPHABLEND | D3DXSPRITE_SORT_TEXTURE), S_OK);
  // A white texel stretched over 8x8 pixels, half transparent, clipped to 4x2 of them.
  ComPtr<Texture> white;
  ASSERT_EQ(device_->CreateTexture(1, 1, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, white.ReleaseAndGetAddressOf()), S_OK);
  std::memset(white->Bits(0, 0), 0xFF, 4);
  white->MarkChanged();
  const SpriteQuad quad{20, 20, 28, 28, 0, 0, 1, 1, 0x80FFFFFF};
  const RECT clip{22, 21, 26, 23};
  ASSERT_EQ(sprite_->DrawQuads(white.Get(), &quad, 1, &clip), S_OK);
  ASSERT_EQ(sprite_->End(), S_OK);
  ReadFrame();
  EXPECT_TRUE(Near(22, 21, 0x808080, 2));
  EXPECT_TRUE(Near(25, 22, 0x808080, 2));
  EXPECT_TRUE(Near(21, 21, 0, 0));
  EXPECT_TRUE(Near(26, 22, 0, 0));
  EXPECT_TRUE(Near(23, 20, 0, 0));
  EXPECT_TRUE(Near(23, 23, 0, 0));
  DWORD blend = 1;
  device_->GetRenderState(D3DRS_ALPHABLENDENABLE, &blend);
  EXPECT_EQ(blend, 0u);  // back to what it was before Begin
  EXPECT_EQ(sprite_->End(), D3DERR_INVALIDCALL);
}

}  // namespace
}  // namespace platform::gfx::test
