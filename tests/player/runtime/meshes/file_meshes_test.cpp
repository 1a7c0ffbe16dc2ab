/*
 * Tests building Direct3D meshes from DirectX text (.x) and Wavefront (.obj) models, given as
 * files on disk or as entries of an embedded data map. BoxX, kBoxObj and GridX write small models
 * as text; Write saves them to the test folder and FileRecord points a mesh record at the file.
 * BuildMesh then builds each on the MeshTest device. The checks cover the scrambling of embedded
 * mesh bytes and the simplification target set by quality and level. They also cover fitting each
 * model to a box centred on the origin, longest side one unit times the record's scale, plus
 * normals, subsets from groups, and failures that leave no mesh.
 */
#include "player/runtime/meshes/file_meshes.h"

#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>

#include "platform/core/text.h"
#include "player/runtime/meshes/mesh_builder.h"
#include "scene_model/embedded_data_map.h"
#include "scene_model/format_constants.h"
#include "tests/player/runtime/meshes/mesh_fixture.h"

using namespace player::runtime;
using namespace scene_model;

namespace {

// A box 4 x 2 x 1 about (10, 20, 30), as DirectX text; `extra` goes inside the mesh.
std::string BoxX(const std::string& extra = "") {
  // Eight corners from (8, 19, 29.5) to (12, 21, 30.5) and six four-cornered faces, which become
  // twelve triangles.
  return "xof 0303txt 0032\nMesh {\n 8;\n"
         " 8;19;29.5;, 12;19;29.5;, 12;21;29.5;, 8;21;29.5;,\n"
         " 8;19;30.5;, 12;19;30.5;, 12;21;30.5;, 8;21;30.5;;\n"
         " 6; 4;0,3,2,1;, 4;4,5,6,7;, 4;0,1,5,4;, 4;2,3,7,6;, 4;0,4,7,3;, 4;1,2,6,5;;\n" +
         extra + "}\n";
}

// Colours for all eight corners, to show the vertex format stays the same when a file has them.
const std::string kVertexColours =
    " MeshVertexColors { 8; 0;1;0;0;1;;, 1;0;1;0;1;;, 2;0;0;1;1;;, 3;1;1;1;1;;,"
    " 4;1;0;0;1;;, 5;0;1;0;1;;, 6;0;0;1;1;;, 7;1;1;1;1;;; }\n";

// The same box as Wavefront text, in two groups, without normals or texture coordinates.
const std::string kBoxObj =
    "v 8 19 29.5\nv 12 19 29.5\nv 12 21 29.5\nv 8 21 29.5\n"
    "v 8 19 30.5\nv 12 19 30.5\nv 12 21 30.5\nv 8 21 30.5\n"
    "g front\nf 1 4 3 2\nf 5 6 7 8\n"
    "g rest\nf 1 2 6 5\nf 3 4 8 7\nf 1 5 8 4\nf 2 3 7 6\n";

// Nine significant digits so the coordinates keep float precision in text.
std::string Number(double v) {
  char text[32];
  std::snprintf(text, sizeof text, "%.9g", v);
  return text;
}

// A bumpy grid of n x n quads, `unit` apart: something simplification can thin out.
std::string GridX(int n, double unit = 1) {
  // The vertex count, (n + 1)², comes first. In each list the last entry ends with ";;" and the
  // others with ",".
  std::string s = "xof 0303txt 0032\nMesh {\n" + std::to_string((n + 1) * (n + 1)) + ";\n";
  for (int y = 0; y <= n; ++y)
    for (int x = 0; x <= n; ++x)
      s += Number(x * unit) + ";" + Number(y * unit) + ";" + Number(0.3 * unit * std::sin(x * 0.4) * std::cos(y * 0.3)) +
           ";" + (x == n && y == n ? ";\n" : ",\n");
  // n² quads: GridX(40) gives 1600 quads, which the test below counts as 3200 triangles.
  s += std::to_string(n * n) + ";\n";
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x) {
      // a is the corner at column x, row y; a + n + 1 is the one a row above and a + 1 the next
      // along, so the quad runs a, a+n+1, a+n+2, a+1.
      const int a = y * (n + 1) + x;
      s += "4;" + std::to_string(a) + "," + std::to_string(a + n + 1) + "," + std::to_string(a + n + 2) + "," +
           std::to_string(a + 1) + (x == n - 1 && y == n - 1 ? ";;\n" : ";,\n");
    }
  return s + "}\n";
}

class FileMeshes : public MeshTest {
 protected:
  std::u16string Write(const std::string& name, const std::string& text) {
    // Each model gets its own file name in the test folder.
    const std::string path = testing::TempDir() + "file_meshes_" + name;
    std::ofstream(path, std::ios::binary) << text;
    return platform::Utf8ToUtf16(path);
  }
  static CdxDataMesh FileRecord(const std::u16string& path, float scale = 1) {
    CdxDataMesh record;
    record.AssignSource(SourceKind::File, Guid{}, 0, path);
    // A uniform scale, which ExpectFittedBox multiplies into the expected half sizes.
    record.shapeScale = {scale, scale, scale};
    return record;
  }
  static void ExpectFittedBox(const BuiltMesh& m, float scale = 1) {
    D3DXVECTOR3 lo, hi;
    ASSERT_EQ(GetMeshBounds(m, &lo, &hi), S_OK);
    // The box is 4 × 2 × 1, so fitting its longest side to one unit gives sides 1, 0.5 and 0.25,
    // hence these half sizes about the origin.
    const D3DXVECTOR3 half(0.5f * scale, 0.25f * scale, 0.125f * scale);
    // lo must equal -half and hi +half.
    for (const auto& [a, b] : {std::pair{lo, -half}, {hi, half}}) {
      EXPECT_NEAR(a.x, b.x, 1e-5);
      EXPECT_NEAR(a.y, b.y, 1e-5);
      EXPECT_NEAR(a.z, b.z, 1e-5);
    }
  }
};

TEST(MeshScramble, RoundTripTouchesOnlyWholeWordsOfTheFirst4096Bytes) {
  for (uint32_t size : {10u, 5000u}) {
    std::vector<uint8_t> plain(size);
    for (uint32_t i = 0; i < size; ++i) plain[i] = static_cast<uint8_t>(i * 37 + 11);
    std::vector<uint8_t> data = plain;
    UnscrambleMeshData(data.data(), size);
    const uint64_t c = format::kMeshScrambleConstant;
    // The mask is the size squared XOR the constant repeated in both 32-bit halves. Byte i takes
    // byte i % 8 of it, low byte first.
    const uint64_t mask = (uint64_t{size} * size) ^ (c << 32 | c);
    // Only whole eight-byte words within the first 4096 bytes change. 10 bytes hold one word, 8
    // bytes, and 5000 bytes are cut off at 4096.
    const uint32_t scrambled = size == 10 ? 8 : 4096;
    for (uint32_t i = 0; i < size; ++i) {
      const uint8_t expected = i < scrambled ? plain[i] ^ static_cast<uint8_t>(mask >> (8 * (i % 8))) : plain[i];
      ASSERT_EQ(data[i], expected) << size << " bytes, byte " << i;
    }
    // XOR is its own inverse, so a second pass restores the input.
    UnscrambleMeshData(data.data(), size);
    EXPECT_EQ(data, plain);
  }
}

TEST(MeshSimplification, TargetByQualityAndLevel) {
  struct Row {
    int quality;
    int32_t level;
    bool runs;
    uint32_t target;  // of 1200 faces
  };
  // In these rows targets move in twelfths of the 1200 faces. Quality q at level 0 keeps (q +
  // 2)/12, so 5 gives 700. Level 1 adds 2/12 and level -1 takes 3/12, but the target never drops
  // below 2/12, 200. When the share reaches the full count (quality 10, or 8 at level 1), no
  // simplification runs.
  const Row rows[] = {{5, 0, true, 700},  {5, 1, true, 900},  {5, -1, true, 400}, {5, 10, false, 0},
                      {0, 0, true, 200},  {0, -1, true, 200}, {9, 0, true, 1100}, {10, 0, false, 0},
                      {8, 1, false, 0},   {3, 100, false, 0}, {1, -1, true, 200}};
  for (const Row& r : rows) {
    uint32_t target = 0;
    EXPECT_EQ(MeshSimplificationTarget(r.quality, r.level, 1200, &target), r.runs) << r.quality << "/" << r.level;
    if (r.runs) {
      EXPECT_EQ(target, r.target) << r.quality << "/" << r.level;
    }
  }
}

TEST_F(FileMeshes, DirectXFilesAreFittedToTheUnitCube) {
  // Quality 10 at level 0 means no simplification, so the box keeps its twelve faces.
  Player().QualityResolution = 10;
  for (const auto& [name, text] : {std::pair<std::string, std::string>{"box.x", BoxX()},
                                   {"coloured.x", BoxX(kVertexColours)}}) {
    SCOPED_TRACE(name);
    CdxDataMesh record = FileRecord(Write(name, text));
    BuiltMesh* m = nullptr;
    ASSERT_EQ(BuildMesh(&m, Device(), record, 0), S_OK);
    // The vertex format is the same with or without colours in the file.
    EXPECT_EQ(m->mesh->GetFVF(), kMeshFvf);
    EXPECT_EQ(m->mesh->GetNumFaces(), 12u);
    ExpectFittedBox(*m);
    // Neither file has normals, so unit-length ones show they were computed.
    for (const MeshVertex& v : Vertices(*m)) EXPECT_NEAR(std::hypot(v.nx, v.ny, v.nz), 1.0f, 1e-5) << "normals made";
  }
}

TEST_F(FileMeshes, WavefrontGroupsBecomeSubsets) {
  CdxDataMesh record = FileRecord(Write("box.obj", kBoxObj));
  BuiltMesh* m = nullptr;
  ASSERT_EQ(BuildMesh(&m, Device(), record, 0), S_OK);
  // Each group becomes one subset: "front" has two quads, four triangles, and "rest" four quads,
  // eight.
  EXPECT_EQ(m->subsetCount, 2);
  const auto table = Table(*m);
  ASSERT_EQ(table.size(), 2u);
  EXPECT_EQ(table[0].FaceCount, 4u);
  EXPECT_EQ(table[1].FaceCount, 8u);
  ExpectFittedBox(*m);
  // Normals are computed and the picture is laid on planar: u, v within 0..1.
  for (const MeshVertex& v : Vertices(*m)) {
    EXPECT_NEAR(std::hypot(v.nx, v.ny, v.nz), 1.0f, 1e-5);
    EXPECT_GE(v.u, 0.0f);
    EXPECT_LE(v.u, 1.0f);
  }
}

TEST_F(FileMeshes, EmbeddedDataIsUnscrambledOnceAndShared) {
  const std::string text = BoxX();
  std::vector<uint8_t> bytes(text.begin(), text.end());
  // The scramble is its own inverse, so this call stores the bytes the way a package holds them.
  UnscrambleMeshData(bytes.data(), static_cast<uint32_t>(bytes.size()));  // as a package stores it
  EmbeddedDataMap map;
  EmbeddedDataEntry entry;
  entry.data = std::make_shared<std::vector<uint8_t>>(bytes);
  entry.size = static_cast<uint32_t>(bytes.size());
  entry.status = S_OK;
  map.Put(u"ship.PMDLX", entry);
  std::vector<BuiltMesh*> built;
  // The scales differ, so two separate meshes are built from one map entry.
  for (float scale : {1.0f, 2.0f}) {  // two objects, two meshes, one entry
    CdxDataMesh record;
    record.SetMap(&map);
    record.AssignSource(SourceKind::Embedded, Guid{}, 0, u"ship.PMDLX");
    record.shapeScale = {scale, scale, scale};
    BuiltMesh* m = nullptr;
    ASSERT_EQ(BuildMesh(&m, Device(), record, 0), S_OK) << scale;
    ExpectFittedBox(*m, scale);
    built.push_back(m);
  }
  EXPECT_NE(built[0], built[1]);
  // Since the scramble is its own inverse, applying it to the shared bytes a second time would
  // scramble them again. The entry carries this flag after both builds.
  EXPECT_EQ(map.Find(u"ship.PMDLX")->spare & kEmbeddedMeshUnscrambled, kEmbeddedMeshUnscrambled);

  // Embedded .obj data is read from memory.
  EmbeddedDataEntry obj;
  // Stored as plain text, not scrambled like the .x entry.
  obj.data = std::make_shared<std::vector<uint8_t>>(kBoxObj.begin(), kBoxObj.end());
  obj.size = static_cast<uint32_t>(kBoxObj.size());
  obj.status = S_OK;
  map.Put(u"box.obj", obj);
  CdxDataMesh record;
  record.SetMap(&map);
  record.AssignSource(SourceKind::Embedded, Guid{}, 0, u"box.obj");
  BuiltMesh* m = nullptr;
  ASSERT_EQ(BuildMesh(&m, Device(), record, 0), S_OK);
  ExpectFittedBox(*m);
}

TEST_F(FileMeshes, SimplificationFollowsTheQuality) {
  const std::u16string path = Write("grid.x", GridX(40));  // 3200 triangles
  DWORD faces[3] = {};
  const std::pair<int, int32_t> settings[3] = {{0, 0}, {5, 0}, {5, 10}};
  for (int i = 0; i < 3; ++i) {
    ReleaseAllMeshes();  // the quality is not part of the sharing key: a new device would build anew
    Player().QualityResolution = settings[i].first;
    CdxDataMesh record = FileRecord(path);
    record.tessellationLevel = settings[i].second;
    BuiltMesh* m = nullptr;
    ASSERT_EQ(BuildMesh(&m, Device(), record, 0), S_OK);
    faces[i] = m->mesh->GetNumFaces();
  }
  EXPECT_EQ(faces[2], 3200u) << "Maximum Quality keeps the file's faces";
  // Quality 5 aims at 7/12 of 3200, 1866 by integer division. The result may be up to 16 over that
  // and no lower than three quarters of it, 1399.
  EXPECT_LE(faces[1], 3200u * 7 / 12 + 16);
  EXPECT_GE(faces[1], 3200u * 7 / 12 * 3 / 4);
  // Quality 0 aims at 2/12 of 3200, 533, with the same 16 of slack.
  EXPECT_LE(faces[0], 3200u * 2 / 12 + 16);
  EXPECT_LT(faces[0], faces[1]);
}

TEST_F(FileMeshes, ModelsInAnyUnitLoseTheSameDetail) {
  // The weld and adjacency tolerances follow the model's size, as the fit
  // does: a model drawn in tiny units keeps its corners apart.
  std::vector<DWORD> faces;
  // n gives each unit its own file name.
  int n = 0;
  // The bump height scales with the unit, so the grids 1e-7, 1 and 1000 units apart all have the
  // same shape.
  for (double unit : {1e-7, 1.0, 1000.0}) {
    ReleaseAllMeshes();
    CdxDataMesh record = FileRecord(Write("grid" + std::to_string(n++) + ".x", GridX(24, unit)));
    BuiltMesh* m = nullptr;
    ASSERT_EQ(BuildMesh(&m, Device(), record, 0), S_OK) << unit;
    faces.push_back(m->mesh->GetNumFaces());
    D3DXVECTOR3 lo, hi;
    GetMeshBounds(*m, &lo, &hi);
    // Every grid is fitted to a width and depth of one, whatever its unit.
    EXPECT_NEAR(hi.x - lo.x, 1.0f, 1e-4) << unit;
    EXPECT_NEAR(hi.y - lo.y, 1.0f, 1e-4) << unit;
  }
  // 24 × 24 quads make 1152 triangles, so fewer shows simplification ran. Equal counts across the
  // three units show the tolerances followed the size.
  EXPECT_LT(faces[1], 24u * 24 * 2);
  EXPECT_EQ(faces[0], faces[1]);
  EXPECT_EQ(faces[2], faces[1]);
}

TEST_F(FileMeshes, BadFilesFailCleanly) {
  struct Case {
    std::string name, text;
    bool write;
  };
  const Case cases[] = {
      {"missing.x", "", false},
      {"empty.x", "", true},
      {"broken.x", "xof 0303txt 0032\nMesh { 3; 0;0;0;, 1;0;", true},
      {"picture.png", "not a mesh", true},
      {"broken.obj", "f 1 2 3\n", true},  // corners without positions
      {"nothing.obj", "# no faces\n", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::u16string path = c.write ? Write(c.name, c.text)
                                        : platform::Utf8ToUtf16(testing::TempDir() + "file_meshes_" + c.name);
    CdxDataMesh record = FileRecord(path);
    // Starts non-null so the check shows a failure resets it to null.
    BuiltMesh* m = reinterpret_cast<BuiltMesh*>(1);
    EXPECT_TRUE(FAILED(BuildMesh(&m, Device(), record, 0)));
    EXPECT_EQ(m, nullptr);
  }
  CdxDataMesh png = FileRecord(Write("picture.png", "x"));
  BuiltMesh* m = nullptr;
  // A .png path is refused as an unsupported format, and nothing is left among the built meshes.
  EXPECT_EQ(BuildMesh(&m, Device(), png, 0), TYPE_E_UNSUPFORMAT);
  EXPECT_TRUE(BuiltMeshes().empty());

  BuiltMesh entry;
  const uint8_t two[2] = {'v', ' '};
  // The argument checks in order: null data, then a zero size, then two bytes, which are too small
  // to hold a model.
  EXPECT_EQ(BuildObjMesh(nullptr, nullptr, 0, Device(), &entry, 0), E_POINTER);
  EXPECT_EQ(BuildObjMesh(nullptr, two, 0, Device(), &entry, 0), E_INVALIDARG);
  EXPECT_EQ(BuildObjMesh(nullptr, two, 2, Device(), &entry, 0), TYPE_E_BUFFERTOOSMALL);
  const std::u16string empty;
  // An empty path is an invalid argument. With a null device as well, the device error is the one
  // reported.
  EXPECT_EQ(BuildMeshFromFile(Device(), CdxDataMesh(), &m, &empty, nullptr, 0, nullptr), E_INVALIDARG);
  EXPECT_EQ(BuildMeshFromFile(nullptr, CdxDataMesh(), &m, &empty, nullptr, 0, nullptr), D3DERR_INVALIDCALL);
}

}  // namespace
