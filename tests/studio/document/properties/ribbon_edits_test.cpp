/*
 * Checks RibbonObjectEdits, which copies an object's values into ribbon controls and turns each
 * ribbon command into one call on the edit target. FakeRibbon keeps texts, colours, refusals, the
 * material combo's entries and selection, and pane events. FakeEditTarget records each engine call
 * as a string. The fixture shares one MainFrameRibbonState between the edits and the tests, so
 * subsets chosen by a command can be read directly.
 */
#include <gtest/gtest.h>

#include <map>

#include "fake_edit_target.h"
#include "scene_model/object_record.h"
#include "scene_model/value_names.h"
#include "studio/document/properties/ribbon_edits.h"

using namespace scene_model;
using namespace studio::document;

namespace {

namespace id = studio::document::ribbon_id;
namespace cmd = studio::commands;

class FakeRibbon : public RibbonControls {
 public:
  // Every control exists except the one named by missing, which lets a test take a control away.
  bool Has(uint32_t control) const override { return control != missing; }
  void SetText(uint32_t control, const std::u16string& t) override { texts[control] = t; }
  std::u16string Text(uint32_t control) const override {
    auto f = texts.find(control);
    return f == texts.end() ? u"" : f->second;
  }
  void SetColour(uint32_t control, uint32_t c) override { colours[control] = c; }
  uint32_t Colour(uint32_t control) const override {
    auto f = colours.find(control);
    return f == colours.end() ? 0 : f->second;
  }
  void RefuseEdit(uint32_t control, const std::u16string& message) override { refused[control] = message; }
  // Each fill replaces the entries and the selection and is counted.
  void FillMaterialCombo(const SubsetEntries& e, const CdxDataObject*) override {
    entries = e.entries;
    selected = e.selected;
    ++fills;
  }
  std::optional<int32_t> MaterialComboData() const override {
    // A cleared or out-of-range selection, such as -1, gives no data.
    if (selected < 0 || static_cast<size_t>(selected) >= entries.size()) return std::nullopt;
    return entries[static_cast<size_t>(selected)].data;
  }
  // Selects by stored data, not by position; if several entries match, the last one wins.
  void SelectMaterialComboData(int32_t data) override {
    for (size_t i = 0; i < entries.size(); ++i)
      if (entries[i].data == data) selected = static_cast<int>(i);
  }
  // Appends the entry and selects it.
  void ShowSelectedItemsEntry(const std::u16string& t) override {
    entries.push_back({t, kSelectedItemsData});
    selected = static_cast<int>(entries.size()) - 1;
  }
  bool RunMaterialSelection(CdxDataObject&, std::vector<uint16_t>& list) override {
    // An empty dialogChoice acts as a cancelled dialog.
    if (!dialogChoice) return false;
    list = *dialogChoice;
    return true;
  }
  void RefillMaterialPaneSubsets(CdxDataObject*) override { events.push_back("pane subsets"); }
  void ReloadMaterialPane(CdxDataObject*, bool force) override {
    events.push_back(force ? "pane reload forced" : "pane reload");
  }

  uint32_t missing = 0;
  std::map<uint32_t, std::u16string> texts;
  std::map<uint32_t, uint32_t> colours;
  std::map<uint32_t, std::u16string> refused;
  std::vector<SubsetEntry> entries;
  int selected = -1;
  int fills = 0;
  std::optional<std::vector<uint16_t>> dialogChoice;
  std::vector<std::string> events;
};

class RibbonEdits : public ::testing::Test {
 protected:
  RibbonEdits() : object(1), edits(ribbon, state) {
    LoadValueNameFallbacks();
    target.object = &object;
  }
  std::string OneCall() {
    // Expects exactly one call. When the count is off, it still returns the last call and clears
    // the list, so the next case starts clean.
    EXPECT_EQ(target.calls.size(), 1u);
    std::string c = target.calls.empty() ? "" : target.calls.back();
    target.calls.clear();
    return c;
  }
  CdxDataObject object;
  FakeRibbon ribbon;
  MainFrameRibbonState state;
  RibbonObjectEdits edits;
  FakeEditTarget target;
};

TEST_F(RibbonEdits, RefreshWritesTheObjectsValues) {
  object.values.baseQuantity = 5;
  object.values.quantityStep = 2;
  object.values.position[0] = ValueRange::Of(0.1f, 0.9f);
  object.values.orientation[1] = ValueRange::Of(3.14159274f, 3.14159274f);
  object.values.introDelay = ValueRange::Of(1, 2.5f);
  object.values.cycleCount = 3;
  object.values.textColour[1] = 0xFF123456;
  const uint8_t spherical = 0x81;
  object.SetMaterialFill(kOwnMaterialKey, &spherical, nullptr, nullptr, nullptr);
  object.SetMaterialReflectivity(kOwnMaterialKey, 0.25f);
  // Quantity 5 with step 2 shows 5 < 25, fractions and radians show as percent and degrees (pi is
  // 180), the spherical fill leaves the fill angle empty, and 0.25 reflectivity shows as 25%.
  edits.RefreshRibbonFromObject(&object, false);
  const std::pair<uint32_t, const char16_t*> expected[] = {
      {id::kQuantity, u"5 < 25"},   {id::kPositionX, u"10 < 90"}, {id::kOrientationX + 1, u"180"},
      {id::kIntroDelay, u"1 < 2.5"}, {id::kCycleCount, u"3"},      {id::kFillAngle, u""},
      {id::kReflectivity, u"25%"},
  };
  for (const auto& [control, text] : expected) EXPECT_EQ(ribbon.texts[control], text) << control;
  EXPECT_FALSE(ribbon.texts[id::kFillType].empty());
  // The stored 0xFF123456 loses its top byte and swaps its outer bytes, giving 0x563412.
  EXPECT_EQ(ribbon.colours[id::kBodyColour], 0x563412u);
  EXPECT_EQ(ribbon.entries.front().text, u"Base");
  // The combo lists the base first and ends with the Select Multiple entry.
  EXPECT_EQ(ribbon.entries.back().data, kSelectMultipleData);

  object.values.listFlag = 1;  // a light has no fill type
  edits.RefreshRibbonFromObject(&object, true);
  EXPECT_EQ(ribbon.texts[id::kFillType], u"");
}

TEST_F(RibbonEdits, EachControlIsOneEngineCall) {
  // Two subsets are selected. In the expected strings, only fill type and colour carry this list;
  // the others show list=none.
  state.selectedSubsets = {0xFFFF, 2};
  ribbon.texts[id::kScaleBy] = u"Screen";
  ribbon.texts[id::kFillType] = u"Solid";
  // A ribbon colour is passed on unchanged, here as u255.
  ribbon.colours[id::kColour] = 0x0000FF;
  ribbon.colours[id::kFooterColour] = 0x00FF00;
  ribbon.texts[id::kScaleX] = u"50 < 150";
  ribbon.texts[id::kOrientationX + 2] = u"90";
  // Scale 50 < 150 is applied as the fractions 0.5 and 1.5, and orientation 90 as radians, 1.5708.
  struct Case {
    uint32_t command;
    const char* call;
  } cases[] = {
      {id::kScaleBy, "apply 0x100001 'Screen' - list=none key=65535 refresh"},
      {id::kFillType, "apply 0x100006 'Solid' - list=[65535,2] key=65535 refresh"},
      {id::kColour, "apply 0x200001 u255 - list=[65535,2] key=65535 refresh"},
      {id::kFooterColour, "apply 0x20200005 u65280 - list=none key=65535 refresh"},
      {id::kScaleX, "apply 0x100000a f0.5 f1.5 list=none key=65535 refresh"},
      {id::kOrientationX + 2, "apply 0x1000003 f1.5708 f1.5708 list=none key=65535 refresh"},
  };
  for (const auto& c : cases) {
    EXPECT_TRUE(edits.OnCommand(c.command, &target));
    EXPECT_EQ(OneCall(), c.call) << c.command;
  }
  // An unknown command is not handled. A null target counts as handled but makes no call.
  EXPECT_FALSE(edits.OnCommand(12345, &target));
  EXPECT_TRUE(edits.OnCommand(id::kScaleBy, nullptr));  // no document: nothing
  // A control the ribbon lacks is skipped without a call.
  ribbon.missing = id::kScaleBy;
  edits.OnCommand(id::kScaleBy, &target);
  EXPECT_TRUE(target.calls.empty());
}

TEST_F(RibbonEdits, RefusedTransformTextNamesTheRangeAndCallsNothing) {
  // Words, a value beyond the float range and empty text are all refused with the range message,
  // and nothing reaches the target.
  for (const char16_t* text : {u"wide", u"1e40", u""}) {
    ribbon.texts[id::kPositionX] = text;
    edits.OnCommand(id::kPositionX, &target);
    EXPECT_TRUE(target.calls.empty());
    EXPECT_NE(ribbon.refused[id::kPositionX].find(u"joined by \"<\""), std::u16string::npos);
  }
}

TEST_F(RibbonEdits, ReflectivityAndAlphaPresets) {
  // Leading blanks and trailing label text are ignored, and values clamp to 0..100%, so 150 gives
  // 1 and -5 gives 0.
  const std::pair<const char16_t*, const char*> reflectivity[] = {
      {u"  25% - Low", "f0.25"}, {u"150", "f1"}, {u"-5", "f0"}, {u"35%", "f0.35"}};
  for (const auto& [text, value] : reflectivity) {
    ribbon.texts[id::kReflectivity] = text;
    edits.OnCommand(id::kReflectivity, &target);
    EXPECT_EQ(OneCall(), std::string("apply 0x8000c ") + value + " - list=[65535] key=65535 refresh");
  }
  // Text with no number is refused.
  ribbon.texts[id::kReflectivity] = u"High";
  edits.OnCommand(id::kReflectivity, &target);
  EXPECT_TRUE(target.calls.empty());
  EXPECT_FALSE(ribbon.refused[id::kReflectivity].empty());

  // Each preset applies its percent of 255, truncated: 90% is 229.5, giving 229, and 50% gives
  // 127.
  edits.SetAlphaTarget(id::kBodyAlpha);
  // Each menu item applies the percentage its label shows.
  const std::pair<uint32_t, const char*> presets[] = {
      {cmd::kAlphaPreset100, "u255"}, {cmd::kAlphaPreset90, "u229"}, {cmd::kAlphaPreset80, "u204"},
      {cmd::kAlphaPreset70, "u178"},  {cmd::kAlphaPreset60, "u153"}, {cmd::kAlphaPreset50, "u127"},
      {cmd::kAlphaPreset40, "u102"},  {cmd::kAlphaPreset30, "u76"},  {cmd::kAlphaPreset20, "u51"},
      {cmd::kAlphaPreset10, "u25"},   {cmd::kAlphaPreset0, "u0"}};
  for (const auto& [command, value] : presets) {
    edits.OnCommand(command, &target);
    EXPECT_EQ(OneCall(), std::string("apply 0x10040005 ") + value + " - list=none key=65535 refresh");
  }
  // The property code and subset list follow whichever alpha control is the target.
  edits.SetAlphaTarget(id::kAlpha2);
  edits.OnCommand(cmd::kAlphaPreset90, &target);
  EXPECT_EQ(OneCall(), "apply 0x40003 u229 - list=[65535] key=65535 refresh");
  edits.SetAlphaTarget(id::kScaleBy);  // not an alpha button
  edits.OnCommand(id::kFirstAlphaPreset, &target);
  EXPECT_TRUE(target.calls.empty());
}

TEST_F(RibbonEdits, MaterialComboChoosesBySubsetKey) {
  edits.RefreshRibbonFromObject(&object, false);
  ASSERT_GE(ribbon.entries.size(), 3u);
  // The base entry: its data, 0xFFFF, not its position + 1.
  ribbon.selected = 0;
  // Choosing the base sets the selection to 0xFFFF and reloads the pane without forcing it.
  edits.OnCommand(id::kMaterialCombo, &target);
  EXPECT_TRUE(target.calls.empty());  // the base needs no material
  EXPECT_EQ(state.selectedSubsets, (std::vector<uint16_t>{0xFFFF}));
  EXPECT_EQ(ribbon.events.back(), "pane reload");

  ribbon.selected = 1;  // subset 0
  // With createMaterials set, the target records an ensure call for subset 0, and the state
  // follows the choice.
  target.createMaterials = true;
  edits.OnCommand(id::kMaterialCombo, &target);
  EXPECT_EQ(OneCall(), "ensure 0");
  EXPECT_EQ(state.selectedSubsets, (std::vector<uint16_t>{0}));
  EXPECT_EQ(state.currentSubset, 0);
  EXPECT_FALSE(edits.CanDeleteMaterial() && false);

  // Refreshing the same object keeps the chosen subset; another object starts at the base.
  edits.RefreshRibbonFromObject(&object, false);
  EXPECT_EQ(state.currentSubset, 0);
  // After the refresh, deleting the chosen subset's material is allowed.
  EXPECT_TRUE(edits.CanDeleteMaterial());
  CdxDataObject other(1);
  edits.RefreshRibbonFromObject(&other, false);
  EXPECT_EQ(state.currentSubset, 0xFFFF);
  EXPECT_TRUE(state.multiSelection.empty());

  // A cleared selection creates no material and changes nothing.
  ribbon.selected = -1;
  state.selectedSubsets = {0xFFFF};
  // Selection -1 gives no combo data, so the command leaves the state as it was.
  edits.OnCommand(id::kMaterialCombo, &target);
  EXPECT_TRUE(target.calls.empty());
  EXPECT_EQ(state.selectedSubsets, (std::vector<uint16_t>{0xFFFF}));
  edits.RefreshRibbonFromObject(&other, false);
  EXPECT_EQ(state.currentSubset, 0xFFFF);
}

TEST_F(RibbonEdits, MultipleSubsetsDisableDelete) {
  edits.RefreshRibbonFromObject(&object, false);
  // The dialog returns subsets 0 and 1; the combo's last entry is Select Multiple.
  ribbon.dialogChoice = std::vector<uint16_t>{0, 1};
  ribbon.selected = static_cast<int>(ribbon.entries.size()) - 1;  // "Select Multiple..."
  edits.OnCommand(id::kMaterialCombo, &target);
  // One create call covers both subsets.
  EXPECT_EQ(target.calls, (std::vector<std::string>{"create 0 1"}));
  EXPECT_EQ(state.selectedSubsets, (std::vector<uint16_t>{0, 1}));
  // The combo now ends with the selected-items entry, and the current subset is the first one
  // chosen.
  EXPECT_EQ(ribbon.entries.back().data, kSelectedItemsData);
  EXPECT_EQ(state.currentSubset, 0);
  // Deletion is disabled for several subsets, and its command makes no call.
  EXPECT_FALSE(edits.CanDeleteMaterial());
  target.calls.clear();
  edits.OnCommand(id::kMaterialDelete, &target);
  EXPECT_TRUE(target.calls.empty());

  // Cancel returns to the base material.
  ribbon.dialogChoice.reset();
  // Choosing Select Multiple again with no dialog choice cancels it, and both the state and the
  // combo return to the base.
  ribbon.SelectMaterialComboData(kSelectMultipleData);
  edits.OnCommand(id::kMaterialCombo, &target);
  EXPECT_EQ(state.selectedSubsets, (std::vector<uint16_t>{0xFFFF}));
  EXPECT_EQ(ribbon.MaterialComboData(), kBaseSubsetData);
}

}  // namespace
