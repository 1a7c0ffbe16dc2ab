// Template variables on a small fixture document: which places are visited in
// which order (the first place of a key gives its value), how lines are rebuilt
// in marker form, and that a value which would break its marker is refused.
#include <gtest/gtest.h>

#include "scene_model/data_file.h"
#include "scene_model/mesh_shapes.h"
#include "studio/document/template_variables.h"
#include "studio/document/undo_snapshots.h"

using namespace scene_model;
using namespace studio::document;

namespace {

// Builds a text-variable marker: the prefix, then "?$", the name, "=", the value and ">".
// Gathering keys it by "?$" plus the name, so Var(u"City", u"Oslo") shows up in the map as
// "?$City" with the value "Oslo".
std::u16string Var(const std::u16string& name, const std::u16string& value) {
  return std::u16string(kFieldMarkerPrefix) + u"?$" + name + u"=" + value + u">";
}

// Builds a countdown marker with "COUNTDOWN=" before the "?@" key, then the target time and a
// format. The map's value is the target only, and applying a new value keeps the format, as the
// footer check in the apply test shows.
std::u16string Countdown(const std::u16string& name, const std::u16string& target, const std::u16string& format) {
  return std::u16string(kFieldMarkerPrefix) + u"COUNTDOWN=?@" + name + u"=" + target + u"=" + format + u">";
}

// The raw pointer is taken before the unique_ptr moves into the scene, because after the move only
// the scene owns the object. A failed add is reported by EXPECT_EQ, and the reference is still
// returned.
CdxDataObject& AddObject(CdxDataScene& scene, uint32_t shape = 1) {
  auto object = std::make_unique<CdxDataObject>(shape);
  CdxDataObject* raw = object.get();
  EXPECT_EQ(scene.AddObject(std::move(object), true), S_OK);
  return *raw;
}

void SetOwnLines(CdxDataObject& object, const std::u16string& title, const std::u16string& body,
                 const std::u16string& footer) {
  CdxDataText text;
  text.SetLines(&title, &body, &footer);
  object.SetOwnText(&text);
}

// Scene: a 3D text with variables (flag set), a 3D text whose flag is off, two
// objects with own texts, a condition variable and picture variables on two
// subsets; then a story album and a picture album.
struct TemplateFixture {
  // Gathering must visit places in the order they are added here, and the first-place-wins
  // expectations in the tests below depend on that order.
  TemplateFixture() {
    auto scenePtr = std::make_unique<CdxDataScene>();
    // The pointer is kept before ownership moves into the document.
    scene = scenePtr.get();
    EXPECT_EQ(document.AddFirstScene(std::move(scenePtr)), S_OK);

    const std::u16string meshLine = u"Hi " + Var(u"Name", u"from-3d");
    // A lambda builds the object so the raw pointer can be kept while the scene takes ownership;
    // the add result is not checked on this path.
    CdxDataObject& text3d = *[&] {
      auto o = std::make_unique<CdxDataObject>(&meshLine);
      o->mesh.hasTemplateVariables = 1;
      CdxDataObject* raw = o.get();
      scene->AddObject(std::move(o), true);
      return raw;
    }();
    mesh3d = &text3d;
    // With hasTemplateVariables cleared, this object's "?$Hidden" marker must never appear among
    // the gathered keys.
    const std::u16string hiddenLine = Var(u"Hidden", u"x");
    auto flagOff = std::make_unique<CdxDataObject>(&hiddenLine);
    flagOff->mesh.hasTemplateVariables = 0;
    scene->AddObject(std::move(flagOff), true);

    CdxDataObject& first = AddObject(*scene);
    // The title's Name loses to the 3D text's "from-3d", the body is the only place for "?$City",
    // and the footer gives the "?@Party" countdown.
    SetOwnLines(first, Var(u"Name", u"from-title"), Var(u"City", u"Oslo") + u" and more",
                Countdown(u"Party", u"2030/01/01 00:00:00", u"%D days"));
    // An appear variable with a condition text yields the countdown key "?@Start", whose value is
    // this condition text. The disappear condition holds no variable and must come through an
    // apply unchanged.
    first.appearVariable = u"Start";
    first.appearCondition = u"2029/05/01";
    first.disappearCondition = u"no variable here";
    objectA = &first;

    // The object is created with shape 0x102; the material keys 0 and 1 used below are its two
    // subsets.
    CdxDataObject& second = AddObject(*scene, 0x102);
    SetOwnLines(second, Var(u"Name", u"ignored"), u"plain", u"");
    // Both subsets name the same picture variable "Pic", so only one of the two paths can give the
    // value. The gather test expects "/pictures/b.png" from key 1, with the source kind 2 passed
    // here.
    second.MaterialForEdit(0).Picture().SetTemplateVariable(1, u"Pic");
    const std::u16string a = u"/pictures/a.png", b = u"/pictures/b.png";
    second.SetMaterialPicture(0, &a, 2);
    second.MaterialForEdit(1).Picture().SetTemplateVariable(1, u"Pic");
    second.SetMaterialPicture(1, &b, 2);
    objectB = &second;

    CdxDataTextAlbum* stories = nullptr;
    uint8_t id = 0;
    // The album id is only an out value; the picture album below reuses it without reading it.
    EXPECT_EQ(document.AddTextAlbum(&stories, &id), S_OK);
    CdxDataText story;
    const std::u16string body = u"Dear " + Var(u"Name", u"from-album");
    story.SetLines(nullptr, &body, nullptr);
    stories->AddText(story);
    storyAlbum = stories;

    CdxDataTextureAlbum* pictures = nullptr;
    EXPECT_EQ(document.AddTextureAlbum(&pictures, &id), S_OK);
    pictures->AddPictureFolder(u"/pictures/holiday");
    // PictureList hands out const entries, so const_cast is needed to mark the folder entry with
    // the "Folder" variable.
    const_cast<CdxDataTexture&>(*pictures->PictureList().front()).SetTemplateVariable(1, u"Folder");
    pictureAlbum = pictures;
  }

  CdxDataFile document;
  CdxDataScene* scene = nullptr;
  CdxDataObject* mesh3d = nullptr;
  CdxDataObject* objectA = nullptr;
  CdxDataObject* objectB = nullptr;
  CdxDataTextAlbum* storyAlbum = nullptr;
  CdxDataTextureAlbum* pictureAlbum = nullptr;
};

TEST(TemplateVariables, GatheringVisitsPlacesInOrderAndTheFirstPlaceGivesTheValue) {
  TemplateFixture f;
  const TemplateVariableMap map = GatherTemplateVariables(f.document);

  std::vector<std::u16string> keys;
  // The map iterates in ordinal key order: '?' (0x3F) sorts before 'F' and 'P', and among the '?'
  // keys '$' (0x24) comes before '@' (0x40).
  for (const auto& [key, item] : map) keys.push_back(key);
  // Ordinal key order; the 3D text whose flag is off is not visited.
  EXPECT_EQ(keys, (std::vector<std::u16string>{u"?$City", u"?$Name", u"?@Party", u"?@Start", u"Folder", u"Pic"}));

  struct Expect {
    const char16_t* key;
    const char16_t* value;
    TemplateItemType type;
  };
  const Expect table[] = {
      {u"?$Name", u"from-3d", TemplateItemType::Text},       // 3D text comes before own text and albums
      {u"?$City", u"Oslo", TemplateItemType::Text},
      {u"?@Party", u"2030/01/01 00:00:00", TemplateItemType::Countdown},
      {u"?@Start", u"2029/05/01", TemplateItemType::Countdown},  // the condition's text
      {u"Pic", u"/pictures/b.png", TemplateItemType::Picture},    // subsets from the last to the first
      {u"Folder", u"/pictures/holiday", TemplateItemType::Folder},
  };
  for (const Expect& e : table) {
    // Each char16_t is narrowed to char for the trace label; the keys are ASCII, so nothing is
    // lost.
    SCOPED_TRACE(std::string(e.key, e.key + std::char_traits<char16_t>::length(e.key)));
    // ASSERT_TRUE leaves the whole test when a key is missing, so map.at below never throws.
    ASSERT_TRUE(map.count(e.key));
    EXPECT_EQ(map.at(e.key).value, e.value);
    EXPECT_EQ(TemplateItemTypeOf(map.at(e.key)), e.type);
  }
  EXPECT_EQ(map.at(u"Pic").pictureSourceKind, 2);
}

TEST(TemplateVariables, ApplyingWritesEveryPlaceWithOneSnapshot) {
  TemplateFixture f;
  TemplateVariableMap map = GatherTemplateVariables(f.document);
  map.at(u"?$Name").value = u"Ann";
  map.at(u"?@Party").value = u"2031/02/03 04:05:06";
  map.at(u"?@Start").value = u"2032/01/01";
  // An empty value with source kind 0 removes the picture from every subset that names "Pic".
  map.at(u"Pic").value.clear();  // "None" on the page
  map.at(u"Pic").pictureSourceKind = 0;
  UndoSnapshotStack undo;
  ASSERT_EQ(ApplyTemplateVariableValues(f.document, map, &undo), S_OK);
  // All written places share one undo snapshot, so the position is 1 after a fresh stack.
  EXPECT_EQ(undo.Position(), 1);

  EXPECT_EQ(f.mesh3d->mesh.text3D, u"Hi " + Var(u"Name", u"Ann"));
  // Places whose gathered value lost ("from-title", "ignored", "from-album") still get the new
  // value, because applying writes by key to every place.
  EXPECT_EQ(f.objectA->OwnText()->Title(), Var(u"Name", u"Ann"));
  // City was not edited, so its marker and the trailing text come back unchanged.
  EXPECT_EQ(f.objectA->OwnText()->Body(), Var(u"City", u"Oslo") + u" and more");
  EXPECT_EQ(f.objectA->OwnText()->Footer(), Countdown(u"Party", u"2031/02/03 04:05:06", u"%D days"));
  EXPECT_EQ(f.objectB->OwnText()->Title(), Var(u"Name", u"Ann"));
  EXPECT_EQ(f.objectB->OwnText()->Body(), u"plain");
  EXPECT_EQ(f.storyAlbum->TextList().front()->Body(), u"Dear " + Var(u"Name", u"Ann"));
  EXPECT_EQ(f.objectA->appearCondition, u"2032/01/01");
  EXPECT_EQ(f.objectA->disappearCondition, u"no variable here");
  for (uint16_t key : {0, 1}) {
    // 99 is a sentinel, so a call that left kind untouched fails the check.
    uint16_t kind = 99;
    f.objectB->GetMaterialPicture(key, &kind, nullptr, nullptr);
    EXPECT_EQ(kind, 0) << "subset " << key << " keeps a picture";
  }
}

TEST(TemplateVariables, LinesAreRebuiltInMarkerForm) {
  TemplateVariableMap map;
  map.emplace(u"?$A", TextSegment(u"$A=new", kSegmentTextVariable));
  struct Case {
    std::u16string line;
    std::u16string expected;
    bool changed;
  };
  // A clock marker carries no variable key; the expected output shows how its segment is written
  // back.
  const std::u16string clock = std::u16string(kFieldMarkerPrefix) + u"CLOCK=%H:%M>";
  const Case cases[] = {
      {u"plain text", u"plain text", false},
      {u"x " + Var(u"A", u"old") + u" y", u"x " + Var(u"A", u"new") + u" y", true},
      {Var(u"Missing", u"gone") + u"!", u"!", false},  // a key the map lacks writes nothing
      {clock, std::u16string(kFieldMarkerPrefix) + u"CLOCK==%H:%M>", false},
  };
  for (const Case& c : cases) {
    TextSegmentList list;
    uint32_t flags = 0;
    BuildTextSegments(c.line, list, flags);
    // When BuildTextSegments yields no segments, the whole line is passed on as one literal
    // segment so ApplyTemplateVariables still writes it out.
    if (list.empty()) list.emplace_back(c.line, kSegmentLiteral);
    // Starting from "stale" shows that the output is replaced, not appended to.
    std::u16string out = u"stale";
    // The return is true only where a variable's value changed. A key missing from the map drops
    // its marker from the output and still returns false.
    EXPECT_EQ(ApplyTemplateVariables(list, out, map), c.changed);
    EXPECT_EQ(out, c.expected);
  }
}

TEST(TemplateVariables, ValuesThatWouldBreakTheirMarkerAreRefused) {
  const TextSegment text(u"$A=v", kSegmentTextVariable);
  const TextSegment countdown(u"?@B=2030/01/01=", kSegmentCountdown);
  const TextSegment picture(u":P=x", kSegmentPictureVariable);
  struct Case {
    const TextSegment* item;
    std::u16string value;
    bool storable;
  };
  // Text values refuse '>' and its character reference "&#62;" but allow '='. Countdown values
  // refuse '=' and "&#61;". A picture value may hold '>'.
  const Case cases[] = {
      {&text, u"a=b", true},          {&text, u"a>b", false},      {&text, u"a&#62;b", false},
      {&countdown, u"2030/01/01", true}, {&countdown, u"1=2", false}, {&countdown, u"x&#61;", false},
      {&picture, u"C:/a>b.png", true},
  };
  for (const Case& c : cases) EXPECT_EQ(IsStorableTemplateValue(*c.item, c.value), c.storable);

  TemplateFixture f;
  TemplateVariableMap map = GatherTemplateVariables(f.document);
  // One unstorable value fails the whole apply with E_INVALIDARG before anything is written: the
  // body is untouched and no snapshot is pushed.
  map.at(u"?$City").value = u"Ber>lin";
  const std::u16string before = f.objectA->OwnText()->Body();
  UndoSnapshotStack undo;
  EXPECT_EQ(ApplyTemplateVariableValues(f.document, map, &undo), E_INVALIDARG);
  EXPECT_EQ(f.objectA->OwnText()->Body(), before);
  EXPECT_EQ(undo.Position(), 0);
}

class ScriptedWizard : public TemplateWizardUi {
 public:
  bool RunTemplateWizard(TemplateVariableMap& map, bool withStartPage) override {
    ++runs;
    startPage = withStartPage;
    // On finish the first entry in key order is changed. In the fixture that entry is "?$City", so
    // the new text shows up in objectA's body.
    if (finish) map.begin()->second.value = u"changed";
    return finish;
  }
  bool finish = false;
  int runs = 0;
  bool startPage = false;
};

TEST(TemplateVariables, WizardAppliesOnlyAfterFinish) {
  for (bool finish : {false, true}) {
    TemplateFixture f;
    ScriptedWizard wizard;
    wizard.finish = finish;
    UndoSnapshotStack undo;
    // applied starts opposite to the expected result, so the call must write it in both cases.
    bool applied = !finish;
    EXPECT_TRUE(RunTemplateWizardOn(f.document, wizard, true, &undo, &applied));
    EXPECT_EQ(applied, finish);
    EXPECT_TRUE(wizard.startPage);
    // Cancel leaves no snapshot and finish leaves exactly one.
    EXPECT_EQ(undo.Position(), finish ? 1 : 0);
    EXPECT_EQ(f.objectA->OwnText()->Body().find(u"changed") != std::u16string::npos, finish);
  }
  // A document with no template items returns false, clears applied and never runs the wizard; a
  // null undo stack is accepted on this path.
  CdxDataFile empty;
  ScriptedWizard wizard;
  bool applied = true;
  EXPECT_FALSE(RunTemplateWizardOn(empty, wizard, false, nullptr, &applied));
  EXPECT_FALSE(applied);
  EXPECT_EQ(wizard.runs, 0);
}

}  // namespace
