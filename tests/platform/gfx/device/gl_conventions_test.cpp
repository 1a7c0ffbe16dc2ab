// Pins the Direct3D 9 conventions of the OpenGL back end, one pixel test each:
// top-left origin and half-pixel centres, row-vector matrices, clip z in [0, 1],
// clockwise front faces, BGRA colours, sampler addressing, blending, cube faces.
#include <algorithm>
#include <cstring>

#include "gl_fixture.h"
#include "platform/gfx/gl/gl_objects.h"

namespace platform::gfx::test {
namespace {

struct Vertex {
  float x, y, z;
  D3DCOLOR colour;
  float u, v;
};
constexpr DWORD kFvf = 0x002 | 0x040 | 0x100;  // position, diffuse, one texture coordinate

const char* kVs = R"(
in vec3 in_Position;
in vec4 in_Colour;
in vec2 in_TexCoord;
uniform mat4 g_m;
out vec4 v_colour;
out vec2 v_uv;
void main() {
  gl_Position = gfxFromD3DClip(g_m * vec4(in_Position, 1.0));
  v_colour = in_Colour;
  v_uv = in_TexCoord;
}
)";
const char* kFs = R"(
in vec4 v_colour;
in vec2 v_uv;
uniform int g_mode;
uniform vec3 g_dir;
uniform sampler2D S_Flat;
uniform samplerCube S_Cube;
out vec4 o_colour;
void main() {
  if (g_mode == 0) o_colour = v_colour;
  else if (g_mode == 1) o_colour = texture(S_Flat, v_uv) * v_colour;
  else o_colour = texture(S_Cube, g_dir);
}
)";

class GlConventions : public GlFixture {
 protected:
  void SetUp() override {
    GlFixture::SetUp();
    if (HasFatalFailure()) return;
    std::string prelude(DeviceBackend::ShaderPrelude());
    std::string log;
    program_ = Backend(device_.Get())->CreateProgram("test", prelude + kVs, prelude + kFs, &log);
    ASSERT_TRUE(program_) << log;
    params_.resize(5);
    params_[0].name = "g_m";
    params_[0].type = ParamType::Matrix;
    SetMatrix(D3DXMATRIX(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1));
    params_[1].name = "g_mode";
    params_[1].type = ParamType::Int;
    params_[2].name = "g_dir";
    params_[2].type = ParamType::Float3;
    params_[3].name = "S_Flat";
    params_[3].type = ParamType::Texture2D;
    params_[4].name = "S_Cube";
    params_[4].type = ParamType::TextureCube;
    params_[4].stage = 1;
    Backend(device_.Get())->SetProgram(program_.Get(), &params_);
    ASSERT_EQ(device_->SetFVF(kFvf), S_OK);
    ASSERT_EQ(device_->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE), S_OK);
  }
  void SetMatrix(const D3DXMATRIX& m) { std::memcpy(params_[0].f.data(), m.Data(), 64); }

  // A rectangle in Direct3D screen pixels (x right, y down), two clockwise triangles.
  void DrawScreenRect(float x0, float y0, float x1, float y1, D3DCOLOR colour, float z = 0.5f) {
    auto clipX = [](float x) { return x / float(kWidth) * 2.0f - 1.0f; };
    auto clipY = [](float y) { return 1.0f - y / float(kHeight) * 2.0f; };
    const Vertex v[6] = {{clipX(x0), clipY(y0), z, colour, 0, 0}, {clipX(x1), clipY(y0), z, colour, 1, 0},
                         {clipX(x1), clipY(y1), z, colour, 1, 1}, {clipX(x0), clipY(y0), z, colour, 0, 0},
                         {clipX(x1), clipY(y1), z, colour, 1, 1}, {clipX(x0), clipY(y1), z, colour, 0, 1}};
    ASSERT_EQ(device_->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 2, v, sizeof(Vertex)), S_OK);
  }

  // Frames that use each kind of GL object the device makes: the test's
  // program with a texture (`texture`, made here), a multisampled back buffer
  // of 32 x 16, and in each frame (DrawScaledFrame) a rectangle drawn, read
  // back whole when asked, scaled into a small surface, presented.
  void StartScaledFrames(ComPtr<Texture>& texture) {
    ASSERT_EQ(device_->CreateTexture(2, 2, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, texture.ReleaseAndGetAddressOf()),
              S_OK);
    params_[1].i = 1;
    params_[3].texture = texture.Get();
    ASSERT_EQ(Backend(device_.Get())->ResizeBackBuffer(32, 16, 4), S_OK);
    device_->SetFVF(kFvf);
    device_->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
  }
  void DrawScaledFrame(bool readWhole) {
    device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
    DrawScreenRect(2, 2, 20, 12, 0xFFFFFFFF);
    if (readWhole) ReadFrame();
    ComPtr<Surface> target, small;
    ASSERT_EQ(device_->GetRenderTarget(0, target.ReleaseAndGetAddressOf()), S_OK);
    ASSERT_EQ(device_->CreateOffscreenPlainSurface(8, 4, D3DFMT_X8R8G8B8, D3DPOOL_SYSTEMMEM,
                                                   small.ReleaseAndGetAddressOf()),
              S_OK);
    EXPECT_EQ(device_->StretchRect(target.Get(), nullptr, small.Get(), nullptr, D3DTEXF_LINEAR), S_OK);
    device_->Present();
  }

  ComPtr<ShaderProgram> program_;
  std::vector<ProgramParam> params_;
};

TEST_F(GlConventions, ClearFillsTheViewportAndReadsBackAsBgraTopRowFirst) {
  ASSERT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF102030, 1.0f, 0), S_OK);
  D3DVIEWPORT9 vp{0, 0, 8, 4, 0.0f, 1.0f};  // the top-left corner only
  ASSERT_EQ(device_->SetViewport(&vp), S_OK);
  ASSERT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFFFF0000, 1.0f, 0), S_OK);
  ReadFrame();
  EXPECT_EQ(pitch_, 64 * 4);
  const Bgra p = Pixel(40, 30);
  EXPECT_EQ(p.b, 0x30);
  EXPECT_EQ(p.g, 0x20);
  EXPECT_EQ(p.r, 0x10);
  EXPECT_TRUE(Near(0, 0, 0xFF0000, 0));
  EXPECT_TRUE(Near(7, 3, 0xFF0000, 0));
  EXPECT_TRUE(Near(8, 3, 0x102030, 0));
  EXPECT_TRUE(Near(7, 4, 0x102030, 0));
}

TEST_F(GlConventions, RectangleCoversExactlyThePixelsWhoseCentresItContains) {
  device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
  // Edges a quarter pixel past the centres 10 and 20 (x) and 5 and 9 (y): with
  // Direct3D 9's centres at whole coordinates the pixels 11..20 and 6..9 are covered.
  DrawScreenRect(10.25f, 5.25f, 20.25f, 9.25f, 0xFFFFFFFF);
  // An edge exactly on a centre: the top-left rule includes left and top edges.
  DrawScreenRect(30.0f, 20.0f, 34.0f, 22.0f, 0xFF00FF00);
  ReadFrame();
  struct Case {
    int x, y;
    bool covered;
  } cases[] = {{10, 7, false}, {11, 7, true}, {20, 7, true}, {21, 7, false},
               {15, 5, false}, {15, 6, true}, {15, 9, true}, {15, 10, false}};
  for (const Case& c : cases) {
    EXPECT_TRUE(Near(c.x, c.y, c.covered ? 0xFFFFFF : 0x000000, 0)) << "at " << c.x << "," << c.y;
  }
  EXPECT_TRUE(Near(30, 20, 0x00FF00, 0));
  EXPECT_TRUE(Near(33, 21, 0x00FF00, 0));
  EXPECT_TRUE(Near(29, 20, 0, 0));
  EXPECT_TRUE(Near(34, 21, 0, 0));
  EXPECT_TRUE(Near(30, 19, 0, 0));
  EXPECT_TRUE(Near(30, 22, 0, 0));
}

TEST_F(GlConventions, RowVectorMatrixTranslatesAndViewportIsTopLeft) {
  device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
  // Translation in m[3][0]: half the clip width is 16 pixels to the right.
  SetMatrix(D3DXMATRIX(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0.5f, 0, 0, 1));
  DrawScreenRect(0, 0, 4, 4, 0xFFFF0000);
  ReadFrame();
  EXPECT_TRUE(Near(16, 0, 0xFF0000, 0));
  EXPECT_TRUE(Near(19, 3, 0xFF0000, 0));
  EXPECT_TRUE(Near(0, 0, 0, 0));
  // A viewport at (32, 24) of 32x24: the whole clip space lands in the bottom-right quarter.
  SetMatrix(D3DXMATRIX(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1));
  device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
  D3DVIEWPORT9 vp{32, 24, 32, 24, 0.0f, 1.0f};
  ASSERT_EQ(device_->SetViewport(&vp), S_OK);
  DrawScreenRect(0, 0, 64, 48, 0xFF0000FF);
  ReadFrame();
  EXPECT_TRUE(Near(32, 24, 0x0000FF, 0));
  EXPECT_TRUE(Near(63, 47, 0x0000FF, 0));
  EXPECT_TRUE(Near(31, 24, 0, 0));
  EXPECT_TRUE(Near(32, 23, 0, 0));
}

TEST_F(GlConventions, VertexDeclarationDrawsLikeTheFlexibleFormat) {
  // Position, colour, texture coordinate: the 24-byte layout the renderer declares.
  const D3DVERTEXELEMENT9 elements[] = {{0, 0, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_POSITION, 0},
                                        {0, 12, D3DDECLTYPE_D3DCOLOR, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_COLOR, 0},
                                        {0, 16, D3DDECLTYPE_FLOAT2, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_TEXCOORD, 0},
                                        D3DDECL_END()};
  ComPtr<VertexDeclaration> declaration;
  ASSERT_EQ(device_->CreateVertexDeclaration(elements, declaration.ReleaseAndGetAddressOf()), S_OK);
  EXPECT_EQ(declaration->Layout().stride, 24u);
  ASSERT_EQ(device_->SetVertexDeclaration(declaration.Get()), S_OK);
  device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
  DrawScreenRect(2, 2, 6, 6, 0xFF00FF80);
  ReadFrame();
  EXPECT_TRUE(Near(3, 3, 0x00FF80, 0));
  // Elements the layer cannot draw, a second position or no position at all are refused.
  const D3DVERTEXELEMENT9 bad[][3] = {
      {{0, 0, D3DDECLTYPE_FLOAT4, 0, D3DDECLUSAGE_POSITION, 0}, D3DDECL_END(), D3DDECL_END()},
      {{0, 0, D3DDECLTYPE_FLOAT3, 0, D3DDECLUSAGE_POSITION, 0}, {1, 12, D3DDECLTYPE_FLOAT2, 0, D3DDECLUSAGE_TEXCOORD, 0},
       D3DDECL_END()},
      {{0, 0, D3DDECLTYPE_FLOAT3, 0, D3DDECLUSAGE_POSITION, 0}, {0, 12, D3DDECLTYPE_FLOAT3, 0, D3DDECLUSAGE_POSITION, 0},
       D3DDECL_END()},
      {{0, 0, D3DDECLTYPE_FLOAT2, 0, D3DDECLUSAGE_TEXCOORD, 0}, D3DDECL_END(), D3DDECL_END()},
  };
  for (const auto& b : bad) {
    EXPECT_EQ(device_->CreateVertexDeclaration(b, declaration.ReleaseAndGetAddressOf()), D3DERR_INVALIDCALL);
    EXPECT_FALSE(declaration);
  }
}

TEST_F(GlConventions, ClipDepthRunsFromZeroToOneAndDepthTestIsLessEqual) {
  device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
  DrawScreenRect(0, 0, 8, 8, 0xFFFF0000, -0.01f);  // in front of the near plane: clipped
  DrawScreenRect(10, 0, 18, 8, 0xFFFF0000, 0.01f);
  DrawScreenRect(20, 0, 28, 8, 0xFFFF0000, 0.5f);
  DrawScreenRect(20, 0, 28, 8, 0xFF00FF00, 0.5f);  // equal depth passes LESSEQUAL
  DrawScreenRect(10, 0, 18, 8, 0xFF0000FF, 0.6f);  // behind: fails
  ReadFrame();
  EXPECT_TRUE(Near(4, 4, 0, 0));
  EXPECT_TRUE(Near(14, 4, 0xFF0000, 0));
  EXPECT_TRUE(Near(24, 4, 0x00FF00, 0));
}

TEST_F(GlConventions, CullModesTreatClockwiseAsFront) {
  auto clip = [](float x, float y) { return std::pair(x / 32.0f - 1.0f, 1.0f - y / 24.0f); };
  auto triangle = [&](float x, bool clockwise) {
    auto a = clip(x, 10), b = clip(x + 10, 10), c = clip(x, 20);  // a, b, c is clockwise on screen
    Vertex v[3] = {{a.first, a.second, 0.5f, 0xFFFFFFFF, 0, 0},
                   {b.first, b.second, 0.5f, 0xFFFFFFFF, 0, 0},
                   {c.first, c.second, 0.5f, 0xFFFFFFFF, 0, 0}};
    if (!clockwise) std::swap(v[1], v[2]);
    ASSERT_EQ(device_->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, v, sizeof(Vertex)), S_OK);
  };
  struct Case {
    DWORD cull;
    bool clockwiseShown, counterShown;
  } cases[] = {{D3DCULL_CCW, true, false}, {D3DCULL_CW, false, true}, {D3DCULL_NONE, true, true}};
  for (const Case& c : cases) {
    device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
    device_->SetRenderState(D3DRS_CULLMODE, c.cull);
    triangle(2, true);
    triangle(30, false);
    ReadFrame();
    EXPECT_TRUE(Near(4, 12, c.clockwiseShown ? 0xFFFFFF : 0, 0)) << "cull " << c.cull;
    EXPECT_TRUE(Near(32, 12, c.counterShown ? 0xFFFFFF : 0, 0)) << "cull " << c.cull;
  }
}

TEST_F(GlConventions, WireframeAndPointFillLeaveTheInteriorEmpty) {
  for (DWORD fill : {DWORD(D3DFILL_WIREFRAME), DWORD(D3DFILL_POINT), DWORD(D3DFILL_SOLID)}) {
    device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
    device_->SetRenderState(D3DRS_FILLMODE, fill);
    DrawScreenRect(10, 10, 40, 40, 0xFFFFFFFF);
    ReadFrame();
    EXPECT_TRUE(Near(30, 20, fill == D3DFILL_SOLID ? 0xFFFFFF : 0, 0)) << "fill " << fill;
    // The top edge runs along row 10 for lines; points sit at the corners.
    const bool edge = fill != D3DFILL_POINT;
    EXPECT_TRUE(Near(25, 10, edge ? 0xFFFFFF : 0, 0)) << "fill " << fill;
  }
}

TEST_F(GlConventions, BlendingWithSourceAlpha) {
  device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF0000FF, 1.0f, 0);
  device_->SetRenderState(D3DRS_ZENABLE, 0);
  device_->SetRenderState(D3DRS_ALPHABLENDENABLE, 1);
  device_->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
  device_->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
  DrawScreenRect(0, 0, 10, 10, 0x80FF0000);  // half-transparent red over blue
  device_->SetRenderState(D3DRS_ALPHABLENDENABLE, 0);
  DrawScreenRect(20, 0, 30, 10, 0x80FF0000);  // blending off: red replaces
  ReadFrame();
  EXPECT_TRUE(Near(5, 5, 0x80007F, 2));
  EXPECT_TRUE(Near(25, 5, 0xFF0000, 0));
}

TEST_F(GlConventions, TextureAddressModesAndBorderColour) {
  // A 2x2 texture: top-left red, top-right green, bottom-left blue, bottom-right white.
  ComPtr<Texture> texture;
  ASSERT_EQ(device_->CreateTexture(2, 2, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, texture.ReleaseAndGetAddressOf()),
            S_OK);
  D3DLOCKED_RECT locked;
  ASSERT_EQ(texture->LockRect(0, &locked, nullptr, 0), S_OK);
  const uint32_t texels[4] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF};
  for (int y = 0; y < 2; ++y) std::memcpy(static_cast<uint8_t*>(locked.pBits) + y * locked.Pitch, texels + 2 * y, 8);
  ASSERT_EQ(texture->UnlockRect(0), S_OK);
  params_[1].i = 1;
  params_[3].texture = texture.Get();

  // A 24x24 quad with u, v running from -1 to 2: the middle third is the texture itself.
  auto draw = [&] {
    auto clipX = [](float x) { return x / 32.0f - 1.0f; };
    auto clipY = [](float y) { return 1.0f - y / 24.0f; };
    const Vertex v[6] = {{clipX(0), clipY(0), 0.5f, 0xFFFFFFFF, -1, -1}, {clipX(24), clipY(0), 0.5f, 0xFFFFFFFF, 2, -1},
                         {clipX(24), clipY(24), 0.5f, 0xFFFFFFFF, 2, 2},  {clipX(0), clipY(0), 0.5f, 0xFFFFFFFF, -1, -1},
                         {clipX(24), clipY(24), 0.5f, 0xFFFFFFFF, 2, 2},  {clipX(0), clipY(24), 0.5f, 0xFFFFFFFF, -1, 2}};
    device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
    ASSERT_EQ(device_->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 2, v, sizeof(Vertex)), S_OK);
    ReadFrame();
  };
  // Direct3D samples at whole pixel coordinates: pixel x has u = -1 + x / 8, so
  // pixel 9 reads u = 0.125 (left texel), 13 u = 0.625 (right), 1 u = -0.875, 21 u = 1.625.
  struct Case {
    DWORD mode;
    D3DCOLOR left, right;  // colours at pixel (1, 9) and (21, 9)
  } cases[] = {
      {D3DTADDRESS_WRAP, 0xFF0000, 0x00FF00},
      {D3DTADDRESS_CLAMP, 0xFF0000, 0x00FF00},
      {D3DTADDRESS_BORDER, 0x123456, 0x123456},
      {D3DTADDRESS_MIRROR, 0x00FF00, 0xFF0000},
  };
  device_->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_POINT);
  device_->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_POINT);
  device_->SetSamplerState(0, D3DSAMP_BORDERCOLOR, 0xFF123456);
  for (const Case& c : cases) {
    device_->SetSamplerState(0, D3DSAMP_ADDRESSU, c.mode);
    device_->SetSamplerState(0, D3DSAMP_ADDRESSV, D3DTADDRESS_CLAMP);
    draw();
    // Row 9 reads v = 0.125, the top row of texels.
    EXPECT_TRUE(Near(9, 9, 0xFF0000, 0)) << "mode " << c.mode;
    EXPECT_TRUE(Near(13, 9, 0x00FF00, 0)) << "mode " << c.mode;
    EXPECT_TRUE(Near(1, 9, c.left, 0)) << "mode " << c.mode;
    EXPECT_TRUE(Near(21, 9, c.right, 0)) << "mode " << c.mode;
  }
  // Mirror once: u -0.875 mirrors to 0.875 (right texel), 1.625 clamps to the right edge.
  device_->SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_MIRRORONCE);
  draw();
  EXPECT_TRUE(Near(1, 9, 0x00FF00, 0));
  EXPECT_TRUE(Near(21, 9, 0x00FF00, 0));
  EXPECT_TRUE(Near(9, 13, 0x0000FF, 0));  // v = 0.625: the bottom row
}

// Anisotropic filtering without a mip filter reads the base level as linear
// filtering does: fine stripes squeezed four to a pixel one way come out the
// same, not averaged over the footprint (which a software rasteriser does
// texel by texel: seconds a frame).
TEST_F(GlConventions, AnisotropicFilteringWithoutMipLevelsReadsTheBaseLevelLinearly) {
  ComPtr<Texture> texture;
  ASSERT_EQ(device_->CreateTexture(256, 8, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, texture.ReleaseAndGetAddressOf()),
            S_OK);
  D3DLOCKED_RECT locked;
  ASSERT_EQ(texture->LockRect(0, &locked, nullptr, 0), S_OK);
  for (int y = 0; y < 8; ++y) {
    auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(locked.pBits) + y * locked.Pitch);
    for (int x = 0; x < 256; ++x) row[x] = x % 3 == 0 ? 0xFFFFFFFF : 0xFF000000;
  }
  ASSERT_EQ(texture->UnlockRect(0), S_OK);
  params_[1].i = 1;
  params_[3].texture = texture.Get();
  device_->SetSamplerState(0, D3DSAMP_MIPFILTER, D3DTEXF_NONE);
  device_->SetSamplerState(0, D3DSAMP_MAXANISOTROPY, 4);
  std::vector<std::vector<uint8_t>> frames;
  for (DWORD filter : {DWORD(D3DTEXF_LINEAR), DWORD(D3DTEXF_ANISOTROPIC)}) {
    device_->SetSamplerState(0, D3DSAMP_MINFILTER, filter);
    device_->SetSamplerState(0, D3DSAMP_MAGFILTER, filter);
    device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
    DrawScreenRect(0, 0, float(kWidth), float(kHeight), 0xFFFFFFFF);
    ReadFrame();
    frames.push_back(frame_);
  }
  EXPECT_TRUE(frames[0] == frames[1]);
  // The stripes are there to tell the filters apart: not one grey.
  int darkest = 255, lightest = 0;
  for (int x = 0; x < int(kWidth); ++x) {
    darkest = std::min(darkest, Pixel(x, 20).g);
    lightest = std::max(lightest, Pixel(x, 20).g);
  }
  EXPECT_GT(lightest - darkest, 100);
}

TEST_F(GlConventions, CubeFacesInDirect3DOrderAreSampledByDirection) {
  ComPtr<CubeTexture> cube;
  ASSERT_EQ(device_->CreateCubeTexture(2, 1, 0, D3DFMT_X8R8G8B8, D3DPOOL_MANAGED, cube.ReleaseAndGetAddressOf()), S_OK);
  const D3DCOLOR faces[6] = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00, 0xFF00FF, 0x00FFFF};
  for (UINT f = 0; f < 6; ++f) {
    D3DLOCKED_RECT locked;
    ASSERT_EQ(cube->LockRect(f, 0, &locked, nullptr, 0), S_OK);
    for (int i = 0; i < 4; ++i) std::memcpy(static_cast<uint8_t*>(locked.pBits) + i * 4, &faces[f], 4);
    ASSERT_EQ(cube->UnlockRect(f, 0), S_OK);
  }
  params_[1].i = 2;
  params_[4].texture = cube.Get();
  const float dirs[6][3] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
  for (int f = 0; f < 6; ++f) {
    std::memcpy(params_[2].f.data(), dirs[f], 12);
    DrawScreenRect(float(f * 8), 0, float(f * 8 + 8), 8, 0xFFFFFFFF);
  }
  ReadFrame();
  for (int f = 0; f < 6; ++f) EXPECT_TRUE(Near(f * 8 + 4, 4, faces[f], 0)) << "face " << f;
}

TEST_F(GlConventions, MultisampledBackBufferResolvesOnReadBack) {
  D3DCAPS9 caps;
  ASSERT_EQ(device_->GetDeviceCaps(&caps), S_OK);
  // Asking for more samples than the device has gives the most it has.
  ASSERT_EQ(Backend(device_.Get())->ResizeBackBuffer(32, 16, 16), S_OK);
  EXPECT_LE(device_->Samples(), 16u);
  if (caps.MultiSampleTypes & (1u << 3)) {
    EXPECT_GE(device_->Samples(), 4u);
  }
  device_->SetFVF(kFvf);
  device_->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
  device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
  const Vertex v[3] = {{-1, 1, 0.5f, 0xFFFFFFFF, 0, 0}, {1, 1, 0.5f, 0xFFFFFFFF, 0, 0}, {-1, -1, 0.5f, 0xFFFFFFFF, 0, 0}};
  ASSERT_EQ(device_->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, v, sizeof(Vertex)), S_OK);
  ReadFrame();
  EXPECT_EQ(pitch_, 32 * 4);
  EXPECT_TRUE(Near(1, 1, 0xFFFFFF, 0));
  EXPECT_TRUE(Near(30, 14, 0, 0));
  // On the diagonal the resolved samples give an intermediate grey.
  if (device_->Samples() > 1) {
    bool grey = false;
    for (int x = 0; x < 32; ++x) {
      const int g = Pixel(x, 8).g;
      grey = grey || (g > 10 && g < 245);
    }
    EXPECT_TRUE(grey);
  }
}

// Every GL object a device made is deleted, held by a live resource, or gone
// with its context once the device is gone: the driver's objects are out of
// the leak check's sight, so what is left here is what a sanitizer run
// reports at its end. Frames that use each kind: a program of a test's own,
// a texture (released after the device), a multisampled back buffer read back
// whole and scaled, the frame presented.
TEST_F(GlConventions, AGoneDeviceLeavesNoGlObjectBehind) {
  ComPtr<Texture> texture;
  StartScaledFrames(texture);
  if (HasFatalFailure()) return;
  for (int frame = 0; frame < 3; ++frame) {
    DrawScaledFrame(true);
    if (HasFatalFailure()) return;
  }
  params_[3].texture = nullptr;
  program_.Reset();
  device_.Reset();
  texture.Reset();
  EXPECT_EQ(GlObjectsLeft(), "");

  // A device released after its context went (a holder outliving its window)
  // can delete nothing: its names went with the context.
  Start(4);
  if (HasFatalFailure()) return;
  device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
  ReadFrame();
  context_.reset();
  device_.Reset();
  EXPECT_EQ(GlObjectsLeft(), "");
}

// While the device lives (the player's quick way out never takes it down),
// each frame's end tells what is left beyond the device's own names and the
// wrappers alive: nothing for a frame that keeps a texture, a multisampled back
// buffer and the stages of a scaled read-back; a buffer made and forgotten is
// named from the next frame on, as the way out's check names it.
TEST_F(GlConventions, AFrameTellsTheNamesItLeftBeyondTheDevicesOwn) {
  ComPtr<Texture> texture;
  StartScaledFrames(texture);
  if (HasFatalFailure()) return;
  const auto drawFrame = [&] { DrawScaledFrame(false); };
  drawFrame();
  EXPECT_EQ(GlObjectsLeftBetweenFrames(), "");

  GLuint forgotten = 0;
  glGenBuffers(1, &forgotten);
  drawFrame();
  EXPECT_EQ(GlObjectsLeftBetweenFrames(), "1 buffer");
  glDeleteBuffers(1, &forgotten);
  drawFrame();
  EXPECT_EQ(GlObjectsLeftBetweenFrames(), "");

  params_[3].texture = nullptr;
  program_.Reset();
  device_.Reset();
  texture.Reset();
  EXPECT_EQ(GlObjectsLeft(), "");
  EXPECT_EQ(GlObjectsLeftBetweenFrames(), "") << "told only while the device lives";
}

}  // namespace
}  // namespace platform::gfx::test
