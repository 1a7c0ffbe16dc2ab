/*
 * Tests the mesh type and its operations: creation and index width, revision counting on locks,
 * cloning, normals, bounds, adjacency, attribute sorting, concatenation, the torus shape,
 * cleaning, welding and simplifying. MakeMesh builds a mesh from a vertex list in one fixed
 * 32-byte layout, and Vertices reads that layout back through VertexData. Quad, Cube and
 * ThreeAttributes give small meshes whose faces and positions the checks can trace by hand, and
 * CheckSortedByAttribute is shared by two optimize runs.
 */
#include "platform/gfx/meshes/mesh.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <set>

#include "platform/gfx/math/d3dx_math.h"
#include "platform/gfx/meshes/mesh_ops.h"

namespace {

using platform::gfx::ComPtr;

// Position, normal and one texture coordinate pair: 12 + 12 + 8 bytes, the layout of Vertex.
constexpr DWORD kFvf = D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX1;

struct Vertex {
  D3DXVECTOR3 p, n;
  float u = 0, v = 0;
};
// The memcpy in MakeMesh and Vertices relies on this size matching the mesh's bytes per vertex.
static_assert(sizeof(Vertex) == 32);

// The face count is indices.size() / 3; with no attributes given, the attribute buffer is left as
// creation made it.
ComPtr<ID3DXMesh> MakeMesh(const std::vector<Vertex>& vertices, const std::vector<DWORD>& indices,
                           const std::vector<DWORD>& attributes = {}) {
  ComPtr<ID3DXMesh> m;
  EXPECT_EQ(D3DXCreateMeshFVF(static_cast<DWORD>(indices.size() / 3), static_cast<DWORD>(vertices.size()), 0, kFvf,
                              nullptr, m.ReleaseAndGetAddressOf()),
            S_OK);
  void* v = nullptr;
  m->LockVertexBuffer(0, &v);
  std::memcpy(v, vertices.data(), vertices.size() * sizeof(Vertex));
  m->UnlockVertexBuffer();
  // Indices go through SetIndex, so the helper works for 16- and 32-bit index buffers alike.
  for (size_t i = 0; i < indices.size(); ++i) m->SetIndex(i, indices[i]);
  DWORD* a = nullptr;
  m->LockAttributeBuffer(0, &a);
  for (size_t f = 0; f < attributes.size(); ++f) a[f] = attributes[f];
  m->UnlockAttributeBuffer();
  return m;
}

// Only valid for meshes in the 32-byte kFvf layout; the torus's 24-byte vertices are read by hand
// instead.
std::vector<Vertex> Vertices(const ID3DXMesh& m) {
  std::vector<Vertex> out(m.GetNumVertices());
  std::memcpy(out.data(), m.VertexData().data(), out.size() * sizeof(Vertex));
  return out;
}

// A unit quad in z = 0 facing -z (clockwise seen from the front).
ComPtr<ID3DXMesh> Quad() {
  // Faces (0,1,2) and (0,2,3) share the edge between vertices 0 and 2.
  return MakeMesh({{{0, 0, 0}, {}}, {{0, 1, 0}, {}}, {{1, 1, 0}, {}}, {{1, 0, 0}, {}}}, {0, 1, 2, 0, 2, 3});
}

// The cube [-1, 1]^3 with outward faces: 8 shared corners, or 4 corners per side.
ComPtr<ID3DXMesh> Cube(bool shareCorners) {
  // Each side as four corners, clockwise when seen from outside.
  const int sides[6][4][3] = {
      {{-1, -1, -1}, {-1, 1, -1}, {1, 1, -1}, {1, -1, -1}},  // -z
      {{1, -1, 1}, {1, 1, 1}, {-1, 1, 1}, {-1, -1, 1}},      // +z
      {{-1, -1, 1}, {-1, 1, 1}, {-1, 1, -1}, {-1, -1, -1}},  // -x
      {{1, -1, -1}, {1, 1, -1}, {1, 1, 1}, {1, -1, 1}},      // +x
      {{-1, 1, -1}, {-1, 1, 1}, {1, 1, 1}, {1, 1, -1}},      // +y
      {{-1, -1, 1}, {-1, -1, -1}, {1, -1, -1}, {1, -1, 1}},  // -y
  };
  std::vector<Vertex> vertices;
  std::vector<DWORD> indices;
  // With shareCorners, an existing vertex at the same position is reused, giving 8 vertices;
  // otherwise each side adds four, giving 24, with side s at indices 4s to 4s + 3.
  auto vertexAt = [&](const int* c) -> DWORD {
    const D3DXVECTOR3 p{static_cast<float>(c[0]), static_cast<float>(c[1]), static_cast<float>(c[2])};
    if (shareCorners)
      for (size_t i = 0; i < vertices.size(); ++i)
        if (vertices[i].p == p) return DWORD(i);
    vertices.push_back({p, {}});
    return DWORD(vertices.size() - 1);
  };
  for (const auto& side : sides) {
    DWORD q[4];
    for (int k = 0; k < 4; ++k) q[k] = vertexAt(side[k]);
    // Two triangles per side keep the side's clockwise order.
    indices.insert(indices.end(), {q[0], q[1], q[2], q[0], q[2], q[3]});
  }
  return MakeMesh(vertices, indices);
}

void ExpectNear(const D3DXVECTOR3& a, const D3DXVECTOR3& b) {
  EXPECT_NEAR(a.x, b.x, 1e-5f);
  EXPECT_NEAR(a.y, b.y, 1e-5f);
  EXPECT_NEAR(a.z, b.z, 1e-5f);
}

// Two faces over four vertices take 16-bit indices: six indices of two bytes are 12 bytes.
TEST(Mesh, CreateChoosesLayoutAndIndexWidth) {
  ComPtr<ID3DXMesh> m;
  ASSERT_EQ(D3DXCreateMeshFVF(2, 4, 0, kFvf, nullptr, m.ReleaseAndGetAddressOf()), S_OK);
  EXPECT_EQ(m->GetNumBytesPerVertex(), 32u);
  EXPECT_FALSE(m->Has32BitIndices());
  EXPECT_EQ(m->IndexData().size(), 12u);

  ComPtr<ID3DXMesh> big;
  // 70000 vertices cannot be addressed by 16-bit indices, so 32-bit indices are chosen without
  // D3DXMESH_32BIT being asked for.
  ASSERT_EQ(D3DXCreateMeshFVF(1, 70000, 0, D3DFVF_XYZ, nullptr, big.ReleaseAndGetAddressOf()), S_OK);
  EXPECT_TRUE(big->Has32BitIndices());
  big->SetIndex(2, 69999);
  EXPECT_EQ(big->Index(2), 69999u);

  // Each bad layout must fail and also overwrite the non-null output with null.
  for (DWORD badFvf : {DWORD{0}, DWORD{D3DFVF_NORMAL}, DWORD{D3DFVF_XYZ | 0x10000}}) {
    ID3DXMesh* out = reinterpret_cast<ID3DXMesh*>(1);
    EXPECT_EQ(D3DXCreateMeshFVF(2, 4, 0, badFvf, nullptr, &out), D3DERR_INVALIDCALL) << badFvf;
    EXPECT_EQ(out, nullptr);
  }
  // A mesh of zero faces is rejected.
  EXPECT_EQ(D3DXCreateMeshFVF(0, 4, 0, kFvf, nullptr, m.ReleaseAndGetAddressOf()), D3DERR_INVALIDCALL);
}

// A read-only lock leaves the revision alone; a writing lock raises it when taken and again when
// released.
TEST(Mesh, WritingLocksChangeTheRevision) {
  ComPtr<ID3DXMesh> m = Quad();
  const uint64_t before = m->Revision();
  void* p = nullptr;
  m->LockVertexBuffer(D3DLOCK_READONLY, &p);
  EXPECT_EQ(m->Revision(), before);
  m->UnlockVertexBuffer();
  EXPECT_EQ(m->Revision(), before);
  m->LockIndexBuffer(0, &p);
  const uint64_t locked = m->Revision();
  EXPECT_GT(locked, before);
  m->UnlockIndexBuffer();  // a copy taken while locked is stale
  EXPECT_GT(m->Revision(), locked);
}

TEST(Mesh, CloneKeepsSharedElementsAndZeroesNewOnes) {
  ComPtr<ID3DXMesh> src;
  ASSERT_EQ(D3DXCreateTorus(nullptr, 0.25f, 0.75f, 4, 4, src.ReleaseAndGetAddressOf()), S_OK);
  ComPtr<ID3DXMesh> wide;
  ASSERT_EQ(src->CloneMeshFVF(D3DXMESH_32BIT, kFvf, nullptr, wide.ReleaseAndGetAddressOf()), S_OK);
  EXPECT_TRUE(wide->Has32BitIndices());
  const std::vector<Vertex> v = Vertices(*wide);
  float first[6];
  // The torus's vertices are 24 bytes, so vertex 5 starts at byte 120 of its data: three position
  // floats, then three normal floats.
  std::memcpy(first, src->VertexData().data() + 24 * 5, 24);
  ExpectNear(v[5].p, {first[0], first[1], first[2]});
  ExpectNear(v[5].n, {first[3], first[4], first[5]});
  // The source has no texture coordinates, so the clone's are zero.
  EXPECT_EQ(v[5].u, 0);
  for (size_t i = 0; i < 3 * src->GetNumFaces(); ++i) EXPECT_EQ(wide->Index(i), src->Index(i));
}

TEST(Mesh, ComputeNormalsSmoothsOnlySharedVertices) {
  ComPtr<ID3DXMesh> quad = Quad();
  ASSERT_EQ(D3DXComputeNormals(quad.Get(), nullptr), S_OK);
  // The quad's clockwise winding gives both faces the normal -z, and each vertex gets that.
  for (const Vertex& v : Vertices(*quad)) ExpectNear(v.n, {0, 0, -1});

  const float d = 1 / std::sqrt(3.0f);
  ComPtr<ID3DXMesh> shared = Cube(true);
  ASSERT_EQ(shared->GetNumVertices(), 8u);
  ASSERT_EQ(D3DXComputeNormals(shared.Get(), nullptr), S_OK);
  // Each shared corner averages its three sides' normals: corner (1,1,1) gets (1,1,1) / sqrt(3),
  // which is p * d.
  for (const Vertex& v : Vertices(*shared)) ExpectNear(v.n, v.p * d);  // along the diagonal, outwards

  ComPtr<ID3DXMesh> split = Cube(false);
  ASSERT_EQ(D3DXComputeNormals(split.Get(), nullptr), S_OK);
  const std::vector<Vertex> v = Vertices(*split);
  // In the split cube each vertex belongs to one side only: vertex 0 to -z, vertex 4 to +z, vertex
  // 12 to +x.
  ExpectNear(v[0].n, {0, 0, -1});
  ExpectNear(v[4].n, {0, 0, 1});
  ExpectNear(v[12].n, {1, 0, 0});
}

TEST(Mesh, BoundingBox) {
  ComPtr<ID3DXMesh> cube = Cube(true);
  D3DXVECTOR3 lo, hi;
  // Positions are read as the first 12 bytes of each 32-byte vertex.
  ASSERT_EQ(D3DXComputeBoundingBox(reinterpret_cast<const D3DXVECTOR3*>(cube->VertexData().data()), 8, 32, &lo, &hi),
            S_OK);
  EXPECT_EQ(lo, D3DXVECTOR3(-1, -1, -1));
  EXPECT_EQ(hi, D3DXVECTOR3(1, 1, 1));
}

TEST(Mesh, AdjacencyFollowsPositionsNotIndices) {
  DWORD adj[6];
  // Three entries per face, one per edge; face 0's third edge (2 to 0) meets face 1's first edge
  // (0 to 2).
  ASSERT_EQ(Quad()->GenerateAdjacency(1e-6f, adj), S_OK);
  const DWORD none = kNoAdjacentFace;
  EXPECT_EQ(std::vector<DWORD>(adj, adj + 6), (std::vector<DWORD>{none, none, 1, 0, none, none}));

  for (bool share : {true, false}) {  // closed either way: split corners still share positions
    std::vector<DWORD> cubeAdj(36);
    ASSERT_EQ(Cube(share)->GenerateAdjacency(1e-6f, cubeAdj.data()), S_OK);
    for (size_t i = 0; i < cubeAdj.size(); ++i) {
      // Entries below 12 mean no edge is open; differing from i / 3 means no face is its own
      // neighbour.
      EXPECT_LT(cubeAdj[i], 12u) << "edge " << i;
      EXPECT_NE(cubeAdj[i], i / 3);
    }
  }
}

// Six faces with attributes 2, 0, 1, 0, 2, 1 over seven vertices, vertex 6 unused.
ComPtr<ID3DXMesh> ThreeAttributes() {
  std::vector<Vertex> v;
  for (int i = 0; i < 7; ++i) v.push_back({{float(i), float(i * i), 0}, {}});
  return MakeMesh(v, {0, 1, 2, 1, 2, 3, 2, 3, 4, 3, 4, 5, 4, 5, 0, 5, 0, 1}, {2, 0, 1, 0, 2, 1});
}

// Faces in attribute order with a table of three subsets whose vertex ranges
// cover their faces; each face keeps the corners it had before.
void CheckSortedByAttribute(const ID3DXMesh& m, const std::vector<DWORD>& faceRemap,
                            const std::vector<DWORD>& vertexRemap) {
  // The attributes and corners ThreeAttributes was built with, to compare against.
  const std::vector<DWORD> before{2, 0, 1, 0, 2, 1};
  const std::vector<DWORD> corners{0, 1, 2, 1, 2, 3, 2, 3, 4, 3, 4, 5, 4, 5, 0, 5, 0, 1};
  EXPECT_EQ(m.Attributes(), (std::vector<DWORD>{0, 0, 1, 1, 2, 2}));
  EXPECT_EQ(m.GetNumVertices(), 6u);  // the unused vertex is gone
  ASSERT_EQ(vertexRemap.size(), 6u);
  const std::vector<Vertex> v = Vertices(m);
  for (DWORD f = 0; f < 6; ++f) {
    // faceRemap[f] is the original face now at position f.
    EXPECT_EQ(before[faceRemap[f]], m.Attributes()[f]);
    for (int k = 0; k < 3; ++k) {
      const DWORD now = m.Index(f * 3 + k);
      // vertexRemap maps each new vertex index to its original index.
      EXPECT_EQ(vertexRemap[now], corners[faceRemap[f] * 3 + k]);
      EXPECT_EQ(v[now].p.x, float(vertexRemap[now]));
    }
  }
  DWORD size = 0;
  // A null table asks for the number of entries first.
  m.GetAttributeTable(nullptr, &size);
  ASSERT_EQ(size, 3u);
  std::vector<D3DXATTRIBUTERANGE> table(size);
  m.GetAttributeTable(table.data(), &size);
  for (DWORD t = 0; t < 3; ++t) {
    EXPECT_EQ(table[t].AttribId, t);
    // Each attribute has two faces, so subset t starts at face 2t.
    EXPECT_EQ(table[t].FaceStart, 2 * t);
    EXPECT_EQ(table[t].FaceCount, 2u);
    for (DWORD f = table[t].FaceStart; f < table[t].FaceStart + 2; ++f)
      for (int k = 0; k < 3; ++k) {
        EXPECT_GE(m.Index(f * 3 + k), table[t].VertexStart);
        EXPECT_LT(m.Index(f * 3 + k), table[t].VertexStart + table[t].VertexCount);
      }
  }
}

TEST(Mesh, OptimizeByAttributeSortsCompactsAndBuildsTheTable) {
  ComPtr<ID3DXMesh> m = ThreeAttributes();
  std::vector<DWORD> adj(18);
  m->GenerateAdjacency(0, adj.data());
  std::vector<DWORD> adjOut(18), faceRemap(6), vertexRemap;
  ASSERT_EQ(m->OptimizeInplace(D3DXMESHOPT_ATTRSORT, adj.data(), adjOut.data(), faceRemap.data(), &vertexRemap), S_OK);
  // Faces with attribute 0 are 1 and 3, with 1 are 2 and 5, with 2 are 0 and 4, each kept in its
  // original order.
  EXPECT_EQ(faceRemap, (std::vector<DWORD>{1, 3, 2, 5, 0, 4}));
  CheckSortedByAttribute(*m, faceRemap, vertexRemap);

  // Adjacency follows the faces to their new places.
  std::vector<DWORD> fresh(18);
  m->GenerateAdjacency(0, fresh.data());
  EXPECT_EQ(adjOut, fresh);

  // Reordering for the vertex cache sorts by attribute as well.
  ComPtr<ID3DXMesh> cached = ThreeAttributes();
  // The same vectors are reused; this run overwrites faceRemap and vertexRemap.
  ASSERT_EQ(cached->OptimizeInplace(D3DXMESHOPT_VERTEXCACHE, nullptr, nullptr, faceRemap.data(), &vertexRemap), S_OK);
  CheckSortedByAttribute(*cached, faceRemap, vertexRemap);
}

TEST(Mesh, ConcatenateOffsetsTheSecondMeshsAttributes) {
  ComPtr<ID3DXMesh> quad = Quad();
  // Attribute 0, starting at face 0 with 2 faces, starting at vertex 0 with 4 vertices.
  const D3DXATTRIBUTERANGE one{0, 0, 2, 0, 4};
  quad->SetAttributeTable(&one, 1);
  ComPtr<ID3DXMesh> three = ThreeAttributes();
  // Sorting drops the unused vertex, so the joined mesh holds 4 + 6 = 10 vertices.
  three->OptimizeInplace(D3DXMESHOPT_ATTRSORT, nullptr, nullptr, nullptr, nullptr);
  ID3DXMesh* parts[] = {quad.Get(), three.Get()};
  ComPtr<ID3DXMesh> joined;
  ASSERT_EQ(D3DXConcatenateMeshes(parts, 2, 0, kFvf, nullptr, joined.ReleaseAndGetAddressOf()), S_OK);
  EXPECT_EQ(joined->GetNumFaces(), 8u);
  EXPECT_EQ(joined->GetNumVertices(), 10u);
  // The second mesh's attributes 0, 1, 2 come out as 1, 2, 3, past the quad's single subset.
  EXPECT_EQ(joined->Attributes(), (std::vector<DWORD>{0, 0, 1, 1, 2, 2, 3, 3}));
  EXPECT_EQ(joined->AttributeTable().size(), 4u);
  // The second mesh's first face keeps its corners.
  const std::vector<Vertex> v = Vertices(*joined);
  const std::vector<Vertex> w = Vertices(*three);
  // Joined face 2, at index 6, is the second mesh's face 0.
  for (int k = 0; k < 3; ++k) EXPECT_EQ(v[joined->Index(6 + k)].p, w[three->Index(k)].p);
}

TEST(Mesh, TorusShape) {
  ComPtr<ID3DXMesh> t;
  // 8 sides by 12 rings give 96 vertices and 2 triangles per quad, 192 faces; the x extent is 0.75
  // + 0.25 and the z extent is the 0.25 tube radius.
  ASSERT_EQ(D3DXCreateTorus(nullptr, 0.25f, 0.75f, 8, 12, t.ReleaseAndGetAddressOf()), S_OK);
  EXPECT_EQ(t->GetFVF(), DWORD{D3DFVF_XYZ | D3DFVF_NORMAL});
  EXPECT_EQ(t->GetNumVertices(), 96u);
  EXPECT_EQ(t->GetNumFaces(), 192u);
  D3DXVECTOR3 lo, hi;
  D3DXComputeBoundingBox(reinterpret_cast<const D3DXVECTOR3*>(t->VertexData().data()), 96, 24, &lo, &hi);
  EXPECT_NEAR(hi.x, 1.0f, 1e-5f);
  EXPECT_NEAR(lo.x, -1.0f, 1e-5f);
  EXPECT_NEAR(hi.z, 0.25f, 1e-5f);
  // Every face is wound so that its front is outside, along the vertex normals.
  auto at = [&](DWORD i, int offset) {
    D3DXVECTOR3 r;
    std::memcpy(&r, t->VertexData().data() + i * 24 + offset, 12);
    return r;
  };
  for (DWORD f = 0; f < t->GetNumFaces(); ++f) {
    const DWORD a = t->Index(f * 3), b = t->Index(f * 3 + 1), c = t->Index(f * 3 + 2);
    D3DXVECTOR3 e1 = at(b, 0) - at(a, 0), e2 = at(c, 0) - at(a, 0), n, vn = at(a, 12);
    D3DXVec3Cross(&n, &e1, &e2);
    // The face normal (b - a) x (c - a) must point to the same side as the first corner's vertex
    // normal.
    EXPECT_GT(D3DXVec3Dot(&n, &vn), 0) << "face " << f;
  }
  EXPECT_EQ(D3DXCreateTorus(nullptr, 0.25f, 0.75f, 2, 12, t.ReleaseAndGetAddressOf()), D3DERR_INVALIDCALL);
}

TEST(Mesh, CleanSplitsBowtiesAndBackToBackFaces) {
  // Two triangles touching only at vertex 0.
  ComPtr<ID3DXMesh> bowtie =
      MakeMesh({{{0, 0, 0}, {}}, {{-1, 1, 0}, {}}, {{-1, -1, 0}, {}}, {{1, -1, 0}, {}}, {{1, 1, 0}, {}}},
               {0, 1, 2, 0, 3, 4});
  ComPtr<ID3DXMesh> clean;
  ASSERT_EQ(D3DXCleanMesh(D3DXCLEAN_SIMPLIFICATION, bowtie.Get(), nullptr, clean.ReleaseAndGetAddressOf(), nullptr),
            S_OK);
  EXPECT_EQ(clean->GetNumVertices(), 6u);
  EXPECT_NE(clean->Index(0), clean->Index(3));
  EXPECT_EQ(Vertices(*clean)[clean->Index(3)].p, D3DXVECTOR3(0, 0, 0));

  // A fan of two faces joined by an edge stays as it is.
  ComPtr<ID3DXMesh> quad = Quad();
  ASSERT_EQ(D3DXCleanMesh(D3DXCLEAN_SIMPLIFICATION, quad.Get(), nullptr, clean.ReleaseAndGetAddressOf(), nullptr), S_OK);
  EXPECT_EQ(clean->GetNumVertices(), 4u);

  // Two faces over the same corners with opposite winding; cleaning back faces gives every corner
  // of both faces a vertex of its own.
  ComPtr<ID3DXMesh> sheet = MakeMesh({{{0, 0, 0}, {}}, {{0, 1, 0}, {}}, {{1, 0, 0}, {}}}, {0, 1, 2, 0, 2, 1});
  ASSERT_EQ(D3DXCleanMesh(D3DXCLEAN_BACKFACING, sheet.Get(), nullptr, clean.ReleaseAndGetAddressOf(), nullptr), S_OK);
  EXPECT_EQ(clean->GetNumVertices(), 6u);
  std::set<DWORD> used;
  for (int i = 0; i < 6; ++i) used.insert(clean->Index(i));
  EXPECT_EQ(used.size(), 6u);
}

TEST(Mesh, WeldMergesVerticesAtOnePointWithinEachComponentsEpsilon) {
  struct Case {
    float normal;
    bool adjacency;
    DWORD vertices;
  } cases[] = {
      {0.001f, true, 24},  // the corners of the sides differ in their normals
      {2.0f, true, 8},     // normals ignored: one vertex per corner
      {2.0f, false, 8},    // without adjacency, equal positions are one point
  };
  for (const Case& c : cases) {
    ComPtr<ID3DXMesh> cube = Cube(false);
    D3DXComputeNormals(cube.Get(), nullptr);
    std::vector<DWORD> adj(36);
    cube->GenerateAdjacency(1e-6f, adj.data());
    D3DXWELDEPSILONS eps;
    eps.Position = 0.1f;
    eps.Normal = c.normal;
    ASSERT_EQ(D3DXWeldVertices(cube.Get(), 0, &eps, c.adjacency ? adj.data() : nullptr, nullptr, nullptr, nullptr),
              S_OK);
    EXPECT_EQ(cube->GetNumVertices(), c.vertices) << c.normal;
    EXPECT_EQ(cube->GetNumFaces(), 12u);
  }
  // Texture coordinates that differ keep vertices apart at a zero epsilon;
  // vertices that are only near each other (two separate triangles 0.05
  // apart) stay apart although the position epsilon is 0.1.
  ComPtr<ID3DXMesh> m = MakeMesh({{{0, 0, 0}, {}, 0, 0},
                                  {{0, 1, 0}, {}},
                                  {{1, 1, 0}, {}},
                                  {{0, 0, 0}, {}, 1, 0},
                                  {{0.05f, 0, 5}, {}},
                                  {{0.05f, 1, 5}, {}},
                                  {{1.05f, 1, 5}, {}}},
                                 {0, 1, 2, 3, 2, 1, 4, 5, 6});
  D3DXWELDEPSILONS eps;
  eps.Position = 0.1f;
  ASSERT_EQ(D3DXWeldVertices(m.Get(), 0, &eps, nullptr, nullptr, nullptr, nullptr), S_OK);
  // Vertices 0 and 3 share a position but not u, so no weld happens without WELDALL.
  EXPECT_EQ(m->GetNumVertices(), 7u);
  ASSERT_EQ(D3DXWeldVertices(m.Get(), D3DXWELDEPSILONS_WELDALL, &eps, nullptr, nullptr, nullptr, nullptr), S_OK);
  // WELDALL merges vertices 0 and 3 although their texture coordinates differ.
  EXPECT_EQ(m->GetNumVertices(), 6u);
}

TEST(Mesh, SimplifyKeepsOuterAndSubsetBorders) {
  // A 20 x 20 grid of squares in z = 0; the left half is subset 0, the right half subset 1.
  const int n = 20;
  std::vector<Vertex> v;
  for (int y = 0; y <= n; ++y)
    for (int x = 0; x <= n; ++x) v.push_back({{float(x), float(y), 0}, {0, 0, -1}});
  std::vector<DWORD> idx, attr;
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x) {
      // a is a square's lower-left corner and b the corner one row above it; the two triangles are
      // (a, b, b+1) and (a, b+1, a+1).
      const DWORD a = y * (n + 1) + x, b = a + n + 1;
      idx.insert(idx.end(), {a, b, b + 1, a, b + 1, a + 1});
      // Two entries per square, one per triangle; columns x < 10 are subset 0.
      attr.insert(attr.end(), 2, x < n / 2 ? 0 : 1);
    }
  ComPtr<ID3DXMesh> grid = MakeMesh(v, idx, attr);
  ComPtr<ID3DXMesh> simple;
  // The grid starts with 800 faces; 100 is the requested face count.
  ASSERT_EQ(D3DXSimplifyMesh(grid.Get(), nullptr, 100, D3DXMESHSIMP_FACE, simple.ReleaseAndGetAddressOf()), S_OK);
  EXPECT_LT(simple->GetNumFaces(), 400u);
  EXPECT_EQ(simple->AttributeTable().size(), 2u);
  const std::vector<Vertex> s = Vertices(*simple);
  D3DXVECTOR3 lo, hi;
  D3DXComputeBoundingBox(&s[0].p, DWORD(s.size()), 32, &lo, &hi);
  // The box is unchanged, so the grid's outer corners survive.
  EXPECT_EQ(lo, D3DXVECTOR3(0, 0, 0));
  EXPECT_EQ(hi, D3DXVECTOR3(float(n), float(n), 0));
  for (DWORD f = 0; f < simple->GetNumFaces(); ++f)
    for (int k = 0; k < 3; ++k) {
      const float x = s[simple->Index(f * 3 + k)].p.x;
      // No face may cross the border at x = 10 between the two subsets.
      if (simple->Attributes()[f] == 0) EXPECT_LE(x, n / 2);
      else EXPECT_GE(x, n / 2);
    }
  // Area is kept: the two halves still cover the whole grid.
  float area = 0;
  for (DWORD f = 0; f < simple->GetNumFaces(); ++f) {
    D3DXVECTOR3 a = s[simple->Index(f * 3)].p, b = s[simple->Index(f * 3 + 1)].p, c = s[simple->Index(f * 3 + 2)].p;
    D3DXVECTOR3 e1 = b - a, e2 = c - a, cr;
    D3DXVec3Cross(&cr, &e1, &e2);
    area += D3DXVec3Length(&cr) / 2;
  }
  // The sum of |e1 x e2| / 2 over all faces must still equal the grid's area of n * n = 400.
  EXPECT_NEAR(area, n * n, 1e-3f);
}

}  // namespace
