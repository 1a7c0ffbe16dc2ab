/*
 * Checks the effect page model without any window. Each test builds an EffectPage from the
 * EffectPageValues of one kind, reads the groups, items and grid the page derives, drives it
 * through SetChecked, SetNumber and SetRange, and reads what Finish writes back into Values.
 * Finish takes an optional question callback, and passing nullptr gives no way to answer yes. The
 * last tests go through the document side: FillEffectPage reads a CdxDataObject into values, and
 * WriteBackEffectPage stores the edited values against the values first received.
 */
#include "studio/dialogs/effects/effect_page.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "scene_model/mesh_shapes.h"
#include "scene_model/object_record.h"
#include "studio/document/document_editors.h"

using namespace scene_model;
using namespace studio::dialogs;
using namespace studio::document;

namespace {

using K = EffectPageKind;

// Copies the page's group headers in list order, so whole lists can be compared with EXPECT_EQ.
std::vector<std::u16string> Groups(const EffectPage& page) { return page.List().groups; }

// Index of the first item with exactly this name, limited to one group when group is 0 or more; -1
// when no item matches.
int Find(const EffectPage& page, const std::u16string& name, int group = -1) {
  const auto& items = page.List().items;
  for (size_t i = 0; i < items.size(); ++i) {
    if (items[i].name == name && (group < 0 || items[i].group == group)) return static_cast<int>(i);
  }
  return -1;
}

// Position of the header in the group list; a missing header gives groups.size(), one past the
// last group.
int GroupIndex(const EffectPage& page, const std::u16string& header) {
  const auto& g = page.List().groups;
  return static_cast<int>(std::find(g.begin(), g.end(), header) - g.begin());
}

// at() is used so that a -1 from Find, turned into a huge size_t, throws and fails the test
// instead of reading out of range.
bool Checked(const EffectPage& page, int item) { return page.List().items.at(static_cast<size_t>(item)).checked; }

// True when any grid item, heading or field, carries this exact label.
bool HasGridLabel(const EffectPage& page, const std::u16string& label) {
  return std::any_of(page.Grid().begin(), page.Grid().end(),
                     [&](const EffectGridItem& i) { return i.item.label == label; });
}

}  // namespace

TEST(EffectPage, KindsHaveTheirTextsAndHelpIds) {
  // The text found for 0x100005 carries the title "Motion Outro"; a code with no page text, such
  // as 0x100006, gives nullptr.
  const EffectPageText* outro = FindEffectPageText(0x100005);
  ASSERT_NE(outro, nullptr);
  EXPECT_EQ(outro->titleId, 2002u);
  EXPECT_EQ(std::u16string(outro->title), u"Motion Outro");
  EXPECT_EQ(FindEffectPageText(0x100010)->helpId, 222u);
  EXPECT_EQ(FindEffectPageText(0x100006), nullptr);
}

// Lights neither turn nor scale, and have no surface to colour per axis.
TEST(EffectPage, GroupsByKindAndLightFlag) {
  struct Case {
    K kind;
    uint8_t light;
    std::vector<std::u16string> groups;
  };
  // Each row holds a page kind, a light flag and the exact group headers expected, in order.
  const std::vector<Case> cases = {
      {K::MotionMain, 1, {u"X-axis Motion", u"Y-axis Motion", u"Z-axis Motion"}},
      {K::MotionMain, 0,
       {u"X-axis Motion", u"Y-axis Motion", u"Z-axis Motion", u"X-axis Rotation", u"Y-axis Rotation",
        u"Z-axis Rotation", u"Special Rotation", u"X-axis Scale", u"Y-axis Scale", u"Z-axis Scale",
        u"Special Scale"}},
      {K::MaterialMain, 1, {u"Color Effects", u"Transparency Effects"}},
      {K::MaterialMain, 0, {u"Color Effects", u"Transparency Effects", u"X-axis Effects", u"Y-axis Effects"}},
      {K::MotionIntro, 1, {u"X-axis Motion", u"Y-axis Motion", u"Z-axis Motion"}},
      {K::ObjectStyles, 0,
       {u"Layer", u"Culling", u"Draw Mode Alternative", u"Normals", u"Quality Modifier", u"Other"}},
  };
  for (const Case& c : cases) {
    EffectPageValues v(c.kind);
    v.lightFlag = c.light;
    // int() prints the uint8_t flag as a number rather than a character in the failure message.
    EXPECT_EQ(Groups(EffectPage(v)), c.groups) << static_cast<uint32_t>(c.kind) << " light " << int(c.light);
  }
}

TEST(EffectPage, OutroTextPositionListsEachNameOnce) {
  // In the overlay outro several stored modes share a name, yet the list holds each name once, in
  // this order.
  EffectPage page{EffectPageValues(K::OverlayOutro)};
  std::vector<std::u16string> names;
  for (const ValueListItem& item : page.List().items) names.push_back(item.name);
  EXPECT_EQ(names, (std::vector<std::u16string>{u"Static - Center Vertically", u"Vertical Scroll Down",
                                                 u"Vertical Scroll Up"}));
}

// The stored outro modes 0x10001 and 0x10002 share a name with the listed
// 0x10000: the row stands for them, and Finish without a change keeps them.
TEST(EffectPage, OutroScrollModeOfAnUnlistedWordIsKept) {
  EffectPageValues v(K::OverlayOutro);
  v.scrollMode = 0x20001;
  EffectPage page(v);
  const int up = Find(page, u"Vertical Scroll Up");
  ASSERT_GE(up, 0);
  EXPECT_TRUE(Checked(page, up));
  // Finish with no tick changed keeps the stored 0x20001 instead of the listed row's own mode.
  ASSERT_TRUE(page.Finish(nullptr));
  EXPECT_EQ(page.Values().scrollMode, 0x20001u);

  EffectPage changed(v);
  // Ticking another row replaces the stored mode: Down is written as 0x10000.
  changed.SetChecked(static_cast<size_t>(Find(changed, u"Vertical Scroll Down")), true);
  ASSERT_TRUE(changed.Finish(nullptr));
  EXPECT_EQ(changed.Values().scrollMode, 0x10000u);
}

TEST(EffectPage, CurrentValuesAreCheckedAndWrittenBack) {
  EffectPageValues v(K::ObjectStyles);
  v.styleFlags = 0x10000000 | 0x20000000 | 0x8 | 0x20 | 0x200000;  // Hidden, grouped, main layer, cull back, high
  EffectPage page(v);
  const int other = GroupIndex(page, u"Other");
  EXPECT_TRUE(Checked(page, Find(page, u"Hidden", other)));
  EXPECT_TRUE(Checked(page, Find(page, u"Random Position Grouped by Cycle", other)));
  EXPECT_FALSE(Checked(page, Find(page, u"3D Text Fills Area", other)));
  EXPECT_TRUE(Checked(page, Find(page, u"Main Layer")));
  EXPECT_FALSE(Checked(page, Find(page, u"Foreground Layer")));  // 0xE shares bits with 0x8, but the group is exact
  EXPECT_TRUE(Checked(page, Find(page, u"High Quality")));
  EXPECT_FALSE(Checked(page, Find(page, u"Maximum Quality")));
  ASSERT_TRUE(page.Finish(nullptr));
  // Finish with nothing changed writes the starting flags back bit for bit, so reading and writing
  // agree.
  EXPECT_EQ(page.Values().styleFlags, v.styleFlags);
}

TEST(EffectPage, MotionStagePairsRoundTrip) {
  EffectPageValues v(K::MotionIntro);
  const uint64_t motion = 0x0000'0001'0002'0001ull;  // one bit per axis group
  v.stagePairs = {motion, 0, 0};
  EffectPage page(v);
  // The three set bits of the first pair tick three items.
  EXPECT_EQ(std::count_if(page.List().items.begin(), page.List().items.end(),
                          [](const ValueListItem& i) { return i.checked; }),
            3);
  ASSERT_TRUE(page.Finish(nullptr));
  EXPECT_EQ(page.Values().stagePairs[0], motion);
  EXPECT_EQ(page.Values().stagePairs[1], 0u);
}

TEST(EffectPage, ExclusiveGroupsKeepOneTick) {
  EffectPage styles{EffectPageValues(K::ObjectStyles)};
  const int background = Find(styles, u"Background Layer"), main = Find(styles, u"Main Layer");
  const int back = Find(styles, u"Cull Back Faces (typical)"), front = Find(styles, u"Cull Front Faces");
  const int hidden = Find(styles, u"Hidden");
  // SetChecked returns true when it accepts the tick; in an exclusive group a new tick clears the
  // old one.
  ASSERT_TRUE(styles.SetChecked(static_cast<size_t>(background), true));
  ASSERT_TRUE(styles.SetChecked(static_cast<size_t>(hidden), true));
  ASSERT_TRUE(styles.SetChecked(static_cast<size_t>(main), true));
  EXPECT_FALSE(Checked(styles, background));  // one of Layer
  EXPECT_TRUE(Checked(styles, main));
  EXPECT_TRUE(Checked(styles, hidden));       // another group is not touched
  ASSERT_TRUE(styles.SetChecked(static_cast<size_t>(back), true));
  ASSERT_TRUE(styles.SetChecked(static_cast<size_t>(front), true));
  EXPECT_TRUE(Checked(styles, back));  // Culling allows several
  EXPECT_TRUE(Checked(styles, front));
  // GroupIsExclusive takes a group index, which GroupIndex finds from the header.
  EXPECT_TRUE(styles.GroupIsExclusive(GroupIndex(styles, u"Layer")));
  EXPECT_FALSE(styles.GroupIsExclusive(GroupIndex(styles, u"Culling")));
}

// Ticking an effect gives a stage that would not run its default timings.
TEST(EffectPage, DefaultTimingsOnTick) {
  struct Case {
    K kind;
    ValueRange delay, duration, speed;
    ValueRange wantDelay, wantDuration, wantSpeed;
  };
  // Shorthand for ValueRange::Of, which takes the minimum and the maximum.
  const auto R = ValueRange::Of;
  // The columns are the kind, the delay, duration and speed before the tick, then the three
  // expected after it. Traced: a motion outro with delay -1 to -1 and duration 0 gets delay 5 and
  // duration 1; a delay range of -2 to -1 is kept; the intro keeps its -1 delay but still gets
  // duration 1; the main kinds only raise speed from 0 to 1.
  const std::vector<Case> cases = {
      {K::MotionOutro, R(-1, -1), R(0, 0), R(0, 0), R(5, 5), R(1, 1), R(0, 0)},
      {K::MotionOutro, R(-2, -1), R(0, 0.5f), R(0, 0), R(-2, -1), R(0, 0.5f), R(0, 0)},  // a range stays
      {K::MotionOutro, R(2, 2), R(3, 3), R(0, 0), R(2, 2), R(3, 3), R(0, 0)},
      {K::MotionIntro, R(-1, -1), R(0, 0), R(0, 0), R(-1, -1), R(1, 1), R(0, 0)},  // no intro delay rule
      {K::MotionMain, R(0, 0), R(0, 0), R(0, 0), R(0, 0), R(0, 0), R(1, 1)},
      {K::MaterialMain, R(0, 0), R(0, 0), R(0, 0), R(0, 0), R(0, 0), R(1, 1)},
      {K::MaterialIntro, R(-1, -1), R(0, 0), R(0, 0), R(-1, -1), R(1, 1), R(0, 0)},
      {K::MaterialOutro, R(-1, -1), R(0, 0), R(0, 0), R(5, 5), R(1, 1), R(0, 0)},
      {K::OverlayIntro, R(-1, -1), R(0, 0), R(0, 0), R(5, 5), R(1, 1), R(0, 0)},
      {K::OverlayOutro, R(-3, -3), R(0, 0), R(0, 0), R(5, 5), R(1, 1), R(0, 0)},
  };
  for (const Case& c : cases) {
    EffectPageValues v(c.kind);
    v.delay = c.delay;
    v.duration = c.duration;
    v.speed = c.speed;
    EffectPage page(v);
    ASSERT_FALSE(page.List().items.empty());
    // The rule is checked by ticking the last item of each page.
    ASSERT_TRUE(page.SetChecked(page.List().items.size() - 1, true));
    const std::string label = std::to_string(static_cast<uint32_t>(c.kind));
    // Differs returning false means the stored range matches the wanted one.
    EXPECT_FALSE(page.Values().delay.Differs(c.wantDelay)) << label;
    EXPECT_FALSE(page.Values().duration.Differs(c.wantDuration)) << label;
    EXPECT_FALSE(page.Values().speed.Differs(c.wantSpeed)) << label;
  }
  // Clearing a tick fills in nothing.
  EffectPageValues v(K::MotionOutro);
  v.delay = R(-1, -1);
  // A nonzero first stage pair gives the page a ticked item to clear.
  v.stagePairs[0] = 1;
  EffectPage page(v);
  const int ticked = page.FirstCheckedItem();
  ASSERT_GE(ticked, 0);
  page.SetChecked(static_cast<size_t>(ticked), false);
  EXPECT_FALSE(page.Values().delay.Differs(R(-1, -1)));
}

TEST(EffectPage, GravityRowLockedOnlyForBuiltInShapes) {
  struct Case {
    const char* what;
    CdxDataObject object;
    bool locked;
  };
  const std::u16string text = u"Hi";
  CdxDataObject imported;
  imported.mesh.SetSourceFile(u"/tmp/none.obj");
  // The cube is made from a shape value, the text object from a string, and the imported object
  // has only a source file.
  Case cases[] = {{"cube", CdxDataObject(0x10000000u), true},
                  {"3D text", CdxDataObject(&text), false},
                  {"imported", imported, false}};
  for (Case& c : cases) {
    EffectPageValues v(K::ObjectStyles);
    // v.mesh points into the case's object, which outlives the page built in this iteration.
    v.mesh = &c.object.mesh;
    EffectPage page(v);
    const int gravity = Find(page, u"3D Text Fills Area");
    ASSERT_GE(gravity, 0);
    // A locked row also refuses SetChecked, which then returns false and leaves the row unticked.
    EXPECT_EQ(page.IsLocked(static_cast<size_t>(gravity)), c.locked) << c.what;
    EXPECT_EQ(page.SetChecked(static_cast<size_t>(gravity), true), !c.locked) << c.what;
    EXPECT_EQ(Checked(page, gravity), !c.locked) << c.what;
  }
}

TEST(EffectPage, CullingBothNeedsAYes) {
  EffectPageValues v(K::ObjectStyles);
  // Starting from 0x8 alone keeps the written flags easy to read: the front tick adds 0x10 and the
  // back tick 0x20.
  v.styleFlags = 0x8;
  EffectPage page(v);
  page.SetChecked(static_cast<size_t>(Find(page, u"Cull Back Faces (typical)")), true);
  page.SetChecked(static_cast<size_t>(Find(page, u"Cull Front Faces")), true);

  std::u16string asked;
  // The callback receives the question text, and its false answer stops Finish.
  EXPECT_FALSE(page.Finish([&](const std::u16string& q) {
    asked = q;
    return false;
  }));
  EXPECT_EQ(asked, kCullBothQuestion);
  EXPECT_EQ(page.Values().styleFlags, 0x8u);  // nothing written, the page stays
  EXPECT_TRUE(Checked(page, Find(page, u"Cull Front Faces")));
  // Without a callback there is no yes, so Finish refuses again.
  EXPECT_FALSE(page.Finish(nullptr));

  EXPECT_TRUE(page.Finish([](const std::u16string&) { return true; }));
  // 0x38 is the starting 0x8 plus 0x10 for front faces and 0x20 for back faces.
  EXPECT_EQ(page.Values().styleFlags, 0x38u);

  // One cull flag asks nothing.
  EffectPage one(v);
  one.SetChecked(static_cast<size_t>(Find(one, u"Cull Front Faces")), true);
  bool wasAsked = false;
  // The assignment makes the callback return true; wasAsked stays false only if the callback is
  // never called.
  EXPECT_TRUE(one.Finish([&](const std::u16string&) { return wasAsked = true; }));
  EXPECT_FALSE(wasAsked);
  EXPECT_EQ(one.Values().styleFlags, 0x18u);
}

TEST(EffectPage, GridItemsByKind) {
  struct Case {
    K kind;
    std::vector<std::u16string> has;
    std::vector<std::u16string> hasNot;
  };
  // Each row holds the kind, the grid labels it must show and the labels it must not show.
  const std::vector<Case> cases = {
      {K::MotionIntro, {u"Intro Delay", u"Intro Duration", u"Intro Speed", u"Intro + Main Effect"},
       {u"Rotation X", u"Intro Effect", u"Motion Cycle Count"}},
      {K::MotionMain, {u"Main Speed", u"Main Range", u"Rotation X"}, {u"Motion Cycle Count"}},
      {K::MotionOutro, {u"Outro Delay", u"Motion Cycle Count", u"Motion Cycle Delay"}, {u"Rotation X"}},
      {K::MaterialMain, {u"Base Main Speed"}, {}},
      {K::ObjectStyles, {u"Subsets Draw", u"Subsets Total", u"Origin Offset X"}, {u"Object Styles"}},
  };
  for (const Case& c : cases) {
    EffectPage page{EffectPageValues(c.kind)};
    for (const auto& label : c.has) EXPECT_TRUE(HasGridLabel(page, label)) << std::string(label.begin(), label.end());
    for (const auto& label : c.hasNot) EXPECT_FALSE(HasGridLabel(page, label)) << std::string(label.begin(), label.end());
    EXPECT_TRUE(page.GridEnabled());
  }
}

TEST(EffectPage, GridShowsOriginsInPercentAndOrientationsInDegrees) {
  // Returns the range form of the first grid item bound to the field; on a miss it records a
  // failure and returns Single.
  const auto formOf = [](const EffectPage& page, EffectField field) {
    for (const EffectGridItem& i : page.Grid()) {
      if (i.hasField && i.field == field) return i.rangeForm;
    }
    ADD_FAILURE() << "no item";
    return RangeForm::Single;
  };
  EffectPage styles{EffectPageValues(K::ObjectStyles)};
  EXPECT_EQ(formOf(styles, EffectField::OriginZ), RangeForm::Percent);
  EffectPage main{EffectPageValues(K::MotionMain)};
  EXPECT_EQ(formOf(main, EffectField::MotionOrientationX), RangeForm::Angle);
  EXPECT_EQ(formOf(main, EffectField::RotationX), RangeForm::Plain);
  EXPECT_EQ(formOf(main, EffectField::Speed), RangeForm::Plain);
  // Every item but the headings shows a field of the page.
  for (const EffectGridItem& i : main.Grid()) EXPECT_EQ(i.hasField, i.item.slot != kSlotNone);
}

TEST(EffectPage, SubsetsDrawShowsAtMostTheTotal) {
  EffectPageValues v(K::ObjectStyles);
  v.subsetsDrawn = 0xFFFF;
  v.subsetTotal = 6;
  EffectPage page(v);
  // 0xFFFF is stored with a total of 6, and the page shows 6, so the shown count is capped at the
  // total.
  EXPECT_EQ(page.GetNumber(EffectField::SubsetsDraw), 6u);
  page.SetNumber(EffectField::SubsetsDraw, 2);
  page.SetNumber(EffectField::SubsetsTotal, 9);  // shown only
  page.SetRange(EffectField::OriginY, ValueRange::Of(0.25f, 0.5f));
  ASSERT_TRUE(page.Finish(nullptr));
  EXPECT_EQ(page.Values().subsetsDrawn, 2u);
  // The total typed as 9 is not written, and the stored 6 stays.
  EXPECT_EQ(page.Values().subsetTotal, 6u);
  // OriginY maps to originOffset[1], the second of the origin ranges.
  EXPECT_FALSE(page.Values().originOffset[1].Differs(ValueRange::Of(0.25f, 0.5f)));
}

// ---- between the document's effect editor and the page -----------------------------

TEST(EffectPageExchange, DocumentValuesReachThePageAndComeBack) {
  CdxDataObject light;
  // listFlag 1 on the object is read as the page's light flag.
  light.values.listFlag = 1;
  // 0x100004 is read as the main motion page, and mesh points at the object's own mesh.
  const EffectPageValues received = FillEffectPage(light, 0x100004, kOwnMaterialKey);
  EXPECT_EQ(received.kind, K::MotionMain);
  EXPECT_EQ(received.lightFlag, 1);
  EXPECT_EQ(received.mesh, &light.mesh);

  // Main motion: the three pairs and the range come from the object's main motion.
  EffectPageValues filled = received;
  filled.mainPairs = {0x1, 0x2, 0x4};
  filled.mainRange = ValueRange::Of(2, 3);
  EffectPage page(filled);
  // A light lists only the motion groups.
  EXPECT_EQ(Groups(page), (std::vector<std::u16string>{u"X-axis Motion", u"Y-axis Motion", u"Z-axis Motion"}));
  ASSERT_TRUE(page.Finish(nullptr));
  bool redraw = false, tree = false;
  // WriteBackEffectPage receives both the values first read and the edited ones; redraw and tree
  // are out flags passed by reference.
  WriteBackEffectPage(light, 0x100004, received, page.Values(), nullptr, kOwnMaterialKey, redraw, tree);
  // Reading the object again shows what was stored.
  const EffectPageValues back = FillEffectPage(light, 0x100004, kOwnMaterialKey);
  EXPECT_EQ(back.mainPairs[0], 0x1u);
  EXPECT_EQ(back.mainRange.minimum, 2.0f);
  EXPECT_EQ(back.mainRange.maximum, 3.0f);

  // Material effects: the two flag words are one pair on the page, the first low.
  CdxDataObject object;
  const EffectFlagWords words{0x12, 0x3400};
  // The two words 0x12 and 0x3400 are stored as the object's own material outro effect.
  object.SetMaterialOutroEffect(kOwnMaterialKey, &words, nullptr, nullptr);
  const EffectPageValues material = FillEffectPage(object, 0x10000d, kOwnMaterialKey);
  // The first word fills the low 32 bits and the second the high ones: 0x3400 shifted left by 32,
  // or-ed with 0x12.
  EXPECT_EQ(material.materialStagePair, 0x0000340000000012ull);
  EffectPageValues edited = material;
  edited.materialStagePair = 0x0000000700000001ull;
  WriteBackEffectPage(object, 0x10000d, material, edited, nullptr, kOwnMaterialKey, redraw, tree);
  EffectFlagWords stored{};
  object.GetMaterialOutroEffect(kOwnMaterialKey, &stored, nullptr, nullptr);
  // Writing back splits the pair the same way: 0x0000000700000001 gives a first word of 0x1 and a
  // second of 0x7.
  EXPECT_EQ(stored, (EffectFlagWords{0x1, 0x7}));
}

TEST(EffectPageExchange, SubsetsDrawnLeftAsShownStaysAsStored) {
  struct Case {
    uint16_t stored;
    uint16_t total;
    uint32_t onPage;
    uint16_t written;
  };
  const Case cases[] = {
      {0xFFFF, 3, 3, 0xFFFF},      // "all" shown as the total and left: still all
      {0xFFFF, 3, 2, 2},           // changed: the typed count
      {2, 3, 2, 2},                // an explicit count stays
      {2, 3, 3, 0xFFFF},           // raised to the total: all of them
      {0xFFFF, 3, 70000, 0xFFFF},  // beyond the stored width: all
  };
  const std::u16string words = u"Text";  // 3D text: front, back and sides
  for (const Case& c : cases) {
    CdxDataObject object(&words);
    object.values.subsetsDrawn = c.stored;
    // The page values are read fresh for each case, from an object holding that case's stored
    // count.
    const EffectPageValues received = FillEffectPage(object, 0x100013, kOwnMaterialKey);
    ASSERT_EQ(received.subsetTotal, c.total);
    EffectPage page(received);
    // onPage is what the user leaves in the box. Finish then hands the page values, with the
    // received ones, to WriteBackEffectPage, which decides whether 0xFFFF is kept.
    page.SetNumber(EffectField::SubsetsDraw, c.onPage);
    ASSERT_TRUE(page.Finish(nullptr));
    bool redraw = false, tree = false;
    WriteBackEffectPage(object, 0x100013, received, page.Values(), nullptr, kOwnMaterialKey, redraw, tree);
    EXPECT_EQ(object.values.subsetsDrawn, c.written) << c.stored << " " << c.onPage;
  }
}
