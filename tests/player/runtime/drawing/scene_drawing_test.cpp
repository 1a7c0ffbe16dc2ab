// The device steps and the frame path on the recording device: layer depth
// clears, techniques and parameters per subset, hidden instances, render-state
// restore, the error scene for a damaged effect or build, and what loss, reset
// and destruction release.
#include <gtest/gtest.h>

#include <span>
#include <string>

#include "platform/core/resources.h"
#include "player/runtime/drawing/device_lifecycle.h"
#include "player/runtime/drawing/object_drawing.h"
#include "player/runtime/drawing/runtime_wiring.h"
#include "player/runtime/feeds/story_album.h"
#include "player/runtime/textures/texture_album.h"
#include "player/runtime/textures/texture_cache.h"
#include "tests/player/runtime/runtime_fixture.h"
#include "scene_model/data_file.h"

using namespace player::runtime;
using namespace scene_model;

namespace {

using runtime_test::MakeMesh;

// The type code given to every test object. The buildMesh hook below picks the mesh by subset
// count, not by this value.
constexpr uint32_t kCube = 0x10000000;

class SceneDrawing_ : public runtime_test::RuntimeTest {
 protected:
  void SetUp() override {
    RuntimeTest::SetUp();
    WirePlayerRuntime();
    mesh2_ = MakeMesh(device_.Get(), 2);
    // Replaces the mesh build for every object: two drawn subsets get mesh2_, and anything else
    // gets the base fixture's mesh_. It returns failBuild_, so a test can make the build fail.
    Services().buildMesh = [this](CdxDataObject& object, platform::gfx::Device*, const InstanceMesh** out) {
      *out = object.values.subsetsDrawn == 2 ? mesh2_.get() : mesh_.get();
      return failBuild_;
    };
    TheRuntimeDevice() = RuntimeDevice{};
    device_->caps.MaxAnisotropy = 16;
    Player().theDocument = &document_;
  }
  void TearDown() override {
    // Loss comes before destruction, the device's own order, so runtime objects are released
    // before mesh2_ and the base fixture go.
    RuntimeDeviceLost({});
    RuntimeDeviceDestroyed();
    TheRuntimeDevice() = RuntimeDevice{};
    Player().theDocument = nullptr;
    if (mesh2_ && mesh2_->mesh) mesh2_->mesh->Release();
    RuntimeTest::TearDown();
  }

  // A scene object at the screen's centre: layer in the low four bits of
  // `flags`, red channel of its colour `red`, unlit.
  static std::unique_ptr<CdxDataObject> Object(uint32_t flags, uint8_t red) {
    auto object = std::make_unique<CdxDataObject>(kCube);
    object->values.objectFlags = flags;
    // Position ranges are fixed, min equal to max, at the screen's centre. The colour puts `red`
    // in bits 16..23 of an opaque ARGB value.
    object->values.position = {ValueRange::Of(0.5f, 0.5f), ValueRange::Of(0.5f, 0.5f), ValueRange::Of(0, 0)};
    object->SetMaterialColor(kOwnMaterialKey, 0xFF000000u | uint32_t(red) << 16);
    const uint8_t unlit = 0;
    object->SetMaterialLighting(kOwnMaterialKey, &unlit, nullptr);
    return object;
  }
  CdxDataScene& Scene() {
    // Creates the first scene on first use, so calling Scene() alone leaves a document with one
    // empty scene.
    if (document_.SceneList().empty()) document_.AddFirstScene(std::make_unique<CdxDataScene>());
    return *document_.SceneList().front();
  }
  // Reset follows creation only when creation succeeded, as a real device start does.
  HRESULT Create(const DeviceHooks& hooks = {}) {
    const D3DSURFACE_DESC desc = device_->BackBufferDesc();
    HRESULT hr = RuntimeDeviceCreated(device_.Get(), desc, hooks);
    if (SUCCEEDED(hr)) hr = RuntimeDeviceReset(device_.Get(), desc, hooks);
    return hr;
  }
  std::vector<platform::gfx::RecordedCall> Frame(double time) {
    // Forgets earlier calls, so the list holds this frame only.
    device_->ClearCalls();
    EXPECT_EQ(RenderSceneFrame(device_.Get(), time), S_OK);
    return device_->Calls();
  }
  static bool IsDraw(const platform::gfx::RecordedCall& c) { return std::string_view(c.call) == "DrawIndexed"; }
  static bool IsDepthClear(const platform::gfx::RecordedCall& c) {
    return std::string_view(c.call) == "Clear" && c.a == D3DCLEAR_ZBUFFER;
  }
  // Needs KeepValues(true) to read the parameter a draw used. It returns -1 when the draw set no
  // diffuse colour.
  float Red(const platform::gfx::RecordedCall& draw) const {
    const platform::gfx::ProgramParam* p = device_->ValueOf(draw, "g_rgbaOjectDiffuse");
    return p ? p->f[0] : -1.0f;
  }
  // Each drawn instance adds its 3D text and a '|'. An instance without text adds only "|".
  std::u16string Titles() const {
    std::u16string out;
    if (!CurrentSceneInstance()) return out;
    for (CdxObjectInstance* instance : CurrentSceneInstance()->drawn) out += instance->mesh.text3D + u"|";
    return out;
  }

  CdxDataFile document_;
  std::unique_ptr<InstanceMesh> mesh2_;
  HRESULT failBuild_ = S_OK;
};

TEST_F(SceneDrawing_, DepthIsClearedBeforeTheFirstObjectOfEachHigherLayer) {
  // Layers in document order: 0, 1, 1, 8, 8, 14 and a lower 8 after 14, which
  // the scene's sort keys bring forward to the other main-layer objects.
  const uint32_t layers[] = {0x20, 0x21, 0x21, 0x28, 0x28, 0x2E, 0x28};
  // Object i gets red 10 * (i + 1), so Red * 255 / 10 rounded, minus 1, gives back its index. For
  // example, red 30 gives 3 - 1 = index 2.
  for (size_t i = 0; i < std::size(layers); ++i) Scene().AddObject(Object(layers[i], uint8_t(10 * (i + 1))), false);
  ASSERT_EQ(Create(), S_OK);
  device_->KeepValues(true);
  const auto calls = Frame(1.0);

  std::string sequence;  // "c" a depth clear, a digit the object drawn
  for (const auto& c : calls) {
    if (IsDepthClear(c)) sequence += 'c';
    if (IsDraw(c)) sequence += char('0' + int(Red(c) * 255.0f / 10.0f + 0.5f) - 1);
  }
  // Layer 0 draws object 0, and a clear comes before layer 1 (objects 1, 2). Another clear comes
  // before layer 8 (3, 4 and the later 6), and one more before layer 14 (5).
  EXPECT_EQ(sequence, "0c12c346c5");
  // The frame starts with a target-only clear in the background colour.
  const auto clears = device_->CallsNamed("Clear");
  ASSERT_FALSE(clears.empty());
  EXPECT_EQ(clears.front().a, uint32_t(D3DCLEAR_TARGET));
}

// A first object on layer 8 needs no separate depth clear: the opening clear takes both flags, and
// only layer 14 gets its own.
TEST_F(SceneDrawing_, AFrameStartingAboveLayerZeroClearsTargetAndDepthAtOnce) {
  Scene().AddObject(Object(0x28, 10), false);
  Scene().AddObject(Object(0x2E, 20), false);
  ASSERT_EQ(Create(), S_OK);
  std::vector<uint32_t> clears;
  for (const auto& c : Frame(1.0)) {
    if (std::string_view(c.call) == "Clear") clears.push_back(c.a);
    if (IsDraw(c)) clears.push_back(0);
  }
  const std::vector<uint32_t> expected = {D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0, D3DCLEAR_ZBUFFER, 0};
  EXPECT_EQ(clears, expected);
}

// Two subsets draw the per-material colours 0x10 and 0x20, not the object's own 0x40. Material 0,
// set lit with no highlight, takes a different technique from material 1.
TEST_F(SceneDrawing_, EachSubsetDrawsWithItsMaterialsTechniqueAndColour) {
  auto object = Object(0x28, 0x40);
  object->values.subsetsDrawn = 2;
  object->SetMaterialColor(0, 0xFF100000u);
  object->SetMaterialColor(1, 0xFF200000u);
  const uint8_t lit = 1;
  const float noHighlight = 0.0f;
  object->SetMaterialLighting(0, &lit, &noHighlight);
  Scene().AddObject(std::move(object), false);
  ASSERT_EQ(Create(), S_OK);
  device_->KeepValues(true);
  const auto calls = Frame(1.0);
  std::vector<std::pair<std::string, int>> draws;
  for (const auto& c : calls) {
    if (IsDraw(c)) draws.emplace_back(c.program ? c.program->Name() : "", int(Red(c) * 255.0f + 0.5f));
  }
  const std::vector<std::pair<std::string, int>> expected = {{"T_CD", 0x10}, {"T_CA", 0x20}};
  EXPECT_EQ(draws, expected);
}

TEST_F(SceneDrawing_, HiddenInstancesDrawNothing) {
  auto waiting = Object(0x28, 0x40);
  // A fixed intro delay of 5 s hides the object at 1 s. At 6 s it is drawn once.
  waiting->values.introDelay = ValueRange::Of(5, 5);
  Scene().AddObject(std::move(waiting), false);
  ASSERT_EQ(Create(), S_OK);
  const auto calls = Frame(1.0);
  EXPECT_EQ(std::count_if(calls.begin(), calls.end(), IsDraw), 0);
  // Shown once its delay has passed.
  const auto later = Frame(6.0);
  EXPECT_EQ(std::count_if(later.begin(), later.end(), IsDraw), 1);
}

TEST_F(SceneDrawing_, RenderStatesAreRestoredAfterTheObject) {
  struct Case {
    uint32_t flags;
    std::vector<std::pair<uint32_t, uint32_t>> states;  // state, value in order
  } cases[] = {
      {0x28, {}},
      {0x08, {{D3DRS_CULLMODE, D3DCULL_NONE}, {D3DRS_CULLMODE, D3DCULL_CCW}}},
      {0x18, {{D3DRS_CULLMODE, D3DCULL_CW}, {D3DRS_CULLMODE, D3DCULL_CCW}}},
      {0x2028008, {{D3DRS_CULLMODE, D3DCULL_NONE}, {D3DRS_FILLMODE, D3DFILL_WIREFRAME}, {D3DRS_CULLMODE, D3DCULL_CCW},
                   {D3DRS_FILLMODE, D3DFILL_SOLID}}},
      {0x1000028, {{D3DRS_FILLMODE, D3DFILL_POINT}, {D3DRS_FILLMODE, D3DFILL_SOLID}}},
  };
  // Each case rebuilds the device and document. Only cull and fill states are collected, in order.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.flags);
    RuntimeDeviceDestroyed();
    document_.Clear(true);
    Scene().AddObject(Object(c.flags, 0x40), false);
    ASSERT_EQ(Create(), S_OK);
    std::vector<std::pair<uint32_t, uint32_t>> states;
    for (const auto& call : Frame(1.0)) {
      if (std::string_view(call.call) == "SetRenderState" &&
          (call.a == D3DRS_CULLMODE || call.a == D3DRS_FILLMODE)) {
        states.emplace_back(call.a, call.b);
      }
    }
    // 0x28 touches neither state. Every other case restores CCW culling and solid fill after its
    // object.
    EXPECT_EQ(states, c.states);
  }
}

TEST_F(SceneDrawing_, TheFirstLightLightsTheScene) {
  auto light = std::make_unique<CdxDataObject>(kCube);
  light->SetMaterialColor(kOwnMaterialKey, 0xFF804020u);
  Scene().AddLight(std::move(light));
  auto second = std::make_unique<CdxDataObject>(kCube);
  second->SetMaterialColor(kOwnMaterialKey, 0xFF0000FFu);
  Scene().AddLight(std::move(second));
  Scene().AddObject(Object(0x28, 0x40), false);
  ASSERT_EQ(Create(), S_OK);
  Frame(1.0);
  D3DXVECTOR4 colour;
  ASSERT_EQ(TheRuntimeDevice().effect->GetVector("g_rgbaLightDiffuse", &colour), S_OK);
  // Only the first light counts: 0xFF804020 gives 0x80, 0x40, 0x20, and the blue second light is
  // ignored.
  EXPECT_NEAR(colour.x, 0x80 / 255.0f, 1e-4);
  EXPECT_NEAR(colour.y, 0x40 / 255.0f, 1e-4);
  EXPECT_NEAR(colour.z, 0x20 / 255.0f, 1e-4);
}

TEST_F(SceneDrawing_, TheErrorSceneReplacesWhatCannotBeShown) {
  // The resource must contain the T_TS_R technique line. Erasing it gives an effect source without
  // that technique.
  std::span<const unsigned char> blob;
  ASSERT_EQ(platform::LoadBlob(116, blob), S_OK);
  std::string withoutTechnique(reinterpret_cast<const char*>(blob.data()), blob.size());
  const std::string line = "//! technique T_TS_R TEXTURED LIGHT_DIFFUSE LIGHT_SPECULAR REFLECTION\n";
  ASSERT_NE(withoutTechnique.find(line), std::string::npos);
  withoutTechnique.erase(withoutTechnique.find(line), line.size());

  enum Setup { kNoDocument, kNoScenes, kLoadFailed, kBuildFails, kEffectLacksTechnique, kEmptyScene, kGood };
  struct Case {
    Setup setup;
    bool errorScene;
    HRESULT code;
    const char16_t* titles;  // of the current scene's drawn instances
  } cases[] = {
      {kNoDocument, true, S_OK, u""},
      {kNoScenes, true, S_OK, u""},
      {kLoadFailed, true, HRESULT(0x8007000D), u""},
      {kBuildFails, true, E_UNEXPECTED, u""},  // a light that cannot be built ends the build
      {kEffectLacksTechnique, true, E_FAIL, u"|"},
      {kEmptyScene, false, S_OK, u"Scene is empty|"},
      {kGood, false, S_OK, u"|"},
  };
  // Each case starts from a destroyed device, a default RuntimeDevice and a cleared document.
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.setup));
    RuntimeDeviceDestroyed();
    TheRuntimeDevice() = RuntimeDevice{};
    document_.Clear(true);
    Player().theDocument = c.setup == kNoDocument ? nullptr : &document_;
    Player().lastLoadResult = c.setup == kLoadFailed ? HRESULT(0x8007000D) : S_OK;
    // The build hook's E_OUTOFMEMORY is reported as E_UNEXPECTED, the code the cases expect.
    failBuild_ = c.setup == kBuildFails ? E_OUTOFMEMORY : S_OK;
    if (c.setup == kEffectLacksTechnique) TheRuntimeDevice().effectSource = withoutTechnique;
    if (c.setup == kEmptyScene) Scene();
    // Relies on the enum order: the build-fails, missing-technique and good cases get an object,
    // and the empty scene does not.
    if (c.setup >= kBuildFails && c.setup != kEmptyScene) Scene().AddObject(Object(0x28, 0x40), false);
    if (c.setup == kBuildFails) Scene().AddLight(std::make_unique<CdxDataObject>(kCube));

    int shown = 0;
    DeviceHooks hooks;
    // Stands in for the player's error scene. It checks the code, then makes and selects a scene
    // carrying a "File Error" message, so the frame below has a scene to draw.
    hooks.showErrorScene = [&](platform::gfx::Device* device) {
      ++shown;
      EXPECT_EQ(LoadErrorSceneCode(), c.code);
      CdxSceneInstance* scene = nullptr;
      CreateSceneInstance(&scene);
      AddMessageToScenes(nullptr, device, u"File Error");
      SelectNextSceneInstance();
    };
    ASSERT_EQ(Create(hooks), S_OK);
    EXPECT_EQ(shown, c.errorScene ? 1 : 0);
    if (!c.errorScene) {
      EXPECT_EQ(Titles(), c.titles);
    }
    // Every case draws a frame; none dereferences a missing scene.
    EXPECT_EQ(RenderSceneFrame(device_.Get(), 1.0), S_OK);
  }
  Player().lastLoadResult = S_FALSE;
}

TEST_F(SceneDrawing_, AFailedPlaylistBuildAsksForTheErrorScene) {
  Scene().AddObject(Object(0x28, 0x40), false);
  ASSERT_EQ(Create(), S_OK);
  EXPECT_FALSE(RuntimeWantsErrorScene());
  // The next document's light cannot be built: the build stops with its code.
  Scene().AddLight(std::make_unique<CdxDataObject>(kCube));
  failBuild_ = E_OUTOFMEMORY;
  // The failure is recorded by the build, but RuntimeWantsErrorScene turns true only once the next
  // scene instance is selected.
  EXPECT_EQ(BuildSceneRuntime(device_.Get()), E_UNEXPECTED);
  SelectNextSceneInstance();
  EXPECT_TRUE(RuntimeWantsErrorScene());
  EXPECT_EQ(LoadErrorSceneCode(), E_UNEXPECTED);
  // A good build afterwards clears it.
  failBuild_ = S_OK;
  EXPECT_EQ(BuildSceneRuntime(device_.Get()), S_OK);
  SelectNextSceneInstance();
  EXPECT_FALSE(RuntimeWantsErrorScene());
  EXPECT_EQ(RenderSceneFrame(device_.Get(), 1.0), S_OK);
}

TEST_F(SceneDrawing_, TheFramePathWithoutASceneClearsAndReturns) {
  // With no scene the frame still clears once, draws nothing and gives S_FALSE. A null device
  // gives E_POINTER.
  ASSERT_EQ(RenderSceneFrame(device_.Get(), 1.0), S_FALSE);
  EXPECT_EQ(device_->CallsNamed("Clear").size(), 1u);
  EXPECT_EQ(device_->CallsNamed("DrawIndexed").size(), 0u);
  EXPECT_EQ(RenderSceneFrame(nullptr, 1.0), E_POINTER);
}

TEST_F(SceneDrawing_, LossResetAndDestructionReleaseTheirObjects) {
  Scene().AddObject(Object(0x28, 0x40), false);
  // This reflection mode makes Create build a reflection texture, so loss and reset have one to
  // release and rebuild.
  Scene().Reflections().SetMode(CdxDataTextureCube::kModeRainbowRoom);
  ASSERT_EQ(Create(), S_OK);
  RuntimeDevice& rd = TheRuntimeDevice();
  ASSERT_TRUE(rd.effect && rd.sprite && rd.line && rd.reflectionTexture && rd.vertexDeclaration);
  platform::gfx::Sprite* firstSprite = rd.sprite.Get();

  std::string order;
  DeviceHooks hooks;
  hooks.releaseCaptureSurfaces = [&] {
    // Capture surfaces go after the sprite and line, before the reflection.
    order += rd.sprite ? "sprite-kept " : "sprite-released ";
    order += rd.reflectionTexture ? "reflection-kept" : "reflection-released";
  };
  // On loss, the sprite and line go before the capture-surface hook runs and the reflection after
  // it. The effect, vertex declaration and instances survive.
  RuntimeDeviceLost(hooks);
  EXPECT_EQ(order, "sprite-released reflection-kept");
  EXPECT_FALSE(rd.sprite || rd.line || rd.reflectionTexture);
  EXPECT_TRUE(rd.effect && rd.vertexDeclaration);
  EXPECT_EQ(ObjectInstances().size(), 1u);

  // The display hook runs after the new sprite exists. The sprite is a new object, not the
  // released one.
  hooks.recordDisplay = [&](platform::gfx::Device*, const D3DSURFACE_DESC&) { order = rd.sprite ? "sprite-made" : "none"; };
  ASSERT_EQ(RuntimeDeviceReset(device_.Get(), device_->BackBufferDesc(), hooks), S_OK);
  EXPECT_EQ(order, "sprite-made");
  EXPECT_TRUE(rd.sprite && rd.line);
  EXPECT_NE(rd.sprite.Get(), firstSprite);
  EXPECT_FALSE(rd.reflectionTexture);  // made again only by the next environment
  ASSERT_EQ(ApplySceneEnvironment(device_.Get()), S_OK);
  EXPECT_TRUE(rd.reflectionTexture);
  EXPECT_EQ(RenderSceneFrame(device_.Get(), 1.0), S_OK);

  RuntimeDeviceLost({});
  // Destruction empties every runtime list and cache, and leaves no current scene instance.
  RuntimeDeviceDestroyed();
  EXPECT_FALSE(rd.effect || rd.effectPool || rd.vertexDeclaration);
  EXPECT_EQ(CurrentSceneInstance(), nullptr);
  EXPECT_TRUE(ObjectInstances().empty() && SceneInstances().empty() && FontCache().empty() &&
              TextInstances().empty() && BuiltMeshes().empty());
  EXPECT_EQ(TextureCacheSize(), 0u);
}

TEST_F(SceneDrawing_, SamplerFilteringFollowsTheAnisotropy) {
  struct Case {
    DWORD reported, used;
    DWORD filter;
  } cases[] = {{16, 4, D3DTEXF_ANISOTROPIC}, {2, 2, D3DTEXF_ANISOTROPIC}, {0, 0, D3DTEXF_LINEAR}};
  Scene().AddObject(Object(0x28, 0x40), false);
  // Each case destroys and recreates the device so the changed caps are read again. 16 reported is
  // used as 4, 2 is kept as 2, and 0 falls back to linear filtering with no anisotropy level
  // checked.
  for (const Case& c : cases) {
    RuntimeDeviceDestroyed();
    device_->caps.MaxAnisotropy = c.reported;
    ASSERT_EQ(Create(), S_OK);
    EXPECT_EQ(TheRuntimeDevice().usedCaps.MaxAnisotropy, c.used);
    DWORD value = 0;
    device_->GetSamplerState(0, D3DSAMP_MINFILTER, &value);
    EXPECT_EQ(value, c.filter);
    if (c.used) {
      device_->GetSamplerState(0, D3DSAMP_MAXANISOTROPY, &value);
      EXPECT_EQ(value, c.used);
    }
  }
}

// Viewports are clipped to 800x600, and the result is true only when some area remains. 790,590
// 100x100 keeps 10x10. -50,-50 60x70 starts at 0,0 with 10x20. x = 800, a negative width, or x =
// 2^40 (clamped to 800) all leave width 0 and give false.
TEST(ClampViewport_, ViewportsStayOnTheBackBuffer) {
  struct Case {
    int64_t x, y, w, h;
    bool drawn;
    DWORD X, Y, W, H;
  } cases[] = {
      {10, 20, 30, 40, true, 10, 20, 30, 40},
      {790, 590, 100, 100, true, 790, 590, 10, 10},
      {0, 0, 5000, 5000, true, 0, 0, 800, 600},
      {800, 0, 10, 10, false, 800, 0, 0, 10},
      {-50, -50, 60, 70, true, 0, 0, 10, 20},
      {10, 10, -5, 10, false, 10, 10, 0, 10},
      {int64_t(1) << 40, 0, 10, 10, false, 800, 0, 0, 10},
  };
  for (const Case& c : cases) {
    D3DVIEWPORT9 vp;
    EXPECT_EQ(ClampViewport(&vp, c.x, c.y, c.w, c.h, 800, 600), c.drawn) << c.x << "," << c.y;
    EXPECT_EQ(vp.X, c.X);
    EXPECT_EQ(vp.Y, c.Y);
    EXPECT_EQ(vp.Width, c.W);
    EXPECT_EQ(vp.Height, c.H);
  }
}

}  // namespace
