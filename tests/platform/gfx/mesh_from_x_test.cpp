/*
 * Loads a text-format .x mesh from memory and checks that its vertex layout comes from the file's
 * normal and texture-coordinate blocks, that faces are reordered by their material and that bad
 * input fails with a null mesh.
 */
#include "platform/gfx/meshes/mesh_from_x.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/gfx/math/d3dx_math.h"

namespace {

using platform::gfx::ComPtr;

// A quad and a triangle; the first and last faces use material 1.
const std::string kTwoMaterials = R"(xof 0303txt 0032
Mesh {
  5; 0;0;0;, 0;1;0;, 1;1;0;, 1;0;0;, 2;2;2;;
  3; 3;0,1,2;, 3;0,2,3;, 3;2,4,3;;
  MeshMaterialList {
    2; 3; 1, 0, 1;;
    Material { 1;0;0;1;; 0; 0;0;0;; 0;0;0;; }
    Material { 0;1;0;1;; 0; 0;0;0;; 0;0;0;; }
  }
  MeshNormals { 1; 0;0;-1;; 3; 3;0,0,0;, 3;0,0,0;, 3;0,0,0;; }
  MeshTextureCoords { 5; 0;0;, 0;1;, 1;1;, 1;0;, 0.5;0.5;; }
}
)";

TEST(MeshFromX, LayoutFollowsTheFileAndFacesAreSortedByMaterial) {
  ComPtr<ID3DXMesh> m;
  ASSERT_EQ(D3DXLoadMeshFromXInMemory(kTwoMaterials.data(), DWORD(kTwoMaterials.size()), D3DXMESH_MANAGED, nullptr,
                                      m.ReleaseAndGetAddressOf()),
            S_OK);
  EXPECT_EQ(m->GetFVF(), DWORD{D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX1});
  EXPECT_EQ(m->GetNumFaces(), 3u);
  // The file's materials are 1, 0, 1, so its second face moves first and faces 0 and 2 follow.
  EXPECT_EQ(m->Attributes(), (std::vector<DWORD>{0, 1, 1}));
  ASSERT_EQ(m->AttributeTable().size(), 2u);
  EXPECT_EQ(m->AttributeTable()[1].FaceCount, 2u);
  // Face 0 is the file's second face: corners (0,0,0), (1,1,0), (1,0,0).
  struct V {
    D3DXVECTOR3 p, n;
    float u, v;
  } corner[3];
  // The stride is 32 bytes: position 12, normal 12, one texture coordinate pair 8; Index(0) to
  // Index(2) are the corners of face 0.
  for (int k = 0; k < 3; ++k) std::memcpy(&corner[k], m->VertexData().data() + 32 * m->Index(k), 32);
  EXPECT_EQ(corner[1].p, D3DXVECTOR3(1, 1, 0));
  EXPECT_EQ(corner[1].n, D3DXVECTOR3(0, 0, -1));
  EXPECT_EQ(corner[1].u, 1);
}

TEST(MeshFromX, BadDataFails) {
  const std::string truncated = kTwoMaterials.substr(0, 60);
  // A non-null value, so the checks below show that a failed load writes null.
  ID3DXMesh* m = reinterpret_cast<ID3DXMesh*>(8);
  EXPECT_TRUE(FAILED(D3DXLoadMeshFromXInMemory(truncated.data(), DWORD(truncated.size()), 0, nullptr, &m)));
  EXPECT_EQ(m, nullptr);
  EXPECT_EQ(D3DXLoadMeshFromXInMemory(nullptr, 0, 0, nullptr, &m), D3DERR_INVALIDCALL);
  EXPECT_TRUE(FAILED(D3DXLoadMeshFromXW(u"/nonexistent/mesh.x", 0, nullptr, &m)));
  EXPECT_EQ(m, nullptr);
}

}  // namespace
