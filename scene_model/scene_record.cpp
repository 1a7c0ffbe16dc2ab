/*
 * Reads, writes, copies and edits one scene record: a header, three colour and flag words, the
 * light list, the object list, the reflection cube and three redraw words. Read and Write run
 * inside RecordGuard, and the helpers they call report failure through ThrowIfFailed. Both lists
 * own their objects through unique_ptr, and each object's listFlag names the list it sits in,
 * which RemoveObject relies on. Ids exist only in the object list: FirstUnusedId, UpdateObjectId
 * and FindObjectById search objects_ alone.
 */
#include "scene_model/scene_record.h"

#include <algorithm>
#include <unordered_set>

#include "scene_model/record_list.h"
#include "scene_model/record_copy.h"

namespace scene_model {

namespace {

// These values are stored in each object's listFlag; RemoveObject picks the list by them and
// returns E_FAIL for any other value.
constexpr uint8_t kListObjects = 0;
constexpr uint8_t kListLights = 1;

// The stored count is 16 bits, which is why AddObject and AddLight refuse a list that already
// holds 0xFFFF entries. listFlag is set after Read, so it names the list the object goes into,
// whatever Read stored.
void ReadObjects(ByteStream* stream, uint32_t flags, EmbeddedDataMap* map, uint8_t listFlag,
                 CdxDataScene::Objects& list) {
  const uint16_t count = stream->ReadU16();
  for (uint16_t i = 0; i < count; ++i) {
    auto object = std::make_unique<CdxDataObject>();
    ThrowIfFailed(object->Read(stream, flags, map));
    object->values.listFlag = listFlag;
    list.push_back(std::move(object));
  }
}

}  // namespace

CdxDataScene::CdxDataScene() : CdxDataBase(format::kTagScene, 0) { Reset(); }

CdxDataScene::~CdxDataScene() { Clear(false); }

// These values match the header's member initializers, so a reset scene equals a new one.
void CdxDataScene::Reset() {
  ResetBase();
  backgroundColour = 0xFF000000u;
  ambientColour = 0xFF111111u;
  drawingOrderFlags = 0;
  startRedrawInterval = 0;
  laterRedrawInterval = 0;
  laterAfterTime = 0;
}

void CdxDataScene::Clear(bool reset) {
  lights_.clear();
  objects_.clear();
  reflections_.Clear(reset);
  if (reset) Reset();
}

HRESULT CdxDataScene::Read(ByteStream* stream, uint32_t flags, EmbeddedDataMap* map) {
  return RecordGuard([&] {
    // Clearing first keeps a second Read from appending to the lists of the first.
    Clear(true);
    ThrowIfFailed(ReadHeader(stream, *this, kVersion, map));
    // On disk, ambient comes before background, the reverse of the member order; Write keeps the
    // same order.
    ambientColour = stream->ReadU32();
    backgroundColour = stream->ReadU32();
    drawingOrderFlags = stream->ReadU32();
    ReadObjects(stream, flags, map, kListLights, lights_);
    ReadObjects(stream, flags, map, kListObjects, objects_);
    // Version 3 adds the reflections and version 4 the redraw words; older data leaves them at the
    // values Clear(true) gave them.
    if (Version() > 2) ThrowIfFailed(reflections_.Read(stream, flags, map));
    if (Version() > 3) {
      startRedrawInterval = stream->ReadU32();
      laterRedrawInterval = stream->ReadU32();
      laterAfterTime = stream->ReadU32();
    }
  });
}

HRESULT CdxDataScene::Write(ByteStream* stream, uint32_t flags, EmbeddedDataMap* map) {
  return RecordGuard([&] {
    // Unlike Read, Write puts out every field unconditionally and writes the header with kVersion.
    ThrowIfFailed(WriteHeader(stream, *this, kVersion, flags, map));
    stream->WriteU32(ambientColour);
    stream->WriteU32(backgroundColour);
    stream->WriteU32(drawingOrderFlags);
    WriteRecordList(stream, flags, map, lights_);
    WriteRecordList(stream, flags, map, objects_);
    ThrowIfFailed(reflections_.Write(stream, flags, map));
    stream->WriteU32(startRedrawInterval);
    stream->WriteU32(laterRedrawInterval);
    stream->WriteU32(laterAfterTime);
  });
}

// Self-copy is skipped because CopyWithoutObjects would clear the source before copying it.
void CdxDataScene::CopyFrom(const CdxDataScene& other, EmbeddedDataMap* targetMap) {
  if (this == &other) return;
  CopyWithoutObjects(other, targetMap);
  for (const auto& object : other.objects_) {
    auto copy = std::make_unique<CdxDataObject>();
    copy->CopyFrom(*object, targetMap);
    objects_.push_back(std::move(copy));
  }
}

void CdxDataScene::CopyWithoutObjects(const CdxDataScene& other, EmbeddedDataMap* targetMap) {
  if (this == &other) return;
  // Clear(true) runs before the base assignment because its Reset would otherwise wipe the copied
  // base fields. SetMap follows the assignment so that targetMap is the map left set.
  Clear(true);
  CdxDataBase::operator=(other);
  SetMap(targetMap);
  backgroundColour = other.backgroundColour;
  ambientColour = other.ambientColour;
  drawingOrderFlags = other.drawingOrderFlags;
  startRedrawInterval = other.startRedrawInterval;
  laterRedrawInterval = other.laterRedrawInterval;
  laterAfterTime = other.laterAfterTime;
  // Each light gets a new object filled by CopyFrom, so the two scenes never own the same object.
  for (const auto& light : other.lights_) {
    auto copy = std::make_unique<CdxDataObject>();
    copy->CopyFrom(*light, targetMap);
    lights_.push_back(std::move(copy));
  }
  CopyTextureCube(reflections_, other.reflections_, targetMap);
}

// A start of 0 becomes 1 because 0 means no id. Lights are not searched. Example: with ids 1, 2
// and 5 and a start of 2, the result is 3.
uint32_t CdxDataScene::FirstUnusedId(uint32_t start) const {
  if (start == 0) start = 1;
  std::unordered_set<uint32_t> used;
  for (const auto& o : objects_) used.insert(o->values.childId);
  // At most objects_.size() ids are taken, so a free one lies within that many steps.
  for (uint64_t id = start; id <= 0xFFFFFFFFu; ++id)
    if (used.find(static_cast<uint32_t>(id)) == used.end()) return static_cast<uint32_t>(id);
  // This is reached only when every id from start up to 0xFFFFFFFF is taken.
  return 0;
}

HRESULT CdxDataScene::AddObject(std::unique_ptr<CdxDataObject> object, bool assignId) {
  if (!object) return E_POINTER;
  if (objects_.size() >= 0xFFFF) return TYPE_E_SIZETOOBIG;  // the stored count is 16 bits
  return HrGuard(
      [&] {
        if (assignId) {
          // With three objects holding ids 1, 2 and 5, the search starts at 3, which is free. An
          // empty list starts at 0, which is read as 1.
          object->values.childId = FirstUnusedId(static_cast<uint32_t>(objects_.size()));
          object->SetModified();
        }
        // listFlag is forced to the object list whatever the object carried, so RemoveObject later
        // looks for it here.
        object->values.listFlag = kListObjects;
        objects_.push_back(std::move(object));
      },
      E_UNEXPECTED);
}

HRESULT CdxDataScene::AddLight(std::unique_ptr<CdxDataObject> object) {
  if (!object) return E_POINTER;
  if (lights_.size() >= 0xFFFF) return TYPE_E_SIZETOOBIG;
  return HrGuard(
      [&] {
        object->values.listFlag = kListLights;
        lights_.push_back(std::move(object));
      },
      E_UNEXPECTED);
}

HRESULT CdxDataScene::UpdateObjectId(CdxDataObject* object, bool assign) {
  if (!object) return E_POINTER;
  const uint32_t id = object->values.childId;
  if (assign) {
    // S_FALSE means nothing changed: the object already has an id, or, further down, it has none
    // to take away.
    if (id != 0) return S_FALSE;
    // Unlike AddObject, the search starts at 1, so the smallest free id is taken.
    object->values.childId = FirstUnusedId(1);
    object->SetModified();
    SetModified();
    return S_OK;
  }
  if (id == 0) return S_FALSE;
  object->values.childId = 0;
  object->SetModified();
  // Every object is marked modified, not only those that linked to the id. Each backgroundChildId
  // equal to the removed id becomes 0.
  for (const auto& other : objects_) {
    other->SetModified();
    for (uint32_t& link : other->values.backgroundChildId)
      if (link == id) link = 0;
  }
  SetModified();
  return S_OK;
}

HRESULT CdxDataScene::RemoveObject(CdxDataObject* object, std::unique_ptr<CdxDataObject>* removed) {
  if (!object) return E_POINTER;
  Objects* list = nullptr;
  if (object->values.listFlag == kListObjects) {
    if (object->values.childId != 0) UpdateObjectId(object, false);
    list = &objects_;
  } else if (object->values.listFlag == kListLights) {
    list = &lights_;
  } else {
    return E_FAIL;
  }
  std::unique_ptr<CdxDataObject> taken;
  // Every entry holding this pointer is removed. When none matches, taken stays null and S_OK is
  // still returned.
  for (auto it = list->begin(); it != list->end();) {
    if (it->get() == object) {
      taken = std::move(*it);
      it = list->erase(it);
    } else {
      ++it;
    }
  }
  if (removed) *removed = std::move(taken);
  return S_OK;
}

CdxDataObject* CdxDataScene::FindObjectById(uint32_t id) const {
  // 0 marks an object without an id, so it never matches, even though such objects store 0.
  if (id == 0) return nullptr;
  for (const auto& o : objects_)
    if (o->values.childId == id) return o.get();
  return nullptr;
}

std::u16string CdxDataScene::GetObjectNameById(uint32_t id) const {
  const CdxDataObject* o = FindObjectById(id);
  return o ? o->name : std::u16string();
}

}  // namespace scene_model
