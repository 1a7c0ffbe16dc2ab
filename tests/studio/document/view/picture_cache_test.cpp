#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/types.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/core/text.h"
#include "platform/gfx/device/device.h"
#include "scene_model/object_record.h"
#include "studio/document/view/picture_cache.h"
#include "studio/document/view/view_test_support.h"

using namespace scene_model;

namespace studio::document {
namespace {

std::u16string U16(const std::filesystem::path& p) { return platform::Utf8ToUtf16(p.string()); }

TEST(PictureCacheTest, LargePicturesAreHeldAtTheBudgetWithTheirAspect) {
  TempFolder dir;
  WritePng(dir / "big.png", 4000, 3000, 0xFF336699);
  WritePng(dir / "exact.png", 1024, 1024, 0xFF336699);
  std::vector<std::string> said;
  platform::gfx::SetLogSink([&](std::string_view line) { said.emplace_back(line); });
  PictureCache cache;
  for (const char* name : {"big.png", "exact.png"}) cache.Load(U16(dir / name));
  // The picture decoded smaller, no larger than its reduction to the budget
  // needs (a third of its sides), is said with its path.
  std::ifstream file(dir / "big.png", std::ios::binary);
  const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)), {});
  SurfacePtr embedded;
  EXPECT_EQ(LoadPictureBytes(bytes.data(), bytes.size(), kDefaultPictureBudget, &embedded, "inside.png"), S_OK);
  platform::gfx::SetLogSink(nullptr);
  EXPECT_EQ(said, std::vector<std::string>(
                      {"pictures: \"" + (dir / "big.png").string() + "\" (PNG, 4000 x 3000) is decoded at 1334 x 1000 for its size",
                       "pictures: \"inside.png\" (PNG, 4000 x 3000) is decoded at 1334 x 1000 for its size"}));
  const auto big = cache.Info(U16(dir / "big.png"));
  ASSERT_TRUE(big);
  EXPECT_EQ(big->width, 1182);  // f = sqrt(12000000 / 1048576)
  EXPECT_EQ(big->height, 886);
  const auto exact = cache.Info(U16(dir / "exact.png"));
  ASSERT_TRUE(exact);
  EXPECT_EQ(exact->width, 1024);  // exactly the budget: full size
  EXPECT_EQ(exact->height, 1024);
}

TEST(PictureCacheTest, OnlyRegularFilesOfBoundedSizeAreOpened) {
  TempFolder dir;
  const auto fifo = dir / "pipe.png";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const auto sparse = dir / "huge.png";
  {
    std::ofstream out(sparse, std::ios::binary);
  }
  std::filesystem::resize_file(sparse, kMaxPictureFileBytes + 1);  // sparse: costs no disk
  std::ofstream(dir / "damaged.png", std::ios::binary) << "\x89PNG\r\n\x1a\n not really";
  struct Case {
    std::string path;
    HRESULT expected;
  };
  const Case cases[] = {
      {fifo.string(), E_INVALIDARG},  // would wait for a writer forever if opened for reading
      {"/dev/zero", E_INVALIDARG},    // would never end
      {dir.operator/("").string(), E_INVALIDARG},  // a folder
      {sparse.string(), E_INVALIDARG},
      {(dir / "missing.png").string(), HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND)},
  };
  for (const Case& c : cases) {
    SurfacePtr picture;
    EXPECT_EQ(LoadPictureFile(c.path, kDefaultPictureBudget, &picture), c.expected) << c.path;
    EXPECT_FALSE(picture);
  }
  SurfacePtr picture;
  EXPECT_TRUE(FAILED(LoadPictureFile((dir / "damaged.png").string(), kDefaultPictureBudget, &picture)));
  PictureCache cache;
  cache.Load(U16(fifo));
  EXPECT_EQ(cache.Use(U16(fifo)), nullptr);
}

TEST(PictureCacheTest, EachPaintKeepsOnlyThePicturesItUsed) {
  TempFolder dir;
  WritePng(dir / "a.png", 8, 8, 0xFFFF0000);
  WritePng(dir / "A.png", 8, 8, 0xFF00FF00);
  const std::u16string a = U16(dir / "a.png"), upperA = U16(dir / "A.png");
  PictureCache cache;
  cache.Load(a);
  cache.Load(upperA);
  EXPECT_EQ(cache.EntryCount(), 2u);  // paths differing in case are two pictures
  EXPECT_NE(cache.Use(a), nullptr);
  EXPECT_NE(cache.Use(a), nullptr);
  EXPECT_EQ(cache.Info(a)->uses, 2u);  // one use per object
  cache.PurgeUnused();
  EXPECT_EQ(cache.EntryCount(), 1u);
  // The next paint: held pictures are not read again; an unused one goes.
  const uint64_t reads = cache.FileReads();
  cache.ResetUse();
  cache.Load(a);
  EXPECT_EQ(cache.FileReads(), reads);
  cache.PurgeUnused();
  EXPECT_EQ(cache.EntryCount(), 0u);
  cache.Load(a);
  cache.Clear();
  EXPECT_EQ(cache.EntryCount(), 0u);
}

TEST(PictureCacheTest, FailedPicturesAreTriedAgainOnlyWhenTheFileChanged) {
  TempFolder dir;
  const auto path = dir / "later.png";
  const std::u16string key = U16(path);
  PictureCache cache;
  // A missing file is tried on every paint.
  cache.Load(key);
  cache.Load(key);
  EXPECT_EQ(cache.FileReads(), 2u);
  EXPECT_EQ(cache.Use(key), nullptr);
  // A damaged one only once while it stays as it is.
  std::ofstream(path, std::ios::binary) << "not a picture";
  cache.Load(key);
  cache.Load(key);
  EXPECT_EQ(cache.FileReads(), 3u);
  std::filesystem::remove(path);
  WritePng(path, 4, 2, 0xFF0000FF);
  cache.Load(key);
  ASSERT_TRUE(cache.Info(key));
  EXPECT_EQ(cache.Info(key)->width, 4);
}

TEST(PictureCacheTest, TintedAndMirroredVariants) {
  TempFolder dir;
  WritePng(dir / "white.png", 2, 1, 0xFFFFFFFF);
  const std::u16string key = U16(dir / "white.png");
  PictureCache cache;
  cache.Load(key);
  cairo_surface_t* plain = cache.Use(key);
  EXPECT_EQ(cache.Variant(key, 0xFFFFFF, PictureWrap::Tile), plain);
  cairo_surface_t* tinted = cache.Variant(key, 0x8000FF, PictureWrap::FlipX);
  ASSERT_NE(tinted, nullptr);
  EXPECT_EQ(cairo_image_surface_get_width(tinted), 4);  // the copy and its mirror image
  EXPECT_EQ(PixelAt(tinted, 3, 0), 0xFF8000FFu);
  EXPECT_EQ(cache.Variant(key, 0x8000FF, PictureWrap::FlipX), tinted);  // made once
  EXPECT_EQ(cairo_image_surface_get_height(cache.Variant(key, 0xFFFFFF, PictureWrap::FlipY)), 2);
}

// A picture drawn small comes from a halving: each pixel the mean of the two by
// two it stands for, an odd side's last pixels counted twice; the variant made
// of it takes the tint and the opacity.
TEST(PictureCacheTest, HalvingsAreTheMeansOfTheirPixelsAndVariantsTakeTheOpacity) {
  TempFolder dir;
  const uint32_t pixels[2][3] = {{0xFF102030, 0xFF506070, 0xFFFFFFFF}, {0xFF000000, 0xFF204060, 0xFF808080}};
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 3, 2);
  cairo_surface_flush(s);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x)
      reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(s) + y * cairo_image_surface_get_stride(s))[x] =
          pixels[y][x];
  cairo_surface_mark_dirty(s);
  ASSERT_EQ(cairo_surface_write_to_png(s, (dir / "small.png").c_str()), CAIRO_STATUS_SUCCESS);
  cairo_surface_destroy(s);
  const std::u16string key = U16(dir / "small.png");
  PictureCache cache;
  cache.Load(key);
  cairo_surface_t* half = cache.Variant(key, 0xFFFFFF, PictureWrap::Tile, 1);
  ASSERT_NE(half, nullptr);
  ASSERT_EQ(cairo_image_surface_get_width(half), 2);
  ASSERT_EQ(cairo_image_surface_get_height(half), 1);
  EXPECT_EQ(PixelAt(half, 0, 0), 0xFF203040u);  // (0x10 + 0x50 + 0x00 + 0x20 + 2) / 4 = 0x20, ...
  EXPECT_EQ(PixelAt(half, 1, 0), 0xFFC0C0C0u);  // (0xFF + 0xFF + 0x80 + 0x80 + 2) / 4
  EXPECT_EQ(cache.Variant(key, 0xFFFFFF, PictureWrap::Tile, 1), half);  // made once
  cairo_surface_t* faint = cache.Variant(key, 0xFFFFFF, PictureWrap::Tile, 1, 0x80);
  ASSERT_NE(faint, nullptr);
  EXPECT_EQ(PixelAt(faint, 1, 0), 0x80606060u);  // premultiplied: 0xC0 x 128 / 255
  cairo_surface_t* tinted = cache.Variant(key, 0x00FF00, PictureWrap::FlipX, 1, 0x80);
  ASSERT_NE(tinted, nullptr);
  EXPECT_EQ(cairo_image_surface_get_width(tinted), 4);
  EXPECT_EQ(PixelAt(tinted, 2, 0), 0x80006000u);  // the mirror image begins with the last pixel
  cairo_surface_t* smallest = cache.Variant(key, 0xFFFFFF, PictureWrap::Tile, 30);
  ASSERT_NE(smallest, nullptr);
  EXPECT_EQ(cairo_image_surface_get_width(smallest), 1);
  EXPECT_EQ(cairo_image_surface_get_height(smallest), 1);

  // The level: the smallest halving still as fine as the drawing.
  const std::pair<double, int> levels[] = {{2.0, 0}, {1.0, 0}, {0.6, 0}, {0.5, 1}, {0.3, 1},
                                           {0.25, 2}, {0.1, 3}, {0.0, 0}, {-1.0, 0}, {std::nan(""), 0}};
  for (const auto& [scale, level] : levels) EXPECT_EQ(PictureCache::LevelFor(scale), level) << scale;
}

TEST(PictureCacheTest, WrapModesFromTiling) {
  struct Case {
    uint8_t x, y;
    PictureWrap wrap;
  };
  const Case cases[] = {{0, 0, PictureWrap::Clamp}, {1, 1, PictureWrap::Tile},  {0, 1, PictureWrap::Tile},
                        {2, 1, PictureWrap::FlipX}, {3, 0, PictureWrap::FlipX}, {2, 3, PictureWrap::FlipXY},
                        {1, 2, PictureWrap::FlipY}, {0, 3, PictureWrap::FlipY}};
  for (const Case& c : cases) EXPECT_EQ(WrapFromTiling(c.x, c.y), c.wrap) << int(c.x) << "," << int(c.y);
}

TEST(PictureCacheTest, OnlyFilePicturesOfTheOwnMaterialAreShown) {
  CdxDataObject o(1u);
  EXPECT_EQ(PicturePathOf(o, u"/gallery/"), u"");
  const std::u16string url = u"http://example.invalid/a.png";
  o.SetMaterialPicture(kOwnMaterialKey, &url, uint16_t(SourceKind::Url));
  EXPECT_EQ(PicturePathOf(o, u"/gallery/"), u"");
  const std::u16string stored = u"<GALLERY>\\Skies\\Blue.png";
  o.SetMaterialPicture(kOwnMaterialKey, &stored, uint16_t(SourceKind::File));
  EXPECT_EQ(PicturePathOf(o, u"/opt/app/Gallery/"), u"/opt/app/Gallery/Skies/Blue.png");
  const std::u16string plain = u"/home/me/a\\b.png";
  o.SetMaterialPicture(kOwnMaterialKey, &plain, uint16_t(SourceKind::File));
  EXPECT_EQ(PicturePathOf(o, u"/opt/app/Gallery/"), plain);  // a name of our own keeps its characters
}

}  // namespace
}  // namespace studio::document
