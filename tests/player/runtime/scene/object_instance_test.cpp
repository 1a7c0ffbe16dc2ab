// Object instances: material states from the mesh and the object's materials,
// the set-up's origin offset, fonts and overlay, date windows (judged on the
// instance's own copy), the instance cap, sorting for drawing, render states,
// links by id, and matrices that stay valid for hidden and degenerate objects.
#include <cfloat>

#include "platform/core/clock.h"
#include "platform/core/text.h"
#include "player/runtime/scene/instance_init.h"
#include "tests/player/runtime/runtime_fixture.h"

using namespace player::runtime;
using namespace scene_model;

namespace runtime_test {
namespace {

// Every test runs against a manual clock fixed at kNow, so the date windows below are judged
// against a known moment. The clock is removed again after the base teardown.
class ObjectInstanceTest : public RuntimeTest {
 protected:
  void SetUp() override {
    RuntimeTest::SetUp();
    platform::SetClockForTesting(&clock_);
  }
  void TearDown() override {
    RuntimeTest::TearDown();
    platform::SetClockForTesting(nullptr);
  }
  // Uses a mesh of `subsets` subsets for the next builds.
  InstanceMesh* UseMesh(uint16_t subsets, std::vector<uint16_t> order = {}) {
    // The fixture keeps each mesh alive in meshes_, because instances built later hold a pointer
    // to it.
    meshes_.push_back(MakeMesh(device_.Get(), subsets));
    InstanceMesh* mesh = meshes_.back().get();
    mesh->subsetOrder = std::move(order);
    // Replaces the mesh service, so every later Build returns this mesh and succeeds.
    Services().buildMesh = [mesh](CdxDataObject&, platform::gfx::Device*, const InstanceMesh** out) {
      *out = mesh;
      return S_OK;
    };
    return mesh;
  }
  // Unlike Build, returns the HRESULT so refusals can be checked. It creates the scene instance on
  // first use.
  HRESULT TryBuild(const CdxDataObject& object, CdxObjectInstance** out) {
    if (!scene_) {
      EXPECT_EQ(CreateSceneInstance(&scene_), S_OK);
    }
    return BuildObjectInstance(scene_, out, device_.Get(), object, 0, nullptr);
  }
  static constexpr int64_t kNow = 1700000000;  // 2023-11-14 22:13:20 UTC
  platform::ManualClock clock_{kNow};
};

// Three subsets give three material states. Zero subsets still give one state, but nothing is
// drawn. One subset gives one state.
TEST_F(ObjectInstanceTest, MaterialStatesFollowTheMeshSubsets) {
  struct Case {
    uint16_t subsets;
    uint16_t states;
  } cases[] = {{3, 3}, {0, 1}, {1, 1}};
  for (const Case& c : cases) {
    UseMesh(c.subsets);
    CdxObjectInstance* I = Build(CdxDataObject());
    ASSERT_NE(I, nullptr);
    EXPECT_EQ(I->materialCount, c.states);
    EXPECT_EQ(I->subsetsToDraw, c.subsets);
  }
  // An instance made with a null argument has no mesh, so creating its material states fails with
  // the given HRESULT.
  CdxObjectInstance bare(nullptr);
  EXPECT_EQ(CreateMaterialStates(bare), MakeHr(0x80070006u));
}

// Without an order, the material with key 1 lands on subset 1 and the own material fills the rest.
// With order {2, 0, 1}, key 1 lands at position order[1] = 0, as the expected colours show.
TEST_F(ObjectInstanceTest, SubsetMaterialsOverrideTheOwnMaterial) {
  struct Case {
    std::vector<uint16_t> order;
    uint32_t colours[3];
  } cases[] = {{{}, {0xFFFF0000, 0xFF0000FF, 0xFFFF0000}}, {{2, 0, 1}, {0xFF0000FF, 0xFFFF0000, 0xFFFF0000}}};
  for (const Case& c : cases) {
    UseMesh(3, c.order);
    CdxDataObject object;
    object.SetMaterialColor(kOwnMaterialKey, 0xFFFF0000);
    object.SetMaterialColor(1, 0xFF0000FF);
    object.SetMaterialColor(5, 0x80FFFFFF);  // no such subset: ignored
    CdxObjectInstance* I = Build(object);
    ASSERT_NE(I, nullptr);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(I->materialStates[i].material.Fields().colour, c.colours[i]) << i;
    // The translucent 0x80 material went to key 5, which matches no subset, so the object stays
    // opaque.
    EXPECT_EQ(I->transparent, 0);
    // Index 5 is past the three subsets and is refused.
    EXPECT_EQ(SetSubsetMaterial(*I, 5, &I->ownMaterial, device_.Get()), TYPE_E_OUTOFBOUNDS);
    CdxDataMaterial glass;
    // A fill colour with alpha 0x80 on subset 2 is expected to make the whole instance
    // transparent.
    glass.SetFill(nullptr, std::array<uint32_t, 1>{0x80FFFFFF}.data(), nullptr, nullptr);
    EXPECT_EQ(SetSubsetMaterial(*I, 2, &glass, device_.Get()), S_OK);
    EXPECT_EQ(I->transparent, 1);
    EXPECT_EQ(SetSubsetMaterial(*I, 2, nullptr, device_.Get()), HRESULT(232));
  }
}

// An x origin offset of 0.1 becomes 60 = 0.1 × 600 in the translation row. Only font slot 1 is
// set, so it gets its own cache entry while slots 0 and 2 share sharedFont. Album 4 is found but
// yields no text, so overlayText stays null and no wall clock is needed.
TEST_F(ObjectInstanceTest, OriginOffsetFontsAndOverlay) {
  CdxDataObject object;
  Single(object.values.originOffset[0], 0.1f);
  const std::u16string arial = u"Arial";
  object.fonts[1].Set(&arial, 0, false, 1.0f);
  object.values.overlayAlbumId = 4;
  StoryAlbum* album = reinterpret_cast<StoryAlbum*>(0x10);
  Services().findStoryAlbum = [album](uint8_t id) { return id == 4 ? album : nullptr; };
  Services().nextStoryText = [](StoryAlbum*) -> CdxTextInstance* { return nullptr; };  // an empty album
  Services().sharedFont = reinterpret_cast<FontCacheEntry*>(0x20);
  CdxObjectInstance* I = Build(object);
  ASSERT_NE(I, nullptr);
  EXPECT_EQ(I->originOffsetMatrix.m[3][0], 60.0f);
  EXPECT_EQ(I->fontEntries[0], Services().sharedFont);
  ASSERT_NE(I->fontEntries[1], nullptr);
  EXPECT_NE(I->fontEntries[1], Services().sharedFont);
  EXPECT_EQ(I->fontEntries[2], Services().sharedFont);
  EXPECT_EQ(I->overlayAlbum, album);
  EXPECT_EQ(I->overlayText, nullptr);
  EXPECT_FALSE(TheFrameClock().wallClockNeeded);

  CdxDataObject withClock;
  CdxDataText text;
  // A body carrying the field marker with a CLOCK field gives the object overlay text and makes
  // the frame clock need wall-clock time.
  const std::u16string body = std::u16string(kFieldMarkerPrefix) + u"CLOCK=%H>", none;
  text.SetLines(&none, &body, &none);
  withClock.SetOwnText(&text);
  CdxObjectInstance* J = Build(withClock);
  ASSERT_NE(J->overlayText, nullptr);
  EXPECT_TRUE(TheFrameClock().wallClockNeeded);
}

// Times with a leading "-" are relative and are turned into delays in seconds: "-48:0:0" gives an
// intro delay of 48 × 3600 = 172800. One second more, "-48:0:1", is refused with S_FALSE and
// builds nothing. A disappear date already past, or "-0:0:0", is refused the same way.
TEST_F(ObjectInstanceTest, DateWindows) {
  struct Case {
    const char16_t* appear;
    const char16_t* disappear;
    HRESULT result;
    float introDelay;
    float outroDelay;
  } cases[] = {
      {u"-48:0:0", u"", S_OK, 172800.0f, -1.0f},
      {u"-48:0:1", u"", S_FALSE, 0, 0},
      {u"", u"2000/1/1", S_FALSE, 0, 0},
      {u"", u"-0:0:0", S_FALSE, 0, 0},
      {u"", u"-1:0:0", S_OK, 0.0f, 3600.0f},
      // A time of day before the appear time moves on to the next day.
      {u"-1:0:0", u"23:00:00", S_OK, 3600.0f, 89200.0f - 3600.0f},
  };
  for (const Case& c : cases) {
    CdxDataObject object;
    object.appearCondition = c.appear;
    object.disappearCondition = c.disappear;
    // A copy of the values taken before the build, so the test can show that the delays land in
    // the instance's own values and not in the document's object.
    const ObjectValues before = object.values;
    CdxObjectInstance* I = nullptr;
    EXPECT_EQ(TryBuild(object, &I), c.result) << platform::Utf16ToUtf8(c.appear) << " / "
                                              << platform::Utf16ToUtf8(c.disappear);
    // The document's object keeps its values: a rebuild judges the dates afresh.
    EXPECT_EQ(object.values.introDelay.minimum, before.introDelay.minimum);
    EXPECT_EQ(object.values.outroDelay.minimum, before.outroDelay.minimum);
    // A refused window leaves the output pointer null.
    if (c.result != S_OK) {
      EXPECT_EQ(I, nullptr);
      continue;
    }
    ASSERT_NE(I, nullptr);
    EXPECT_EQ(I->values.introDelay.minimum, c.introDelay);
    EXPECT_EQ(I->values.outroDelay.minimum, c.outroDelay);
  }
}

TEST_F(ObjectInstanceTest, FailedMeshLeavesNothing) {
  Services().buildMesh = [](CdxDataObject&, platform::gfx::Device*, const InstanceMesh**) { return E_OUTOFMEMORY; };
  // The output starts non-null, so the test shows that a failed build resets it. No instance and
  // no drawn entry may remain.
  CdxObjectInstance* I = reinterpret_cast<CdxObjectInstance*>(1);
  EXPECT_EQ(TryBuild(CdxDataObject(), &I), E_OUTOFMEMORY);
  EXPECT_EQ(I, nullptr);
  EXPECT_TRUE(ObjectInstances().empty());
  EXPECT_TRUE(scene_->drawn.empty());
}

// With a cycle count of 0 the object never shows, yet its orientation must be the identity and its
// world matrix finite.
TEST_F(ObjectInstanceTest, HiddenAndDegenerateInstancesKeepValidMatrices) {
  CdxDataObject never;
  never.values.cycleCount = 0;
  CdxObjectInstance* I = Build(never);
  At(I, 1.0f);
  D3DXMATRIX identity, world;
  D3DXMatrixIdentity(&identity);
  EXPECT_EQ(I->orientationMatrix, identity);
  ComposeWorldMatrix(*I, &world);
  EXPECT_TRUE(Finite(world));

  // 3D text of font size 0: a mesh without extent.
  InstanceMesh* flat = UseMesh(1);
  flat->size = {0.0f, 0.0f, 0.0f};
  flat->keepsSize = false;
  CdxDataObject text;
  text.values.scaleBy = 1;
  CdxObjectInstance* J = Build(text);
  At(J, 1.0f);
  EXPECT_TRUE(WorldFinite(*J));
  // The flat mesh has zero extent, yet scale mode 1 yields 800 on x instead of dividing by the
  // zero size.
  EXPECT_EQ(J->scaleMatrix.m[0][0], 800.0f);
}

// The mesh measures 2 × 4 × 8. Mode 0 ignores it and uses 600 on each axis. Mode 1 divides 800,
// 600 and 800 by the sizes, giving 400, 150 and 100. Modes 2 and 4 divide 800 on every axis, and
// mode 3 divides 600. Mode 5 mixes 600 for x with 800 for y and z. The unknown mode 9 is expected
// to act like mode 3.
TEST_F(ObjectInstanceTest, ScaleModes) {
  InstanceMesh* mesh = UseMesh(1);
  mesh->size = {2.0f, 4.0f, 8.0f};
  mesh->keepsSize = false;
  struct Case {
    uint8_t mode;
    float x, y, z;
  } cases[] = {{0, 600, 600, 600},       {1, 400, 150, 100},  {2, 400, 200, 100},
               {3, 300, 150, 75},        {4, 400, 200, 100},  {5, 300, 200, 100}, {9, 300, 150, 75}};
  for (const Case& c : cases) {
    CdxDataObject object;
    object.values.scaleBy = c.mode;
    CdxObjectInstance* I = Build(object);
    D3DXMATRIX m;
    // Unit factors leave only the mode and the mesh size in the result.
    BuildScaleMatrix(*I, {1.0f, 1.0f, 1.0f}, &m);
    EXPECT_FLOAT_EQ(m.m[0][0], c.x) << int(c.mode);
    EXPECT_FLOAT_EQ(m.m[1][1], c.y) << int(c.mode);
    EXPECT_FLOAT_EQ(m.m[2][2], c.z) << int(c.mode);
  }
}

TEST_F(ObjectInstanceTest, SortingForDrawing) {
  struct Item {
    uint32_t layer;
    bool translucent;
    float z;
  } items[] = {{8, false, 0.5f}, {8, true, 0.1f}, {1, false, 0.9f}, {8, false, 0.2f},
               {8, true, 0.7f},  {8, false, 0.2f}, {14, false, 0.0f}};
  std::vector<CdxObjectInstance*> list;
  for (const Item& item : items) {
    CdxDataObject object;
    // 0x20 plus a layer in the low four bits: 1 is background, 8 the main layer and 14 foreground.
    object.values.objectFlags = 0x20 | item.layer;
    Single(object.values.position[2], item.z);
    CdxObjectInstance* I = Build(object);
    I->transparent = item.translucent;
    list.push_back(I);
  }
  const std::vector<CdxObjectInstance*> original = list;
  ASSERT_EQ(SortSceneObjects(&list, 1), S_OK);
  // Background first; opaque near keys first (equal keys keep their order);
  // translucent far first; foreground last.
  const std::vector<CdxObjectInstance*> expected = {original[2], original[3], original[5], original[0],
                                                    original[4], original[1], original[6]};
  EXPECT_EQ(list, expected);
  EXPECT_EQ(SortSceneObjects(nullptr, 0), E_POINTER);

  // Refreshing the translucency: a faded material makes an opaque object translucent now.
  original[3]->materialStates[0].colour1Out[3] = 0.5f;
  ASSERT_EQ(SortSceneObjects(&list, 0), S_OK);
  EXPECT_EQ(original[3]->translucentNow, 1);
  EXPECT_EQ(list[3], original[4]);
}

// 0x28 needs no state change. In these cases, dropping 0x20 brings CULL_NONE, unless 0x10 is set,
// which brings CULL_CW. 0x1000000 selects point fill and 0x2000000 wireframe. cullChanged is set
// exactly when a cull mode was applied.
TEST_F(ObjectInstanceTest, RenderStates) {
  struct Case {
    uint32_t flags;
    std::vector<std::pair<uint32_t, uint32_t>> states;
    bool cullChanged;
  } cases[] = {
      {0x28, {}, false},
      {0x08, {{D3DRS_CULLMODE, D3DCULL_NONE}}, true},
      {0x18, {{D3DRS_CULLMODE, D3DCULL_CW}}, true},
      {0x1000028, {{D3DRS_FILLMODE, D3DFILL_POINT}}, false},
      {0x2000008, {{D3DRS_CULLMODE, D3DCULL_NONE}, {D3DRS_FILLMODE, D3DFILL_WIREFRAME}}, true},
  };
  for (const Case& c : cases) {
    CdxDataObject object;
    object.values.objectFlags = c.flags;
    CdxObjectInstance* I = Build(object);
    device_->ClearCalls();
    ApplyObjectRenderStates(*I, device_.Get());
    const auto calls = device_->CallsNamed("SetRenderState");
    ASSERT_EQ(calls.size(), c.states.size()) << std::hex << c.flags;
    for (size_t i = 0; i < calls.size(); ++i) {
      EXPECT_EQ(calls[i].a, c.states[i].first);
      EXPECT_EQ(calls[i].b, c.states[i].second);
    }
    EXPECT_EQ(I->cullChanged != 0, c.cullChanged);
  }
}

// The parent's first slot finds the child by id 7. Id 0 is never matched, and id 9 belongs to no
// instance. The child is kept in the referenced list rather than the drawn list.
TEST_F(ObjectInstanceTest, LinksById) {
  CdxDataObject child, parent;
  child.values.childId = 7;
  parent.values.backgroundChildId = {7, 0, 9};
  CdxObjectInstance* C = Build(child);
  CdxObjectInstance* P = Build(parent);
  LinkReferencedInstances(*P);
  EXPECT_EQ(P->linkedInstances[0], C);
  EXPECT_EQ(P->linkedInstances[1], nullptr);
  EXPECT_EQ(P->linkedInstances[2], nullptr);
  EXPECT_EQ(FindInstanceById(0), nullptr);
  EXPECT_EQ(scene_->referenced, std::vector<CdxObjectInstance*>{C});
  EXPECT_EQ(scene_->drawn, std::vector<CdxObjectInstance*>{P});
}

// Asking for 0 subsets stores 1. Asking for all 3 or more stores 0xFFFF, and only the mesh's 3 are
// drawn.
TEST_F(ObjectInstanceTest, SubsetsDrawn) {
  UseMesh(3);
  CdxObjectInstance* I = Build(CdxDataObject());
  struct Case {
    uint16_t n, stored, toDraw;
  } cases[] = {{0, 1, 1}, {2, 2, 2}, {3, 0xFFFF, 3}, {9, 0xFFFF, 3}};
  for (const Case& c : cases) {
    SetSubsetsDrawn(*I, c.n);
    EXPECT_EQ(I->values.subsetsDrawn, c.stored) << c.n;
    EXPECT_EQ(I->subsetsToDraw, c.toDraw) << c.n;
  }
}

}  // namespace
}  // namespace runtime_test
