// What the document's dialogs start from and what they give back, as plain
// functions: each Fill takes a dialog's starting values from the records, each
// WriteBack (or Apply) changes the records to what the dialog ended with. No
// undo step, modified flag or refresh here; DocumentEditors brackets them.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "scene_model/object_record.h"
#include "scene_model/scene_record.h"
#include "scene_model/text_record.h"
#include "studio/document/property_code.h"
#include "studio/document/property_value.h"
#include "studio/document/studio_host.h"

namespace scene_model {
class CdxDataFile;
}  // namespace scene_model

namespace studio::document {

// The codes whose editors open a dialog (bits 28-31 may address a text part).
namespace property_code {
inline constexpr PropertyCode kConditionAppear = 0x10003;
inline constexpr PropertyCode kConditionDisappear = 0x10004;
inline constexpr PropertyCode kIntroMotion = 0x100003;
inline constexpr PropertyCode kMainMotion = 0x100004;
inline constexpr PropertyCode kOutroMotion = 0x100005;
inline constexpr PropertyCode kPicture = 0x100007;
inline constexpr PropertyCode kMaterialIntro = 0x10000b;
inline constexpr PropertyCode kMaterialMain = 0x10000c;
inline constexpr PropertyCode kMaterialOutro = 0x10000d;
inline constexpr PropertyCode kOverlayText = 0x10000e;
inline constexpr PropertyCode kOverlayIntro = 0x10000f;
inline constexpr PropertyCode kOverlayOutro = 0x100010;
inline constexpr PropertyCode kChildObjectOfPart = 0x100012;
inline constexpr PropertyCode kObjectStyles = 0x100013;
inline constexpr PropertyCode kText3DString = 0x100014;
inline constexpr PropertyCode kText3DFont = 0x400001;
inline constexpr PropertyCode kTextPartFont = 0x400002;
}  // namespace property_code

struct ConditionTexts {
  std::u16string appear;
  std::u16string disappear;
  bool operator==(const ConditionTexts&) const = default;
};

// The stages the effect and style page edits, one per property code that opens it.
enum class EffectPageKind : uint32_t {
  MotionIntro = 0x100003,
  MotionMain = 0x100004,
  MotionOutro = 0x100005,
  MaterialIntro = 0x10000B,
  MaterialMain = 0x10000C,
  MaterialOutro = 0x10000D,
  OverlayIntro = 0x10000F,
  OverlayOutro = 0x100010,
  ObjectStyles = 0x100013,
};

// What the effect page edits for one stage: filled from the object by
// FillEffectPage, edited by the page, written back by WriteBackEffectPage. Only
// the fields of the page's kind are used. Every range starts 0 .. 0 and every
// flag and count 0.
struct EffectPageValues {
  EffectPageValues() = default;
  explicit EffectPageValues(EffectPageKind pageKind) : kind(pageKind) {}

  EffectPageKind kind = EffectPageKind::MotionIntro;
  uint8_t lightFlag = 0;                 // a light has fewer effects; never written back
  std::array<uint64_t, 3> stagePairs{};  // intro or outro: motion, twist, expand/shrink
  std::array<uint64_t, 3> mainPairs{};   // main: oscillate, orbit and rotate, breathe
  uint64_t materialStagePair = 0;        // material intro or outro: the two flag words, the first low
  uint64_t materialMainPair = 0;
  uint32_t scrollMode = 0;
  scene_model::ValueRange delay = scene_model::ValueRange::Of(0, 0);
  scene_model::ValueRange duration = scene_model::ValueRange::Of(0, 0);
  scene_model::ValueRange speed = scene_model::ValueRange::Of(0, 0);
  scene_model::ValueRange mainRange = scene_model::ValueRange::Of(0, 0);
  scene_model::RangeTriple motionOrientation{};
  scene_model::RangeTriple rotation{};
  scene_model::RangeTriple originOffset{};
  uint8_t withOrientation = 0;
  uint8_t withMainEffect = 0;
  uint32_t cycleCount = 0;
  scene_model::ValueRange cycleDelay = scene_model::ValueRange::Of(0, 0);
  uint32_t subsetsDrawn = 0;  // 0xFFFF: all, however many the mesh has
  uint32_t subsetTotal = 0;
  uint32_t styleFlags = 0;
  const scene_model::CdxDataMesh* mesh = nullptr;  // not owned; which style rows apply
};

// The overlay text page: kind 1 own text, 16 story album, 0 none.
struct OverlayTextValues {
  uint16_t sourceKind = 0;
  uint8_t albumId = scene_model::kNoOverlayAlbum;
  scene_model::CdxDataText text;
};

// The picture source page: kind 0 none, 1 embedded, 2 file, 4 URL, 16 album.
struct PictureSourceValues {
  uint16_t sourceKind = 0;
  std::u16string sourceText;
  uint8_t albumId = 0xFF;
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
  uint32_t pictureMode = scene_model::CdxDataTextureCube::kModePictureOnSixSides;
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

ConditionTexts FillConditions(const scene_model::CdxDataObject& object);
void WriteBackConditions(scene_model::CdxDataObject& object, const ConditionTexts& texts);

// The effect and style codes that the effect page edits.
bool IsEffectCode(PropertyCode code);
EffectPageValues FillEffectPage(const scene_model::CdxDataObject& object, PropertyCode code, uint16_t key);
// `received` is what the page was filled with (object styles compare against it).
void WriteBackEffectPage(scene_model::CdxDataObject& object, PropertyCode code, const EffectPageValues& received,
                         const EffectPageValues& page, const std::vector<uint16_t>* subsets, uint16_t key,
                         bool& redraw, bool& refreshTree);

OverlayTextValues FillOverlayText(const scene_model::CdxDataObject& object);
void WriteBackOverlayText(scene_model::CdxDataObject& object, const OverlayTextValues& page);

PictureSourceValues FillPictureSource(const scene_model::CdxDataObject& object, uint16_t key);
// The page's Finish for each subset of the list (or `key` without one): kind 1
// keeps the picture, 2 and 4 set the text, 16 the album, 0 removes the picture.
void ApplyPictureSource(scene_model::CdxDataObject& object, const std::vector<uint16_t>* subsets, uint16_t key,
                        const PictureSourceValues& page);

// The child object shown behind text part `part` (0-2): its id while the scene
// still holds it, else 0 (none).
uint32_t FillChildObject(const scene_model::CdxDataObject& object, const scene_model::CdxDataScene& scene, uint32_t part);
void WriteBackChildObject(scene_model::CdxDataObject& object, uint32_t part, uint32_t chosen);

// The 3D text dialog shows field markers in their short form and the font at
// its stored size; the write-back stores the long form.
TextMeshChoice FillTextMesh(const scene_model::CdxDataObject& object);
void WriteBackTextMesh(scene_model::CdxDataObject& object, const TextMeshChoice& choice);

SceneSetupValues FillSceneSetup(const scene_model::CdxDataScene& scene);
void WriteBackSceneSetup(scene_model::CdxDataScene& scene, const SceneSetupValues& values);
ReflectionChoice FillReflections(const scene_model::CdxDataScene& scene);
void WriteBackReflections(scene_model::CdxDataScene& scene, const ReflectionChoice& choice);
DocumentInfo FillDocumentInfo(const scene_model::CdxDataFile& record);
// The strings as stored (CR LF line breaks); true when anything changed.
bool WriteBackDocumentInfo(scene_model::CdxDataFile& record, const DocumentInfo& info);

// A ribbon edit's numbers (one value or a range) as one property change: counts
// are whole numbers, the fill angle is typed in degrees and stored in radians.
struct RibbonEditChange {
  PropertyValue value;
  PropertyValue max;
  bool onSelectedSubsets = false;
  bool refresh = false;
};
bool RibbonEditTakesWholeNumbers(PropertyCode code);
// Nothing when a whole number does not fit; empty values for a code no ribbon
// edit has.
std::optional<RibbonEditChange> RibbonEditChangeFor(PropertyCode code, float minimum, float maximum);

}  // namespace studio::document
