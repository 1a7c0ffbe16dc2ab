// One frame of animation for 10,000 object instances: motion timeline, intro,
// main and outro motions, material colour effects and the drawing-order sort.
// Also counts heap allocations per frame (the frame path must make none).
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "bench/allocation_counter.h"
#include "platform/core/crt_rand.h"
#include "platform/gfx/recording/recording_device.h"
#include "player/runtime/base/frame_clock.h"
#include "player/runtime/base/player_state.h"
#include "player/runtime/base/screen_geometry.h"
#include "player/runtime/scene/material_state.h"
#include "player/runtime/scene/motion_timeline.h"
#include "player/runtime/scene/object_instance.h"
#include "player/runtime/scene/scene_instance.h"

using namespace player::runtime;
using namespace scene_model;

using bench_alloc::g_allocations;

namespace {

// Ten kinds of object, 1,000 instances each, with a mix of motions and effects.
void AddObjects(CdxDataScene& scene) {
  const uint64_t intros[] = {0x1, 0x80000, 0x200, 0x100000, 0x40000000, 0, 0x800000, 0x100000000ull, 0x2, 0x10000};
  // Row k is copied word for word into mainEffects; the last row is all zero words, so kind 9 gets
  // no main effect bits.
  const uint64_t mains[][3] = {{0x1, 0, 0}, {0, 0x10000, 0}, {0, 0x2, 0}, {0, 0, 0x10001}, {0, 0x8, 0x40000},
                               {0x20000, 0x1, 0}, {0, 3ull << 48, 0}, {0, 0, 0x4}, {0x1, 0x10000, 0x1}, {0, 0, 0}};
  const uint32_t colours[] = {1, 2, 3, 6, 4, 5, 0x207, 0x308, 9, 0x10A};
  for (int k = 0; k < 10; ++k) {
    auto object = std::make_unique<CdxDataObject>();
    ObjectValues& v = object->values;
    v.baseQuantity = 1000;
    v.objectFlags = 0x20 | 8;
    v.position = {ValueRange::Of(0, 1), ValueRange::Of(0, 1), ValueRange::Of(-0.2f, 0.2f)};
    v.scale = {ValueRange::Of(0.05f, 0.1f), ValueRange::Of(0.05f, 0.1f), ValueRange::Of(0.05f, 0.1f)};
    v.rotation = {ValueRange::Of(-10, 10), ValueRange::Of(-10, 10), ValueRange::Of(-10, 10)};
    // Odd kinds set the second intro word and kinds not divisible by 3 set the third; for example,
    // k = 3 gives {intros[3], 0x100000000, 0}.
    v.introEffects = {intros[k], k % 2 ? 0x100000000ull : 0, k % 3 ? 0x1ull : 0ull};
    v.introDuration = ValueRange::Of(1, 3);
    v.introDelay = ValueRange::Of(0, 1);
    v.outroDelay = ValueRange::Of(5, 10);
    v.outroDuration = ValueRange::Of(1, 2);
    v.outroEffects = {intros[9 - k], 0, 0x2};
    v.cycleDelay = ValueRange::Of(0, 1);
    v.cycleCount = 0xFFFFFFFFu;
    v.mainEffects = {mains[k][0], mains[k][1], mains[k][2]};
    v.mainSpeed = ValueRange::Of(10, 30);
    v.mainRange = ValueRange::Of(0.1f, 0.3f);
    MaterialFields& f = object->ownMaterial.EditFields();
    f.mainEffect = {colours[k], k == 3 ? 0x2u : 0u};
    f.mainRange = ValueRange::Of(0.5f, 2.0f);
    f.introEffect = {0x101, 0};
    f.introRange = ValueRange::Of(0.5f, 1.0f);
    f.outroEffect = {0x100, 0};
    f.outroFirstRange = ValueRange::Of(4, 8);
    f.outroSecondRange = ValueRange::Of(1, 2);
    scene.AddObject(std::move(object), false);
  }
}

// With `sort`, the frame also sorts the drawn list for drawing (scenes whose
// drawing order is computed every frame).
void AnimateFrames(benchmark::State& state, bool sort) {
  auto device = platform::gfx::ComPtr<platform::gfx::RecordingDevice>::Attach(new platform::gfx::RecordingDevice(platform::gfx::Device::Settings{}));
  SetScreenGeometry(1920, 1080, D3DFMT_X8R8G8B8);
  // A fresh player state and a fixed seed make every run of either benchmark start from the same
  // random sequence.
  Player() = PlayerState{};
  platform::CrtSrand(1);
  InstanceMesh mesh;
  ID3DXMesh* d3dMesh = nullptr;
  // A one-face, three-vertex mesh with a one-range attribute table, so subsetCount is 1 and
  // AttributeOf only ever sees subset 0.
  D3DXCreateMeshFVF(1, 3, 0, 0x002, device.Get(), &d3dMesh);
  D3DXATTRIBUTERANGE range;
  range.FaceCount = 1;
  range.VertexCount = 3;
  d3dMesh->SetAttributeTable(&range, 1);
  mesh.mesh = d3dMesh;
  mesh.subsetCount = 1;
  Services().buildMesh = [&mesh](CdxDataObject&, platform::gfx::Device*, const InstanceMesh** out) {
    *out = &mesh;
    return S_OK;
  };
  CdxDataScene scene;
  AddObjects(scene);
  CdxSceneInstance* built = nullptr;
  BuildSceneInstance(&built, device.Get(), scene);
  scene.drawingOrderFlags = 1;
  PrepareSceneSortKeys();

  float t = 0.0f;
  // One frame: set the clock, update the flicker, evaluate each drawn instance's motion, animate
  // the materials of the visible ones, optionally sort, and then advance the clock.
  auto frame = [&] {
    SetFrameClock(t);
    UpdateGlobalFlicker();
    const std::vector<CdxObjectInstance*>& list = built->drawn;
    const size_t n = list.size();
    for (size_t i = 0; i < n; ++i) {
      // Prefetches the instance 8 ahead and its material states 4 ahead, so those loads overlap
      // the current evaluation; the bounds checks stop at the end, so with n = 10,000 the last
      // instance prefetch is at i = 9,991.
      if (i + 8 < n) PrefetchInstance(list[i + 8]);
      if (i + 4 < n) PrefetchMaterialStates(list[i + 4]);
      CdxObjectInstance* I = list[i];
      EvaluateObjectMotion(*I, device.Get());
      // Hidden instances skip material animation, so the cost of a frame depends on how many
      // instances are visible at time t.
      if (I->hiddenNow) continue;
      for (uint16_t s = 0; s < I->subsetsToDraw; ++s) {
        // The state is indexed by the mesh attribute of subset s, not by s itself.
        AnimateMaterialState(I->materialStates[mesh.AttributeOf(s)], device.Get());
      }
    }
    if (sort) SortSceneObjects(&built->drawn, 0);
    // The clock keeps running across warm-up and timed frames; after 120 warm-up frames the timed
    // frames start at t = 2 s.
    t += 1.0f / 60.0f;
  };
  // Past every first set-up, in the drawing order a build leaves.
  SortSceneObjects(&built->drawn, 0);
  // Warm-up frames run outside the timed loop, so their allocations are never counted.
  for (int i = 0; i < 120; ++i) frame();
  uint64_t allocations = 0;
  for (auto _ : state) {
    // Only the allocations made during frame() are counted, because the counter is read just
    // before and just after it.
    const uint64_t before = g_allocations.load();
    frame();
    allocations += g_allocations.load() - before;
  }
  state.counters["instances"] = double(built->drawn.size());
  // kAvgIterations divides the total by the iteration count; for example, 30 allocations over 300
  // frames reports 0.1.
  state.counters["allocs/frame"] = benchmark::Counter(double(allocations), benchmark::Counter::kAvgIterations);
  // Scene instances are released before object instances, then the mesh, then the services are
  // reset.
  ReleaseAllSceneInstances();
  ReleaseAllObjectInstances();
  d3dMesh->Release();
  Services() = RuntimeServices{};
}
void BM_AnimateTenThousandInstances(benchmark::State& state) { AnimateFrames(state, false); }
void BM_AnimateAndSortTenThousandInstances(benchmark::State& state) { AnimateFrames(state, true); }
BENCHMARK(BM_AnimateTenThousandInstances)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AnimateAndSortTenThousandInstances)->Unit(benchmark::kMillisecond);

}  // namespace
