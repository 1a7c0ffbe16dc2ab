/*
 * Tests ReadXFile and LoadXFile against the shared .x fixtures, whose text, binary and compressed
 * forms all parse into one flat XMeshData: positions, triangle indices, per-triangle attributes,
 * normals, texture coordinates and materials. Read wraps a call that is expected to succeed. The
 * damaged, truncated and non-finite inputs are instead checked for their HRESULT and for the
 * output mesh being emptied. InflateMsZipBlocks is also called directly to check its output limit.
 */
#include "platform/meshfile/x_file.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <set>

#include "platform/meshfile/mszip.h"
#include "platform/meshfile/x_fixtures.h"

namespace {

using namespace std::string_literals;
using platform::meshfile::ReadXFile;
using platform::meshfile::XMeshData;
using platform::meshfile::XSubsetCount;

// The mesh is returned even when the code is not S_OK, so the assertions that follow still show
// what was read.
XMeshData Read(const std::string& bytes) {
  XMeshData mesh;
  EXPECT_EQ(ReadXFile(bytes, mesh), S_OK);
  return mesh;
}

// Positions are flat xyz triples, so vertex v sits at entries 3v to 3v+2; for example, v = 4 reads
// entries 12, 13 and 14.
std::vector<float> Position(const XMeshData& m, uint32_t v) {
  return {m.positions[v * 3], m.positions[v * 3 + 1], m.positions[v * 3 + 2]};
}

TEST(XFile, TextMeshWithThreeMaterials) {
  const XMeshData m = Read(xfixtures::kThreeMaterials);
  // The quad becomes a fan of two triangles; every corner uses one normal, so
  // positions are not split.
  ASSERT_EQ(m.VertexCount(), 5u);
  // The quad 0,1,2,3 is fanned from its first corner into 0,1,2 and 0,2,3; the two triangles 1,4,2
  // and 0,3,4 follow unchanged.
  EXPECT_EQ(m.indices, (std::vector<uint32_t>{0, 1, 2, 0, 2, 3, 1, 4, 2, 0, 3, 4}));
  // Attributes are kept per triangle, so the quad's material 0 appears once for each of its two
  // triangles: three faces give four entries.
  EXPECT_EQ(m.attributes, (std::vector<uint32_t>{0, 0, 1, 2}));
  EXPECT_EQ(Position(m, 4), (std::vector<float>{2, 2, 2}));
  // Three floats per vertex, so five vertices give 15; entry 2 is the z of vertex 0, taken from
  // the file's single normal (0,0,-1).
  ASSERT_EQ(m.normals.size(), 15u);
  EXPECT_FLOAT_EQ(m.normals[2], -1);
  // Two floats per vertex; entry 8 is the u of vertex 4, which the file gives as 0.5.
  ASSERT_EQ(m.texCoords.size(), 10u);
  EXPECT_FLOAT_EQ(m.texCoords[8], 0.5f);

  ASSERT_EQ(m.materials.size(), 3u);
  const platform::meshfile::XMaterial& red = m.materials[0];
  EXPECT_FLOAT_EQ(red.diffuse.g, 0.5f);
  EXPECT_FLOAT_EQ(red.power, 12.5f);
  EXPECT_FLOAT_EQ(red.specular.b, 1.0f);
  // The file gives specular as three values, yet its alpha reads as 1, as does ambient's.
  EXPECT_FLOAT_EQ(red.specular.a, 1.0f);
  EXPECT_FLOAT_EQ(red.ambient.a, 1.0f);
  EXPECT_FALSE(red.hasTexture);
  EXPECT_TRUE(m.materials[1].hasTexture);
  EXPECT_EQ(m.materials[1].textureFile, "wood.jpg");
  // The third material's face colour has alpha 0.5, and it survives in diffuse.a.
  EXPECT_FLOAT_EQ(m.materials[2].diffuse.a, 0.5f);
  EXPECT_EQ(XSubsetCount(m), 3u);
}

TEST(XFile, SubsetCountCoversTheHighestUsedMaterial) {
  // The unused middle material keeps its subset so the last one stays visible.
  const XMeshData unused = Read(xfixtures::kUnusedMiddle);
  EXPECT_EQ(unused.attributes, (std::vector<uint32_t>{0, 2}));
  // The subset count is the highest used index plus one (2 + 1 = 3), not the two distinct indices
  // in use.
  EXPECT_EQ(XSubsetCount(unused), 3u);

  const XMeshData none = Read(xfixtures::kNoMaterials);
  EXPECT_TRUE(none.materials.empty());
  EXPECT_EQ(none.attributes, (std::vector<uint32_t>{0}));
  // Without materials every face still gets attribute 0, but the count of subsets is 0.
  EXPECT_EQ(XSubsetCount(none), 0u);
}

TEST(XFile, FramesAreMergedWithTheirTransformsAndReferencesResolve) {
  const XMeshData m = Read(xfixtures::kFramesAndReferences);
  ASSERT_EQ(m.VertexCount(), 9u);
  // A's vertex (1,0,0) plus the outer translation (10,0,0) gives (11,0,0).
  EXPECT_EQ(Position(m, 1), (std::vector<float>{11, 0, 0}));  // outer frame: moved
  // A takes vertices 0 to 2, so vertex 4 is B's (1,0,0): scaled by 2 to (2,0,0), then moved to
  // (12,0,0); vertex 5, (0,1,0), becomes (0,2,0) and then (10,2,0).
  EXPECT_EQ(Position(m, 4), (std::vector<float>{12, 0, 0}));  // inner: scaled, then moved
  EXPECT_EQ(Position(m, 5), (std::vector<float>{10, 2, 0}));
  EXPECT_EQ(Position(m, 7), (std::vector<float>{1, 0, 5}));   // top-level mesh: untouched
  // Materials of all meshes in file order: A's one, B's two, a default for C.
  ASSERT_EQ(m.materials.size(), 4u);
  EXPECT_FLOAT_EQ(m.materials[0].diffuse.g, 1);
  EXPECT_FLOAT_EQ(m.materials[2].diffuse.b, 1);  // by GUID
  // Each mesh's attributes are offset by the number of materials before it: A's face is 0; B's
  // face uses its local index 1, and 1 + 1 = 2; C's default is 3.
  EXPECT_EQ(m.attributes, (std::vector<uint32_t>{0, 2, 3}));
  EXPECT_EQ(XSubsetCount(m), 4u);
}

TEST(XFile, CornersWithDifferentNormalsGetTheirOwnVertices) {
  const XMeshData m = Read(xfixtures::kTextHeader + R"(
Mesh { 4; 0;0;0;, 1;0;0;, 1;1;0;, 0;1;0;; 2; 3;0,1,2;, 3;0,2,3;;
  MeshNormals { 2; 0;0;-1;, 0;0;1;; 2; 3;0,0,0;, 3;1,1,1;; } }
)");
  // Vertices 0 and 2 are shared by both faces but carry normal 0 in one face and normal 1 in the
  // other, so every corner gets its own vertex: 4 positions become 6.
  ASSERT_EQ(m.VertexCount(), 6u);
  EXPECT_EQ(m.indices, (std::vector<uint32_t>{0, 1, 2, 3, 4, 5}));
  // Entry 5 is the z of vertex 1 (the first face, normal -1); entry 11 is the z of vertex 3, the
  // first corner of the second face.
  EXPECT_FLOAT_EQ(m.normals[5], -1);
  EXPECT_FLOAT_EQ(m.normals[3 * 3 + 2], 1);
}

TEST(XFile, DeclarationDataGivesNormalsAndTextureCoordinates) {
  // Float bits: 1.0 = 1065353216, 0.5 = 1056964608, -1.0 = 3212836864.
  const XMeshData m = Read(xfixtures::kTextHeader + R"(
Frame 1_Box { Mesh 2_Mesh { 3; 0;0;0;, 1;0;0;, 0;1;0;; 1; 3;0,1,2;;
  DeclData { 2; 2;0;3;0;, 1;0;5;0;;
    15; 0,0,3212836864,0,0, 0,0,3212836864,1065353216,0, 0,0,3212836864,0,1056964608; }
} }
)");
  // Fifteen words for three vertices gives five per vertex: three for the normal, then two for the
  // texture coordinate; vertex 1's words 1.0 and 0 become texture coordinate (1, 0).
  ASSERT_EQ(m.VertexCount(), 3u);
  EXPECT_EQ(m.normals, (std::vector<float>{0, 0, -1, 0, 0, -1, 0, 0, -1}));
  EXPECT_EQ(m.texCoords, (std::vector<float>{0, 0, 1, 0, 0, 0.5f}));
}

TEST(XFile, BinaryAndCompressedFormsReadLikeText) {
  const XMeshData bin = Read(xfixtures::BinaryTwoMaterials());
  ASSERT_EQ(bin.VertexCount(), 4u);
  EXPECT_EQ(bin.attributes, (std::vector<uint32_t>{0, 1}));
  // The frame moves by (0,0,3), so vertex 2, (1,1,0), becomes (1,1,3); texCoords[5] is vertex 2's
  // v, which is 1.
  EXPECT_EQ(Position(bin, 2), (std::vector<float>{1, 1, 3}));
  ASSERT_EQ(bin.materials.size(), 2u);
  EXPECT_EQ(bin.materials[1].textureFile, "tex/stone.png");
  EXPECT_FLOAT_EQ(bin.texCoords[5], 1);

  // 100-byte blocks split the body into several blocks, each primed with the one before, so
  // reading them depends on that dictionary being carried from block to block.
  const XMeshData bzip = Read(xfixtures::Compress(xfixtures::BinaryTwoMaterials(), 100));
  EXPECT_EQ(bzip.positions, bin.positions);
  EXPECT_EQ(bzip.attributes, bin.attributes);
  EXPECT_EQ(bzip.materials[1].textureFile, "tex/stone.png");

  const XMeshData text = Read(xfixtures::kThreeMaterials);
  // The text form is compressed with a small and a large block size, and both must give the same
  // mesh.
  for (size_t block : {size_t{50}, size_t{4096}}) {
    const XMeshData tzip = Read(xfixtures::Compress(xfixtures::kThreeMaterials, block));
    EXPECT_EQ(tzip.positions, text.positions) << block;
    EXPECT_EQ(tzip.indices, text.indices) << block;
    EXPECT_EQ(tzip.attributes, text.attributes) << block;
  }
}

TEST(XFile, DamagedFilesGiveCodesNotCrashes) {
  const std::string h = xfixtures::kTextHeader;
  const std::string tri = "3; 0;0;0;, 1;0;0;, 0;1;0;; 1; ";
  std::string deep = h;
  // A hundred unclosed frames nest deeper than the reader accepts.
  for (int i = 0; i < 100; ++i) deep += "Frame {";
  std::string badBlock = xfixtures::Compress(xfixtures::kThreeMaterials);
  // The header (16), size word (4), two block sizes (4) and "CK" (2) end at offset 26, so byte 30
  // lies inside the first block's deflate data.
  badBlock[30] ^= 0x55;
  std::string longBlock = xfixtures::Compress(xfixtures::kThreeMaterials);
  // Offsets 20 and 21 hold the first block's uncompressed size, which becomes 0x7FFF.
  longBlock[20] = '\xFF', longBlock[21] = '\x7F';  // more output than the block holds
  const struct {
    const char* what;
    std::string bytes;
    HRESULT hr;
  } cases[] = {
      {"empty", "", HR_SHORT_DATA},
      {"no magic", "abcd0303txt 0032 Mesh {}", HR_SHORT_DATA},
      {"unknown format", "xof 0303abcd0032", TYPE_E_UNSUPFORMAT},
      {"unknown float size", "xof 0303txt 0016", TYPE_E_UNSUPFORMAT},
      {"garbage", h + "\x01\x02\x03\xff{{", HR_SHORT_DATA},
      {"unterminated string", h + "Mesh { 0; 0; Material { 1;1;1;1;; 0; 0;0;0;; 0;0;0;; TextureFilename { \"a", HR_SHORT_DATA},
      {"vertex index out of range", h + "Mesh { " + tri + "3;0,1,3;; }", HR_SHORT_DATA},
      {"material index out of range",
       h + "Mesh { " + tri + "3;0,1,2;; MeshMaterialList { 1; 1; 1;; Material { 1;1;1;1;; 0; 0;0;0;; 0;0;0;; } } }",
       HR_SHORT_DATA},
      {"normal index out of range", h + "Mesh { " + tri + "3;0,1,2;; MeshNormals { 1; 0;0;1;; 1; 3;0,0,1;; } }",
       HR_SHORT_DATA},
      {"normal faces differ", h + "Mesh { " + tri + "3;0,1,2;; MeshNormals { 1; 0;0;1;; 1; 4;0,0,0,0;; } }",
       HR_SHORT_DATA},
      {"too few texture coordinates", h + "Mesh { " + tri + "3;0,1,2;; MeshTextureCoords { 2; 0;0;, 1;1;; } }",
       HR_SHORT_DATA},
      {"unresolved reference", h + "Mesh { " + tri + "3;0,1,2;; MeshMaterialList { 1; 1; 0;; { Nowhere } } }",
       HR_SHORT_DATA},
      {"huge vertex count", h + "Mesh { 4000000000; 1;2;3;; }", HR_SHORT_DATA},
      {"huge face size", h + "Mesh { " + "3; 0;0;0;, 1;0;0;, 0;1;0;; 1; 4000000000; 0, 1, 2;; }", HR_SHORT_DATA},
      {"declaration data too short", h + "Mesh { " + tri + "3;0,1,2;; DeclData { 1; 2;0;3;0;; 3; 0,0,0; } }",
       HR_SHORT_DATA},
      {"declaration type unknown", h + "Mesh { " + tri + "3;0,1,2;; DeclData { 1; 77;0;3;0;; 0; } }", HR_SHORT_DATA},
      {"negative index", h + "Mesh { " + tri + "3;0,-1,2;; }", HR_SHORT_DATA},
      {"nesting too deep", deep, HR_SHORT_DATA},
      {"binary list longer than the file", "xof 0303bin 0032\x06\x00\xff\xff\xff\x00"s, HR_SHORT_DATA},
      {"binary unknown token", "xof 0303bin 0032\x63\x00"s, HR_SHORT_DATA},
      {"compressed block damaged", badBlock, HR_SHORT_DATA},
      {"compressed block size wrong", longBlock, HR_SHORT_DATA},
      {"compressed without blocks' signature", "xof 0303tzip0032\x10\x00\x00\x00\x04\x00\x04\x00XXab"s, HR_SHORT_DATA},
  };
  for (const auto& c : cases) {
    XMeshData m;
    // Positions are filled in first, so the check below shows that a failed read empties the
    // output rather than leaving it untouched.
    m.positions = {1, 2, 3};
    EXPECT_EQ(ReadXFile(c.bytes, m), c.hr) << c.what;
    EXPECT_TRUE(m.positions.empty() && m.materials.empty()) << c.what;
  }
}

TEST(XFile, NonFiniteVertexDataIsBadData) {
  const std::string h = xfixtures::kTextHeader;
  // Builds a binary mesh whose vertex 0 has x = position and whose one normal has z = normal; the
  // first Close ends MeshNormals and the second ends Mesh.
  auto binary = [](float position, float normal) {
    xfixtures::BinaryWriter b;
    b.Name("Mesh").Open().Ints({3}).Floats({position, 0, 0, 1, 0, 0, 0, 1, 0}).Ints({1, 3, 0, 1, 2});
    b.Name("MeshNormals").Open().Ints({1}).Floats({0, 0, normal}).Ints({1, 3, 0, 0, 0}).Close();
    b.Close();
    return b.Bytes();
  };
  const struct {
    const char* what;
    std::string bytes;
    HRESULT hr;
  } cases[] = {
      {"text position beyond a float", h + "Mesh { 3; 1e39;0;0;, 1;0;0;, 0;1;0;; 1; 3;0,1,2;; }", HR_SHORT_DATA},
      {"text texture coordinate", h + "Mesh { 3; 0;0;0;, 1;0;0;, 0;1;0;; 1; 3;0,1,2;; "
                                      "MeshTextureCoords { 3; 0;0;, -1e300;0;, 0;1;; } }", HR_SHORT_DATA},
      {"binary NaN position", binary(NAN, 1), HR_SHORT_DATA},
      {"binary infinite normal", binary(0, INFINITY), HR_SHORT_DATA},
      {"binary finite", binary(-3.4e38f, 1), S_OK},
  };
  for (const auto& c : cases) {
    XMeshData m;
    EXPECT_EQ(ReadXFile(c.bytes, m), c.hr) << c.what;
    // Only the failing cases are checked for an emptied mesh.
    if (c.hr == S_OK) continue;
    EXPECT_TRUE(m.positions.empty() && m.materials.empty()) << c.what;
  }
}

TEST(XFile, CompressedOutputIsLimited) {
  // Blocks of zeros compress to almost nothing; the output stops at the limit.
  const std::string file = xfixtures::Compress("xof 0303txt 0032" + std::string(40000, '\0'), 4000);
  std::string out;
  // substr(20) skips the 16-byte header and the 4-byte size word. A limit of exactly 40000 passes,
  // while 39999, one byte short, is refused.
  EXPECT_EQ(platform::meshfile::InflateMsZipBlocks(std::string_view(file).substr(20), out, 40000), S_OK);
  EXPECT_EQ(out.size(), 40000u);
  out.clear();
  EXPECT_EQ(platform::meshfile::InflateMsZipBlocks(std::string_view(file).substr(20), out, 39999), TYPE_E_SIZETOOBIG);
}

TEST(XFile, EveryTruncationInsideAnObjectFails) {
  const std::string text = xfixtures::kThreeMaterials;
  const size_t start = text.find("Mesh Body");
  const size_t end = text.rfind('}');
  // cut never goes past the position of the last '}', so every prefix leaves the mesh object open.
  for (size_t cut = start + 1; cut <= end; ++cut) {
    XMeshData m;
    ASSERT_EQ(ReadXFile(std::string_view(text).substr(0, cut), m), HR_SHORT_DATA) << cut;
  }
  const std::string bin = xfixtures::BinaryTwoMaterials();
  // The 6 bytes before "Frame" are the name token: a 2-byte token id and a 4-byte length.
  const size_t frame = bin.find("Frame") - 6;  // its name token
  // cut stays below the size, so the final Close token is never complete.
  for (size_t cut = frame + 1; cut < bin.size(); ++cut) {
    XMeshData m;
    ASSERT_EQ(ReadXFile(std::string_view(bin).substr(0, cut), m), HR_SHORT_DATA) << cut;
  }
}

TEST(XFile, LoadsFromFilesOnly) {
  XMeshData m;
  // A missing path and a directory give different codes; only a regular file loads.
  EXPECT_EQ(platform::meshfile::LoadXFile("/nonexistent/folder/a.x", m), MakeHr(0x80070002u));
  EXPECT_EQ(platform::meshfile::LoadXFile(std::filesystem::temp_directory_path().string(), m), E_HANDLE);
  const std::string path = std::filesystem::temp_directory_path() / "meshfile_x_load_test.x";
  FILE* f = std::fopen(path.c_str(), "wb");
  ASSERT_TRUE(f);
  std::fwrite(xfixtures::kUnusedMiddle.data(), 1, xfixtures::kUnusedMiddle.size(), f);
  std::fclose(f);
  EXPECT_EQ(platform::meshfile::LoadXFile(path, m), S_OK);
  EXPECT_EQ(XSubsetCount(m), 3u);
  std::filesystem::remove(path);
}

}  // namespace
