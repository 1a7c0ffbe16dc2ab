// Picture and material records: stored forms, old versions, setters.
#include <gtest/gtest.h>

#include "fixture_bytes.h"
#include "scene_model/material_record.h"
#include "scene_model/texture_record.h"

using namespace scene_model;

namespace {

TEST(Texture, TemplateFlagDecidesWhatFollows) {
  CdxDataTexture picture;
  // The stored form is a "[tx]" header with version 2 and a flag byte; a string follows only when
  // the flag is 1.
  EXPECT_EQ(WriteOut(picture), Bytes().header("[tx]", 2).u8(0).data());
  picture.SetTemplateVariable(1, u"Logo");
  EXPECT_EQ(WriteOut(picture), Bytes().header("[tx]", 2).u8(1).str(u"Logo").data());
  // Any other flag value is carried without a text.
  picture.SetTemplateVariable(2, u"ignored");
  const auto bytes = WriteOut(picture);
  EXPECT_EQ(bytes, Bytes().header("[tx]", 2).u8(2).data());
  CdxDataTexture back;
  // Reading back flag 2 gives empty variable text, because no string was stored.
  ASSERT_EQ(ReadFrom(back, bytes), S_OK);
  EXPECT_EQ(back.TemplateVariableFlag(), 2);
  EXPECT_TRUE(back.VariableText().empty());
}

TEST(Texture, GetSourceGivesKindAlbumAndText) {
  CdxDataTexture picture;
  uint16_t kind = 99;
  uint8_t album = 0;
  std::u16string text = u"x";
  // An album source reports kind 16, the album id and empty text.
  picture.SetAlbumSource(7);
  picture.GetSource(&kind, &album, &text);
  EXPECT_EQ(kind, 16);
  EXPECT_EQ(album, 7);
  EXPECT_EQ(text, u"");
  const std::u16string file = u" C:\\a.png ";
  // A path source has its surrounding spaces trimmed and reports album 255.
  picture.SetSource(2, &file);
  picture.GetSource(&kind, &album, &text);
  EXPECT_EQ(kind, 2);
  EXPECT_EQ(album, 255);
  EXPECT_EQ(text, u"C:\\a.png");
  // Kind 16 passed to SetSource leaves kind 0; the album kind comes only from SetAlbumSource. Null
  // album and text pointers are allowed in GetSource.
  picture.SetSource(16, &text);  // the album kind is not set this way
  picture.GetSource(&kind, nullptr, nullptr);
  EXPECT_EQ(kind, 0);
}

Bytes MaterialBody(uint32_t version, uint32_t colour) {
  Bytes b;
  // Fields common to every version, ending with the picture record; callers add reflectivity for
  // version 3 and later, and picture offsets for version 4.
  b.header("[ma]", version)
      .u8(0x80).u32(colour).u32(0x11223344).u8(2).u32(0xFF808080).f32(50.0f).f32(0.5f)
      .u8(3).f32(2.0f).f32(4.0f).u8(1).u8(1).u8(2).u32(0xFF0000FF);
  // Three effect phases, each with two flag words 0x10 << phase and phase, then a range from phase
  // to phase + 1. The third phase is the outro, so outroEffect[0] is 0x40 and
  // outroFirstRange.maximum is 3.
  for (int phase = 0; phase < 3; ++phase) {
    b.u32(0x10u << phase).u32(phase);
    b.u8(1).u8(0).u16(0).f32(float(phase)).f32(float(phase + 1));
  }
  // The outro's second range, with -1 at both ends.
  b.u8(1).u8(0).u16(0).f32(-1.0f).f32(-1.0f);
  // A picture record whose source is a URL, followed by flag byte 0.
  b.header("[tx]", 2, 4).str(u"http://h/p.png").u8(0);
  return b;
}

TEST(Material, OldVersionsTakeDefaultsForLaterFields) {
  struct Case {
    uint32_t version;
    bool hasReflectivity;
    bool hasOffsets;
  };
  // Versions 1 and 2 lack reflectivity and version 3 lacks the offsets; absent fields read as 0.
  for (const Case c : {Case{1, false, false}, Case{2, false, false}, Case{3, true, false}, Case{4, true, true}}) {
    SCOPED_TRACE(c.version);
    Bytes bytes = MaterialBody(c.version, 0xFFFFFFFF);
    if (c.hasReflectivity) bytes.f32(0.25f);
    if (c.hasOffsets) bytes.f32(0.1f).f32(0.2f);
    CdxDataMaterial material;
    size_t consumed = 0;
    ASSERT_EQ(ReadFrom(material, bytes.data(), nullptr, &consumed), S_OK);
    // consumed equals the buffer size, so every byte, the picture record included, was read.
    EXPECT_EQ(consumed, bytes.size());
    const MaterialFields& f = material.Fields();
    EXPECT_EQ(f.fillType, 0x80);
    EXPECT_EQ(f.colour2, 0x11223344u);
    EXPECT_EQ(f.pictureScaleY, 4.0f);
    EXPECT_EQ(f.tilingY, 2);
    EXPECT_EQ(f.outroEffect[0], 0x40u);
    EXPECT_EQ(f.outroFirstRange.maximum, 3.0f);
    EXPECT_EQ(f.outroSecondRange.minimum, -1.0f);
    EXPECT_EQ(material.Picture().SourceText(), u"http://h/p.png");
    EXPECT_EQ(f.reflectivity, c.hasReflectivity ? 0.25f : 0.0f);
    EXPECT_EQ(f.pictureOffsetY, c.hasOffsets ? 0.2f : 0.0f);
    EXPECT_TRUE(material.IsTransparent());  // gradient with colour 2 alpha 0x11
    // Only the version-4 input is compared with WriteOut, which must give the same bytes.
    if (c.version == 4) {
      EXPECT_EQ(WriteOut(material), bytes.data());
    }
  }
}

TEST(Material, DefaultsRoundTrip) {
  CdxDataMaterial material;
  const auto bytes = WriteOut(material);
  EXPECT_EQ(bytes.size(), 10u + 110 + 11 + 12);
  CdxDataMaterial back;
  // colour is changed before Read to show that Read replaces every field and leaves the record
  // unmodified.
  back.EditFields().colour = 1;
  ASSERT_EQ(ReadFrom(back, bytes), S_OK);
  EXPECT_EQ(back.Fields().colour, 0xFFFFFFFFu);
  EXPECT_EQ(back.Fields().outroFirstRange.minimum, -1.0f);
  EXPECT_EQ(back.Fields().pictureBorderColour, 0xFF000000u);
  EXPECT_FALSE(back.IsModified());
  EXPECT_EQ(WriteOut(back), bytes);
}

TEST(Material, Transparency) {
  struct Case {
    uint8_t fill;
    uint32_t colour;
    uint32_t colour2;
    bool transparent;
  };
  // Fill 0 depends only on colour's alpha (0xEF gives transparent; colour2's alpha 0 is ignored).
  // Fill 0x80 is transparent when colour2's alpha is 0. Fill 0x41 with both alphas 0xF0 is not.
  const Case cases[] = {
      {0, 0xEFFFFFFF, 0xFFFFFFFF, true},
      {0, 0xFFFFFFFF, 0x00000000, false},
      {0x80, 0xFFFFFFFF, 0x00000000, true},
      {0x41, 0xF0FFFFFF, 0xF0000000, false},
  };
  for (const Case& c : cases) {
    CdxDataMaterial material;
    material.SetFill(&c.fill, &c.colour, &c.colour2, nullptr);
    EXPECT_EQ(material.IsTransparent(), c.transparent) << std::hex << c.colour;
    EXPECT_TRUE(material.IsModified());
  }
}

TEST(Material, ScalingAndLightingSetters) {
  CdxDataMaterial material;
  float scaleX = 0.0f;
  float scaleY = 2.0f;
  const uint8_t centre = 1;
  // A zero scale is replaced by 1, and the caller's variable is changed to match; the null last
  // argument is allowed.
  material.SetPictureScaling(&scaleX, &centre, &scaleY, nullptr);
  EXPECT_EQ(scaleX, 1.0f);
  EXPECT_EQ(material.Fields().pictureScaleX, 1.0f);
  EXPECT_EQ(material.Fields().pictureScaleY, 2.0f);
  EXPECT_EQ(material.Fields().pictureCentre, 1);

  const bool lit = true;
  const bool unlit = false;
  const float zero = 0.0f;
  const float fifty = 50.0f;
  // Lit with power 0 gives lighting 1. Lit with a positive power gives 2 and stores the power.
  // Unlit gives 0 and keeps the stored power.
  material.SetLighting(&lit, &zero);
  EXPECT_EQ(material.Fields().lighting, 1);
  material.SetLighting(&lit, &fifty);
  EXPECT_EQ(material.Fields().lighting, 2);
  EXPECT_EQ(material.Fields().specularPower, 50.0f);
  material.SetLighting(&unlit, &zero);
  EXPECT_EQ(material.Fields().lighting, 0);
  EXPECT_EQ(material.Fields().specularPower, 50.0f);
  material.SetLighting(nullptr, nullptr);  // stays unlit
  EXPECT_EQ(material.Fields().lighting, 0);

  // Of orders its arguments, so (3, 1) gives minimum 1 and maximum 3.
  const ValueRange first = ValueRange::Of(3.0f, 1.0f);
  const EffectFlagWords words{5, 6};
  // The second range is null, so reading it back gives the default maximum 0.
  material.SetOutroEffect(&first, nullptr, &words);
  ValueRange gotFirst, gotSecond;
  EffectFlagWords gotWords{};
  material.GetOutroEffect(&gotFirst, &gotSecond, &gotWords);
  EXPECT_EQ(gotFirst.minimum, 1.0f);
  EXPECT_EQ(gotFirst.maximum, 3.0f);
  EXPECT_EQ(gotSecond.maximum, 0.0f);
  EXPECT_EQ(gotWords, words);
}

TEST(Material, PictureScale) {
  struct Case {
    uint8_t scaleBy;
    float a, b;
    bool hasPicture;
    float r;
    float u, v;
  };
  // Mode 1 scales down the longer of a and b: a=4/3, b=1 gives u=b/a=0.75, v=1; a=4/3, b=2 gives
  // u=1, v=a/b=2/3. Mode 2 does the reverse: with b=2, u=b/a=1.5; with b=1, v=a/b=4/3. With a
  // picture aspect r, modes 3 and 4 give u=1/r and v=1 here. Modes 0 and 9 give 1, 1.
  const Case cases[] = {
      {1, 4.0f / 3, 1.0f, false, 0, 0.75f, 1.0f},
      {1, 4.0f / 3, 2.0f, false, 0, 1.0f, 2.0f / 3},
      {2, 4.0f / 3, 2.0f, false, 0, 1.5f, 1.0f},
      {2, 4.0f / 3, 1.0f, false, 0, 1.0f, 4.0f / 3},
      {3, 4.0f / 3, 1.0f, true, 2.0f, 0.5f, 1.0f},
      {3, 4.0f / 3, 1.0f, false, 0, 0.75f, 1.0f},  // no picture aspect: as mode 1
      {4, 4.0f / 3, 1.0f, true, 0.5f, 2.0f, 1.0f},
      {0, 4.0f / 3, 2.0f, false, 0, 1.0f, 1.0f},
      {9, 4.0f / 3, 2.0f, false, 0, 1.0f, 1.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.scaleBy));
    CdxDataMaterial material;
    material.EditFields().pictureScaleBy = c.scaleBy;
    float u = 0, v = 0;
    material.GetPictureScale(c.a, c.b, c.hasPicture ? &c.r : nullptr, &u, &v);
    EXPECT_FLOAT_EQ(u, c.u);
    EXPECT_FLOAT_EQ(v, c.v);
  }
}

TEST(Material, FailedPictureReadEndsTheMaterial) {
  Bytes bytes = MaterialBody(4, 0xFFFFFFFF);
  std::vector<uint8_t> raw = bytes.data();
  // Turn the picture's tag into "[TX]".
  const size_t pictureAt = raw.size() - (10 + 2 + 28 + 1);
  raw[pictureAt + 1] = 'T';
  raw[pictureAt + 2] = 'X';
  CdxDataMaterial material;
  // A picture record with the wrong tag fails the whole material read with TYPE_E_TYPEMISMATCH.
  EXPECT_EQ(ReadFrom(material, raw), TYPE_E_TYPEMISMATCH);
}

}  // namespace
