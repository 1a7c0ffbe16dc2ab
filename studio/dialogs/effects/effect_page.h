// The effect and style page: one effect stage of an object (intro, main or
// outro motion, material effect, overlay scrolling, or the style flags) as a
// grouped check list of effects beside a grid of the stage's timings. Every
// decision of the page lives here, free of any toolkit; the wx page shows the
// list and the grid and forwards the user's clicks.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "scene_model/value_list_model.h"
#include "scene_model/value_range.h"
#include "studio/document/properties/object_values.h"
#include "studio/document/properties/property_groups.h"

namespace studio::document {
struct EffectPageValues;
}  // namespace studio::document

namespace scene_model {
class CdxDataMesh;
}  // namespace scene_model

namespace studio::dialogs {

// The property codes that open the page, one per stage.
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

// The page's header texts (string ids and texts) and help context of a kind.
struct EffectPageText {
  EffectPageKind kind;
  uint32_t titleId;
  const char16_t* title;
  uint32_t subtitleId;
  const char16_t* subtitle;
  uint32_t helpId;
};

// The row of `kind`, or null for a code that opens no effect page.
const EffectPageText* FindEffectPageText(uint32_t kind);

// What the page edits: filled by the document from the object before the page
// opens and read back after Finish. Only the fields of the page's kind matter.
struct EffectPageFields {
  EffectPageKind kind = EffectPageKind::MotionIntro;
  uint32_t helpId = 0;
  uint8_t lightFlag = 0;
  std::array<uint64_t, 3> stagePairs{};  // intro or outro: motion, twist, expand/shrink
  std::array<uint64_t, 3> mainPairs{};   // main: oscillate, orbit and rotate, breathe
  uint64_t materialStagePair = 0;        // material intro or outro
  uint64_t materialMainPair = 0;
  uint32_t scrollMode = 0;
  scene_model::ValueRange delay = scene_model::ValueRange::Of(0, 0);
  scene_model::ValueRange duration = scene_model::ValueRange::Of(0, 0);
  scene_model::ValueRange speed = scene_model::ValueRange::Of(0, 0);
  scene_model::ValueRange mainRange = scene_model::ValueRange::Of(0, 0);
  std::array<scene_model::ValueRange, 3> motionOrientation{scene_model::ValueRange::Of(0, 0), scene_model::ValueRange::Of(0, 0), scene_model::ValueRange::Of(0, 0)};
  std::array<scene_model::ValueRange, 3> rotation{scene_model::ValueRange::Of(0, 0), scene_model::ValueRange::Of(0, 0), scene_model::ValueRange::Of(0, 0)};
  std::array<scene_model::ValueRange, 3> originOffset{scene_model::ValueRange::Of(0, 0), scene_model::ValueRange::Of(0, 0), scene_model::ValueRange::Of(0, 0)};
  uint8_t withOrientation = 0;
  uint8_t withMainEffect = 0;
  uint32_t cycleCount = 0;
  scene_model::ValueRange cycleDelay = scene_model::ValueRange::Of(0, 0);
  uint32_t subsetsDrawn = 0;
  uint32_t subsetTotal = 0;
  uint32_t styleFlags = 0;
  const scene_model::CdxDataMesh* mesh = nullptr;  // not owned
  uint8_t showMotionMisc = 0;         // the three motion kinds

  // Every range 0..0, flags and counts 0, the kind's help id.
  explicit EffectPageFields(EffectPageKind pageKind);
};

// The value of EffectPageFields a grid item shows.
enum class EffectField : uint8_t {
  Delay,
  Duration,
  Speed,
  MainRange,
  WithOrientation,
  WithMainEffect,
  SubsetsDraw,
  SubsetsTotal,
  OriginX, OriginY, OriginZ,
  MotionOrientationX, MotionOrientationY, MotionOrientationZ,
  RotationX, RotationY, RotationZ,
  CycleCount,
  CycleDelay,
};

// One item of the page's grid: as the group builders create it, the field it
// shows and how a range is shown (origin offsets in percent, motion
// orientations in degrees). Group headings have no field (`hasField` false);
// the row's editor says whether an item is a range, Yes/No or a number.
struct EffectGridItem {
  studio::document::BuiltItem item;
  bool hasField = false;
  EffectField field = EffectField::Delay;
  studio::document::RangeForm rangeForm = studio::document::RangeForm::Plain;
};

// The question asked before Finish keeps both cull flags.
inline constexpr char16_t kCullBothQuestion[] =
    u"Are you sure you wish to cull both front and back facing sides? Doing so is likely to result in "
    u"processing an object that is never seen.";

class EffectPage {
 public:
  // Fills the list and checks the current values (`values` is copied).
  explicit EffectPage(const EffectPageFields& values);

  const EffectPageFields& Values() const { return values_; }
  const scene_model::ValueListModel& List() const { return list_; }
  // Whether each group of the list allows one checked item only.
  bool GroupIsExclusive(int group) const;
  bool IsLocked(size_t item) const { return item < locked_.size() && locked_[item]; }
  // The grid's groups and items, in creation order.
  const std::vector<EffectGridItem>& Grid() const { return grid_; }
  // The grid window is disabled when it holds no item.
  bool GridEnabled() const;
  // The first checked item, the one scrolled into view; -1 without one.
  int FirstCheckedItem() const;

  // The user ticks or clears an item. A locked item refuses (false, nothing
  // changes). Ticking fills in the stage's default timings and, in a group of
  // one, clears the group's other ticks.
  bool SetChecked(size_t item, bool checked);

  // Reads and writes a grid value; the grid keeps the values in the stored
  // units (radians, fractions), the window converts for showing.
  scene_model::ValueRange GetRange(EffectField field) const;
  void SetRange(EffectField field, const scene_model::ValueRange& range);
  uint32_t GetNumber(EffectField field) const;  // flags, counts
  void SetNumber(EffectField field, uint32_t value);

  // Finish: writes the checked effects and the grid values back into the
  // values block. For the styles, keeping both cull flags needs `confirm` to
  // say yes; otherwise Finish is refused (false) and nothing is written.
  bool Finish(const std::function<bool(const std::u16string& question)>& confirm);

 private:
  void FillList();
  void CheckCurrentValues();
  void BuildGrid();
  void ApplyDefaultTimings();
  bool HasField(EffectField field) const;

  EffectPageFields values_;
  scene_model::ValueListModel list_;
  std::vector<uint8_t> exclusive_;  // per group
  std::vector<uint8_t> locked_;     // per item
  std::vector<EffectGridItem> grid_;
};

// The page's fields for a property code from what the document's effect
// editor filled in, and what Finish hands back to it. Only the fields of the
// code's kind travel; `received` is what the page was opened with.
EffectPageFields EffectFieldsFromValues(EffectPageKind kind, const studio::document::EffectPageValues& values);
void EffectValuesFromFields(const EffectPageFields& fields, const studio::document::EffectPageValues& received, studio::document::EffectPageValues& out);

}  // namespace studio::dialogs
