#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "platform/gfx/device/device.h"
#include "platform/gfx/gl/context.h"
#include "tools/render-scene/test_scene.h"

namespace {

constexpr uint32_t kBackground = 0x101828;  // the scene's clear colour, RGB

// Share of pixels that are not the background, and how many colours there are.
struct Coverage {
  double drawn = 0;
  size_t colours = 0;
};

Coverage Measure(const std::vector<uint32_t>& rgb) {
  std::set<uint32_t> colours;
  size_t drawn = 0;
  for (uint32_t p : rgb) {
    if (p != kBackground) ++drawn;
    colours.insert(p);
  }
  return {rgb.empty() ? 0.0 : double(drawn) / double(rgb.size()), colours.size()};
}

// One frame of the scene, as RGB words; `noCulling` draws back faces too.
std::vector<uint32_t> Render(bool noCulling) {
  std::string error;
  auto context = platform::gfx::CreateHeadlessContext(&error);
  EXPECT_TRUE(context) << error;
  if (!context) return {};
  platform::gfx::Device::Settings settings;
  settings.width = 160;
  settings.height = 120;
  settings.samples = 0;
  platform::gfx::ComPtr<platform::gfx::Device> device;
  EXPECT_EQ(platform::gfx::CreateGlDevice(settings, device.ReleaseAndGetAddressOf()), S_OK);
  if (!device) return {};
  if (noCulling) device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
  EXPECT_EQ(render_scene::DrawTestScene(device.Get(), &error), S_OK) << error;
  DWORD cull = 0;
  device->GetRenderState(D3DRS_CULLMODE, &cull);
  EXPECT_EQ(cull, DWORD(noCulling ? D3DCULL_NONE : D3DCULL_CCW)) << "the scene changed the cull mode";
  platform::gfx::ComPtr<platform::gfx::Surface> target, copy;
  device->GetRenderTarget(0, target.ReleaseAndGetAddressOf());
  device->CreateOffscreenPlainSurface(settings.width, settings.height, D3DFMT_X8R8G8B8, D3DPOOL_SYSTEMMEM,
                                      copy.ReleaseAndGetAddressOf());
  EXPECT_EQ(device->GetRenderTargetData(target.Get(), copy.Get()), S_OK);
  D3DLOCKED_RECT locked;
  std::vector<uint32_t> rgb;
  if (FAILED(copy->LockRect(&locked, nullptr, D3DLOCK_READONLY))) return rgb;
  for (UINT y = 0; y < settings.height; ++y) {
    const auto* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(locked.pBits) + y * locked.Pitch);
    for (UINT x = 0; x < settings.width; ++x) rgb.push_back(row[x] & 0xFFFFFF);
  }
  copy->UnlockRect();
  return rgb;
}

TEST(RenderScene, FrontFacesAloneDrawTheWholeScene) {
  // Every mesh of the scene is closed or seen from its front: culling back faces
  // (the device's default) must take nothing away that is seen.
  const std::vector<uint32_t> culled = Render(false), all = Render(true);
  ASSERT_EQ(culled.size(), all.size());
  size_t differing = 0;
  for (size_t i = 0; i < culled.size(); ++i) differing += culled[i] != all[i];
  EXPECT_LT(differing, culled.size() / 200) << differing << " pixels differ";
  const Coverage c = Measure(culled);
  EXPECT_GT(c.drawn, 0.4);
  EXPECT_GT(c.colours, 200u);
}

#ifdef RENDER_SCENE_TOOL
TEST(RenderScene, ProgramWritesAPictureThatIsNotBlank) {
  char dir[] = "/tmp/render-scene-XXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  const std::string png = std::string(dir) + "/scene.png";
  const std::string command =
      std::string(RENDER_SCENE_TOOL) + " --width 160 --height 120 --samples 0 " + png + " >/dev/null";
  ASSERT_EQ(std::system(command.c_str()), 0);
  SDL_Surface* loaded = IMG_Load(png.c_str());
  ASSERT_NE(loaded, nullptr) << IMG_GetError();
  SDL_Surface* surface = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0);
  SDL_FreeSurface(loaded);
  ASSERT_NE(surface, nullptr);
  EXPECT_EQ(surface->w, 160);
  EXPECT_EQ(surface->h, 120);
  std::vector<uint32_t> rgb;
  for (int y = 0; y < surface->h; ++y) {
    const auto* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(surface->pixels) + y * surface->pitch);
    for (int x = 0; x < surface->w; ++x) rgb.push_back(row[x] & 0xFFFFFF);
  }
  SDL_FreeSurface(surface);
  const Coverage c = Measure(rgb);
  EXPECT_GT(c.drawn, 0.4);
  EXPECT_GT(c.colours, 200u);
  // Not just any picture: the scene's own frame, the right way up and in its colours.
  const std::vector<uint32_t> frame = Render(false);
  ASSERT_EQ(rgb.size(), frame.size());
  size_t differing = 0;
  for (size_t i = 0; i < rgb.size(); ++i) differing += rgb[i] != frame[i];
  EXPECT_LT(differing, rgb.size() / 200) << differing << " pixels differ from the frame drawn here";
  std::filesystem::remove_all(dir);
}
#endif

}  // namespace
