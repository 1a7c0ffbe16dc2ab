#include "scene_model/wavefront_import.h"

#include <gtest/gtest.h>

#include "import_test_folder.h"
#include "scene_model/object_record.h"

using namespace scene_model;

namespace {

class WavefrontImport : public ImportTestFolder {};

// Groups and material switches, no normals; the library gives a picture.
const std::string kModel =
    "mtllib lib\\colours.mtl\n"
    "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nvt 0 0\n"
    "g cube\nusemtl red\nf 1 2 3\nf 1 3 4\n"
    "usemtl wood\nf 1 2 3 4\nf 1 2\n"
    "g ball\nusemtl evil\nf 4/1 3/1 2/1\n";

const std::string kLibrary =
    "newmtl red\nKd 1 0 0\n"
    "newmtl wood\nmap_Kd tex\\wood.jpg\n"
    "newmtl evil\nKd 0 1 0\nmap_Kd ..\\..\\outside.png\n";

TEST_F(WavefrontImport, SubsetsWithLibraryMaterials) {
  const std::u16string path = Write("model.obj", kModel);
  Write("lib/colours.mtl", kLibrary);
  MeshSubsetInfo info;
  info.names = {u"stale"};
  ASSERT_EQ(ReadObjFile(&path, &info, 1, nullptr), S_OK);
  EXPECT_EQ(info.names, (std::vector<std::u16string>{u"cube.1.red", u"cube.2.wood", u"ball.1.evil"}));
  EXPECT_EQ(info.importedMaterial, (std::vector<uint8_t>{1, 1, 1}));
  EXPECT_EQ(info.colours, (std::vector<uint32_t>{0xFFFF0000u, 0xFFFFFFFFu, 0xFF00FF00u}));
  EXPECT_EQ(info.specularColours[0], 0xFFFFFFFFu);
  EXPECT_EQ(info.specularPowers[0], 100.0f);
  // Pictures are found beside the .obj; one that climbs out is refused.
  EXPECT_EQ(info.pictureFiles[0], u"");
  EXPECT_EQ(info.pictureFiles[1], Folder() + u"tex/wood.jpg");
  EXPECT_EQ(info.pictureFiles[2], u"");

  ASSERT_EQ(ReadObjFile(&path, &info, 0, nullptr), S_OK);
  EXPECT_EQ(info.names, (std::vector<std::u16string>{u"cube", u"ball"}));
  EXPECT_EQ(info.importedMaterial, (std::vector<uint8_t>{0, 0}));
}

// The studio counts faces without geometry and the player builds them; both
// must see the same subsets, and the player's triangles must fall into them.
TEST_F(WavefrontImport, CountingAndBuildingAgreeOnSubsets) {
  const std::string fixtures[] = {
      kModel,
      "v 0 0 0\nf 1 1 1\n",
      "v 0 0 0\ng a\nf 1 1\ng b\nf 1 1 1 1\nusemtl x\nf 1 1 1\n",
      "g only lines\nf 1 2\n",
  };
  Write("lib/colours.mtl", kLibrary);
  for (const std::string& text : fixtures) {
    const std::u16string path = Write("model.obj", text);
    for (uint32_t flags : {0u, 1u}) {
      MeshSubsetInfo counted, built;
      ObjImportLists lists;
      ASSERT_EQ(ReadObjFile(&path, &counted, flags, nullptr), S_OK);
      ASSERT_EQ(ReadObjFile(&path, &built, flags, &lists), S_OK);
      EXPECT_EQ(counted.names, built.names) << text;
      ASSERT_EQ(lists.groupFaceCounts.size(), built.names.size()) << text;
      size_t triangles = 0;
      for (int32_t n : lists.groupFaceCounts) {
        EXPECT_GT(n, 0) << text;
        triangles += static_cast<size_t>(n);
      }
      EXPECT_EQ(lists.corners.size(), triangles * 3) << text;
      ClearObjImport(&lists);
      EXPECT_TRUE(lists.corners.empty() && lists.groupFaceCounts.empty());
    }
  }
}

TEST_F(WavefrontImport, FromMemoryUsesTheFileFolderForLibraries) {
  Write("lib/colours.mtl", kLibrary);
  const std::u16string path = Folder() + u"embedded.obj";
  MeshSubsetInfo info;
  ObjImportLists lists;
  ASSERT_EQ(ReadObjData("\xEF\xBB\xBF" + kModel, path, &info, 1, &lists), S_OK);
  ASSERT_EQ(info.names.size(), 3u);
  EXPECT_EQ(info.colours[0], 0xFFFF0000u);
  EXPECT_EQ(lists.positions.size(), 4u);
}

TEST_F(WavefrontImport, FailuresAreReported) {
  MeshSubsetInfo info;
  const std::u16string missing = Folder() + u"missing.obj";
  const std::u16string folder = Folder();
  EXPECT_EQ(ReadObjFile(nullptr, &info, 1, nullptr), E_POINTER);
  EXPECT_EQ(ReadObjFile(&missing, nullptr, 1, nullptr), E_POINTER);
  info.names = {u"stale"};
  EXPECT_EQ(ReadObjFile(&missing, &info, 1, nullptr), MakeHr(0x80070002u));
  EXPECT_TRUE(info.names.empty());
  EXPECT_EQ(ReadObjFile(&folder, &info, 1, nullptr), E_HANDLE);
  // A library that is no regular file is skipped rather than read for ever.
  const std::u16string device = Write("dev.obj", "mtllib ../../../../../../../../../../dev/zero\nusemtl a\nv 0 0 0\nf 1 1 1\n");
  ASSERT_EQ(ReadObjFile(&device, &info, 1, nullptr), S_OK);
  EXPECT_EQ(info.names, (std::vector<std::u16string>{u".1.a"}));
}

TEST_F(WavefrontImport, ObjectFromMeshFileTakesTheMaterials) {
  Write("lib/colours.mtl", kLibrary);
  const std::u16string path = Write("model.obj", kModel);
  const std::unique_ptr<CdxDataObject> object = CdxDataObject::CreateFromMeshFile(path, 1);
  ASSERT_EQ(object->mesh.GetSubsetCount(), 3);
  EXPECT_EQ(object->mesh.subsetInfo.names[1], u"cube.2.wood");
  for (uint16_t i = 0; i < 3; ++i) EXPECT_NE(object->FindMaterial(i), nullptr) << i;
  // Without material import the subsets are the groups, and no material is made.
  const std::unique_ptr<CdxDataObject> plain = CdxDataObject::CreateFromMeshFile(path, 0);
  ASSERT_EQ(plain->mesh.GetSubsetCount(), 2);
  EXPECT_EQ(plain->FindMaterial(0), nullptr);
}

}  // namespace
