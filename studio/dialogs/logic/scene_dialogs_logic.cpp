/*
 * Turns the document's scene setup values into dialog control state and back, and supplies the
 * reflections dialog's drop-down lists and its choice model. SceneSetupModel keeps the later
 * redraw time as whole seconds in workingSeconds_, while the picker shows only its time of day.
 * UpdateControls re-clamps the edits and recomputes the Hertz labels and enable states, and Ok
 * runs it with readControls so the last picker value is taken before the values are built.
 * SceneReflectionsModel starts from the stored choice with the gallery placeholder expanded, and
 * its Ok hands back the stored record with only the dialog's fields replaced.
 */
#include "studio/dialogs/logic/scene_dialogs_logic.h"

#include <algorithm>
#include <string>

#include "scene_model/scene_record.h"
#include "scene_model/value_names_records.h"

using namespace scene_model;
using namespace studio::document;

namespace studio::dialogs {
namespace {

// The picker's value is workingSeconds_ modulo this.
constexpr uint32_t kSecondsPerDay = 24 * 60 * 60;
// Redraw times are in milliseconds: start redraws are held to 5..1000 and later ones to 0..1000;
// 33 ms prefills an unchecked edit and 300 seconds an unchecked later time.
constexpr int kMinRedraw = 5;
constexpr int kMaxRedraw = 1000;
constexpr int kDefaultRedrawEdit = 33;
constexpr uint32_t kDefaultLaterSeconds = 300;
// Stored reflection picture paths are cut to this many characters before they are shown.
constexpr size_t kMaxPathLength = 260;

// Widens each char to one char16_t; here it only receives digit strings from std::to_string.
std::u16string Ascii(const std::string& s) { return std::u16string(s.begin(), s.end()); }

// Clamps in unsigned arithmetic before narrowing, so a stored value above INT_MAX becomes `high`
// rather than a negative int.
int LimitUnsigned(uint32_t value, uint32_t low, uint32_t high) {
  return static_cast<int>(std::clamp(value, low, high));
}

}  // namespace

std::u16string HertzLabel(int milliseconds) {
  // The lower bound 1 keeps the division off zero; integer division truncates, e.g. 33 ms gives
  // 1000 / 33 = 30 Hertz.
  const int limited = std::clamp(milliseconds, 1, kMaxRedraw);
  return Ascii(std::to_string(kMaxRedraw / limited)) + u" Hertz";
}

// Scene setup -------------------------------------------------------------------

SceneSetupModel::SceneSetupModel(const SceneSetupValues& in) {
  SceneSetupControls& c = controls_;
  // Packs the three flags into bits 0..2; Ok unpacks the same bits.
  c.drawingOrderFlags = (in.sortMain ? 0x1u : 0u) | (in.sortBackground ? 0x2u : 0u) | (in.sortForeground ? 0x4u : 0u);
  c.startCheck = in.startRedraw != 0;
  // A stored 0 means unchecked; otherwise e.g. a stored 2 shows as 5 and a stored 5000 as 1000.
  c.startEdit = c.startCheck ? LimitUnsigned(in.startRedraw, kMinRedraw, kMaxRedraw) : kDefaultRedrawEdit;
  c.laterCheck = in.laterAfter != 0;
  if (c.laterCheck) {
    // workingSeconds_ keeps whole days as well, which the picker cannot show.
    workingSeconds_ = in.laterAfter;
    c.laterEdit = LimitUnsigned(in.laterRedraw, 0, kMaxRedraw);
  } else {
    workingSeconds_ = kDefaultLaterSeconds;
    c.laterEdit = kDefaultRedrawEdit;
  }
  // E.g. 90000 seconds (one day and one hour) puts the picker at 3600.
  c.pickerSecondsOfDay = workingSeconds_ % kSecondsPerDay;
  UpdateControls(true, false);
}

void SceneSetupModel::ReadPicker() {
  // Keeps the whole days and replaces only the remainder; the min stops a picker value of a day or
  // more from adding a day, e.g. one day and picker 7200 give 93600.
  const uint32_t days = workingSeconds_ / kSecondsPerDay;
  workingSeconds_ = days * kSecondsPerDay + std::min(controls_.pickerSecondsOfDay, kSecondsPerDay - 1);
}

void SceneSetupModel::UpdateControls(bool clamp, bool readControls) {
  SceneSetupControls& c = controls_;
  if (readControls) ReadPicker();
  if (clamp) {
    c.startEdit = std::clamp(c.startEdit, kMinRedraw, kMaxRedraw);
    c.laterEdit = std::clamp(c.laterEdit, 0, kMaxRedraw);
    // The constructor reads a later time of 0 as unchecked, so clamping raises it to one second.
    if (workingSeconds_ == 0) workingSeconds_ = 1;
  }
  // The edit is clamped again here because a call with clamp false may leave it out of range.
  c.startRateLabel = c.startCheck ? HertzLabel(std::clamp(c.startEdit, kMinRedraw, kMaxRedraw)) : u"Maximum";
  // A later redraw of 0 shows "Maximum", as an unchecked box does.
  c.laterRateLabel =
      c.laterCheck && c.laterEdit > 0 ? HertzLabel(std::min(c.laterEdit, kMaxRedraw)) : u"Maximum";
  c.pickerSecondsOfDay = workingSeconds_ % kSecondsPerDay;
  c.startEditEnabled = c.startCheck;
  c.pickerEnabled = c.laterCheck;
  c.laterEditEnabled = c.laterCheck && workingSeconds_ != 0;
}

SceneSetupValues SceneSetupModel::Ok() {
  // Clamping and reading the picker first makes the stored values the clamped edits and the last
  // picker time.
  UpdateControls(true, true);
  const SceneSetupControls& c = controls_;
  SceneSetupValues out;
  out.sortMain = (c.drawingOrderFlags & 0x1u) != 0;
  out.sortBackground = (c.drawingOrderFlags & 0x2u) != 0;
  out.sortForeground = (c.drawingOrderFlags & 0x4u) != 0;
  // Unchecked boxes store 0; with later unchecked, laterAfter and laterRedraw keep their
  // SceneSetupValues defaults.
  out.startRedraw = c.startCheck ? static_cast<uint32_t>(c.startEdit) : 0;
  if (c.laterCheck) {
    out.laterAfter = workingSeconds_;
    out.laterRedraw = static_cast<uint32_t>(c.laterEdit);
  }
  return out;
}

// Reflections -------------------------------------------------------------------

const std::vector<ListEntry>& ReflectionSizeEntries() {
  // Built once on first use: three automatic entries, then the ten powers of two from 2 to 1024,
  // 13 entries in all.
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
  // FindEntry matches a stored distance against these data values exactly; any other value leaves
  // no selection.
  static const std::vector<ListEntry> entries{{u"Very Close", 5000}, {u"Close", 2500},       {u"Near", 1000},
                                              {u"Small Room", 200},  {u"Medium Room", 150}, {u"Large Room", 130},
                                              {u"Distant", 120}};
  return entries;
}

const std::vector<ListEntry>& ReflectionMappingEntries() {
  static const std::vector<ListEntry> entries{
      {u"Picture on 6 sides", CdxDataTextureCube::kModePictureOnSixSides},
      {u"Picture on 4 walls, roof & floor approximated", CdxDataTextureCube::kModePictureFourWalls},
      {u"Picture on wall behind viewer", CdxDataTextureCube::kModePictureBehindViewer},
      {u"Wrap to 4 walls, roof & floor approximated", CdxDataTextureCube::kModeWrapFourWalls},
      {u"Cylindrical Wall Wrap, roof & floor approximated", CdxDataTextureCube::kModeCylindricalWrap},
      {u"Cylindrical Wall Wrap, roof & floor approximated (far stitch)", CdxDataTextureCube::kModeCylindricalWrapFarStitch},
      {u"Spherical Wrap", CdxDataTextureCube::kModeSphericalWrap},
      {u"Spherical Wrap (far stitch)", CdxDataTextureCube::kModeSphericalWrapFarStitch}};
  return entries;
}

// Linear search; the first matching entry wins.
std::optional<size_t> FindEntry(const std::vector<ListEntry>& list, uint32_t data) {
  for (size_t i = 0; i < list.size(); ++i) {
    if (list[i].data == data) return i;
  }
  return std::nullopt;
}

SceneReflectionsModel::SceneReflectionsModel(const ReflectionChoice& stored, uint32_t backgroundRgb,
                                             std::u16string galleryFolder)
    : galleryFolder_(std::move(galleryFolder)), stored_(stored) {
  // Swaps the red and blue bytes, e.g. 0x00112233 becomes 0x00332211.
  backgroundColorref = ((backgroundRgb & 0xFFu) << 16) | (backgroundRgb & 0xFF00u) | ((backgroundRgb >> 16) & 0xFFu);
  choice = stored.source;
  // The embedded option is offered only when the stored source already is embedded.
  embeddedChoiceShown = stored.source == Source::Embedded;
  path = stored.pictureFile.substr(0, kMaxPathLength);
  // The cut path then has its gallery placeholder expanded for display.
  GalleryPathFromPlaceholder(path, galleryFolder_);
  sizeIndex = FindEntry(ReflectionSizeEntries(), stored.size);
  distanceIndex = FindEntry(ReflectionDistanceEntries(), stored.distance);
  mappingIndex = FindEntry(ReflectionMappingEntries(), stored.pictureMode);
}

void SceneReflectionsModel::PathEdited(const std::u16string& text) {
  path = text;
  // Any typing switches the source to a picture.
  choice = Source::Picture;
}

void SceneReflectionsModel::PictureChosen(const std::u16string& chosen) {
  path = chosen;
  // An empty choice falls back to the background colour.
  choice = chosen.empty() ? Source::BackgroundColour : Source::Picture;
}

ReflectionChoice SceneReflectionsModel::Ok() const {
  // Starting from the stored record keeps every field the dialog does not show.
  ReflectionChoice r = stored_;
  r.source = choice;
  r.pictureFile = path;
  // Only a picture path is turned back into placeholder form.
  if (choice == Source::Picture) GalleryPathToPlaceholder(r.pictureFile, galleryFolder_);
  // Indices are range-checked because the dialog sets these public fields directly.
  if (sizeIndex && *sizeIndex < ReflectionSizeEntries().size()) r.size = ReflectionSizeEntries()[*sizeIndex].data;
  if (distanceIndex && *distanceIndex < ReflectionDistanceEntries().size())
    r.distance = ReflectionDistanceEntries()[*distanceIndex].data;
  // An unlisted stored mapping has no entry to select; it is kept as it is.
  if (mappingIndex && *mappingIndex < ReflectionMappingEntries().size())
    r.pictureMode = ReflectionMappingEntries()[*mappingIndex].data;
  return r;
}

}  // namespace studio::dialogs
