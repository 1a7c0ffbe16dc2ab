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
#include "studio/document/editor_values.h"
#include "studio/document/properties/object_values.h"
#include "studio/document/properties/property_groups.h"

namespace studio::dialogs {

// The page's stages and what it edits are the document's: it fills them from
// the object and writes them back.
using studio::document::EffectPageKind;
using studio::document::EffectPageValues;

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

// The value of EffectPageValues a grid item shows.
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
  explicit EffectPage(const EffectPageValues& values);

  const EffectPageValues& Values() const { return values_; }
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

  EffectPageValues values_;
  scene_model::ValueListModel list_;
  std::vector<uint8_t> exclusive_;  // per group
  std::vector<uint8_t> locked_;     // per item
  std::vector<EffectGridItem> grid_;
};

}  // namespace studio::dialogs
