// What the property panes and the ribbon's object edits need of the active
// document: its selected object and the edit engine's operations. The studio
// document provides it through DocumentEditTarget; tests record the calls.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "platform/core/logfont.h"
#include "studio/document/property_code.h"
#include "studio/document/property_value.h"
#include "studio/document/studio_host.h"

namespace scene_model {
class CdxDataFile;
class CdxDataObject;
class CdxDataScene;
}  // namespace scene_model

namespace studio::document {

class StudioDocument;

class PropertyEditTarget {
 public:
  virtual ~PropertyEditTarget() = default;
  virtual scene_model::CdxDataObject* SelectedObject() = 0;
  // Where the selected object lives, for showing it again; none by default.
  virtual const scene_model::CdxDataScene* CurrentScene() { return nullptr; }
  virtual const scene_model::CdxDataFile* Record() { return nullptr; }
  virtual bool ApplyPropertyChange(const std::vector<uint16_t>* subsets, PropertyCode code, const PropertyValue& value,
                                   const PropertyValue& maximum, SourcePane source, bool refresh, uint16_t key) = 0;
  virtual bool ApplyFontChange(const platform::LogFont& font, PropertyCode code, bool refresh) = 0;
  // Opens the property's editor dialog; false when it has none.
  virtual bool EditPropertyWithDialog(uint16_t key, PropertyCode code, const std::vector<uint16_t>* subsets) = 0;
  virtual bool EnsureMaterialSubset(bool& created, uint16_t key) = 0;
  // Gives every listed subset that has none a material, as one undo step;
  // returns the keys that got one.
  virtual std::vector<uint16_t> CreateMaterials(const std::vector<uint16_t>& keys) = 0;
  virtual bool DeleteMaterialSubset(uint16_t key) = 0;
};

class DocumentEditTarget : public PropertyEditTarget {
 public:
  // The property editors are dialogs of their own; without one, edit requests
  // do nothing.
  using EditorRequest = std::function<bool(uint16_t key, PropertyCode code, const std::vector<uint16_t>* subsets)>;
  explicit DocumentEditTarget(StudioDocument& document, EditorRequest editor = {});

  scene_model::CdxDataObject* SelectedObject() override;
  const scene_model::CdxDataScene* CurrentScene() override;
  const scene_model::CdxDataFile* Record() override;
  bool ApplyPropertyChange(const std::vector<uint16_t>* subsets, PropertyCode code, const PropertyValue& value,
                           const PropertyValue& maximum, SourcePane source, bool refresh, uint16_t key) override;
  bool ApplyFontChange(const platform::LogFont& font, PropertyCode code, bool refresh) override;
  bool EditPropertyWithDialog(uint16_t key, PropertyCode code, const std::vector<uint16_t>* subsets) override;
  bool EnsureMaterialSubset(bool& created, uint16_t key) override;
  std::vector<uint16_t> CreateMaterials(const std::vector<uint16_t>& keys) override;
  bool DeleteMaterialSubset(uint16_t key) override;

 private:
  StudioDocument& document_;
  EditorRequest editor_;
};

}  // namespace studio::document
