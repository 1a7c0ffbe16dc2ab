// What the document core needs of the windows around it. The wx frame, panes
// and views implement StudioHost; the modal dialogs the commands open are
// reached through StudioDialogs. The core calls them in a fixed order that the
// panes rely on (nothing selected before an object goes away, the tree refreshed
// before the views redraw).
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/core/hresult.h"
#include "platform/core/logfont.h"

namespace scene_model {
class CdxDataFile;
class CdxDataObject;
class CdxDataScene;
}  // namespace scene_model

namespace studio::document {

// The pane an edit came from, which is not refreshed with the others; null for
// the ribbon and the commands. Opaque to the core.
using SourcePane = const void*;

// What the views do with an update.
enum class ViewHint : uint32_t {
  ObjectEdited = 1,   // redraw
  ScreenShape = 2,    // re-layout
  Background = 3,     // new brushes
};

// Messages the core shows; the numbers are the studio's string ids.
enum class StudioMessage : uint32_t {
  OpenNewerVersion = 1201,
  TemplateNewerVersion = 1203,
  TemplateLoadFailed = 1204,
  NewDocumentFailed = 0x10000,  // no string id: "Failed to create new document.\n"
  OpenFailed = 61697,
  SaveFailed = 61698,
};

// One-time hints shown through the options library.
inline constexpr uint32_t kHintMaterialsImported = 49301;
inline constexpr uint32_t kHintMaterialSubset = 49300;

class StudioHost {
 public:
  virtual ~StudioHost() = default;
  // The frame, ribbon and panes show this object (null: nothing selected).
  virtual void SelectObject(scene_model::CdxDataObject* object, scene_model::CdxDataScene* scene, scene_model::CdxDataFile* document) = 0;
  // The ribbon and every pane but `source` show the object's current values.
  virtual void RefreshObjectControls(scene_model::CdxDataObject* object, scene_model::CdxDataFile* document, scene_model::CdxDataScene* scene,
                                     SourcePane source) = 0;
  virtual void RefreshDocumentTree() = 0;
  virtual void UpdateAllViews(ViewHint hint) = 0;
  // A one-time hint of the options library.
  virtual void ShowHint(uint32_t hintId) = 0;
  // A ribbon colour button; the colour in Windows byte order (0x00BBGGRR).
  virtual void SetRibbonColor(uint32_t commandId, uint32_t colorref) = 0;
  virtual void ClearGallerySelection() = 0;
  virtual void ShowMessage(StudioMessage message, HRESULT hr) = 0;
  // A command failed with this result (shown with its system text).
  virtual void ReportActionFailure(HRESULT hr) = 0;
  // A new document is ready: the frame offers the getting-started tasks when
  // the user's settings ask for them.
  virtual void OfferNewDocumentTasks(bool fromTemplate) = 0;
};

struct TextMeshChoice {
  std::u16string text;
  platform::LogFont font;
  int pixelsPerInch = platform::kDefaultPixelsPerInch;
};

class StudioDialogs {
 public:
  virtual ~StudioDialogs() = default;
  // The open-file prompt for objects and meshes (".pmdlo", ".obj", ".x"); a
  // UTF-8 path, or nothing when cancelled.
  virtual std::optional<std::string> PromptForObjectFile() = 0;
  // The 3D text dialog with its defaults; nothing when cancelled.
  virtual std::optional<TextMeshChoice> EditTextMesh() = 0;
  // "'%s' object is about to be deleted." Yes / No.
  virtual bool ConfirmDelete(const std::u16string& objectName) = 0;
  // The name dialog; nothing when cancelled.
  virtual std::optional<std::u16string> EditName(const std::u16string& current) = 0;
  // The template wizard on a document made from a template; true when it
  // found values to customise and was shown.
  virtual bool RunTemplateWizard(scene_model::CdxDataFile& document) = 0;
};

}  // namespace studio::document
