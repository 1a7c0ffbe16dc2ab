/*
 * Tests text meshes. TextTessellation maps quality and level to a tessellation count, and
 * TextDeviation maps that count to a deviation. BuildMesh on a text or glyph record yields three
 * subsets (front, back, sides), placed and sized as checked below. A glyph code fills the face and
 * character into the caller's record, and later records with the same code share the entry. Failed
 * builds leave the output null and the list empty.
 */
#include "player/runtime/meshes/text_meshes.h"

#include <cmath>

#include "player/runtime/meshes/mesh_builder.h"
#include "tests/player/runtime/meshes/mesh_fixture.h"

using namespace player::runtime;
using namespace scene_model;

namespace {

TEST(TextDetail, TessellationAndDeviationByQuality) {
  struct Row {
    int quality;
    int32_t level;
    int tessellation;
    float deviation;
  };
  // Quality 5 gives 5 at level 0, 2 at -1, 8 at 1 and 13 at 10. Quality 0 gives 1 at either level,
  // and level 100 gives 13 at any quality. The deviation is fed the computed count.
  const Row rows[] = {
      {5, 0, 5, 0.5f / 126},  {5, -1, 2, 0.5f / 21},   {5, 1, 8, 0.5f / 321},  {5, 10, 13, 0.5f / 846},
      {0, 0, 1, 0.5f / 6},    {0, -1, 1, 0.5f / 6},    {10, 0, 10, 0.5f / 501}, {10, 1, 13, 0.5f / 846},
      {2, 100, 13, 0.5f / 846},  // "level 100" asks for no more than "Maximum Quality"
      {10, 100, 13, 0.5f / 846},
  };
  for (const Row& r : rows) {
    EXPECT_EQ(TextTessellation(r.quality, r.level), r.tessellation) << r.quality << "/" << r.level;
    EXPECT_FLOAT_EQ(TextDeviation(TextTessellation(r.quality, r.level)), r.deviation) << r.quality << "/" << r.level;
  }
}

class TextMeshes : public MeshTest {
 protected:
  // Builds a text-shape record with the given string, face and point size, which defaults to 10.
  static CdxDataMesh Text(const std::u16string& text, const std::u16string& face, float points = 10) {
    CdxDataMesh record;
    record.SetShape(Guid{}, kShapeText3D);
    record.SetText(&text);
    record.font.Set(&face, 400, false, points);
    return record;
  }
};

TEST_F(TextMeshes, ThreeSubsetsWithExactNormals) {
  // The empty face name covers the default face.
  for (const char16_t* face : {u"DejaVu Sans", u"Liberation Serif", u""}) {
    SCOPED_TRACE(testing::Message() << (face[0] ? "face" : "default face"));
    CdxDataMesh record = Text(u"Ag", face);
    BuiltMesh* m = nullptr;
    ASSERT_EQ(BuildMesh(&m, Device(), record, 0), S_OK);
    ASSERT_EQ(m->subsetCount, 3);
    const auto v = Vertices(*m);
    const auto idx = Indices(*m);
    const auto table = Table(*m);
    ASSERT_EQ(table.size(), 3u);
    // Indexed by attribute id: every corner of a front face must have nz -1, of a back face +1,
    // and of a side face exactly 0.
    const float expected[3] = {-1, 1, 0};  // front, back, sides
    for (const D3DXATTRIBUTERANGE& r : table)
      for (DWORD f = r.FaceStart; f < r.FaceStart + r.FaceCount; ++f)
        for (int k = 0; k < 3; ++k) ASSERT_EQ(v[idx[f * 3 + k]].nz, expected[r.AttribId]) << "face " << f;
    EXPECT_EQ(MapSubsetToAttribute(*m, 0), 0);
  }
}

TEST_F(TextMeshes, PlacementAndExtentWithAndWithoutFillingTheArea) {
  CdxDataMesh record = Text(u"HELL", u"Liberation Sans", 20);  // s = 2; flat on the baseline
  BuiltMesh *line = nullptr, *fills = nullptr;
  ASSERT_EQ(BuildMesh(&line, Device(), record, 0), S_OK);
  // The fill flag is part of the cache key, so this is a second entry.
  ASSERT_EQ(BuildMesh(&fills, Device(), record, kObjectFlagTextFillsArea), S_OK);
  ASSERT_NE(line, fills);
  D3DXVECTOR3 lo, hi, flo, fhi;
  GetMeshBounds(*line, &lo, &hi);
  GetMeshBounds(*fills, &flo, &fhi);
  // Both are centred in x and z and 0.5 x 0.1 deep.
  for (const auto& [a, b] : {std::pair{lo, hi}, {flo, fhi}}) {
    EXPECT_NEAR(a.x, -b.x, 1e-5);
    EXPECT_NEAR(a.z, -0.025f, 1e-6);
    EXPECT_NEAR(b.z, 0.025f, 1e-6);
  }
  EXPECT_EQ(line->extentIsUnit, 0);
  EXPECT_NEAR(line->extent[0], hi.x - lo.x, 1e-5);
  EXPECT_FLOAT_EQ(line->extent[1], 2.0f) << "one text line high, whatever the letters";
  EXPECT_NEAR(line->extent[2], 0.05f, 1e-6);
  // The line is moved down by a quarter em before scaling: its baseline sits at -0.5.
  EXPECT_NEAR(lo.y, -0.5f, 1e-5);
  // Filling the area centres the text's own box, which is the extent.
  EXPECT_NEAR(flo.y, -fhi.y, 1e-5);
  // With the fill flag, the y bounds centre on 0 and the height extent is their span, while the
  // width matches the plain line.
  EXPECT_NEAR(fills->extent[1], fhi.y - flo.y, 1e-5);
  EXPECT_NEAR(fills->extent[0], line->extent[0], 1e-5);
}

TEST_F(TextMeshes, GlyphsTakeTheirFaceAndCharacterFromTheCode) {
  // Symbol (second byte 4) draws its digits from an installed font.
  CdxDataMesh record;
  record.SetShape(Guid{}, 0xF1000431);
  BuiltMesh* m = nullptr;
  // The build writes face "Symbol" and character 0xF031 into this record, and the entry keeps the
  // filled-in copy.
  ASSERT_EQ(BuildMesh(&m, Device(), record, 0), S_OK);
  EXPECT_EQ(record.font.FaceName(), u"Symbol");
  EXPECT_EQ(record.text3D, std::u16string(1, char16_t(0xF031)));
  EXPECT_EQ(m->description.text3D, record.text3D) << "the entry keeps the changed record";
  EXPECT_EQ(m->subsetCount, 3);
  D3DXVECTOR3 lo, hi;
  GetMeshBounds(*m, &lo, &hi);
  // A glyph is 0.125 deep, against 0.05 for the text line above.
  EXPECT_NEAR(hi.z - lo.z, 0.125f, 1e-6);
  EXPECT_NEAR(m->extent[2], 0.125f, 1e-6);
  EXPECT_NEAR(m->extent[1], hi.y - lo.y, 1e-6);

  // The same record again shares the mesh.
  BuiltMesh* again = nullptr;
  ASSERT_EQ(BuildMesh(&again, Device(), record, 0), S_OK);
  EXPECT_EQ(again, m);
  // So do the fresh copies of the document's record that every instance and
  // every equal object brings, with the face and character not yet filled in.
  for (int copy = 0; copy < 3; ++copy) {
    CdxDataMesh instance;
    instance.SetShape(Guid{}, 0xF1000431);
    BuiltMesh* shared = nullptr;
    // Records carrying only the code still reach the same single entry.
    ASSERT_EQ(BuildMesh(&shared, Device(), instance, 0), S_OK);
    EXPECT_EQ(shared, m) << copy;
  }
  EXPECT_EQ(BuiltMeshes().size(), 1u);

  CdxDataMesh wingdings;
  wingdings.SetShape(Guid{}, 0xF1000122);  // Wingdings scissors
  ASSERT_EQ(BuildMesh(&m, Device(), wingdings, 0), S_OK);
  EXPECT_EQ(wingdings.font.FaceName(), u"Wingdings");
}

TEST_F(TextMeshes, FailuresAreReportedAndLeaveNothing) {
  BuiltMesh* m = nullptr;
  CdxDataMesh empty = Text(u"", u"DejaVu Sans");
  // Empty text and text of spaces only must fail, with any failure code.
  EXPECT_TRUE(FAILED(BuildMesh(&m, Device(), empty, 0)));
  CdxDataMesh blank = Text(u"   ", u"DejaVu Sans");
  EXPECT_TRUE(FAILED(BuildMesh(&m, Device(), blank, 0)));
  CdxDataMesh beyond;
  beyond.SetShape(Guid{}, 0xF1000500);
  EXPECT_EQ(BuildMesh(&m, Device(), beyond, 0), E_FAIL);
  EXPECT_EQ(m, nullptr);
  EXPECT_TRUE(BuiltMeshes().empty());
}

TEST_F(TextMeshes, FinerQualityGivesMoreFacesUpToTheCap) {
  CdxDataMesh record = Text(u"@O", u"DejaVu Sans");
  DWORD faces[4] = {};
  const int32_t levels[4] = {-1, 0, 10, 100};
  for (int i = 0; i < 4; ++i) {
    record.tessellationLevel = levels[i];
    BuiltMesh* m = nullptr;
    // Each level makes its own entry, since the level is part of the description.
    ASSERT_EQ(BuildMesh(&m, Device(), record, 0), S_OK);
    faces[i] = m->mesh->GetNumFaces();
  }
  EXPECT_LT(faces[0], faces[1]);
  EXPECT_LT(faces[1], faces[2]);
  EXPECT_EQ(faces[2], faces[3]) << "level 100 is capped at the finest quality";
  EXPECT_LT(faces[3], 8000u) << "two letters at the finest tessellation";
}

}  // namespace
