/*
 * Tests detail selection and the builder's cache. ComputeMeshDetail turns quality and tessellation
 * level into segment and rounding-step counts. BuildMesh finds or creates a BuiltMesh in the
 * shared list, keyed on the record's description and some object flags, and a failed build must
 * add nothing. SameMeshDescription compares every field bit for bit.
 */
#include "player/runtime/meshes/mesh_builder.h"

#include <cmath>

#include "tests/player/runtime/meshes/mesh_fixture.h"

using namespace player::runtime;
using namespace scene_model;

namespace {

TEST(MeshDetail, SegmentsAndRoundingByQualityAndLevel) {
  struct Row {
    int quality;
    int32_t level;
    uint16_t segments, steps;
  };
  // Quality 5 at level 0 gives 36 segments and 10 steps. Level -1 halves the segments to 18 and
  // level 1 doubles them to 72, while levels 10 and 100 both stop at 232/22. Quality 0 or below
  // gives 6 segments and no rounding, and quality 12 matches 10.
  const Row rows[] = {
      {5, 0, 36, 10},    {5, -1, 18, 8},    {5, 1, 72, 12},   {5, 10, 232, 22}, {5, 100, 232, 22},
      {0, -1, 6, 0},     {0, 0, 6, 0},      {10, 0, 116, 20}, {10, 1, 232, 22}, {10, -1, 58, 18},
      {7, 0, 62, 14},    {2, 1, 24, 6},     {1, -1, 6, 0},    {12, 0, 116, 20}, {-3, 0, 6, 0},
  };
  for (const Row& r : rows) {
    const MeshDetail d = ComputeMeshDetail(r.quality, r.level);
    EXPECT_EQ(d.segments, r.segments) << r.quality << "/" << r.level;
    EXPECT_EQ(d.roundingSteps, r.steps) << r.quality << "/" << r.level;
  }
}

class Builder : public MeshTest {
 protected:
  static CdxDataMesh Shape(uint32_t code) {
    CdxDataMesh record;
    record.SetShape(Guid{}, code);
    return record;
  }
};

TEST_F(Builder, EqualRecordsAndFlagsShareOneMesh) {
  CdxDataMesh a = Shape(0x10001001), b = Shape(0x10001001);
  BuiltMesh *first = nullptr, *second = nullptr, *inverted = nullptr, *cancelled = nullptr;
  // These flag bits share the entry built with flags 0, and the stored meshFlags stays 0.
  ASSERT_EQ(BuildMesh(&first, Device(), a, 0x80000001), S_OK);  // flags outside the key do not matter
  ASSERT_EQ(BuildMesh(&second, Device(), b, 0), S_OK);
  EXPECT_EQ(first, second);
  EXPECT_EQ(BuiltMeshes().size(), 1u);
  EXPECT_EQ(first->meshFlags, 0u);

  ASSERT_EQ(BuildMesh(&inverted, Device(), b, kObjectFlagInverseNormals), S_OK);
  // Each flag combination gets its own entry. With the keep bit added, the normals match the plain
  // mesh.
  ASSERT_EQ(BuildMesh(&cancelled, Device(), b, kObjectFlagInverseNormals | kObjectFlagKeepNormals), S_OK);
  EXPECT_NE(inverted, first);
  EXPECT_NE(cancelled, inverted);
  EXPECT_EQ(BuiltMeshes().size(), 3u);
  // Inverse normals point inwards; the cancelling bit keeps them outward.
  const auto plain = Vertices(*first), in = Vertices(*inverted), kept = Vertices(*cancelled);
  ASSERT_EQ(plain.size(), in.size());
  for (size_t i = 0; i < plain.size(); ++i) {
    EXPECT_NEAR(in[i].nx, -plain[i].nx, 1e-6);
    EXPECT_NEAR(in[i].ny, -plain[i].ny, 1e-6);
    EXPECT_NEAR(kept[i].ny, plain[i].ny, 1e-6);
  }

  // Any field of the description makes a new mesh.
  CdxDataMesh c = Shape(0x10001001);
  c.tessellationLevel = 1;
  BuiltMesh* finer = nullptr;
  // A level of 1 alone yields a new entry with more vertices.
  ASSERT_EQ(BuildMesh(&finer, Device(), c, 0), S_OK);
  EXPECT_NE(finer, first);
  EXPECT_EQ(finer->description.tessellationLevel, 1);
  EXPECT_GT(finer->mesh->GetNumVertices(), first->mesh->GetNumVertices());

  // Once released, the same record builds a fresh entry.
  ReleaseAllMeshes();
  EXPECT_TRUE(BuiltMeshes().empty());
  BuiltMesh* again = nullptr;
  ASSERT_EQ(BuildMesh(&again, Device(), a, 0), S_OK);
  EXPECT_EQ(BuiltMeshes().size(), 1u);
}

TEST_F(Builder, DescriptionComparesEveryField) {
  const CdxDataMesh base = Shape(0x102);
  std::vector<std::pair<const char*, CdxDataMesh>> changed;
  // Applies one change to a copy of base and labels it for the failure message.
  auto add = [&](const char* what, auto change) {
    CdxDataMesh m = base;
    change(m);
    changed.emplace_back(what, m);
  };
  add("code", [](CdxDataMesh& m) { m.SetShape(Guid{}, 0x103); });
  add("guid", [](CdxDataMesh& m) { Guid g; g.Data1 = 1; m.SetShape(g, 0x102); });
  add("scale", [](CdxDataMesh& m) { m.shapeScale[2] = 2; });
  add("variable", [](CdxDataMesh& m) { m.shapeVariable = 0.25f; });
  add("level", [](CdxDataMesh& m) { m.tessellationLevel = -1; });
  add("text", [](CdxDataMesh& m) { m.text3D = u"x"; });
  add("font", [](CdxDataMesh& m) { m.font.Set(nullptr, 700, false, 1.0f); });
  add("face", [](CdxDataMesh& m) { const std::u16string f = u"Serif"; m.font.Set(&f, 0, false, 1.0f); });
  add("file", [](CdxDataMesh& m) { m.SetSourceFile(std::u16string(u"a.x")); });
  EXPECT_TRUE(SameMeshDescription(base, base));
  for (const auto& [what, m] : changed) EXPECT_FALSE(SameMeshDescription(base, m)) << what;
  CdxDataMesh negativeZero = base;
  negativeZero.shapeVariable = -0.0f;
  CdxDataMesh zero = base;
  zero.shapeVariable = 0.0f;
  // +0 and -0 are equal as floats but differ in the sign bit.
  EXPECT_FALSE(SameMeshDescription(zero, negativeZero)) << "compared bit for bit";
}

TEST_F(Builder, ScaleIsAppliedAfterBuilding) {
  CdxDataMesh record = Shape(0x1);
  record.shapeScale = {2, 1, 1};
  BuiltMesh* m = nullptr;
  ASSERT_EQ(BuildMesh(&m, Device(), record, 0), S_OK);
  D3DXVECTOR3 lo, hi;
  GetMeshBounds(*m, &lo, &hi);
  // The square spans ±0.5, so doubling x moves hi.x to 1 while hi.y stays 0.5.
  EXPECT_NEAR(hi.x, 1.0f, 1e-6);
  EXPECT_NEAR(hi.y, 0.5f, 1e-6);
  for (const MeshVertex& v : Vertices(*m)) EXPECT_NEAR(std::fabs(v.nz), 1.0f, 1e-6);
}

TEST_F(Builder, FailuresLeaveNothingBehind) {
  BuiltMesh* out = nullptr;
  CdxDataMesh square = Shape(0x1);
  // Each failure, whether E_POINTER, E_NOTIMPL or E_FAIL, leaves out null and the list empty.
  EXPECT_EQ(BuildMesh(&out, nullptr, square, 0), E_POINTER);
  for (uint32_t code : {0x2u, 0x33u, 0x200u, 0x368u, 0x10000002u, 0x10001007u, 0x12345678u}) {
    CdxDataMesh unknown = Shape(code);
    EXPECT_EQ(BuildMesh(&out, Device(), unknown, 0), E_NOTIMPL) << std::hex << code;
  }
  CdxDataMesh glyph = Shape(0xF1000500);
  EXPECT_EQ(BuildMesh(&out, Device(), glyph, 0), E_FAIL);
  CdxDataMesh foreign = Shape(0x1);
  Guid g;
  g.Data4[7] = 1;
  foreign.SetShape(g, 0x1);
  EXPECT_EQ(BuildMesh(&out, Device(), foreign, 0), E_NOTIMPL);
  CdxDataMesh url;
  url.AssignSource(SourceKind::Url, Guid{}, 0, u"https://example.invalid/a.x");
  EXPECT_EQ(BuildMesh(&out, Device(), url, 0), E_NOTIMPL);
  EXPECT_EQ(out, nullptr);
  EXPECT_TRUE(BuiltMeshes().empty());
}

}  // namespace
