/*
 * Checks the mesh assembly routines against a recording device. CreateMeshFromArrays turns vertex
 * and index arrays into a BuiltMesh, and splits its attribute table by explicit counts, by an even
 * split or by which way the faces point. Each result is read back through the MeshTest helpers.
 * Later cases transform an entry and read its bounds, convert a richer vertex layout through
 * FinishMesh, append one entry's subsets after another's, and set the extent and subset-order
 * fields directly.
 */
#include "player/runtime/meshes/mesh_assembly.h"

#include <cmath>

#include "tests/player/runtime/meshes/mesh_fixture.h"

using namespace player::runtime;

namespace {

class Assembly : public MeshTest {
 protected:
  // `faces` separate triangles in the plane z = 0 facing -z (or +z with `back`).
  static void Triangles(uint32_t faces, std::vector<MeshVertex>* v, std::vector<uint32_t>* i, float nz = -1) {
    // Each face gets three fresh vertices, (f,0), (f,1) and (f+1,0), so no vertex is shared.
    // Indices start at the current vertex count, so repeated calls append to the same arrays.
    for (uint32_t f = 0; f < faces; ++f) {
      const float x = float(f);
      for (const auto& [px, py] : {std::pair{x, 0.0f}, {x, 1.0f}, {x + 1, 0.0f}}) {
        i->push_back(static_cast<uint32_t>(v->size()));
        v->push_back({px, py, 0, 0, 0, nz, 0, 0});
      }
    }
  }
};

TEST_F(Assembly, EvenSplitsAndFaceCounts) {
  struct Case {
    uint32_t faces;
    uint16_t subsets;
    std::vector<uint32_t> counts;  // empty: split evenly
    std::vector<DWORD> expected;   // faces per resulting subset
  };
  // 100 faces in 2 subsets split 50/50. 101 faces do not divide by 2 and stay one subset, 2 faces
  // cannot fill 5 subsets, and a count of 0 also gives one subset. Explicit counts are used as
  // given.
  const Case cases[] = {
      {12, 6, {2, 2, 2, 2, 2, 2}, {2, 2, 2, 2, 2, 2}},
      {100, 2, {}, {50, 50}},
      {101, 2, {}, {101}},  // does not divide: one subset
      {2, 5, {}, {2}},      // fewer faces than subsets: one subset
      {7, 0, {}, {7}},
      {10, 3, {1, 6, 3}, {1, 6, 3}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.faces << " faces, " << c.subsets << " subsets");
    std::vector<MeshVertex> v;
    std::vector<uint32_t> i;
    Triangles(c.faces, &v, &i);
    BuiltMesh entry;
    // An empty counts vector goes in as a null pointer, which selects the even split.
    ASSERT_EQ(CreateMeshFromArrays(Device(), v.data(), &entry, uint32_t(v.size()), i.data(), uint32_t(i.size()),
                                   c.counts.empty() ? nullptr : c.counts.data(), c.subsets, 0, kTextureKeep),
              S_OK);
    EXPECT_EQ(entry.subsetCount, c.expected.size());
    const auto table = Table(entry);
    ASSERT_EQ(table.size(), c.expected.size());
    for (size_t s = 0; s < table.size(); ++s) {
      EXPECT_EQ(table[s].AttribId, s);
      EXPECT_EQ(table[s].FaceCount, c.expected[s]);
    }
  }
}

// A null device is refused as an invalid call and 10001 subsets as too big, and neither failure
// leaves a mesh in the entry.
TEST_F(Assembly, RefusesWhatCannotBeBuilt) {
  std::vector<MeshVertex> v;
  std::vector<uint32_t> i;
  Triangles(1, &v, &i);
  BuiltMesh entry;
  EXPECT_EQ(CreateMeshFromArrays(nullptr, v.data(), &entry, 3, i.data(), 3, nullptr, 1, 0, kTextureKeep),
            D3DERR_INVALIDCALL);
  EXPECT_EQ(CreateMeshFromArrays(Device(), v.data(), &entry, 3, i.data(), 3, nullptr, 10001, 0, kTextureKeep),
            TYPE_E_SIZETOOBIG);
  EXPECT_FALSE(entry.mesh);
}

TEST_F(Assembly, PlanarCoordinatesOfAFlatLineAreZeroNotNaN) {
  // Three points on the x axis: no extent in y (and none in z).
  const MeshVertex v[3] = {{0, 0, 0, 0, 0, -1, 9, 9}, {1, 0, 0, 0, 0, -1, 9, 9}, {2, 0, 0, 0, 0, -1, 9, 9}};
  const uint32_t i[3] = {0, 1, 2};
  BuiltMesh entry;
  // Planar texturing spreads x over its extent, so x = 0, 1, 2 give u = 0, 0.5, 1. The y extent is
  // zero, and v must come out 0 rather than the NaN of 0/0.
  ASSERT_EQ(CreateMeshFromArrays(Device(), v, &entry, 3, i, 3, nullptr, 1, 0, kTexturePlanar), S_OK);
  for (const MeshVertex& m : Vertices(entry)) {
    EXPECT_FLOAT_EQ(m.u, m.x / 2);
    EXPECT_EQ(m.v, 0.0f);
  }
}

TEST_F(Assembly, FacingSortsFrontBackAndSides) {
  std::vector<MeshVertex> v;
  std::vector<uint32_t> i;
  // The groups arrive as back (2 faces), side (1) and front (3), yet the table must list front,
  // back and sides in that order, giving counts 3, 2, 1.
  Triangles(2, &v, &i, 1);   // back
  Triangles(1, &v, &i, 0);   // side
  Triangles(3, &v, &i, -1);  // front
  BuiltMesh entry;
  ASSERT_EQ(CreateMeshFromArrays(Device(), v.data(), &entry, uint32_t(v.size()), i.data(), uint32_t(i.size()),
                                 nullptr, 0, 0, kTextureFacing),
            S_OK);
  const auto table = Table(entry);
  ASSERT_EQ(table.size(), 3u);
  EXPECT_EQ(table[0].FaceCount, 3u);
  EXPECT_EQ(table[1].FaceCount, 2u);
  EXPECT_EQ(table[2].FaceCount, 1u);

  // Nothing faces the front: everything is subset 0.
  v.clear();
  i.clear();
  // All four faces point +z. With no front faces the mesh becomes one subset with id 0.
  Triangles(4, &v, &i, 1);
  BuiltMesh back;
  back.subsetCount = 0;
  ASSERT_EQ(CreateMeshFromArrays(Device(), v.data(), &back, uint32_t(v.size()), i.data(), uint32_t(i.size()),
                                 nullptr, 0, 0, kTextureFacing),
            S_OK);
  ASSERT_EQ(Table(back).size(), 1u);
  EXPECT_EQ(Table(back)[0].AttribId, 0u);
}

TEST_F(Assembly, TransformScalesMovesAndKeepsNormalsUnit) {
  std::vector<MeshVertex> v = {{1, 1, 1, 1, 1, 0, 0.5f, 0.5f}, {2, 1, 1, 0, 0, -1, 1, 0}, {1, 2, 1, 0, 0, -1, 0, 1}};
  const uint32_t i[3] = {0, 1, 2};
  BuiltMesh entry;
  ASSERT_EQ(CreateMeshFromArrays(Device(), v.data(), &entry, 3, i, 3, nullptr, 1, 0, kTextureKeep), S_OK);
  // A zero scale factor counts as 1; translation after the scale.
  ASSERT_EQ(TransformMeshVertices(&entry, 1, 0, 0, 0, 0, 2, 0, 0, 1), S_OK);
  // The expected values trace a scale of (1,2,1) and then a shift of (1,0,0), so (1,1,1) becomes
  // (2,2,1). The normal (1,1,0) is divided by the scale to (1,0.5,0), normalised to (2,1,0)/sqrt5
  // and negated.
  for (const MeshVertex& m : Vertices(entry)) {
    // Only the first vertex has nz 0, before and after the transform.
    if (m.nz != 0) continue;
    EXPECT_FLOAT_EQ(m.x, 2);
    EXPECT_FLOAT_EQ(m.y, 2);
    EXPECT_FLOAT_EQ(m.z, 1);
    // (1, 1, 0) / (1, 2, 1) normalised and inverted.
    EXPECT_NEAR(m.nx, -2 / std::sqrt(5.0f), 1e-6);
    EXPECT_NEAR(m.ny, -1 / std::sqrt(5.0f), 1e-6);
  }
  // The other corners, (2,1,1) and (1,2,1), become (3,2,1) and (2,4,1).
  D3DXVECTOR3 lo, hi;
  ASSERT_EQ(GetMeshBounds(entry, &lo, &hi), S_OK);
  EXPECT_EQ(lo, D3DXVECTOR3(2, 2, 1));
  EXPECT_EQ(hi, D3DXVECTOR3(3, 4, 1));
}

TEST_F(Assembly, FinishConvertsRicherLayoutsToThePlayersLayout) {
  // Position, normal, a colour and two texture coordinates.
  const DWORD fvf = D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_DIFFUSE | D3DFVF_TEX2;
  platform::gfx::ComPtr<ID3DXMesh> mesh;
  ASSERT_EQ(D3DXCreateMeshFVF(1, 3, 0, fvf, Device(), mesh.ReleaseAndGetAddressOf()), S_OK);
  uint8_t* v = nullptr;
  mesh->LockVertexBuffer(0, reinterpret_cast<void**>(&v));
  const float corners[3][2] = {{0, 0}, {0, 1}, {1, 0}};
  for (int k = 0; k < 3; ++k) {
    // Floats 0-5 are position and normal, float 6 only pads the colour slot, 7-8 are the first
    // texture pair and 9-10 are the second.
    float data[11] = {corners[k][0], corners[k][1], 0, 0, 0, -1, 0, 0.25f, 0.75f, 5, 5};
    std::memcpy(v + k * mesh->GetNumBytesPerVertex(), data, 24);
    // The colour takes bytes 24-27 of each vertex. The first copy fills position and normal, and
    // the second fills both texture pairs from byte 28.
    std::memcpy(v + k * mesh->GetNumBytesPerVertex() + 28, data + 7, 16);
  }
  mesh->UnlockVertexBuffer();
  for (int k = 0; k < 3; ++k) mesh->SetIndex(k, k);
  BuiltMesh entry;
  ASSERT_EQ(FinishMesh(Device(), mesh, &entry, 0, kTextureKeep, 0), S_OK);
  // After conversion each vertex keeps only the first pair, (0.25, 0.75).
  EXPECT_EQ(entry.mesh->GetFVF(), kMeshFvf);
  EXPECT_EQ(entry.subsetCount, 1);
  for (const MeshVertex& m : Vertices(entry)) {
    EXPECT_EQ(m.u, 0.25f);
    EXPECT_EQ(m.v, 0.75f);
  }
  EXPECT_EQ(TransformMeshVertices(&entry, 0, 0, 0, 1, 2, 2, 2, 0, 0), S_OK);
}

TEST_F(Assembly, AppendedPartsFollowTheMainSubsets) {
  std::vector<MeshVertex> v;
  std::vector<uint32_t> i;
  Triangles(4, &v, &i);
  BuiltMesh main, part;
  ASSERT_EQ(CreateMeshFromArrays(Device(), v.data(), &main, uint32_t(v.size()), i.data(), uint32_t(i.size()),
                                 nullptr, 2, 0, kTextureKeep),
            S_OK);
  ASSERT_EQ(CreateMeshFromArrays(Device(), v.data(), &part, uint32_t(v.size()), i.data(), uint32_t(i.size()),
                                 nullptr, 4, 0, kTextureKeep),
            S_OK);
  // Main has 4 faces in 2 subsets and the part has 4 faces in 4. After the append, the part's ids
  // are shifted up by 2, which gives 8 faces, 6 subsets and a last id of 5.
  ASSERT_EQ(AppendMeshPart(&part, &main, Device()), S_OK);
  EXPECT_EQ(main.subsetCount, 6);
  EXPECT_EQ(main.mesh->GetNumFaces(), 8u);
  EXPECT_EQ(Table(main).back().AttribId, 5u);
}

TEST(BuiltMeshEntry, ExtentAndSubsetOrder) {
  BuiltMesh entry;
  SetMeshExtent(&entry, 2, 1, 1);
  EXPECT_EQ(entry.extentIsUnit, 0);
  SetMeshExtent(&entry, 1, 1, 1);
  EXPECT_EQ(entry.extentIsUnit, 1);
  entry.subsetCount = 2;
  UseTripleSubsetOrder(&entry);
  EXPECT_EQ(MapSubsetToAttribute(entry, 0), 0);
  entry.subsetCount = 3;
  // With three subsets, 0 and 1 swap, 2 stays put, and an index past the count passes through
  // unchanged. With two subsets the order call changed nothing.
  UseTripleSubsetOrder(&entry);
  EXPECT_EQ(MapSubsetToAttribute(entry, 0), 1);
  EXPECT_EQ(MapSubsetToAttribute(entry, 1), 0);
  EXPECT_EQ(MapSubsetToAttribute(entry, 2), 2);
  EXPECT_EQ(MapSubsetToAttribute(entry, 7), 7);
}

}  // namespace
