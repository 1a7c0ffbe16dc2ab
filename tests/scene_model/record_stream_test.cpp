// The shared stored form: fields, header, source kinds, strings and the error
// codes of the stream layer.
#include <gtest/gtest.h>

#include <cerrno>
#include <new>
#include <stdexcept>

#include "fixture_bytes.h"
#include "scene_model/embedded_data_map.h"
#include "scene_model/font_record.h"
#include "scene_model/material_record.h"
#include "scene_model/texture_cube_record.h"
#include "scene_model/texture_record.h"

using namespace scene_model;

namespace {

// The constants of the format are part of every stored document: these bytes
// must never change.
TEST(FormatConstants, GoldenBytesOfAFontRecord) {
  CdxDataFont font;
  const std::u16string face = u"Ab";
  font.Set(&face, 0, false, 1.0f);
  const std::vector<uint8_t> expected = {
      0x5B, 0x66, 0x6F, 0x5D,  // "[fo]"
      0x02, 0x00, 0x00, 0x00,  // version 2
      0x00, 0x00,              // no source
      0x00, 0x00,              // style
      0x90, 0x01, 0x00, 0x00,  // weight 400
      0x00, 0x00, 0x80, 0x3F,  // 1.0f
      0x02, 0x00, 0x00, 0x41, 0x62, 0x00,  // "Ab" scrambled with the document key
  };
  EXPECT_EQ(WriteOut(font), expected);
}

TEST(FormatConstants, FrozenValues) {
  uint64_t hash = 0;
  ASSERT_EQ(nsTolvar::HashString64(3, u"abc", &hash, format::kStringHashSeed), S_OK);
  EXPECT_EQ(hash, 0x3A71C4E93A12A688ull);
  EXPECT_EQ(format::kDocumentStringKey, 0x6C2B93D5u);
  EXPECT_EQ(format::kMarkerMask, 0x5E0D27B4u);
  EXPECT_EQ(format::kIntegrityMaskLow, 0x91F3A60Cu);
  EXPECT_EQ(format::kIntegrityMaskHigh, 0x2D8E5B17u);
  EXPECT_EQ(format::kMeshScrambleConstant, 0xB4697E23u);
  EXPECT_EQ(format::kTagTexture, 0x5D78745Bu);  // bytes 5B 74 78 5D
}

TEST(RecordHeader, WrongTagNewerVersionAndNullStream) {
  CdxDataTexture picture;
  EXPECT_EQ(ReadFrom(picture, Bytes().header("[TX]", 2).u8(0).data()), TYPE_E_TYPEMISMATCH);
  EXPECT_EQ(ReadFrom(picture, Bytes().header("[tx]", 3).u8(0).data()), HR_NEWER_VERSION);
  EXPECT_EQ(ReadFrom(picture, Bytes().header("[tx]", 1).u8(0).data()), S_OK);
  EXPECT_EQ(picture.Version(), 1u);
  EXPECT_EQ(picture.Read(nullptr, 0, nullptr), E_POINTER);
  EXPECT_EQ(picture.Write(nullptr, 0, nullptr), E_POINTER);
}

TEST(RecordHeader, EverySourceKindRoundTrips) {
  const Guid guid{0x01020304, 0x0506, 0x0708, {9, 10, 11, 12, 13, 14, 15, 16}};
  struct Case {
    SourceKind kind;
    Guid guid;
    uint32_t number;
    std::u16string text;
    size_t valueBytes;  // stored after the kind
  };
  const Case cases[] = {
      {SourceKind::None, {}, 0, u"", 0},
      {SourceKind::Embedded, {}, 0, u"pic.png", 2 + 14},
      {SourceKind::File, {}, 0, u"C:\\x.jpg", 2 + 16},
      {SourceKind::Url, {}, 0, u"http://a/b", 2 + 20},
      {SourceKind::GuidNumber, guid, 77, u"", 20},
      {SourceKind::Album, {}, 0x1234, u"", 4},
      {SourceKind::Folder, {}, 0, u"/pics", 2 + 10},
      {static_cast<SourceKind>(0x40), {}, 0, u"", 0},  // unknown: kept, nothing follows
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.kind));
    EmbeddedDataMap map;
    map.Put(u"pic.png", EmbeddedDataEntry{nullptr, S_OK, 0, 0, 0});
    CdxDataTexture picture;
    picture.AssignSource(c.kind, c.guid, c.number, c.text);
    HRESULT hr = E_FAIL;
    const auto bytes = WriteOut(picture, &map, 0, &hr);
    ASSERT_EQ(hr, S_OK);
    EXPECT_EQ(bytes.size(), 10 + c.valueBytes + 1);
    CdxDataTexture back;
    size_t consumed = 0;
    ASSERT_EQ(ReadFrom(back, bytes, &map, &consumed), S_OK);
    EXPECT_EQ(consumed, bytes.size());
    EXPECT_EQ(back.GetSourceKind(), c.kind);
    EXPECT_EQ(back.SourceGuid(), c.guid);
    EXPECT_EQ(back.SourceNumber(), c.number);
    EXPECT_EQ(back.SourceText(), c.text);
  }
}

TEST(RecordHeader, EmbeddedSourceNeedsItsEntryAtSave) {
  CdxDataTexture picture;
  picture.AssignSource(SourceKind::Embedded, {}, 0, u"gone.png");
  HRESULT hr = S_OK;
  WriteOut(picture, nullptr, 0, &hr);
  EXPECT_EQ(hr, E_POINTER);
  EmbeddedDataMap map;
  WriteOut(picture, &map, 0, &hr);
  EXPECT_EQ(hr, HR_EMBEDDED_ENTRY_MISSING);
  map.Put(u"gone.png", EmbeddedDataEntry{nullptr, S_OK, 0, 0, 0});
  WriteOut(picture, &map, 0, &hr);
  WriteOut(picture, &map, 0, &hr);
  EXPECT_EQ(hr, S_OK);
  EXPECT_EQ(map.Find(u"gone.png")->useCount, 2u);
}

TEST(DocumentString, LengthsAndCuts) {
  struct Case {
    size_t length;
    size_t zeroAt;  // position of a 0 unit, or npos
    size_t expectedLength;
  };
  const Case cases[] = {
      {0, std::u16string::npos, 0},
      {1, std::u16string::npos, 1},
      {65535, std::u16string::npos, 65535},
      {70000, std::u16string::npos, 65535},
      {10, 4, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.length);
    std::u16string text(c.length, u'x');
    for (size_t i = 0; i < text.size(); ++i) text[i] = char16_t(0x20 + i % 0xD000);
    if (c.zeroAt != std::u16string::npos) text[c.zeroAt] = 0;
    MemoryStream stream;
    CdxDataBase::WriteString(&stream, text);
    EXPECT_EQ(stream.Bytes().size(), 2 + 2 * (c.length > 65535 ? 65535 : c.length));
    stream.Seek(0);
    std::u16string back;
    CdxDataBase::ReadString(&stream, back);
    EXPECT_EQ(back, text.substr(0, c.expectedLength));
  }
}

TEST(DocumentString, CountZeroLeavesTheTargetAndShortUnitsFail) {
  MemoryStream empty(Bytes().u16(0).data());
  std::u16string target = u"kept";
  CdxDataBase::ReadString(&empty, target);
  EXPECT_EQ(target, u"kept");

  MemoryStream shortUnits(Bytes().u16(3).u16('a').u16('b').data());
  try {
    CdxDataBase::ReadString(&shortUnits, target);
    FAIL() << "no error";
  } catch (const HrError& e) {
    EXPECT_EQ(e.hr, HR_SHORT_DATA);
  }
}

// Every record, cut at every byte, fails with the short-data code; written into
// a stream that fills up at every byte, likewise.
TEST(RecordStream, TruncationAndShortWritesAtEveryField) {
  CdxDataTexture picture;
  picture.SetSourceFile(u"a\\b.png");
  picture.SetTemplateVariable(1, u"Logo");
  CdxDataMaterial material;
  material.Picture().AssignSource(SourceKind::GuidNumber, Guid{1, 2, 3, {4}}, 5, {});
  CdxDataFont font;
  const std::u16string face = u"Sans";
  font.Set(&face, 700, true, 12.0f);
  CdxDataTextureCube cube;
  cube.SetMode(0x11000001);
  cube.Face(0).SetSourceUrl(u"http://x/y.jpg");

  struct Case {
    const char* name;
    CdxDataBase* record;
    CdxDataBase* reader;
  };
  CdxDataTexture pictureReader;
  CdxDataMaterial materialReader;
  CdxDataFont fontReader;
  CdxDataTextureCube cubeReader;
  const Case cases[] = {{"picture", &picture, &pictureReader},
                        {"material", &material, &materialReader},
                        {"font", &font, &fontReader},
                        {"cube", &cube, &cubeReader}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MemoryStream full;
    ASSERT_EQ(c.record->Write(&full, 0, nullptr), S_OK);
    const auto& bytes = full.Bytes();
    for (size_t cut = 0; cut < bytes.size(); ++cut) {
      MemoryStream in(std::vector<uint8_t>(bytes.begin(), bytes.begin() + cut));
      ASSERT_EQ(c.reader->Read(&in, 0, nullptr), HR_SHORT_DATA) << "cut at " << cut;
      MemoryStream out;
      out.SetCapacity(cut);
      ASSERT_EQ(c.record->Write(&out, 0, nullptr), HR_SHORT_DATA) << "capacity " << cut;
    }
    MemoryStream in(bytes);
    EXPECT_EQ(c.reader->Read(&in, 0, nullptr), S_OK);
    EXPECT_EQ(in.Remaining(), 0u);
  }
}

// A stream whose transfers raise something other than an HRESULT.
class ThrowingStream : public ByteStream {
 public:
  bool ReadBytes(void*, size_t) override { throw std::runtime_error("disk gone"); }
  bool WriteBytes(const void*, size_t) override { throw std::bad_alloc(); }
};

TEST(RecordStream, OtherExceptionsBecomeUnexpected) {
  ThrowingStream stream;
  CdxDataMaterial material;
  EXPECT_EQ(material.Read(&stream, 0, nullptr), E_UNEXPECTED);
  EXPECT_EQ(material.Write(&stream, 0, nullptr), E_UNEXPECTED);
  EmbeddedDataMap map;
  EXPECT_EQ(ReadEmbeddedDataSection(&stream, map), E_UNEXPECTED);
}

TEST(SourceSetters, TrimKindsAndRefusals) {
  CdxDataTexture picture;
  EXPECT_EQ(picture.SetSourceFile(u"  \tC:\\a b.png \n"), S_OK);
  EXPECT_EQ(picture.GetSourceKind(), SourceKind::File);
  EXPECT_EQ(picture.SourceText(), u"C:\\a b.png");
  EXPECT_TRUE(picture.IsModified());

  EXPECT_EQ(picture.SetSourceFile(u"   "), S_FALSE);
  EXPECT_EQ(picture.GetSourceKind(), SourceKind::File);
  EXPECT_EQ(picture.SourceText(), u"");
  EXPECT_EQ(picture.SetSourceFile(nullptr), S_FALSE);

  picture.SetSourceFolder(u" /pictures ");
  EXPECT_EQ(picture.SourceText(), u"/pictures");
  EXPECT_EQ(picture.SetSourceUrl(u"  "), E_INVALIDARG);
  EXPECT_EQ(picture.SetSourceFolder(u""), E_INVALIDARG);
  EXPECT_EQ(picture.GetSourceKind(), SourceKind::Folder);
  EXPECT_EQ(picture.SourceText(), u"/pictures");

  CdxDataTextureCube cube;  // embedded and file only
  EXPECT_EQ(cube.SetSourceUrl(u"http://a"), TYPE_E_UNSUPFORMAT);
  EXPECT_EQ(cube.SetSourceFolder(u"/a"), TYPE_E_UNSUPFORMAT);
  CdxDataFont font;  // no source at all
  EXPECT_EQ(font.SetSourceFile(u"a"), TYPE_E_UNSUPFORMAT);
  EXPECT_FALSE(font.IsModified());
  EXPECT_EQ(font.GetSourceKind(), SourceKind::None);
}

TEST(SourceSetters, UrlsAreNormalisedWhenTheyFit) {
  CdxDataTexture picture;
  EXPECT_EQ(picture.SetSourceUrl(u" www.host.com\\a\\b.png?x=\\y "), S_OK);
  EXPECT_EQ(picture.GetSourceKind(), SourceKind::Url);
  EXPECT_EQ(picture.SourceText(), u"http://www.host.com/a/b.png?x=\\y");
  // A normalised form of 2083 units or more does not fit: the text is kept.
  const std::u16string longUrl = u"host\\" + std::u16string(2071, u'a');  // 2076 + 7 units
  EXPECT_EQ(picture.SetSourceUrl(longUrl), S_OK);
  EXPECT_TRUE(picture.SourceText() == longUrl);
  const std::u16string fits = longUrl.substr(0, longUrl.size() - 1);
  picture.SetSourceUrl(fits);
  EXPECT_TRUE(picture.SourceText() == u"http://host/" + std::u16string(2070, u'a'));
}

TEST(SourceSetters, SourceStringOnlyForTextKinds) {
  CdxDataTexture picture;
  std::u16string out = u"unchanged";
  EXPECT_EQ(picture.GetSourceString(out), TYPE_E_TYPEMISMATCH);
  picture.SetAlbumSource(3);
  EXPECT_EQ(picture.GetSourceString(out), TYPE_E_TYPEMISMATCH);
  EXPECT_EQ(out, u"unchanged");
  picture.SetSourceUrl(u"http://host/a.png");
  EXPECT_EQ(picture.GetSourceString(out), S_OK);
  EXPECT_EQ(out, u"http://host/a.png");
  EXPECT_EQ(picture.ClearSource(), S_OK);
  EXPECT_EQ(picture.GetSourceKind(), SourceKind::None);
  EXPECT_TRUE(picture.SourceText().empty());
}

TEST(RecordStream, ErrnoMappingAndFileOpen) {
  EXPECT_EQ(HResultFromErrno(ENOENT), HR_FILE_NOT_FOUND);
  EXPECT_EQ(HResultFromErrno(EACCES), E_ACCESSDENIED);
  EXPECT_EQ(HResultFromErrno(EPERM), E_HANDLE);
  EXPECT_EQ(HResultFromErrno(EIO), E_HANDLE);

  TempFolder folder;
  FileStream missing;
  EXPECT_EQ(missing.Open((folder.path() / "none.dat").string(), "rb"), HR_FILE_NOT_FOUND);

  const std::string path = (folder.path() / "font.dat").string();
  CdxDataFont font;
  const std::u16string face = u"Serif";
  font.Set(&face, 700, true, 9.5f);
  {
    FileStream out;
    ASSERT_EQ(out.Open(path, "wb"), S_OK);
    ASSERT_EQ(font.Write(&out, 0, nullptr), S_OK);
    ASSERT_TRUE(out.Close());
  }
  FileStream in;
  ASSERT_EQ(in.Open(path, "rb"), S_OK);
  EXPECT_EQ(in.Remaining(), WriteOut(font).size());
  CdxDataFont back;
  ASSERT_EQ(back.Read(&in, 0, nullptr), S_OK);
  EXPECT_EQ(back.FaceName(), u"Serif");
  EXPECT_EQ(back.Size(), 9.5f);
  EXPECT_EQ(in.Remaining(), 0u);
}

}  // namespace
