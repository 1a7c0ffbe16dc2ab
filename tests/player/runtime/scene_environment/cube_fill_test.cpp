// The reflection cube's sizes and its per-texel fill, without a device: every
// mode against a small picture whose texels tell their own coordinates.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "platform/core/crt_rand.h"
#include "player/runtime/scene_environment/scene_environment.h"

using namespace player::runtime;

namespace {

TEST(CubeSizes, ForPictureBySetting) {
  struct Case {
    uint32_t setting, width, height, edge;
  } cases[] = {
      {0x1000001, 1920, 1080, 480},  {0x1000000, 1920, 1080, 120},  {0x1000002, 1920, 1080, 1920},
      {512, 1920, 1080, 512},        {0, 1920, 1080, 128},          {0x1000001, 1080, 1920, 480},
      {0x1000001, 0, 1080, 256},     {0x1000000, 640, 0, 64},       {0x1000002, 0, 0, 1024},
      {0x1000007, 600, 10, 150},     {0x1000000, 3, 1, 3},          {0x1000000, 1u << 20, 1, 64},
      {5000, 8, 8, 5000},  // refused later by the edge limit, not here
  };
  for (const Case& c : cases)
    EXPECT_EQ(CubeSizeForPicture(c.setting, c.width, c.height), c.edge)
        << std::hex << c.setting << std::dec << " " << c.width << "x" << c.height;
}

TEST(CubeSizes, WithoutPictureByModeAndSetting) {
  struct Case {
    uint32_t mode, setting, edge;
  } cases[] = {
      {0x1000000, 0x1000002, 2}, {0x1000000, 4096, 2}, {0, 0x1000001, 256}, {1, 0x1000000, 64},
      {0, 0x1000002, 1024},      {0, 0, 128},          {1, 32, 32},          {0, 0x1234567, 256},
  };
  for (const Case& c : cases) EXPECT_EQ(CubeSizeWithoutPicture(c.mode, c.setting), c.edge) << std::hex << c.mode;
  EXPECT_EQ(ReflectionCubeEdgeLimit(nullptr), 2048u);
}

TEST(CubeFillContext, InitAndPrepare) {
  CubeFillContext c;
  c.fillColour = {1, 1, 1, 1};
  c.bits = reinterpret_cast<const uint8_t*>(&c);
  InitCubeFillContext(&c);
  EXPECT_EQ(c.mode, 0x1000000u);
  EXPECT_EQ(c.fillColour[0], 0.0f);
  EXPECT_EQ(c.bits, nullptr);
  EXPECT_EQ(c.jitterModulus, 3);
  EXPECT_EQ(c.jitterOffset, 1);
  EXPECT_EQ(c.sign, -1.0f);

  struct Case {
    uint32_t mode, width, height;
    int32_t lastColumn, lastRow;
    float halfWidth, halfHeight, sign;
  } cases[] = {
      {0x11000001, 7, 4, 6, 3, 3.5f, 2.0f, 1.0f},  {0x11000002, 7, 4, 6, 3, 3.5f, 2.0f, -1.0f},
      {0x11000003, 1, 1, 0, 0, 0.5f, 0.5f, 1.0f},  {0x11000004, 2, 3, 1, 2, 1.0f, 1.5f, -1.0f},
      {0x10000000, 0, 0, 0, 0, 0.0f, 0.0f, 1.0f},
  };
  for (const Case& k : cases) {
    InitCubeFillContext(&c);
    c.mode = k.mode;
    c.pictureDesc.Width = k.width;
    c.pictureDesc.Height = k.height;
    PrepareCubeFill(&c);
    EXPECT_EQ(c.lastColumn, k.lastColumn);
    EXPECT_EQ(c.lastRow, k.lastRow);
    EXPECT_EQ(c.width, float(k.width));
    EXPECT_EQ(c.halfWidth, k.halfWidth);
    EXPECT_EQ(c.halfHeight, k.halfHeight);
    EXPECT_EQ(c.sign, k.sign) << std::hex << k.mode;
  }
}

// An 8 x 4 A8R8G8B8 picture: red = 30 x, green = 60 y, blue 7, alpha 200.
class CubeFill : public ::testing::Test {
 protected:
  static constexpr uint32_t kW = 8, kH = 4;
  void SetUp() override {
    pixels_.resize(kW * kH * 4);
    for (uint32_t y = 0; y < kH; ++y)
      for (uint32_t x = 0; x < kW; ++x) {
        uint8_t* p = &pixels_[(y * kW + x) * 4];
        p[0] = 7;
        p[1] = uint8_t(60 * y);
        p[2] = uint8_t(30 * x);
        p[3] = 200;
      }
    InitCubeFillContext(&context_);
    context_.pictureDesc.Format = D3DFMT_A8R8G8B8;
    context_.pictureDesc.Width = kW;
    context_.pictureDesc.Height = kH;
    context_.bits = pixels_.data();
    context_.pitch = kW * 4;
    context_.bytesPerPixel = 4;
  }
  D3DXVECTOR4 Fill(uint32_t mode, D3DXVECTOR3 direction) {
    context_.mode = mode;
    PrepareCubeFill(&context_);
    D3DXVECTOR4 out(9, 9, 9, 9);
    const D3DXVECTOR3 texel(0.25f, 0.25f, 0);
    FillReflectionCube(&out, &direction, &texel, &context_);
    return out;
  }
  static D3DXVECTOR4 Texel(int x, int y) { return {30 * x / 255.0f, 60 * y / 255.0f, 7 / 255.0f, 200 / 255.0f}; }

  std::vector<uint8_t> pixels_;
  CubeFillContext context_;
};

::testing::AssertionResult Same(const D3DXVECTOR4& a, const D3DXVECTOR4& b) {
  if (std::abs(a.x - b.x) < 1e-4f && std::abs(a.y - b.y) < 1e-4f && std::abs(a.z - b.z) < 1e-4f &&
      std::abs(a.w - b.w) < 1e-4f)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "(" << a.x << ", " << a.y << ", " << a.z << ", " << a.w << ") != (" << b.x
                                       << ", " << b.y << ", " << b.z << ", " << b.w << ")";
}

TEST_F(CubeFill, PictureModesSampleTheTexelOfTheirFormula) {
  // Direction, and the picture texel it must show (x < 0: transparent black).
  // Roof and floor rows of the approximated and cylindrical modes are jittered
  // by the first two draws after seed 1 (41 and 18467: both +1).
  struct Case {
    uint32_t mode;
    D3DXVECTOR3 v;
    int x, y;
  } cases[] = {
      // Picture on 6 sides: every face carries the picture.
      {0x10000000, {0.5f, 0.5f, 1}, 6, 1},
      {0x10000000, {0.5f, -0.5f, -1}, 2, 3},
      {0x10000000, {1, 0, 0.5f}, 2, 2},
      {0x10000000, {-1, 0.25f, -0.75f}, 1, 1},
      {0x10000000, {-0.5f, 1, 0.5f}, 2, 3},
      {0x10000000, {0.75f, -1, 0.5f}, 7, 1},
      {0x10000000, {1, 1, 1}, 7, 0},  // +Z wins; the column clamps to the picture
      // Four walls: roof and floor take the nearest wall's edge row, jittered.
      {0x10000001, {0.5f, 0.5f, 1}, 6, 1},
      {0x10000001, {0.5f, 1, 0.2f}, 4, 1},     // +X wall: column 3, row 0, then +1 each
      {0x10000001, {-0.75f, -1, 0.5f}, 6, 2},  // -X wall: column 6, row 3, kept off the border
      {0x10000001, {-0.2f, 1, -0.5f}, 5, 1},   // -Z wall: column 4
      {0x10000001, {0.2f, -1, 0.5f}, 5, 2},    // +Z wall: column 4
      // Only the wall behind the viewer.
      {0x10000002, {0.5f, -0.5f, -1}, 2, 3},
      {0x10000002, {0.5f, 0.5f, 1}, -1, 0},
      {0x10000002, {1, 0, 0}, -1, 0},
      {0x10000002, {-1, 0.5f, 0}, -1, 0},
      {0x10000002, {0, 1, 0}, -1, 0},
      {0x10000002, {0, -1, 0}, -1, 0},
      // Wrapped round four walls.
      {0x11000000, {0.5f, 0.5f, 1}, 7, 1},
      {0x11000000, {0.5f, -0.5f, -1}, 2, 3},
      {0x11000000, {1, 0, 0.5f}, 0, 2},
      {0x11000000, {-1, 0.25f, -0.75f}, 4, 1},
      {0x11000000, {0.5f, 1, 0.2f}, 1, 1},  // +X wall: column 0, then +1 and off the border
      // Spherical wraps, the far stitch turning the picture half round.
      {0x11000001, {0.5f, 0, 1}, 4, 2},
      {0x11000002, {0.5f, 0, 1}, 0, 2},
      {0x11000001, {0.5f, 1, 0.25f}, 5, 0},
      {0x11000001, {-1, 0.5f, 0.5f}, 2, 1},
      // Cylindrical wraps: walls by the unnormalised height, roof and floor jittered.
      {0x11000003, {-1, 0.5f, 0.5f}, 2, 1},
      {0x11000003, {0.5f, 1, 0.25f}, 6, 1},
      {0x11000003, {0.5f, -1, 0.25f}, 6, 2},
      {0x11000004, {-1, 0.5f, 0.5f}, 6, 1},
  };
  for (const Case& c : cases) {
    platform::CrtSrand(1);
    const D3DXVECTOR4 want = c.x < 0 ? D3DXVECTOR4(0, 0, 0, 0) : Texel(c.x, c.y);
    EXPECT_TRUE(Same(Fill(c.mode, c.v), want))
        << std::hex << c.mode << std::dec << " (" << c.v.x << ", " << c.v.y << ", " << c.v.z << ")";
  }
}

TEST_F(CubeFill, RainbowBackgroundAndUnknownModes) {
  context_.fillColour = {0.2f, 0.4f, 0.6f, 0.1f};
  struct Case {
    uint32_t mode;
    D3DXVECTOR3 v;
    D3DXVECTOR4 want;
  } cases[] = {
      {0, {1, -0.5f, 0.25f}, {1, 0.25f, 0.625f, 1}},
      {0, {-1, -1, -1}, {0, 0, 0, 1}},
      {1, {1, -0.5f, 0.25f}, {0.936436f, 0.281782f, 0.609109f, 1}},
      {1, {0, 0, -1}, {0.5f, 0.5f, 0, 1}},
      {0x1000000, {0.3f, 1, 0}, {0.2f, 0.4f, 0.6f, 1}},  // the background's alpha is not used
      {2, {0, 0, 1}, {0, 0, 0, 1}},
      {0x10000003, {0, 0, 1}, {0, 0, 0, 1}},
      {0x1000001, {0, 0, 1}, {0, 0, 0, 1}},
  };
  for (const Case& c : cases) EXPECT_TRUE(Same(Fill(c.mode, c.v), c.want)) << std::hex << c.mode;

  D3DXVECTOR4 out(9, 9, 9, 9);
  const D3DXVECTOR3 v(0, 0, 1);
  FillReflectionCube(&out, &v, &v, nullptr);
  EXPECT_TRUE(Same(out, {0, 0, 0, 1}));
}

TEST_F(CubeFill, SampleByFormatWithClampedCoordinates) {
  struct Case {
    D3DFORMAT format;
    int32_t bytesPerPixel;
    D3DXVECTOR4 want;
  } cases[] = {
      {D3DFMT_A8R8G8B8, 4, {30 / 255.0f, 20 / 255.0f, 10 / 255.0f, 40 / 255.0f}},
      {D3DFMT_X8R8G8B8, 4, {30 / 255.0f, 20 / 255.0f, 10 / 255.0f, 1}},
      {D3DFMT_L8, 1, {10 / 255.0f, 10 / 255.0f, 10 / 255.0f, 1}},
      {D3DFMT_A8L8, 2, {10 / 255.0f, 10 / 255.0f, 10 / 255.0f, 20 / 255.0f}},
      {D3DFMT_R5G6B5, 0, {0, 0, 0, 1}},
  };
  const uint8_t texel[4] = {10, 20, 30, 40};
  for (const Case& c : cases) {
    CubeFillContext k;
    InitCubeFillContext(&k);
    k.pictureDesc = {c.format, D3DRTYPE_TEXTURE, 0, D3DPOOL_MANAGED, D3DMULTISAMPLE_NONE, 0, 1, 1};
    k.bits = texel;
    k.bytesPerPixel = c.bytesPerPixel;
    PrepareCubeFill(&k);
    int32_t x = -5, y = 9;
    EXPECT_TRUE(Same(SampleCubePicture(&x, &y, &k), c.want)) << c.format;
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
  }
  PrepareCubeFill(&context_);
  int32_t x = 100, y = -1;
  EXPECT_TRUE(Same(SampleCubePicture(&x, &y, &context_), Texel(7, 0)));
  EXPECT_EQ(x, 7);
  EXPECT_EQ(y, 0);
}

TEST_F(CubeFill, JitterMovesByAtMostOneAndStaysOffTheBorder) {
  PrepareCubeFill(&context_);
  platform::CrtSrand(1);  // draws 41, 18467, 6334, 26500: +1, +1, 0, 0
  int32_t x = 3, y = 0;
  JitterCubeTexel(&context_, &x, &y);
  EXPECT_EQ(x, 4);
  EXPECT_EQ(y, 1);
  x = 7, y = 3;
  JitterCubeTexel(&context_, &x, &y);
  EXPECT_EQ(x, 6);
  EXPECT_EQ(y, 2);
  context_.jitterModulus = 0;  // no jitter, no draw
  x = 0, y = 0;
  JitterCubeTexel(&context_, &x, &y);
  EXPECT_EQ(x, 0);
  EXPECT_EQ(y, 0);
  EXPECT_EQ(platform::CrtRand(), 19169);  // the fifth draw after seed 1
}

}  // namespace
