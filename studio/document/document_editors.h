// The document's editors that open a dialog or sheet: properties that need more
// than a grid cell (conditions, effects, pictures, overlay text, child objects,
// 3D text and fonts), the ribbon's numeric edits, the scene, album and document
// information commands, and the template wizard. Each editor is split into a
// fill half (the dialog's starting values taken from the records) and a
// write-back half (the records changed from what the dialog ended with), both
// plain functions; DocumentEditors brackets them with the undo snapshots,
// modified flag and refresh each editor has.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "scene_model/object_record.h"
#include "scene_model/text_record.h"
#include "studio/document/studio_document.h"
#include "studio/document/template_variables.h"
#include "studio/document/ui_prompts.h"

class CdxDataTextAlbum;
class CdxDataTextureAlbum;

// ---- starting values and results of the dialogs ------------------------------------

struct ConditionTexts {
  std::u16string appear;
  std::u16string disappear;
  bool operator==(const ConditionTexts&) const = default;
};

// What the effect page shows for one code; only the fields of that code are used.
struct EffectPageValues {
  std::array<MotionEffectFlags, 3> motionFlags{};
  ValueRange delay = ValueRange::Of(0, 0);
  ValueRange duration = ValueRange::Of(0, 0);
  ValueRange speed = ValueRange::Of(1, 1);
  ValueRange range = ValueRange::Of(1, 1);
  uint8_t withOrientation = 0;
  uint8_t withMainEffect = 0;
  RangeTriple motionOrientation{};
  RangeTriple rotation{};
  uint32_t cycleCount = 1;
  ValueRange cycleDelay = ValueRange::Of(0, 0);
  EffectFlagWords materialEffect{};
  uint32_t overlayMode = 0;
  uint32_t objectFlags = 0;
  uint16_t subsetsDrawn = 0xFFFF;
  uint16_t subsetCount = 0;
  RangeTriple originOffsets{};
  // What the page decides by and never writes back: whether the object is a
  // light (fewer effects) and its mesh (not owned; which style rows apply).
  uint8_t lightFlag = 0;
  const CdxDataMesh* mesh = nullptr;
};

// The overlay text page: kind 1 own text, 16 story album, 0 none.
struct OverlayTextValues {
  uint16_t sourceKind = 0;
  uint8_t albumId = kNoOverlayAlbum;
  CdxDataText text;
};

// The picture source page: kind 0 none, 1 embedded, 2 file, 4 URL, 16 album.
struct PictureSourceValues {
  uint16_t sourceKind = 0;
  std::u16string sourceText;
  uint8_t albumId = 0xFF;
};

// What the picture and padding sheets' pages work on.
struct PageTargets {
  StudioDocument* document = nullptr;
  CdxDataObject* object = nullptr;
  CdxDataScene* scene = nullptr;
  CdxDataFile* record = nullptr;
  int32_t subset = -1;
  const std::vector<uint16_t>* subsets = nullptr;
};

struct SceneSetupValues {
  bool sortMain = false;
  bool sortBackground = false;
  bool sortForeground = false;
  uint32_t startRedraw = 0;   // ms
  uint32_t laterRedraw = 0;   // ms
  uint32_t laterAfter = 0;    // s, 0 never
  bool operator==(const SceneSetupValues&) const = default;
};

struct ReflectionChoice {
  // Embedded: the stored embedded picture is kept as it is.
  enum class Source { BackgroundColour, RainbowRoom, RainbowSphere, Picture, Embedded };
  uint32_t size = 0;
  uint32_t distance = 0;
  Source source = Source::BackgroundColour;
  uint32_t pictureMode = 0x10000000;
  std::u16string pictureFile;
};

struct DocumentInfo {
  std::u16string title;
  std::u16string subject;
  std::u16string author;
  std::u16string comments;
  std::u16string copyright;
  bool operator==(const DocumentInfo&) const = default;
};

// ---- fill and write-back halves -----------------------------------------------------

ConditionTexts FillConditions(const CdxDataObject& object);
void WriteBackConditions(CdxDataObject& object, const ConditionTexts& texts);

// The effect and style codes that the effect page edits.
bool IsEffectCode(PropertyCode code);
EffectPageValues FillEffectPage(const CdxDataObject& object, PropertyCode code, uint16_t key);
// `received` is what the page was filled with (object styles compare against it).
void WriteBackEffectPage(CdxDataObject& object, PropertyCode code, const EffectPageValues& received,
                         const EffectPageValues& page, const std::vector<uint16_t>* subsets, uint16_t key,
                         bool& redraw, bool& refreshTree);

OverlayTextValues FillOverlayText(const CdxDataObject& object);
void WriteBackOverlayText(CdxDataObject& object, const OverlayTextValues& page);

PictureSourceValues FillPictureSource(const CdxDataObject& object, uint16_t key);
// The page's Finish for each subset of the list (or `key` without one): kind 1
// keeps the picture, 2 and 4 set the text, 16 the album, 0 removes the picture.
void ApplyPictureSource(CdxDataObject& object, const std::vector<uint16_t>* subsets, uint16_t key,
                        const PictureSourceValues& page);

SceneSetupValues FillSceneSetup(const CdxDataScene& scene);
void WriteBackSceneSetup(CdxDataScene& scene, const SceneSetupValues& values);
ReflectionChoice FillReflections(const CdxDataScene& scene);
void WriteBackReflections(CdxDataScene& scene, const ReflectionChoice& choice);
DocumentInfo FillDocumentInfo(const CdxDataFile& record);
// The strings as stored (CR LF line breaks); true when anything changed.
bool WriteBackDocumentInfo(CdxDataFile& record, const DocumentInfo& info);

// ---- what the editors need of the windows ----------------------------------------------

// The main frame's state the editors read, and the one message they post.
class EditorFrame {
 public:
  virtual ~EditorFrame() = default;
  virtual uint32_t RibbonColor(uint32_t commandId) = 0;  // 0x00BBGGRR
  virtual std::optional<std::u16string> RibbonEditText(uint32_t editId) = 0;
  virtual const std::vector<uint16_t>& SelectedSubsets() = 0;
  virtual bool CurrentMaterialLit() = 0;
  // The ribbon's current material subset and whether the shape has a shape variable.
  virtual uint16_t CurrentSubset() = 0;
  virtual bool ShapeHasVariable() = 0;
  // The objects pane reloads the albums (posted, never sent).
  virtual void PostDocumentTreeChanged() = 0;
};

// The dialogs and sheets. Each returns true when it ended with OK or Finish.
class EditorDialogs : public TemplateWizardUi {
 public:
  virtual bool EditConditions(ConditionTexts& texts) = 0;
  virtual bool EditEffect(PropertyCode code, EffectPageValues& values) = 0;
  // The two-page picture sheet; its pages apply their values themselves.
  virtual bool EditPictureSheet(const PageTargets& targets, PictureSourceValues& source) = 0;
  virtual bool EditOverlayText(OverlayTextValues& values, const CdxDataFile* record) = 0;
  // Objects of the scene with an object id; `chosen` 0 is none.
  virtual bool SelectObject(const CdxDataScene& scene, uint32_t& chosen) = 0;
  virtual bool EditTextMesh(TextMeshChoice& choice, bool fontFirst) = 0;
  virtual bool EditPadding(const PageTargets& targets) = 0;
  virtual bool MaterialMechanic(StudioDocument& document, CdxDataObject& object) = 0;
  virtual bool EditSceneSetup(SceneSetupValues& values) = 0;
  virtual bool EditReflections(const CdxDataScene& scene, ReflectionChoice& choice) = 0;
  // The album dialogs edit the record in place; `changed` reports a change.
  virtual bool ManagePictureAlbums(CdxDataFile& record, bool& changed) = 0;
  virtual bool ManageStoryAlbums(CdxDataFile& record, bool& changed) = 0;
  virtual bool EditPictureAlbum(CdxDataFile& record, CdxDataTextureAlbum& album, uint32_t references) = 0;
  virtual bool EditStoryAlbum(CdxDataFile& record, CdxDataTextAlbum& album) = 0;
  virtual bool EditDocumentInfo(DocumentInfo& info) = 0;
};

// Ribbon and menu commands these editors handle.
namespace editor_command {
inline constexpr uint32_t kSceneBackgroundColour = 32839;
inline constexpr uint32_t kSceneAmbientColour = 32847;
inline constexpr uint32_t kChooseBackgroundColour = 32815;
inline constexpr uint32_t kSceneSetup = 32855;
inline constexpr uint32_t kSceneReflections = 33122;
inline constexpr uint32_t kTextureAlbumManage = 32854;
inline constexpr uint32_t kTextAlbumManage = 32868;
inline constexpr uint32_t kFileProperties = 32840;
inline constexpr uint32_t kTemplateWizard = 32925;
inline constexpr uint32_t kTextPadding = 33114;
inline constexpr uint32_t kMaterialMechanic = 33085;
inline constexpr uint32_t kMaterialLighting = 33057;
}  // namespace editor_command

class DocumentEditors {
 public:
  DocumentEditors(StudioDocument& document, StudioHost& host, EditorFrame& frame, EditorDialogs& dialogs,
                  UiPrompts& prompts);

  // False without a selected object or for a code without an editor.
  bool EditPropertyWithDialog(uint16_t key, PropertyCode code, const std::vector<uint16_t>* subsets);
  bool EditEffectProperty(bool& refreshTree, const std::vector<uint16_t>* subsets, PropertyCode code, bool& redraw,
                          uint16_t key);
  bool ApplyFontChange(const platform::LogFont* font, PropertyCode code, bool refresh,
                       int pixelsPerInch = platform::kDefaultPixelsPerInch);
  bool EditTextPartFont(PropertyCode code);
  void ApplyRibbonEditValue(PropertyCode code, uint32_t editId);
  void ToggleLighting();
  void EditPadding();
  void MaterialMechanic();

  void SceneBackgroundColour();
  void SceneAmbientColour();
  void ChooseBackgroundColour();
  void SceneSetup();
  void SceneReflections();
  void ManagePictureAlbums();
  void ManageStoryAlbums();
  void EditPictureAlbum(uint8_t id);
  void EditStoryAlbum(uint8_t id);
  void DeletePictureAlbum(uint8_t id);
  void DeleteStoryAlbum(uint8_t id);
  void FileProperties();

  bool RunTemplateWizard(bool fromNewTemplate, bool* applied);
  void OnTemplateWizard();

  // The ribbon and menu commands above by id; false for an id not handled here.
  bool ExecuteCommand(uint32_t id);
  // The ribbon states these editors decide (lighting, specular, fill angle,
  // second colour, shape variable, 3D text); nothing for other ids.
  std::optional<CommandState> QueryCommand(uint32_t id) const;

 private:
  std::vector<uint16_t> FirstSelectedSubset() const;

  StudioDocument& document_;
  StudioHost& host_;
  EditorFrame& frame_;
  EditorDialogs& dialogs_;
  UiPrompts& prompts_;
};
