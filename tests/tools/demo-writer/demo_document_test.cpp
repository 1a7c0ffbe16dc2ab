/*
 * Checks the demo document from the demo writer in two ways: built in memory, saved to a temporary
 * file and loaded back, and as the prebuilt file named by PRISMADEL_DEMO_DOCUMENT. Both go through
 * ExpectDemo, and the prebuilt one must also name a gallery picture that exists under the source
 * gallery.
 */
#include "tools/demo-writer/demo_document.h"

#include <unistd.h>

#include <filesystem>
#include <gtest/gtest.h>

#include "platform/core/text.h"
#include "scene_model/path_text_helpers.h"

using namespace scene_model;

namespace {

// What the demo must hold for the player to show every kind of thing it draws.
void ExpectDemo(const CdxDataFile& doc) {
  ASSERT_EQ(doc.SceneList().size(), 1u);
  const CdxDataScene& scene = *doc.SceneList()[0];
  EXPECT_EQ(scene.Reflections().Mode(), CdxDataTextureCube::kModeRainbowRoom);
  ASSERT_EQ(scene.LightList().size(), 1u);
  ASSERT_GE(scene.ObjectList().size(), 4u);
  size_t text = 0, pictures = 0, reflecting = 0, moving = 0, shapes = 0;
  for (const auto& object : scene.ObjectList()) {
    // Each object counts either as the one text object, matched by its 3D text, or as a shape.
    if (object->mesh.text3D == u"Prismadel") ++text; else ++shapes;
    const CdxDataMaterial& m = object->ownMaterial;
    if (m.Fields().reflectivity > 0.0f) ++reflecting;
    std::u16string source;
    uint16_t kind = 0;
    uint8_t album = 0;
    // A picture counts only when the call succeeds, its kind is 2 and its source is the gallery
    // picture's placeholder.
    if (object->GetMaterialPicture(kOwnMaterialKey, &kind, &album, &source) == S_OK && kind == 2 &&
        source == demo_writer::kGalleryPicture) {
      ++pictures;
    }
    const auto& v = object->values;
    // An object moves when its main or intro effects differ from value-initialised ones.
    if (v.mainEffects != decltype(v.mainEffects){} || v.introEffects != decltype(v.introEffects){}) ++moving;
  }
  EXPECT_EQ(text, 1u);
  EXPECT_GE(shapes, 3u);
  EXPECT_EQ(pictures, 1u);
  EXPECT_GE(reflecting, 1u);
  EXPECT_GE(moving, 2u);
}

TEST(DemoDocument, SavedDemoLoadsBack) {
  // The process id in the name keeps runs in parallel from sharing a file.
  const std::string path = ::testing::TempDir() + "demo_" + std::to_string(getpid()) + ".pmdlit";
  CdxDataFile doc;
  ASSERT_EQ(demo_writer::BuildDemoDocument(doc), S_OK);
  ASSERT_EQ(doc.Save(path.c_str(), 0), S_OK);
  CdxDataFile back;
  ASSERT_EQ(back.Load(path.c_str()), S_OK);
  ExpectDemo(back);
  std::filesystem::remove(path);
}

TEST(DemoDocument, BuiltDemoLoadsAndItsPictureShips) {
  const char* built = std::getenv("PRISMADEL_DEMO_DOCUMENT");
  ASSERT_NE(built, nullptr);
  CdxDataFile doc;
  ASSERT_EQ(doc.Load(built), S_OK) << built;
  ExpectDemo(doc);
  // The picture's placeholder names a file of the gallery the product installs.
  std::u16string picture = demo_writer::kGalleryPicture;
  const std::u16string gallery = platform::Utf8ToUtf16(std::getenv("PRISMADEL_SOURCE_GALLERY"));
  // The placeholder is expanded against the source gallery folder before the stored path is turned
  // into one on disk.
  ASSERT_TRUE(ExpandGalleryPlaceholder(picture, &gallery));
  EXPECT_TRUE(std::filesystem::exists(StoredPathToDisk(picture))) << platform::Utf16ToUtf8(picture);
}

}  // namespace
