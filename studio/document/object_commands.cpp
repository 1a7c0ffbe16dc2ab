// Commands that add objects to the current scene, move them through the
// clipboard, delete and rename them.
#include <memory>

#include "platform/core/blanks.h"
#include "platform/core/resources.h"
#include "platform/core/text.h"
#include "scene_model/mesh_file_importer.h"
#include "scene_model/mesh_shapes.h"
#include "scene_model/record_copies.h"
#include "scene_model/scene_record.h"
#include "scene_model/value_names_records.h"
#include "studio/commands/string_ids.h"
#include "studio/document/studio_document.h"

namespace studio::document {

using namespace scene_model;

namespace {

constexpr uint32_t kFirstTunnel = 0x10000103;
constexpr uint32_t kLastTunnel = 0x1000010C;
constexpr size_t kTextNameLength = 20;

// A 3D text object is named by its text: trimmed, at most 20 characters, "..."
// when it was cut.
std::u16string TextObjectName(const std::u16string& text) {
  std::u16string name(platform::Trim(text));
  if (name.size() <= kTextNameLength) return name;
  return std::u16string(platform::Trim(std::u16string_view(name).substr(0, kTextNameLength))) + u"...";
}

std::u16string ShapeName(const CdxDataObject& object) {
  std::u16string name;
  DescribeObjectShape(object.mesh, name);
  return name;
}

// A built-in shape named after itself, its variable at the shape's default.
std::unique_ptr<CdxDataObject> NewShapeObject(uint32_t shapeCode) {
  auto object = std::make_unique<CdxDataObject>(shapeCode);
  object->name = ShapeName(*object);
  float value = 0.0f;
  if (GetBuiltInShapeVariable(shapeCode, &value, nullptr, KindBit(SourceKind::GuidNumber), Guid{}))
    object->mesh.SetVariable(value);
  return object;
}

void SetHalfScale(CdxDataObject& object, bool meshShape) {
  const ValueRange half = ValueRange::Of(0.5f, 0.5f);
  const uint8_t byMesh = 0;
  object.SetScaleOptional(&half, &half, &half, meshShape ? &byMesh : nullptr);
}

void LightOwnMaterial(CdxDataObject& object) { object.SetMaterialLightingPower(kOwnMaterialKey, 1, 100.0f); }

std::u16string FileNameOf(const std::u16string& path) {
  const size_t cut = path.find_last_of(u"/\\");
  return cut == std::u16string::npos ? path : path.substr(cut + 1);
}

std::u16string CopyPrefix() {
  if (auto text = platform::LoadString(studio::commands::str::kCopyOf)) return *text;
  return u"Copy of ";
}

}  // namespace

void StudioDocument::SelectNewObject(CdxDataObject* object) {
  selectedObject_ = object;
  host_.RefreshDocumentTree();
  host_.SelectObject(object, currentScene_, &record_);
  modified_ = true;
}

// A new object names the embedded entries of this document, so its copies
// (clipboard, snapshots) find them.
void StudioDocument::BindToDocument(std::unique_ptr<CdxDataObject>& object) {
  if (object->Map() == &record_.Embedded()) return;
  auto bound = std::make_unique<CdxDataObject>();
  CopyRecord(*bound, *object, &record_.Embedded());
  object = std::move(bound);
}

// The snapshot is taken just before the object joins the scene; when it cannot
// join, the document is as it was and keeps no snapshot.
bool StudioDocument::AddToScene(std::unique_ptr<CdxDataObject> object, bool assignId) {
  if (!currentScene_ || !object) return false;
  BindToDocument(object);
  CdxDataObject* added = object.get();
  auto before = undo_.TakeCopy(record_);
  if (FAILED(currentScene_->AddObject(std::move(object), false))) return false;
  if (assignId) currentScene_->UpdateObjectId(added, true);
  undo_.Push(std::move(before));
  SelectNewObject(added);
  return true;
}

void StudioDocument::InsertObject2D(uint32_t shapeCode) {
  if (!currentScene_) return;
  try {
    AddToScene(NewShapeObject(shapeCode), false);
  } catch (...) {
    // Nothing was added.
  }
}

void StudioDocument::InsertObject3D(uint32_t shapeCode) {
  if (!currentScene_ || shapeCode == 0) return;
  try {
    auto object = NewShapeObject(shapeCode);
    // Tunnels are seen from inside.
    if (shapeCode >= kFirstTunnel && shapeCode <= kLastTunnel) object->ModifyFlags(kObjectFlagCullBack, 0);
    SetHalfScale(*object, true);
    if (!currentScene_->LightList().empty()) LightOwnMaterial(*object);
    AddToScene(std::move(object), false);
  } catch (...) {
  }
}

void StudioDocument::InsertObject3DText(int64_t galleryShape) {
  host_.ClearGallerySelection();
  if (!currentScene_) return;
  try {
    std::unique_ptr<CdxDataObject> object;
    if (galleryShape == -1) {
      const std::optional<TextMeshChoice> choice = dialogs_.EditTextMesh();
      if (!choice) return;
      object = std::make_unique<CdxDataObject>(&choice->text);
      object->name = TextObjectName(choice->text);
      object->mesh.font.FromLogFont(choice->font, choice->pixelsPerInch);
      object->mesh.SetModified();
    } else {
      object = std::make_unique<CdxDataObject>(static_cast<uint32_t>(galleryShape));
      object->name = ShapeName(*object);
      SetHalfScale(*object, true);
    }
    LightOwnMaterial(*object);
    AddToScene(std::move(object), false);
  } catch (...) {
  }
}

void StudioDocument::AddLightSource(bool select, bool withUndo) {
  if (!currentScene_) return;
  auto light = std::make_unique<CdxDataObject>(0u);
  light->name = u"Light";
  light->SetModified();
  light->values.position = {ValueRange::Of(0.0f, 0.0f), ValueRange::Of(1.0f, 1.0f), ValueRange::Of(-1.0f, -1.0f)};
  BindToDocument(light);
  CdxDataObject* added = light.get();
  auto before = withUndo ? undo_.TakeCopy(record_) : nullptr;
  if (FAILED(currentScene_->AddLight(std::move(light)))) return;
  undo_.Push(std::move(before));
  if (select) SelectNewObject(added);
}

void StudioDocument::ImportObject(bool withMaterials) {
  if (!currentScene_) return;
  const std::optional<std::string> path = dialogs_.PromptForObjectFile();
  if (!path) return;
  ImportObjectFile(*path, withMaterials);
}

HRESULT StudioDocument::ImportObjectFile(const std::string& utf8Path, bool withMaterials) {
  if (!currentScene_) return E_FAIL;
  const std::u16string path = platform::Utf8ToUtf16(utf8Path);
  std::unique_ptr<CdxDataObject> placed;
  try {
    if (platform::AsciiEndsWithNoCase(path, u".pmdlo")) {
      // Read beside the document first: a damaged file adds nothing to it, not
      // even an embedded entry. An object file is read whole either way.
      EmbeddedDataMap fileEntries;
      CdxDataObject read;
      const HRESULT hr = read.LoadFromFile(utf8Path.c_str(), &fileEntries, true);
      if (FAILED(hr)) {
        host_.ReportActionFailure(hr);
        return hr;
      }
      placed = std::make_unique<CdxDataObject>();
      CopyRecord(*placed, read, &record_.Embedded());
    } else {
      const uint32_t importFlags = withMaterials ? 1 : 0;
      placed = CdxDataObject::CreateFromMeshFile(path, importFlags);
      if (!placed || placed->mesh.subsetInfo.names.empty()) {
        // The reader's own answer says what was wrong with the file.
        MeshSubsetInfo probe;
        HRESULT hr = ImportMeshFile(GetMeshFileKind(path), path, importFlags, probe);
        if (SUCCEEDED(hr)) hr = HR_SHORT_DATA;
        host_.ReportActionFailure(hr);
        return hr;
      }
      placed->name = FileNameOf(path);
      SetHalfScale(*placed, false);
      if (!currentScene_->LightList().empty()) LightOwnMaterial(*placed);
    }
    placed->ModifyFlags(0, kObjectQualityMaximum);
  } catch (...) {
    host_.ReportActionFailure(E_OUTOFMEMORY);
    return E_OUTOFMEMORY;
  }
  const bool meshFile = !platform::AsciiEndsWithNoCase(path, u".pmdlo");
  if (!AddToScene(std::move(placed), false)) {
    host_.ReportActionFailure(E_FAIL);
    return E_FAIL;
  }
  if (meshFile && withMaterials) host_.ShowHint(kHintMaterialsImported);
  return S_OK;
}

void StudioDocument::EditCopy() {
  if (!selectedObject_ || !currentScene_) return;
  clipboardMap_.Clear();
  CopyRecord(clipboard_, *selectedObject_, &clipboardMap_);
  clipboard_.name = CopyPrefix() + clipboard_.name;
  clipboardValid_ = true;
}

void StudioDocument::EditCut() { DeleteObject(true, selectedObject_); }

void StudioDocument::ObjectDelete() { DeleteObject(false, selectedObject_); }

void StudioDocument::DeleteObject(bool cut, CdxDataObject* object) {
  if (!object || !currentScene_) return;
  if (cut) {
    clipboardMap_.Clear();
    CopyRecord(clipboard_, *object, &clipboardMap_);
    clipboardValid_ = true;
  } else if (!dialogs_.ConfirmDelete(object->name)) {
    return;
  }
  auto before = undo_.TakeCopy(record_);
  std::unique_ptr<CdxDataObject> removed;
  currentScene_->RemoveObject(object, &removed);
  if (!removed) return;  // not an object of the current scene
  undo_.Push(std::move(before));
  // The frame and the panes let go of the object before it is freed.
  if (selectedObject_ == object) {
    selectedObject_ = nullptr;
    host_.SelectObject(nullptr, currentScene_, &record_);
  }
  host_.RefreshDocumentTree();
  removed.reset();
  modified_ = true;
}

void StudioDocument::EditPaste() {
  if (!clipboardValid_ || !currentScene_) return;
  auto object = std::make_unique<CdxDataObject>();
  CopyRecord(*object, clipboard_, &record_.Embedded());
  // A pasted child object gets an id of its own; links keep naming the original.
  const bool child = object->values.childId != 0;
  object->values.childId = 0;
  AddToScene(std::move(object), child);
}

void StudioDocument::ObjectRename() {
  if (!selectedObject_ || !currentScene_) return;
  const std::optional<std::u16string> name = dialogs_.EditName(selectedObject_->name);
  if (!name) return;
  selectedObject_->SetName(&*name);
  host_.RefreshObjectControls(selectedObject_, &record_, currentScene_, nullptr);
  modified_ = true;
}

}  // namespace studio::document
