// The edit engine: each code against a small object, the field it changes
// compared through the object's stored form, its refresh flags and result.
#include <cmath>
#include <functional>
#include <limits>

#include "scene_model/record_copies.h"
#include "scene_model/text_fields.h"
#include "studio_fixture.h"

using namespace scene_model;
using namespace studio::document;

namespace {

namespace pc = studio::document::property_code;

// Chooses how Prepare builds a case's starting object. Square is the default shape. NoFlags also
// zeroes objectFlags. WithText attaches a three-line overlay text. Washer uses shape 0x102, whose
// built-in variable limit WasherMaximum reads.
enum class Fixture { Square, NoFlags, WithText, Washer };

// One row of the edit table. It holds the code and values sent to the engine, the result and the
// two refresh flags the engine must report, and an expect callback that edits a copy of the
// starting object into the state the real object must reach.
struct CodeCase {
  const char* what;
  Fixture fixture;
  PropertyCode code;
  PropertyValue value;
  // The second value, used by the range and quantity codes. It is left empty ({}) where a code
  // takes one value, and the range code fails when it is missing.
  PropertyValue maximum;
  bool result;
  bool redraw;
  bool tree;
  // A null expect still allows result true: such rows, like the album-text picture, check that the
  // engine succeeds while the stored form stays exactly as it started.
  std::function<void(CdxDataObject&)> expect;  // null: nothing changes
  // Defaults to the object's own material. The subset-colour row passes 0, and its expect creates
  // material 0 through MaterialForEdit, so the engine must create that subset itself.
  uint16_t key = kOwnMaterialKey;
};

ValueRange R(float a, float b) { return ValueRange::Of(a, b); }

// The expected picture goes through the object's own setter, so the stored form also holds
// whatever else that setter records. The rows pass kind 4 for a URL and 2 for a file path.
void SetPicture(CdxDataObject& o, const std::u16string& text, uint16_t kind) {
  o.SetMaterialPicture(kOwnMaterialKey, &text, kind);
}

// The upper limit of the built-in variable of shape 0x102. The washer row sends 5 and expects this
// limit, so the engine clamps the sent value to it.
float WasherMaximum() {
  ShapeVariable v;
  BuiltInShapeVariable(0x102, v);
  return v.maximum;
}

// Each row is run on a freshly prepared document, so rows never see one another's edits and their
// order does not matter.
std::vector<CodeCase> Cases() {
  // Lets the fill-angle row check that NaN is refused rather than stored, while the refresh flag
  // is still reported true.
  const float nan = std::numeric_limits<float>::quiet_NaN();
  return {
      {"name", Fixture::Square, 0x10001, u"Box", {}, true, false, false, [](auto& o) { o.name = u"Box"; }},
      {"name needs text", Fixture::Square, 0x10001, 5u, {}, false, false, false, nullptr},
      {"mesh file is not applied", Fixture::Square, 0x10002, u"a.obj", {}, false, false, false, nullptr},
      {"condition is the dialog's", Fixture::Square, 0x10003, u"x", {}, true, false, false, nullptr},
      {"child yes gives an id", Fixture::Square, 0x20001, kVariantTrue, {}, true, true, true,
       [](auto& o) { o.values.childId = 1; }},
      {"hidden on flags 0 gets the main layer", Fixture::NoFlags, 0x20002, kVariantFalse, {}, true, true, false,
       [](auto& o) { o.values.objectFlags = 0x10000008; }},
      {"yes/no needs a yes/no", Fixture::Square, 0x20002, 1u, {}, false, true, false, nullptr},
      {"lighting on", Fixture::Square, 0x20003, kVariantTrue, {}, true, true, false,
       [](auto& o) { o.ownMaterial.EditFields().lighting = 2; }},
      {"intro with orientation", Fixture::Square, 0x20005, kVariantTrue, {}, true, true, false,
       [](auto& o) { o.values.introWithOrientation = 1; }},
      {"cycle count 0 is 1", Fixture::Square, 0x40001, 0u, {}, true, false, false,
       [](auto& o) { o.values.cycleCount = 1; }},
      {"cycle count", Fixture::Square, 0x40001, 7u, {}, true, false, false, [](auto& o) { o.values.cycleCount = 7; }},
      {"colour alpha keeps rgb", Fixture::Square, 0x40002, 0x80u, {}, true, true, false,
       [](auto& o) { o.ownMaterial.EditFields().colour = 0x80FFFFFF; o.ownMaterial.UpdateTransparency(); }},
      {"colour alpha above 255 is 255", Fixture::Square, 0x40003, 300u, {}, true, true, false, nullptr},
      {"specular power", Fixture::Square, 0x40004, 20u, {}, true, false, false,
       [](auto& o) { o.ownMaterial.EditFields().specularPower = 20; }},
      {"text alpha of the body", Fixture::WithText, pc::WithTextPart(0x40005, 1), 0x40u, {}, true, false, false,
       [](auto& o) { o.values.textColour[1] = 0x40808080; }},
      {"subsets total is not applied", Fixture::Square, 0x40006, 1u, {}, false, false, false, nullptr},
      {"subsets drawn 0 is 1", Fixture::Square, 0x40007, 0u, {}, true, false, false,
       [](auto& o) { o.values.subsetsDrawn = 1; }},
      {"subsets drawn past the count is all", Fixture::Square, 0x40007, 99999u, {}, true, false, false, nullptr},
      {"fill angle stored as sent", Fixture::Square, 0x80003, 1.5708f, {}, true, true, false,
       [](auto& o) { o.ownMaterial.EditFields().fillAngle = 1.5708f; }},
      {"fill angle refuses NaN", Fixture::Square, 0x80003, nan, {}, false, true, false, nullptr},
      {"float needs a number", Fixture::Square, 0x80003, u"12", {}, false, true, false, nullptr},
      {"padding X of the body", Fixture::WithText, pc::WithTextPart(0x80006, 1), 9.0f, {}, true, false, false,
       [](auto& o) { o.values.textPadding[1][0] = 9; }},
      {"padding X of the footer", Fixture::WithText, pc::WithTextPart(0x80006, 2), 9.0f, {}, true, false, false,
       [](auto& o) { o.values.textPadding[2][0] = 9; }},
      {"padding X of part 3 succeeds unchanged", Fixture::WithText, pc::WithTextPart(0x80006, 3), 9.0f, {}, true,
       false, false, nullptr},
      {"overlay intro delay", Fixture::WithText, 0x80008, 2.0f, {}, true, false, false,
       [](auto& o) { o.values.overlayIntroDelay = R(2, 2); }},
      {"reflectivity is clamped to 1", Fixture::Square, 0x8000c, 1.5f, {}, true, false, false,
       [](auto& o) { o.ownMaterial.EditFields().reflectivity = 1; }},
      {"scale by", Fixture::Square, 0x100001, u"Screen Width", {}, true, true, false,
       [](auto& o) { o.values.scaleBy = 2; }},
      {"unknown scale-by name is refused", Fixture::Square, 0x100001, u"Sideways", {}, false, true, false, nullptr},
      {"layer replaces the layer", Fixture::Square, 0x100002, u"Background Layer", {}, true, true, true,
       [](auto& o) { o.values.objectFlags = 0x21; }},
      {"styles replace the flags", Fixture::Square, 0x100013, u"Hidden", {}, true, true, false,
       [](auto& o) { o.values.objectFlags = 0x10000008; }},
      {"picture URL", Fixture::Square, 0x100007, u"http://x/p.png", {}, true, true, false,
       [](auto& o) { SetPicture(o, u"http://x/p.png", 4); }},
      {"picture file", Fixture::Square, 0x100007, u"/tmp/p.png", {}, true, true, false,
       [](auto& o) { SetPicture(o, u"/tmp/p.png", 2); }},
      {"picture album text changes nothing", Fixture::Square, 0x100007, u"Album: Holidays", {}, true, true, false,
       nullptr},
      {"tiling X", Fixture::Square, 0x100009, u"Mirror", {}, true, true, false,
       [](auto& o) { o.ownMaterial.EditFields().tilingX = 2; }},
      {"overlay text None removes it", Fixture::WithText, 0x10000e, u"None", {}, true, false, false,
       [](auto& o) { o.DetachOverlayAlbum(); }},
      {"overlay text other changes nothing", Fixture::WithText, 0x10000e, u"Story", {}, true, false, false, nullptr},
      {"alignment by name", Fixture::WithText, pc::WithTextPart(0x100011, 0), u"Right", {}, true, false, false,
       [](auto& o) { o.values.textAlignment[0] = 2; }},
      {"alignment by number", Fixture::WithText, pc::WithTextPart(0x100011, 2), 1u, {}, true, false, false,
       [](auto& o) { o.values.textAlignment[2] = 1; }},
      {"alignment out of range is refused", Fixture::WithText, 0x100011, 7u, {}, false, false, false, nullptr},
      {"3D text markers take the stored prefix", Fixture::Square, 0x100014, u"Hi <!$who=you>", {}, true, true, false,
       [](auto& o) {
         // The expected text uses kFieldMarkerPrefix in place of the typed "<!", so the row checks
         // that the engine rewrites each marker into the stored prefix, whatever its value is.
         std::u16string t = std::u16string(kFieldMarkerPrefix) + u"$who=you>";
         t = u"Hi " + t;
         o.mesh.SetText(&t);
       }},
      {"colour keeps alpha", Fixture::Square, 0x200001, 0x000000FFu, {}, true, true, false,
       [](auto& o) { o.ownMaterial.EditFields().colour = 0xFFFF0000; }},
      {"colour of a new subset material", Fixture::Square, 0x200001, 0x0000FF00u, {}, true, true, false,
       [](auto& o) { o.MaterialForEdit(0).EditFields().colour = 0xFF00FF00; }, 0},
      {"specular colour alpha FF", Fixture::Square, 0x200003, 0x00332211u, {}, true, true, false,
       [](auto& o) { o.ownMaterial.EditFields().specularColour = 0xFF112233; }},
      {"text colour keeps alpha", Fixture::WithText, pc::WithTextPart(0x200005, 1), 0x000000FFu, {}, true, true, false,
       [](auto& o) { o.values.textColour[1] = 0xFFFF0000; }},
      {"font codes change nothing", Fixture::Square, 0x400002, {}, {}, true, true, false, nullptr},
      {"unlisted family changes nothing", Fixture::Square, 0x800001, 1u, {}, true, true, false, nullptr},
      {"unnamed item of a listed family fails", Fixture::Square, 0x2000002, 1u, 2u, false, true, false, nullptr},
      {"position range in order", Fixture::Square, 0x1000007, 0.8f, 0.2f, true, true, false,
       [](auto& o) { o.values.position[0] = R(0.2f, 0.8f); }},
      {"range needs its maximum", Fixture::Square, 0x1000007, 0.8f, {}, false, true, false, nullptr},
      {"range refuses infinity", Fixture::Square, 0x1000008, 0.1f, std::numeric_limits<float>::infinity(), false,
       true, false, nullptr},
      {"rotation range does not redraw", Fixture::Square, 0x1000019, 1.0f, 2.0f, true, false, false,
       [](auto& o) { o.values.rotation[0] = R(1, 2); }},
      {"material outro delay", Fixture::Square, 0x100001f, 3.0f, 4.0f, true, false, false,
       [](auto& o) { o.ownMaterial.EditFields().outroFirstRange = R(3, 4); }},
      {"mesh variable is clamped by the shape", Fixture::Washer, 0x1000020, 5.0f, 5.0f, true, true, false,
       [](auto& o) { o.mesh.shapeVariable = WasherMaximum(); }},
      {"quantity without step", Fixture::Square, 0x2000001, 5u, 5u, true, false, false,
       [](auto& o) { o.values.baseQuantity = 5; o.values.quantityStep = 0; }},
      {"quantity with step", Fixture::Square, 0x2000001, 30u, 5u, true, false, false,
       [](auto& o) { o.values.baseQuantity = 5; o.values.quantityStep = 2; }},
      {"quantity is capped at 16 bits", Fixture::Square, 0x2000001, 70000u, 70000u, true, false, false,
       [](auto& o) { o.values.baseQuantity = 0xFFFF; o.values.quantityStep = 0; }},
  };
}

// Adds the helpers that build a row's starting object and its expected copy on top of the shared
// studio fixture.
class PropertyEngineTest : public StudioTest {
 protected:
  CdxDataObject& Prepare(Fixture f) {
    // BlankWithObject starts a new document each time, so every call yields one selected object
    // and nothing left over from an earlier row.
    CdxDataObject& o = BlankWithObject(f == Fixture::Washer ? 0x102 : 1);
    // The row "hidden on flags 0" starts from all-zero flags, and its expected value is the whole
    // flag word 0x10000008, not one changed bit.
    if (f == Fixture::NoFlags) o.values.objectFlags = 0;
    if (f == Fixture::WithText) {
      CdxDataText text;
      const std::u16string t = u"Title", b = u"Body", ft = u"Footer";
      // Title, body and footer become text parts 0, 1 and 2. Part 3 has no line, and the padding
      // row for it succeeds without changing anything.
      text.SetLines(&t, &b, &ft);
      o.SetOverlayText(&text);
    }
    return o;
  }
  // The object of the case's fixture, and what it should become.
  CdxDataObject& PrepareWithExpected(const CodeCase& c, CdxDataObject& expected) {
    CdxDataObject& o = Prepare(c.fixture);
    // CopyRecord makes expected an exact copy of o through o's map, so expect only has to write
    // the fields that should differ.
    CopyRecord(expected, o, o.Map());
    if (c.expect) c.expect(expected);
    return o;
  }
};

TEST_F(PropertyEngineTest, EachCodeChangesItsFieldAndReportsItsRefreshes) {
  for (const CodeCase& c : Cases()) {
    SCOPED_TRACE(c.what);
    CdxDataObject expected;
    CdxDataObject& o = PrepareWithExpected(c, expected);

    // Both flags start false, so the checks see only what ApplyPropertyValue writes through its
    // reference arguments.
    bool redraw = false, tree = false;
    EXPECT_EQ(doc.ApplyPropertyValue(c.code, c.value, c.maximum, c.key, redraw, tree), c.result);
    EXPECT_EQ(redraw, c.redraw);
    EXPECT_EQ(tree, c.tree);
    // Comparing whole stored forms, not single fields, makes any stray change to another field
    // fail the row as well.
    EXPECT_EQ(StoredObjectForm(o), StoredObjectForm(expected));
  }
}

// ApplyPropertyChange wraps the same engine with undo and the modified flag; this test checks both
// against the same table.
TEST_F(PropertyEngineTest, TheChangeEntryTakesOneSnapshotOnlyForARealChange) {
  for (const CodeCase& c : Cases()) {
    SCOPED_TRACE(c.what);
    CdxDataObject expected;
    CdxDataObject& o = PrepareWithExpected(c, expected);
    // Inserting the object already marked the document modified, so the flag is cleared to let
    // IsModified reflect this change alone.
    doc.SetModifiedFlag(false);
    const int before = doc.UndoStack().Position();
    // A row counts as a change only when the engine succeeds and expected differs from the start.
    // A success that changes nothing, such as the album text, must push no undo entry and leave
    // the document unmodified.
    const bool changes = c.result && StoredObjectForm(o) != StoredObjectForm(expected);
    // A null subset list makes the single key argument apply. The null pane means no pane is
    // skipped.
    EXPECT_EQ(doc.ApplyPropertyChange(nullptr, c.code, c.value, c.maximum, nullptr, true, c.key), c.result);
    EXPECT_EQ(doc.UndoStack().Position(), before + (changes ? 1 : 0));
    EXPECT_EQ(doc.IsModified(), changes);
  }
}

TEST_F(PropertyEngineTest, ASubsetListAppliesToEachKeyUnderOneSnapshot) {
  CdxDataObject& o = BlankWithObject(0x10000000);  // a cube has six subsets
  const std::vector<uint16_t> keys{0, 2, 4};
  // One call edits keys 0, 2 and 4. The colour 0x000000FF is stored as 0xFFFF0000 for each key,
  // the same conversion as in the table's "colour keeps alpha" row.
  EXPECT_TRUE(doc.ApplyPropertyChange(&keys, 0x200001, 0x000000FFu, {}, nullptr, true, kOwnMaterialKey));
  for (uint16_t k : keys) {
    ASSERT_NE(o.FindMaterial(k), nullptr);
    EXPECT_EQ(o.FindMaterial(k)->Fields().colour, 0xFFFF0000u);
  }
  // Key 1 was not listed, so it gets no material: subsets are created only for the listed keys.
  EXPECT_EQ(o.FindMaterial(1), nullptr);
  // Position 2 means one entry for the insert and a single entry for all three keys together.
  EXPECT_EQ(doc.UndoStack().Position(), 2);  // the insert's and the edit's

  const std::vector<uint16_t> none;
  // An empty key list edits nothing, returns false and pushes no undo entry.
  EXPECT_FALSE(doc.ApplyPropertyChange(&none, 0x200001, 0x0000FF00u, {}, nullptr, true, kOwnMaterialKey));
  EXPECT_EQ(doc.UndoStack().Position(), 2);
}

TEST_F(PropertyEngineTest, RefreshesRunInOrderAndSkipTheSourcePane) {
  BlankWithObject();
  // Passing a pane pointer makes the host record "controls(but source)", so the source pane is
  // left out of the control refresh.
  int pane = 0;
  struct Row {
    PropertyCode code;
    PropertyValue value;
    bool refresh;
    std::vector<std::string> calls;
  };
  // First row: a layer change refreshes the controls, then the tree, then the views with hint 1. A
  // rename refreshes only the controls. With refresh false, the tree and views are skipped but the
  // controls still refresh. Repeating the same name changes nothing, so no call is made, yet the
  // engine still returns true.
  const Row rows[] = {
      {0x100002, u"Foreground Layer", true, {"controls(but source)", "tree", "views(1)"}},
      {0x10001, u"Renamed", true, {"controls(but source)"}},
      {0x100002, u"Background Layer", false, {"controls(but source)"}},
      {0x10001, u"Renamed", true, {}},  // no change: nothing to refresh
  };
  for (const Row& r : rows) {
    EXPECT_TRUE(doc.ApplyPropertyChange(nullptr, r.code, r.value, {}, &pane, r.refresh, kOwnMaterialKey));
    // Take drops the ribbon colour calls, so the expected lists hold only the refreshes.
    EXPECT_EQ(host.Take(), r.calls);
  }
  // The earlier rows left the document modified, and the final no-change row does not clear it.
  EXPECT_TRUE(doc.IsModified());
}

TEST_F(PropertyEngineTest, NothingIsAppliedWithoutASelectedObject) {
  BlankWithObject();
  // A scene with no object selected, and then no selection at all, must both make the change fail
  // before the engine runs.
  doc.SetSelection(doc.CurrentScene(), nullptr);
  EXPECT_FALSE(doc.ApplyPropertyChange(nullptr, 0x10001, u"X", {}, nullptr, true, kOwnMaterialKey));
  doc.SetSelection(nullptr, nullptr);
  EXPECT_FALSE(doc.ApplyPropertyChange(nullptr, 0x10001, u"X", {}, nullptr, true, kOwnMaterialKey));
  // Position 1 is the insert's entry alone, so the refused changes pushed nothing.
  EXPECT_EQ(doc.UndoStack().Position(), 1);
  EXPECT_TRUE(host.Take().empty());
}

TEST_F(PropertyEngineTest, EnsuringASubsetNeedsASelectedObject) {
  CdxDataObject& o = BlankWithObject(0x10000000);
  // created starts true to show that the failing call resets it to false.
  bool created = true;
  doc.SetSelection(doc.CurrentScene(), nullptr);
  EXPECT_FALSE(doc.EnsureMaterialSubset(created, 1));
  EXPECT_FALSE(created);

  doc.SetSelection(doc.CurrentScene(), &o);
  EXPECT_TRUE(doc.EnsureMaterialSubset(created, 1));
  EXPECT_TRUE(created);
  // Creating the subset reports one hint to the host, and only on the call that creates it.
  EXPECT_EQ(host.Take(), (std::vector<std::string>{"hint(49300)"}));
  // The second call finds the existing subset: it returns true with created false and pushes no
  // entry. Position 2 is the insert plus the single creation.
  EXPECT_TRUE(doc.EnsureMaterialSubset(created, 1));
  EXPECT_FALSE(created);
  EXPECT_EQ(doc.UndoStack().Position(), 2);

  EXPECT_TRUE(doc.DeleteMaterialSubset(1));
  // Deleting a subset that is already gone returns false.
  EXPECT_FALSE(doc.DeleteMaterialSubset(1));
  EXPECT_EQ(o.FindMaterial(1), nullptr);
}

}  // namespace
