/*
 * Models one effect page of a given kind: a check list of effect values plus a property grid of
 * timing and range fields, both over a private copy of `EffectPageValues`. The constructor must
 * run `FillList`, then `CheckCurrentValues`, then `BuildGrid` in that order. The list is built
 * from the `kGroups` rows of the kind and ticked from the stored value words. The grid is built
 * from `kGridGroups`, with each slot bound to a field through `kSlotFields`. Edits go through
 * `SetChecked`, `SetRange` and `SetNumber`. `Finish` folds the ticked rows back into the kind's
 * value words.
 */
#include "studio/dialogs/effects/effect_page.h"

#include <algorithm>

#include "scene_model/cdx_data_base.h"
#include "scene_model/mesh_record.h"
#include "scene_model/mesh_shapes.h"
#include "studio/document/document_editors.h"

using namespace studio::document;

namespace studio::dialogs {

using namespace scene_model;

namespace {

using K = EffectPageKind;
namespace vn = value_names;

// Holds one row per page kind, found by `FindEffectPageText` through the kind's numeric value.
constexpr EffectPageText kTexts[] = {
    {K::MotionIntro, 2000, u"Motion Intro", 2001, u"Select how the object is to arrive in to the scene.", 200},
    {K::MotionMain, 2004, u"Motion Main", 2005,
     u"Select how the style of motion the object has between Intro and Outro.", 201},
    {K::MotionOutro, 2002, u"Motion Outro", 2003, u"Select how the object is to leave the scene.", 202},
    {K::MaterialIntro, 2010, u"Material Intro", 2011, u"Select how the object's material appears.", 210},
    {K::MaterialMain, 2014, u"Material Main", 2015,
     u"Select how the object's material behaves between its Intro and Outro.", 211},
    {K::MaterialOutro, 2012, u"Material Outro", 2013, u"Select how the object's material disappears.", 212},
    {K::OverlayIntro, 2016, u"Overlay Intro", 2017, u"Select how the text overlay arrives in to the scene.", 220},
    {K::OverlayOutro, 2018, u"Overlay Outro", 2019, u"Select how the text overlay leaves the scene.", 222},
    {K::ObjectStyles, 2050, u"Object Styles", 2051,
     u"Customize the object's style below to give it the desired appearance.", 230},
};

// One group of the effect list: which kinds show it, its rows and how many of
// them may be ticked. `groupValue` picks the value pair the group edits.
struct EffectGroupRow {
  // The page kind whose list shows this group.
  K kind;
  const char16_t* header;
  // The name table the group's rows are filled from.
  const ValueNameEntry* table;
  // `mask1` picks bits of the low 32-bit word of the value pair and `mask2` bits of the high word,
  // as `CheckCurrentValues` applies them.
  uint32_t mask1;
  uint32_t mask2;
  // False makes the group exclusive, so ticking one row unticks its siblings.
  bool several;
  // For motion kinds this picks the word pair: 0 motion, 1 rotation, 2 scale. It is also the group
  // value the list reads back in `Finish`.
  uint8_t groupValue;
  // Rows with this set are skipped when `values_.lightFlag` is set.
  bool notForLights;
  bool noDuplicateNames;
};

// X uses the low 16 bits of the first word, Y its high 16 bits, and Z the low 16 bits of the
// second word. For pair 0x0000000500030002: X is 2, Y is 0x00030000, Z is 5.
constexpr uint32_t kX1 = 0xFFFF, kY1 = 0xFFFF0000, kZ2 = 0xFFFF;

// The motion intro and outro share their groups; listed for each kind.
#define STAGE_GROUPS(k)                                                             \
  {k, u"X-axis Motion", vn::kMotion, kX1, 0, true, 0, false, false},                \
      {k, u"Y-axis Motion", vn::kMotion, kY1, 0, true, 0, false, false},            \
      {k, u"Z-axis Motion", vn::kMotion, 0, kZ2, true, 0, false, false},            \
      {k, u"X-axis Rotation", vn::kTwist, kX1, 0, true, 1, true, false},            \
      {k, u"Y-axis Rotation", vn::kTwist, kY1, 0, true, 1, true, false},            \
      {k, u"Z-axis Rotation", vn::kTwist, 0, kZ2, true, 1, true, false},            \
      {k, u"X-axis Scale", vn::kExpandShrink, kX1, 0, true, 2, true, false},        \
      {k, u"Y-axis Scale", vn::kExpandShrink, kY1, 0, true, 2, true, false},        \
      {k, u"Z-axis Scale", vn::kExpandShrink, 0, kZ2, true, 2, true, false}

// List groups appear in this order. `exclusive_` gets one entry per row that passes the filters,
// in the same order. The Special rows use the high 16 bits of the second word and allow a single
// tick.
const EffectGroupRow kGroups[] = {
    STAGE_GROUPS(K::MotionIntro),
    STAGE_GROUPS(K::MotionOutro),
    {K::MotionMain, u"X-axis Motion", vn::kOscillate, kX1, 0, true, 0, false, false},
    {K::MotionMain, u"Y-axis Motion", vn::kOscillate, kY1, 0, true, 0, false, false},
    {K::MotionMain, u"Z-axis Motion", vn::kOscillate, 0, kZ2, true, 0, false, false},
    {K::MotionMain, u"X-axis Rotation", vn::kOrbitRotate, kX1, 0, true, 1, true, false},
    {K::MotionMain, u"Y-axis Rotation", vn::kOrbitRotate, kY1, 0, true, 1, true, false},
    {K::MotionMain, u"Z-axis Rotation", vn::kOrbitRotate, 0, kZ2, true, 1, true, false},
    {K::MotionMain, u"Special Rotation", vn::kOrbitRotate, 0, 0xFFFF0000, false, 1, true, false},
    {K::MotionMain, u"X-axis Scale", vn::kBreathe, kX1, 0, true, 2, true, false},
    {K::MotionMain, u"Y-axis Scale", vn::kBreathe, kY1, 0, true, 2, true, false},
    {K::MotionMain, u"Z-axis Scale", vn::kBreathe, 0, kZ2, true, 2, true, false},
    {K::MotionMain, u"Special Scale", vn::kBreathe, 0, 0xFFFF0000, false, 2, true, false},
    {K::MaterialIntro, u"Color Effects", vn::kLighting, 0xFF, 0, false, 0, false, false},
    {K::MaterialIntro, u"Transparency Effects", vn::kLighting, 0xFF00, 0, false, 0, false, false},
    {K::MaterialOutro, u"Color Effects", vn::kLighting, 0xFF, 0, false, 0, false, false},
    {K::MaterialOutro, u"Transparency Effects", vn::kLighting, 0xFF00, 0, false, 0, false, false},
    {K::MaterialMain, u"Color Effects", vn::kColorEffect, 0xFF, 0, false, 0, false, false},
    {K::MaterialMain, u"Transparency Effects", vn::kColorEffect, 0xFF00, 0, false, 0, false, false},
    {K::MaterialMain, u"X-axis Effects", vn::kColorEffect, 0, 0xFF, false, 0, true, false},
    {K::MaterialMain, u"Y-axis Effects", vn::kColorEffect, 0, 0xFF00, false, 0, true, false},
    {K::OverlayIntro, u"Text Position", vn::kIntroScroll, 0xFFFFF, 0, false, 0, false, false},
    {K::OverlayOutro, u"Text Position", vn::kOutroScroll, 0xFFFFF, 0, false, 0, false, true},
    {K::ObjectStyles, u"Layer", vn::kObjectFlags, 0xF, 0, false, 0, false, false},
    {K::ObjectStyles, u"Culling", vn::kObjectFlags, 0xFFF0, 0, true, 0, false, false},
    {K::ObjectStyles, u"Draw Mode Alternative", vn::kObjectFlags, 0x3000000, 0, false, 0, false, false},
    {K::ObjectStyles, u"Normals", vn::kObjectFlags, 0x30000, 0, false, 0, false, false},
    {K::ObjectStyles, u"Quality Modifier", vn::kObjectFlags, 0x300000, 0, false, 0, false, false},
    {K::ObjectStyles, u"Other", vn::kObjectFlags, 0xF0000000, 0, true, 0, false, false},
};
#undef STAGE_GROUPS

// The grid of each kind: the builders' groups with their options.
struct GridGroupRow {
  K kind;
  PropertyGroupId group;
  // Only the motion outro's misc group asks for cycle rows.
  bool withCycle;
  // Only the motion main page's misc group asks for rotation rows.
  bool withRotation;
};

const GridGroupRow kGridGroups[] = {
    {K::MotionIntro, PropertyGroupId::MotionIntro, false, false},
    {K::MotionIntro, PropertyGroupId::MotionMisc, false, false},
    {K::MotionOutro, PropertyGroupId::MotionOutro, false, false},
    {K::MotionOutro, PropertyGroupId::MotionMisc, true, false},
    {K::MotionMain, PropertyGroupId::MotionMain, false, false},
    {K::MotionMain, PropertyGroupId::MotionMisc, false, true},
    {K::MaterialIntro, PropertyGroupId::MaterialIntro, false, false},
    {K::MaterialMain, PropertyGroupId::MaterialMain, false, false},
    {K::MaterialOutro, PropertyGroupId::MaterialOutro, false, false},
    {K::OverlayIntro, PropertyGroupId::OverlayIntro, false, false},
    {K::OverlayOutro, PropertyGroupId::OverlayOutro, false, false},
    {K::ObjectStyles, PropertyGroupId::Advanced, false, false},
};

// Which value each grid slot shows.
struct SlotField {
  int slot;
  EffectField field;
  // The origin fields are shown as Percent and the motion orientation fields as Angle; all others
  // stay Plain.
  RangeForm form = RangeForm::Plain;
};

// Grid slots not listed here stay unbound, with `hasField` false. `SubsetsTotal` is bound for
// display, but `SetNumber` ignores it.
constexpr SlotField kSlotFields[] = {
    {kSlotIntroDelay, EffectField::Delay},
    {kSlotIntroDuration, EffectField::Duration},
    {kSlotIntroSpeed, EffectField::Speed},
    {kSlotIntroOrientation, EffectField::WithOrientation},
    {kSlotIntroMainEffect, EffectField::WithMainEffect},
    {kSlotOutroDelay, EffectField::Delay},
    {kSlotOutroDuration, EffectField::Duration},
    {kSlotOutroSpeed, EffectField::Speed},
    {kSlotOutroOrientation, EffectField::WithOrientation},
    {kSlotOutroMainEffect, EffectField::WithMainEffect},
    {kSlotMainSpeed, EffectField::Speed},
    {kSlotMainRange, EffectField::MainRange},
    {kSlotMainOrientation, EffectField::WithOrientation},
    {kSlotMaterialIntroDuration, EffectField::Duration},
    {kSlotMaterialMainSpeed, EffectField::Speed},
    {kSlotMaterialOutroDelay, EffectField::Delay},
    {kSlotMaterialOutroDuration, EffectField::Duration},
    {kSlotOverlayIntroDelay, EffectField::Delay},
    {kSlotOverlayIntroDuration, EffectField::Duration},
    {kSlotOverlayOutroDelay, EffectField::Delay},
    {kSlotOverlayOutroDuration, EffectField::Duration},
    {kSlotSubsetsDraw, EffectField::SubsetsDraw},
    {kSlotSubsetsTotal, EffectField::SubsetsTotal},
    {kSlotOriginX, EffectField::OriginX, RangeForm::Percent},
    {kSlotOriginY, EffectField::OriginY, RangeForm::Percent},
    {kSlotOriginZ, EffectField::OriginZ, RangeForm::Percent},
    {kSlotMotionOrientationX, EffectField::MotionOrientationX, RangeForm::Angle},
    {kSlotMotionOrientationY, EffectField::MotionOrientationY, RangeForm::Angle},
    {kSlotMotionOrientationZ, EffectField::MotionOrientationZ, RangeForm::Angle},
    {kSlotRotationX, EffectField::RotationX},
    {kSlotRotationY, EffectField::RotationY},
    {kSlotRotationZ, EffectField::RotationZ},
    {kSlotCycleCount, EffectField::CycleCount},
    {kSlotCycleDelay, EffectField::CycleDelay},
};

// The name a table gives an exact value, or null.
const char16_t* NameOf(const ValueNameEntry* table, uint32_t word1) {
  // The table ends at the first row with a null name.
  for (const ValueNameEntry* row = table; row->name; ++row) {
    // Only rows whose second word is 0 can match, so names of high-word values are never returned.
    if (row->word1 == word1 && row->word2 == 0) return row->name;
  }
  return nullptr;
}

// Uses an exact float comparison: true only when both ends are exactly 0.
bool IsZero(const ValueRange& r) { return r.minimum == 0.0f && r.maximum == 0.0f; }

// The range a field names, const or not as the fields are; null for the
// fields that are flags or counts.
template <typename Fields>
auto RangeOf(Fields& values, EffectField field) -> decltype(&values.delay) {
  switch (field) {
    case EffectField::Delay: return &values.delay;
    case EffectField::Duration: return &values.duration;
    case EffectField::Speed: return &values.speed;
    case EffectField::MainRange: return &values.mainRange;
    case EffectField::OriginX: return &values.originOffset[0];
    case EffectField::OriginY: return &values.originOffset[1];
    case EffectField::OriginZ: return &values.originOffset[2];
    case EffectField::MotionOrientationX: return &values.motionOrientation[0];
    case EffectField::MotionOrientationY: return &values.motionOrientation[1];
    case EffectField::MotionOrientationZ: return &values.motionOrientation[2];
    case EffectField::RotationX: return &values.rotation[0];
    case EffectField::RotationY: return &values.rotation[1];
    case EffectField::RotationZ: return &values.rotation[2];
    case EffectField::CycleDelay: return &values.cycleDelay;
    // Flag and count fields, such as `WithOrientation` or `CycleCount`, have no range and give
    // null.
    default: return nullptr;
  }
}

}  // namespace

const EffectPageText* FindEffectPageText(uint32_t kind) {
  for (const EffectPageText& row : kTexts) {
    if (static_cast<uint32_t>(row.kind) == kind) return &row;
  }
  // An unknown kind number gives null.
  return nullptr;
}

// `locked_` is sized in `FillList`, so the gravity lock below must come after it or it would be
// wiped.
EffectPage::EffectPage(const EffectPageValues& values) : values_(values) {
  FillList();
  CheckCurrentValues();
  BuildGrid();
  // The gravity row only means something for 3D text: a built-in shape that is
  // not text cannot fill its area.
  if (values_.kind == K::ObjectStyles && values_.mesh &&
      values_.mesh->GetSourceKind() == SourceKind::GuidNumber && values_.mesh->SourceNumber() != kShapeText3D) {
    // `FindGravityListItem` gives -1 when the list has no gravity row, and then nothing is locked.
    const int gravity = FindGravityListItem(list_);
    // A nonzero lock makes `SetChecked` refuse any change to that row.
    if (gravity >= 0) locked_[static_cast<size_t>(gravity)] = 1;
  }
}

void EffectPage::FillList() {
  for (const EffectGroupRow& row : kGroups) {
    if (row.kind != values_.kind) continue;
    if (row.notForLights && values_.lightFlag) continue;
    FillValueList(row.table, list_, row.header, row.mask1, row.mask2, row.several, row.groupValue,
                  row.noDuplicateNames);
    // One entry per added group: 1 for single-choice groups, 0 for multi-choice.
    exclusive_.push_back(row.several ? 0 : 1);
  }
  // Every item starts unlocked, and one lock flag exists per list item.
  locked_.assign(list_.items.size(), 0);
}

void EffectPage::CheckCurrentValues() {
  // Returns the 64-bit value pair a group reads, with the low word in bits 0–31. `% 3` keeps
  // motion indexes within 0..2.
  const auto pairOf = [&](uint8_t groupValue) -> uint64_t {
    switch (values_.kind) {
      case K::MotionIntro:
      case K::MotionOutro: return values_.stagePairs[groupValue % 3];
      case K::MotionMain: return values_.mainPairs[groupValue % 3];
      case K::MaterialIntro:
      case K::MaterialOutro: return values_.materialStagePair;
      case K::MaterialMain: return values_.materialMainPair;
      case K::OverlayIntro:
      case K::OverlayOutro: return values_.scrollMode;
      case K::ObjectStyles: return values_.styleFlags;
    }
    return 0;
  };
  for (const EffectGroupRow& row : kGroups) {
    if (row.kind != values_.kind || (row.notForLights && values_.lightFlag)) continue;
    const uint64_t pair = pairOf(row.groupValue);
    // Z-axis rotation has `groupValue` 1, `mask1` 0 and `mask2` 0xFFFF. It therefore ticks rows
    // only from the low 16 bits of `stagePairs[1]`'s high word.
    CheckValueListItems(list_, static_cast<uint32_t>(pair) & row.mask1, static_cast<uint32_t>(pair >> 32) & row.mask2,
                        row.several, row.groupValue);
  }
  // The outro's scroll modes are listed once per name, so a stored mode may
  // not be a listed word: its name's row stands for it.
  if (values_.kind == K::OverlayOutro && FirstCheckedItem() < 0) {
    // 0xFFFFF keeps only the bits the Text Position group covers.
    const char16_t* name = NameOf(vn::kOutroScroll, values_.scrollMode & 0xFFFFF);
    for (ValueListItem& item : list_.items) {
      if (name && item.name == name) item.checked = true;
    }
  }
}

void EffectPage::BuildGrid() {
  // The drawn-subset count is clamped to the total; for example, 12 drawn of 8 becomes 8.
  if (values_.kind == K::ObjectStyles) values_.subsetsDrawn = std::min(values_.subsetsDrawn, values_.subsetTotal);
  std::vector<BuiltItem> built;
  for (const GridGroupRow& row : kGridGroups) {
    if (row.kind != values_.kind) continue;
    GroupOptions options;
    // Effect, styles and conditions rows are never built on this page. Cycle and rotation rows
    // follow the table.
    options.withEffect = false;
    options.withCycle = row.withCycle;
    options.withRotation = row.withRotation;
    options.withStyles = false;
    options.withConditions = false;
    if (row.group == PropertyGroupId::MaterialIntro || row.group == PropertyGroupId::MaterialMain ||
        row.group == PropertyGroupId::MaterialOutro) {
      // The three material groups get the prefix "Base" on their built rows.
      options.prefix = u"Base";
    }
    BuildGroup(row.group, options, built);
  }
  for (BuiltItem& item : built) {
    // Delay and Plain are placeholders that count only once a slot match sets `hasField`.
    EffectGridItem entry{std::move(item), false, EffectField::Delay, RangeForm::Plain};
    for (const SlotField& map : kSlotFields) {
      // Items with `kSlotNone` never bind, even if a table row had that slot.
      if (map.slot == entry.item.slot && entry.item.slot != kSlotNone) {
        entry.hasField = true;
        entry.field = map.field;
        entry.rangeForm = map.form;
      }
    }
    grid_.push_back(std::move(entry));
  }
}

bool EffectPage::GroupIsExclusive(int group) const {
  // A negative or out-of-range group counts as not exclusive.
  return group >= 0 && static_cast<size_t>(group) < exclusive_.size() && exclusive_[static_cast<size_t>(group)];
}

bool EffectPage::GridEnabled() const {
  // True when at least one grid item is bound to a field.
  return std::any_of(grid_.begin(), grid_.end(), [](const EffectGridItem& item) { return item.hasField; });
}

int EffectPage::FirstCheckedItem() const {
  for (size_t i = 0; i < list_.items.size(); ++i) {
    if (list_.items[i].checked) return static_cast<int>(i);
  }
  return -1;
}

bool EffectPage::HasField(EffectField field) const {
  return std::any_of(grid_.begin(), grid_.end(),
                     [&](const EffectGridItem& item) { return item.hasField && item.field == field; });
}

bool EffectPage::SetChecked(size_t item, bool checked) {
  // Returns false only for an out-of-range or locked row.
  if (item >= list_.items.size() || IsLocked(item)) return false;
  ValueListItem& row = list_.items[item];
  const bool wasChecked = row.checked;
  row.checked = checked;
  // Unticking, or ticking a row that is already ticked, changes only the flag. A fresh tick also
  // applies the default timings and clears the other ticks of an exclusive group.
  if (!checked || wasChecked) return true;
  ApplyDefaultTimings();
  if (GroupIsExclusive(row.group)) {
    for (size_t i = 0; i < list_.items.size(); ++i) {
      if (i != item && list_.items[i].group == row.group) list_.items[i].checked = false;
    }
  }
  return true;
}

// A stage that gets an effect should also last and move: a duration or speed
// of nothing becomes 1, and an outro that never starts (delay below 0) starts
// after 5 seconds.
void EffectPage::ApplyDefaultTimings() {
  const K kind = values_.kind;
  const bool stageWithDuration = kind == K::MotionIntro || kind == K::MotionOutro || kind == K::MaterialIntro ||
                                 kind == K::MaterialOutro || kind == K::OverlayIntro || kind == K::OverlayOutro;
  const bool outroDelay =
      kind == K::MotionOutro || kind == K::MaterialOutro || kind == K::OverlayIntro || kind == K::OverlayOutro;
  const bool mainSpeed = kind == K::MotionMain || kind == K::MaterialMain;
  if (stageWithDuration && HasField(EffectField::Duration) && IsZero(values_.duration)) {
    values_.duration = ValueRange::Of(1, 1);
  }
  // Only a fixed, negative delay is replaced: -1..-1 becomes 5..5, while a range such as -1..3 is
  // left as it is.
  if (outroDelay && HasField(EffectField::Delay) && values_.delay.minimum == values_.delay.maximum &&
      values_.delay.minimum < 0) {
    values_.delay = ValueRange::Of(5, 5);
  }
  if (mainSpeed && HasField(EffectField::Speed) && IsZero(values_.speed)) values_.speed = ValueRange::Of(1, 1);
}

ValueRange EffectPage::GetRange(EffectField field) const {
  const ValueRange* r = RangeOf(values_, field);
  // Fields without a range read as 0..0.
  return r ? *r : ValueRange::Of(0, 0);
}

void EffectPage::SetRange(EffectField field, const ValueRange& range) {
  // Writes to fields without a range are ignored.
  if (ValueRange* r = RangeOf(values_, field)) *r = range;
}

uint32_t EffectPage::GetNumber(EffectField field) const {
  switch (field) {
    case EffectField::WithOrientation: return values_.withOrientation;
    case EffectField::WithMainEffect: return values_.withMainEffect;
    case EffectField::SubsetsDraw: return values_.subsetsDrawn;
    case EffectField::SubsetsTotal: return values_.subsetTotal;
    case EffectField::CycleCount: return values_.cycleCount;
    default: return 0;
  }
}

void EffectPage::SetNumber(EffectField field, uint32_t value) {
  switch (field) {
    // The two "With" flags are stored as 0 or 1, so a value of 7 is kept as 1.
    case EffectField::WithOrientation: values_.withOrientation = value ? 1 : 0; break;
    case EffectField::WithMainEffect: values_.withMainEffect = value ? 1 : 0; break;
    case EffectField::SubsetsDraw: values_.subsetsDrawn = value; break;
    case EffectField::CycleCount: values_.cycleCount = value; break;
    default: break;  // the subset total is shown, never edited
  }
}

bool EffectPage::Finish(const std::function<bool(const std::u16string& question)>& confirm) {
  // Reads the ticked rows of one group value back as a 64-bit pair.
  const auto flags = [&](uint8_t groupValue) { return GetCheckedValueFlags(list_, groupValue); };
  switch (values_.kind) {
    case K::MotionIntro:
    case K::MotionOutro:
      // Motion kinds rebuild all three pairs, motion, rotation and scale, from the list.
      for (uint8_t g = 0; g < 3; ++g) values_.stagePairs[g] = flags(g);
      break;
    case K::MotionMain:
      for (uint8_t g = 0; g < 3; ++g) values_.mainPairs[g] = flags(g);
      break;
    case K::MaterialIntro:
    case K::MaterialOutro: values_.materialStagePair = flags(0); break;
    case K::MaterialMain: values_.materialMainPair = flags(0); break;
    // Only the low word is kept as the scroll mode.
    case K::OverlayIntro: values_.scrollMode = static_cast<uint32_t>(flags(0)); break;
    case K::OverlayOutro: {
      // A stored mode whose name is still the ticked one stays as it was.
      const uint32_t ticked = static_cast<uint32_t>(flags(0));
      const char16_t* storedName = NameOf(vn::kOutroScroll, values_.scrollMode & 0xFFFFF);
      const char16_t* tickedName = NameOf(vn::kOutroScroll, ticked);
      // If the stored mode and the ticked value share a name, the stored word is kept even when it
      // differs; otherwise the ticked value replaces it.
      if (!(storedName && tickedName && std::u16string_view(storedName) == tickedName)) values_.scrollMode = ticked;
      break;
    }
    case K::ObjectStyles: {
      const uint32_t styles = static_cast<uint32_t>(flags(0));
      // With both 0x30 bits ticked, the `confirm` callback is asked `kCullBothQuestion`. A missing
      // callback or a false answer returns false and leaves `styleFlags` as it was.
      if ((styles & 0x30) == 0x30 && !(confirm && confirm(kCullBothQuestion))) return false;
      values_.styleFlags = styles;
      break;
    }
  }
  return true;
}

}  // namespace studio::dialogs
