// Whole frames of small documents through the device steps and the frame path
// on the EGL framebuffer, against values worked out by hand: each technique
// family, the reflection of a uniform cube, blending order, the depth clear
// of a higher layer, and overlay text kept inside its object's rectangle.
#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/core/text.h"
#include "platform/gfx/backend/device_backend.h"
#include "platform/gfx/device/device.h"
#include "platform/gfx/gl/context.h"
#include "platform/registry/registry_fixture.h"
#include "player/runtime/base/player_state.h"
#include "player/runtime/drawing/device_lifecycle.h"
#include "player/runtime/drawing/runtime_wiring.h"
#include "player/runtime/scene/object_instance.h"
#include "player/runtime/scene/scene_instance.h"
#include "scene_model/data_file.h"

using namespace player::runtime;
using namespace scene_model;

namespace {

constexpr uint32_t kCube = 0x10000000;
constexpr UINT kWidth = 96, kHeight = 64;
constexpr uint16_t kFileSource = 2;

ValueRange Fixed(float v) { return ValueRange::Of(v, v); }

struct Rgb {
  int r, g, b;
};

Rgb Unpack(uint32_t c) { return {int((c >> 16) & 0xFF), int((c >> 8) & 0xFF), int(c & 0xFF)}; }

// A thin square facing the camera at the screen's centre, `size` times the
// smaller screen side, `depth` (fraction of the screen depth) in front of or
// behind the screen plane; colour ARGB, unlit unless `lit` (1 diffuse, 2 with
// highlight).
std::unique_ptr<CdxDataObject> Square(uint32_t colour, float size = 2.0f, float depth = 0.0f, uint8_t lit = 0,
                                      float power = 0.0f) {
  auto object = std::make_unique<CdxDataObject>(kCube);
  object->values.position = {Fixed(0.5f), Fixed(0.5f), Fixed(depth)};
  object->SetScale(Fixed(size), Fixed(size), Fixed(0.01f));
  object->SetMaterialColor(kOwnMaterialKey, colour);
  const uint8_t on = lit != 0;
  object->SetMaterialLighting(kOwnMaterialKey, &on, &power);
  return object;
}

// A white light far out on the axis between the camera and the screen's centre.
std::unique_ptr<CdxDataObject> LightAhead() {
  auto light = std::make_unique<CdxDataObject>(kCube);
  light->values.position = {Fixed(0.5f), Fixed(0.5f), Fixed(-1000.0f)};
  light->SetMaterialColor(kOwnMaterialKey, 0xFFFFFFFFu);
  return light;
}

class ScenePixels : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    context_ = platform::gfx::CreateHeadlessContext(&error);
    ASSERT_TRUE(context_) << error;
    platform::gfx::Device::Settings settings;
    settings.width = kWidth;
    settings.height = kHeight;
    settings.samples = 0;
    ASSERT_EQ(platform::gfx::CreateGlDevice(settings, device_.ReleaseAndGetAddressOf()), S_OK);
    char tmpl[] = "/tmp/scene-pixels-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    folder_ = tmpl;
    setenv("XDG_CACHE_HOME", folder_.c_str(), 1);
    Player() = PlayerState{};
    TheRuntimeDevice() = RuntimeDevice{};
    WirePlayerRuntime();
  }
  void TearDown() override {
    RuntimeDeviceLost({});
    RuntimeDeviceDestroyed();
    TheRuntimeDevice() = RuntimeDevice{};
    Player().theDocument = nullptr;
    device_.Reset();
    context_.reset();
    std::filesystem::remove_all(folder_);
    unsetenv("XDG_CACHE_HOME");
  }

  // Builds the runtime from `scene` and draws one frame at 1 s.
  void Draw(std::unique_ptr<CdxDataScene> scene) {
    RuntimeDeviceLost({});
    RuntimeDeviceDestroyed();
    document_.Clear(true);
    ASSERT_EQ(document_.AddFirstScene(std::move(scene)), S_OK);
    Player().theDocument = &document_;
    const D3DSURFACE_DESC desc = device_->BackBufferDesc();
    ASSERT_EQ(RuntimeDeviceCreated(device_.Get(), desc, {}), S_OK);
    ASSERT_EQ(RuntimeDeviceReset(device_.Get(), desc, {}), S_OK);
    ASSERT_FALSE(RuntimeWantsErrorScene());
    ASSERT_EQ(RenderSceneFrame(device_.Get(), 1.0), S_OK);
    ReadFrame();
  }
  void ReadFrame() {
    platform::gfx::ComPtr<platform::gfx::Surface> target, copy;
    ASSERT_EQ(device_->GetRenderTarget(0, target.ReleaseAndGetAddressOf()), S_OK);
    ASSERT_EQ(device_->CreateOffscreenPlainSurface(kWidth, kHeight, D3DFMT_X8R8G8B8, D3DPOOL_SYSTEMMEM,
                                                   copy.ReleaseAndGetAddressOf()),
              S_OK);
    ASSERT_EQ(device_->GetRenderTargetData(target.Get(), copy.Get()), S_OK);
    D3DLOCKED_RECT locked;
    ASSERT_EQ(copy->LockRect(&locked, nullptr, D3DLOCK_READONLY), S_OK);
    frame_.assign(size_t(kWidth) * kHeight, 0);
    for (UINT y = 0; y < kHeight; ++y) {
      const auto* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(locked.pBits) + y * locked.Pitch);
      for (UINT x = 0; x < kWidth; ++x) frame_[y * kWidth + x] = row[x] & 0xFFFFFF;
    }
    copy->UnlockRect();
  }
  Rgb At(int x, int y) const { return Unpack(frame_[size_t(y) * kWidth + size_t(x)]); }
  Rgb Centre() const { return At(kWidth / 2, kHeight / 2); }
  static ::testing::AssertionResult Near(Rgb got, Rgb want, int tolerance = 2) {
    if (std::abs(got.r - want.r) <= tolerance && std::abs(got.g - want.g) <= tolerance &&
        std::abs(got.b - want.b) <= tolerance) {
      return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "got (" << got.r << ", " << got.g << ", " << got.b << "), want ("
                                         << want.r << ", " << want.g << ", " << want.b << ")";
  }
  static std::unique_ptr<CdxDataScene> NewScene(uint32_t background = 0xFF000000u, uint32_t ambient = 0xFF000000u) {
    auto scene = std::make_unique<CdxDataScene>();
    scene->backgroundColour = background;
    scene->ambientColour = ambient;
    return scene;
  }
  // A 16 x 16 PNG of one colour in the test's folder.
  std::u16string Picture(uint32_t rgb) {
    const std::string path = folder_ + "/picture.png";
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 16, 16, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_FillRect(s, nullptr, 0xFF000000u | rgb);
    EXPECT_EQ(IMG_SavePNG(s, path.c_str()), 0);
    SDL_FreeSurface(s);
    return platform::Utf8ToUtf16(path);
  }

  std::unique_ptr<platform::gfx::GlContext> context_;
  platform::gfx::ComPtr<platform::gfx::Device> device_;
  CdxDataFile document_;
  std::vector<uint32_t> frame_;
  std::string folder_;
  TempRegistryRoot registry_;
};

TEST_F(ScenePixels, TechniqueFamilies) {
  const int ambient = 0x20;
  struct Case {
    const char* name;
    std::function<void(CdxDataScene&)> build;
    Rgb centre;
  } cases[] = {
      {"unlit colour is exact", [](CdxDataScene& s) { s.AddObject(Square(0xFF336699u), false); }, {0x33, 0x66, 0x99}},
      {"textured: picture times colour",
       [this](CdxDataScene& s) {
         auto square = Square(0xFFFFFFFFu);
         const std::u16string path = Picture(0x80C040);
         square->SetMaterialPicture(kOwnMaterialKey, &path, kFileSource);
         s.AddObject(std::move(square), false);
       },
       {0x80, 0xC0, 0x40}},
      {"diffuse with the light straight ahead: colour x (light + ambient)",
       [](CdxDataScene& s) {
         s.AddObject(Square(0xFF806040u, 2.0f, 0.0f, 1), false);
         s.AddLight(LightAhead());
       },
       {0x80 + 0x80 * ambient / 255, 0x60 + 0x60 * ambient / 255, 0x40 + 0x40 * ambient / 255}},
      {"specular: the full highlight at the centre",
       [](CdxDataScene& s) {
         s.AddObject(Square(0xFF404040u, 2.0f, 0.0f, 2, 20.0f), false);
         s.AddLight(LightAhead());
       },
       {255, 255, 255}},
      {"linear gradient: halfway between its colours at the centre",
       [](CdxDataScene& s) {
         auto square = Square(0xFF000000u);
         square->SetMaterialColors(kOwnMaterialKey, 0x80, 0xFFFF0000u, 0xFF0000FFu, 0.0f);
         s.AddObject(std::move(square), false);
       },
       {0x80, 0, 0x80}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto scene = NewScene(0xFF000000u, 0xFF000000u | uint32_t(ambient) << 16 | uint32_t(ambient) << 8 | ambient);
    c.build(*scene);
    Draw(std::move(scene));
    EXPECT_TRUE(Near(Centre(), c.centre, 3));
  }
}

TEST_F(ScenePixels, SpecularHighlightFallsOffFromTheCentre) {
  auto scene = NewScene();
  scene->AddObject(Square(0xFF404040u, 2.0f, 0.0f, 2, 40.0f), false);
  scene->AddLight(LightAhead());
  Draw(std::move(scene));
  const Rgb centre = Centre(), corner = At(2, 2);
  EXPECT_GT(centre.r, corner.r + 60);
  EXPECT_GE(corner.r, 0x40);  // the surface itself, lit by the light ahead
}

TEST_F(ScenePixels, ReflectionOfAUniformCubeIsTheLerpOfColourAndCube) {
  // The background-colour cube is uniform: every direction sees it.
  const uint32_t background = 0xFF2080E0u;
  auto scene = NewScene(background);
  scene->Reflections().SetMode(CdxDataTextureCube::kModeBackgroundColour);
  auto square = Square(0xFFE08020u, 0.5f, 0.0f, 1);
  square->SetMaterialReflectivity(kOwnMaterialKey, 0.25f);
  scene->AddObject(std::move(square), false);
  scene->AddLight(LightAhead());
  Draw(std::move(scene));
  const Rgb c = Unpack(0xE08020), e = Unpack(background);
  const auto lerp = [](int a, int b) { return int(std::lround(a + (b - a) * 0.25)); };
  EXPECT_TRUE(Near(Centre(), {lerp(c.r, e.r), lerp(c.g, e.g), lerp(c.b, e.b)}, 3));
  EXPECT_TRUE(Near(At(1, 1), e, 1)) << "the clear colour is the scene's background";
}

TEST_F(ScenePixels, TranslucentObjectsBlendOverWhatWasDrawnBefore) {
  auto scene = NewScene();
  scene->AddObject(Square(0xFF0000FFu, 2.0f, 0.0f), false);
  scene->AddObject(Square(0x80FF0000u, 1.0f, -0.1f), false);  // in front, half transparent
  Draw(std::move(scene));
  EXPECT_TRUE(Near(Centre(), {0x80, 0, 0x7F}, 3));
  EXPECT_TRUE(Near(At(2, 2), {0, 0, 0xFF}, 1));
}

TEST_F(ScenePixels, AHigherLayerIsDrawnOverANearerLowerLayer) {
  auto scene = NewScene();
  auto background = Square(0xFF00FF00u, 1.0f, -0.2f);  // nearer the camera
  background->values.objectFlags = 0x21;                // Background layer
  scene->AddObject(std::move(background), false);
  scene->AddObject(Square(0xFFFF0000u, 1.0f, 0.2f), false);  // Main layer, farther away
  Draw(std::move(scene));
  EXPECT_TRUE(Near(Centre(), {0xFF, 0, 0}, 1));
}

TEST_F(ScenePixels, OverlayTextStaysInsideItsObjectsRectangle) {
  auto scene = NewScene();
  auto panel = Square(0xFF000000u, 0.5f);  // 32 x 32 pixels at the centre
  CdxDataText text;
  const std::u16string title = u"WWWWWWWWWWWWWWWWWWWWWWWW", body = u"WWWW WWWW WWWW WWWW WWWW WWWW WWWW WWWW";
  text.SetLines(&title, &body, &body);
  panel->SetOverlayText(&text);
  panel->values.textColour = {0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu};
  // Letters some ten pixels high on this small screen.
  for (CdxDataFont& font : panel->fonts) font.Set(nullptr, 700, false, 8.0f);
  scene->AddObject(std::move(panel), false);
  Draw(std::move(scene));
  const int left = int(kWidth) / 2 - 16, top = int(kHeight) / 2 - 16;
  int inside = 0, outside = 0, firstX = kWidth, firstY = kHeight;
  for (int y = 0; y < int(kHeight); ++y) {
    for (int x = 0; x < int(kWidth); ++x) {
      const bool lit = At(x, y).r > 0x40;
      const bool in = x >= left - 1 && x <= left + 33 && y >= top - 1 && y <= top + 33;
      (in ? inside : outside) += lit;
      if (lit) {
        firstX = std::min(firstX, x);
        firstY = std::min(firstY, y);
      }
    }
  }
  EXPECT_GT(inside, 10);
  EXPECT_EQ(outside, 0);
  // The text starts at the paddings (4 + 4 pixels) from the rectangle's corner,
  // in back-buffer pixels: the viewport clips it but does not move or scale it.
  EXPECT_LE(firstX, left + 11);
  EXPECT_LE(firstY, top + 12);
  if (::testing::Test::HasFailure()) {
    for (int y = 0; y < int(kHeight); y += 2) {
      std::string row;
      for (int x = 0; x < int(kWidth); ++x) row += At(x, y).r > 0x40 ? '#' : '.';
      std::printf("%s\n", row.c_str());
    }
  }
}

// A window that grows (a screen-saver host's window made larger) gets the text
// a runtime started at the new size draws: letters of the new size, measured
// for it, not the old letters in the larger frame.
TEST_F(ScenePixels, OverlayTextFollowsTheBackBufferToANewSize) {
  auto scene = NewScene();
  auto panel = Square(0xFF000000u, 0.5f);
  CdxDataText text;
  const std::u16string title = u"WW WW", body = u"WWW";
  text.SetLines(&title, &body, nullptr);
  panel->SetOverlayText(&text);
  panel->values.textColour = {0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu};
  for (CdxDataFont& font : panel->fonts) font.Set(nullptr, 700, false, 8.0f);
  scene->AddObject(std::move(panel), false);
  Draw(std::move(scene));

  constexpr UINT kGrownWidth = kWidth * 2, kGrownHeight = kHeight * 2;
  // The frame at the grown size; the rows of lit pixels, from the top.
  auto grownFrame = [&](std::vector<uint32_t>* pixels, int* litRows) {
    ASSERT_EQ(RenderSceneFrame(device_.Get(), 1.0), S_OK);
    platform::gfx::ComPtr<platform::gfx::Surface> target, copy;
    ASSERT_EQ(device_->GetRenderTarget(0, target.ReleaseAndGetAddressOf()), S_OK);
    ASSERT_EQ(device_->CreateOffscreenPlainSurface(kGrownWidth, kGrownHeight, D3DFMT_X8R8G8B8, D3DPOOL_SYSTEMMEM,
                                                   copy.ReleaseAndGetAddressOf()),
              S_OK);
    ASSERT_EQ(device_->GetRenderTargetData(target.Get(), copy.Get()), S_OK);
    D3DLOCKED_RECT locked;
    ASSERT_EQ(copy->LockRect(&locked, nullptr, D3DLOCK_READONLY), S_OK);
    pixels->assign(size_t(kGrownWidth) * kGrownHeight, 0);
    *litRows = 0;
    for (UINT y = 0; y < kGrownHeight; ++y) {
      const auto* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(locked.pBits) + y * locked.Pitch);
      bool lit = false;
      for (UINT x = 0; x < kGrownWidth; ++x) {
        (*pixels)[y * kGrownWidth + x] = row[x] & 0xFFFFFF;
        lit = lit || ((row[x] >> 16) & 0xFF) > 0x40;
      }
      *litRows += lit;
    }
    copy->UnlockRect();
  };

  // The device grows under the running runtime, as the framework resets it.
  RuntimeDeviceLost({});
  ASSERT_EQ(static_cast<platform::gfx::DeviceBackend*>(device_.Get())->ResizeBackBuffer(kGrownWidth, kGrownHeight, 0),
            S_OK);
  const D3DSURFACE_DESC grown = device_->BackBufferDesc();
  ASSERT_EQ(RuntimeDeviceReset(device_.Get(), grown, {}), S_OK);
  std::vector<uint32_t> afterGrowing, startedGrown;
  int rowsAfterGrowing = 0, rowsStartedGrown = 0;
  grownFrame(&afterGrowing, &rowsAfterGrowing);

  // A runtime made at the grown size.
  RuntimeDeviceLost({});
  RuntimeDeviceDestroyed();
  ASSERT_EQ(RuntimeDeviceCreated(device_.Get(), grown, {}), S_OK);
  ASSERT_EQ(RuntimeDeviceReset(device_.Get(), grown, {}), S_OK);
  grownFrame(&startedGrown, &rowsStartedGrown);

  EXPECT_GT(rowsStartedGrown, 10);
  EXPECT_EQ(rowsAfterGrowing, rowsStartedGrown);
  EXPECT_TRUE(afterGrowing == startedGrown);
}

}  // namespace
