// Scene instances: instance counts with the quality multiplier and the cap,
// shared per-object data, hidden lights and referenced objects, the round
// robin, message scenes, and the sort-key sources of the drawing order.
#include "tests/player/runtime/runtime_fixture.h"

using namespace player::runtime;
using namespace scene_model;

namespace runtime_test {
namespace {

using SceneInstances_ = RuntimeTest;

// Builds an object whose instance count is base + step × multiplier. The default flags are 0x28
// and the default id is 0.
std::unique_ptr<CdxDataObject> Object(uint16_t base, uint16_t step, uint32_t flags = 0x28, uint32_t id = 0) {
  auto object = std::make_unique<CdxDataObject>();
  object->values.baseQuantity = base;
  object->values.quantityStep = step;
  object->values.objectFlags = flags;
  object->values.childId = id;
  return object;
}

// For example, 1 + 2 × 5 = 11. The multiplier of 99 gives the same 11 as 10, and the largest
// quantities stop at kMaxInstancesPerObject.
TEST_F(SceneInstances_, InstanceCounts) {
  struct Case {
    uint16_t base, step;
    int multiplier;
    uint32_t count;
  } cases[] = {{1, 2, 5, 11}, {0, 3, 0, 0}, {2, 3, 0, 2}, {1, 1, 10, 11}, {1, 1, 99, 11},
               {65535, 65535, 10, kMaxInstancesPerObject}};
  for (const Case& c : cases) {
    EXPECT_EQ(InstanceCountOf(*Object(c.base, c.step), c.multiplier), c.count) << c.base << " " << c.step;
  }
}

// At multiplier 5 the first object makes 11 instances and the second 15, so 26 are drawn. Hidden
// objects and hidden lights are not built, except the hidden object with id 5, which goes to the
// referenced list.
TEST_F(SceneInstances_, BuildsEveryInstanceWithSharedData) {
  CdxDataScene scene;
  scene.AddObject(Object(1, 2), false);
  scene.AddObject(Object(0, 3), false);                                 // 15 more
  scene.AddObject(Object(1, 0, 0x28 | kObjectFlagHidden), false);       // hidden: not built
  scene.AddObject(Object(1, 0, 0x28 | kObjectFlagHidden, 5), false);    // hidden but named: referenced
  auto light = Object(1, 0, 0x28 | kObjectFlagHidden);
  scene.AddLight(std::move(light));
  scene.AddLight(Object(1, 0));
  Player().QualityMultiplier = 5;
  CdxSceneInstance* built = nullptr;
  ASSERT_EQ(BuildSceneInstance(&built, device_.Get(), scene), S_OK);
  ASSERT_EQ(built->drawn.size(), 26u);
  EXPECT_EQ(built->referenced.size(), 1u);
  EXPECT_EQ(built->lights.size(), 1u);
  EXPECT_EQ(built->lights[0]->values.subsetsDrawn, 0xFFFF);
  const auto shared = built->drawn[0]->sharedInstanceData;
  ASSERT_TRUE(shared);
  // Only the eleven instances of the first object share one data block.
  for (size_t i = 0; i < 26; ++i) EXPECT_EQ(built->drawn[i]->sharedInstanceData == shared, i < 11) << i;
  EXPECT_EQ(shared.use_count(), 12);  // eleven instances and this copy
  EXPECT_EQ(shared->cycle, -1);
  // 28 = the 26 drawn instances, the one referenced object and the one light.
  EXPECT_EQ(ObjectInstances().size(), 28u);
  // Without the multiplier only the base quantities remain.
  Player().QualityMultiplier = 0;
  ASSERT_EQ(BuildSceneInstance(&built, device_.Get(), scene), S_OK);
  EXPECT_EQ(built->drawn.size(), 1u);
}

TEST_F(SceneInstances_, AFailedLightEndsTheBuild) {
  CdxDataScene scene;
  scene.AddObject(Object(2, 0), false);
  auto light = Object(1, 0);
  // The buildMesh replacement below fails only for an object marked with this list flag, so the
  // light fails after the objects succeed.
  light->values.listFlag = 1;
  scene.AddLight(std::move(light));
  Services().buildMesh = [this](CdxDataObject& object, platform::gfx::Device*, const InstanceMesh** out) {
    if (object.values.listFlag == 1) return E_OUTOFMEMORY;
    *out = mesh_.get();
    return S_OK;
  };
  CdxSceneInstance* built = nullptr;
  // The whole build reports E_UNEXPECTED. The scene instance still exists, but nothing in it is
  // kept for drawing.
  EXPECT_EQ(BuildSceneInstance(&built, device_.Get(), scene), E_UNEXPECTED);
  ASSERT_NE(built, nullptr);
  EXPECT_TRUE(built->drawn.empty());
  EXPECT_EQ(SceneInstances().size(), 1u);
}

// With the grouped flag, all three instances take the same x from the 0..1 range instead of one
// value each.
TEST_F(SceneInstances_, GroupedPositionsShareTheCyclesPosition) {
  CdxDataScene scene;
  auto object = Object(3, 0, 0x28 | kObjectFlagGroupedPosition);
  object->values.position[0] = ValueRange::Of(0.0f, 1.0f);
  scene.AddObject(std::move(object), false);
  CdxSceneInstance* built = nullptr;
  ASSERT_EQ(BuildSceneInstance(&built, device_.Get(), scene), S_OK);
  ASSERT_EQ(built->drawn.size(), 3u);
  EXPECT_EQ(built->drawn[0]->position[0], built->drawn[1]->position[0]);
  EXPECT_EQ(built->drawn[0]->position[0], built->drawn[2]->position[0]);
}

TEST_F(SceneInstances_, RoundRobin) {
  // With no scene instances, selecting one fails with the given code.
  EXPECT_EQ(SelectNextSceneInstance(), 232u);
  CdxSceneInstance *a = nullptr, *b = nullptr;
  ASSERT_EQ(CreateSceneInstance(&a), S_OK);
  ASSERT_EQ(CreateSceneInstance(&b), S_OK);
  const CdxSceneInstance* expected[] = {a, b, a, b};
  // Each call moves to the next scene and wraps around after the last one.
  for (const CdxSceneInstance* e : expected) {
    EXPECT_EQ(SelectNextSceneInstance(), 0u);
    EXPECT_EQ(CurrentSceneInstance(), e);
  }
  ReleaseAllSceneInstances();
  EXPECT_EQ(CurrentSceneInstance(), nullptr);
  EXPECT_EQ(SelectNextSceneInstance(), 232u);
}

// An empty or null message adds only the title, centred at y = 0.5. A real message moves the title
// up to 0.53 and puts the smaller text at 0.47.
TEST_F(SceneInstances_, MessageScenes) {
  struct Case {
    const char16_t* message;
    size_t objects;
    float titleY;
  } cases[] = {{u"", 1, 0.5f}, {nullptr, 1, 0.5f}, {u"The data file failed to load.", 2, 0.53f}};
  for (const Case& c : cases) {
    ReleaseAllSceneInstances();
    ReleaseAllObjectInstances();
    CdxSceneInstance* scene = nullptr;
    ASSERT_EQ(CreateSceneInstance(&scene), S_OK);
    ASSERT_EQ(AddMessageToScenes(c.message, device_.Get(), u"File Error"), S_OK);
    ASSERT_EQ(scene->drawn.size(), c.objects);
    const CdxObjectInstance& title = *scene->drawn[0];
    EXPECT_EQ(title.position[1], c.titleY);
    EXPECT_EQ(title.position[2], -0.35f);
    EXPECT_EQ(title.mesh.shapeScale[0], 0.5f);
    EXPECT_EQ(title.values.mainEffects[0], 0x0000000100000000ull);
    EXPECT_EQ(title.mainSpeed, 4.0f);
    EXPECT_EQ(title.ownMaterial.Fields().mainEffect[0], 6u);
    if (c.objects == 2) {
      EXPECT_EQ(scene->drawn[1]->position[1], 0.47f);
      EXPECT_EQ(scene->drawn[1]->mesh.shapeScale[0], 0.15f);
    }
  }
  // A null device is refused with E_POINTER.
  EXPECT_EQ(AddMessageToScenes(u"x", nullptr, u"t"), E_POINTER);
}

TEST_F(SceneInstances_, SortKeysFollowTheSceneFlags) {
  CdxDataScene scene;
  scene.AddObject(Object(1, 0, 0x20 | 8), false);
  scene.AddObject(Object(1, 0, 0x20 | 1), false);
  scene.AddObject(Object(1, 0, 0x20 | 14), false);
  scene.drawingOrderFlags = 0x5;  // main and foreground by depth
  CdxSceneInstance* built = nullptr;
  ASSERT_EQ(BuildSceneInstance(&built, device_.Get(), scene), S_OK);
  PrepareSceneSortKeys();
  ASSERT_EQ(built->drawn.size(), 3u);
  for (CdxObjectInstance* I : built->drawn) {
    const uint32_t layer = I->values.objectFlags & 0xF;
    const bool depth = layer == 8 || layer == 14;
    // Objects in the depth-sorted layers, 8 and 14, use the z of their placement matrix as the
    // key. The others use their stored z position.
    EXPECT_EQ(I->sortKey, depth ? &I->placementMatrix.m[3][2] : &I->position[2]) << layer;
  }
  // The layer-1 object was added second but ends up first, so the drawn list is reordered by
  // layer.
  EXPECT_EQ(built->drawn[0]->values.objectFlags & 0xF, 1u);
}

}  // namespace
}  // namespace runtime_test
