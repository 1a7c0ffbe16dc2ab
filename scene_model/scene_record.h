// One scene of a document: lighting and background colours, drawing-order and
// redraw-rate settings, its lights and objects, and the surroundings that
// reflective materials mirror. Objects of the object list carry ids unique in
// the scene, by which overlay texts name their background objects.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "scene_model/cdx_data_base.h"
#include "scene_model/format_constants.h"
#include "scene_model/object_record.h"
#include "scene_model/texture_cube_record.h"

namespace scene_model {

class CdxDataScene : public CdxDataBase {
 public:
  static constexpr uint32_t kVersion = format::kVersionScene;
  using Objects = std::vector<std::unique_ptr<CdxDataObject>>;

  CdxDataScene();
  ~CdxDataScene() override;
  CdxDataScene(const CdxDataScene&) = delete;
  CdxDataScene& operator=(const CdxDataScene&) = delete;

  HRESULT Read(ByteStream* stream, uint32_t flags, EmbeddedDataMap* map) override;
  HRESULT Write(ByteStream* stream, uint32_t flags, EmbeddedDataMap* map) override;
  void Reset() override;
  void Clear(bool reset) override;

  void CopyFrom(const CdxDataScene& other, EmbeddedDataMap* targetMap);
  // The same with an empty object list (lights and reflections are copied).
  void CopyWithoutObjects(const CdxDataScene& other, EmbeddedDataMap* targetMap);

  // The scene takes ownership. With `assignId` the object gets the first id not
  // used in the object list, counting from the list's length.
  HRESULT AddObject(std::unique_ptr<CdxDataObject> object, bool assignId);
  HRESULT AddLight(std::unique_ptr<CdxDataObject> object);
  // Takes the object out of its list and hands it back through `removed` (null
  // when it was in none); without `removed` the object is deleted. An object's id
  // is taken away first, so no other object keeps a link to it.
  HRESULT RemoveObject(CdxDataObject* object, std::unique_ptr<CdxDataObject>* removed = nullptr);
  HRESULT UpdateObjectId(CdxDataObject* object, bool assign);
  CdxDataObject* FindObjectById(uint32_t id) const;
  std::u16string GetObjectNameById(uint32_t id) const;
  // The smallest id from `start` (1 for 0) that no scene object uses; 0 when none is free.
  uint32_t FirstUnusedId(uint32_t start) const;

  const Objects& ObjectList() const { return objects_; }
  const Objects& LightList() const { return lights_; }
  CdxDataTextureCube& Reflections() { return reflections_; }
  const CdxDataTextureCube& Reflections() const { return reflections_; }

  uint32_t backgroundColour = 0xFF000000u;
  uint32_t ambientColour = 0xFF111111u;
  uint32_t drawingOrderFlags = 0;
  uint32_t startRedrawInterval = 0;
  uint32_t laterRedrawInterval = 0;
  uint32_t laterAfterTime = 0;

 private:
  Objects objects_;
  Objects lights_;
  CdxDataTextureCube reflections_;
};

}  // namespace scene_model
