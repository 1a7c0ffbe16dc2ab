// The player's effect: its techniques and parameters, the shading of the main
// technique families read back as pixels, and its failures.
#include <cmath>
#include <cstring>
#include <sstream>

#include "gl_fixture.h"
#include "platform/core/resources.h"
#include "platform/gfx/device/effect.h"
#include "platform/gfx/recording/recording_device.h"

namespace platform::gfx::test {
namespace {

constexpr uint32_t kEffectId = 116;
constexpr DWORD kFvf = 0x112;  // position, normal, one texture coordinate

struct Vertex {
  float x, y, z, nx, ny, nz, u, v;
};

std::string EffectSource() {
  std::span<const unsigned char> blob;
  EXPECT_EQ(platform::LoadBlob(kEffectId, blob), S_OK);
  return std::string(reinterpret_cast<const char*>(blob.data()), blob.size());
}

struct LogCapture {
  LogCapture() {
    SetLogSink([this](std::string_view line) { lines += std::string(line) + "\n"; });
  }
  ~LogCapture() { SetLogSink(nullptr); }
  std::string lines;
};

const char* kTechniques[] = {"T_CA",   "T_CD",   "T_CS",   "T_TA",   "T_TD",     "T_TS",     "T_CAGL",   "T_CDGL",
                             "T_CSGL", "T_TAGL", "T_TDGL", "T_TSGL", "T_CAGS",   "T_CDGS",   "T_CSGS",   "T_TAGS",
                             "T_TDGS", "T_TSGS", "T_CS_R", "T_TS_R", "T_CSGL_R", "T_TSGL_R", "T_CSGS_R", "T_TSGS_R"};

class EffectPixels : public GlFixture {
 protected:
  void SetUp() override {
    GlFixture::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_EQ(CreateEffectFromResource(device_.Get(), kEffectId, D3DXFX_NOT_CLONEABLE, nullptr,
                                       effect_.ReleaseAndGetAddressOf()),
              S_OK);
    D3DXMATRIX identity;
    D3DXMatrixIdentity(&identity);
    effect_->SetMatrix("g_mWorld", &identity);
    effect_->SetMatrix("g_mView", &identity);
    effect_->SetMatrix("g_mWorldViewProjection", &identity);
    const D3DXVECTOR4 one(1, 1, 1, 1), zero(0, 0, 0, 0);
    const float unitScale[2] = {1, 1};
    effect_->SetValue("g_vTextureScale", unitScale, 8);
    effect_->SetVector("g_rgbaLightDiffuse", &one);
    effect_->SetVector("g_rgbaLightAmbient", &zero);
    effect_->SetVector("g_rgbaObjectSpecular", &zero);
    device_->SetFVF(kFvf);
    device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
  }

  // A quad over the whole target at depth 0.5 facing the viewer (normal -z), u and v 0..1.
  void DrawQuad(const char* technique) {
    const Vertex v[6] = {{-1, 1, 0.5f, 0, 0, -1, 0, 0}, {1, 1, 0.5f, 0, 0, -1, 1, 0},  {1, -1, 0.5f, 0, 0, -1, 1, 1},
                         {-1, 1, 0.5f, 0, 0, -1, 0, 0}, {1, -1, 0.5f, 0, 0, -1, 1, 1}, {-1, -1, 0.5f, 0, 0, -1, 0, 1}};
    Draw(technique, v, 2);
  }
  // The same quad as four triangles around a centre vertex (u, v = 0.5), for the
  // colours the shaders compute per vertex.
  void DrawFan(const char* technique) {
    const Vertex c{0, 0, 0.5f, 0, 0, -1, 0.5f, 0.5f};
    const Vertex tl{-1, 1, 0.5f, 0, 0, -1, 0, 0}, tr{1, 1, 0.5f, 0, 0, -1, 1, 0};
    const Vertex br{1, -1, 0.5f, 0, 0, -1, 1, 1}, bl{-1, -1, 0.5f, 0, 0, -1, 0, 1};
    const Vertex v[12] = {c, tl, tr, c, tr, br, c, br, bl, c, bl, tl};
    Draw(technique, v, 4);
  }
  void Draw(const char* technique, const Vertex* v, UINT triangles) {
    ASSERT_EQ(effect_->SetTechnique(technique), S_OK);
    UINT passes = 0;
    ASSERT_EQ(effect_->Begin(&passes, 0), S_OK);
    ASSERT_EQ(passes, 1u);
    ASSERT_EQ(effect_->BeginPass(0), S_OK);
    ASSERT_EQ(device_->DrawPrimitiveUP(D3DPT_TRIANGLELIST, triangles, v, sizeof(Vertex)), S_OK);
    effect_->EndPass();
    effect_->End();
    ReadFrame();
  }
  void SetColour(const char* name, float r, float g, float b, float a) {
    const D3DXVECTOR4 c(r, g, b, a);
    ASSERT_EQ(effect_->SetVector(name, &c), S_OK);
  }

  ComPtr<Effect> effect_;
};

TEST_F(EffectPixels, OffersTheTwentyFourTechniquesAndTheDefaults) {
  for (const char* name : kTechniques) EXPECT_NE(effect_->GetTechniqueByName(name), nullptr) << name;
  EXPECT_NE(effect_->GetTechniqueByName("T_CAMerged"), nullptr);
  struct Default {
    const char* name;
    float value;
  } defaults[] = {{"g_fObjectSpecularPower", 50.0f}, {"g_fEffect1", 0.0f}, {"g_fReflectivity", 0.9f},
                  {"g_fReflectionSize", 1.5f},       {"g_iSamplerFilterMip", 2.0f}};
  for (const auto& d : defaults) {
    float v = -1;
    ASSERT_EQ(effect_->GetFloat(d.name, &v), S_OK) << d.name;
    EXPECT_FLOAT_EQ(v, d.value) << d.name;
  }
  for (const char* name : {"g_mWorld", "g_mWorldViewProjection", "g_mView", "g_rgbaOjectDiffuse", "g_rgbaOjectDiffuse2",
                           "g_rgbaObjectSpecular", "g_tObjectTexture", "g_vTextureOffset", "g_vTextureScale",
                           "g_vLightByView", "g_rgbaLightDiffuse", "g_rgbaLightAmbient", "g_tObjectReflection",
                           "g_fEffect1"}) {
    EXPECT_NE(effect_->GetParameterByName(nullptr, name), nullptr) << name;
  }
}

TEST_F(EffectPixels, MissingTechniqueIsALoggedFailure) {
  LogCapture log;
  EXPECT_EQ(effect_->GetTechniqueByName("T_XX"), nullptr);
  EXPECT_EQ(effect_->SetTechnique("T_XX"), D3DERR_INVALIDCALL);
  EXPECT_NE(log.lines.find("T_XX"), std::string::npos);
  EXPECT_EQ(effect_->GetParameterByName(nullptr, "g_nothing"), nullptr);
  EXPECT_EQ(effect_->SetFloat("g_nothing", 1.0f), D3DERR_INVALIDCALL);
}

// Techniques compile at their first pass: each one the source declares must.
TEST_F(EffectPixels, EveryTechniqueCompilesAtItsFirstPass) {
  LogCapture log;
  std::vector<std::string> names;
  std::istringstream lines(EffectSource());
  for (std::string line; std::getline(lines, line);) {
    std::istringstream words(line);
    std::string mark, kind, name;
    if (words >> mark >> kind >> name && mark == "//!" && kind == "technique") names.push_back(name);
  }
  ASSERT_EQ(names.size(), std::size(kTechniques) + 1);  // and T_CAMerged
  for (const std::string& name : names) {
    ASSERT_EQ(effect_->SetTechnique(name.c_str()), S_OK) << name;
    UINT passes = 0;
    ASSERT_EQ(effect_->Begin(&passes, 0), S_OK) << name;
    EXPECT_EQ(effect_->BeginPass(0), S_OK) << name;
    effect_->EndPass();
    effect_->End();
  }
  EXPECT_EQ(log.lines.find("does not compile"), std::string::npos) << log.lines;
}

TEST_F(EffectPixels, CompileErrorsFailTheCreationOrThePassAndNameTheTechnique) {
  // Broken in every technique: the creation fails.
  {
    LogCapture log;
    std::string source = EffectSource();
    source.replace(source.find("void main"), 4, "vod ");
    ComPtr<Effect> broken;
    EXPECT_EQ(CreateEffect(device_.Get(), source, 0, nullptr, broken.ReleaseAndGetAddressOf()), E_FAIL);
    EXPECT_FALSE(broken);
    EXPECT_NE(log.lines.find("T_CA does not compile"), std::string::npos) << log.lines;
  }
  // Broken in the lit techniques only: the effect is made, a lit pass fails,
  // draws nothing and is logged once however often it is tried; unlit ones draw.
  LogCapture log;
  std::string source = EffectSource();
  source.replace(source.find("float d = clamp"), 5, "flot ");
  ComPtr<Effect> effect;
  ASSERT_EQ(CreateEffect(device_.Get(), source, 0, nullptr, effect.ReleaseAndGetAddressOf()), S_OK);
  const Vertex v[3] = {};
  for (int attempt = 0; attempt < 2; ++attempt) {
    ASSERT_EQ(effect->SetTechnique("T_CD"), S_OK);
    UINT passes = 0;
    ASSERT_EQ(effect->Begin(&passes, 0), S_OK);
    EXPECT_EQ(effect->BeginPass(0), E_FAIL);
    EXPECT_EQ(device_->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, v, sizeof(Vertex)), D3DERR_INVALIDCALL);
    EXPECT_EQ(effect->End(), S_OK);
  }
  const size_t first = log.lines.find("T_CD does not compile");
  EXPECT_NE(first, std::string::npos) << log.lines;
  EXPECT_EQ(log.lines.find("T_CD does not compile", first + 1), std::string::npos) << log.lines;
  ASSERT_EQ(effect->SetTechnique("T_CA"), S_OK);
  UINT passes = 0;
  ASSERT_EQ(effect->Begin(&passes, 0), S_OK);
  EXPECT_EQ(effect->BeginPass(0), S_OK);
  effect->End();
}

TEST_F(EffectPixels, PlainAndLitColours) {
  SetColour("g_rgbaOjectDiffuse", 0.8f, 0.4f, 0.2f, 1.0f);
  DrawQuad("T_CA");
  EXPECT_TRUE(Near(32, 24, 0xCC6633));
  // Light straight in front: d = 1, so rgb = C1 x light + C1 x ambient.
  const D3DXVECTOR4 light(0, 0, -10, 1);
  effect_->SetVector("g_vLightByView", &light);
  SetColour("g_rgbaLightDiffuse", 0.5f, 0.5f, 0.5f, 1.0f);
  SetColour("g_rgbaLightAmbient", 0.25f, 0.25f, 0.25f, 1.0f);
  DrawQuad("T_CD");
  EXPECT_TRUE(Near(32, 24, 0x994C26));  // 0.8 x 0.75, 0.4 x 0.75, 0.2 x 0.75
  // Light behind the surface: only ambient.
  const D3DXVECTOR4 behind(0, 0, 10, 1);
  effect_->SetVector("g_vLightByView", &behind);
  DrawQuad("T_CD");
  EXPECT_TRUE(Near(32, 24, 0x331A0D));
}

TEST_F(EffectPixels, SpecularPowerZeroAddsNoHighlight) {
  SetColour("g_rgbaOjectDiffuse", 0.2f, 0.2f, 0.2f, 1.0f);
  SetColour("g_rgbaObjectSpecular", 1.0f, 1.0f, 1.0f, 1.0f);
  const D3DXVECTOR4 light(0, 0, -10, 1);
  effect_->SetVector("g_vLightByView", &light);
  // Viewer and light in front: N.H = 1 at the centre, so the highlight is full there.
  DrawQuad("T_CS");
  EXPECT_TRUE(Near(32, 24, 0xFFFFFF, 3));
  effect_->SetFloat("g_fObjectSpecularPower", 0.0f);
  DrawQuad("T_CS");
  EXPECT_TRUE(Near(32, 24, 0x333333, 2));
}

TEST_F(EffectPixels, TextureTimesColourWithOffsetAndScale) {
  ComPtr<Texture> texture;
  ASSERT_EQ(device_->CreateTexture(2, 1, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, texture.ReleaseAndGetAddressOf()), S_OK);
  D3DLOCKED_RECT locked;
  ASSERT_EQ(texture->LockRect(0, &locked, nullptr, 0), S_OK);
  const uint32_t texels[2] = {0xFFFF0000, 0xFF00FF00};
  std::memcpy(locked.pBits, texels, 8);
  texture->UnlockRect(0);
  ASSERT_EQ(effect_->SetTexture("g_tObjectTexture", texture.Get()), S_OK);
  SetColour("g_rgbaOjectDiffuse", 1.0f, 1.0f, 1.0f, 1.0f);
  DrawQuad("T_TA");
  EXPECT_TRUE(Near(8, 24, 0xFF0000));
  EXPECT_TRUE(Near(56, 24, 0x00FF00));
  // uv' = (uv + 0.5) x 1: the halves swap with wrapping.
  const float offset[2] = {0.5f, 0.0f};
  effect_->SetValue("g_vTextureOffset", offset, 8);
  SetColour("g_rgbaOjectDiffuse", 0.5f, 0.5f, 0.5f, 1.0f);
  DrawQuad("T_TA");
  EXPECT_TRUE(Near(8, 24, 0x008000));
  EXPECT_TRUE(Near(56, 24, 0x800000));
}

TEST_F(EffectPixels, GradientsRunFromColourOneToColourTwo) {
  SetColour("g_rgbaOjectDiffuse", 1, 0, 0, 1);
  SetColour("g_rgbaOjectDiffuse2", 0, 0, 1, 1);
  // Angle 0: s = 0, c = 1, so the colour follows v: colour 2 at the top (v = 0), colour 1 at the bottom.
  DrawQuad("T_CAGL");
  EXPECT_TRUE(Near(32, 0, 0x0000FF, 8));
  EXPECT_TRUE(Near(32, 47, 0xFF0000, 8));
  // Spherical, per vertex: colour 1 at the centre vertex, colour 2 (and beyond) at the corners.
  DrawFan("T_CAGS");
  EXPECT_TRUE(Near(32, 24, 0xFF0000, 12));
  EXPECT_TRUE(Near(1, 1, 0x0000FF, 12));
}

TEST_F(EffectPixels, ReflectionSamplesTheCubeAndHoldsItAlive) {
  ComPtr<CubeTexture> cube;
  ASSERT_EQ(device_->CreateCubeTexture(2, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, cube.ReleaseAndGetAddressOf()), S_OK);
  for (UINT f = 0; f < 6; ++f) {
    D3DLOCKED_RECT locked;
    cube->LockRect(f, 0, &locked, nullptr, 0);
    const uint32_t colour = f == 5 ? 0xFF00FF00 : 0xFFFF0000;  // -Z green, the rest red
    for (int i = 0; i < 4; ++i) std::memcpy(static_cast<uint8_t*>(locked.pBits) + 4 * i, &colour, 4);
    cube->UnlockRect(f, 0);
  }
  ASSERT_EQ(effect_->SetTexture("g_tObjectReflection", cube.Get()), S_OK);
  // The effect's reference keeps the cube when the caller lets go of its own.
  CubeTexture* raw = cube.Get();
  raw->AddRef();
  EXPECT_EQ(raw->Release(), 2u);
  cube.Reset();
  SetColour("g_rgbaOjectDiffuse", 0, 0, 0, 1);
  effect_->SetFloat("g_fReflectivity", 1.0f);
  effect_->SetInt("g_iSamplerFilterMip", 0);
  const D3DXVECTOR4 light(0, 0, -10, 1);
  effect_->SetVector("g_vLightByView", &light);
  // At the centre P = (0, 0, 0.5), N = (0, 0, -1): R = P + 1.5 x 0.5 x N points to -z.
  DrawQuad("T_CS_R");
  EXPECT_TRUE(Near(32, 24, 0x00FF00, 3));
  BaseTexture* held = nullptr;
  ASSERT_EQ(effect_->GetTexture("g_tObjectReflection", &held), S_OK);
  EXPECT_EQ(held, raw);
  held->Release();
}

TEST(EffectRecording, PassSetsTheReflectionSamplerAndUsesTheTechniqueProgram) {
  Device::Settings settings;
  auto device = ComPtr<RecordingDevice>::Attach(new RecordingDevice(settings));
  ComPtr<Effect> effect;
  ASSERT_EQ(CreateEffect(device.Get(), EffectSource(), 0, nullptr, effect.ReleaseAndGetAddressOf()), S_OK);
  D3DXHANDLE mip = effect->GetParameterByName(nullptr, "g_iSamplerFilterMip");
  ASSERT_NE(mip, nullptr);
  effect->SetInt(mip, 1);
  effect->SetTechnique(effect->GetTechniqueByName("T_TS_R"));
  UINT passes = 0;
  effect->Begin(&passes, 0);
  effect->BeginPass(0);
  device->SetFVF(kFvf);
  const Vertex v[3] = {};
  ASSERT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, v, sizeof(Vertex)), S_OK);
  effect->EndPass();
  effect->End();
  DWORD value = 0;
  device->GetSamplerState(1, D3DSAMP_MIPFILTER, &value);
  EXPECT_EQ(value, 1u);
  device->GetSamplerState(1, D3DSAMP_MINFILTER, &value);
  EXPECT_EQ(value, DWORD(D3DTEXF_LINEAR));
  device->GetSamplerState(0, D3DSAMP_MINFILTER, &value);
  EXPECT_EQ(value, DWORD(D3DTEXF_POINT));  // stage 0 keeps the program's own states
  const auto draws = device->CallsNamed("DrawPrimitiveUP");
  ASSERT_EQ(draws.size(), 1u);
  EXPECT_EQ(draws[0].program->Name(), "T_TS_R");
  // After the pass the device draws nothing with the effect's values.
  EXPECT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, v, sizeof(Vertex)), D3DERR_INVALIDCALL);
}

}  // namespace
}  // namespace platform::gfx::test
