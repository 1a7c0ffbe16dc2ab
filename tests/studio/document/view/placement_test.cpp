#include <gtest/gtest.h>

#include <numbers>

#include "platform/core/angles.h"
#include "platform/core/text.h"
#include "platform/gfx/text/font_faces.h"
#include "scene_model/object_record.h"
#include "studio/document/view/object_painter.h"
#include "studio/document/view/object_placement.h"
#include "studio/document/view/view_text.h"

using namespace scene_model;

namespace studio::document {
namespace {

// A screen rectangle of the given size with no ruler, the room wider than it.
ViewLayout LayoutOf(int32_t w, int32_t h) {
  ViewLayout layout;
  layout.SetRulerShown(false);
  layout.SetClientSize(2 * w + 8, h + 8);
  layout.ComputeScreenRect(ScreenShapeSize{w, h});
  EXPECT_EQ(layout.Screen().Width(), w);
  EXPECT_EQ(layout.Screen().Height(), h);
  return layout;
}

CdxDataObject Square(float x = 0.5f, float y = 0.5f, float sx = 0.5f, float sy = 0.5f) {
  CdxDataObject o(1u);
  o.values.position[0] = ValueRange::Of(x, x);
  o.values.position[1] = ValueRange::Of(y, y);
  o.values.scale[0] = ValueRange::Of(sx, sx);
  o.values.scale[1] = ValueRange::Of(sy, sy);
  return o;
}

class FakeMeasurer : public TextMeasurer {
 public:
  bool Measure(const TextFontSpec& font, const std::u16string&, float* w, float* h) override {
    last = font;
    *w = 120;
    *h = 30;
    return true;
  }
  TextFontSpec last;
};

TEST(PlacementTest, SizeByScaleBy) {
  const ViewLayout layout = LayoutOf(400, 300);  // m = 300
  struct Case {
    uint8_t scaleBy;
    float w, h;
  };
  const Case cases[] = {{0, 150, 150}, {1, 200, 150}, {2, 200, 200}, {3, 150, 150}, {4, 200, 200},
                        {5, 150, 200}, {6, 0, 0}};
  for (const Case& c : cases) {
    CdxDataObject o = Square();
    o.values.scaleBy = c.scaleBy;
    const Placement p = PlaceObject(o, layout, nullptr);
    ASSERT_TRUE(p.drawn);
    EXPECT_FLOAT_EQ(p.w, c.w) << int(c.scaleBy);
    EXPECT_FLOAT_EQ(p.h, c.h) << int(c.scaleBy);
  }
}

TEST(PlacementTest, ObjectsWithoutAPlaceAreNotDrawn) {
  const ViewLayout layout = LayoutOf(400, 300);
  CdxDataObject random = Square();
  random.values.position[0] = ValueRange::Of(0.2f, 0.8f);
  CdxDataObject hidden = Square();
  hidden.values.objectFlags |= 0x10000000;
  CdxDataObject child = Square();
  child.values.childId = 7;
  CdxDataObject damaged = Square();
  damaged.values.scale[0] = ValueRange::Of(1e38f, 1e38f);
  damaged.values.scaleBy = 1;
  damaged.mesh.shapeScale[0] = 1e38f;
  for (const CdxDataObject* o : {&random, &hidden, &child, &damaged}) EXPECT_FALSE(PlaceObject(*o, layout, nullptr).drawn);
  CdxDataObject depthRange = Square();
  depthRange.values.position[2] = ValueRange::Of(0, 1);  // depth plays no part
  EXPECT_TRUE(PlaceObject(depthRange, layout, nullptr).drawn);
}

TEST(PlacementTest, OriginOffsetMovesTheBoxButNotThePivot) {
  const ViewLayout layout = LayoutOf(500, 400);  // m = 400
  CdxDataObject o = Square();
  o.values.originOffset[0] = ValueRange::Of(0.1f, 0.1f);
  o.values.orientation[2] = ValueRange::Of(float(platform::kPi / 2), float(platform::kPi / 2));
  const Placement p = PlaceObject(o, layout, nullptr);
  const IntRect& s = layout.Screen();
  EXPECT_FLOAT_EQ(p.position.x, s.left + 250.0f);
  EXPECT_FLOAT_EQ(p.position.y, s.bottom - 200.0f);
  EXPECT_FLOAT_EQ(p.boxCentre.x, p.position.x + 40);
  EXPECT_FLOAT_EQ(p.boxCentre.y, p.position.y);
  // A quarter turn clockwise about the position takes the box centre below it.
  const PointF turned = p.transform.Apply(p.boxCentre);
  EXPECT_NEAR(turned.x, p.position.x, 1e-3);
  EXPECT_NEAR(turned.y, p.position.y + 40, 1e-3);
}

TEST(PlacementTest, NegativeScaleMirrorsWithinTheSameBox) {
  const ViewLayout layout = LayoutOf(400, 300);
  CdxDataObject o = Square(0.25f, 0.5f, -0.5f, 0.25f);
  const Placement p = PlaceObject(o, layout, nullptr);
  ASSERT_TRUE(p.mirrorX);
  EXPECT_FALSE(p.mirrorY);
  EXPECT_FLOAT_EQ(p.box.width, 150);
  EXPECT_FLOAT_EQ(p.drawBox.left, -p.box.Right());
  // The drawn box lands on the placed box, its left edge on the right.
  const PointF a = p.transform.Apply({p.drawBox.left, p.drawBox.top});
  EXPECT_FLOAT_EQ(a.x, p.box.Right());
  EXPECT_FLOAT_EQ(a.y, p.box.top);
}

TEST(PlacementTest, OrbitStartsShowAtTheirStartingPoint) {
  const ViewLayout layout = LayoutOf(400, 300);
  CdxDataObject o = Square();
  o.values.mainRange = ValueRange::Of(0.4f, 0.4f);
  o.values.mainEffects[1] = (uint64_t(1) << 16) | (uint64_t(1) << 32);
  const Placement p = PlaceObject(o, layout, nullptr);
  EXPECT_FLOAT_EQ(p.position.x, layout.Screen().left + 200 + 0.4f * 400 * 0.5f);
  EXPECT_FLOAT_EQ(p.position.y, layout.Screen().bottom - 150 - 0.4f * 300 * 0.5f);
}

TEST(PlacementTest, TextIsSizedByItsFont) {
  const ViewLayout layout = LayoutOf(400, 300);  // m = 300
  std::u16string line = u"Hello";
  CdxDataObject text(&line);
  text.values.scale[1] = ValueRange::Of(1, 1);
  text.values.scaleBy = 0;
  FakeMeasurer measurer;
  const Placement p = PlaceObject(text, layout, &measurer);
  ASSERT_TRUE(p.textFont.has_value());
  EXPECT_FLOAT_EQ(measurer.last.pixelSize, 24);  // 1.0 x 3 x 300 / 50 x 96 / 72
  EXPECT_EQ(measurer.last.face, "Arial");
  // The box is the measured size, and scale-by Screen from here on.
  EXPECT_EQ(p.scaleBy, 1);
  EXPECT_FLOAT_EQ(p.w, 120);
  EXPECT_FLOAT_EQ(p.h, 30);
  // Without a usable font the height factor is a quarter.
  const Placement noFont = PlaceObject(text, layout, nullptr);
  EXPECT_FALSE(noFont.textFont.has_value());
  EXPECT_FLOAT_EQ(noFont.h, 300 * 0.25f);
  // Glyphs take their family's face and the smaller side.
  CdxDataObject glyph(0xF1000241u);
  glyph.values.scale[1] = ValueRange::Of(0.5f, 0.5f);
  PlaceObject(glyph, layout, &measurer);
  const Placement g = PlaceObject(glyph, layout, &measurer);
  ASSERT_TRUE(g.textFont.has_value());
  EXPECT_EQ(g.textFont->face, "Wingdings 2");
  EXPECT_FLOAT_EQ(g.textFont->pixelSize, 150);
}

// A symbol face's character is laid out as the picture it stands for (what the
// player draws), not as the Latin letter of the same code.
TEST(PlacementTest, SymbolFaceTextShowsItsPictures) {
  ViewText text;
  platform::gfx::SymbolGlyph glyph;
  ASSERT_EQ(platform::gfx::MapSymbolCharacter(u"Webdings", 0xF5, &glyph), S_OK);
  const auto width = [&](const std::string& face, const std::u16string& line) {
    float w = 0, h = 0;
    EXPECT_TRUE(text.Measure(TextFontSpec{face, 40}, line, &w, &h));
    return w;
  };
  std::u16string picture;
  if (glyph.codePoint < 0x10000) {
    picture = std::u16string(1, char16_t(glyph.codePoint));
  } else {
    picture += char16_t(0xD800 + ((glyph.codePoint - 0x10000) >> 10));
    picture += char16_t(0xDC00 + ((glyph.codePoint - 0x10000) & 0x3FF));
  }
  const float stored = width("Webdings", u"\u00F5");
  EXPECT_FLOAT_EQ(stored, width(platform::Utf16ToUtf8(glyph.family), picture));
  EXPECT_FLOAT_EQ(width("Webdings", u"\uF0F5"), stored);  // U+F000 + c is the same character
  EXPECT_NE(stored, width("DejaVu Sans", u"\u00F5"));
}

// Text scales as the shape around it does: its measure at any size is its
// measure at another scaled, so a view of any size shows the same line.
TEST(PlacementTest, TextMeasuresInProportionToItsSize) {
  ViewText text;
  float w10 = 0, h10 = 0;
  ASSERT_TRUE(text.Measure(TextFontSpec{"DejaVu Sans", 10}, u"Illuminated Wavy", &w10, &h10));
  ASSERT_GT(w10, 0);
  for (const float size : {7.0f, 13.0f, 37.0f, 400.0f}) {
    float w = 0, h = 0;
    ASSERT_TRUE(text.Measure(TextFontSpec{"DejaVu Sans", size}, u"Illuminated Wavy", &w, &h));
    EXPECT_NEAR(w, w10 * size / 10, w * 1e-4) << size;
    EXPECT_NEAR(h, h10 * size / 10, h * 1e-4) << size;
  }
}

// A box made to the text's measure shows the whole line at every size: no
// ellipsis takes its end, so it draws as it does in a box ten times as wide.
TEST(PlacementTest, TextInABoxOfItsMeasureShowsWhole) {
  ViewText text;
  const auto inkWidth = [&](const TextFontSpec& font, const std::u16string& line, float boxWidth, float boxHeight) {
    cairo_surface_t* s = cairo_recording_surface_create(CAIRO_CONTENT_ALPHA, nullptr);
    cairo_t* cr = cairo_create(s);
    text.AppendTextPath(cr, font, line, RectF{0, 0, boxWidth, boxHeight});
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    cairo_fill_extents(cr, &x1, &y1, &x2, &y2);
    cairo_destroy(cr);
    cairo_surface_destroy(s);
    return x2 - x1;
  };
  int sizes = 0;
  for (float size = 5.0f; size < 400.0f; size = size * 1.13f + 0.37f, ++sizes) {
    for (const std::u16string line : {u"Prices", u"Illuminated Wavy Text"}) {
      const TextFontSpec font{"DejaVu Sans", size};
      float w = 0, h = 0;
      ASSERT_TRUE(text.Measure(font, line, &w, &h));
      EXPECT_NEAR(inkWidth(font, line, w, h), inkWidth(font, line, w * 10, h), w * 1e-3)
          << platform::Utf16ToUtf8(line) << " at " << size;
    }
  }
  EXPECT_GT(sizes, 30);
}

TEST(PlacementTest, ProportionFactorsOfCurvedShapes) {
  const ViewLayout layout = LayoutOf(400, 300);
  const std::pair<uint32_t, float> cases[] = {
      {0x11000001, 0.5f}, {0x11000002, 0.66f}, {0x11000003, 0.75f}, {0x11000006, 0.75f}, {0x11000005, 1.0f}};
  for (const auto& [code, factor] : cases) {
    CdxDataObject o(code);
    EXPECT_FLOAT_EQ(PlaceObject(o, layout, nullptr).widthFactor, factor) << std::hex << code;
  }
}

TEST(FillTest, AlphaRulesAndPickColours) {
  struct Case {
    DrawMode mode;
    bool selected;
    uint32_t colour1;
    uint8_t type;
  };
  const Case cases[] = {
      {DrawMode::Screen, true, 0xB2112233, 0x80},   // 255 x 7 / 10 = 178
      {DrawMode::Screen, false, 0x3F112233, 0x80},  // 255 / 4 = 63
      {DrawMode::Print, true, 0x3F112233, 0x80},
      {DrawMode::Pick, true, 0xFFFFFFFF, 0},
  };
  for (const Case& c : cases) {
    const FillColours f = AdjustFillColours(0xFF112233, 0xFF445566, 0x80, c.mode, c.selected);
    EXPECT_EQ(f.colour1, c.colour1);
    EXPECT_EQ(f.fillType, c.type);
  }
}

TEST(FillTest, LinearGradientSpansTheWholeBox) {
  const RectF box{0, 0, 100, 50};
  PointF a, b;
  LinearGradientEnds(box, 0, &a, &b);
  EXPECT_EQ(a, (PointF{0, 25}));
  EXPECT_EQ(b, (PointF{100, 25}));
  // A fill angle of 0 is drawn at -90 degrees: the first colour at the bottom.
  LinearGradientEnds(box, -90, &a, &b);
  EXPECT_NEAR(a.y, 50, 1e-4);
  EXPECT_NEAR(b.y, 0, 1e-4);
  LinearGradientEnds(box, 45, &a, &b);
  const float half = (100 + 50) * float(std::numbers::sqrt2 / 2) / 2;
  EXPECT_NEAR(b.x - a.x, 2 * half * float(std::numbers::sqrt2 / 2), 1e-3);
}

}  // namespace
}  // namespace studio::document
