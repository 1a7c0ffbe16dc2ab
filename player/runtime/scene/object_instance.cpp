/*
 * Creates, resets and orders the live instances of scene objects. BuildObjectInstance copies a
 * document object, judges its appear and disappear dates against the scene instance's creation
 * time, gets a mesh through Services(), and joins the instance to its scene. The global
 * ObjectInstances() list owns the instance, while scene lists hold raw pointers to it.
 * ResetInstanceRuntime and the DrawInstance* functions draw the random per-instance values from
 * the object's ranges. Each frame, SortSceneObjects refreshes translucency and orders the drawn
 * list by a packed 64-bit key, which reads the float that SetSortKeySources points each instance
 * at.
 */
#include "player/runtime/scene/object_instance.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "platform/core/angles.h"
#include "player/runtime/scene/instance_init.h"
#include "player/runtime/scene/motion_timeline.h"
#include "player/runtime/scene/scene_instance.h"
#include "player/runtime/base/screen_geometry.h"
#include "player/runtime/base/value_ranges.h"

namespace player::runtime {

using namespace scene_model;

namespace {

using platform::kTwoPiF;
// An appear date further ahead than this does not build the object.
constexpr int64_t kMaxAppearDelay = 172800;

// Each call draws a new random value within the range, so two calls on one range usually differ.
float Draw(const ValueRange& r) { return RandomInRange(r); }

// A countdown target of a condition text, with the recurring flag.
struct ConditionTarget {
  // -1 is kept when the countdown text yields no target.
  int64_t time = -1;
  bool recurring = false;
};

// The segment parses the text as a countdown measured from now; reference is the appear time when
// a disappear date is read, or 0 for the appear date itself.
ConditionTarget ReadCondition(const std::u16string& text, int64_t now, int64_t reference) {
  TextSegment segment(text, kSegmentCountdown, CountdownTimes{now, reference});
  return {segment.targetTime, segment.repeating != 0};
}

}  // namespace

uint16_t InstanceMesh::AttributeTableSize() const {
  // Without a mesh there are no attributes, so no subset can be drawn.
  if (!mesh) return 0;
  const size_t n = mesh->AttributeTable().size();
  // The size is clamped so it fits the uint16_t that subset counts use.
  return n > 0xFFFF ? 0xFFFF : uint16_t(n);
}

uint32_t InstanceMesh::AttributeOf(uint32_t subset) const {
  // Subsets past the end of subsetOrder, or every subset when it is empty, map to the attribute of
  // the same number.
  return subset < subsetOrder.size() ? subsetOrder[subset] : subset;
}

RuntimeServices& Services() {
  // A function-local static is built on first use, so callers need no set-up order.
  static RuntimeServices services;
  return services;
}

ObjectInstanceList& ObjectInstances() {
  static ObjectInstanceList list;
  return list;
}

CdxObjectInstance::CdxObjectInstance(const InstanceMesh* mesh) {
  // The reset runs before builtMesh is set: it zeroes subsetsToDraw, and the refresh afterwards
  // clamps the object's value against the new mesh's attribute table.
  ResetInstanceRuntime(*this);
  builtMesh = mesh;
  RefreshSubsetsToDraw(*this);
}

CdxObjectInstance::~CdxObjectInstance() = default;

void RefreshFrameSettings(CdxObjectInstance& I) {
  const ObjectValues& v = I.values;
  I.frame.mainEffects = v.mainEffects;
  I.frame.cycleCount = v.cycleCount;
  I.frame.objectFlags = v.objectFlags;
  I.frame.scaleBy = v.scaleBy;
  I.frame.introWithMainEffect = v.introWithMainEffect;
  I.frame.outroWithMainEffect = v.outroWithMainEffect;
  I.frame.mainWithOrientation = v.mainWithOrientation;
}

void RefreshSubsetsToDraw(CdxObjectInstance& I) {
  uint16_t n = I.values.subsetsDrawn;
  // The mesh's attribute table caps the count; without a mesh, the stored value (0xFFFF meaning
  // all) stands.
  if (I.builtMesh) n = std::min(n, I.builtMesh->AttributeTableSize());
  I.subsetsToDraw = n;
}

void SetSubsetsDrawn(CdxObjectInstance& I, uint16_t n) {
  // Zero is treated as 1, and a count at or above the mesh's subset count is stored as 0xFFFF,
  // meaning all. For example, a mesh with 1 subset asked for 1 stores 0xFFFF, which
  // RefreshSubsetsToDraw then clamps to the attribute table size.
  if (n == 0) n = 1;
  const uint16_t subsets = I.builtMesh ? I.builtMesh->subsetCount : 0;
  I.values.subsetsDrawn = n < subsets ? n : 0xFFFF;
  I.SetModified();
  RefreshSubsetsToDraw(I);
}

void ResetInstanceRuntime(CdxObjectInstance& I) {
  I.Reset();
  RefreshFrameSettings(I);
  // materialCount is zeroed before DrawInstanceAspect runs below, so the aspect loop touches no
  // material states here.
  I.materialCount = 0;
  I.materialStates.reset();
  I.subsetsToDraw = 0;
  I.hiddenNow = I.transparent = I.translucentNow = I.cullChanged = 0;
  // Every matrix starts as identity, so an instance that never shows still
  // composes a valid world matrix.
  for (D3DXMATRIX* m : {&I.orientationMatrix, &I.spinMatrix, &I.placementMatrix, &I.originOffsetMatrix,
                        &I.scaleMatrix, &I.motionOrientationMatrix, &I.motionOrientationInverse}) {
    D3DXMatrixIdentity(m);
  }
  // NaN compares unequal to every value, so this stored orientation matches no drawn orientation
  // until a build records one.
  I.builtOrientation.fill(std::numeric_limits<float>::quiet_NaN());
  // Shared data is dropped before the position is drawn, so a reset instance always draws its own
  // position.
  I.sharedInstanceData.reset();
  DrawInstanceSpin(I);
  DrawInstancePosition(I);
  DrawInstanceScale(I);
  DrawInstanceAspect(I);
  DrawInstanceOrientation(I);
  // By default instances sort by the drawn z position; SetSortKeySources may later point this at
  // the placement matrix instead.
  I.sortKey = &I.position[2];
  const ObjectValues& v = I.values;
  // Each stored padding is twice the object's value, covering both sides.
  I.paddings = {v.overlayPadding[0] * 2, v.overlayPadding[1] * 2, v.textPadding[0][0] * 2, v.textPadding[0][1] * 2,
                v.textPadding[1][0] * 2, v.textPadding[1][1] * 2, v.textPadding[2][0] * 2, v.textPadding[2][1] * 2};
  I.overlayAlbum = nullptr;
  I.overlayText = nullptr;
  I.overlayPhase = 0;
  I.overlayCycle = 0;
  I.overlayScrolling = 0;
  I.overlayOffset = I.overlayStartOffset = I.overlayRestOffset = I.overlayEndOffset = {};
  I.linkedInstances = {};
  I.cycleNumber = 0;
  I.motionActive = 0;
  I.phase = MotionPhase::NotStarted;
  I.effectWords = {};
  // All three text slots (title, body, footer) start on the shared size-1.0 font.
  I.fontEntries = {Services().sharedFont, Services().sharedFont, Services().sharedFont};
}

void DrawInstancePosition(CdxObjectInstance& I) {
  const RangeTriple& r = I.values.position;
  CdxObjectSharedInstanceData* shared = I.sharedInstanceData.get();
  // With grouped positions, the first instance to reach a new cycle draws the position, and every
  // other instance of the object reuses it. Shared cycle starts at -1, so cycle 0 also draws.
  // Without shared data, each instance draws its own position.
  if ((I.values.objectFlags & kObjectFlagGroupedPosition) && shared) {
    if (shared->cycle != static_cast<int32_t>(I.cycleNumber)) {
      shared->x = Draw(r[0]);
      shared->y = Draw(r[1]);
      shared->z = Draw(r[2]);
      shared->cycle = static_cast<int32_t>(I.cycleNumber);
    }
    I.position = {shared->x, shared->y, shared->z};
    return;
  }
  I.position[0] = Draw(r[0]);
  I.position[1] = Draw(r[1]);
  I.position[2] = Draw(r[2]);
}

void DrawInstanceScale(CdxObjectInstance& I) {
  for (int a = 0; a < 3; ++a) I.scale[a] = Draw(I.values.scale[a]);
}

void DrawInstanceAspect(CdxObjectInstance& I) {
  const ScreenGeometry& g = Screen();
  float a;
  // Mode 1 weighs the scales by the screen's width and height, and mode 5 swaps them. For example,
  // scales 1 and 1 under mode 1 on a 1600 by 900 screen give 1600/900, about 1.78.
  switch (I.values.scaleBy) {
    case 1: a = (I.scale[0] * g.W) / (I.scale[1] * g.H); break;
    case 5: a = (I.scale[0] * g.H) / (I.scale[1] * g.W); break;
    default: a = I.scale[0] / I.scale[1]; break;
  }
  // A zero height gives no aspect; pictures are then placed as on a square.
  I.aspect = std::isfinite(a) && a != 0.0f ? a : 1.0f;
  // The new aspect goes into every material state, and each material's picture is placed again for
  // it.
  for (uint16_t i = 0; i < I.materialCount; ++i) {
    I.materialStates[i].objectAspect = I.aspect;
    PlaceMaterialPicture(I.materialStates[i]);
  }
}

void DrawInstanceSpin(CdxObjectInstance& I) {
  // The drawn rotation value is scaled by -2π/60, so a value of 60 gives a spin speed of -2π and
  // 15 gives -π/2.
  for (int a = 0; a < 3; ++a) I.spinSpeed[a] = -kTwoPiF * Draw(I.values.rotation[a]) / 60.0f;
}

void DrawInstanceOrientation(CdxObjectInstance& I) {
  // Drawn orientation angles are stored negated.
  for (int a = 0; a < 3; ++a) I.orientation[a] = -Draw(I.values.orientation[a]);
}

void BuildScaleMatrix(const CdxObjectInstance& I, const std::array<float, 3>& s, D3DXMATRIX* out) {
  const ScreenGeometry& g = Screen();
  const uint8_t mode = I.frame.scaleBy;
  float x, y, z;
  // Mode 1 scales each axis by its own screen extent, modes 2 to 4 scale all axes by one extent,
  // mode 5 swaps width and height, and any other mode uses the smaller screen side.
  switch (mode) {
    case 1: x = s[0] * g.W, y = s[1] * g.H, z = s[2] * g.D; break;
    case 2: x = s[0] * g.W, y = s[1] * g.W, z = s[2] * g.W; break;
    case 3: x = s[0] * g.H, y = s[1] * g.H, z = s[2] * g.H; break;
    case 4: x = s[0] * g.D, y = s[1] * g.D, z = s[2] * g.D; break;
    case 5: x = s[0] * g.H, y = s[1] * g.W, z = s[2] * g.D; break;
    default: x = s[0] * g.smallerSide, y = s[1] * g.smallerSide, z = s[2] * g.smallerSide; break;
  }
  // Mode 0 never divides by the mesh size. For example, in mode 1 a scale of 0.5 on a width of
  // 1600 with a mesh width of 800 gives 0.5 × 1600 / 800 = 1.
  if (mode != 0 && I.builtMesh && !I.builtMesh->keepsSize) {
    // A mesh without extent on an axis (3D text of size 0) is not divided by it.
    const std::array<float, 3>& size = I.builtMesh->size;
    auto divide = [](float v, float d) { return d != 0.0f && std::isfinite(d) ? v / d : v; };
    x = divide(x, size[0]);
    y = divide(y, size[1]);
    z = divide(z, size[2]);
  }
  D3DXMatrixScaling(out, x, y, z);
}

CdxObjectInstance* FindInstanceById(uint32_t id) {
  // Id 0 means no reference. Otherwise every instance is scanned in creation order, and the first
  // whose childId matches wins.
  if (id == 0) return nullptr;
  for (const auto& instance : ObjectInstances()) {
    if (instance->values.childId == id) return instance.get();
  }
  return nullptr;
}

void LinkReferencedInstances(CdxObjectInstance& I) {
  // An id that matches no instance leaves its slot null.
  for (int i = 0; i < 3; ++i) I.linkedInstances[i] = FindInstanceById(I.values.backgroundChildId[i]);
}

void SetSortKeySources(std::vector<CdxObjectInstance*>& drawn, uint8_t main, uint8_t background,
                       uint8_t foreground) {
  for (CdxObjectInstance* I : drawn) {
    const uint32_t layer = I->values.objectFlags & kObjectLayerMask;
    // Layer values 8, 1 and 14 are switched by the main, background and foreground flags. Switched
    // layers sort by the placement matrix's translation z; the others sort by the drawn z.
    const bool depth = (layer == 8 && main) || (layer == 1 && background) || (layer == 14 && foreground);
    // The key is a pointer into the instance, so each sort reads the current value without copying
    // it.
    I->sortKey = depth ? &I->placementMatrix.m[3][2] : &I->position[2];
  }
}

namespace {

// Drawing order as one 64-bit key per instance: layer, then opaque before
// translucent, opaque near-to-far by sort key, translucent far-to-near.
uint64_t DrawingKey(const CdxObjectInstance* I) {
  // Bits 0–31 hold the sort value, bit 32 the translucent flag, and bit 33 upward the layer.
  const uint64_t layer = I->frame.objectFlags & kObjectLayerMask;
  const bool translucent = I->transparent || I->translucentNow;
  uint32_t bits;
  std::memcpy(&bits, I->sortKey, sizeof bits);
  // Floats to unsigned integers in the same order (negative ones reversed).
  bits = (bits & 0x80000000u) ? ~bits : (bits | 0x80000000u);
  // Inverting only the translucent keys reverses their depth order within the layer.
  if (translucent) bits = ~bits;
  return (layer << 33) | (uint64_t(translucent) << 32) | bits;
}

struct SortEntry {
  uint64_t key;
  CdxObjectInstance* instance;
};

// A stable merge sort over precomputed keys with scratch buffers that only
// grow, so sorting every frame allocates nothing once the list was sorted once.
void StableSort(std::vector<CdxObjectInstance*>& list) {
  // Static buffers keep their size across calls; they grow only when a longer list comes in.
  static std::vector<SortEntry> entries, scratch;
  const size_t n = list.size();
  if (n < 2) return;
  if (entries.size() < n) {
    entries.resize(n);
    scratch.resize(n);
  }
  bool sorted = true;
  for (size_t i = 0; i < n; ++i) {
    // Instances are prefetched 8 ahead, because each key reads scattered instances.
    if (i + 8 < n) __builtin_prefetch(&list[i + 8]->frame);
    entries[i] = {DrawingKey(list[i]), list[i]};
    if (i > 0 && entries[i].key < entries[i - 1].key) sorted = false;
  }
  // A list that is already in order, as most frames' lists are, costs only the key pass.
  if (sorted) return;
  // First each run of 16 is insertion-sorted, then runs are merged in pairs of doubling width,
  // ping-ponging between the two buffers.
  constexpr size_t kRun = 16;
  for (size_t start = 0; start < n; start += kRun) {
    const size_t end = std::min(n, start + kRun);
    for (size_t i = start + 1; i < end; ++i) {
      const SortEntry x = entries[i];
      size_t j = i;
      while (j > start && x.key < entries[j - 1].key) {
        entries[j] = entries[j - 1];
        --j;
      }
      entries[j] = x;
    }
  }
  SortEntry* from = entries.data();
  SortEntry* to = scratch.data();
  for (size_t width = kRun; width < n; width *= 2) {
    for (size_t lo = 0; lo < n; lo += 2 * width) {
      const size_t mid = std::min(n, lo + width), hi = std::min(n, lo + 2 * width);
      size_t i = lo, j = mid, k = lo;
      while (i < mid && j < hi) to[k++] = from[j].key < from[i].key ? from[j++] : from[i++];
      while (i < mid) to[k++] = from[i++];
      while (j < hi) to[k++] = from[j++];
    }
    std::swap(from, to);
  }
  // After the last swap, from points at whichever buffer holds the merged result.
  for (size_t i = 0; i < n; ++i) list[i] = from[i].instance;
}

}  // namespace

HRESULT SortSceneObjects(std::vector<CdxObjectInstance*>* drawn, uint8_t skipUpdate) {
  if (!drawn) return E_POINTER;
  if (!skipUpdate) {
    const size_t n = drawn->size();
    for (size_t k = 0; k < n; ++k) {
      // The pointer to the material states is prefetched 8 ahead, and the first material's colour
      // 4 ahead, once that pointer is likely loaded.
      if (k + 8 < n) __builtin_prefetch(&(*drawn)[k + 8]->materialStates);
      if (k + 4 < n && (*drawn)[k + 4]->materialStates) __builtin_prefetch(&(*drawn)[k + 4]->materialStates[0].colour1Out);
      CdxObjectInstance* I = (*drawn)[k];
      uint8_t now = 0;
      // The scan stops at the first material that is translucent now; an instance without
      // materials is opaque. When skipUpdate is set, the previous translucentNow values are kept.
      for (uint16_t i = 0; i < I->materialCount && !now; ++i) now = IsMaterialTranslucentNow(I->materialStates[i]);
      I->translucentNow = now;
    }
  }
  StableSort(*drawn);
  return S_OK;
}

void ApplyObjectRenderStates(CdxObjectInstance& I, platform::gfx::Device* device) {
  const uint32_t f = I.values.objectFlags;
  // The default flags change no render state, and neither does a missing device.
  if (f == kObjectFlagsDefault || !device) return;
  if (!(f & kObjectFlagCullBack)) {
    device->SetRenderState(D3DRS_CULLMODE, (f & kObjectFlagCullFront) ? D3DCULL_CW : D3DCULL_NONE);
    // cullChanged marks that this call set the cull mode.
    I.cullChanged = 1;
  }
  // The dots fill mode takes precedence over wireframe.
  if (f & kObjectFlagDots) {
    device->SetRenderState(D3DRS_FILLMODE, D3DFILL_POINT);
  } else if (f & kObjectFlagWireframe) {
    device->SetRenderState(D3DRS_FILLMODE, D3DFILL_WIREFRAME);
  }
}

// Every instance is destroyed here; the scene lists' raw pointers to them must not be used
// afterwards.
void ReleaseAllObjectInstances() { ObjectInstances().clear(); }

HRESULT BuildObjectInstance(CdxSceneInstance* scene, CdxObjectInstance** out, platform::gfx::Device* device,
                            const CdxDataObject& object, uint8_t lightFlag,
                            const std::shared_ptr<CdxObjectSharedInstanceData>& shared) {
  // out is cleared first, so any early return leaves it null.
  if (out) *out = nullptr;
  return HrGuard([&]() -> HRESULT {
    if (!scene || !out) return E_POINTER;
    const int64_t now = scene->created;
    // The date limits go into this instance's own copy of the object: the
    // document keeps its values, so a rebuilt runtime judges the dates afresh.
    CdxDataObject copy(object);
    int64_t startDelay = 0, endDelay = 0;
    int64_t appear = 0;
    if (!copy.appearCondition.empty()) {
      appear = ReadCondition(copy.appearCondition, now, 0).time;
      // An appear date too far ahead builds nothing (S_FALSE). A date already past adds no delay.
      // For example, with now 1000 and appear 1600, startDelay becomes 600.
      if (appear > now && appear - now > kMaxAppearDelay) return S_FALSE;
      if (appear > now) startDelay = appear - now;
    }
    if (!copy.disappearCondition.empty()) {
      const ConditionTarget end = ReadCondition(copy.disappearCondition, now, appear);
      // A recurring disappear date at or before the appear date is ignored. Otherwise a date
      // already reached builds nothing.
      if (end.time > appear || !end.recurring) {
        if (end.time <= now) return S_FALSE;
        endDelay = end.time - now;
      }
    }

    if (!Services().buildMesh) return E_NOTIMPL;
    const InstanceMesh* mesh = nullptr;
    const HRESULT built = Services().buildMesh(copy, device, &mesh);
    if (FAILED(built)) return built;

    auto instance = std::make_unique<CdxObjectInstance>(mesh);
    const HRESULT states = CreateMaterialStates(*instance);
    if (FAILED(states)) return states;
    // Capacity is reserved before the scene takes a raw pointer, so the push_back after joining
    // cannot throw and leave the scene pointing at a destroyed instance.
    ObjectInstances().reserve(ObjectInstances().size() + 1);
    const HRESULT joined = lightFlag ? AddLightToScene(scene, instance.get())
                                     : AddInstanceToScene(scene, instance.get(), copy.values.childId != 0);
    if (FAILED(joined)) return joined;
    *out = instance.get();

    if (startDelay > 0) {
      ValueRange& d = copy.values.introDelay;
      const float s = static_cast<float>(startDelay);
      // Both ends of the intro delay are raised to at least the start delay.
      d.minimum = std::max(d.minimum, s);
      d.maximum = std::max(d.maximum, s);
    }
    // For one cycle, the outro delay is capped so the outro begins by the end date. For example,
    // with e = 100, intro delay 10 to 20 and intro duration 5 to 10, the caps are a = 85 and b =
    // 70. A stored -1 takes the cap outright.
    if (endDelay > 0 && copy.values.cycleCount < 2) {
      const ObjectValues& v = copy.values;
      const float e = static_cast<float>(endDelay);
      const float a = std::max(0.0f, e - v.introDelay.minimum - v.introDuration.minimum);
      const float b = std::max(0.0f, e - v.introDelay.maximum - v.introDuration.maximum);
      ValueRange& o = copy.values.outroDelay;
      o.minimum = o.minimum == -1.0f ? a : std::min(o.minimum, a);
      o.maximum = o.maximum == -1.0f ? b : std::min(o.maximum, b);
    }
    instance->sharedInstanceData = shared;
    CdxObjectInstance* raw = instance.get();
    ObjectInstances().push_back(std::move(instance));
    // The copy carries the adjusted delays into initialisation; the document's object is left
    // unchanged.
    return InitObjectInstance(*raw, copy, device);
  }, E_UNEXPECTED);
}

}  // namespace player::runtime
