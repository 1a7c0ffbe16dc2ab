/*
 * Times MakeReflectionCube building a reflection cube from a 1920 x 1080 TGA on a recording
 * device. The picture sits in an embedded data map under the name that face 0 of the cube record
 * points at. Each iteration builds one cube, and the run reports the cube's texels, with each of
 * four modes paired with each of two size settings.
 */
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/gfx/recording/recording_device.h"
#include "player/runtime/scene_environment/scene_environment.h"
#include "scene_model/embedded_data_map.h"
#include "scene_model/texture_cube_record.h"

using namespace player::runtime;
using namespace scene_model;

namespace {

// An uncompressed 32-bit TGA of a gradient, so decoding costs little beside the fill.
std::vector<uint8_t> Picture(uint16_t width, uint16_t height) {
  // Image type 2 is uncompressed true colour, and width and height are written low byte first;
  // descriptor 0x28 gives 8 alpha bits and rows stored top to bottom.
  std::vector<uint8_t> tga = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, uint8_t(width), uint8_t(width >> 8),
                              uint8_t(height), uint8_t(height >> 8), 32, 0x28};
  // Texels are B, G, R, A, so 1920 x 1080 makes 18 + 8,294,400 bytes.
  for (uint32_t y = 0; y < height; ++y)
    for (uint32_t x = 0; x < width; ++x) tga.insert(tga.end(), {uint8_t(x), uint8_t(y), uint8_t(x ^ y), 255});
  return tga;
}

// state.range(0): the mode; state.range(1): the size setting.
void BM_ReflectionCubeFromPicture(benchmark::State& state) {
  platform::gfx::Device::Settings settings;
  platform::gfx::ComPtr<platform::gfx::Device> device = platform::gfx::ComPtr<platform::gfx::Device>::Attach(new platform::gfx::RecordingDevice(settings));
  EmbeddedDataMap map;
  EmbeddedDataEntry entry;
  entry.data = std::make_shared<std::vector<uint8_t>>(Picture(1920, 1080));
  entry.size = uint32_t(entry.data->size());
  entry.status = S_OK;
  map.Put(u"hd.tga", entry);
  CdxDataTextureCube record;
  record.Face(0).AssignSource(SourceKind::Embedded, Guid{}, 0, u"hd.tga");
  record.SetMode(uint32_t(state.range(0)));
  record.SetReflectionSize(uint32_t(state.range(1)));
  uint64_t texels = 0;
  for (auto _ : state) {
    ReflectionCube cube = MakeReflectionCube(device.Get(), record, 0xFF000000, &map);
    // A cube without a texture, or with a sampler mip filter other than 0, ends the whole run as
    // an error.
    if (!cube.texture || cube.samplerFilterMip != 0) {
      state.SkipWithError("no cube from the picture");
      return;
    }
    // Six square faces: width 256 gives 256 * 256 * 6 = 393,216 texels.
    texels = uint64_t(cube.texture->Width()) * cube.texture->Width() * 6;
    benchmark::DoNotOptimize(cube.texture.Get());
  }
  state.counters["texels"] = double(texels);
  state.SetItemsProcessed(int64_t(state.iterations() * texels));
}
// The product makes 4 x 2 = 8 runs.
BENCHMARK(BM_ReflectionCubeFromPicture)
    ->ArgsProduct({{0x10000000, 0x10000001, 0x11000001, 0x11000003}, {0x1000001, 0x1000002}})
    ->Unit(benchmark::kMillisecond);

}  // namespace
