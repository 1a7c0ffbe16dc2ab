// Gallery placeholder, character references, picture and mesh file names.
#include <gtest/gtest.h>

#include "fixture_bytes.h"
#include "platform/core/text.h"
#include "scene_model/file_types.h"
#include "scene_model/path_text_helpers.h"
#include "scene_model/studio_texts.h"

using namespace scene_model;

namespace {

// ReplaceGalleryFolderPrefix matches the gallery folder regardless of case: the lower-case path
// still matches the mixed-case folder. It swaps that prefix for the placeholder.
// ExpandGalleryPlaceholder then writes the folder back in the spelling that was passed in, so the
// round trip gives the gallery's own casing.
TEST(GalleryPlaceholder, ReplaceAndExpand) {
  const std::u16string gallery = u"C:\\Product\\Gallery\\";
  std::u16string path = u"c:\\product\\gallery\\Sky\\a.jpg";
  EXPECT_TRUE(ReplaceGalleryFolderPrefix(path, &gallery));
  EXPECT_EQ(path, u"<GALLERY>\\Sky\\a.jpg");
  EXPECT_TRUE(ExpandGalleryPlaceholder(path, &gallery));
  EXPECT_EQ(path, u"C:\\Product\\Gallery\\Sky\\a.jpg");

  // The placeholder is matched only in upper case; a lower-case one is not expanded and the text
  // is left as it was.
  std::u16string lower = u"<gallery>\\Sky\\a.jpg";
  EXPECT_FALSE(ExpandGalleryPlaceholder(lower, &gallery));
  EXPECT_EQ(lower, u"<gallery>\\Sky\\a.jpg");
  std::u16string other = u"D:\\Pictures\\a.jpg";
  EXPECT_FALSE(ReplaceGalleryFolderPrefix(other, &gallery));
  // With a null gallery folder both functions return false, and the expansion leaves its text
  // unchanged.
  EXPECT_FALSE(ReplaceGalleryFolderPrefix(path, nullptr));
  std::u16string placeholder = u"<GALLERY>\\x.png";
  EXPECT_FALSE(ExpandGalleryPlaceholder(placeholder, nullptr));
  EXPECT_EQ(placeholder, u"<GALLERY>\\x.png");
}

// The gallery folder starts empty, and setting it to null empties it again. Later tests therefore
// see the same empty folder as before.
TEST(StudioTexts, GalleryFolderAndFallbacks) {
  EXPECT_EQ(GalleryFolder(), u"");
  SetGalleryFolder(u"/opt/p/Gallery/");
  EXPECT_EQ(GalleryFolder(), u"/opt/p/Gallery/");
  SetGalleryFolder(nullptr);
  EXPECT_EQ(GalleryFolder(), u"");
  // The fallback table entry points at the album prefix string object itself, so the test compares
  // addresses rather than text.
  EXPECT_EQ(g_strNone, u"None_");
  EXPECT_EQ(g_strAlbumPrefix, u"Album: _");
  EXPECT_EQ(kFallbackStrings[7].text, &g_strAlbumPrefix);
  EXPECT_EQ(kFallbackStrings[7].resourceId, 991u);
}

// DecodeCharacterReferences works in place on decimal references only and returns true just when
// at least one was replaced.
TEST(CharacterReferences, Table) {
  struct Case {
    std::u16string in;
    bool changed;
    std::u16string out;
  };
  // A code above 0xFFFF keeps only its low 16 bits (65601 gives 65, "A"). Hex forms and spaced
  // digits follow the table as written. A reference with no closing ";" is left in place.
  const Case cases[] = {
      {u"&#65;&#66;", true, u"AB"},
      {u"x&#65;y&#65;z", true, u"xAyAz"},
      {u"&#x41;", false, u"&#x41;"},
      {u"&# 67 ;", true, u"C"},
      {u"&#0;", false, u"&#0;"},
      // Low 16 bits 0: kept, a 0 unit would cut the line when read back.
      {u"a&#65536;b", false, u"a&#65536;b"},
      {u"&#65601;", true, u"A"},  // 65536 + 65
      {u"&#65;&#", true, u"A&#"},
      {u"&#65", false, u"&#65"},  // no ";" anywhere after it: the scan ends
      {u"&#x41;&#66;", true, u"&#x41;B"},
      {u"", false, u""},
  };
  // The input is copied because the function edits its argument.
  for (const Case& c : cases) {
    SCOPED_TRACE(platform::Utf16ToUtf8(c.in));
    std::u16string text = c.in;
    EXPECT_EQ(DecodeCharacterReferences(text), c.changed);
    EXPECT_EQ(text, c.out);
  }
}

// Only the last extension counts, and case does not matter: "archive.x.zip" is no mesh, and a bare
// "png" with no dot is no picture. Every picture name is also loadable, but gif and dds are
// loadable without being picture names. No mesh name is a picture.
TEST(FileTypes, PictureLoadableAndMeshNames) {
  struct Case {
    std::u16string name;
    bool picture;
    bool loadable;
    bool mesh;
  };
  const Case cases[] = {
      {u"photo.jpeg", true, true, false},  {u"IMAGE.Png", true, true, false},
      {u"a.tga", true, true, false},       {u"b.JPE", true, true, false},
      {u"c.bmp", true, true, false},       {u"a.gif", false, true, false},
      {u"a.dds", false, true, false},      {u"model.X", false, false, true},
      {u"model.obj", false, false, true},  {u"m.pmdlx", false, false, true},
      {u"x", false, false, false},         {u"archive.x.zip", false, false, false},
      {u"png", false, false, false},       {u"", false, false, false},
      {u"dir.png/id_rsa", false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(platform::Utf16ToUtf8(c.name));
    EXPECT_EQ(IsPictureFileName(c.name), c.picture);
    EXPECT_EQ(IsLoadablePictureFile(c.name), c.loadable);
    EXPECT_EQ(IsMeshFileName(c.name), c.mesh);
  }
}

// FolderHasPictures is false for a null path and for an empty folder. It turns true once the
// folder holds a file with a picture extension, in any case.
TEST(FileTypes, FolderHasPictures) {
  TempFolder folder;
  const std::u16string path = platform::Utf8ToUtf16(folder.path().string());
  EXPECT_FALSE(FolderHasPictures(nullptr));
  EXPECT_FALSE(FolderHasPictures(&path));
  // A subfolder named like a picture, and a text file, must both be passed over.
  std::filesystem::create_directory(folder.path() / "x.png");
  folder.File("notes.txt", "");
  EXPECT_FALSE(FolderHasPictures(&path));
  folder.File("a.JPG", "");
  EXPECT_TRUE(FolderHasPictures(&path));
  // When the search itself fails the function answers true rather than false.
  const std::u16string missing = path + u"/none";
  EXPECT_TRUE(FolderHasPictures(&missing));  // a failed search keeps the folder
}

}  // namespace
