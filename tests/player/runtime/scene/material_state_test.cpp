// Material states: timeline phases, colour effects 1-12, transparency modes,
// scroll and scan, fills, picture placement and address modes, technique
// choice, album pictures shared by an object's instances, and the two rules
// decided here (translucency by alpha, the main effect at the outro's entry).
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <vector>

#include "platform/core/angles.h"
#include "platform/core/crt_rand.h"
#include "platform/gfx/recording/recording_device.h"
#include "player/runtime/base/frame_clock.h"
#include "player/runtime/base/screen_geometry.h"
#include "player/runtime/scene/material_state.h"

using namespace player::runtime;
using namespace scene_model;

// The runtime leaves its picture records to its host; the test's own stand-ins.
namespace player::runtime {
struct PictureEntry {
  int id;
  float aspect;
  bool alpha;
};
struct PictureAlbum {
  std::vector<PictureEntry*> pictures;
  size_t cursor = 0;
};
}  // namespace player::runtime

namespace {

class FakePictures : public MaterialPictures {
 public:
  PictureEntry file{100, 2.0f, false};
  PictureAlbum album;
  PictureEntry* AcquirePicture(const CdxDataTexture&, platform::gfx::Device*) override { return &file; }
  PictureAlbum* FindAlbum(uint8_t id) override { return id == 3 ? &album : nullptr; }
  PictureEntry* NextAlbumPicture(PictureAlbum* a, platform::gfx::Device*) override {
    if (!a || a->pictures.empty()) return nullptr;
    if (a->cursor >= a->pictures.size()) a->cursor = 0;
    return a->pictures[a->cursor++];
  }
  bool PictureAspect(PictureEntry* e, float* aspect) override {
    *aspect = e->aspect;
    return true;
  }
  bool HasAlpha(PictureEntry* e) override { return e->alpha; }
};

class MaterialStateTest : public ::testing::Test {
 protected:
  void SetUp() override {
    device_ = platform::gfx::ComPtr<platform::gfx::RecordingDevice>::Attach(new platform::gfx::RecordingDevice(platform::gfx::Device::Settings{}));
    SetScreenGeometry(800, 600, D3DFMT_X8R8G8B8);
    TheFrameClock() = FrameClock{};
    GlobalFlickerLevel() = 0.5f;
    platform::CrtSrand(1);
    SetMaterialPictures(&pictures_);
  }
  void TearDown() override { SetMaterialPictures(nullptr); }

  // A state for `material`, timed like an object that appears at 0 and cycles every 100 s.
  CdxMaterialState Make(CdxDataMaterial& material, float objectOutroEnd = 50.0f) {
    CdxMaterialState s;
    InitMaterialState(s, &material, device_.Get(), 1.0f, false);
    SetMaterialTiming(s, 0.0f, 100.0f, objectOutroEnd);
    return s;
  }
  void At(CdxMaterialState& s, float now) {
    TheFrameClock().sceneTime = now;
    AnimateMaterialState(s, device_.Get());
  }
  static CdxDataMaterial Material(uint32_t colour, uint32_t mainLow, uint32_t mainHigh = 0, float speed = 1.0f) {
    CdxDataMaterial m;
    MaterialFields& f = m.EditFields();
    f.colour = colour;
    f.mainEffect = {mainLow, mainHigh};
    f.mainRange = ValueRange::Of(speed, speed);
    return m;
  }
  platform::gfx::ComPtr<platform::gfx::RecordingDevice> device_;
  FakePictures pictures_;
};

TEST_F(MaterialStateTest, DefaultsAndTheMeshColour) {
  CdxMaterialState s;
  EXPECT_EQ(s.colour1Out, (Rgba{1, 1, 1, 1}));
  EXPECT_FLOAT_EQ(s.colour1Half[0], 0.4667f);
  EXPECT_EQ(s.mainSpeed, 1.0f);
  EXPECT_EQ(s.addressU, 3u);
  EXPECT_EQ(s.borderColour, 0xFF000000u);
  EXPECT_STREQ(s.technique, "T_CA");
  EXPECT_EQ(s.material.Fields().outroFirstRange.minimum, FLT_MAX);
  SetMaterialColourFromMesh(s, Rgba{1.0f, 0.5f, 0.0f, 0.5f}, 7.0f);
  EXPECT_EQ(s.material.Fields().colour, 0x80FF8000u);
  EXPECT_EQ(s.material.Fields().specularPower, 7.0f);
  EXPECT_TRUE(s.material.IsTransparent());
  EXPECT_FLOAT_EQ(s.colour1Out[1], 128.0f / 255.0f);
}

TEST_F(MaterialStateTest, TimelinePhases) {
  struct Case {
    const char* name;
    ValueRange intro, delay, duration;
    float start;
    std::vector<std::pair<float, uint32_t>> phases;
  } cases[] = {
      {"all lengths 0: outro until the object's outro end", ValueRange::Of(0, 0), ValueRange::Of(0, 0),
       ValueRange::Of(0, 0), 1.0f, {{0.5f, 1}, {1.0f, 4}, {50.9f, 4}, {51.0f, 5}}},
      {"a negative delay never ends the main phase", ValueRange::Of(1, 1), ValueRange::Of(-1, -1),
       ValueRange::Of(2, 2), 0.0f, {{0.5f, 2}, {1.0f, 3}, {99.0f, 3}}},
      {"intro, main, outro, done", ValueRange::Of(1, 1), ValueRange::Of(2, 2), ValueRange::Of(3, 3), 0.0f,
       {{0.5f, 2}, {1.5f, 3}, {3.5f, 4}, {6.5f, 5}, {100.5f, 2}}},
  };
  for (const Case& c : cases) {
    CdxDataMaterial m = Material(0xFFFFFFFF, 2);
    MaterialFields& f = m.EditFields();
    f.introRange = c.intro;
    f.outroFirstRange = c.delay;
    f.outroSecondRange = c.duration;
    CdxMaterialState s = Make(m);
    SetMaterialTiming(s, c.start, 100.0f, 50.0f);
    for (const auto& [now, phase] : c.phases) {
      At(s, now);
      EXPECT_EQ(s.phase, phase) << c.name << " at " << now;
    }
  }
}

TEST_F(MaterialStateTest, MainSpeedZeroPlaysAtOne) {
  CdxDataMaterial m = Material(0xFFFFFFFF, 2, 0, 0.0f);
  CdxMaterialState s = Make(m);
  EXPECT_EQ(s.mainSpeed, 1.0f);
  EXPECT_EQ(s.animated, 1);
}

TEST_F(MaterialStateTest, ColourModes) {
  const uint32_t base = 0xFF336699;  // r 0.2, g 0.4, b 0.6
  const float r = 0x33 / 255.0f, g = 0x66 / 255.0f, b = 0x99 / 255.0f;
  struct Case {
    uint32_t mode;
    float m;  // main time with speed 1
    Rgba rgb;
  } cases[] = {
      {6, 0.5f, {1, 0, 0, 1}},     {6, 1.5f, {1, 0.5f, 0, 1}}, {6, 2.5f, {1, 1, 0, 1}},
      {6, 3.5f, {0, 1, 0, 1}},     {6, 4.5f, {0, 0, 1, 1}},    {6, 5.5f, {0.75f, 0, 1, 1}},
      {6, 6.5f, {1, 0, 0.75f, 1}}, {6, 7.5f, {1, 0, 0, 1}},    {4, 1.5f, {b, r, g, 1}},
      {4, 2.5f, {g, b, r, 1}},     {5, 1.5f, {1 - r, 1 - g, 1 - b, 1}}, {5, 2.5f, {r, g, b, 1}},
      {7, 1.5f, {0, 0, 0, 1}},     {8, 1.5f, {r / 2, g / 2, b / 2, 1}}, {2, 0.5f, {0, 0, 0, 1}},
      {2, 0.25f, {r / 2, g / 2, b / 2, 1}}, {10, 0.5f, {r / 2, g / 2, b / 2, 1}},
      {11, 0.3f, {r / 2, g / 2, b / 2, 1}}, {12, 0.3f, {r * 0.75f, g * 0.75f, b * 0.75f, 1}},
      {3, 0.5f, {r / 2 * (1 + std::cos(platform::kPiF / 3)), g / 2 * (1 + std::cos(platform::kPiF / 2)), 0, 1}},
  };
  for (const Case& c : cases) {
    CdxDataMaterial m = Material(base, c.mode);
    CdxMaterialState s = Make(m);
    At(s, c.m);
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(s.colour1Out[i], c.rgb[i], 1e-4f) << c.mode << " at " << c.m << " [" << i << "]";
  }
}

TEST_F(MaterialStateTest, NegativeSpeedsStepBackwards) {
  struct Case {
    uint32_t mode;
    float m;
    Rgba rgb;
  } cases[] = {{6, 0.5f, {1, 0, 0, 1}}, {6, 1.5f, {1, 0, 0.75f, 1}}, {6, 2.5f, {0.75f, 0, 1, 1}},
               {7, 1.5f, {0, 0, 0, 1}}};
  for (const Case& c : cases) {
    CdxDataMaterial m = Material(0xFFFFFFFF, c.mode, 0, -1.0f);
    CdxMaterialState s = Make(m);
    At(s, c.m);
    for (int i = 0; i < 3; ++i) EXPECT_FLOAT_EQ(s.colour1Out[i], c.rgb[i]) << c.mode << " at " << c.m;
  }
}

TEST_F(MaterialStateTest, FlickerDrawsFromTheSequence) {
  CdxDataMaterial full = Material(0xFFFFFFFF, 1), half = Material(0xFFFFFFFF, 9);
  CdxMaterialState a = Make(full), b = Make(half);
  platform::CrtSrand(1);  // 41, 18467, ...
  At(a, 0.1f);
  At(b, 0.1f);
  EXPECT_FLOAT_EQ(a.colour1Out[0], 41.0f / 32767.0f);
  EXPECT_FLOAT_EQ(b.colour1Out[0], 18467.0f / 65534.0f + 0.5f);
  UpdateGlobalFlicker();
  EXPECT_FLOAT_EQ(GlobalFlickerLevel(), 6334.0f / 32767.0f);
}

TEST_F(MaterialStateTest, TransparencyModes) {
  struct Case {
    uint32_t mode;
    float m, alpha;
  } cases[] = {{0x300, 0.5f, 1.0f}, {0x300, 1.5f, 0.0f}, {0x600, 1.5f, 0.5f}, {0x200, 0.5f, 0.0f},
               {0x500, 0.5f, 0.5f}, {0x700, 0.1f, 0.5f}, {0x800, 0.1f, 0.75f}};
  for (const Case& c : cases) {
    CdxDataMaterial m = Material(0xFF808080, c.mode);
    CdxMaterialState s = Make(m);
    At(s, c.m);
    EXPECT_NEAR(s.colour1Out[3], c.alpha, 1e-5f) << std::hex << c.mode << " at " << c.m;
  }
}

TEST_F(MaterialStateTest, ScrollAndScan) {
  struct Case {
    uint32_t high;
    float pictureScale, speed, m;
    int axis;
    float offset;
  } cases[] = {
      {0x1, 1.0f, 6.0f, 1.0f, 0, 0.1f},     {0x100, 1.0f, 6.0f, 1.0f, 1, 0.1f},
      {0x2, 2.0f, 6.0f, 1.0f, 0, 0.1f},     {0x2, 2.0f, 60.0f, 1.5f, 0, 0.5f},
      {0x2, 2.0f, -6.0f, 1.0f, 0, -1.1f},   {0x200, 2.0f, 6.0f, 2.0f, 1, 0.2f},
  };
  for (const Case& c : cases) {
    CdxDataMaterial m = Material(0xFFFFFFFF, 0, c.high, c.speed);
    m.EditFields().pictureScaleX = m.EditFields().pictureScaleY = c.pictureScale;
    CdxMaterialState s = Make(m);
    At(s, c.m);
    EXPECT_NEAR(s.textureOffsetOut[c.axis], c.offset, 1e-4f) << std::hex << c.high << " at " << c.m;
  }
}

TEST_F(MaterialStateTest, FadesOfIntroAndOutro) {
  CdxDataMaterial m = Material(0xFF808080, 0);
  MaterialFields& f = m.EditFields();
  f.introEffect = {0x101, 0};  // fade and illuminate
  f.introRange = ValueRange::Of(2, 2);
  f.outroEffect = {0x200, 0};  // invisible
  f.outroFirstRange = ValueRange::Of(1, 1);
  f.outroSecondRange = ValueRange::Of(2, 2);
  CdxMaterialState s = Make(m);
  At(s, 0.5f);
  EXPECT_NEAR(s.colour1Out[3], 0.25f, 1e-5f);
  EXPECT_NEAR(s.colour1Out[0], 0.25f * 128 / 255.0f, 1e-5f);
  At(s, 2.5f);
  EXPECT_NEAR(s.colour1Out[3], 1.0f, 1e-5f);
  At(s, 3.0f);  // outro entry: fade level 1, base alpha
  EXPECT_NEAR(s.colour1Out[3], 1.0f, 1e-5f);
  At(s, 3.1f);
  EXPECT_EQ(s.colour1Out[3], 0.0f);
}

TEST_F(MaterialStateTest, RandomFills) {
  struct Case {
    uint8_t fill;
    int draws;
  } cases[] = {{0x40, 1}, {0x41, 1}, {0x42, 4}, {0x00, 0}, {0x80, 0}};
  for (const Case& c : cases) {
    CdxDataMaterial m;
    MaterialFields& f = m.EditFields();
    f.fillType = c.fill;
    f.colour = 0xFF000000;
    f.colour2 = 0xFFFFFFFF;
    platform::CrtSrand(1);  // 41 (odd: colour 1), 18467, 6334, 26500
    CdxMaterialState s;
    InitMaterialState(s, &m, device_.Get(), 1.0f, false);
    const int next = platform::CrtRand();
    const int expected[] = {41, 18467, 6334, 26500, 19169};
    EXPECT_EQ(next, expected[c.draws]) << std::hex << int(c.fill);
    if (c.fill == 0x40) {
      EXPECT_EQ(s.colour1Out[0], 0.0f);
    }
    if (c.fill == 0x41) {
      EXPECT_FLOAT_EQ(s.colour1Out[0], 41.0f / 32767.0f);
    }
    if (c.fill == 0x42) {
      EXPECT_FLOAT_EQ(s.colour1Out[0], 41.0f / 32767.0f);
      EXPECT_FLOAT_EQ(s.colour1Out[3], 1.0f);
    }
    EXPECT_EQ(s.singleColour, (c.fill & 0x80) ? 0 : 1);
  }
}

TEST_F(MaterialStateTest, AddressModesAndBorder) {
  struct Case {
    uint8_t tiling;
    float scale, offset;
    uint32_t address, border;
  } cases[] = {{0, 1.0f, 0.0f, 4, 0},         {0, 0.5f, 0.0f, 4, 0xFF112233}, {0, 1.0f, 0.1f, 4, 0xFF112233},
               {1, 0.5f, 0.1f, 1, 0},          {2, 1.0f, 0.0f, 2, 0},          {3, 0.5f, 0.0f, 5, 0xFF112233}};
  for (const Case& c : cases) {
    CdxDataMaterial m;
    MaterialFields& f = m.EditFields();
    f.tilingX = f.tilingY = c.tiling;
    f.pictureScaleX = c.scale;
    f.pictureOffsetX = c.offset;
    f.pictureBorderColour = 0xFF112233;
    CdxMaterialState s;
    InitMaterialState(s, &m, device_.Get(), 1.0f, false);
    EXPECT_EQ(s.addressU, c.address);
    EXPECT_EQ(s.borderColour, c.border) << int(c.tiling) << " " << c.scale << " " << c.offset;
  }
}

TEST_F(MaterialStateTest, PicturePlacement) {
  struct Case {
    uint8_t mode;
    float objectAspect;
    bool picture;
    float u, v;
  } cases[] = {{0, 2.0f, true, 1.0f, 1.0f},       {1, 1.0f, false, 0.75f, 1.0f},  {1, 2.0f, false, 1.0f, 2.0f / 3.0f},
               {2, 2.0f, false, 1.5f, 1.0f},      {3, 1.0f, true, 0.5f, 1.0f},    {3, 4.0f, true, 1.0f, 0.5f},
               {4, 2.0f, true, 1.0f, 1.0f},       {3, 1.0f, false, 0.75f, 1.0f}};
  for (const Case& c : cases) {
    CdxDataMaterial m;
    m.EditFields().pictureScaleBy = c.mode;
    if (c.picture) m.Picture().SetSourceFile(std::u16string(u"/p.png"));
    CdxMaterialState s;
    InitMaterialState(s, &m, device_.Get(), c.objectAspect, false);
    EXPECT_NEAR(s.textureScale[0], c.u, 1e-5f) << int(c.mode) << " " << c.objectAspect;
    EXPECT_NEAR(s.textureScale[1], c.v, 1e-5f) << int(c.mode) << " " << c.objectAspect;
  }
  // A stored picture scale of 0 counts as 1, as the editor stores it.
  CdxDataMaterial zero;
  zero.EditFields().pictureScaleX = 0.0f;
  CdxMaterialState z;
  InitMaterialState(z, &zero, device_.Get(), 1.0f, false);
  EXPECT_EQ(z.textureScale[0], 1.0f);
  CdxDataMaterial centred;
  centred.EditFields().pictureCentre = 1;
  centred.EditFields().pictureScaleX = 0.5f;
  CdxMaterialState s;
  InitMaterialState(s, &centred, device_.Get(), 1.0f, false);
  EXPECT_FLOAT_EQ(s.textureOffsetBase[0], -0.25f);
}

TEST_F(MaterialStateTest, Techniques) {
  struct Case {
    bool texture;
    uint8_t lighting, fill;
    float reflectivity;
    const char* name;
  } cases[] = {{false, 0, 0, 0, "T_CA"},     {true, 0, 0, 0, "T_TA"},      {false, 1, 0, 0, "T_CD"},
               {false, 2, 0x80, 0, "T_CSGL"}, {true, 1, 0x81, 0, "T_TDGS"}, {true, 1, 0, 50, "T_TS_R"},
               {true, 0, 0, 50, "T_TA"},      {false, 2, 0x81, 5, "T_CSGS_R"}, {false, 1, 0x42, 0, "T_CD"}};
  for (const Case& c : cases) {
    CdxDataMaterial m;
    MaterialFields& f = m.EditFields();
    f.lighting = c.lighting;
    f.fillType = c.fill;
    f.reflectivity = c.reflectivity;
    if (c.texture) m.Picture().SetSourceFile(std::u16string(u"/p.png"));
    CdxMaterialState s;
    InitMaterialState(s, &m, device_.Get(), 1.0f, false);
    EXPECT_STREQ(s.technique, c.name);
  }
}

TEST_F(MaterialStateTest, AlbumPictureSharedByAnObjectsInstances) {
  PictureEntry p1{1, 1, false}, p2{2, 1, true}, p3{3, 1, false};
  pictures_.album.pictures = {&p1, &p2, &p3};
  CdxDataMaterial m;
  m.Picture().SetAlbumSource(3);
  SharedAlbumState shared;
  CdxMaterialState s[3];
  for (CdxMaterialState& state : s) {
    InitMaterialState(state, &m, device_.Get(), 1.0f, true, &shared);
    SetMaterialTiming(state, 0.0f, 10.0f, 5.0f);
  }
  for (CdxMaterialState& state : s) At(state, 0.5f);
  for (CdxMaterialState& state : s) EXPECT_EQ(state.texture, &p1);
  // The next cycle: the first state takes the next picture, the others reuse it.
  for (CdxMaterialState& state : s) {
    At(state, 10.5f);
    AdvanceAlbumPicture(state, device_.Get());
  }
  for (CdxMaterialState& state : s) EXPECT_EQ(state.texture, &p2);
  EXPECT_TRUE(IsMaterialTransparent(s[0]));
  // Without sharing each state steps the album itself.
  pictures_.album.cursor = 0;
  CdxMaterialState a, b;
  InitMaterialState(a, &m, device_.Get(), 1.0f, false);
  InitMaterialState(b, &m, device_.Get(), 1.0f, false);
  At(a, 0.5f);
  At(b, 0.5f);
  EXPECT_EQ(a.texture, &p1);
  EXPECT_EQ(b.texture, &p2);
}

// Decided rule: a material is translucent now by the alpha it shows (and a
// gradient's second alpha), not by its blue channel.
TEST_F(MaterialStateTest, TranslucentNowLooksAtAlphaOnly) {
  struct Case {
    uint32_t colour, colour2;
    uint8_t fill;
    bool translucent;
  } cases[] = {{0xFFFFFF00, 0xFFFFFFFF, 0, false}, {0xEFFFFFFF, 0xFFFFFFFF, 0, true},
               {0xF0FFFFFF, 0xFFFFFFFF, 0, false}, {0xFFFFFFFF, 0x10FFFFFF, 0, false},
               {0xFFFFFFFF, 0x10FFFFFF, 0x80, true}};
  for (const Case& c : cases) {
    CdxDataMaterial m;
    MaterialFields& f = m.EditFields();
    f.colour = c.colour;
    f.colour2 = c.colour2;
    f.fillType = c.fill;
    CdxMaterialState s;
    InitMaterialState(s, &m, device_.Get(), 1.0f, false);
    EXPECT_EQ(IsMaterialTranslucentNow(s), c.translucent) << std::hex << c.colour << " " << c.colour2;
  }
}

// Decided rule: entering the outro, the main effect is evaluated where the main
// phase ended, so the outro starts from the colour last shown.
TEST_F(MaterialStateTest, OutroStartsFromTheLastMainColour) {
  CdxDataMaterial m = Material(0xFFFFFFFF, 2);  // throb at one cycle per second
  MaterialFields& f = m.EditFields();
  f.outroFirstRange = ValueRange::Of(0.25f, 0.25f);  // main ends a quarter into a throb: factor 0.5
  f.outroSecondRange = ValueRange::Of(10.0f, 10.0f);
  f.outroEffect = {0x1, 0};  // illuminate from the base
  CdxMaterialState s = Make(m);
  At(s, 0.2f);
  At(s, 0.3f);
  ASSERT_EQ(s.phase, 4u);
  EXPECT_NEAR(s.colour1Base[0], 0.5f, 1e-4f);
}

TEST_F(MaterialStateTest, BindSetsTheEffectAndSamplerZero) {
  platform::gfx::ComPtr<platform::gfx::Effect> effect;
  ASSERT_EQ(D3DXCreateEffectFromResourceW(device_.Get(), 116, 0, nullptr, effect.ReleaseAndGetAddressOf()), S_OK);
  CdxDataMaterial m;
  MaterialFields& f = m.EditFields();
  f.fillType = 0x80;
  f.colour = 0xFF336699;
  f.colour2 = 0x80FF0000;
  f.fillAngle = 0.5f;
  f.lighting = 2;
  f.specularPower = 12.0f;
  f.reflectivity = 0.25f;
  f.tilingX = 2;
  f.tilingY = 3;
  f.pictureScaleY = 2.0f;
  f.pictureBorderColour = 0xFF445566;
  CdxMaterialState s;
  InitMaterialState(s, &m, device_.Get(), 1.0f, false);
  device_->ClearCalls();
  BindMaterialState(s, device_.Get(), effect.Get(), FetchParameterHandles(effect.Get()));
  EXPECT_STREQ(effect->GetCurrentTechnique(), "T_CSGL_R");
  D3DXVECTOR4 v;
  ASSERT_EQ(effect->GetVector("g_rgbaOjectDiffuse", &v), S_OK);
  EXPECT_FLOAT_EQ(v.x, 0x33 / 255.0f);
  EXPECT_FLOAT_EQ(v.w, 1.0f);
  ASSERT_EQ(effect->GetVector("g_rgbaOjectDiffuse2", &v), S_OK);
  EXPECT_FLOAT_EQ(v.w, 0x80 / 255.0f);
  float value = 0.0f;
  effect->GetFloat("g_fEffect1", &value);
  EXPECT_EQ(value, 0.5f);
  effect->GetFloat("g_fObjectSpecularPower", &value);
  EXPECT_EQ(value, 12.0f);
  effect->GetFloat("g_fReflectivity", &value);
  EXPECT_EQ(value, 0.25f);
  ASSERT_EQ(effect->GetVector("g_vTextureScale", &v), S_OK);
  EXPECT_EQ(v.x, 1.0f);
  EXPECT_EQ(v.y, 0.5f);
  const auto calls = device_->CallsNamed("SetSamplerState");
  ASSERT_EQ(calls.size(), 3u);
  EXPECT_EQ(calls[0].b, uint32_t(D3DSAMP_ADDRESSU));
  EXPECT_EQ(calls[0].c, 2u);
  EXPECT_EQ(calls[1].b, uint32_t(D3DSAMP_ADDRESSV));
  EXPECT_EQ(calls[1].c, 5u);
  EXPECT_EQ(calls[2].b, uint32_t(D3DSAMP_BORDERCOLOR));
  EXPECT_EQ(calls[2].c, 0u);  // no scale above 1 nor offset on a clamped axis
}

}  // namespace
