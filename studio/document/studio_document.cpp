/*
 * Owns one open document: record_ holds the scenes, currentScene_ and selectedObject_ point into
 * it, and undo_ keeps snapshots of it, while host_ and dialogs_ carry out everything shown.
 * Because the selection pointers reach into record_, each path that clears, replaces or restores
 * it first has the host drop its selection and nulls them. New and open paths end by choosing the
 * first scene and pushing its colours to the ribbon; edits through EditSelectedObject add an undo
 * entry only when the object's stored form changes.
 */
#include "studio/document/studio_document.h"

#include <array>
#include <memory>

#include "platform/core/text.h"
#include "scene_model/record_copies.h"
#include "scene_model/record_stream.h"
#include "scene_model/scene_record.h"
#include "studio/commands/command_ids.h"

namespace studio::document {

using namespace scene_model;

namespace {

struct ScreenShapeRow {
  int32_t shape;
  int16_t width;  // 0: the desktop's size
  int16_t height;
};

// Looked up by shape id in SetScreenShape; a row with width 0 takes the desktop size given at
// construction.
constexpr std::array<ScreenShapeRow, 8> kScreenShapes{{
    {0, 0, 0},
    {-1, 100, 100},
    {1, 1280, 1024},
    {2, 1600, 900},
    {3, 1600, 1000},
    {4, 1024, 1280},
    {5, 900, 1600},
    {6, 1000, 1600},
}};

// Names an object the way it shows in the tree when it has none of its own:
// its 3D text in quotes, else its place among all objects of the document.
std::u16string DefaultObjectName(const CdxDataObject& object, int count) {
  const CdxDataMesh& mesh = object.mesh;
  // Only when all four checks hold is the 3D text used; otherwise the third object met gives
  // "Object-#3".
  if (mesh.GetSourceKind() == SourceKind::GuidNumber && mesh.SourceGuid() == Guid{} && mesh.SourceNumber() > 0xEFFFFFFFu &&
      !mesh.text3D.empty())
    return u"\"" + mesh.text3D + u"\"";
  return u"Object-#" + platform::ToU16(count);
}

}  // namespace

std::optional<std::vector<uint8_t>> StoredObjectForm(CdxDataObject& object) {
  MemoryStream stream;
  // The object's own Write into memory is the comparison form; a failed write gives nothing.
  if (FAILED(object.Write(&stream, 0, object.Map()))) return std::nullopt;
  return stream.Bytes();
}

bool StudioDocument::EditSelectedObject(const std::function<void(CdxDataObject&)>& change) {
  CdxDataObject* object = selectedObject_;
  if (!object) return false;
  // Taken before the change so undo returns to it; dropped unpushed when nothing changed.
  auto before = undo_.TakeCopy(record_);
  const auto formBefore = StoredObjectForm(*object);
  change(*object);
  const auto formAfter = StoredObjectForm(*object);
  // Equal forms mean no undo entry and no modified mark; a failed write on either side counts as a
  // change.
  if (formBefore && formAfter && *formBefore == *formAfter) return false;
  object->SetModified();
  undo_.Push(std::move(before));
  return true;
}

StudioDocument::StudioDocument(StudioHost& host, StudioDialogs& dialogs, ScreenSize desktop)
    : host_(host), dialogs_(dialogs), desktop_(desktop), screen_(desktop) {
  clipboard_.SetMap(&clipboardMap_);
}

StudioDocument::~StudioDocument() = default;

void StudioDocument::DeleteContents() {
  // The frame lets go of the objects before they are freed.
  if (selectedObject_ || currentScene_) host_.SelectObject(nullptr, nullptr, nullptr);
  currentScene_ = nullptr;
  selectedObject_ = nullptr;
  record_.Clear(true);
  undo_.Clear();
}

void StudioDocument::SetSelection(CdxDataScene* scene, CdxDataObject* object) {
  currentScene_ = scene;
  selectedObject_ = object;
}

bool StudioDocument::NewDocument(const NewDocumentRequest& request) {
  // Stays E_FAIL through a failed template load until a first scene is added below.
  HRESULT hr = E_FAIL;
  try {
    DeleteContents();
    host_.SelectObject(nullptr, nullptr, nullptr);
    if (request.templatePath) {
      fromTemplate_ = true;
      const HRESULT loaded = record_.Load(request.templatePath->c_str());
      if (SUCCEEDED(loaded)) {
        if (!record_.SceneList().empty()) currentScene_ = record_.SceneList().front().get();
        else host_.ShowMessage(StudioMessage::TemplateLoadFailed, loaded);
        templateCustomised_ = dialogs_.RunTemplateWizard(record_);
        hr = S_OK;
      } else {
        // A template that cannot be read leaves a blank document, never half of one.
        record_.Clear(true);
        host_.ShowMessage(loaded == HR_NEWER_VERSION ? StudioMessage::TemplateNewerVersion
                                                     : StudioMessage::TemplateLoadFailed,
                          loaded);
      }
    } else {
      fromTemplate_ = false;
      templateCustomised_ = false;
    }
    if (!currentScene_) {
      auto scene = std::make_unique<CdxDataScene>();
      CdxDataScene* added = scene.get();
      hr = record_.AddFirstScene(std::move(scene));
      // Any other result leaves currentScene_ null, so UpdateSceneColours pushes the defaults.
      if (hr == S_OK) {
        currentScene_ = added;
        added->backgroundColour = ColorrefToRgb(request.backgroundColorref);
        added->SetModified();
        AddLightSource(false, false);
      }
    }
    UpdateSceneColours();
    // A new document is marked modified with the author cleared, template or not.
    record_.SetModified();
    record_.author.clear();
    modified_ = true;
    if (SUCCEEDED(hr)) host_.OfferNewDocumentTasks(request.templatePath.has_value());
  } catch (const HrError& e) {
    hr = e.hr;
  } catch (...) {
    hr = E_UNEXPECTED;
  }
  // Exceptions from any step above arrive here as an HRESULT, so one message covers every failure.
  if (FAILED(hr)) {
    host_.ShowMessage(StudioMessage::NewDocumentFailed, hr);
    return false;
  }
  return true;
}

HRESULT StudioDocument::ReadDocumentFile(const char* utf8Path, std::unique_ptr<CdxDataFile>* out) {
  // Reset first so a failed read leaves *out empty.
  out->reset();
  if (!utf8Path) return E_INVALIDARG;
  // A scratch record: the open document stays whole until the file has been read.
  try {
    auto read = std::make_unique<CdxDataFile>();
    const HRESULT hr = read->Load(utf8Path);
    if (SUCCEEDED(hr)) *out = std::move(read);
    return hr;
  } catch (...) {
    return E_UNEXPECTED;
  }
}

void StudioDocument::ReportOpenFailure(HRESULT hr) {
  host_.ShowMessage(hr == HR_NEWER_VERSION ? StudioMessage::OpenNewerVersion : StudioMessage::OpenFailed, hr);
}

bool StudioDocument::OpenDocument(const char* utf8Path) {
  if (!utf8Path) {
    ReportOpenFailure(E_INVALIDARG);
    return false;
  }
  std::unique_ptr<CdxDataFile> read;
  const HRESULT hr = ReadDocumentFile(utf8Path, &read);
  if (FAILED(hr)) {
    // A failed open still clears the open document and selection before the message.
    DeleteContents();
    host_.SelectObject(nullptr, nullptr, nullptr);
    ReportOpenFailure(hr);
    return false;
  }
  OpenReadDocument(*read);
  return true;
}

void StudioDocument::OpenReadDocument(const CdxDataFile& read) {
  DeleteContents();
  host_.SelectObject(nullptr, nullptr, nullptr);
  record_.CopyFrom(read);
  NameUnnamedObjects();
  // A file read as is counts as unmodified, unless a first scene had to be added.
  modified_ = false;
  if (record_.SceneList().empty()) {
    auto scene = std::make_unique<CdxDataScene>();
    currentScene_ = scene.get();
    record_.AddFirstScene(std::move(scene));
    modified_ = true;
  } else {
    currentScene_ = record_.SceneList().front().get();
  }
  UpdateSceneColours();
}

void StudioDocument::NameUnnamedObjects() {
  int count = 0;
  for (const auto& scene : record_.SceneList()) {
    for (const auto& object : scene->ObjectList()) {
      // The count grows for named objects too, so a default name gives the object's place among
      // all objects.
      ++count;
      if (object->name.empty()) object->name = DefaultObjectName(*object, count);
    }
  }
}

bool StudioDocument::SaveDocument(const char* utf8Path) {
  const HRESULT hr = utf8Path ? record_.Save(utf8Path, 0) : E_INVALIDARG;
  if (FAILED(hr)) {
    host_.ShowMessage(StudioMessage::SaveFailed, hr);
    return false;
  }
  modified_ = false;
  return true;
}

bool StudioDocument::SavePackage(const char* utf8Path) {
  CdxDataFile package;
  package.CopyFrom(record_);
  const HRESULT hr = utf8Path ? package.Save(utf8Path, format::kSavePackage) : E_INVALIDARG;
  if (FAILED(hr)) {
    host_.ShowMessage(StudioMessage::SaveFailed, hr);
    return false;
  }
  modified_ = false;
  return true;
}

bool StudioDocument::SaveCopyTo(const char* utf8Path) {
  // Unlike SaveDocument, success leaves modified_ as it was.
  const HRESULT hr = utf8Path ? record_.Save(utf8Path, 0) : E_INVALIDARG;
  if (FAILED(hr)) {
    host_.ShowMessage(StudioMessage::SaveFailed, hr);
    return false;
  }
  return true;
}

void StudioDocument::UpdateSceneColours() {
  // Without a scene the ribbon gets fixed defaults rather than the last scene's colours.
  backgroundColorref_ = currentScene_ ? ArgbToColorref(currentScene_->backgroundColour) : 0;
  ambientColorref_ = currentScene_ ? ArgbToColorref(currentScene_->ambientColour) : 0x222222;
  host_.SetRibbonColor(studio::commands::kSceneBackgroundColour, backgroundColorref_);
  host_.SetRibbonColor(studio::commands::kSceneAmbientColour, ambientColorref_);
}

bool StudioDocument::SetScreenShape(int32_t shape) {
  for (const ScreenShapeRow& row : kScreenShapes) {
    if (row.shape != shape) continue;
    screenShape_ = shape;
    screen_ = row.width ? ScreenSize{row.width, row.height} : desktop_;
    host_.UpdateAllViews(ViewHint::ScreenShape);
    return true;
  }
  // An unknown shape changes nothing and updates no view.
  return false;
}

// ---- undo ------------------------------------------------------------------------

void StudioDocument::PushUndoSnapshot() { undo_.Push(record_); }

void StudioDocument::DropUndoSnapshot() { undo_.Drop(); }

void StudioDocument::StepUndo(bool undo) {
  const UndoSnapshot* snapshot = undo ? undo_.StepUndo(record_) : undo_.StepRedo();
  if (snapshot) RestoreSnapshot(*snapshot);
}

void StudioDocument::RestoreSnapshot(const UndoSnapshot& snapshot) {
  // Selection is dropped before the restore since the pointers reach into the record being
  // replaced; afterwards the first scene is current and the document counts as modified.
  host_.SelectObject(nullptr, nullptr, nullptr);
  selectedObject_ = nullptr;
  currentScene_ = nullptr;
  undo_.Restore(snapshot, record_);
  currentScene_ = record_.SceneList().empty() ? nullptr : record_.SceneList().front().get();
  UpdateSceneColours();
  modified_ = true;
  host_.RefreshDocumentTree();
  host_.UpdateAllViews(ViewHint::ObjectEdited);
}

}  // namespace studio::document
