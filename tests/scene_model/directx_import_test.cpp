/*
 * Tests that read DirectX .x mesh files into per-subset material descriptions. ReadXFileSubsets
 * fills a MeshSubsetInfo (names, colours, specular values, picture files) from a file path. Its
 * result is checked against the platform's own ReadXFile parse of the same bytes, so that subset i
 * describes the material a face with attribute id i is drawn with. Further tests cover
 * XColorComponent's float-to-byte conversion, the rules MeshPicturePath applies to texture names,
 * the error codes for bad input, and CdxDataObject::CreateFromMeshFile. Each fixture is written
 * into the ImportTestFolder's folder through Write, and paths are checked relative to Folder().
 */
#include "scene_model/directx_import.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "import_test_folder.h"
#include "platform/meshfile/x_fixtures.h"
#include "scene_model/mesh_import_paths.h"
#include "scene_model/object_record.h"
#include "scene_model/studio_texts.h"

using namespace scene_model;

namespace {

class DirectXImport : public ImportTestFolder {};

TEST_F(DirectXImport, MaterialsBecomeSubsets) {
  const std::u16string path = Write("chair.x", xfixtures::kThreeMaterials);
  MeshSubsetInfo info;
  info.names = {u"stale"};
  // The info starts with a stale name, which shows that the read replaces earlier contents rather
  // than appending to them.
  ASSERT_EQ(ReadXFileSubsets(&path, &info), S_OK);
  ASSERT_EQ(info.names.size(), 3u);
  EXPECT_EQ(info.names, (std::vector<std::u16string>(3)));
  EXPECT_EQ(info.importedMaterial, (std::vector<uint8_t>{1, 1, 1}));
  // Diffuse (1, 0.5, 0, 1), no texture.
  EXPECT_EQ(info.colours[0], 0xFFFF8000u);
  EXPECT_EQ(info.specularColours[0], 0xFF4080FFu);
  EXPECT_EQ(info.specularPowers[0], 12.5f);
  EXPECT_TRUE(info.pictureFiles[0].empty());
  // Textured: white with the alpha of the ambient colour, since diffuse alpha is 0.
  EXPECT_EQ(info.colours[1], 0xFFFFFFFFu);
  // Relative texture names are joined to the folder of the mesh file.
  EXPECT_EQ(info.pictureFiles[1], Folder() + u"wood.jpg");
  EXPECT_EQ(info.colours[2], 0x800000FFu);
}

TEST_F(DirectXImport, ColourComponents) {
  const struct {
    float x;
    uint32_t byte;
  } cases[] = {{2.0f, 255}, {1.0f, 255}, {0.5f, 128}, {0.001f, 0}, {0.0f, 0}, {-1.0f, 0}, {NAN, 0}};
  for (const auto& c : cases) EXPECT_EQ(XColorComponent(c.x), c.byte) << c.x;
}

// The subsets the studio describes must be the attribute ids the player's
// mesh uses: subset i is material i, up to the highest id a face uses.
TEST_F(DirectXImport, SubsetsMatchTheAttributeIdsOfEveryFixture) {
  const struct {
    const char* what;
    std::string bytes;
    size_t subsets;
  } cases[] = {
      {"three used materials", xfixtures::kThreeMaterials, 3},
      {"unused middle material", xfixtures::kUnusedMiddle, 3},
      {"no material list", xfixtures::kNoMaterials, 0},
      {"frames and references", xfixtures::kFramesAndReferences, 4},
      {"binary", xfixtures::BinaryTwoMaterials(), 2},
      {"compressed text", xfixtures::Compress(xfixtures::kThreeMaterials, 64), 3},
      {"compressed binary", xfixtures::Compress(xfixtures::BinaryTwoMaterials(), 64), 2},
  };
  for (const auto& c : cases) {
    // Each case overwrites the same file name, so only the current fixture is read.
    const std::u16string path = Write("m.x", c.bytes);
    MeshSubsetInfo info;
    ASSERT_EQ(ReadXFileSubsets(&path, &info), S_OK) << c.what;
    EXPECT_EQ(info.names.size(), c.subsets) << c.what;
    EXPECT_EQ(info.colours.size(), c.subsets) << c.what;

    platform::meshfile::XMeshData mesh;
    ASSERT_EQ(platform::meshfile::ReadXFile(c.bytes, mesh), S_OK) << c.what;
    if (c.subsets == 0) {
      EXPECT_TRUE(mesh.materials.empty()) << c.what;
      continue;
    }
    // The highest attribute id plus one must equal the subset count. That is why a material no
    // face uses still yields a subset when a later id is used.
    const uint32_t highest = *std::max_element(mesh.attributes.begin(), mesh.attributes.end());
    EXPECT_EQ(highest + 1, info.names.size()) << c.what;
    for (uint32_t id : mesh.attributes) {
      ASSERT_LT(id, info.names.size()) << c.what;
      // The subset describes the material the face is drawn with.
      const platform::meshfile::XMaterial& m = mesh.materials[id];
      // Only untextured subsets are compared, because textured ones take white, as
      // MaterialsBecomeSubsets shows. The low 24 bits must equal the diffuse channels converted
      // one by one.
      if (info.pictureFiles[id].empty()) {
        EXPECT_EQ(info.colours[id] & 0xFFFFFF, XColorComponent(m.diffuse.r) << 16 | XColorComponent(m.diffuse.g) << 8 |
                                                   XColorComponent(m.diffuse.b))
            << c.what;
      }
    }
  }
  // The binary file names its texture in a sub-folder.
  const std::u16string path = Write("b.x", xfixtures::BinaryTwoMaterials());
  MeshSubsetInfo info;
  ASSERT_EQ(ReadXFileSubsets(&path, &info), S_OK);
  EXPECT_EQ(info.pictureFiles[1], Folder() + u"tex/stone.png");
}

TEST_F(DirectXImport, TextureNamesOutsideThePictureTypesAreRefused) {
  // Two materials: one names a png through ".." components leading out of the mesh folder, the
  // other an absolute path with no picture extension.
  const std::string file = xfixtures::kTextHeader + R"(
Mesh { 3; 0;0;0;, 1;0;0;, 0;1;0;; 2; 3;0,1,2;, 3;0,2,1;;
  MeshMaterialList { 2; 2; 0, 1;;
    Material { 1;0;0;1;; 0; 0;0;0;; 0;0;0;; TextureFilename { "..\\..\\secret.png"; } }
    Material { 0;1;0;1;; 0; 0;0;0;; 0;0;0;; TextureFilename { "/etc/passwd"; } }
  } }
)";
  const std::u16string path = Write("evil.x", file);
  MeshSubsetInfo info;
  ASSERT_EQ(ReadXFileSubsets(&path, &info), S_OK);
  ASSERT_EQ(info.names.size(), 2u);
  // Without an acceptable picture the material keeps its own colour.
  EXPECT_TRUE(info.pictureFiles[0].empty());
  // 0xFFFF0000 is the first material's own diffuse (1, 0, 0, 1), kept in place of a texture.
  EXPECT_EQ(info.colours[0], 0xFFFF0000u);
  EXPECT_TRUE(info.pictureFiles[1].empty());
  EXPECT_EQ(info.colours[1], 0xFF00FF00u);
}

TEST_F(DirectXImport, PicturePathsFromMeshFiles) {
  // Paths under this gallery folder are rewritten with the "<GALLERY>\\" prefix. The folder is
  // cleared with nullptr at the end so later tests do not see it.
  SetGalleryFolder(u"/opt/product/Gallery/");
  const struct {
    const char16_t* name;
    const char16_t* path;  // empty: refused
  } cases[] = {
      {u" wood.jpg ", u"/m/wood.jpg"},
      {u"tex\\Stone.PNG", u"/m/tex/Stone.PNG"},
      {u"a.gif", u"/m/a.gif"},
      {u"a.dds", u"/m/a.dds"},
      {u"a..b.tga", u"/m/a..b.tga"},
      {u"notes.txt", u""},
      {u"..\\up.png", u""},
      {u"sub/../x.png", u""},
      {u"sub/..", u""},
      {u"/etc/passwd", u""},
      {u"/pics/a.bmp", u"/pics/a.bmp"},
      {u"C:\\pics\\a.jpeg", u"C:/pics/a.jpeg"},
      {u"/opt/product/Gallery/Sky/a.jpg", u"<GALLERY>\\Sky/a.jpg"},
      {u"/pics/../etc/a.png", u""},
      {u"", u""},
  };
  // The cases show that spaces are trimmed, backslashes become slashes and extensions match
  // case-insensitively. A ".." path component is refused anywhere, even in absolute paths, while
  // ".." inside a file name ("a..b.tga") is kept. Unlisted types and empty names give an empty
  // path.
  for (const auto& c : cases) {
    EXPECT_EQ(MeshPicturePath(u"/m/", c.name), c.path) << platform::Utf16ToUtf8(c.name);
  }
  SetGalleryFolder(nullptr);
  // Everything up to and including the last backslash is kept; a bare file name has no folder and
  // gives an empty string.
  EXPECT_EQ(MeshFileFolder(u"C:\\m\\chair.x"), u"C:\\m\\");
  EXPECT_EQ(MeshFileFolder(u"chair.x"), u"");
}

TEST_F(DirectXImport, FailuresAreReported) {
  MeshSubsetInfo info;
  const std::u16string missing = Folder() + u"missing.x";
  // A null path or a null info is refused before any file is touched.
  EXPECT_EQ(ReadXFileSubsets(nullptr, &info), E_POINTER);
  EXPECT_EQ(ReadXFileSubsets(&missing, nullptr), E_POINTER);
  info.names = {u"stale"};
  // A missing file fails and still clears the stale names.
  EXPECT_EQ(ReadXFileSubsets(&missing, &info), MakeHr(0x80070002u));
  EXPECT_TRUE(info.names.empty());
  // The first 200 bytes of a valid fixture make a truncated file, which reports short data and
  // leaves no names behind.
  const std::u16string damaged = Write("damaged.x", xfixtures::kThreeMaterials.substr(0, 200));
  EXPECT_EQ(ReadXFileSubsets(&damaged, &info), HR_SHORT_DATA);
  EXPECT_TRUE(info.names.empty());
}

TEST_F(DirectXImport, ObjectFromMeshFileTakesTheMaterials) {
  const std::u16string path = Write("chair.x", xfixtures::kUnusedMiddle);
  const std::unique_ptr<CdxDataObject> object = CdxDataObject::CreateFromMeshFile(path, 1);
  // kUnusedMiddle yields three subsets including the unused one, and each gets a material the
  // object can find.
  ASSERT_EQ(object->mesh.GetSubsetCount(), 3);
  EXPECT_EQ(object->mesh.subsetInfo.colours[2], 0xFF0000FFu);
  for (uint16_t i = 0; i < 3; ++i) EXPECT_NE(object->FindMaterial(i), nullptr) << i;
}

}  // namespace
