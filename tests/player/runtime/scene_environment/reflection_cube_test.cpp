// The reflection cube on the OpenGL device: each way of making it, sampled
// along the six axis directions on the headless EGL framebuffer, against
// colours worked out from the mode's formula; and every failure falling back
// to the background-colour cube.
#include <array>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/core/resources.h"
#include "platform/gfx/device/effect.h"
#include "platform/gfx/device/gl_fixture.h"
#include "platform/gfx/device/picture_files.h"
#include "platform/gfx/pictures/texture_loader.h"
#include "player/runtime/base/player_state.h"
#include "player/runtime/scene_environment/scene_environment.h"
#include "scene_model/embedded_data_map.h"
#include "scene_model/scene_record.h"
#include "scene_model/texture_cube_record.h"

using namespace player::runtime;
using namespace scene_model;

namespace {

using platform::gfx::ComPtr;
using platform::gfx::test::Bytes;

// +X, -X, +Y, -Y, +Z, -Z: the cube's face order.
constexpr float kAxes[6][3] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
using AxisColours = std::array<D3DCOLOR, 6>;

// Compiled with the device's ShaderPrelude prepended (see SetUp); the vertex shader only passes
// each corner through gfxFromD3DClip, so the squares drawn in Sample land where their D3D clip
// coordinates put them.
const char* kVs = R"(
in vec3 in_Position;
void main() { gl_Position = gfxFromD3DClip(vec4(in_Position, 1.0)); }
)";
// The output colour depends on g_dir alone, not on the pixel, so each square drawn in Sample is a
// flat patch of whatever the cube holds along that square's axis.
const char* kFs = R"(
uniform vec3 g_dir;
uniform samplerCube S_Cube;
out vec4 o_colour;
void main() { o_colour = texture(S_Cube, g_dir); }
)";

// RGB samples of a picture whose colour depends on the column only.
Bytes ColumnPicture(uint32_t width, uint32_t height, const std::vector<D3DCOLOR>& columns) {
  // Rows are written top to bottom, three bytes per texel taken from the D3DCOLOR's red, green and
  // blue bytes; columns needs at least width entries, and alpha is dropped.
  Bytes rgb;
  for (uint32_t y = 0; y < height; ++y)
    for (uint32_t x = 0; x < width; ++x) {
      const D3DCOLOR c = columns[x];
      rgb.insert(rgb.end(), {uint8_t(c >> 16), uint8_t(c >> 8), uint8_t(c)});
    }
  // PNG colour type 2 is plain RGB, which is why three bytes per texel are enough.
  return platform::gfx::test::MakePng(width, height, 2, rgb);
}

// 3 x 3, the centre 0xC08040 and the rest 0x102030.
Bytes CentrePicture() {
  Bytes rgb;
  for (int i = 0; i < 9; ++i) {
    // Index 4 of a row-major 3 x 3 grid is row 1, column 1, the only texel not on the border.
    const bool centre = i == 4;
    rgb.insert(rgb.end(), {uint8_t(centre ? 0xC0 : 0x10), uint8_t(centre ? 0x80 : 0x20), uint8_t(centre ? 0x40 : 0x30)});
  }
  return platform::gfx::test::MakePng(3, 3, 2, rgb);
}

// Each test compiles one cube-sampling program and gets a fresh PlayerState on both SetUp and
// TearDown, because the tests below set its log path and gallery folder and must not leak them
// into each other.
class ReflectionCubePixels : public platform::gfx::test::GlFixture {
 protected:
  void SetUp() override {
    GlFixture::SetUp();
    // A failed GlFixture setup leaves no usable device, so nothing below may run.
    if (HasFatalFailure()) return;
    const std::string prelude(platform::gfx::DeviceBackend::ShaderPrelude());
    std::string log;
    program_ = Backend(device_.Get())->CreateProgram("cube", prelude + kVs, prelude + kFs, &log);
    ASSERT_TRUE(program_) << log;
    // Sample writes these by index: slot 0 is the direction uniform and slot 1 the cube sampler.
    params_.resize(2);
    params_[0].name = "g_dir";
    params_[0].type = platform::gfx::ParamType::Float3;
    params_[1].name = "S_Cube";
    params_[1].type = platform::gfx::ParamType::TextureCube;
    // The FVF is position only, matching the three-float, 12-byte vertices of Sample; with culling
    // off the winding of its triangles does not matter.
    device_->SetFVF(0x002);
    device_->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    Player() = PlayerState{};
  }
  void TearDown() override {
    Player() = PlayerState{};
    GlFixture::TearDown();
  }

  // Only face 0 is pointed at the entry, and the cube is made from that face; each call sets the
  // face's source afresh, so a case uses whatever it embedded last.
  void EmbedFace(const std::u16string& name, const Bytes& bytes) {
    EmbeddedDataEntry entry;
    entry.data = std::make_shared<std::vector<uint8_t>>(bytes);
    entry.size = uint32_t(bytes.size());
    entry.status = S_OK;
    map_.Put(name, entry);
    record_.Face(0).AssignSource(SourceKind::Embedded, Guid{}, 0, name);
  }

  // The default background 0xFF336699 is the colour the fallback cases expect back, as 0x336699
  // once alpha is dropped.
  ReflectionCube Make(uint32_t mode, uint32_t size, uint32_t background = 0xFF336699) {
    record_.SetMode(mode);
    record_.SetReflectionSize(size);
    return MakeReflectionCube(device_.Get(), record_, background, &map_);
  }

  // The cube sampled along each axis, one 8 x 8 square per direction.
  AxisColours Sample(platform::gfx::CubeTexture* cube) {
    // The texture has to be in the parameter before SetProgram so the sampler binds this cube.
    params_[1].texture = cube;
    Backend(device_.Get())->SetProgram(program_.Get(), &params_);
    device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
    for (int f = 0; f < 6; ++f) {
      // 12 bytes are the three floats of axis f, copied into the direction uniform before that
      // axis's square is drawn.
      std::memcpy(params_[0].f.data(), kAxes[f], 12);
      // Square f spans clip x from f/4 - 1 to f/4 - 0.75: f = 0 gives -1 to -0.75 and f = 5 gives
      // 0.25 to 0.5, all six sharing the strip from y = 0.5 to the top edge.
      const float x0 = float(f * 8) / 32.0f - 1.0f, x1 = float(f * 8 + 8) / 32.0f - 1.0f;
      // Two triangles cover the square; each draw uses the uniform value set just before it.
      const float v[6][3] = {{x0, 1, 0.5f}, {x1, 1, 0.5f}, {x1, 0.5f, 0.5f},
                             {x0, 1, 0.5f}, {x1, 0.5f, 0.5f}, {x0, 0.5f, 0.5f}};
      EXPECT_EQ(device_->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 2, v, 12), S_OK);
    }
    ReadFrame();
    AxisColours out;
    for (int f = 0; f < 6; ++f) {
      // Pixel (f * 8 + 4, 4) is the middle of square f's 8 x 8 patch; the colour is repacked as
      // 0xRRGGBB with no alpha, the form the expected values use.
      const platform::gfx::test::Bgra p = Pixel(f * 8 + 4, 4);
      out[f] = D3DCOLOR(p.r << 16 | p.g << 8 | p.b);
    }
    return out;
  }

  ::testing::AssertionResult Matches(const ReflectionCube& cube, const AxisColours& want, int tolerance = 1) {
    // Anything but a cube texture fails before sampling, so a missing or flat texture cannot pass.
    if (!cube.texture) return ::testing::AssertionFailure() << "no cube";
    if (cube.texture->GetType() != D3DRTYPE_CUBETEXTURE) return ::testing::AssertionFailure() << "not a cube";
    const AxisColours got = Sample(cube.texture.Get());
    // Shifts 0, 8 and 16 compare blue, green and red; alpha is never compared.
    for (int f = 0; f < 6; ++f)
      for (int s = 0; s < 24; s += 8)
        if (std::abs(int((got[f] >> s) & 0xFF) - int((want[f] >> s) & 0xFF)) > tolerance)
          return ::testing::AssertionFailure() << "axis " << f << ": " << std::hex << got[f] << " != " << want[f];
    return ::testing::AssertionSuccess();
  }

  ComPtr<platform::gfx::ShaderProgram> program_;
  std::vector<platform::gfx::ProgramParam> params_;
  CdxDataTextureCube record_;
  EmbeddedDataMap map_;
};

TEST_F(ReflectionCubePixels, RainbowAndBackgroundCubesWithoutPicture) {
  // Each channel is (component + 1) / 2 of the axis, scaled to 255: +X (1, 0, 0) gives 0xFF, 0x80,
  // 0x80; the half step of 127.5 is why this test allows a tolerance of 2.
  const AxisColours rainbow = {0xFF8080, 0x008080, 0x80FF80, 0x800080, 0x8080FF, 0x808000};
  struct Case {
    uint32_t mode, size, edge;
    AxisColours want;
  } cases[] = {
      {0, 0x1000001, 256, rainbow},
      {1, 64, 64, rainbow},
      {0x1000000, 0x1000002, 2, {0x336699, 0x336699, 0x336699, 0x336699, 0x336699, 0x336699}},
  };
  for (const Case& c : cases) {
    const ReflectionCube cube = Make(c.mode, c.size);
    ASSERT_TRUE(cube.texture);
    EXPECT_EQ(cube.texture->Width(), c.edge);
    EXPECT_EQ(cube.texture->Format(), D3DFMT_R8G8B8);
    EXPECT_EQ(cube.samplerFilterMip, -1);  // no face picture: left as it was
    EXPECT_FLOAT_EQ(cube.reflectionSize, 1.5f);
    EXPECT_TRUE(Matches(cube, c.want, 2)) << std::hex << c.mode;
  }
}

// The rainbow room is filled a face at a time, not through the fill
// callback: every texel of every face must still be the callback's.
TEST_F(ReflectionCubePixels, TheRainbowRoomHasTheTexelsOfTheFillCallback) {
  // Sizes 1 and 3 are taken as they are, 0 becomes the default edge and 0x1000001 an automatic
  // one, so the comparison covers odd, tiny and larger faces.
  for (const uint32_t size : {1u, 3u, 0u, 0x1000001u}) {
    const ReflectionCube cube = Make(CdxDataTextureCube::kModeRainbowRoom, size);
    ASSERT_TRUE(cube.texture);
    const UINT edge = cube.texture->Width();
    ComPtr<IDirect3DCubeTexture9> filled;
    ASSERT_EQ(D3DXCreateCubeTexture(device_.Get(), edge, 1, 0, D3DFMT_R8G8B8, D3DPOOL_MANAGED,
                                    filled.ReleaseAndGetAddressOf()),
              S_OK);
    CubeFillContext context;
    InitCubeFillContext(&context);
    context.mode = CdxDataTextureCube::kModeRainbowRoom;
    PrepareCubeFill(&context);
    // The reference cube is one mip level in the same format, filled texel by texel through the
    // callback; 434 counts three bytes per R8G8B8 texel, so the memcmp covers every texel of level
    // 0.
    ASSERT_EQ(D3DXFillCubeTexture(filled.Get(), FillReflectionCube, &context), S_OK);
    ASSERT_EQ(cube.texture->Format(), filled->Format());
    const size_t bytes = size_t(edge) * edge * 3;
    for (UINT face = 0; face < 6; ++face) {
      EXPECT_EQ(std::memcmp(cube.texture->Bits(face, 0), filled->Bits(face, 0), bytes), 0)
          << "edge " << edge << ", face " << face;
    }
  }
}

TEST_F(ReflectionCubePixels, FlatPicturesAreMappedAroundTheScene) {
  // Columns 1 and 2 alike: the roof and floor texels of the wrap jitter between them.
  const std::vector<D3DCOLOR> columns = {0x000000, 0x202020, 0x202020, 0x400000, 0x004000,
                                         0x000040, 0x600060, 0x006060};
  struct Case {
    const char* what;
    uint32_t mode, size;
    Bytes picture;
    uint32_t edge;
    AxisColours want;
  } cases[] = {
      {"behind viewer", 0x10000002, 3, CentrePicture(), 3, {0, 0, 0, 0, 0, 0xC08040}},
      {"six sides", 0x10000000, 3, CentrePicture(), 3,
       {0xC08040, 0xC08040, 0xC08040, 0xC08040, 0xC08040, 0xC08040}},
      {"wrap round four walls", 0x11000000, 5, ColumnPicture(8, 3, columns), 5,
       {columns[1], columns[5], columns[1], columns[1], columns[7], columns[3]}},
      {"automatic size", 0x10000000, 0x1000001, CentrePicture(), 3,
       {0xC08040, 0xC08040, 0xC08040, 0xC08040, 0xC08040, 0xC08040}},
  };
  for (const Case& c : cases) {
    EmbedFace(u"face.png", c.picture);
    const ReflectionCube cube = Make(c.mode, c.size);
    ASSERT_TRUE(cube.texture) << c.what;
    EXPECT_EQ(cube.texture->Width(), c.edge) << c.what;
    // A face picture was loaded, so the filter mip becomes 0 rather than the -1 of the cubes
    // without a picture.
    EXPECT_EQ(cube.samplerFilterMip, 0) << c.what;
    EXPECT_TRUE(Matches(cube, c.want)) << c.what;
  }
}

TEST_F(ReflectionCubePixels, CubeImagesLoadAsTheyAreAndFlatDdsFilesAsPictures) {
  const D3DCOLOR faces[6] = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00, 0xFF00FF, 0x00FFFF};
  Bytes payload;
  for (D3DCOLOR f : faces)
    for (int i = 0; i < 4; ++i) platform::gfx::test::PutLe32(payload, 0xFF000000 | f);
  platform::gfx::test::DdsOptions cube;
  cube.width = cube.height = 2;
  cube.cube = true;
  EmbedFace(u"room.dds", platform::gfx::test::MakeDds(cube, payload));
  const ReflectionCube loaded = Make(0x10000000, 0x1000001);
  EXPECT_EQ(loaded.samplerFilterMip, 2);
  EXPECT_TRUE(Matches(loaded, {faces[0], faces[1], faces[2], faces[3], faces[4], faces[5]}, 0));

  // A DDS that holds no cube is a flat picture on six sides.
  Bytes flat;
  for (int i = 0; i < 16; ++i) platform::gfx::test::PutLe32(flat, 0xFF405060);
  EmbedFace(u"flat.dds", platform::gfx::test::MakeDds(platform::gfx::test::DdsOptions{}, flat));
  const ReflectionCube filled = Make(0x11000001, 0x1000001);
  EXPECT_EQ(filled.samplerFilterMip, 0);
  ASSERT_TRUE(filled.texture);
  // The flat file is sampled through the fill, and the automatic size gives this picture an edge
  // of 4.
  EXPECT_EQ(filled.texture->Width(), 4u);
  EXPECT_TRUE(Matches(filled, {0x405060, 0x405060, 0x405060, 0x405060, 0x405060, 0x405060}));
}

// Every failure still yields a 2-edge cube of the background colour; filterMip separates failures
// before a picture loaded (-1) from those after it (0).
TEST_F(ReflectionCubePixels, WhateverFailsTheBackgroundColourReflects) {
  const AxisColours background = {0x336699, 0x336699, 0x336699, 0x336699, 0x336699, 0x336699};
  struct Case {
    const char* what;
    uint32_t mode, size;
    Bytes picture;  // empty: the face names an entry the map lacks
    int32_t filterMip;
    uint64_t spareMemory;  // 0: the device's whole budget
  } cases[] = {
      {"not a picture", 0x10000000, 0x1000001, Bytes{'n', 'o', 'p', 'e'}, -1, 0},
      {"missing entry", 0x11000001, 0x1000001, Bytes{}, -1, 0},
      {"size beyond the largest cube", 0x10000000, 4096, CentrePicture(), 0, 0},
      {"rainbow beyond the largest cube", 0, 4096, Bytes{}, -1, 0},
      {"cube beyond the video memory", 0x10000000, 0x1000001, ColumnPicture(64, 64, std::vector<D3DCOLOR>(64, 0xFF)),
       0, 40000},
  };
  for (const Case& c : cases) {
    if (c.picture.empty()) {
      record_.Face(0).AssignSource(SourceKind::Embedded, Guid{}, 0, u"absent.png");
    } else {
      EmbedFace(u"face.png", c.picture);
    }
    // The budget is saved and put back right after Make, so a reduced budget only affects this
    // case and never the fixture or later cases.
    const uint64_t budget = device_->Memory()->Budget();
    // Only spareMemory bytes above what is already in use are left for the cube and its picture.
    if (c.spareMemory) device_->SetVideoMemoryBudget(device_->Memory()->Used() + c.spareMemory);
    const ReflectionCube cube = Make(c.mode, c.size);
    device_->SetVideoMemoryBudget(budget);
    ASSERT_TRUE(cube.texture) << c.what;
    EXPECT_EQ(cube.texture->Width(), 2u) << c.what;
    EXPECT_EQ(cube.samplerFilterMip, c.filterMip) << c.what;
    EXPECT_TRUE(Matches(cube, background)) << c.what;
  }
  // Not even the background cube: no reflection, and the effect keeps its own.
  device_->SetVideoMemoryBudget(device_->Memory()->Used());
  EXPECT_FALSE(Make(0, 0x1000001).texture);
}

TEST_F(ReflectionCubePixels, RefusedCubeSizesAreLogged) {
  const std::filesystem::path log = std::filesystem::temp_directory_path() / "scene_environment_refused.log";
  // Removing the log first keeps text left by an earlier run from satisfying the find below.
  std::filesystem::remove(log);
  Player().logPath = log.string();
  // 2049 is one past the 2048 edge limit, so the size is refused, the fallback cube has edge 2,
  // and the refused number must appear in the log.
  EXPECT_EQ(Make(0, 2049).texture->Width(), 2u);
  std::ifstream in(log);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_NE(text.find("2049"), std::string::npos) << text;
  std::filesystem::remove(log);
}

TEST_F(ReflectionCubePixels, PathsExpandTheGalleryFolder) {
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / "scene_environment_gallery";
  std::filesystem::create_directories(dir);
  const Bytes png = CentrePicture();
  std::ofstream(dir / "pic.png", std::ios::binary).write(reinterpret_cast<const char*>(png.data()), long(png.size()));
  // The folder is given with its own trailing slash while the stored path uses a backslash after
  // the token; the picture must still be found.
  Player().galleryFolder = dir.u16string() + u"/";
  record_.Face(0).AssignSource(SourceKind::File, Guid{}, 0, u"<GALLERY>\\pic.png");
  const ReflectionCube cube = Make(0x10000000, 3);
  EXPECT_EQ(cube.samplerFilterMip, 0);
  EXPECT_TRUE(Matches(cube, {0xC08040, 0xC08040, 0xC08040, 0xC08040, 0xC08040, 0xC08040}));

  // A path longer than a stored path can be names no picture.
  record_.Face(0).AssignSource(SourceKind::File, Guid{}, 0, std::u16string(300, u'a'));
  const ReflectionCube none = Make(0x10000000, 3);
  // With no picture loaded the mip stays at -1 and the fallback cube has edge 2.
  EXPECT_EQ(none.samplerFilterMip, -1);
  EXPECT_EQ(none.texture->Width(), 2u);
  std::filesystem::remove_all(dir);
}

TEST_F(ReflectionCubePixels, SceneEnvironmentSetsTheEffectValues) {
  CdxDataScene scene;
  // The ambient colour is ARGB: x, y and z take red 0x40, green 0x20 and blue 0x10, and w takes
  // alpha 0x80, each divided by 255.
  scene.ambientColour = 0x80402010;
  scene.backgroundColour = 0xFF102030;
  scene.drawingOrderFlags = 5;
  scene.Reflections().SetMode(0x1000000);
  scene.Reflections().SetReflectionDistance(250);
  SceneEnvironment env;
  // A null device is refused with E_POINTER before anything else happens.
  EXPECT_EQ(MakeSceneEnvironment(nullptr, scene, nullptr, &env), E_POINTER);
  ASSERT_EQ(MakeSceneEnvironment(device_.Get(), scene, nullptr, &env), S_OK);
  EXPECT_EQ(env.backgroundColour, 0xFF102030u);
  EXPECT_EQ(env.drawingOrderFlags, 5u);
  EXPECT_NEAR(env.ambientLight.x, 0x40 / 255.0f, 1e-6f);
  EXPECT_NEAR(env.ambientLight.y, 0x20 / 255.0f, 1e-6f);
  EXPECT_NEAR(env.ambientLight.z, 0x10 / 255.0f, 1e-6f);
  EXPECT_NEAR(env.ambientLight.w, 0x80 / 255.0f, 1e-6f);
  // Reflection mode 0x1000000 is the background-colour cube, so all six axes show the scene's
  // background 0x102030.
  EXPECT_TRUE(Matches(env.reflection, {0x102030, 0x102030, 0x102030, 0x102030, 0x102030, 0x102030}));

  std::span<const unsigned char> blob;
  ASSERT_EQ(platform::LoadBlob(116, blob), S_OK);
  ComPtr<platform::gfx::Effect> effect;
  ASSERT_EQ(platform::gfx::CreateEffect(device_.Get(), std::string_view(reinterpret_cast<const char*>(blob.data()), blob.size()),
                              0, nullptr, effect.ReleaseAndGetAddressOf()),
            S_OK);
  // The preset 7 shows whether the environment writes the mip: with samplerFilterMip at -1 it must
  // be left untouched.
  effect->SetInt("g_iSamplerFilterMip", 7);
  SetSceneEnvironmentEffectValues(effect.Get(), FetchParameterHandles(effect.Get()), env);
  D3DXVECTOR4 ambient;
  float size = 0;
  int32_t mip = 0;
  ComPtr<platform::gfx::BaseTexture> bound;
  ASSERT_EQ(effect->GetVector("g_rgbaLightAmbient", &ambient), S_OK);
  EXPECT_EQ(ambient, env.ambientLight);
  ASSERT_EQ(effect->GetFloat("g_fReflectionSize", &size), S_OK);
  // The reflection distance of 250 set on the scene reaches the effect as 2.5.
  EXPECT_FLOAT_EQ(size, 2.5f);
  ASSERT_EQ(effect->GetTexture("g_tObjectReflection", bound.ReleaseAndGetAddressOf()), S_OK);
  EXPECT_EQ(bound.Get(), env.reflection.texture.Get());
  ASSERT_EQ(effect->GetInt("g_iSamplerFilterMip", &mip), S_OK);
  EXPECT_EQ(mip, 7);  // no face picture: kept

  // Now the mip is written (2), while a null texture leaves the cube bound earlier in place.
  env.reflection.samplerFilterMip = 2;
  env.reflection.texture.Reset();
  SetSceneEnvironmentEffectValues(effect.Get(), FetchParameterHandles(effect.Get()), env);
  ASSERT_EQ(effect->GetInt("g_iSamplerFilterMip", &mip), S_OK);
  EXPECT_EQ(mip, 2);
  ASSERT_EQ(effect->GetTexture("g_tObjectReflection", bound.ReleaseAndGetAddressOf()), S_OK);
  EXPECT_TRUE(bound);  // without a new cube the previous one stays
}

}  // namespace
