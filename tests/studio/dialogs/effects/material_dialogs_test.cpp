/*
 * Tests the window-free logic behind the material dialogs. MaterialMechanicChecks scans an
 * object's materials for issues and fixes the ticked ones. The other units tested are
 * SelectionSummary's text, MaterialSelection's ticking and FillMaterialSubsetEntries for the
 * subset combo. The helpers build the inputs: ImportedObject gives a file-backed mesh with three
 * subsets, and MakeSound gives a material that raises no issue. Issues flattens the mechanic's
 * rows into Found records, which == compares and PrintTo prints on failure. The fixture makes a
 * per-process temporary folder whose gallery holds wood.png and passes it as the gallery path, so
 * pictures named under "<GALLERY>" are found there.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "scene_model/mesh_shapes.h"
#include "scene_model/object_record.h"
#include "studio/dialogs/effects/check_summary.h"
#include "studio/dialogs/effects/material_mechanic.h"
#include "studio/dialogs/effects/material_selection.h"
#include "studio/document/properties/material_subsets.h"
#include "support/other_user.h"

using namespace scene_model;
using namespace studio::dialogs;
using namespace studio::document;

namespace fs = std::filesystem;

namespace {

constexpr uint32_t kCube = 0x10000000u;
// The material key whose rows are named "Base".
constexpr uint16_t kBase = kOwnMaterialKey;

// An object whose mesh comes from a file, with three subsets; the third has no name.
CdxDataObject ImportedObject() {
  CdxDataObject object;
  object.mesh.SetSourceFile(u"/tmp/model.obj");
  // The empty third name makes that subset's rows read "Subset 3".
  object.mesh.subsetInfo.names = {u"Front", u"Back", u""};
  return object;
}

// A material that looks right: opaque white, lit, white highlight, no picture.
void MakeSound(CdxDataObject& object, uint16_t key) {
  // Every case starts from this material, so each case's setup adds only the one defect it tests.
  const uint8_t lit = 1;
  const float power = 30;
  object.SetMaterialColor(key, 0xFFFFFFFF);
  object.SetMaterialLighting(key, &lit, &power);
  object.SetMaterialSpecularColor(key, 0xFFFFFFFF);
}

struct Found {
  std::u16string material;
  std::u16string issue;
  bool ticked;
};

std::vector<Found> Issues(const MaterialMechanicChecks& m) {
  std::vector<Found> out;
  for (const MaterialIssueRow& row : m.Rows()) {
    // Turns each row's issue code into its issue text, so expectations read as the dialog shows
    // them.
    out.push_back({row.material, FindMaterialIssue(static_cast<uint32_t>(row.issue))->text, row.ticked});
  }
  return out;
}

// Gives EXPECT_EQ on vectors of Found a way to compare them.
bool operator==(const Found& a, const Found& b) {
  return a.material == b.material && a.issue == b.issue && a.ticked == b.ticked;
}

// Lets gtest print a Found on failure. It narrows each UTF-16 unit to a char, so it only reads
// well for ASCII text.
void PrintTo(const Found& f, std::ostream* os) {
  *os << std::string(f.material.begin(), f.material.end()) << "/" << std::string(f.issue.begin(), f.issue.end())
      << (f.ticked ? " ticked" : "");
}

class MaterialMechanicTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps folders apart when several test processes share the temporary
    // directory.
    dir_ = fs::path(::testing::TempDir()) / ("mechanic_" + std::to_string(getpid()));
    fs::create_directories(dir_ / "gallery");
    // The file holds one byte, not a real image. These tests need it only to be present.
    std::ofstream(dir_ / "gallery" / "wood.png") << "x";
  }
  void TearDown() override { fs::remove_all(dir_); }
  std::u16string Gallery() const {
    // Adds the trailing separator and widens byte by byte, which holds only for ASCII paths.
    const std::string s = (dir_ / "gallery").string() + "/";
    return std::u16string(s.begin(), s.end());
  }
  fs::path dir_;
};

}  // namespace

TEST_F(MaterialMechanicTest, IssuesFound) {
  struct Case {
    const char* what;
    bool imported;
    std::function<void(CdxDataObject&)> setup;
    std::vector<Found> want;
  };
  const std::u16string missing = u"/no/such/folder/picture.png";
  const std::u16string inGallery = u"<GALLERY>\\wood.png";
  // These cases pair near-misses. A clear unlit colour is ticked, but a clear lit one is flagged
  // as possibly glass and left unticked. A black highlight is flagged except at power 1. A black
  // colour matters only with a picture. An untiled picture is flagged only on an imported mesh.
  const std::vector<Case> cases = {
      {"sound material", false, [](CdxDataObject&) {}, {}},
      {"clear, unlit", false,
       [](CdxDataObject& o) {
         const uint8_t unlit = 0;
         o.SetMaterialLighting(kBase, &unlit, nullptr);
         o.SetMaterialColor(kBase, 0x00FFFFFF);
       },
       {{u"Base", u"Material is transparent", true}}},
      {"clear, lit with power (glass)", false, [](CdxDataObject& o) { o.SetMaterialColor(kBase, 0x00FFFFFF); },
       {{u"Base", u"Material is transparent, (may be glass)", false}}},
      {"gradient with an opaque second colour", false,
       [](CdxDataObject& o) { o.SetMaterialColors(kBase, 0x80, 0x00FFFFFF, 0xFF0000FF, 0); }, {}},
      {"gradient clear at both ends", false,
       [](CdxDataObject& o) { o.SetMaterialColors(kBase, 0x80, 0x00FFFFFF, 0x000000FF, 0); },
       {{u"Base", u"Material is transparent, (may be glass)", false}}},
      {"black highlight", false, [](CdxDataObject& o) { o.SetMaterialSpecularColor(kBase, 0xFF000000); },
       {{u"Base", u"Specular Lighting set but black", true}}},
      {"black highlight at power 1", false,
       [](CdxDataObject& o) {
         const float one = 1.0f;
         o.SetMaterialLighting(kBase, nullptr, &one);
         o.SetMaterialSpecularColor(kBase, 0xFF000000);
       },
       {}},
      {"black without picture", false, [](CdxDataObject& o) { o.SetMaterialColor(kBase, 0xFF000000); }, {}},
      {"black with picture", false,
       [&](CdxDataObject& o) {
         o.SetMaterialColor(kBase, 0xFF000000);
         o.SetMaterialPicture(kBase, &inGallery, 2);
       },
       {{u"Base", u"Picture recolored to black", true}}},
      {"missing picture on an unnamed subset", true,
       [&](CdxDataObject& o) {
         MakeSound(o, 2);
         const uint8_t wrap = 1;
         o.SetMaterialPicture(2, &missing, 2);
         o.SetMaterialPictureTiling(2, &wrap, &wrap);
       },
       {{u"Subset 3", u"Picture file not found", true}}},
      {"untiled picture on an imported mesh", true,
       [&](CdxDataObject& o) { o.SetMaterialPicture(kBase, &inGallery, 2); },
       {{u"Base", u"Picture does not tile area", false}}},
      {"untiled picture on a built-in shape", false,
       [&](CdxDataObject& o) { o.SetMaterialPicture(kBase, &inGallery, 2); }, {}},
      {"subset without its own material", true, [](CdxDataObject&) {}, {}},
  };
  for (const Case& c : cases) {
    // Each case gets a fresh object and a sound base material, so no defect carries over from one
    // case to the next.
    CdxDataObject object = c.imported ? ImportedObject() : CdxDataObject(kCube);
    MakeSound(object, kBase);
    c.setup(object);
    MaterialMechanicChecks mechanic(object, Gallery());
    EXPECT_EQ(Issues(mechanic), c.want) << c.what;
    EXPECT_EQ(mechanic.CheckResult(), S_OK) << c.what;
    // The tip is expected exactly when no issue rows appear.
    EXPECT_EQ(mechanic.ShowsTip(), c.want.empty()) << c.what;
  }
}

TEST_F(MaterialMechanicTest, UnreadablePictureFolder) {
  fs::create_directories(dir_ / "locked");
  std::ofstream(dir_ / "locked" / "p.png") << "x";
  // Removing every permission makes the picture's folder unreadable while the file still exists.
  fs::permissions(dir_ / "locked", fs::perms::none);
  CdxDataObject object(kCube);
  MakeSound(object, kBase);
  const std::string p = (dir_ / "locked" / "p.png").string();
  const std::u16string path(p.begin(), p.end());
  object.SetMaterialPicture(kBase, &path, 2);
  // The super-user reads every folder: the check runs as another user.
  const int32_t issue = test_support::RunAsOtherUser([&] {
    MaterialMechanicChecks mechanic(object, Gallery());
    return mechanic.Rows().size() == 1 ? int32_t(mechanic.Rows()[0].issue) : int32_t(-1);
  });
  // Permissions are restored before the expectation so that TearDown's remove_all can delete the
  // folder.
  fs::permissions(dir_ / "locked", fs::perms::owner_all);
  EXPECT_EQ(issue, int32_t(MaterialIssue::PictureUnreadable));
}

// This builds four issues: the base material is glass, and subset 0 has a missing picture, an
// untiled picture and a black highlight.
TEST_F(MaterialMechanicTest, FixesApplyToTheirSubsetsLastFirst) {
  CdxDataObject object = ImportedObject();
  MakeSound(object, kBase);
  MakeSound(object, 0);
  const std::u16string missing = u"/no/such/picture.png";
  object.SetMaterialColors(kBase, 0x80, 0x00102030, 0x00405060, 1.5f);  // glass, unticked
  object.SetMaterialPicture(0, &missing, 2);                            // missing + untiled
  object.SetMaterialSpecularColor(0, 0xFF000000);
  MaterialMechanicChecks mechanic(object, Gallery());
  ASSERT_EQ(mechanic.Rows().size(), 4u);
  EXPECT_EQ(mechanic.Rows()[0].ItemData(), 0xFFFF0005u);
  EXPECT_EQ(mechanic.Rows()[1].ItemData(), 0x00000007u);
  // By default the missing picture and the black highlight are ticked, while glass and untiled are
  // not. That gives 2 ticked out of 4.
  EXPECT_EQ(mechanic.Summary(), u"2 selected from 4.");

  // Ticks every row before fixing.
  mechanic.SetAllTicked(true);
  mechanic.Fix();
  uint32_t c1 = 0, c2 = 0, specular = 0;
  uint8_t fill = 0, tileX = 0, tileY = 0;
  float angle = 0;
  uint16_t kind = 9;
  ASSERT_EQ(object.GetMaterialFill(kBase, &c1, &c2, &fill, &angle), S_OK);
  // The fix makes both base colours fully opaque and keeps the fill, the angle and the colours'
  // other bytes.
  EXPECT_EQ(c1, 0xFF102030u);
  EXPECT_EQ(c2, 0xFF405060u);
  EXPECT_EQ(fill, 0x80);
  EXPECT_EQ(angle, 1.5f);
  ASSERT_EQ(object.GetMaterialPicture(0, &kind, nullptr, nullptr), S_OK);
  // The picture kind reads 0 where it was 2, the highlight turns white, and tiling reads 1 on both
  // axes.
  EXPECT_EQ(kind, 0);
  ASSERT_EQ(object.GetMaterialSpecularColor(0, &specular), S_OK);
  EXPECT_EQ(specular, 0xFFFFFFFFu);
  ASSERT_EQ(object.GetMaterialPictureTiling(0, &tileX, &tileY), S_OK);
  EXPECT_EQ(tileX, 1);
  EXPECT_EQ(tileY, 1);
  // The other subsets got no material from the fixes.
  EXPECT_EQ(object.FindMaterial(1), nullptr);
}

TEST_F(MaterialMechanicTest, TransparencyFixKeepsAnOpaqueSecondAlpha) {
  CdxDataObject object(kCube);
  MakeSound(object, kBase);
  // The second colour's top byte is 0x7F, which is not zero.
  object.SetMaterialColors(kBase, 0, 0x00FF0000, 0x7F00FF00, 0);
  MaterialMechanicChecks mechanic(object, Gallery());
  ASSERT_EQ(mechanic.Rows().size(), 1u);
  mechanic.SetAllTicked(true);
  mechanic.Fix();
  uint32_t c1 = 0, c2 = 0;
  object.GetMaterialFill(kBase, &c1, &c2, nullptr, nullptr);
  EXPECT_EQ(c1, 0xFFFF0000u);
  // Only the first colour is raised to full opacity, and the second colour keeps its own value.
  EXPECT_EQ(c2, 0x7F00FF00u);
}

TEST(CheckSummary, Texts) {
  // A total of zero gives an empty summary, and none ticked out of a nonzero total gives "None
  // selected".
  EXPECT_EQ(SelectionSummary(0, 0), u"");
  EXPECT_EQ(SelectionSummary(0, 3), u"None selected from 3.");
  EXPECT_EQ(SelectionSummary(2, 3), u"2 selected from 3.");
}

TEST_F(MaterialMechanicTest, UnselectAllDisablesFix) {
  CdxDataObject object(kCube);
  MakeSound(object, kBase);
  // A black highlight and a clear colour give two rows.
  object.SetMaterialSpecularColor(kBase, 0xFF000000);
  object.SetMaterialColor(kBase, 0x00FFFFFF);
  MaterialMechanicChecks mechanic(object, Gallery());
  ASSERT_EQ(mechanic.Rows().size(), 2u);
  mechanic.SetAllTicked(true);
  EXPECT_TRUE(mechanic.FixEnabled());
  mechanic.SetAllTicked(false);
  EXPECT_FALSE(mechanic.FixEnabled());
  EXPECT_EQ(mechanic.Summary(), u"None selected from 2.");
  mechanic.Fix();  // nothing ticked, nothing changes
  uint32_t c1 = 0;
  object.GetMaterialFill(kBase, &c1, nullptr, nullptr, nullptr);
  EXPECT_EQ(c1, 0x00FFFFFFu);
}

// Row 0 is Base with key 0xFFFF, and row i (for i ≥ 1) carries subset key i − 1. The keys {3,
// 0xFFFF} therefore tick rows 4 and 0. After unticking row 4 and ticking rows 2 and 6, the keys
// come back in row order as {0xFFFF, 1, 5}.
TEST(MaterialSelection, TicksAndOkOrder) {
  CdxDataObject object(kCube);
  MaterialSelection empty(object, {});
  ASSERT_EQ(empty.Rows().size(), 7u);  // Base and six faces
  EXPECT_EQ(empty.Rows()[0].name, u"Base");
  EXPECT_EQ(empty.Rows()[0].key, 0xFFFF);
  EXPECT_EQ(empty.Rows()[2].key, 1);
  EXPECT_EQ(empty.TickedCount(), 0u);
  EXPECT_FALSE(empty.OkEnabled());

  MaterialSelection selection(object, {3, 0xFFFF});
  EXPECT_TRUE(selection.Rows()[0].ticked);
  EXPECT_TRUE(selection.Rows()[4].ticked);
  selection.SetTicked(4, false);
  selection.SetTicked(2, true);
  selection.SetTicked(6, true);
  EXPECT_EQ(selection.SelectedKeys(), (std::vector<uint16_t>{0xFFFF, 1, 5}));
  EXPECT_EQ(selection.Summary(), u"3 selected from 7.");
}

TEST(MaterialSubsetCombo, Entries) {
  struct Case {
    const char* what;
    uint16_t drawn;
    uint16_t current;
    bool ribbon;
    std::vector<std::u16string> texts;
    int selected;
    uint16_t key;
  };
  // Subset 0 has its own material through EnsureMaterial, so it reads plainly, while the others
  // read "> Base". With two subsets drawn, the third is marked Excluded. Key 1 selects entry 2,
  // one past Base. An unknown key 7 falls back to Base at entry 0 with key 0xFFFF, and ribbon mode
  // adds "Select Multiple...".
  const std::vector<Case> cases = {
      {"two drawn", 2, 1, false, {u"Base", u"Front", u"Back > Base", u"Subset 3 (Excluded)"}, 2, 1},
      {"all drawn", 0xFFFF, 0xFFFF, false, {u"Base", u"Front", u"Back > Base", u"Subset 3 > Base"}, 0, 0xFFFF},
      {"ribbon, unknown key", 0xFFFF, 7, true,
       {u"Base", u"Front", u"Back > Base", u"Subset 3 > Base", u"Select Multiple..."}, 0, 0xFFFF},
  };
  for (const Case& c : cases) {
    CdxDataObject object = ImportedObject();
    object.EnsureMaterial(0);
    object.values.subsetsDrawn = c.drawn;
    const SubsetEntries entries = FillMaterialSubsetEntries(object, c.current, c.ribbon);
    std::vector<std::u16string> texts;
    for (const SubsetEntry& e : entries.entries) texts.push_back(e.text);
    EXPECT_EQ(texts, c.texts) << c.what;
    EXPECT_EQ(entries.selected, c.selected) << c.what;
    EXPECT_EQ(entries.key, c.key) << c.what;
  }
  // A built-in shape without stored names lists its shape's subsets.
  CdxDataObject sphere(0x10001001u);
  const SubsetEntries entries = FillMaterialSubsetEntries(sphere, 0xFFFF, true);
  const auto& names = BuiltInShapeSubsetNames(0x10001001u);
  // The two extra entries are Base at the front and Select Multiple at the end.
  ASSERT_EQ(entries.entries.size(), names.size() + 2);
  EXPECT_EQ(entries.entries[1].text, std::u16string(names[0]) + u" > Base");
  EXPECT_EQ(entries.entries.back().data, kSelectMultipleData);
}
