// The whole document: round trips, old versions, integrity value, damaged
// files, albums and their cascades, saving through a temporary file, packages,
// object files and copies between documents.
#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

#include "byte_writer.h"
#include "platform/core/text.h"
#include "sample_document.h"
#include "support/other_user.h"

using namespace scene_model;

namespace {

namespace fs = std::filesystem;

// The whole file is read as bytes; a file that cannot be opened yields an empty vector.
std::vector<uint8_t> ReadFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteFile(const fs::path& p, const std::vector<uint8_t>& bytes) {
  std::ofstream out(p, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// Loading from memory exercises the stream reader directly, with no file in between.
HRESULT LoadBytes(CdxDataFile& doc, const std::vector<uint8_t>& bytes) {
  MemoryStream in(bytes);
  return doc.ReadDocument(&in);
}

// Each test gets a new mkdtemp folder, removed in TearDown. FileCount counts directory entries and
// is used to show that saves leave no temporary files behind.
class TempFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/model-doc-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
  }
  void TearDown() override { fs::remove_all(dir_); }
  std::string Path(const char* name) const { return (dir_ / name).string(); }
  size_t FileCount() const {
    return static_cast<size_t>(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()));
  }
  fs::path dir_;
};

// Save, load and save again must give identical bytes, so every field that is read, including the
// reserved marker and number, is written back unchanged.
TEST(DocumentTest, SaveLoadSaveIsByteIdentical) {
  CdxDataFile doc;
  FillSampleDocument(doc);
  const std::vector<uint8_t> first = DocumentBytes(doc);
  ASSERT_FALSE(first.empty());

  CdxDataFile loaded;
  ASSERT_EQ(LoadBytes(loaded, first), S_OK);
  EXPECT_EQ(DocumentBytes(loaded), first);

  EXPECT_EQ(loaded.title, u"Title");
  EXPECT_EQ(loaded.reservedMarker, 0xA1B2C3D4u);
  EXPECT_EQ(loaded.reservedNumber, 0x0102030405060708ull);
  ASSERT_EQ(loaded.TextureAlbumMap().size(), 2u);
  EXPECT_EQ(loaded.TextureAlbumMap().at(0)->PictureList().size(), 2u);
  ASSERT_EQ(loaded.TextAlbumMap().size(), 1u);
  EXPECT_EQ(loaded.TextAlbumMap().at(0)->SecondText(), u"second");
  ASSERT_EQ(loaded.SceneList().size(), 2u);
  const CdxDataScene& scene = *loaded.SceneList()[0];
  EXPECT_EQ(scene.ambientColour, 0xFF222222u);
  ASSERT_EQ(scene.LightList().size(), 1u);
  EXPECT_EQ(scene.LightList()[0]->values.listFlag, 1);
  ASSERT_EQ(scene.ObjectList().size(), 3u);
  EXPECT_EQ(scene.ObjectList()[0]->values.childId, 1u);
  EXPECT_EQ(scene.ObjectList()[1]->values.childId, 2u);
  EXPECT_EQ(scene.ObjectList()[0]->mesh.tessellationLevel, 10);
  EXPECT_EQ(scene.ObjectList()[1]->mesh.font.Weight(), 700u);
  EXPECT_TRUE(scene.ObjectList()[2]->HasOwnText());
  EXPECT_EQ(scene.ObjectList()[2]->mesh.subsetInfo.names.size(), 2u);
  EXPECT_EQ(scene.ObjectList()[0]->values.originOffset[1].maximum, 3.0f);
  ASSERT_NE(loaded.Embedded().Find(kSampleEmbeddedName), nullptr);
}

TEST(DocumentTest, APipeInADocumentsPlaceIsRefusedAtOnce) {
  // The pipe name carries the pid so parallel runs do not collide; unlink clears any leftover from
  // an earlier run.
  const std::string pipe = ::testing::TempDir() + "document_pipe_" + std::to_string(::getpid()) + ".pmdli";
  ::unlink(pipe.c_str());
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  // Loaded in a child that a generous alarm ends: a wait on the pipe fails the test instead of hanging it.
  const pid_t child = ::fork();
  if (child == 0) {
    ::alarm(60);
    CdxDataFile document;
    ::_exit(FAILED(document.Load(pipe.c_str())) ? 0 : 1);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  ::unlink(pipe.c_str());
}

TEST(DocumentTest, EveryTruncationFailsWithShortData) {
  CdxDataFile doc;
  FillSampleDocument(doc);
  const std::vector<uint8_t> bytes = DocumentBytes(doc);
  // Every prefix from empty up to one byte short must report HR_SHORT_DATA, never success or any
  // other error.
  for (size_t length = 0; length < bytes.size(); ++length) {
    CdxDataFile loaded;
    const std::vector<uint8_t> cut(bytes.begin(), bytes.begin() + long(length));
    ASSERT_EQ(LoadBytes(loaded, cut), HR_SHORT_DATA) << "cut at " << length;
  }
}

// Offsets of the document's own fields in a version-4 document.
constexpr size_t kIntegrityOffset = 10;
// Layout of the start of a version-4 document: the header is a 4-byte tag, a 4-byte version and a
// 2-byte source kind (10 bytes). The 8-byte integrity value follows at 10, the 4-byte marker at 18
// and the 2-byte save flags at 22, so the strings start at 24.
constexpr size_t kMarkerOffset = 18;
constexpr size_t kFirstStringOffset = 24;

// Offset of the first unit of the n-th of the seven strings (0 folder ... 6 reserved).
size_t StringUnitOffset(const std::vector<uint8_t>& bytes, int n) {
  // Each string is a 2-byte unit count followed by 2 bytes per unit. For example, a 13-unit folder
  // puts the author's first unit at 24 + 2 + 26 + 2 = 54. With n = 7 the result minus 2 is the
  // offset of the reserved number.
  size_t at = kFirstStringOffset;
  for (int i = 0; i < n; ++i) at += 2 + 2 * size_t(bytes[at] | bytes[at + 1] << 8);
  return at + 2;
}

TEST(DocumentTest, IntegrityValueCoversTheInformationTexts) {
  CdxDataFile doc;
  FillSampleDocument(doc);
  doc.folder = u"/some/folder/";
  const std::vector<uint8_t> bytes = DocumentBytes(doc);
  const struct {
    const char* label;
    size_t offset;
    HRESULT expected;
  } cases[] = {
      {"folder", StringUnitOffset(bytes, 0), S_OK},
      {"author", StringUnitOffset(bytes, 1), HR_INTEGRITY_MISMATCH},
      {"title", StringUnitOffset(bytes, 2) + 1, HR_INTEGRITY_MISMATCH},
      {"subject", StringUnitOffset(bytes, 3), HR_INTEGRITY_MISMATCH},
      {"comments", StringUnitOffset(bytes, 4), HR_INTEGRITY_MISMATCH},
      {"copyright", StringUnitOffset(bytes, 5), HR_INTEGRITY_MISMATCH},
      {"reserved text", StringUnitOffset(bytes, 6), HR_INTEGRITY_MISMATCH},
      {"reserved number", StringUnitOffset(bytes, 7) - 2, HR_INTEGRITY_MISMATCH},
      {"marker", kMarkerOffset, HR_INTEGRITY_MISMATCH},
      {"marker high half (shifted out)", kMarkerOffset + 3, S_OK},
      {"integrity value", kIntegrityOffset + 5, HR_INTEGRITY_MISMATCH},
      {"save flags", kMarkerOffset + 4, S_OK},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    std::vector<uint8_t> damaged = bytes;
    // XOR with 0x5A changes one byte of one field. The folder, the marker's high byte and the save
    // flags are not covered, so loading still succeeds. The title case flips the high byte of its
    // first unit.
    damaged[c.offset] ^= 0x5A;
    CdxDataFile loaded;
    EXPECT_EQ(LoadBytes(loaded, damaged), c.expected);
  }
}

TEST(DocumentTest, IntegrityValuesOfKnownFields) {
  // Worked out by hand from the format's masks and string hash, so a change of
  // the rule shows here and not only as documents that no longer load.
  const struct {
    const char* label;
    uint32_t marker;
    uint64_t number;
    std::u16string author, title, subject, comments, copyright, reserved;
    uint64_t expected;
  } cases[] = {
      {"nothing but the masks", 0, 0, u"", u"", u"", u"", u"", u"", 0x2D8E5B1791F3A60Cu},
      {"author and title", 0x11223344u, 7, u"author", u"title", u"", u"", u"", u"", 0x2D8E5B17A6B7C814u},
      {"every text, a high number, units above 0x7F", 0xABCDu, 0x100000002u, u"A", u"ab", u"abc",
       u"abcd\u00e9", u"xxxxx", u"\uffff", 0x2D8E5B1626464338u},
      // The folder is not covered; units after a 0 unit are not stored.
      {"folder and a cut text", 0x11223344u, 7, u"author", std::u16string(u"title\0more", 10), u"", u"", u"", u"",
       0x2D8E5B17A6B7C814u},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    CdxDataFile doc;
    doc.folder = u"/not/covered/";
    doc.reservedMarker = c.marker;
    doc.reservedNumber = c.number;
    doc.author = c.author;
    doc.title = c.title;
    doc.subject = c.subject;
    doc.comments = c.comments;
    doc.copyright = c.copyright;
    doc.reservedText = c.reserved;
    // The value computed in memory must match the fixed constant, and the same eight bytes must
    // appear low byte first at offset 10 of the saved document.
    EXPECT_EQ(doc.ComputeIntegrityValue(), c.expected);
    // And it is what a saved document stores.
    const std::vector<uint8_t> bytes = DocumentBytes(doc);
    uint64_t stored = 0;
    for (int i = 0; i < 8; ++i) stored |= uint64_t(bytes[kIntegrityOffset + size_t(i)]) << (8 * i);
    EXPECT_EQ(stored, c.expected);
  }
}

TEST(DocumentTest, TextsBeyondTheStoredLimitStillLoad) {
  // A text is stored with at most 65535 units and ends at a 0 unit; the
  // integrity value covers what is stored, so the saved document loads.
  const struct {
    const char* label;
    std::u16string title;
    std::u16string readBack;
  } cases[] = {
      {"70000 units", std::u16string(70000, u'x'), std::u16string(65535, u'x')},
      {"65536 units", std::u16string(65536, u'y'), std::u16string(65535, u'y')},
      {"0 unit inside", std::u16string(u"ab\0cd", 5), u"ab"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    CdxDataFile doc;
    doc.title = c.title;
    // Both title and comments take the long text, so the limit is shown on two fields. 65536
    // units, one more than a 16-bit count can hold, is cut to 65535 just as 70000 is.
    doc.comments = c.title;
    CdxDataFile loaded;
    ASSERT_EQ(LoadBytes(loaded, DocumentBytes(doc)), S_OK);
    EXPECT_EQ(loaded.title, c.readBack);
    EXPECT_EQ(loaded.comments, c.readBack);
  }
}

// Version fixtures, built byte by byte: the document's own fields for versions
// 1 to 3, each followed by one album of each kind and one empty scene.
std::vector<uint8_t> OldDocument(uint32_t version) {
  // Version 1 has no integrity value or marker. Version 2 adds the 8-byte integrity value (zero
  // here, patched by the caller) and the marker stored XORed with kMarkerMask. Version 3 also adds
  // the 2-byte save flags 0x1001. After these come the seven strings and the reserved number 7.
  Bytes b;
  b.Header(format::kTagDocument, version);
  if (version > 1) b.U64(0).U32(0x11223344u ^ format::kMarkerMask);  // integrity patched below
  if (version > 2) b.U16(0x1001);
  b.Str(u"folder\\").Str(u"author").Str(u"title").Str(u"").Str(u"").Str(u"").Str(u"");
  b.U64(7);
  // A one-byte album count of 1, an album record with header version 2, id 4 and name "pics", then
  // a 16-bit zero.
  b.U8(1).Header(format::kTagTextureAlbum, 2).U8(4).Str(u"pics").U16(0);
  b.U8(1).Header(format::kTagTextAlbum, 2).U8(9).Str(u"news").Str(u"").U16(0);
  // A 16-bit scene count of 1 followed by one scene record.
  b.U16(1).Header(format::kTagScene, 4).U32(0xFF111111u).U32(0xFF000000u).U32(0).U16(0).U16(0);
  b.Header(format::kTagTexture, 2).U32(0x1000000).U32(0x1000001).U32(150);
  for (int i = 0; i < 8; ++i) b.F32(i < 4 ? 1.0f : 0.0f);
  b.U32(0).U32(0).U32(0);
  if (version > 3) b.U16(0);
  return b.Data();
}

TEST(DocumentTest, OldVersionsLoad) {
  for (uint32_t version = 1; version <= 3; ++version) {
    SCOPED_TRACE(version);
    std::vector<uint8_t> bytes = OldDocument(version);
    // Version 1 stores no integrity value, so only later versions are patched. Their fields match
    // the "author and title" case in IntegrityValuesOfKnownFields, hence the same constant.
    if (version > 1) {
      // The integrity value of these fields (author, title, number 7, marker 0x11223344).
      const uint64_t value = 0x2D8E5B17A6B7C814u;
      for (int i = 0; i < 8; ++i) bytes[kIntegrityOffset + size_t(i)] = uint8_t(value >> (8 * i));
    }
    CdxDataFile doc;
    ASSERT_EQ(LoadBytes(doc, bytes), S_OK);
    EXPECT_EQ(doc.Version(), version);
    EXPECT_EQ(doc.folder, u"folder\\");
    EXPECT_EQ(doc.title, u"title");
    EXPECT_EQ(doc.reservedNumber, 7u);
    // A version-1 document has no marker field, so the marker loads as 0.
    EXPECT_EQ(doc.reservedMarker, version > 1 ? 0x11223344u : 0u);
    EXPECT_EQ(doc.saveFlags, version > 2 ? 0x1001 : 0);
    ASSERT_EQ(doc.TextureAlbumMap().count(4), 1u);
    ASSERT_EQ(doc.TextAlbumMap().count(9), 1u);
    EXPECT_EQ(doc.SceneList().size(), 1u);

    // Saved again it is a current document that loads.
    const std::vector<uint8_t> again = DocumentBytes(doc);
    CdxDataFile reloaded;
    EXPECT_EQ(LoadBytes(reloaded, again), S_OK);
    // A document saved again is always written as version 4, whatever version it was loaded from.
    EXPECT_EQ(reloaded.Version(), 4u);
  }
}

TEST(DocumentTest, VersionOneAboveAndWrongTagAreRefused) {
  CdxDataFile doc;
  FillSampleDocument(doc);
  std::vector<uint8_t> bytes = DocumentBytes(doc);
  // Byte 4 is the low byte of the version, just after the 4-byte tag. 5 is one above the current 4
  // and is refused as newer. The version is then restored so that only the changed tag byte fails
  // the next load.
  bytes[4] = 5;
  CdxDataFile loaded;
  EXPECT_EQ(LoadBytes(loaded, bytes), HR_NEWER_VERSION);
  bytes[4] = 4;
  bytes[0] = '[';
  EXPECT_EQ(LoadBytes(loaded, bytes), TYPE_E_TYPEMISMATCH);
  // The record-level Read is not implemented for a whole document, and ReadDocument needs a
  // stream.
  EXPECT_EQ(doc.Read(nullptr, 0, nullptr), E_NOTIMPL);
  EXPECT_EQ(doc.ReadDocument(nullptr), E_POINTER);
}

TEST(DocumentTest, DuplicateAlbumIdsKeepTheFirst) {
  Bytes b;
  // A minimal version-1 document: seven empty strings and the reserved number, then a one-byte
  // texture album count of 2.
  b.Header(format::kTagDocument, 1).Str(u"").Str(u"").Str(u"").Str(u"").Str(u"").Str(u"").Str(u"").U64(0);
  b.U8(2);
  b.Header(format::kTagTextureAlbum, 2).U8(3).Str(u"first").U16(0);
  b.Header(format::kTagTextureAlbum, 2).U8(3).Str(u"second").U16(0);
  // No text albums and a 16-bit scene count of 0 end the document.
  b.U8(0).U16(0);
  CdxDataFile doc;
  ASSERT_EQ(LoadBytes(doc, b.Data()), S_OK);
  ASSERT_EQ(doc.TextureAlbumMap().size(), 1u);
  // The second record with id 3 is read but discarded; the first album with that id is kept.
  EXPECT_EQ(doc.TextureAlbumMap().at(3)->Name(), u"first");
}

TEST(DocumentTest, AlbumIds) {
  CdxDataFile doc;
  // Ids 0 to 3 are handed out. After album 2 is deleted, the next Add returns the freed id 2, not
  // 4.
  for (int i = 0; i < 4; ++i) ASSERT_EQ(doc.AddTextureAlbum(nullptr, nullptr), S_OK);
  doc.DeleteTextureAlbum(2);
  uint8_t id = 0;
  CdxDataTextureAlbum* album = nullptr;
  ASSERT_EQ(doc.AddTextureAlbum(&album, &id), S_OK);
  EXPECT_EQ(id, 2);
  EXPECT_EQ(album->Id(), 2);
  EXPECT_TRUE(album->Name().empty());

  // This brings the document to 255 albums. The next Add fails and nulls the album pointer,
  // although a byte could hold 256 ids, which keeps the kind within what the one-byte count can
  // save.
  for (int i = 4; i < 255; ++i) ASSERT_EQ(doc.AddTextureAlbum(nullptr, nullptr), S_OK);
  EXPECT_EQ(doc.AddTextureAlbum(&album, &id), HR_ALBUM_IDS_IN_USE);
  EXPECT_EQ(album, nullptr);
}

TEST(DocumentTest, LoadedAlbumsWithIdsOneTo255GainNoNewAlbum) {
  // 255 albums with ids 1-255 fill the one-byte count: a 256th (id 0) would be
  // dropped, with its pictures, by the next save.
  Bytes b;
  b.Header(format::kTagDocument, 1).Str(u"").Str(u"").Str(u"").Str(u"").Str(u"").Str(u"").Str(u"").U64(0);
  b.U8(255);
  for (int id = 1; id <= 255; ++id) b.Header(format::kTagTextureAlbum, 2).U8(uint8_t(id)).Str(u"").U16(0);
  b.U8(255);
  for (int id = 1; id <= 255; ++id) b.Header(format::kTagTextAlbum, 2).U8(uint8_t(id)).Str(u"").Str(u"").U16(0);
  b.U16(0);
  CdxDataFile doc;
  ASSERT_EQ(LoadBytes(doc, b.Data()), S_OK);
  EXPECT_EQ(doc.AddTextureAlbum(nullptr, nullptr), HR_ALBUM_IDS_IN_USE);
  EXPECT_EQ(doc.AddTextAlbum(nullptr, nullptr), HR_ALBUM_IDS_IN_USE);

  CdxDataFile reloaded;
  ASSERT_EQ(LoadBytes(reloaded, DocumentBytes(doc)), S_OK);
  EXPECT_EQ(reloaded.TextureAlbumMap().size(), 255u);
  EXPECT_EQ(reloaded.TextureAlbumMap().count(255), 1u);
}

TEST(DocumentTest, AtMost255AlbumsOfAKindAreStored) {
  CdxDataFile doc;
  // All 256 ids are put straight into the map, bypassing Add. The save writes only 255 of them and
  // drops id 255.
  for (int id = 0; id <= 255; ++id) doc.TextureAlbumMap()[uint8_t(id)] = std::make_unique<CdxDataTextureAlbum>(uint8_t(id));
  const std::vector<uint8_t> bytes = DocumentBytes(doc);
  // The count byte follows the 8-byte reserved number, which starts 2 bytes before the offset
  // StringUnitOffset returns for string 7.
  EXPECT_EQ(bytes[StringUnitOffset(bytes, 7) - 2 + 8], 255);  // the count after the reserved number
  CdxDataFile loaded;
  ASSERT_EQ(LoadBytes(loaded, bytes), S_OK);
  EXPECT_EQ(loaded.TextureAlbumMap().size(), 255u);
  EXPECT_EQ(loaded.TextureAlbumMap().count(255), 0u);
}

TEST(DocumentTest, DeletingAlbumsCleansTheirUsers) {
  CdxDataFile doc;
  FillSampleDocument(doc);
  CdxDataObject& cube = *doc.SceneList()[0]->ObjectList()[0];
  CdxDataObject& text = *doc.SceneList()[0]->ObjectList()[1];
  // The cube's own material now uses album 1, so deleting album 0 must leave it alone.
  cube.ownMaterial.Picture().SetAlbumSource(1);
  cube.SetOwnText(nullptr);

  uint32_t count = 0;
  // Album 0 is used once. For an id nobody uses (77), the call returns S_FALSE and resets the
  // count to 0.
  EXPECT_EQ(doc.CountTextureAlbumReferences(0, &count), S_OK);
  EXPECT_EQ(count, 1u);
  EXPECT_EQ(doc.CountTextureAlbumReferences(77, &count), S_FALSE);
  EXPECT_EQ(count, 0u);

  EXPECT_EQ(doc.DeleteTextureAlbum(0), S_OK);
  // Deleting album 0 resets material 2's picture to no source. Deleting it again reports S_FALSE
  // because the album is gone.
  EXPECT_EQ(cube.FindMaterial(2)->Picture().GetSourceKind(), SourceKind::None);
  EXPECT_EQ(cube.ownMaterial.Picture().GetSourceKind(), SourceKind::Album);  // album 1 stays
  EXPECT_EQ(doc.DeleteTextureAlbum(0), S_FALSE);

  const CdxDataText story;
  text.SetOwnText(&story);
  // Deleting text album 0 sets the overlay album id to kNoOverlayAlbum, drops the object's own
  // text and marks the object modified.
  EXPECT_EQ(doc.DeleteTextAlbum(0), S_OK);
  EXPECT_EQ(text.values.overlayAlbumId, kNoOverlayAlbum);
  EXPECT_FALSE(text.HasOwnText());
  EXPECT_TRUE(text.IsModified());
  EXPECT_TRUE(doc.SceneList()[0]->ObjectList()[2]->HasOwnText());  // showed no album
  EXPECT_EQ(doc.DeleteTextAlbum(0), S_FALSE);
}

TEST(DocumentTest, FirstScene) {
  CdxDataFile doc;
  // A null scene is refused, and a second first scene is refused as well, leaving one scene.
  EXPECT_EQ(doc.AddFirstScene(nullptr), E_POINTER);
  EXPECT_EQ(doc.AddFirstScene(std::make_unique<CdxDataScene>()), S_OK);
  EXPECT_EQ(doc.AddFirstScene(std::make_unique<CdxDataScene>()), kSceneAlreadyPresent);
  EXPECT_EQ(doc.SceneList().size(), 1u);
}

TEST_F(TempFolder, SaveAndLoadFiles) {
  CdxDataFile doc;
  FillSampleDocument(doc);
  const std::string path = Path("show.pmdli");
  // Save records the saved file's folder, with a trailing slash, in doc.folder. A file count of 1
  // shows no temporary file was left.
  ASSERT_EQ(doc.Save(path.c_str(), 0), S_OK);
  EXPECT_EQ(doc.folder, platform::Utf8ToUtf16(dir_.string() + "/"));
  EXPECT_EQ(FileCount(), 1u);

  CdxDataFile loaded;
  ASSERT_EQ(loaded.Load(path.c_str()), S_OK);
  const std::string again = Path("again.pmdli");
  ASSERT_EQ(loaded.Save(again.c_str(), 0), S_OK);
  EXPECT_EQ(ReadFile(again).size(), ReadFile(path).size());

  // Files cut short fail like streams do (the file reader buffers).
  const std::vector<uint8_t> bytes = ReadFile(path);
  // A step of 37 covers a spread of cut lengths starting at 0 without loading once per byte.
  for (size_t length = 0; length < bytes.size(); length += 37) {
    WriteFile(Path("cut.pmdli"), {bytes.begin(), bytes.begin() + long(length)});
    CdxDataFile cut;
    ASSERT_EQ(cut.Load(Path("cut.pmdli").c_str()), HR_SHORT_DATA) << length;
  }

  // A missing document and a save into a folder that does not exist report different errors.
  EXPECT_EQ(loaded.Load(Path("missing.pmdli").c_str()), HR_FILE_NOT_FOUND);
  EXPECT_EQ(doc.Save(Path("no/such/folder/x.pmdli").c_str(), 0), HR_PATH_NOT_FOUND);
}

TEST_F(TempFolder, SavingThroughALinkReplacesTheLinkedFile) {
  CdxDataFile doc;
  FillSampleDocument(doc);
  const std::string real = Path("real.pmdli"), link = Path("link.pmdli");
  WriteFile(real, {1, 2, 3});
  ASSERT_EQ(::chmod(real.c_str(), 0640), 0);
  fs::create_symlink(real, link);
  // Saving through the link keeps the link itself. The target it points to gets the new bytes and
  // keeps its mode of 0640.
  ASSERT_EQ(doc.Save(link.c_str(), 0), S_OK);
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_EQ(ReadFile(real), DocumentBytes(doc));
  struct stat st;
  ASSERT_EQ(::stat(real.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);  // the saved file keeps the permissions it had
}

TEST_F(TempFolder, SavingRefusesDocumentsTheUserMayNotWrite) {
  // A read-only document of the user's own, and one of another user in a folder
  // the user may write to: refused as opening them would be, and left as they were.
  ASSERT_EQ(::chmod(dir_.c_str(), 0777), 0);
  const std::string mine = Path("read-only.pmdli"), theirs = Path("theirs.pmdli");
  WriteFile(mine, {1, 2, 3});
  ASSERT_EQ(::chmod(mine.c_str(), 0444), 0);
  ASSERT_EQ(::chown(mine.c_str(), test_support::kOtherUid, test_support::kOtherGid), 0);
  WriteFile(theirs, {4, 5, 6});
  ASSERT_EQ(::chmod(theirs.c_str(), 0644), 0);
  for (const std::string& path : {mine, theirs}) {
    struct stat before {}, after {};
    ASSERT_EQ(::stat(path.c_str(), &before), 0);
    const HRESULT hr = test_support::RunAsOtherUser([&] {
      CdxDataFile doc;
      FillSampleDocument(doc);
      return doc.Save(path.c_str(), 0);
    });
    // Both saves run as the other user, and both are refused with E_ACCESSDENIED.
    EXPECT_EQ(hr, E_ACCESSDENIED) << path;
    ASSERT_EQ(::stat(path.c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino) << path;
    EXPECT_EQ(after.st_uid, before.st_uid) << path;
  }
  EXPECT_EQ(FileCount(), 2u);
}

TEST_F(TempFolder, DocumentsWithTheLongestNameSave) {
  CdxDataFile doc;
  FillSampleDocument(doc);
  // 249 characters plus ".pmdli" make a 255-byte name. Saving twice also covers replacing an
  // existing file of that name, and a file count of 1 shows no extra file was left.
  const std::string name = std::string(249, 'd') + ".pmdli";  // 255 bytes
  ASSERT_EQ(doc.Save(Path(name.c_str()).c_str(), 0), S_OK);
  ASSERT_EQ(doc.Save(Path(name.c_str()).c_str(), 0), S_OK);
  EXPECT_EQ(ReadFile(Path(name.c_str())), DocumentBytes(doc));
  EXPECT_EQ(FileCount(), 1u);
}

TEST_F(TempFolder, SavingIntoAPipeWritesInPlace) {
  // Only regular files are replaced by renaming; a pipe (or device) is written
  // through and stays what it is.
  const std::string pipe = Path("pipe");
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  std::vector<uint8_t> received;
  // The reader thread opens the FIFO for reading; without it, the save's open for writing would
  // block.
  std::thread reader([&] { received = ReadFile(pipe); });
  CdxDataFile doc;
  FillSampleDocument(doc);
  EXPECT_EQ(doc.Save(pipe.c_str(), 0), S_OK);
  reader.join();
  EXPECT_EQ(received, DocumentBytes(doc));
  // The FIFO is still a FIFO after the save and was not replaced by a regular file.
  EXPECT_TRUE(fs::is_fifo(pipe));
  EXPECT_EQ(FileCount(), 1u);
}

TEST_F(TempFolder, FailedSaveLeavesThePreviousFile) {
  CdxDataFile doc;
  FillSampleDocument(doc);
  const std::string path = Path("show.pmdli");
  ASSERT_EQ(doc.Save(path.c_str(), 0), S_OK);
  const std::vector<uint8_t> before = ReadFile(path);

  // A package save whose picture file is missing fails half-way through.
  doc.SceneList()[0]->ObjectList()[0]->ownMaterial.Picture().SetSourceFile(platform::Utf8ToUtf16(Path("missing.jpg")));
  // The package save fails with HR_CANNOT_EMBED and the earlier file keeps its bytes.
  // TakeFailedEmbeddedFile then reports which file could not be embedded and why.
  EXPECT_EQ(doc.Save(path.c_str(), format::kSavePackage), HR_CANNOT_EMBED);
  EXPECT_EQ(ReadFile(path), before);
  EXPECT_EQ(FileCount(), 1u);  // no temporary file left behind
  std::u16string failed;
  HRESULT code = S_OK;
  EXPECT_TRUE(doc.TakeFailedEmbeddedFile(&failed, &code));
  EXPECT_EQ(code, HR_FILE_NOT_FOUND);
}

TEST_F(TempFolder, PackagesEmbedReferencedFiles) {
  const std::string picture = Path("photo.jpg");
  // Seven bytes, checked later as the embedded size.
  WriteFile(picture, {0xFF, 0xD8, 0xFF, 0xE0, 1, 2, 3});
  CdxDataFile doc;
  FillSampleDocument(doc);
  CdxDataObject& cube = *doc.SceneList()[0]->ObjectList()[0];
  const std::u16string name = platform::Utf8ToUtf16(picture);
  cube.ownMaterial.Picture().SetSourceFile(name);
  // The own material, material 7 and album picture 0 all name the same file, so the file is
  // embedded once with a use count of 3.
  cube.MaterialForEdit(7).Picture().SetSourceFile(name);
  doc.TextureAlbumMap().at(0)->PictureList()[0]->SetSourceFile(name);

  const std::string package = Path("show.pmdlip");
  ASSERT_EQ(doc.Save(package.c_str(), format::kSavePackage), S_OK);
  // A package save sets both the package flag and the embed flag.
  EXPECT_EQ(doc.saveFlags, format::kSavePackage | format::kSaveEmbedFiles);
  EXPECT_EQ(cube.ownMaterial.Picture().GetSourceKind(), SourceKind::Embedded);
  ASSERT_NE(doc.Embedded().Find(name), nullptr);
  EXPECT_EQ(doc.Embedded().Find(name)->useCount, 3u);  // two materials and an album picture

  // The original picture is removed, so the load must take its bytes from the package.
  fs::remove(picture);
  CdxDataFile loaded;
  ASSERT_EQ(loaded.Load(package.c_str()), S_OK);
  ASSERT_NE(loaded.Embedded().Find(name), nullptr);
  EXPECT_EQ(loaded.Embedded().Find(name)->size, 7u);
  // A normal save afterwards keeps the embedded picture.
  const std::string plain = Path("plain.pmdli");
  ASSERT_EQ(loaded.Save(plain.c_str(), 0), S_OK);
  CdxDataFile reloaded;
  ASSERT_EQ(reloaded.Load(plain.c_str()), S_OK);
  EXPECT_NE(reloaded.Embedded().Find(name), nullptr);
}

TEST(DocumentTest, UnusedEmbeddedEntriesAreDroppedAtSave) {
  CdxDataFile doc;
  FillSampleDocument(doc);
  EmbeddedDataEntry orphan;
  orphan.status = S_OK;
  // An entry no record references is not written, so reloading drops it while the sample's
  // referenced entry stays.
  doc.Embedded().Put(u"orphan.png", orphan);
  CdxDataFile loaded;
  ASSERT_EQ(LoadBytes(loaded, DocumentBytes(doc)), S_OK);
  EXPECT_EQ(loaded.Embedded().Find(u"orphan.png"), nullptr);
  EXPECT_NE(loaded.Embedded().Find(kSampleEmbeddedName), nullptr);
}

TEST_F(TempFolder, ObjectFiles) {
  CdxDataFile source;
  FillSampleDocument(source);
  CdxDataObject& cube = *source.SceneList()[0]->ObjectList()[0];
  cube.ownMaterial.SetLighting(nullptr, nullptr);
  const bool lit = true;
  const float power = 20.0f;
  cube.ownMaterial.SetLighting(&lit, &power);
  const uint32_t red = 0xFFFF0000u;
  cube.ownMaterial.SetFill(nullptr, &red, nullptr, nullptr);
  {
    MemoryStream out;
    // Use counts are reset before the cube is written alone, so the embedded section that follows
    // reflects only what the cube uses.
    source.ResetEmbeddedUseCounts();
    ASSERT_EQ(cube.Write(&out, 0, &source.Embedded()), S_OK);
    ASSERT_EQ(WriteEmbeddedDataSection(source.Embedded(), &out), S_OK);
    WriteFile(Path("cube.PMDLO"), out.Bytes());
  }

  // As the studio's object import reads one: its embedded files join the document's map.
  CdxDataFile doc;
  {
    CdxDataObject object;
    // With true, the subset materials and the red own colour are kept, and the cube's embedded
    // file joins doc's map. With false, the subset materials are dropped and the own material is
    // reset to white with lighting 2.
    ASSERT_EQ(object.LoadFromFile(Path("cube.PMDLO").c_str(), &doc.Embedded(), true), S_OK);
    EXPECT_EQ(object.name, u"Cube");
    EXPECT_EQ(object.subsetMaterials.size(), 2u);
    EXPECT_EQ(object.ownMaterial.Fields().colour, red);
    EXPECT_NE(doc.Embedded().Find(kSampleEmbeddedName), nullptr);
  }
  {
    CdxDataObject object;
    ASSERT_EQ(object.LoadFromFile(Path("cube.PMDLO").c_str(), &doc.Embedded(), false), S_OK);
    EXPECT_TRUE(object.subsetMaterials.empty());
    EXPECT_EQ(object.ownMaterial.Fields().colour, 0xFFFFFFFFu);
    EXPECT_EQ(object.ownMaterial.Fields().lighting, 2);
  }
  CdxDataObject object;
  EXPECT_EQ(object.LoadFromFile(nullptr, &doc.Embedded(), true), E_POINTER);
  // A missing object file reports E_FAIL. Six bytes, a tag and two bytes of a version, report
  // short data.
  EXPECT_EQ(object.LoadFromFile(Path("none.PMDLO").c_str(), &doc.Embedded(), true), E_FAIL);
  WriteFile(Path("cut.PMDLO"), {'[', 'o', 'b', ']', 5, 0});
  EXPECT_EQ(object.LoadFromFile(Path("cut.PMDLO").c_str(), &doc.Embedded(), true), HR_SHORT_DATA);
}

TEST(DocumentTest, CopiesBetweenDocumentsUseTheTargetMap) {
  auto source = std::make_unique<CdxDataFile>();
  FillSampleDocument(*source);
  DocumentBytes(*source);  // binds every record to its document's map, as a load does
  CdxDataFile target;
  target.AddFirstScene(std::make_unique<CdxDataScene>());
  auto copy = std::make_unique<CdxDataObject>();
  // CopyFrom binds the copy's pictures to the target's map. The source is then destroyed, and
  // reloading the saved target still finds the 7-byte embedded entry.
  copy->CopyFrom(*source->SceneList()[0]->ObjectList()[0], &target.Embedded());
  EXPECT_EQ(copy->FindMaterial(4)->Picture().Map(), &target.Embedded());
  target.SceneList()[0]->AddObject(std::move(copy), true);
  source.reset();  // the first document is gone; the copy must not point into it

  CdxDataFile loaded;
  ASSERT_EQ(LoadBytes(loaded, DocumentBytes(target)), S_OK);
  const EmbeddedDataEntry* entry = loaded.Embedded().Find(kSampleEmbeddedName);
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(entry->size, 7u);
}

TEST(DocumentTest, WholeDocumentCopySharesBytesAndSavesAlike) {
  auto source = std::make_unique<CdxDataFile>();
  FillSampleDocument(*source);
  const std::vector<uint8_t> expected = DocumentBytes(*source);
  CdxDataFile copy;
  copy.CopyFrom(*source);
  // The embedded data compares equal. After the source document is destroyed, the copy saves the
  // same bytes the source did.
  EXPECT_EQ(copy.Embedded().Find(kSampleEmbeddedName)->data, source->Embedded().Find(kSampleEmbeddedName)->data);
  source.reset();
  EXPECT_EQ(DocumentBytes(copy), expected);
}

}  // namespace
