/*
 * Implements PropertyEditTarget by forwarding each call to a StudioDocument held by reference, so
 * that document must outlive the target. Only the dialog request and material creation add logic
 * of their own.
 */
#include "studio/document/properties/edit_target.h"

#include "scene_model/object_record.h"
#include "studio/document/studio_document.h"

namespace studio::document {

using namespace scene_model;

DocumentEditTarget::DocumentEditTarget(StudioDocument& document, EditorRequest editor)
    : document_(document), editor_(std::move(editor)) {}

CdxDataObject* DocumentEditTarget::SelectedObject() { return document_.SelectedObject(); }

const CdxDataScene* DocumentEditTarget::CurrentScene() { return document_.CurrentScene(); }

const CdxDataFile* DocumentEditTarget::Record() { return &document_.Record(); }

bool DocumentEditTarget::ApplyPropertyChange(const std::vector<uint16_t>* subsets, PropertyCode code,
                                             const PropertyValue& value, const PropertyValue& maximum,
                                             SourcePane source, bool refresh, uint16_t key) {
  return document_.ApplyPropertyChange(subsets, code, value, maximum, source, refresh, key);
}

bool DocumentEditTarget::ApplyFontChange(const platform::LogFont& font, PropertyCode code, bool refresh) {
  return document_.ApplyFontChange(font, code, refresh);
}

bool DocumentEditTarget::EditPropertyWithDialog(uint16_t key, PropertyCode code,
                                                const std::vector<uint16_t>* subsets) {
  // With no selected object or no editor callback, nothing opens and the call returns false.
  if (!document_.SelectedObject() || !editor_) return false;
  return editor_(key, code, subsets);
}

bool DocumentEditTarget::EnsureMaterialSubset(bool& created, uint16_t key) {
  return document_.EnsureMaterialSubset(created, key);
}

std::vector<uint16_t> DocumentEditTarget::CreateMaterials(const std::vector<uint16_t>& keys) {
  std::vector<uint16_t> created;
  CdxDataObject* object = document_.SelectedObject();
  if (!object) return created;
  for (uint16_t key : keys) {
    // Skips the object's own material and any subset that already has a material.
    if (key == kOwnMaterialKey || object->FindMaterial(key)) continue;
    // The snapshot is taken only while nothing has been created yet, so the materials created in
    // one call share one undo step.
    if (created.empty()) document_.PushUndoSnapshot();
    if (SUCCEEDED(object->EnsureMaterial(key))) created.push_back(key);
  }
  // The document is marked modified only when at least one material was created.
  if (!created.empty()) document_.SetModifiedFlag();
  return created;
}

bool DocumentEditTarget::DeleteMaterialSubset(uint16_t key) { return document_.DeleteMaterialSubset(key); }

}  // namespace studio::document
