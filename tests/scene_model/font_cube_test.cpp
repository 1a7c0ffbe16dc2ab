// Font and reflection-cube records.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "fixture_bytes.h"
#include "scene_model/font_record.h"
#include "scene_model/texture_cube_record.h"

using namespace scene_model;

namespace {

// The expected bytes give the stored order after the record header: a 16-bit style word, a 32-bit
// weight of 400, a float size of 1.0, and an empty face name written as one 16-bit zero.
TEST(Font, DefaultStoredForm) {
  CdxDataFont font;
  EXPECT_EQ(WriteOut(font), Bytes().header("[fo]", 2).u16(0).u32(400).f32(1.0f).u16(0).data());
}

TEST(Font, SetKeepsWeightZeroAndOtherStyleBits) {
  CdxDataFont font;
  // The style word read here is 0x0103, which holds the 0x0002 bit that IsItalic reports; the Set
  // calls below change only that bit.
  ASSERT_EQ(ReadFrom(font, Bytes().header("[fo]", 2).u16(0x0103).u32(700).f32(8.0f).str(u"Mono").data()), S_OK);
  EXPECT_TRUE(font.IsItalic());
  // A weight of 0 keeps the 700 already held, a null face empties the name, and italic false
  // clears only 0x0002, so the style becomes 0x0101.
  font.Set(nullptr, 0, false, 10.0f);
  EXPECT_EQ(font.Weight(), 700u);
  EXPECT_EQ(font.Style(), 0x0101);
  EXPECT_EQ(font.FaceName(), u"");
  EXPECT_TRUE(font.IsModified());
  const std::u16string face = u"Serif";
  font.Set(&face, 300, true, 10.0f);
  EXPECT_EQ(font.Style(), 0x0103);
  EXPECT_EQ(font.Weight(), 300u);
}

TEST(Font, LogFontConversions) {
  struct Case {
    float points;
    int ppi;
    int32_t height;
  };
  // The expected heights fit -round(points × ppi / 72 × 20): 12 × 96 / 72 = 16 gives 320, 10.5 ×
  // 120 / 72 = 17.5 gives 350, and 1 × 96 / 72 × 20 ≈ 26.7 rounds to 27.
  for (const Case c : {Case{12.0f, 96, -320}, Case{10.5f, 120, -350}, Case{1.0f, 96, -27}}) {
    CdxDataFont font;
    font.Set(nullptr, 400, false, c.points);
    platform::LogFont lf;
    lf.lfWidth = 5;
    ASSERT_EQ(font.ToLogFont(lf, c.ppi), S_OK);
    EXPECT_EQ(lf.lfHeight, c.height) << c.points;
    EXPECT_EQ(lf.lfWidth, 0);
  }
  // Both signs of the height give back 12 points at 96 ppi, so FromLogFont ignores the sign.
  for (int32_t height : {320, -320}) {
    platform::LogFont lf;
    lf.lfHeight = height;
    lf.lfWeight = 700;
    lf.lfItalic = 1;
    lf.SetFaceName(u"Sans");
    CdxDataFont font;
    font.FromLogFont(lf, 96);
    EXPECT_EQ(font.Size(), 12.0f);
    EXPECT_EQ(font.Weight(), 700u);
    EXPECT_TRUE(font.IsItalic());
    EXPECT_EQ(font.FaceName(), u"Sans");
  }
}

TEST(Font, LongFaceNamesAndDamagedSizesStayInBounds) {
  CdxDataFont font;
  std::u16string face(30, u'a');
  face += u"\U0001F600";  // a surrogate pair at units 30 and 31
  font.Set(&face, 400, false, std::numeric_limits<float>::infinity());
  platform::LogFont lf;
  font.ToLogFont(lf, 96);
  // Only 30 units are kept, so the surrogate pair is dropped whole rather than split.
  EXPECT_EQ(lf.FaceName(), std::u16string(30, u'a'));
  // An infinite size is clamped to the most negative height that can be negated, and the NaN size
  // below gives 0.
  EXPECT_EQ(lf.lfHeight, -std::numeric_limits<int32_t>::max());
  font.Set(&face, 400, false, std::nanf(""));
  font.ToLogFont(lf, 96);
  EXPECT_EQ(lf.lfHeight, 0);
  EXPECT_FLOAT_EQ(ScaleFontPointsToPixels(50.0f, 3.0f), 4.0f);
}

TEST(TextureCube, StoredFacesFollowTheMode) {
  struct Case {
    uint32_t mode;
    size_t faces;
  };
  // In each case the face count matches the mode's top hex digit, so 0x1000000 stores none.
  for (const Case c : {Case{0, 0}, Case{1, 0}, Case{0x1000000, 0}, Case{0x11000001, 1}, Case{0x60000000, 6}}) {
    SCOPED_TRACE(c.mode);
    CdxDataTextureCube cube;
    cube.SetMode(c.mode);
    for (int i = 0; i < 6; ++i) cube.Face(i).SetSourceFile(u"f" + std::u16string(1, char16_t('0' + i)) + u".png");
    const auto bytes = WriteOut(cube);
    // The 44 bytes match the three 32-bit words and eight floats the refusal test writes after its
    // header; the 12 in each face matches six UTF-16 units of a name such as f0.png.
    EXPECT_EQ(bytes.size(), 10 + 44 + c.faces * (10 + 2 + 12 + 1));
    CdxDataTextureCube back;
    ASSERT_EQ(ReadFrom(back, bytes), S_OK);
    EXPECT_EQ(back.Mode(), c.mode);
    for (size_t i = 0; i < 6; ++i) {
      EXPECT_EQ(back.Face(int(i)).GetSourceKind(), i < c.faces ? SourceKind::File : SourceKind::None);
    }
  }
}

TEST(TextureCube, MoreThanSixFacesIsRefused) {
  CdxDataTextureCube cube;
  // A top digit of 7 asks for more than six faces, so the write fails and leaves no bytes.
  cube.SetMode(0x70000000);
  HRESULT hr = S_OK;
  const auto written = WriteOut(cube, nullptr, 0, &hr);
  EXPECT_EQ(hr, HR_SHORT_DATA);
  EXPECT_TRUE(written.empty());
  Bytes bytes;
  bytes.header("[tx]", 2).u32(0xF0000000).u32(0x1000001).u32(150);
  for (int i = 0; i < 8; ++i) bytes.f32(0.0f);
  for (int i = 0; i < 15; ++i) bytes.header("[tx]", 2).u8(0);
  CdxDataTextureCube back;
  EXPECT_EQ(ReadFrom(back, bytes.data()), HR_SHORT_DATA);
}

TEST(TextureCube, ResetKeepsFacesClearRemovesThem) {
  CdxDataTextureCube cube;
  cube.SetMode(0x10000000);
  cube.SetReflectionDistance(5000);
  cube.Face(0).SetSourceFile(u"sky.jpg");
  // Reset restores the mode, distance and size but keeps the faces; only Clear(true) and
  // ClearFaces empty them.
  cube.Reset();
  EXPECT_EQ(cube.Mode(), CdxDataTextureCube::kModeBackgroundColour);
  EXPECT_EQ(cube.ReflectionDistance(), 150u);
  EXPECT_EQ(cube.ReflectionSize(), CdxDataTextureCube::kSizeAutoMedium);
  EXPECT_EQ(cube.Face(0).SourceText(), u"sky.jpg");
  cube.Clear(true);
  EXPECT_EQ(cube.Face(0).GetSourceKind(), SourceKind::None);
  cube.Face(1).SetSourceFile(u"x.png");
  cube.ClearFaces();
  EXPECT_TRUE(cube.Face(1).SourceText().empty());
}

}  // namespace
