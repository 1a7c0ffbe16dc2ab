// Every shape of the catalogue, built through the builder at quality 5
// (36 segments, 10 rounding steps) unless a case says otherwise.
#include <cmath>

#include "player/runtime/meshes/flat_shapes.h"
#include "player/runtime/meshes/mesh_builder.h"
#include "player/runtime/meshes/solid_shapes.h"
#include "scene_model/mesh_shapes.h"
#include "scene_model/value_names.h"
#include "tests/player/runtime/meshes/mesh_fixture.h"

using namespace player::runtime;
using namespace scene_model;

namespace {

class Shapes : public MeshTest {
 protected:
  BuiltMesh* Build(uint32_t code, float variable = -1, uint32_t flags = 0) {
    CdxDataMesh record;
    record.SetShape(Guid{}, code);
    if (variable >= 0) record.shapeVariable = variable;
    BuiltMesh* entry = nullptr;
    EXPECT_EQ(BuildMesh(&entry, Device(), record, flags), S_OK) << std::hex << code;
    return entry;
  }
};

struct ShapeRow {
  uint32_t code;
  DWORD vertices, faces;
  uint16_t subsets;
  D3DXVECTOR3 lo, hi;
};

const float kH = 0.5f, kT = 0.4330127f;  // half a unit; 0.5 x sin 60 degrees

const ShapeRow kShapeTable[] = {
    {0x0, 8, 6, 2, {-0.0866025f, -0.05f, 0}, {0.0866025f, 0.1f, 0}},  // point
    {0x1, 10, 8, 2, {-kH, -kH, 0}, {kH, kH, 0}},                       // square
    {0x3, 8, 6, 2, {-kT, -0.25f, 0}, {kT, kH, 0}},                     // triangle: corner up
    {0x4, 10, 8, 2, {-kH, -kH, 0}, {kH, kH, 0}},                       // diamond: corner up
    {0x6, 14, 12, 2, {-kH, -kT, 0}, {kH, kT, 0}},                      // hexagon: flat top
    {0x101, 74, 72, 2, {-kH, -kH, 0}, {kH, kH, 0}},                    // disc
    {0x25A, 74, 70, 2, {0, 0, 0}, {kH, kH, 0}},                        // disc segment 90
    {0x45A, 74, 70, 2, {-kH, -kH, 0}, {kH, kH, 0}},                    // slice 90
    {0x605, 22, 20, 2, {-0.4755283f, -0.4045085f, 0}, {0.4755283f, kH, 0}},   // 5 point star
    {0x10000605, 62, 40, 3, {-0.4755283f, -0.4045085f, -kH}, {0.4755283f, kH, kH}},
    // Rounded corners (v = 0.2) reach (a - rho) / cos(pi / n) + rho from the centre.
    {0x705, 132, 130, 2, {-0.4613f, -0.4045085f, 0}, {0.4613f, 0.4809f, 0}},  // pentagon rounded
    {0x10000704, 314, 208, 3, {-0.4707f, -0.4707f, -kH}, {0.4707f, 0.4707f, kH}},  // square rounded ext., diamond
    {0x104, 106, 104, 2, {-kH, -kH, 0}, {kH, kH, 0}},                  // square rounded
    {0x10001104, 314, 208, 3, {-kH, -kH, -kH}, {kH, kH, kH}},
    {0x102, 144, 144, 2, {-kH, -kH, 0}, {kH, kH, 0}},                  // washer
    {0x103, 148, 144, 2, {-kH, -kH, 0}, {kH, kH, 0}},                  // halo
    {0x10000000, 24, 12, 6, {-kH, -kH, -kH}, {kH, kH, kH}},            // cube
    {0x10000003, 26, 18, 3, {-kT, -kH, -0.25f}, {kT, kH, kH}},         // triangular prism
    {0x10000104, 24, 16, 1, {-kH, -kH, -kH}, {kH, kH, kH}},            // square tunnel
    {0x10000204, 15, 12, 2, {-kH, -kH, -kH}, {kH, kH, kH}},            // square pyramid
    {0x10000304, 20, 24, 1, {-kH, -kH, -kH}, {kH, kH, kH}},            // square diamond
    {0x10001001, 594, 1152, 1, {-0.4979f, -kH, -0.4979f}, {0.4979f, kH, 0.4979f}},  // sphere: no row on the equator
    {0x10001002, 16, 24, 1, {-0.375f, -kH, -kT}, {0.375f, kH, kT}},    // low-quality sphere: 6 segments
    {0x10001003, 185, 216, 3, {-kH, -kH, -kH}, {kH, kH, kH}},          // cylinder
    {0x10001004, 111, 108, 2, {-kH, -kH, -kH}, {kH, kH, kH}},          // cone
    {0x10001005, 148, 216, 1, {-kH, -kH, -kH}, {kH, kH, kH}},          // bicone
    {0x10001006, 593, 1080, 2, {-kH, 0, -kH}, {kH, kH, kH}},           // hemisphere
    {0x11000001, 594, 1152, 1, {-0.2489f, -kH, -0.2489f}, {0.2489f, 0.4961f, 0.2489f}},  // prolate spheroid
    {0x11000005, 1296, 2592, 1, {-kH, -kH, -0.125f}, {kH, kH, 0.125f}},          // torus
    {0x11000003, 705, 1260, 1, {-0.391f, -0.51f, -0.391f}, {0.391f, kH, 0.391f}},  // balloon and its knot
    {0x11000004, 618, 1164, 7, {-0.384f, -0.5f, -0.384f}, {0.384f, 0.525f, 0.384f}},  // envelope and basket
};

TEST_F(Shapes, CountsSubsetsAndBounds) {
  for (const ShapeRow& row : kShapeTable) {
    SCOPED_TRACE(testing::Message() << std::hex << "code 0x" << row.code);
    BuiltMesh* m = Build(row.code);
    ASSERT_TRUE(m && m->mesh);
    EXPECT_EQ(m->mesh->GetNumVertices(), row.vertices);
    EXPECT_EQ(m->mesh->GetNumFaces(), row.faces);
    EXPECT_EQ(m->subsetCount, row.subsets);
    EXPECT_EQ(m->subsetCount, BuiltInShapeSubsetNames(row.code).size()) << "one subset per name";
    D3DXVECTOR3 lo, hi;
    ASSERT_EQ(GetMeshBounds(*m, &lo, &hi), S_OK);
    const float tolerance = 1e-3f;
    EXPECT_NEAR(lo.x, row.lo.x, tolerance);
    EXPECT_NEAR(lo.y, row.lo.y, tolerance);
    EXPECT_NEAR(lo.z, row.lo.z, tolerance);
    EXPECT_NEAR(hi.x, row.hi.x, tolerance);
    EXPECT_NEAR(hi.y, row.hi.y, tolerance);
    EXPECT_NEAR(hi.z, row.hi.z, tolerance);
  }
}

// Every named shape, and the ends of the catalogue's ranges.
std::vector<uint32_t> AllShapeCodes() {
  std::vector<uint32_t> codes;
  for (const ValueNameEntry* row = value_names::kShapes; row->name; ++row)
    if (row->word1 < kShapeText3D) codes.push_back(row->word1);
  for (uint32_t c : {0x3u, 0x4u, 0x5u, 0x6u, 0x18u, 0x32u}) codes.push_back(c);
  for (uint32_t base : {0x10000000u, 0x10000100u, 0x10000200u, 0x10000300u})
    for (uint32_t n : {3u, 4u, 5u, 12u, 255u}) codes.push_back(base + n);
  for (uint32_t c : {0x201u, 0x20Bu, 0x25Au, 0x2B4u, 0x33Bu, 0x367u}) codes.push_back(c);
  for (uint32_t c : {0x401u, 0x40Bu, 0x45Au, 0x4E1u, 0x567u}) codes.push_back(c);
  for (uint32_t n : {3u, 5u, 24u, 255u}) {
    codes.push_back(0x600 + n);
    codes.push_back(0x10000600 + n);
  }
  for (uint32_t n : {3u, 4u, 5u, 6u, 12u, 255u}) {
    codes.push_back(0x700 + n);
    codes.push_back(0x10000700 + n);
  }
  for (uint32_t c = 0x10001001; c <= 0x10001006; ++c) codes.push_back(c);
  for (uint32_t c = 0x11000001; c <= 0x11000006; ++c) codes.push_back(c);
  return codes;
}

// Each triangle, taken clockwise as its front, faces the way its vertex normals point.
void ExpectFacesAgreeWithNormals(const BuiltMesh& m, const std::vector<MeshVertex>& v,
                                 const std::vector<DWORD>& idx) {
  int wrong = 0;
  for (size_t f = 0; f + 2 < idx.size(); f += 3) {
    const D3DXVECTOR3 p0 = MeshTest::Position(v[idx[f]]), p1 = MeshTest::Position(v[idx[f + 1]]),
                      p2 = MeshTest::Position(v[idx[f + 2]]);
    const D3DXVECTOR3 e1 = p1 - p0, e2 = p2 - p0;
    D3DXVECTOR3 g;
    D3DXVec3Cross(&g, &e1, &e2);
    const float area = D3DXVec3Length(&g);
    if (area < 1e-7f) continue;  // collapsed faces (tips, corners of zero rounding) face nowhere
    for (int k = 0; k < 3; ++k) {
      const D3DXVECTOR3 n = MeshTest::Normal(v[idx[f + k]]);
      ASSERT_TRUE(std::isfinite(n.x) && std::isfinite(n.y) && std::isfinite(n.z));
      if (D3DXVec3Dot(&g, &n) <= 0 && ++wrong <= 3)
        ADD_FAILURE() << "face " << f / 3 << " corner " << k << " normal (" << n.x << ", " << n.y << ", " << n.z
                      << ") against face normal (" << g.x / area << ", " << g.y / area << ", " << g.z / area << ")";
    }
  }
  EXPECT_EQ(wrong, 0) << m.mesh->GetNumFaces() << " faces";
}

TEST_F(Shapes, EveryShapeHasItsSubsetsAndFacesAgreeWithNormals) {
  for (int quality : {0, 5, 10}) {
    Player().QualityResolution = quality;
    for (uint32_t code : AllShapeCodes()) {
      for (float variable : {-1.0f, 0.00001f, 0.99999f}) {
        SCOPED_TRACE(testing::Message() << "quality " << quality << std::hex << " code 0x" << code
                                        << " variable " << variable);
        BuiltMesh* m = Build(code, variable);
        ASSERT_TRUE(m);
        EXPECT_EQ(m->subsetCount, BuiltInShapeSubsetNames(code).size());
        EXPECT_EQ(Table(*m).size(), m->subsetCount);
        ExpectFacesAgreeWithNormals(*m, Vertices(*m), Indices(*m));
      }
    }
    ReleaseAllMeshes();
  }
}

TEST_F(Shapes, TorusVariableAboveOneStaysConsistent) {
  for (float v : {0.5f, 1.0f, 1.5f, 1.99999f}) {
    SCOPED_TRACE(v);
    BuiltMesh* m = Build(0x11000005, v);
    ASSERT_TRUE(m);
    ExpectFacesAgreeWithNormals(*m, Vertices(*m), Indices(*m));
    D3DXVECTOR3 lo, hi;
    GetMeshBounds(*m, &lo, &hi);
    EXPECT_NEAR(hi.x, 0.5f, 1e-3f);
    EXPECT_NEAR(hi.z, 0.25f * v, 1e-3f);
  }
}

TEST_F(Shapes, FlatEdgeCases) {
  // Square corners at (+-0.5, +-0.5); a pentagon and a triangle have a corner on top.
  for (const MeshVertex& p : Vertices(*Build(0x1))) {
    if (p.x != 0 || p.y != 0) {
      EXPECT_NEAR(std::fabs(p.x), 0.5f, 1e-6);
      EXPECT_NEAR(std::fabs(p.y), 0.5f, 1e-6);
    }
  }
  bool cornerUp = false;
  for (const MeshVertex& p : Vertices(*Build(0x5))) cornerUp = cornerUp || (p.x == 0 && p.y == 0.5f);
  EXPECT_TRUE(cornerUp);

  // A star with v = 1 is a regular decagon.
  for (const MeshVertex& p : Vertices(*Build(0x605, 1.0f))) {
    if (p.x != 0 || p.y != 0) {
      EXPECT_NEAR(std::hypot(p.x, p.y), 0.5f, 1e-5);  // v is kept below 1
    }
  }

  // A 3D star's subsets: 10 front, 10 back and 20 side faces.
  const auto table = Table(*Build(0x10000605));
  ASSERT_EQ(table.size(), 3u);
  EXPECT_EQ(table[0].FaceCount, 10u);
  EXPECT_EQ(table[1].FaceCount, 10u);
  EXPECT_EQ(table[2].FaceCount, 20u);
}

TEST_F(Shapes, RingsHaveAFrontAndABackSubset) {
  for (uint32_t code : {0x102u, 0x103u}) {
    BuiltMesh* m = Build(code);
    const auto v = Vertices(*m);
    const auto idx = Indices(*m);
    for (const D3DXATTRIBUTERANGE& r : Table(*m))
      for (DWORD f = r.FaceStart; f < r.FaceStart + r.FaceCount; ++f)
        EXPECT_EQ(v[idx[f * 3]].nz, r.AttribId == 0 ? -1.0f : 1.0f);
  }
  // The washer's width: v = 1 leaves a pin hole, v near 0 a hair-thin ring.
  for (const auto& [v, inner] : {std::pair{1.0f, 0.000005f}, {0.0f, 0.499995f}}) {
    float smallest = 1;
    for (const MeshVertex& p : Vertices(*Build(0x102, v))) smallest = std::min(smallest, std::hypot(p.x, p.y));
    EXPECT_NEAR(smallest, inner, 1e-6);
  }
}

TEST_F(Shapes, SlicePictureFollowsEachSide) {
  // The front is seen with x to the right, the back mirrored.
  for (const MeshVertex& p : Vertices(*Build(0x45A))) {
    EXPECT_NEAR(p.u, p.nz < 0 ? p.x + 0.5f : 0.5f - p.x, 1e-6);
    EXPECT_NEAR(p.v, 0.5f - p.y, 1e-6);
    EXPECT_GE(p.u, -1e-6);
    EXPECT_LE(p.u, 1 + 1e-6);
  }
}

TEST_F(Shapes, RoundedOutlinesAreCentredAndSymmetric) {
  struct Case {
    uint32_t code;
    float variable;
    int quality;
  };
  for (const Case& c : {Case{0x104, 0.2f, 5}, Case{0x104, 1.0f, 0}, Case{0x104, 1.0f, 10}, Case{0x704, 0.5f, 5},
                        Case{0x705, 0.3f, 3}, Case{0x703, 1.0f, 7}, Case{0x10001104, 0.7f, 2}}) {
    SCOPED_TRACE(testing::Message() << std::hex << c.code << std::dec << " v " << c.variable << " q " << c.quality);
    Player().QualityResolution = c.quality;
    const auto v = Vertices(*Build(c.code, c.variable));
    float lo = 1, hi = -1, left = 1, right = -1;
    for (const MeshVertex& p : v) {
      lo = std::min(lo, p.y);
      hi = std::max(hi, p.y);
      left = std::min(left, p.x);
      right = std::max(right, p.x);
      EXPECT_LE(std::fabs(p.x), 0.5f + 1e-5f);
      EXPECT_LE(std::fabs(p.y), 0.5f + 1e-5f);
    }
    EXPECT_NEAR(left, -right, 1e-5f) << "symmetric about the y axis";
    if (c.code == 0x104 || c.code == 0x704) {
      EXPECT_NEAR(lo, -hi, 1e-5f);
    }
    // Every front outline point has its mirror image among the points.
    for (const MeshVertex& p : v) {
      bool mirrored = false;
      for (const MeshVertex& q : v) mirrored = mirrored || (std::fabs(q.x + p.x) < 1e-5f && std::fabs(q.y - p.y) < 1e-5f);
      EXPECT_TRUE(mirrored) << p.x << ", " << p.y;
    }
    if (c.variable == 1.0f) {  // a circle of the apothem's radius
      const float apothem = c.code == 0x703 ? 0.25f : 0.5f;
      for (const MeshVertex& p : v) {
        if (p.nz != 0 && (p.x != 0 || p.y != 0)) {
          EXPECT_NEAR(std::hypot(p.x, p.y), apothem, 1e-5f);
        }
      }
    }
  }
}

TEST_F(Shapes, SolidEdgeCases) {
  // Prism faces are flat: each side face's corners share one normal.
  BuiltMesh* prism = Build(0x10000003);
  const auto v = Vertices(*prism);
  const auto idx = Indices(*prism);
  for (size_t f = 0; f < idx.size(); f += 3) {
    for (int k = 1; k < 3; ++k) {
      const D3DXVECTOR3 d = Normal(v[idx[f]]) - Normal(v[idx[f + k]]);
      EXPECT_LT(D3DXVec3Length(&d), 1e-6f);
    }
  }
  // Prism and cylinder draw material subset 0 ("Sides") with their side faces.
  EXPECT_EQ(MapSubsetToAttribute(*prism, 0), 1);
  EXPECT_EQ(Table(*prism)[1].FaceCount, 12u);

  // A cone's apex: S + 1 vertices at one point, u = 0.5, normals tilted 45 degrees.
  int apex = 0;
  for (const MeshVertex& p : Vertices(*Build(0x10001004))) {
    if (p.y == 0.5f) {
      ++apex;
      EXPECT_EQ(p.u, 0.5f);
      EXPECT_NEAR(p.ny, std::sqrt(0.5f), 1e-6);
    }
  }
  EXPECT_EQ(apex, 37);

  // The hemisphere's bottom is flat at y = 0 and a subset of its own.
  BuiltMesh* dome = Build(0x10001006);
  const auto dv = Vertices(*dome);
  const auto di = Indices(*dome);
  const auto table = Table(*dome);
  ASSERT_EQ(table.size(), 2u);
  for (DWORD f = table[1].FaceStart; f < table[1].FaceStart + table[1].FaceCount; ++f)
    for (int k = 0; k < 3; ++k) EXPECT_EQ(dv[di[f * 3 + k]].y, 0.0f);
}

TEST_F(Shapes, HotAirBalloonSubsetsMatchItsNames) {
  BuiltMesh* m = Build(0x11000004);
  const auto table = Table(*m);
  ASSERT_EQ(table.size(), 7u);
  EXPECT_EQ(table[0].FaceCount, 1152u);  // envelope
  for (size_t s = 1; s < 7; ++s) EXPECT_EQ(table[s].FaceCount, 2u);
  // The basket hangs below the envelope.
  const auto v = Vertices(*m);
  const auto idx = Indices(*m);
  for (DWORD f = table[1].FaceStart; f < table[6].FaceStart + 2; ++f) EXPECT_LT(v[idx[f * 3]].y, -0.39f);
}

TEST_F(Shapes, GeneratorsRefuseDegenerateArguments) {
  BuiltMesh* out = reinterpret_cast<BuiltMesh*>(1);
  EXPECT_EQ(BuildRoundedPolygon(&out, Device(), 2, 0.5f, 0.2f, 4, 0, 0), E_INVALIDARG);
  EXPECT_EQ(out, nullptr);
  EXPECT_EQ(BuildFlatFan(&out, Device(), 1, 0.5f, 0, 1.0f, 0, -1, 0), E_INVALIDARG);
  EXPECT_EQ(BuildCube(&out, nullptr), D3DERR_INVALIDCALL);
  EXPECT_TRUE(BuiltMeshes().empty());
}

}  // namespace
