// Descriptions built from records: sources of pictures and texts, object
// shapes, and the gallery placeholder in stored paths.
#include <string>

#include <gtest/gtest.h>

#include "scene_model/data_file.h"
#include "scene_model/studio_texts.h"
#include "scene_model/value_names.h"
#include "scene_model/value_names_records.h"

using namespace scene_model;

namespace {

class ValueNamesRecordsTest : public ::testing::Test {
 protected:
  // Loads the fallback strings once, since results such as "None" and "Album: " come from them.
  static void SetUpTestSuite() { LoadValueNameFallbacks(); }

  ValueNamesRecordsTest() {
    CdxDataTextureAlbum* album = nullptr;
    uint8_t id = 0;
    // The first album stays unnamed; the second call leaves album pointing at the album with id 1.
    doc.AddTextureAlbum(&album, &id);
    doc.AddTextureAlbum(&album, &id);  // id 1
    const std::u16string name = u"Holiday";
    album->SetName(&name);
  }

  CdxDataFile doc;
};

TEST_F(ValueNamesRecordsTest, SourceToText) {
  struct Case {
    uint16_t kind;
    std::u16string text;
    uint8_t album;
    std::u16string expected;
  };
  // Kinds 2, 4 and 32 keep their text and 1 becomes "Embedded". A path kind with empty text gives
  // "None", as do the unknown kinds 8 and 0xFFFF. Kind 16 gives the album prefix and the album's
  // name, or the prefix alone when the document lacks that album. Every call returns S_OK.
  const Case cases[] = {
      {0, u"ignored", 0xFF, u"None"},
      {1, u"sky.png", 0xFF, u"Embedded"},
      {2, u"/p/a.png", 0xFF, u"/p/a.png"},
      {4, u"http://example.com/a.png", 0xFF, u"http://example.com/a.png"},
      {32, u"/p", 0xFF, u"/p"},
      {2, u"", 0xFF, u"None"},  // a path source without a path
      {16, u"", 1, u"Album: Holiday"},
      {16, u"", 7, u"Album: "},  // an album the document lacks
      {8, u"x", 0xFF, u"None"},
      {0xFFFF, u"x", 0xFF, u"None"},
  };
  for (const Case& c : cases) {
    std::u16string text = c.text;
    EXPECT_EQ(SourceToText(c.kind, text, &doc, c.album), S_OK);
    EXPECT_EQ(text, c.expected) << "kind " << c.kind;
  }
  std::u16string text;
  // Without a document, the album kind gives the prefix alone.
  EXPECT_EQ(SourceToText(16, text, nullptr, 1), S_OK);
  EXPECT_EQ(text, u"Album: ");
}

TEST_F(ValueNamesRecordsTest, MaterialPictureToText) {
  CdxDataObject object(uint32_t{0x10000000});
  std::u16string out;
  // A null object or a null document is refused before anything is described.
  EXPECT_EQ(MaterialPictureToText(nullptr, 0, &doc, out), E_POINTER);
  EXPECT_EQ(MaterialPictureToText(&object, 0, nullptr, out), E_POINTER);

  const std::u16string path = u"/p/wall.jpg";
  // The last argument is the source kind, as in SourceToText: 2 for a path here and 4 for the URL
  // below.
  object.SetMaterialPicture(kOwnMaterialKey, &path, 2);
  object.SetMaterialPictureAlbum(1, 1);
  const std::u16string longUrl = u"http://example.com/" + std::u16string(3000, u'a');
  object.SetMaterialPicture(3, &longUrl, 4);
  struct Case {
    uint16_t key;
    std::u16string expected;
  };
  const Case cases[] = {
      {kOwnMaterialKey, path},
      {1, u"Album: Holiday"},
      {2, u"None"},  // no material of its own
      {3, longUrl.substr(0, kMaxSourceTextLength)},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MaterialPictureToText(&object, c.key, &doc, out), S_OK);
    EXPECT_EQ(out, c.expected) << c.key;
  }
  EXPECT_EQ(object.FindMaterial(2), nullptr);  // describing created nothing
}

TEST_F(ValueNamesRecordsTest, DescribeObjectShape) {
  Guid custom;
  custom.Data1 = 1;
  struct Case {
    const char* name;
    SourceKind kind;
    Guid guid;
    uint32_t code;
    float scaleX;
    std::u16string expected;
    bool named;
  };
  // Segment and slice codes carry their angle: 0x23C is 0x200 + 60 and 0x401 is 0x400 + 1, so
  // codes missing from the table still get a name. A shape scale other than 1 appends " (Custom)".
  // A non-zero GUID or a code with no name gives "Custom" and false. File and embedded sources are
  // named whatever their code.
  const Case cases[] = {
      {"disc segment not in the table", SourceKind::GuidNumber, {}, 0x23C, 1, u"Disc Segment 60\u00B0", true},
      {"disc segment of the table", SourceKind::GuidNumber, {}, 0x25A, 1, u"Disc Segment 90\u00B0", true},
      {"full disc segment", SourceKind::GuidNumber, {}, 0x368, 1, u"Disc Segment 360\u00B0", true},
      {"slice", SourceKind::GuidNumber, {}, 0x401, 1, u"Slice 1\u00B0", true},
      {"cube", SourceKind::GuidNumber, {}, 0x10000000, 1, u"Cube", true},
      {"stretched cube", SourceKind::GuidNumber, {}, 0x10000000, 2, u"Cube (Custom)", true},
      {"3D text", SourceKind::GuidNumber, {}, 0xF0000000, 1, u"Text", true},
      {"symbol glyph", SourceKind::GuidNumber, {}, 0xF1000041, 1, u"Text Symbol", true},
      {"code without a name", SourceKind::GuidNumber, {}, 2, 1, u"Custom", false},
      {"mesh file", SourceKind::File, {}, 0, 1, u"Imported File", true},
      {"embedded mesh", SourceKind::Embedded, {}, 0, 1, u"Embedded Data", true},
      {"shape from a GUID", SourceKind::GuidNumber, custom, 0x10000000, 1, u"Custom", false},
  };
  for (const Case& c : cases) {
    CdxDataMesh mesh;
    // GUID-number sources get an empty file name and the others "mesh.obj".
    mesh.AssignSource(c.kind, c.guid, c.code, c.kind == SourceKind::GuidNumber ? u"" : u"mesh.obj");
    mesh.shapeScale[0] = c.scaleX;
    std::u16string out;
    EXPECT_EQ(DescribeObjectShape(mesh, out), c.named) << c.name;
    EXPECT_EQ(out, c.expected) << c.name;
  }
}

TEST(GalleryPathsTest, PlaceholderBothWays) {
  const std::u16string gallery = u"/opt/prog/Gallery/";
  struct Case {
    const char* name;
    std::u16string path;
    std::u16string folder;
    bool toPlaceholder;
    std::u16string expected;
    bool changed;
  };
  // The folder prefix matches regardless of ASCII case and is replaced by "<GALLERY>" and a
  // backslash. Expansion needs the placeholder in upper case. An empty folder leaves every path
  // unchanged and returns false.
  const Case cases[] = {
      {"gallery path", u"/opt/prog/Gallery/sky.png", gallery, true, u"<GALLERY>\\sky.png", true},
      {"ASCII case ignored", u"/OPT/Prog/gallery/sky.png", gallery, true, u"<GALLERY>\\sky.png", true},
      {"elsewhere", u"/home/a/sky.png", gallery, true, u"/home/a/sky.png", false},
      {"gallery not yet known", u"/home/a/sky.png", u"", true, u"/home/a/sky.png", false},
      {"placeholder expanded", u"<GALLERY>\\sky.png", gallery, false, u"/opt/prog/Gallery/sky.png", true},
      {"placeholder case matters", u"<gallery>\\sky.png", gallery, false, u"<gallery>\\sky.png", false},
      {"placeholder kept without a gallery", u"<GALLERY>\\sky.png", u"", false, u"<GALLERY>\\sky.png", false},
  };
  for (const Case& c : cases) {
    std::u16string path = c.path;
    const bool changed =
        c.toPlaceholder ? GalleryPathToPlaceholder(path, c.folder) : GalleryPathFromPlaceholder(path, c.folder);
    EXPECT_EQ(changed, c.changed) << c.name;
    EXPECT_EQ(path, c.expected) << c.name;
  }
}

}  // namespace
