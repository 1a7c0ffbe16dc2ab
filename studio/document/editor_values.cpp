/*
 * Moves values between the scene records (objects, scenes and the file record) and the plain
 * structs that the document's dialogs and ribbon edits work on. Each Fill copies record fields
 * into a struct, and the matching WriteBack or Apply copies the dialog's result back into the
 * records. Material stages and pictures are applied once per subset when a list is given, and to
 * the single key otherwise. The effect page functions switch on the Item of the property code, so
 * both calls need the same code, and WriteBackEffectPage also needs the struct FillEffectPage
 * returned. Ribbon edits are looked up in a table of code ranges that decides how numbers are
 * read, whether selected subsets are the target and whether a refresh follows.
 */
#include "studio/document/editor_values.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/core/angles.h"
#include "scene_model/data_file.h"
#include "scene_model/text_fields.h"
#include "studio/document/studio_document.h"

namespace studio::document {

using namespace scene_model;

namespace {

namespace pc = property_code;

// The three drawing-order bits (0x1, 0x2, 0x4) that the scene setup page shows.
// WriteBackSceneSetup clears only these bits, so any other bits of drawingOrderFlags survive.
constexpr uint32_t kSortBits = 0x7;

// How each ribbon edit reads its numbers, by property code (first to last).
enum class EditReads { WholeNumbers, Numbers, Degrees };

// One inclusive range of property codes, first to last. onSelectedSubsets and refresh are copied
// unchanged into the RibbonEditChange.
struct RibbonEditRow {
  PropertyCode first, last;
  EditReads reads;
  bool onSelectedSubsets;
  bool refresh;
};

// The first range containing a code wins, so the ranges must not overlap. For example, 0x100000f
// lies in 0x100000d..0x1000010, so it is read as plain numbers with neither the subset flag nor
// the refresh flag.
constexpr RibbonEditRow kRibbonEdits[] = {
    {0x40001, 0x40001, EditReads::WholeNumbers, false, false},      // cycle count
    {0x2000001, 0x2000001, EditReads::WholeNumbers, false, false},  // quantity
    {0x40004, 0x40004, EditReads::WholeNumbers, true, false},       // specular power
    {0x80003, 0x80003, EditReads::Degrees, true, true},             // fill angle
    {0x100000d, 0x1000010, EditReads::Numbers, false, false},       // intro delay to main speed
    {0x1000011, 0x1000011, EditReads::Numbers, false, true},        // main range
    {0x1000012, 0x1000014, EditReads::Numbers, false, false},       // outro delay to outro speed
    {0x1000018, 0x100001b, EditReads::Numbers, false, false},       // cycle delay, rotations
    {0x1000020, 0x1000020, EditReads::Numbers, false, true},        // shape variable
};

// Linear scan of kRibbonEdits, returning nullptr when no range holds the code.
const RibbonEditRow* FindRibbonEdit(PropertyCode code) {
  const auto it = std::find_if(std::begin(kRibbonEdits), std::end(kRibbonEdits),
                               [code](const RibbonEditRow& row) { return code >= row.first && code <= row.last; });
  return it == std::end(kRibbonEdits) ? nullptr : it;
}

// NaN fails the first test because every comparison with NaN is false, so NaN is rejected along
// with negative numbers and values above the largest uint32. Accepted values are rounded to the
// nearest whole number, halves away from zero, so 2.5 becomes 3.
std::optional<uint32_t> ToUnsigned(float value) {
  if (!(value >= 0.0f) || value > static_cast<float>(std::numeric_limits<uint32_t>::max())) return std::nullopt;
  return static_cast<uint32_t>(std::lround(value));
}

// True only when none of the three ranges differs.
bool SameRanges(const RangeTriple& a, const RangeTriple& b) {
  for (size_t i = 0; i < 3; ++i)
    if (a[i].Differs(b[i])) return false;
  return true;
}

// The effect page holds a material's two flag words as one pair, the first low.
uint64_t FlagPair(const EffectFlagWords& words) { return words[0] | (static_cast<uint64_t>(words[1]) << 32); }
// The inverse of FlagPair: the low 32 bits become the first word. For example, 0x0000000500000003
// gives {3, 5}.
EffectFlagWords FlagWords(uint64_t pair) { return {static_cast<uint32_t>(pair), static_cast<uint32_t>(pair >> 32)}; }

}  // namespace

ConditionTexts FillConditions(const CdxDataObject& object) {
  return ConditionTexts{object.appearCondition, object.disappearCondition};
}

// Both conditions are always written, even when the dialog changed only one of them.
void WriteBackConditions(CdxDataObject& object, const ConditionTexts& texts) {
  object.SetAppearanceCondition(&texts.appear);
  object.SetDisappearanceCondition(&texts.disappear);
}

// Tests the Item of the code, not the whole code. The nine items accepted are exactly the values
// of EffectPageKind.
bool IsEffectCode(PropertyCode code) {
  switch (pc::Item(code)) {
    case pc::kIntroMotion: case pc::kMainMotion: case pc::kOutroMotion: case pc::kMaterialIntro: case pc::kMaterialMain:
    case pc::kMaterialOutro: case pc::kOverlayIntro: case pc::kOverlayOutro: case pc::kObjectStyles:
      return true;
    default:
      return false;
  }
}

EffectPageValues FillEffectPage(const CdxDataObject& object, PropertyCode code, uint16_t key) {
  // The page kind is the code's Item cast to EffectPageKind, which only lines up for codes that
  // IsEffectCode accepts.
  EffectPageValues v(static_cast<EffectPageKind>(pc::Item(code)));
  const ObjectValues& o = object.values;
  v.motionOrientation = o.motionOrientation;
  v.lightFlag = IsLight(object) ? 1 : 0;
  // Points into the object's own mesh, so it is valid only while the object is.
  v.mesh = &object.mesh;
  // Zeroed so that a material that sets no words still yields the pair 0.
  EffectFlagWords material{};
  switch (pc::Item(code)) {
    case pc::kIntroMotion:
      object.GetIntroMotion(v.stagePairs, v.delay, v.duration, v.speed);
      v.withOrientation = o.introWithOrientation;
      v.withMainEffect = o.introWithMainEffect;
      break;
    case pc::kMainMotion:
      object.GetMainMotion(v.mainPairs, v.speed, v.mainRange);
      v.withOrientation = o.mainWithOrientation;
      v.rotation = o.rotation;
      break;
    case pc::kOutroMotion:
      object.GetOutroMotion(v.stagePairs, v.delay, v.duration, v.speed);
      v.withOrientation = o.outroWithOrientation;
      v.withMainEffect = o.outroWithMainEffect;
      v.cycleCount = o.cycleCount;
      v.cycleDelay = o.cycleDelay;
      break;
    case pc::kMaterialIntro:
      // key chooses which material is read: the own material or one subset's.
      object.GetMaterialIntroEffect(key, &material, &v.duration);
      v.materialStagePair = FlagPair(material);
      break;
    case pc::kMaterialMain:
      object.GetMaterialMainEffect(key, &material, &v.speed);
      v.materialMainPair = FlagPair(material);
      break;
    case pc::kMaterialOutro:
      object.GetMaterialOutroEffect(key, &material, &v.delay, &v.duration);
      v.materialStagePair = FlagPair(material);
      break;
    case pc::kOverlayIntro:
    case pc::kOverlayOutro: {
      float delay = 0, duration = 0;
      if (pc::Item(code) == pc::kOverlayIntro) object.GetOverlayIntro(&delay, &v.scrollMode, &duration);
      else object.GetOverlayOutro(&delay, &v.scrollMode, &duration);
      // The overlay stores single numbers, so each is shown as a range whose minimum equals its
      // maximum. The write-back reads only the minimum.
      v.delay = ValueRange::Of(delay, delay);
      v.duration = ValueRange::Of(duration, duration);
      break;
    }
    case pc::kObjectStyles:
      v.styleFlags = o.objectFlags;
      v.subsetsDrawn = o.subsetsDrawn;
      // Recorded so the write-back can tell whether the page left the subset count at "all".
      v.subsetTotal = object.mesh.GetSubsetCount();
      v.originOffset = o.originOffset;
      break;
    // Any other code leaves the page at its defaults.
    default: break;
  }
  return v;
}

// Sets redraw and refreshTree only to true and never clears them, so the caller's initial values
// must be false.
void WriteBackEffectPage(CdxDataObject& object, PropertyCode code, const EffectPageValues& received,
                         const EffectPageValues& page, const std::vector<uint16_t>* subsets, uint16_t key,
                         bool& redraw, bool& refreshTree) {
  ObjectValues& o = object.values;
  // With a subset list, the change goes to every subset in it and key is ignored. Without one, it
  // goes to key alone.
  const auto forEachKey = [&](auto apply) {
    if (subsets) {
      for (uint16_t k : *subsets) apply(k);
    } else {
      apply(key);
    }
  };
  const RangeTriple& mo = page.motionOrientation;
  switch (pc::Item(code)) {
    case pc::kIntroMotion:
      object.SetIntroMotion(page.stagePairs, page.delay, page.duration, page.speed);
      o.introWithOrientation = page.withOrientation;
      o.introWithMainEffect = page.withMainEffect;
      // Each of the three motion stages writes the same shared orientation back.
      object.SetMotionOrientation(&mo[0], &mo[1], &mo[2]);
      break;
    case pc::kMainMotion:
      object.SetMainMotion(&page.mainPairs[0], &page.mainPairs[1], &page.mainPairs[2], &page.speed, &page.mainRange);
      o.mainWithOrientation = page.withOrientation;
      object.SetMotionOrientation(&mo[0], &mo[1], &mo[2]);
      object.SetRotation(&page.rotation[0], &page.rotation[1], &page.rotation[2]);
      redraw = true;
      break;
    case pc::kOutroMotion:
      object.SetOutroMotion(page.stagePairs, page.delay, page.duration, page.speed);
      o.outroWithOrientation = page.withOrientation;
      o.outroWithMainEffect = page.withMainEffect;
      // The cycle count and cycle delay are edited on the outro page and written together with it.
      object.SetMotionCycle(page.cycleCount, page.cycleDelay);
      object.SetMotionOrientation(&mo[0], &mo[1], &mo[2]);
      break;
    case pc::kMaterialIntro: {
      const EffectFlagWords material = FlagWords(page.materialStagePair);
      forEachKey([&](uint16_t k) { object.SetMaterialIntroEffect(k, &material, &page.duration); });
      break;
    }
    case pc::kMaterialMain: {
      const EffectFlagWords material = FlagWords(page.materialMainPair);
      forEachKey([&](uint16_t k) { object.SetMaterialMainEffect(k, &material, &page.speed); });
      break;
    }
    case pc::kMaterialOutro: {
      const EffectFlagWords material = FlagWords(page.materialStagePair);
      forEachKey([&](uint16_t k) { object.SetMaterialOutroEffect(k, &material, &page.delay, &page.duration); });
      break;
    }
    case pc::kOverlayIntro:
    case pc::kOverlayOutro: {
      const float delay = page.delay.minimum;
      const float duration = page.duration.minimum;
      if (pc::Item(code) == pc::kOverlayIntro) object.SetOverlayIntro(&page.scrollMode, &delay, &duration);
      else object.SetOverlayOutro(&page.scrollMode, &delay, &duration);
      break;
    }
    case pc::kObjectStyles: {
      // The flags are captured before SetFlags so that changes to the layer bits and the hidden
      // bit can be detected afterwards.
      const uint32_t before = o.objectFlags;
      object.SetFlags(page.styleFlags);
      // A layer change only refreshes the tree. A change to the hidden bit below also needs a
      // redraw.
      if ((before & kObjectLayerMask) != (o.objectFlags & kObjectLayerMask)) refreshTree = true;
      if ((before & kObjectFlagHidden) != (o.objectFlags & kObjectFlagHidden)) {
        redraw = true;
        refreshTree = true;
      }
      // The page shows "all subsets" (0xFFFF) as the subset total; left as
      // shown it stays "all", so subsets added to the mesh later are drawn too.
      const uint32_t shown = std::min(received.subsetsDrawn, received.subsetTotal);
      // Example: received 0xFFFF with a total of 5 is shown as 5. If the page still says 5, 0xFFFF
      // is stored. If the page says 3, then 3 is stored.
      const uint32_t drawn = page.subsetsDrawn == shown ? received.subsetsDrawn : page.subsetsDrawn;
      // Clamped because the record holds a 16-bit count.
      object.SetSubsetsDrawn(static_cast<uint16_t>(std::min<uint32_t>(drawn, 0xFFFF)));
      // The offsets are written, and redraw is raised, only when at least one of the three ranges
      // changed.
      if (!SameRanges(page.originOffset, received.originOffset)) {
        object.SetOriginOffsets(page.originOffset[0], page.originOffset[1], page.originOffset[2]);
        redraw = true;
      }
      break;
    }
    default: break;
  }
}

OverlayTextValues FillOverlayText(const CdxDataObject& object) {
  OverlayTextValues v;
  object.GetOverlayText(&v.albumId, &v.text, &v.sourceKind);
  return v;
}

// Kind 1 stores the page's own text and leaves the album id as it was. Kind 16 keeps the chosen
// album and deletes the own text. Any other kind sets kNoOverlayAlbum and deletes the own text.
// Every path marks the object modified.
void WriteBackOverlayText(CdxDataObject& object, const OverlayTextValues& page) {
  if (page.sourceKind == 1) {
    object.SetOverlayText(&page.text);
  } else {
    object.values.overlayAlbumId = page.sourceKind == 16 ? page.albumId : kNoOverlayAlbum;
    object.DeleteOverlayText();
  }
  object.SetModified();
}

PictureSourceValues FillPictureSource(const CdxDataObject& object, uint16_t key) {
  PictureSourceValues v;
  object.GetMaterialPicture(key, &v.sourceKind, &v.albumId, &v.sourceText);
  // Longer source texts are cut to their first 2083 UTF-16 units.
  if (v.sourceText.size() > 2083) v.sourceText.resize(2083);
  return v;
}

void ApplyPictureSource(CdxDataObject& object, const std::vector<uint16_t>* subsets, uint16_t key,
                        const PictureSourceValues& page) {
  // Kind 1 leaves the subset's picture untouched. Kinds 2 and 4 store the text with that kind, 16
  // stores the album, and any other kind passes a null text with kind 0.
  const auto apply = [&](uint16_t k) {
    switch (page.sourceKind) {
      case 1: break;
      case 2:
      case 4: object.SetMaterialPicture(k, &page.sourceText, page.sourceKind); break;
      case 16: object.SetMaterialPictureAlbum(k, page.albumId); break;
      default: object.SetMaterialPicture(k, nullptr, 0); break;
    }
  };
  if (subsets) {
    for (uint16_t k : *subsets) apply(k);
  } else {
    apply(key);
  }
}

uint32_t FillChildObject(const CdxDataObject& object, const CdxDataScene& scene, uint32_t part) {
  const uint32_t current = object.values.backgroundChildId[part];
  // An id the scene no longer holds shows as 0, so a dangling child id appears as none.
  return scene.FindObjectById(current) ? current : 0;
}

void WriteBackChildObject(CdxDataObject& object, uint32_t part, uint32_t chosen) {
  // Stored as chosen, so 0 means no child object.
  object.values.backgroundChildId[part] = chosen;
  object.SetModified();
}

TextMeshChoice FillTextMesh(const CdxDataObject& object) {
  TextMeshChoice choice;
  choice.text = object.mesh.text3D;
  // The dialog sees the short field marker prefix, and WriteBackTextMesh turns it back into the
  // long one.
  ReplaceFieldMarkerPrefix(choice.text, kFieldMarkerPrefix, kShortFieldMarkerPrefix);
  object.mesh.font.ToLogFont(choice.font, choice.pixelsPerInch);
  return choice;
}

void WriteBackTextMesh(CdxDataObject& object, const TextMeshChoice& choice) {
  // Copied because choice is const and the prefix has to be rewritten before SetText.
  std::u16string text = choice.text;
  ReplaceFieldMarkerPrefix(text, kShortFieldMarkerPrefix, kFieldMarkerPrefix);
  object.mesh.SetText(&text);
  object.mesh.font.FromLogFont(choice.font, choice.pixelsPerInch);
  object.mesh.SetModified();
}

SceneSetupValues FillSceneSetup(const CdxDataScene& scene) {
  SceneSetupValues v;
  v.sortMain = (scene.drawingOrderFlags & 0x1) != 0;
  v.sortBackground = (scene.drawingOrderFlags & 0x2) != 0;
  v.sortForeground = (scene.drawingOrderFlags & 0x4) != 0;
  v.startRedraw = scene.startRedrawInterval;
  v.laterRedraw = scene.laterRedrawInterval;
  v.laterAfter = scene.laterAfterTime;
  return v;
}

void WriteBackSceneSetup(CdxDataScene& scene, const SceneSetupValues& v) {
  const uint32_t bits = (v.sortMain ? 0x1u : 0u) | (v.sortBackground ? 0x2u : 0u) | (v.sortForeground ? 0x4u : 0u);
  // Example: flags 0x13 with only sortBackground chosen give (0x13 & ~0x7) | 0x2 = 0x12.
  scene.drawingOrderFlags = (scene.drawingOrderFlags & ~kSortBits) | bits;
  scene.startRedrawInterval = v.startRedraw;
  scene.laterRedrawInterval = v.laterRedraw;
  scene.laterAfterTime = v.laterAfter;
  scene.SetModified();
}

ReflectionChoice FillReflections(const CdxDataScene& scene) {
  const CdxDataTextureCube& cube = scene.Reflections();
  // The player draws the picture of the first face; that is the one shown and edited.
  const CdxDataTexture& face = cube.Face(0);
  ReflectionChoice c;
  c.size = cube.ReflectionSize();
  c.distance = cube.ReflectionDistance();
  // Without a picture the mapping list offers the four walls first.
  c.pictureMode = CdxDataTextureCube::kModePictureFourWalls;
  switch (cube.Mode()) {
    case CdxDataTextureCube::kModeBackgroundColour: c.source = ReflectionChoice::Source::BackgroundColour; break;
    case CdxDataTextureCube::kModeRainbowRoom: c.source = ReflectionChoice::Source::RainbowRoom; break;
    case CdxDataTextureCube::kModeRainbowSphere: c.source = ReflectionChoice::Source::RainbowSphere; break;
    default:
      // Any mode other than the three named ones is taken as a picture mapping mode and kept as it
      // is.
      c.pictureMode = cube.Mode();
      // A picture that is neither embedded nor a file falls back to the background colour.
      if (face.GetSourceKind() == SourceKind::Embedded) c.source = ReflectionChoice::Source::Embedded;
      else if (face.GetSourceKind() == SourceKind::File) c.source = ReflectionChoice::Source::Picture;
      else c.source = ReflectionChoice::Source::BackgroundColour;
      break;
  }
  // Filled whenever face 0 comes from a file, even when the current mode shows no picture.
  if (face.GetSourceKind() == SourceKind::File) c.pictureFile = face.SourceText();
  return c;
}

void WriteBackReflections(CdxDataScene& scene, const ReflectionChoice& c) {
  CdxDataTextureCube& cube = scene.Reflections();
  cube.SetReflectionSize(c.size);
  cube.SetReflectionDistance(c.distance);
  // Size and distance are written, and the cube marked modified, before the switch, so even
  // Embedded stores them.
  cube.SetModified();
  switch (c.source) {
    case ReflectionChoice::Source::BackgroundColour:
      cube.SetMode(CdxDataTextureCube::kModeBackgroundColour);
      // The colour and rainbow modes use no pictures, so all faces are cleared.
      cube.ClearFaces();
      break;
    case ReflectionChoice::Source::RainbowRoom:
      cube.SetMode(CdxDataTextureCube::kModeRainbowRoom);
      cube.ClearFaces();
      break;
    case ReflectionChoice::Source::RainbowSphere:
      cube.SetMode(CdxDataTextureCube::kModeRainbowSphere);
      cube.ClearFaces();
      break;
    case ReflectionChoice::Source::Picture:
      cube.SetMode(c.pictureMode);
      // Modes numbered below kModePictureOnSixSides clear every face before face 0 gets the new
      // file.
      if (c.pictureMode < CdxDataTextureCube::kModePictureOnSixSides) cube.ClearFaces();
      cube.Face(0).SetSourceFile(&c.pictureFile);
      break;
    case ReflectionChoice::Source::Embedded:
      // Leaves the mode and the faces as they are.
      break;
  }
}

DocumentInfo FillDocumentInfo(const CdxDataFile& record) {
  return DocumentInfo{record.title, record.subject, record.author, record.comments, record.copyright};
}

bool WriteBackDocumentInfo(CdxDataFile& record, const DocumentInfo& info) {
  // Values identical to the record write nothing, leave the modified flag alone and return false.
  if (FillDocumentInfo(record) == info) return false;
  record.title = info.title;
  record.subject = info.subject;
  record.author = info.author;
  record.comments = info.comments;
  record.copyright = info.copyright;
  record.SetModified();
  return true;
}

bool RibbonEditTakesWholeNumbers(PropertyCode code) {
  const RibbonEditRow* row = FindRibbonEdit(code);
  return row && row->reads == EditReads::WholeNumbers;
}

std::optional<RibbonEditChange> RibbonEditChangeFor(PropertyCode code, float minimum, float maximum) {
  const RibbonEditRow* row = FindRibbonEdit(code);
  // A code with no range gives a change with default values and both flags false, which is not the
  // same as nullopt.
  if (!row) return RibbonEditChange{};
  RibbonEditChange change{PropertyValue(), PropertyValue(), row->onSelectedSubsets, row->refresh};
  switch (row->reads) {
    case EditReads::WholeNumbers: {
      const auto a = ToUnsigned(minimum), b = ToUnsigned(maximum);
      // Both ends must convert: a minimum of -1 or a NaN maximum yields nullopt.
      if (!a || !b) return std::nullopt;
      change.value = *a;
      change.max = *b;
      break;
    }
    case EditReads::Numbers:
      // The typed floats are stored unchanged.
      change.value = minimum;
      change.max = maximum;
      break;
    case EditReads::Degrees:
      // Typed degrees become stored radians: the float conversion keeps the
      // bits that the grid and the dialogs store for the same degrees.
      change.value = platform::DegreesToRadians(minimum);
      change.max = platform::DegreesToRadians(maximum);
      break;
  }
  return change;
}

}  // namespace studio::document
