// Screen units and the camera: the known values of common sizes, tall windows
// that would break the camera, and one pixel test on a real GL device that one
// world unit on the plane z = 0 is one pixel.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "platform/core/angles.h"
#include "platform/gfx/device/gl_fixture.h"
#include "player/runtime/base/screen_geometry.h"

using namespace player::runtime;

namespace {

// Points (0..W, 0..H, z) of the world to back-buffer pixels (x right, y down),
// through the current view and projection.
D3DXVECTOR3 WorldToPixel(const D3DXVECTOR3& world) {
  // The view is multiplied before the projection, the D3DX row-vector order, and
  // D3DXVec3TransformCoord does the perspective divide. Clip x from -1 to 1 maps to 0..W, clip y
  // is flipped so +1 is row 0, and z is returned as depth.
  const ScreenGeometry& g = Screen();
  D3DXMATRIX viewProjection;
  D3DXMatrixMultiply(&viewProjection, &g.view, &g.projection);
  D3DXVECTOR3 clip;
  D3DXVec3TransformCoord(&clip, &world, &viewProjection);
  return D3DXVECTOR3((clip.x + 1.0f) * 0.5f * g.W, (1.0f - clip.y) * 0.5f * g.H, clip.z);
}

// Checks all 16 entries, so an infinity or NaN from a degenerate window shape anywhere in the
// matrix fails the test.
bool Finite(const D3DXMATRIX& m) {
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c)
      if (!std::isfinite(m.m[r][c])) return false;
  return true;
}

// At 800x640 the aspect is 1.25, and the field of view is (pi/4)/1.25 = 0.6283185. The eye
// distance of 984.9 is half the height, 320, over tan(0.6283185/2): the distance at which the
// plane z = 0 spans exactly 640 pixels.
TEST(ScreenGeometry, KnownSizes) {
  SetScreenGeometry(800, 640, D3DFMT_X8R8G8B8);
  const ScreenGeometry& g = Screen();
  EXPECT_EQ(g.bytesPerPixel, 4);
  EXPECT_FLOAT_EQ(g.aspect, 1.25f);
  EXPECT_FLOAT_EQ(g.fieldOfView, 0.6283185f);
  EXPECT_NEAR(g.eyeDistance, 984.9f, 0.1f);
  EXPECT_FLOAT_EQ(g.nearPlane, g.eyeDistance - 801.0f);
  EXPECT_FLOAT_EQ(g.nearZ, -801.0f);
  EXPECT_FLOAT_EQ(g.farZ, 80001.0f);
  EXPECT_FLOAT_EQ(g.D, 800.0f);
  EXPECT_FLOAT_EQ(g.halfDepth, 400.0f);

  // For the tall 600x1000 window, (pi/4)/0.6 gives 75 degrees. The smaller side is the width here.
  SetScreenGeometry(600, 1000, D3DFMT_R5G6B5);
  EXPECT_EQ(Screen().bytesPerPixel, 2);
  EXPECT_FLOAT_EQ(Screen().smallerSide, 600.0f);
  EXPECT_NEAR(platform::RadiansToDegrees(Screen().fieldOfView), 75.0f, 0.01f);

  // A format missing from the bits table gives 0 bytes per pixel rather than failing.
  SetScreenGeometry(1000, 1000, D3DFMT_A8);
  EXPECT_EQ(Screen().bytesPerPixel, 0);
  EXPECT_FLOAT_EQ(Screen().smallerSide, 1000.0f);
}

// Formats are given by their numeric value. Each entry that is not listed with bits, 0 included,
// is expected to give 0.
TEST(ScreenGeometry, BitsPerPixelTable) {
  struct Case {
    uint32_t format;
    int32_t bits;
  } cases[] = {{20, 24}, {21, 32}, {22, 32}, {35, 32}, {23, 16}, {24, 16},
               {25, 16}, {26, 16}, {30, 16}, {0, 0},   {28, 0},  {75, 0}};
  for (const Case& c : cases) EXPECT_EQ(BitsPerPixelOfFormat(D3DFORMAT(c.format)), c.bits) << c.format;
}

// The list runs from wide windows down to very narrow ones and 0x0. For each, the matrices must
// stay finite, the near plane positive and the field of view inside (0, pi). The centre must land
// on the centre pixel, one world unit must move one pixel, the origin must land at the bottom-left
// (0, H), and depth just before farZ must stay within 0..1.
TEST(ScreenGeometry, WorldUnitsArePixelsOnThePlaneZeroForEveryShape) {
  struct Case {
    int32_t w, h;
  } cases[] = {{1920, 1080}, {800, 640}, {600, 1000}, {500, 1000}, {300, 1000}, {100, 1000}, {10, 2000}, {0, 0}};
  for (const Case& c : cases) {
    SetScreenGeometry(c.w, c.h, D3DFMT_X8R8G8B8);
    const ScreenGeometry& g = Screen();
    SCOPED_TRACE(testing::Message() << c.w << "x" << c.h);
    ASSERT_TRUE(Finite(g.view) && Finite(g.projection));
    EXPECT_GT(g.nearPlane, 0.0f);
    EXPECT_GT(g.fieldOfView, 0.0f);
    EXPECT_LT(g.fieldOfView, platform::kPiF);
    const D3DXVECTOR3 centre = WorldToPixel(D3DXVECTOR3(g.halfWidth, g.halfHeight, 0.0f));
    EXPECT_NEAR(centre.x, g.halfWidth, 1e-2f);
    EXPECT_NEAR(centre.y, g.halfHeight, 1e-2f);
    const D3DXVECTOR3 moved = WorldToPixel(D3DXVECTOR3(g.halfWidth + 1.0f, g.halfHeight + 1.0f, 0.0f));
    EXPECT_NEAR(moved.x - centre.x, 1.0f, 1e-3f);
    EXPECT_NEAR(moved.y - centre.y, -1.0f, 1e-3f);  // y grows upwards in the world
    const D3DXVECTOR3 corner = WorldToPixel(D3DXVECTOR3(0.0f, 0.0f, 0.0f));
    EXPECT_NEAR(corner.x, 0.0f, 1e-2f);
    EXPECT_NEAR(corner.y, g.H, 1e-2f);
    // The visible depth range stays in front of the camera and in clip range.
    EXPECT_GE(WorldToPixel(D3DXVECTOR3(g.halfWidth, g.halfHeight, g.farZ - 1.0f)).z, 0.0f);
    EXPECT_LE(WorldToPixel(D3DXVECTOR3(g.halfWidth, g.halfHeight, g.farZ - 1.0f)).z, 1.0f);
  }
}

// Only shapes from 0.54 to 3.84 wide are held to (pi/4)/aspect. For example, 1920x1000 gives
// 0.7854/1.92, about 0.409 rad. The narrower shapes of the test above are checked only for
// validity.
TEST(ScreenGeometry, UsualShapesKeepTheirFieldOfView) {
  for (int32_t w : {540, 600, 800, 1920, 3840}) {
    SetScreenGeometry(w, 1000, D3DFMT_X8R8G8B8);
    EXPECT_FLOAT_EQ(Screen().fieldOfView, (platform::kPiF / 4) / (float(w) / 1000.0f)) << w;
  }
}

// A quad in world units drawn through view x projection on a 64x48 GL device.
class CameraPixels : public platform::gfx::test::GlFixture {};

// A minimal white shader built on the backend prelude gets view x projection as g_m: 16 floats, 64
// bytes. Culling is off, so the winding of the two triangles does not matter.
TEST_F(CameraPixels, OneWorldUnitIsOnePixel) {
  using namespace platform::gfx;
  const std::string prelude(DeviceBackend::ShaderPrelude());
  const char* vs = R"(
in vec3 in_Position;
uniform mat4 g_m;
void main() { gl_Position = gfxFromD3DClip(g_m * vec4(in_Position, 1.0)); }
)";
  const char* fs = R"(
out vec4 o_colour;
void main() { o_colour = vec4(1.0, 1.0, 1.0, 1.0); }
)";
  std::string log;
  ComPtr<ShaderProgram> program = Backend(device_.Get())->CreateProgram("camera", prelude + vs, prelude + fs, &log);
  ASSERT_TRUE(program) << log;
  std::vector<ProgramParam> params(1);
  params[0].name = "g_m";
  params[0].type = ParamType::Matrix;
  SetScreenGeometry(int32_t(kWidth), int32_t(kHeight), D3DFMT_X8R8G8B8);
  D3DXMATRIX m;
  D3DXMatrixMultiply(&m, &Screen().view, &Screen().projection);
  std::memcpy(params[0].f.data(), m.Data(), 64);
  Backend(device_.Get())->SetProgram(program.Get(), &params);
  ASSERT_EQ(device_->SetFVF(0x002), S_OK);
  ASSERT_EQ(device_->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE), S_OK);
  device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
  // World x 10.25..20.25, y 10.25..14.25 (y up): pixels 11..20, rows 48-14.25..48-10.25 = 34..37.
  struct V {
    float x, y, z;
  };
  // Edges sit a quarter unit off whole coordinates, so no pixel is split evenly and coverage is
  // unambiguous.
  const float x0 = 10.25f, x1 = 20.25f, y0 = 10.25f, y1 = 14.25f;
  const V v[6] = {{x0, y1, 0}, {x1, y1, 0}, {x1, y0, 0}, {x0, y1, 0}, {x1, y0, 0}, {x0, y0, 0}};
  ASSERT_EQ(device_->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 2, v, sizeof(V)), S_OK);
  ReadFrame();
  // Each edge is probed on both sides: the first and last covered pixel, and the neighbour just
  // outside.
  struct Case {
    int x, y;
    bool covered;
  } cases[] = {{10, 35, false}, {11, 35, true}, {20, 35, true}, {21, 35, false},
               {15, 33, false}, {15, 34, true}, {15, 37, true}, {15, 38, false}};
  // Tolerance 0: covered pixels must be exactly white, and the others exactly the black of the
  // clear.
  for (const Case& c : cases) EXPECT_TRUE(Near(c.x, c.y, c.covered ? 0xFFFFFF : 0, 0)) << c.x << "," << c.y;
}

}  // namespace
