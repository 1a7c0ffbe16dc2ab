#include "studio/document/document_editors.h"

#include <cmath>
#include <limits>

#include "scene_model/data_file.h"
#include "scene_model/text_fields.h"
#include "studio/document/range_text.h"
#include "studio/document/dialog_messages.h"

namespace {

namespace pc = property_code;

constexpr uint32_t kHiddenFlag = 0x10000000;
constexpr uint32_t kSortBits = 0x7;

constexpr PropertyCode kConditionAppear = 0x10003;
constexpr PropertyCode kConditionDisappear = 0x10004;
constexpr PropertyCode kIntroMotion = 0x100003;
constexpr PropertyCode kMainMotion = 0x100004;
constexpr PropertyCode kOutroMotion = 0x100005;
constexpr PropertyCode kPicture = 0x100007;
constexpr PropertyCode kMaterialIntro = 0x10000b;
constexpr PropertyCode kMaterialMain = 0x10000c;
constexpr PropertyCode kMaterialOutro = 0x10000d;
constexpr PropertyCode kOverlayText = 0x10000e;
constexpr PropertyCode kOverlayIntro = 0x10000f;
constexpr PropertyCode kOverlayOutro = 0x100010;
constexpr PropertyCode kChildObjectOfPart = 0x100012;
constexpr PropertyCode kObjectStyles = 0x100013;
constexpr PropertyCode kText3DString = 0x100014;
constexpr PropertyCode kText3DFont = 0x400001;
constexpr PropertyCode kTextPartFont = 0x400002;

bool SameRanges(const RangeTriple& a, const RangeTriple& b) {
  for (size_t i = 0; i < 3; ++i)
    if (a[i].Differs(b[i])) return false;
  return true;
}

bool HasEditor(PropertyCode code) {
  switch (pc::Item(code)) {
    case kConditionAppear: case kConditionDisappear: case kPicture: case kOverlayText:
    case kChildObjectOfPart: case kText3DString: case kText3DFont:
      return true;
    default:
      return IsEffectCode(code);
  }
}

std::u16string ToShortMarkers(std::u16string text) {
  ReplaceFieldMarkerPrefix(text, kFieldMarkerPrefix, kShortFieldMarkerPrefix);
  return text;
}

std::u16string ToStoredMarkers(std::u16string text) {
  ReplaceFieldMarkerPrefix(text, kShortFieldMarkerPrefix, kFieldMarkerPrefix);
  return text;
}

std::optional<uint32_t> ToUnsigned(float value) {
  if (!(value >= 0.0f) || value > static_cast<float>(std::numeric_limits<uint32_t>::max())) return std::nullopt;
  return static_cast<uint32_t>(std::lround(value));
}

}  // namespace

// ---- fill and write-back halves ---------------------------------------------------------

ConditionTexts FillConditions(const CdxDataObject& object) {
  return ConditionTexts{object.appearCondition, object.disappearCondition};
}

void WriteBackConditions(CdxDataObject& object, const ConditionTexts& texts) {
  object.SetAppearanceCondition(&texts.appear);
  object.SetDisappearanceCondition(&texts.disappear);
}

bool IsEffectCode(PropertyCode code) {
  switch (pc::Item(code)) {
    case kIntroMotion: case kMainMotion: case kOutroMotion: case kMaterialIntro: case kMaterialMain:
    case kMaterialOutro: case kOverlayIntro: case kOverlayOutro: case kObjectStyles:
      return true;
    default:
      return false;
  }
}

EffectPageValues FillEffectPage(const CdxDataObject& object, PropertyCode code, uint16_t key) {
  EffectPageValues v;
  const ObjectValues& o = object.values;
  v.motionOrientation = o.motionOrientation;
  v.lightFlag = IsLight(object) ? 1 : 0;
  v.mesh = &object.mesh;
  switch (pc::Item(code)) {
    case kIntroMotion:
      object.GetIntroMotion(v.motionFlags, v.delay, v.duration, v.speed);
      v.withOrientation = o.introWithOrientation;
      v.withMainEffect = o.introWithMainEffect;
      break;
    case kMainMotion:
      object.GetMainMotion(v.motionFlags, v.speed, v.range);
      v.withOrientation = o.mainWithOrientation;
      v.rotation = o.rotation;
      break;
    case kOutroMotion:
      object.GetOutroMotion(v.motionFlags, v.delay, v.duration, v.speed);
      v.withOrientation = o.outroWithOrientation;
      v.withMainEffect = o.outroWithMainEffect;
      v.cycleCount = o.cycleCount;
      v.cycleDelay = o.cycleDelay;
      break;
    case kMaterialIntro: object.GetMaterialIntroEffect(key, &v.materialEffect, &v.duration); break;
    case kMaterialMain: object.GetMaterialMainEffect(key, &v.materialEffect, &v.speed); break;
    case kMaterialOutro: object.GetMaterialOutroEffect(key, &v.materialEffect, &v.delay, &v.duration); break;
    case kOverlayIntro:
    case kOverlayOutro: {
      float delay = 0, duration = 0;
      if (pc::Item(code) == kOverlayIntro) object.GetOverlayIntro(&delay, &v.overlayMode, &duration);
      else object.GetOverlayOutro(&delay, &v.overlayMode, &duration);
      v.delay = ValueRange::Of(delay, delay);
      v.duration = ValueRange::Of(duration, duration);
      break;
    }
    case kObjectStyles:
      v.objectFlags = o.objectFlags;
      v.subsetsDrawn = o.subsetsDrawn;
      v.subsetCount = object.mesh.GetSubsetCount();
      v.originOffsets = o.originOffset;
      break;
    default: break;
  }
  return v;
}

void WriteBackEffectPage(CdxDataObject& object, PropertyCode code, const EffectPageValues& received,
                         const EffectPageValues& page, const std::vector<uint16_t>* subsets, uint16_t key,
                         bool& redraw, bool& refreshTree) {
  ObjectValues& o = object.values;
  const auto forEachKey = [&](auto apply) {
    if (subsets) {
      for (uint16_t k : *subsets) apply(k);
    } else {
      apply(key);
    }
  };
  const RangeTriple& mo = page.motionOrientation;
  switch (pc::Item(code)) {
    case kIntroMotion:
      object.SetIntroMotion(page.motionFlags, page.delay, page.duration, page.speed);
      o.introWithOrientation = page.withOrientation;
      o.introWithMainEffect = page.withMainEffect;
      object.SetMotionOrientation(&mo[0], &mo[1], &mo[2]);
      break;
    case kMainMotion:
      object.SetMainMotion(&page.motionFlags[0], &page.motionFlags[1], &page.motionFlags[2], &page.speed,
                           &page.range);
      o.mainWithOrientation = page.withOrientation;
      object.SetMotionOrientation(&mo[0], &mo[1], &mo[2]);
      object.SetRotation(&page.rotation[0], &page.rotation[1], &page.rotation[2]);
      redraw = true;
      break;
    case kOutroMotion:
      object.SetOutroMotion(page.motionFlags, page.delay, page.duration, page.speed);
      o.outroWithOrientation = page.withOrientation;
      o.outroWithMainEffect = page.withMainEffect;
      object.SetMotionCycle(page.cycleCount, page.cycleDelay);
      object.SetMotionOrientation(&mo[0], &mo[1], &mo[2]);
      break;
    case kMaterialIntro:
      forEachKey([&](uint16_t k) { object.SetMaterialIntroEffect(k, &page.materialEffect, &page.duration); });
      break;
    case kMaterialMain:
      forEachKey([&](uint16_t k) { object.SetMaterialMainEffect(k, &page.materialEffect, &page.speed); });
      break;
    case kMaterialOutro:
      forEachKey([&](uint16_t k) {
        object.SetMaterialOutroEffect(k, &page.materialEffect, &page.delay, &page.duration);
      });
      break;
    case kOverlayIntro:
    case kOverlayOutro: {
      const float delay = page.delay.minimum;
      const float duration = page.duration.minimum;
      if (pc::Item(code) == kOverlayIntro) object.SetOverlayIntro(&page.overlayMode, &delay, &duration);
      else object.SetOverlayOutro(&page.overlayMode, &delay, &duration);
      break;
    }
    case kObjectStyles: {
      const uint32_t before = o.objectFlags;
      object.SetFlags(page.objectFlags);
      if ((before & kObjectLayerMask) != (o.objectFlags & kObjectLayerMask)) refreshTree = true;
      if ((before & kHiddenFlag) != (o.objectFlags & kHiddenFlag)) {
        redraw = true;
        refreshTree = true;
      }
      object.SetSubsetsDrawn(page.subsetsDrawn);
      if (!SameRanges(page.originOffsets, received.originOffsets)) {
        object.SetOriginOffsets(page.originOffsets[0], page.originOffsets[1], page.originOffsets[2]);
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
  if (v.sourceText.size() > 2083) v.sourceText.resize(2083);
  return v;
}

void ApplyPictureSource(CdxDataObject& object, const std::vector<uint16_t>* subsets, uint16_t key,
                        const PictureSourceValues& page) {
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
      c.pictureMode = cube.Mode();
      // A picture that is neither embedded nor a file falls back to the background colour.
      if (face.GetSourceKind() == SourceKind::Embedded) c.source = ReflectionChoice::Source::Embedded;
      else if (face.GetSourceKind() == SourceKind::File) c.source = ReflectionChoice::Source::Picture;
      else c.source = ReflectionChoice::Source::BackgroundColour;
      break;
  }
  if (face.GetSourceKind() == SourceKind::File) c.pictureFile = face.SourceText();
  return c;
}

void WriteBackReflections(CdxDataScene& scene, const ReflectionChoice& c) {
  CdxDataTextureCube& cube = scene.Reflections();
  cube.SetReflectionSize(c.size);
  cube.SetReflectionDistance(c.distance);
  cube.SetModified();
  switch (c.source) {
    case ReflectionChoice::Source::BackgroundColour:
      cube.SetMode(CdxDataTextureCube::kModeBackgroundColour);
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
      if (c.pictureMode < CdxDataTextureCube::kModePictureOnSixSides) cube.ClearFaces();
      cube.Face(0).SetSourceFile(&c.pictureFile);
      break;
    case ReflectionChoice::Source::Embedded:
      break;
  }
}

DocumentInfo FillDocumentInfo(const CdxDataFile& record) {
  return DocumentInfo{record.title, record.subject, record.author, record.comments, record.copyright};
}

bool WriteBackDocumentInfo(CdxDataFile& record, const DocumentInfo& info) {
  if (FillDocumentInfo(record) == info) return false;
  record.title = info.title;
  record.subject = info.subject;
  record.author = info.author;
  record.comments = info.comments;
  record.copyright = info.copyright;
  record.SetModified();
  return true;
}

// ---- the editors ------------------------------------------------------------------------

DocumentEditors::DocumentEditors(StudioDocument& document, StudioHost& host, EditorFrame& frame,
                                 EditorDialogs& dialogs, UiPrompts& prompts)
    : document_(document), host_(host), frame_(frame), dialogs_(dialogs), prompts_(prompts) {}

bool DocumentEditors::EditPropertyWithDialog(uint16_t key, PropertyCode code, const std::vector<uint16_t>* subsets) {
  CdxDataObject* object = document_.SelectedObject();
  // A code without an editor leaves no undo step behind.
  if (!object || !HasEditor(code)) return false;
  document_.PushUndoSnapshot();
  bool redraw = false, refreshTree = false;
  const uint32_t item = pc::Item(code);

  if (item == kConditionAppear || item == kConditionDisappear) {
    ConditionTexts texts = FillConditions(*object);
    if (dialogs_.EditConditions(texts)) WriteBackConditions(*object, texts);
  } else if (IsEffectCode(code)) {
    if (!EditEffectProperty(refreshTree, subsets, code, redraw, key)) return false;
  } else if (item == kPicture) {
    PageTargets targets{&document_, object, document_.CurrentScene(), &document_.Record(), key, subsets};
    PictureSourceValues source = FillPictureSource(*object, key);
    document_.PushUndoSnapshot();
    UndoSnapshotStack& undo = document_.UndoStack();
    undo.recording = false;
    const bool accepted = dialogs_.EditPictureSheet(targets, source);
    undo.recording = true;
    if (accepted) redraw = true;
    else document_.DropUndoSnapshot();
  } else if (item == kOverlayText) {
    OverlayTextValues values = FillOverlayText(*object);
    if (dialogs_.EditOverlayText(values, &document_.Record())) WriteBackOverlayText(*object, values);
  } else if (item == kChildObjectOfPart) {
    const uint32_t part = pc::TextPart(code);
    CdxDataScene* scene = document_.CurrentScene();
    if (part < 3 && scene) {
      const uint32_t current = object->values.backgroundChildId[part];
      uint32_t chosen = scene->FindObjectById(current) ? current : 0;
      if (dialogs_.SelectObject(*scene, chosen)) {
        object->values.backgroundChildId[part] = chosen;
        object->SetModified();
      }
    }
  } else if (item == kText3DString || item == kText3DFont) {
    TextMeshChoice choice;
    choice.text = ToShortMarkers(object->mesh.text3D);
    object->mesh.font.ToLogFont(choice.font, choice.pixelsPerInch);
    if (dialogs_.EditTextMesh(choice, item == kText3DFont)) {
      const std::u16string text = ToStoredMarkers(choice.text);
      object->mesh.SetText(&text);
      object->mesh.font.FromLogFont(choice.font, choice.pixelsPerInch);
      object->mesh.SetModified();
      redraw = true;
    }
  }
  document_.OnObjectChanged(redraw, refreshTree, nullptr);
  return true;
}

bool DocumentEditors::EditEffectProperty(bool& refreshTree, const std::vector<uint16_t>* subsets, PropertyCode code,
                                         bool& redraw, uint16_t key) {
  CdxDataObject* object = document_.SelectedObject();
  if (!object || !IsEffectCode(code)) return false;
  const EffectPageValues received = FillEffectPage(*object, code, key);
  EffectPageValues page = received;
  if (dialogs_.EditEffect(code, page)) {
    WriteBackEffectPage(*object, code, received, page, subsets, key, redraw, refreshTree);
  }
  return true;
}

bool DocumentEditors::ApplyFontChange(const platform::LogFont* font, PropertyCode code, bool refresh,
                                      int pixelsPerInch) {
  CdxDataObject* object = document_.SelectedObject();
  const uint32_t item = pc::Item(code);
  // An unknown code leaves no undo step behind.
  if (!font || !object || (item != kText3DFont && item != kTextPartFont)) return false;
  document_.PushUndoSnapshot();
  CdxDataFont chosen;
  chosen.FromLogFont(*font, pixelsPerInch);
  if (item == kText3DFont) {
    object->mesh.SetModified();
    object->mesh.font = chosen;
  } else if (const uint32_t part = pc::TextPart(code); part < 3) {
    object->SetModified();
    object->fonts[part] = chosen;
  }
  document_.OnObjectChanged(refresh, false, nullptr);
  return true;
}

bool DocumentEditors::EditTextPartFont(PropertyCode code) {
  CdxDataObject* object = document_.SelectedObject();
  const uint32_t part = pc::TextPart(code);
  if (!object || part >= 3) return false;
  platform::LogFont start;
  object->fonts[part].ToLogFont(start, platform::kDefaultPixelsPerInch);
  const std::optional<platform::LogFont> chosen = prompts_.ChooseFont(start);
  if (!chosen) return false;
  return ApplyFontChange(&*chosen, code, true);
}

void DocumentEditors::ApplyRibbonEditValue(PropertyCode code, uint32_t editId) {
  const std::optional<std::u16string> text = frame_.RibbonEditText(editId);
  if (!text) return;
  // The ribbon's edits read numbers as the property grid does, counts as whole numbers.
  const bool whole = code == 0x40001 || code == 0x2000001 || code == 0x40004;
  RangeTextValue typed(whole ? RangeValueType::Unsigned : RangeValueType::Float);
  if (const auto error = typed.ParseRangeText(*text)) {
    // An emptied edit changes nothing; a typed text that is refused says why.
    if (text->find_first_not_of(u" \t") != std::u16string::npos)
      prompts_.Ask(error->message, PromptButtons::Ok, PromptIcon::Error);
    return;
  }
  const float minimum = typed.Minimum(), maximum = typed.Maximum();
  const std::vector<uint16_t>& selected = frame_.SelectedSubsets();
  PropertyValue value, max;
  const std::vector<uint16_t>* subsets = nullptr;
  bool refresh = false;
  const auto unsignedPair = [&]() {
    const auto a = ToUnsigned(minimum), b = ToUnsigned(maximum);
    if (!a || !b) return false;
    value = *a;
    max = *b;
    return true;
  };
  if (code == 0x40001 || code == 0x2000001) {
    if (!unsignedPair()) return;
  } else if (code == 0x40004) {
    if (!unsignedPair()) return;
    subsets = &selected;
  } else if (code == 0x80003) {
    value = minimum / kDegreesPerRadian;
    max = maximum / kDegreesPerRadian;
    subsets = &selected;
    refresh = true;
  } else if ((code >= 0x100000d && code <= 0x1000010) || (code >= 0x1000012 && code <= 0x1000014) ||
             (code >= 0x1000018 && code <= 0x100001b)) {
    value = minimum;
    max = maximum;
  } else if (code == 0x1000011 || code == 0x1000020) {
    value = minimum;
    max = maximum;
    refresh = true;
  }
  document_.ApplyPropertyChange(subsets, code, value, max, nullptr, refresh, kOwnMaterialKey);
}

void DocumentEditors::ToggleLighting() {
  const PropertyValue value = frame_.CurrentMaterialLit() ? kVariantFalse : kVariantTrue;
  document_.ApplyPropertyChange(&frame_.SelectedSubsets(), pc::kLighting, value, PropertyValue(), nullptr, false,
                                kOwnMaterialKey);
}

void DocumentEditors::EditPadding() {
  CdxDataObject* object = document_.SelectedObject();
  if (!object) return;
  PageTargets targets{&document_, object, document_.CurrentScene(), &document_.Record(), -1, nullptr};
  document_.PushUndoSnapshot();
  UndoSnapshotStack& undo = document_.UndoStack();
  undo.recording = false;
  const bool accepted = dialogs_.EditPadding(targets);
  undo.recording = true;
  if (!accepted) document_.DropUndoSnapshot();
}

void DocumentEditors::MaterialMechanic() {
  CdxDataObject* object = document_.SelectedObject();
  if (!object) return;
  document_.PushUndoSnapshot();
  if (dialogs_.MaterialMechanic(document_, *object)) {
    host_.RefreshObjectControls(object, &document_.Record(), document_.CurrentScene(), nullptr);
    document_.SetModifiedFlag();
    host_.UpdateAllViews(ViewHint::ObjectEdited);
  } else {
    document_.DropUndoSnapshot();
  }
}

void DocumentEditors::SceneBackgroundColour() {
  const uint32_t colour = frame_.RibbonColor(editor_command::kSceneBackgroundColour);
  document_.SetBackgroundColorref(colour);
  if (CdxDataScene* scene = document_.CurrentScene()) {
    document_.PushUndoSnapshot();
    scene->backgroundColour = ColorrefToRgb(colour);
    scene->SetModified();
  }
  host_.UpdateAllViews(ViewHint::Background);
  document_.SetModifiedFlag();
}

void DocumentEditors::SceneAmbientColour() {
  const uint32_t colour = frame_.RibbonColor(editor_command::kSceneAmbientColour);
  document_.SetAmbientColorref(colour);
  if (CdxDataScene* scene = document_.CurrentScene()) {
    document_.PushUndoSnapshot();
    scene->ambientColour = ColorrefToRgb(colour);
    scene->SetModified();
  }
  document_.SetModifiedFlag();
}

void DocumentEditors::ChooseBackgroundColour() {
  const std::optional<uint32_t> colour = prompts_.ChooseColour(document_.BackgroundColorref(), true);
  if (!colour) return;
  document_.SetBackgroundColorref(*colour);
  if (CdxDataScene* scene = document_.CurrentScene()) {
    scene->backgroundColour = ColorrefToRgb(*colour);
    scene->SetModified();
  }
  host_.SetRibbonColor(editor_command::kSceneBackgroundColour, *colour);
  host_.UpdateAllViews(ViewHint::Background);
  document_.SetModifiedFlag();
}

void DocumentEditors::SceneSetup() {
  CdxDataScene* scene = document_.CurrentScene();
  if (!scene) return;
  SceneSetupValues values = FillSceneSetup(*scene);
  if (!dialogs_.EditSceneSetup(values)) return;
  document_.PushUndoSnapshot();
  WriteBackSceneSetup(*scene, values);
  document_.SetModifiedFlag();
}

void DocumentEditors::SceneReflections() {
  CdxDataScene* scene = document_.CurrentScene();
  if (!scene) return;
  ReflectionChoice choice = FillReflections(*scene);
  if (!dialogs_.EditReflections(*scene, choice)) return;
  document_.SetModifiedFlag();
  document_.PushUndoSnapshot();
  WriteBackReflections(*scene, choice);
}

void DocumentEditors::ManagePictureAlbums() {
  document_.PushUndoSnapshot();
  bool changed = false;
  if (dialogs_.ManagePictureAlbums(document_.Record(), changed) && changed) {
    document_.SetModifiedFlag();
    frame_.PostDocumentTreeChanged();
  } else {
    document_.DropUndoSnapshot();
  }
}

void DocumentEditors::ManageStoryAlbums() {
  document_.PushUndoSnapshot();
  bool changed = false;
  if (dialogs_.ManageStoryAlbums(document_.Record(), changed) && changed) {
    document_.SetModifiedFlag();
    frame_.PostDocumentTreeChanged();
  } else {
    document_.DropUndoSnapshot();
  }
}

void DocumentEditors::EditPictureAlbum(uint8_t id) {
  CdxDataFile& record = document_.Record();
  const auto it = record.TextureAlbumMap().find(id);
  if (it == record.TextureAlbumMap().end()) return;
  uint32_t references = 0;
  record.CountTextureAlbumReferences(id, &references);
  document_.PushUndoSnapshot();
  if (dialogs_.EditPictureAlbum(record, *it->second, references)) {
    document_.SetModifiedFlag();
    frame_.PostDocumentTreeChanged();
  } else {
    document_.DropUndoSnapshot();
  }
}

void DocumentEditors::EditStoryAlbum(uint8_t id) {
  CdxDataFile& record = document_.Record();
  const auto it = record.TextAlbumMap().find(id);
  if (it == record.TextAlbumMap().end()) return;
  document_.PushUndoSnapshot();
  if (dialogs_.EditStoryAlbum(record, *it->second)) {
    document_.SetModifiedFlag();
    frame_.PostDocumentTreeChanged();
  } else {
    document_.DropUndoSnapshot();
  }
}


void DocumentEditors::DeletePictureAlbum(uint8_t id) {
  CdxDataFile& record = document_.Record();
  if (!record.TextureAlbumMap().count(id)) return;
  if (ShowDialogMessage(prompts_, DialogMessage::DeleteAlbum) != PromptAnswer::Yes) return;
  document_.PushUndoSnapshot();
  record.DeleteTextureAlbum(id);
  document_.SetModifiedFlag();
  frame_.PostDocumentTreeChanged();
}

void DocumentEditors::DeleteStoryAlbum(uint8_t id) {
  CdxDataFile& record = document_.Record();
  if (!record.TextAlbumMap().count(id)) return;
  if (ShowDialogMessage(prompts_, DialogMessage::DeleteAlbum) != PromptAnswer::Yes) return;
  document_.PushUndoSnapshot();
  record.DeleteTextAlbum(id);
  document_.SetModifiedFlag();
  frame_.PostDocumentTreeChanged();
}

void DocumentEditors::FileProperties() {
  DocumentInfo info = FillDocumentInfo(document_.Record());
  if (!dialogs_.EditDocumentInfo(info)) return;
  // OK without a change leaves the document unmodified.
  if (WriteBackDocumentInfo(document_.Record(), info)) document_.SetModifiedFlag();
}

bool DocumentEditors::RunTemplateWizard(bool fromNewTemplate, bool* applied) {
  if (applied) *applied = false;
  const TemplateVariableMap probe = GatherTemplateVariables(document_.Record());
  if (probe.empty()) return false;
  document_.MarkTemplateCustomised();
  return RunTemplateWizardOn(document_.Record(), dialogs_, fromNewTemplate, &document_.UndoStack(), applied);
}

void DocumentEditors::OnTemplateWizard() {
  bool applied = false;
  if (!RunTemplateWizard(false, &applied)) {
    ShowDialogMessage(prompts_, DialogMessage::NoTemplateItems);
    return;
  }
  if (!applied) return;
  document_.SetSelection(document_.CurrentScene(), nullptr);
  host_.SelectObject(nullptr, document_.CurrentScene(), &document_.Record());
  document_.UpdateSceneColours();
  document_.SetModifiedFlag();
  host_.RefreshDocumentTree();
}

std::vector<uint16_t> DocumentEditors::FirstSelectedSubset() const {
  const std::vector<uint16_t>& selected = frame_.SelectedSubsets();
  return selected.empty() ? std::vector<uint16_t>{} : std::vector<uint16_t>{selected.front()};
}

bool DocumentEditors::ExecuteCommand(uint32_t id) {
  namespace ec = editor_command;
  const std::vector<uint16_t>& selected = frame_.SelectedSubsets();
  const uint16_t first = selected.empty() ? kOwnMaterialKey : selected.front();
  const std::vector<uint16_t>* list = selected.empty() ? nullptr : &selected;
  const auto edit = [&](PropertyCode code) { EditPropertyWithDialog(kOwnMaterialKey, code, nullptr); };
  switch (id) {
    case 32838: edit(kIntroMotion); return true;
    case 32836: edit(kMainMotion); return true;
    case 32837: edit(kOutroMotion); return true;
    case 32794: EditPropertyWithDialog(first, kMaterialIntro, list); return true;
    case 33001: EditPropertyWithDialog(first, kMaterialMain, list); return true;
    case 33002: EditPropertyWithDialog(first, kMaterialOutro, list); return true;
    case 33053: edit(kMaterialIntro); return true;
    case 33054: edit(kMaterialMain); return true;
    case 33055: edit(kMaterialOutro); return true;
    case 32795: EditPropertyWithDialog(first, kPicture, list); return true;
    case 33052: edit(kPicture); return true;
    case 33010: edit(kText3DString); return true;
    case 33079: edit(kObjectStyles); return true;
    case 33090: edit(kOverlayText); return true;
    case 33109: edit(kOverlayIntro); return true;
    case 33110: edit(kOverlayOutro); return true;
    case 33132: edit(pc::WithTextPart(kChildObjectOfPart, 0)); return true;
    case 33134: edit(pc::WithTextPart(kChildObjectOfPart, 1)); return true;
    case 33124: edit(pc::WithTextPart(kChildObjectOfPart, 2)); return true;
    case 33123: edit(kConditionAppear); return true;
    case 33097: EditTextPartFont(pc::WithTextPart(kTextPartFont, 0)); return true;
    case 33098: EditTextPartFont(pc::WithTextPart(kTextPartFont, 1)); return true;
    case 33099: EditTextPartFont(pc::WithTextPart(kTextPartFont, 2)); return true;
    case ec::kTextPadding: EditPadding(); return true;
    case ec::kMaterialMechanic: MaterialMechanic(); return true;
    case ec::kMaterialLighting: ToggleLighting(); return true;
    case 33032: ApplyRibbonEditValue(0x100000d, id); return true;
    case 33038: ApplyRibbonEditValue(0x100000e, id); return true;
    case 33039: ApplyRibbonEditValue(0x100000f, id); return true;
    case 33036: ApplyRibbonEditValue(0x1000012, id); return true;
    case 33042: ApplyRibbonEditValue(0x1000013, id); return true;
    case 33041: ApplyRibbonEditValue(0x1000014, id); return true;
    case 33045: ApplyRibbonEditValue(0x1000010, id); return true;
    case 33044: ApplyRibbonEditValue(0x1000011, id); return true;
    case ec::kSceneBackgroundColour: SceneBackgroundColour(); return true;
    case ec::kSceneAmbientColour: SceneAmbientColour(); return true;
    case ec::kChooseBackgroundColour: ChooseBackgroundColour(); return true;
    case ec::kSceneSetup: SceneSetup(); return true;
    case ec::kSceneReflections: SceneReflections(); return true;
    case ec::kTextureAlbumManage: ManagePictureAlbums(); return true;
    case ec::kTextAlbumManage: ManageStoryAlbums(); return true;
    case ec::kFileProperties: FileProperties(); return true;
    case ec::kTemplateWizard: OnTemplateWizard(); return true;
    default: return false;
  }
}

std::optional<CommandState> DocumentEditors::QueryCommand(uint32_t id) const {
  const CdxDataObject* object = document_.SelectedObject();
  const bool editable = object && !IsLight(*object);
  const auto fillType = [&]() -> uint8_t {
    uint8_t type = 0;
    if (editable) object->GetMaterialFill(frame_.CurrentSubset(), nullptr, nullptr, &type, nullptr);
    return type;
  };
  switch (id) {
    case editor_command::kMaterialLighting: return CommandState{editable, frame_.CurrentMaterialLit()};
    case 33040:  // specular power
    case 32819:  // specular colour
    case 33121:  // reflectivity
      return CommandState{editable && frame_.CurrentMaterialLit(), false};
    case 33062: return CommandState{editable && fillType() == 128, false};  // fill angle: linear gradient
    case 32971:                                                             // colour 2
    case 32973:                                                             // alpha 2
      return CommandState{editable && fillType() != 0, false};
    case 33080: return CommandState{frame_.ShapeHasVariable(), false};
    case StudioDocument::kEditText3DCommand: return document_.QueryCommand(id);  // the document decides
    default: return std::nullopt;
  }
}
