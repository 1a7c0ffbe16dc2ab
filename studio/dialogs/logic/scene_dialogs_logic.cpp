#include "studio/dialogs/logic/scene_dialogs_logic.h"

#include <algorithm>
#include <string>

#include "scene_model/scene_record.h"
#include "scene_model/value_names_records.h"

namespace dialog_logic {
namespace {

constexpr uint32_t kSecondsPerDay = 24 * 60 * 60;
constexpr int kMinRedraw = 5;
constexpr int kMaxRedraw = 1000;
constexpr int kDefaultRedrawEdit = 33;
constexpr uint32_t kDefaultLaterSeconds = 300;
constexpr size_t kMaxPathLength = 260;

std::u16string Ascii(const std::string& s) { return std::u16string(s.begin(), s.end()); }

int LimitUnsigned(uint32_t value, uint32_t low, uint32_t high) {
  return static_cast<int>(std::clamp(value, low, high));
}

}  // namespace

std::u16string HertzLabel(int milliseconds) {
  const int limited = std::clamp(milliseconds, 1, kMaxRedraw);
  return Ascii(std::to_string(kMaxRedraw / limited)) + u" Hertz";
}

SceneSetupValues SceneSetupValuesOf(const CdxDataScene& scene) {
  return SceneSetupValues{scene.startRedrawInterval, scene.laterRedrawInterval, scene.laterAfterTime,
                          scene.drawingOrderFlags & 0x7u};
}

void ApplySceneSetup(CdxDataScene& scene, const SceneSetupValues& values) {
  scene.startRedrawInterval = values.startRedraw;
  scene.laterRedrawInterval = values.laterRedraw;
  scene.laterAfterTime = values.laterAfter;
  scene.drawingOrderFlags = (scene.drawingOrderFlags & ~0x7u) | (values.drawingOrderFlags & 0x7u);
  scene.SetModified();
}

// Scene setup -------------------------------------------------------------------

SceneSetupModel::SceneSetupModel(const SceneSetupValues& in) {
  SceneSetupControls& c = controls_;
  c.drawingOrderFlags = in.drawingOrderFlags;
  c.startCheck = in.startRedraw != 0;
  c.startEdit = c.startCheck ? LimitUnsigned(in.startRedraw, kMinRedraw, kMaxRedraw) : kDefaultRedrawEdit;
  c.laterCheck = in.laterAfter != 0;
  if (c.laterCheck) {
    workingSeconds_ = in.laterAfter;
    c.laterEdit = LimitUnsigned(in.laterRedraw, 0, kMaxRedraw);
  } else {
    workingSeconds_ = kDefaultLaterSeconds;
    c.laterEdit = kDefaultRedrawEdit;
  }
  c.pickerSecondsOfDay = workingSeconds_ % kSecondsPerDay;
  UpdateControls(true, false);
}

void SceneSetupModel::ReadPicker() {
  const uint32_t days = workingSeconds_ / kSecondsPerDay;
  workingSeconds_ = days * kSecondsPerDay + std::min(controls_.pickerSecondsOfDay, kSecondsPerDay - 1);
}

void SceneSetupModel::UpdateControls(bool clamp, bool readControls) {
  SceneSetupControls& c = controls_;
  if (readControls) ReadPicker();
  if (clamp) {
    c.startEdit = std::clamp(c.startEdit, kMinRedraw, kMaxRedraw);
    c.laterEdit = std::clamp(c.laterEdit, 0, kMaxRedraw);
    if (workingSeconds_ == 0) workingSeconds_ = 1;
  }
  c.startRateLabel = c.startCheck ? HertzLabel(std::clamp(c.startEdit, kMinRedraw, kMaxRedraw)) : u"Maximum";
  c.laterRateLabel =
      c.laterCheck && c.laterEdit > 0 ? HertzLabel(std::min(c.laterEdit, kMaxRedraw)) : u"Maximum";
  c.pickerSecondsOfDay = workingSeconds_ % kSecondsPerDay;
  c.startEditEnabled = c.startCheck;
  c.pickerEnabled = c.laterCheck;
  c.laterEditEnabled = c.laterCheck && workingSeconds_ != 0;
}

void SceneSetupModel::SpinStart(int delta) {
  ReadPicker();
  controls_.startEdit -= delta;
  UpdateControls(true, false);
}

void SceneSetupModel::SpinLater(int delta) {
  ReadPicker();
  controls_.laterEdit -= delta;
  UpdateControls(true, false);
}

SceneSetupValues SceneSetupModel::Ok() {
  UpdateControls(true, true);
  const SceneSetupControls& c = controls_;
  SceneSetupValues out;
  out.drawingOrderFlags = c.drawingOrderFlags;
  out.startRedraw = c.startCheck ? static_cast<uint32_t>(c.startEdit) : 0;
  if (c.laterCheck) {
    out.laterAfter = workingSeconds_;
    out.laterRedraw = static_cast<uint32_t>(c.laterEdit);
  }
  return out;
}

// Reflections -------------------------------------------------------------------

const std::vector<ListEntry>& ReflectionSizeEntries() {
  static const std::vector<ListEntry> entries = [] {
    std::vector<ListEntry> list{{u"Auto - Low Quality", CdxDataTextureCube::kSizeAutoLow},
                                {u"Auto - Medium Quality", CdxDataTextureCube::kSizeAutoMedium},
                                {u"Auto - High Quality", CdxDataTextureCube::kSizeAutoHigh}};
    for (uint32_t side = 2; side <= 1024; side *= 2) {
      const std::u16string n = Ascii(std::to_string(side));
      list.push_back({n + u" x " + n, side});
    }
    return list;
  }();
  return entries;
}

const std::vector<ListEntry>& ReflectionDistanceEntries() {
  static const std::vector<ListEntry> entries{{u"Very Close", 5000}, {u"Close", 2500},       {u"Near", 1000},
                                              {u"Small Room", 200},  {u"Medium Room", 150}, {u"Large Room", 130},
                                              {u"Distant", 120}};
  return entries;
}

const std::vector<ListEntry>& ReflectionMappingEntries() {
  static const std::vector<ListEntry> entries{
      {u"Picture on 6 sides", 0x10000000},
      {u"Picture on 4 walls, roof & floor approximated", 0x10000001},
      {u"Picture on wall behind viewer", 0x10000002},
      {u"Wrap to 4 walls, roof & floor approximated", 0x11000000},
      {u"Cylindrical Wall Wrap, roof & floor approximated", 0x11000003},
      {u"Cylindrical Wall Wrap, roof & floor approximated (far stitch)", 0x11000004},
      {u"Spherical Wrap", 0x11000001},
      {u"Spherical Wrap (far stitch)", 0x11000002}};
  return entries;
}

std::optional<size_t> FindEntry(const std::vector<ListEntry>& list, uint32_t data) {
  for (size_t i = 0; i < list.size(); ++i) {
    if (list[i].data == data) return i;
  }
  return std::nullopt;
}

SceneReflectionsModel::SceneReflectionsModel(const CdxDataScene& scene, std::u16string galleryFolder)
    : galleryFolder_(std::move(galleryFolder)) {
  const CdxDataTextureCube& cube = scene.Reflections();
  const uint32_t rgb = scene.backgroundColour;
  backgroundColorref = ((rgb & 0xFFu) << 16) | (rgb & 0xFF00u) | ((rgb >> 16) & 0xFFu);
  storedValue_ = cube.Mode();
  storedSize_ = cube.ReflectionSize();
  storedDistance_ = cube.ReflectionDistance();
  switch (storedValue_) {
    case CdxDataTextureCube::kModeRainbowRoom:
      choice = ReflectionChoice::RainbowRoom;
      break;
    case CdxDataTextureCube::kModeRainbowSphere:
      choice = ReflectionChoice::RainbowSphere;
      break;
    case CdxDataTextureCube::kModeBackgroundColour:
      choice = ReflectionChoice::BackgroundColour;
      break;
    default: {
      const CdxDataTexture& face = cube.Face(0);
      path = face.SourceText().substr(0, kMaxPathLength);
      GalleryPathFromPlaceholder(path, galleryFolder_);
      if (face.GetSourceKind() == SourceKind::Embedded) {
        embeddedChoiceShown = true;
        choice = ReflectionChoice::Embedded;
      } else if (face.GetSourceKind() == SourceKind::File) {
        choice = ReflectionChoice::PictureFile;
      } else {
        choice = ReflectionChoice::BackgroundColour;
      }
      break;
    }
  }
  sizeIndex = FindEntry(ReflectionSizeEntries(), storedSize_);
  distanceIndex = FindEntry(ReflectionDistanceEntries(), storedDistance_);
  mappingIndex = FindEntry(ReflectionMappingEntries(),
                           storedValue_ >= CdxDataTextureCube::kModePictureOnSixSides
                               ? storedValue_
                               : CdxDataTextureCube::kModePictureFourWalls);
}

void SceneReflectionsModel::PathEdited(const std::u16string& text) {
  path = text;
  choice = ReflectionChoice::PictureFile;
}

void SceneReflectionsModel::PictureChosen(const std::u16string& chosen) {
  path = chosen;
  choice = chosen.empty() ? ReflectionChoice::BackgroundColour : ReflectionChoice::PictureFile;
}

SceneReflectionsModel::Result SceneReflectionsModel::Ok() {
  if (choice == ReflectionChoice::PictureFile) GalleryPathToPlaceholder(path, galleryFolder_);
  Result r{choice, path, storedValue_, storedSize_, storedDistance_};
  if (sizeIndex && *sizeIndex < ReflectionSizeEntries().size()) r.size = ReflectionSizeEntries()[*sizeIndex].data;
  if (distanceIndex && *distanceIndex < ReflectionDistanceEntries().size())
    r.distance = ReflectionDistanceEntries()[*distanceIndex].data;
  // An unlisted stored mapping has no entry to select; it is kept as it is.
  if (mappingIndex && *mappingIndex < ReflectionMappingEntries().size())
    r.mapping = ReflectionMappingEntries()[*mappingIndex].data;
  return r;
}

void ApplySceneReflections(CdxDataScene& scene, const SceneReflectionsModel::Result& result) {
  CdxDataTextureCube& cube = scene.Reflections();
  switch (result.choice) {
    case ReflectionChoice::BackgroundColour:
      cube.SetMode(CdxDataTextureCube::kModeBackgroundColour);
      break;
    case ReflectionChoice::RainbowRoom:
      cube.SetMode(CdxDataTextureCube::kModeRainbowRoom);
      break;
    case ReflectionChoice::RainbowSphere:
      cube.SetMode(CdxDataTextureCube::kModeRainbowSphere);
      break;
    case ReflectionChoice::PictureFile:
      cube.SetMode(result.mapping);
      cube.Face(0).SetSourceFile(result.path);
      break;
    case ReflectionChoice::Embedded:
      break;
  }
  cube.SetReflectionSize(result.size);
  cube.SetReflectionDistance(result.distance);
  scene.SetModified();
}

}  // namespace dialog_logic
