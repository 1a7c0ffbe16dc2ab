// The embedded-data section and the embedding of files in a package save.
#include <gtest/gtest.h>
#include <unistd.h>

#include "fixture_bytes.h"
#include "platform/core/text.h"
#include "scene_model/embedded_data_map.h"
#include "scene_model/studio_texts.h"
#include "scene_model/texture_cube_record.h"
#include "scene_model/texture_record.h"

using namespace scene_model;

namespace {

std::u16string U16(const std::filesystem::path& p) { return platform::Utf8ToUtf16(p.string()); }

// Writing orders entries by name code unit, so "B.png" (0x42) comes before "a.x" (0x61) and
// "b.png" (0x62); the two b names differ only in case and stay separate entries.
TEST(EmbeddedSection, RoundTripInNameOrderWithEmptyEntries) {
  EmbeddedDataMap map;
  map.Put(u"b.png", EmbeddedDataEntry{std::make_shared<std::vector<uint8_t>>(std::vector<uint8_t>{1, 2, 3}), S_OK, 3, 0, 0});
  // An entry with null data is written with a zero size, and it reads back with null data and S_OK
  // rather than as an empty vector.
  map.Put(u"B.png", EmbeddedDataEntry{nullptr, S_OK, 0, 0, 0});
  map.Put(u"a.x", EmbeddedDataEntry{std::make_shared<std::vector<uint8_t>>(std::vector<uint8_t>{9}), S_OK, 1, 0, 0});
  MemoryStream stream;
  ASSERT_EQ(WriteEmbeddedDataSection(map, &stream), S_OK);
  // The section is a 16-bit entry count (3), then for each entry a document string name, a 32-bit
  // size and that many bytes; the null entry adds only its name and a zero size.
  const auto expected = Bytes().u16(3).str(u"B.png").u32(0).str(u"a.x").u32(1).u8(9).str(u"b.png").u32(3).u8(1).u8(2).u8(3);
  EXPECT_EQ(stream.Bytes(), expected.data());

  // Rewinds so the reader starts at the count that was just written.
  stream.Seek(0);
  EmbeddedDataMap back;
  ASSERT_EQ(ReadEmbeddedDataSection(&stream, back), S_OK);
  ASSERT_EQ(back.Size(), 3u);
  EXPECT_EQ(back.Find(u"B.png")->data, nullptr);
  EXPECT_EQ(back.Find(u"B.png")->status, S_OK);
  EXPECT_EQ(*back.Find(u"b.png")->data, (std::vector<uint8_t>{1, 2, 3}));
  // The section holds no use count, so every entry read back starts at zero uses.
  EXPECT_EQ(back.Find(u"b.png")->useCount, 0u);
}

TEST(EmbeddedSection, DuplicateNameKeepsTheSecond) {
  EmbeddedDataMap map;
  // Both entries are named "n": the second one (size 2, bytes 7 and 8) replaces the first, so the
  // map ends with one entry.
  MemoryStream stream(Bytes().u16(2).str(u"n").u32(1).u8(1).str(u"n").u32(2).u8(7).u8(8).data());
  ASSERT_EQ(ReadEmbeddedDataSection(&stream, map), S_OK);
  ASSERT_EQ(map.Size(), 1u);
  EXPECT_EQ(*map.Find(u"n")->data, (std::vector<uint8_t>{7, 8}));
}

TEST(EmbeddedSection, BadSizesAndCountsFailWithoutAllocating) {
  struct Case {
    const char* name;
    Bytes bytes;
  };
  // The first two cases give a size over format::kMaxEmbeddedFileSize. The third claims 100 bytes
  // but holds one, and the fourth promises three entries but holds one. The fifth has a name count
  // of 5 with one unit, and the last is too short for the 16-bit count. All of them report
  // HR_SHORT_DATA, so an oversized entry gets the same code as a truncated one.
  const Case cases[] = {
      {"size above the embedding limit", Bytes().u16(1).str(u"a").u32(format::kMaxEmbeddedFileSize + 1)},
      {"4 GiB size", Bytes().u16(1).str(u"a").u32(0xFFFFFFFF)},
      {"size beyond the data", Bytes().u16(1).str(u"a").u32(100).u8(1)},
      {"count beyond the data", Bytes().u16(3).str(u"a").u32(0)},
      {"cut inside a name", Bytes().u16(1).u16(5).u16('a')},
      {"no count", Bytes().u8(1)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh map for each case, so a partial read in one case can't affect the next.
    EmbeddedDataMap map;
    MemoryStream stream(c.bytes.data());
    EXPECT_EQ(ReadEmbeddedDataSection(&stream, map), HR_SHORT_DATA);
  }
  EmbeddedDataMap map;
  // A null stream gives E_POINTER on both the read and the write side.
  EXPECT_EQ(ReadEmbeddedDataSection(nullptr, map), E_POINTER);
  EXPECT_EQ(WriteEmbeddedDataSection(map, nullptr), E_POINTER);
}

TEST(EmbeddedMap, UseCountsUnusedEntriesAndFailedEntries) {
  EmbeddedDataMap map;
  map.Put(u"used", EmbeddedDataEntry{nullptr, S_OK, 0, 0, 0});
  map.Put(u"unused", EmbeddedDataEntry{nullptr, S_OK, 0, 5, 0});
  map.Put(u"z-failed", EmbeddedDataEntry{nullptr, HR_FILE_NOT_FOUND, 0, 0, 0});
  map.Put(u"y-failed", EmbeddedDataEntry{nullptr, HR_EMBED_TOO_LARGE, 0, 0, 0});
  // ResetUseCounts clears every count, so after this only the entry marked on the next line counts
  // as used.
  map.ResetUseCounts();
  map.Find(u"used")->useCount = 1;

  std::u16string name;
  HRESULT code = S_OK;
  // Failed entries come out in name order, so "y-failed" comes before "z-failed" even though it
  // was put in later. Each call removes the entry it returns.
  ASSERT_TRUE(map.TakeFailed(&name, &code));
  EXPECT_EQ(name, u"y-failed");
  EXPECT_EQ(code, HR_EMBED_TOO_LARGE);
  // Both outputs may be null; the second failed entry is still taken.
  ASSERT_TRUE(map.TakeFailed(nullptr, nullptr));
  EXPECT_FALSE(map.TakeFailed(&name, &code));
  // When no failed entry is left, TakeFailed returns false and writes S_OK into the code.
  EXPECT_EQ(code, S_OK);

  // Drops every entry with zero uses. The failed entries were already taken, so only "used"
  // remains.
  map.RemoveUnused();
  EXPECT_EQ(map.Size(), 1u);
  EXPECT_NE(map.Find(u"used"), nullptr);
}

// Package save: a picture's file source is read into the map and the record
// becomes embedded.
class Embedding : public ::testing::Test {
 protected:
  // Saves into a throwaway stream with kSaveEmbedFiles and the fixture's one map, so every Save in
  // a test adds to the same map.
  HRESULT Save(CdxDataBase& record) {
    MemoryStream out;
    return record.Write(&out, format::kSaveEmbedFiles, &map);
  }
  TempFolder folder;
  EmbeddedDataMap map;
};

// Two records name one file. It ends up as a single entry keyed by its path, and each save adds
// one use, giving 2; the size 8 is the length of "JPEGDATA".
TEST_F(Embedding, TwoPicturesOfOneFileShareOneEntry) {
  const auto file = folder.File("sky.jpg", "JPEGDATA");
  CdxDataTexture a, b;
  a.SetSourceFile(U16(file));
  b.SetSourceFile(U16(file));
  ASSERT_EQ(Save(a), S_OK);
  ASSERT_EQ(Save(b), S_OK);
  const EmbeddedDataEntry* entry = map.Find(U16(file));
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(entry->useCount, 2u);
  EXPECT_EQ(entry->size, 8u);
  EXPECT_EQ(std::string(entry->data->begin(), entry->data->end()), "JPEGDATA");
  // After a successful save the kind is Embedded, while the source text stays the original path,
  // which is also the entry name.
  EXPECT_EQ(a.GetSourceKind(), SourceKind::Embedded);
  EXPECT_EQ(b.SourceText(), U16(file));
}

TEST_F(Embedding, NothingIsEmbeddedWithoutTheFlag) {
  CdxDataTexture a;
  a.SetSourceFile(U16(folder.File("sky.png", "P")));
  MemoryStream out;
  // Package flags with the embed bit cleared: the record keeps its File kind and the map stays
  // empty.
  ASSERT_EQ(a.Write(&out, format::kSavePackage & ~format::kSaveEmbedFiles, &map), S_OK);
  EXPECT_EQ(a.GetSourceKind(), SourceKind::File);
  EXPECT_TRUE(map.Empty());
}

// Each failure makes Write return HR_CANNOT_EMBED and leaves the record as File kind. It also
// leaves a failed entry named by the full path, whose status gives the reason.
TEST_F(Embedding, FailuresLeaveANamedFailedEntry) {
  folder.File("empty.png", "");
  folder.File("id_rsa", "SECRET");
  folder.File("notes.txt", "SECRET");
  // A directory with a picture extension cannot be read as a file and ends with E_HANDLE.
  std::filesystem::create_directory(folder.path() / "dir.png");
  struct Case {
    std::string file;
    HRESULT returned;
    HRESULT status;
  };
  // A missing file gives file-not-found and a zero-byte file gives HR_SHORT_DATA. Names without a
  // picture extension are refused with TYPE_E_UNSUPFORMAT, whatever they contain.
  const Case cases[] = {
      {"missing.png", HR_CANNOT_EMBED, HR_FILE_NOT_FOUND},
      {"empty.png", HR_CANNOT_EMBED, HR_SHORT_DATA},
      {"dir.png", HR_CANNOT_EMBED, E_HANDLE},
      // Only picture types travel in a package: never a key or a text file.
      {"id_rsa", HR_CANNOT_EMBED, TYPE_E_UNSUPFORMAT},
      {"notes.txt", HR_CANNOT_EMBED, TYPE_E_UNSUPFORMAT},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    CdxDataTexture picture;
    const std::u16string path = U16(folder.path() / c.file);
    picture.SetSourceFile(path);
    EXPECT_EQ(Save(picture), c.returned);
    EXPECT_EQ(picture.GetSourceKind(), SourceKind::File);
    std::u16string name;
    HRESULT code = S_OK;
    // Taking the failed entry removes it from the shared map, so the next case finds only its own
    // failure.
    ASSERT_TRUE(map.TakeFailed(&name, &code));
    EXPECT_EQ(name, path);
    EXPECT_EQ(code, c.status);
  }
}

// The first save leaves a failed entry. Once the file exists, the second save reads it again and
// replaces that entry with status S_OK and size 3.
TEST_F(Embedding, AFailedEntryIsTriedAgainNotReused) {
  const auto file = folder.path() / "later.png";
  CdxDataTexture picture;
  picture.SetSourceFile(U16(file));
  EXPECT_EQ(Save(picture), HR_CANNOT_EMBED);
  folder.File("later.png", "PNG");
  CdxDataTexture again;
  again.SetSourceFile(U16(file));
  ASSERT_EQ(Save(again), S_OK);
  EXPECT_EQ(again.GetSourceKind(), SourceKind::Embedded);
  EXPECT_EQ(map.Find(U16(file))->status, S_OK);
  EXPECT_EQ(map.Find(U16(file))->size, 3u);
  EXPECT_FALSE(map.TakeFailed(nullptr, nullptr));
}

TEST_F(Embedding, SizeLimitIsInclusive) {
  const auto atLimit = folder.path() / "big.bmp";
  const auto overLimit = folder.path() / "bigger.bmp";
  // File creates an empty file, which truncate then extends to exactly the limit, or to one byte
  // over it.
  ASSERT_EQ(truncate(folder.File("big.bmp", "").c_str(), format::kMaxEmbeddedFileSize), 0);
  ASSERT_EQ(truncate(folder.File("bigger.bmp", "").c_str(), format::kMaxEmbeddedFileSize + 1), 0);
  CdxDataTexture big, bigger;
  big.SetSourceFile(U16(atLimit));
  bigger.SetSourceFile(U16(overLimit));
  // The oversized file returns HR_EMBED_TOO_LARGE itself rather than HR_CANNOT_EMBED, and that
  // code is stored in its entry. The file at the limit embeds in full.
  EXPECT_EQ(Save(bigger), HR_EMBED_TOO_LARGE);
  EXPECT_EQ(map.Find(U16(overLimit))->status, HR_EMBED_TOO_LARGE);
  ASSERT_EQ(Save(big), S_OK);
  EXPECT_EQ(map.Find(U16(atLimit))->size, format::kMaxEmbeddedFileSize);
}

// A "<GALLERY>" prefix is resolved against the gallery folder to find the file, but the entry
// keeps the stored text as its name, backslashes included.
TEST_F(Embedding, GalleryPathsAreReadFromTheGalleryButNamedAsStored) {
  std::filesystem::create_directories(folder.path() / "Gallery" / "Sky");
  folder.File("Gallery/Sky/a.tga", "TGA");
  const std::u16string gallery = U16(folder.path() / "Gallery") + u"/";
  SetGalleryFolder(gallery.c_str());
  CdxDataTextureCube cube;
  // The source sits on face 0, so the cube's Write must reach the sources of its faces.
  cube.SetMode(CdxDataTextureCube::kModePictureOnSixSides);
  cube.Face(0).SetSourceFile(u"<GALLERY>\\Sky\\a.tga");
  const HRESULT hr = Save(cube);
  // Clears the global gallery folder before any assertion can end the test early, so later tests
  // don't inherit it.
  SetGalleryFolder(nullptr);
  ASSERT_EQ(hr, S_OK);
  ASSERT_NE(map.Find(u"<GALLERY>\\Sky\\a.tga"), nullptr);
  EXPECT_EQ(map.Find(u"<GALLERY>\\Sky\\a.tga")->size, 3u);
}

// The smallest record with the mesh tag: a file source and nothing else.
class MeshLike : public CdxDataBase {
 public:
  MeshLike() : CdxDataBase(format::kTagMesh, 0x0B) {}
  // Read and Write call only the shared header helpers, so the file source handled there is the
  // whole record.
  HRESULT Read(ByteStream* s, uint32_t, EmbeddedDataMap* m) override { return ReadHeader(s, *this, 3, m); }
  HRESULT Write(ByteStream* s, uint32_t f, EmbeddedDataMap* m) override { return WriteHeader(s, *this, 3, f, m); }
  void Reset() override { ResetBase(); }
  // Clears only when asked to reset, since there are no other fields.
  void Clear(bool reset) override {
    if (reset) Reset();
  }
};

// With the mesh tag the allowed extensions change: .x, .obj and .pmdlx pass in any letter case,
// while a picture type and .xml are refused.
TEST_F(Embedding, MeshRecordsEmbedOnlyMeshFiles) {
  struct Case {
    std::string file;
    HRESULT result;
  };
  const Case cases[] = {{"ship.x", S_OK}, {"ship.OBJ", S_OK}, {"ship.PMDLX", S_OK}, {"ship.png", HR_CANNOT_EMBED},
                        {"ship.xml", HR_CANNOT_EMBED}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    MeshLike mesh;
    mesh.SetSourceFile(U16(folder.File(c.file, "data")));
    EXPECT_EQ(Save(mesh), c.result);
    EXPECT_EQ(mesh.GetSourceKind(), c.result == S_OK ? SourceKind::Embedded : SourceKind::File);
  }
}

TEST_F(Embedding, AKindOneRecordDoesNotCountAFailedEntry) {
  CdxDataTexture failed, named;
  failed.SetSourceFile(U16(folder.path() / "missing.png"));
  EXPECT_EQ(Save(failed), HR_CANNOT_EMBED);
  // AssignSource sets the Embedded kind and name directly, with no file read. The failed entry
  // under that name doesn't count as data, so the save reports HR_EMBEDDED_ENTRY_MISSING.
  named.AssignSource(SourceKind::Embedded, {}, 0, U16(folder.path() / "missing.png"));
  EXPECT_EQ(Save(named), HR_EMBEDDED_ENTRY_MISSING);
}

TEST_F(Embedding, PlaceholderWithoutGalleryFolderIsNotFound) {
  CdxDataTexture picture;
  // With no gallery folder set, the placeholder can't be resolved, and the failure is recorded as
  // file-not-found.
  picture.SetSourceFile(u"<GALLERY>\\a.png");
  EXPECT_EQ(Save(picture), HR_CANNOT_EMBED);
  HRESULT code = S_OK;
  EXPECT_TRUE(map.TakeFailed(nullptr, &code));
  EXPECT_EQ(code, HR_FILE_NOT_FOUND);
}

TEST(TextureSource, EmbeddedKindOnlyWithData) {
  EmbeddedDataMap map;
  map.Put(u"has.png", EmbeddedDataEntry{std::make_shared<std::vector<uint8_t>>(2), S_OK, 2, 0, 0});
  map.Put(u"empty.png", EmbeddedDataEntry{nullptr, S_OK, 0, 0, 0});
  CdxDataTexture picture;
  // The map is attached directly, since no save runs here to supply it.
  picture.SetMap(&map);
  picture.SetSourceFile(u"has.png");
  // Kind 1 becomes Embedded only if the map holds an entry with data under the source name. An
  // entry with null data, or a name absent from the map, gives None.
  picture.SetSource(1, nullptr);
  EXPECT_EQ(picture.GetSourceKind(), SourceKind::Embedded);
  EXPECT_EQ(picture.SourceText(), u"has.png");
  picture.SetSourceFile(u"empty.png");
  picture.SetSource(1, nullptr);
  EXPECT_EQ(picture.GetSourceKind(), SourceKind::None);
  picture.SetSourceFile(u"unknown.png");
  picture.SetSource(1, nullptr);
  EXPECT_EQ(picture.GetSourceKind(), SourceKind::None);
}

}  // namespace
