// render-scene on documents: a picture album of files and a story album fed
// over loopback HTTP play in its frames; damaged documents give the error
// scene and a picture, never a crash.
#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>
#include <gtest/gtest.h>
#include <stdio.h>  // jpeglib.h needs FILE and size_t first
#include <stdlib.h>

#include <jpeglib.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <tuple>
#include <vector>

#include "platform/core/text.h"
#include "platform/net/loopback_http_server.h"
#include "platform/registry/registry_fixture.h"
#include "scene_model/data_file.h"
#include "support/picture_squares.h"

using namespace scene_model;

#ifdef RENDER_SCENE_TOOL

namespace {

using testing_net::LoopbackHttpServer;
using testing_net::Route;

constexpr uint32_t kFlatSquare = 0x10000000;  // a cube seen face on
constexpr uint32_t kBackground = test_support::kPictureSquaresBackground;
// Half the side in pixels of a flat square of scale 0.25 in a 320 x 240 frame.
constexpr int kSquareHalf = 20;

class Folder {
 public:
  Folder() {
    char tmpl[] = "/tmp/render-documents-XXXXXX";
    if (mkdtemp(tmpl)) path_ = tmpl;
  }
  ~Folder() { std::filesystem::remove_all(path_); }
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

// A 16 x 16 PNG of one colour (0xRRGGBB).
void WritePicture(const std::string& path, uint32_t rgb) {
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 16, 16, 32, SDL_PIXELFORMAT_ARGB8888);
  ASSERT_NE(s, nullptr);
  SDL_FillRect(s, nullptr, 0xFF000000u | rgb);
  ASSERT_EQ(IMG_SavePNG(s, path.c_str()), 0) << IMG_GetError();
  SDL_FreeSurface(s);
}

// How a test JPEG stores its colours: as RGB, as amounts of ink (CMYK, 255 is
// full ink) or as inverted amounts, as an Adobe marker says.
enum class JpegColours { Rgb, Cmyk, InvertedCmyk };

// How a test JPEG is coded: in one scan without subsampling, or in several
// scans (progressive) with or without its colours subsampled (4:2:0).
enum class JpegScans { One, Progressive444, Progressive420 };

// A width x height JPEG of the highest quality: `field` (0xRRGGBB) with a
// disc of `disc` in the middle, a quarter of the width across.
void WriteJpeg(const std::string& path, JpegColours colours, uint32_t field, uint32_t disc, int width = 64,
               int height = 64, JpegScans scans = JpegScans::One) {
  FILE* file = std::fopen(path.c_str(), "wb");
  ASSERT_NE(file, nullptr);
  jpeg_compress_struct c{};
  jpeg_error_mgr error{};
  c.err = jpeg_std_error(&error);
  jpeg_create_compress(&c);
  jpeg_stdio_dest(&c, file);
  const bool inks = colours != JpegColours::Rgb;
  c.image_width = JDIMENSION(width);
  c.image_height = JDIMENSION(height);
  c.input_components = inks ? 4 : 3;
  c.in_color_space = inks ? JCS_CMYK : JCS_RGB;
  jpeg_set_defaults(&c);
  jpeg_set_quality(&c, 100, TRUE);
  if (inks) {
    jpeg_set_colorspace(&c, JCS_CMYK);
    c.write_Adobe_marker = colours == JpegColours::InvertedCmyk;
  }
  for (int i = 0; i < c.num_components; ++i) c.comp_info[i].h_samp_factor = c.comp_info[i].v_samp_factor = 1;
  if (scans == JpegScans::Progressive420) c.comp_info[0].h_samp_factor = c.comp_info[0].v_samp_factor = 2;
  if (scans != JpegScans::One) jpeg_simple_progression(&c);
  jpeg_start_compress(&c, TRUE);
  std::vector<uint8_t> row(size_t(width) * size_t(c.input_components));
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const int dx = x - width / 2, dy = y - height / 2, r = width / 8;
      const uint32_t rgb = dx * dx + dy * dy <= r * r ? disc : field;
      const int red = int(rgb >> 16), green = int((rgb >> 8) & 0xFF), blue = int(rgb & 0xFF);
      uint8_t* p = row.data() + size_t(x) * size_t(c.input_components);
      if (!inks) {
        p[0] = uint8_t(red), p[1] = uint8_t(green), p[2] = uint8_t(blue);
        continue;
      }
      // Black takes the darkness all three share; each ink the rest of its colour's.
      const int light = std::max({red, green, blue}), black = 255 - light;
      const auto ink = [light](int v) { return light == 0 ? 0 : int(std::lround(255.0 * (light - v) / light)); };
      const int amounts[4] = {ink(red), ink(green), ink(blue), black};
      for (int i = 0; i < 4; ++i) {
        p[i] = uint8_t(colours == JpegColours::InvertedCmyk ? 255 - amounts[i] : amounts[i]);
      }
    }
    JSAMPROW rows[1] = {row.data()};
    jpeg_write_scanlines(&c, rows, 1);
  }
  jpeg_finish_compress(&c);
  jpeg_destroy_compress(&c);
  std::fclose(file);
}

struct Frame {
  int width = 0, height = 0;
  std::vector<uint32_t> rgb;
  uint32_t At(int x, int y) const { return rgb[size_t(y) * size_t(width) + size_t(x)]; }
};

// Runs render-scene on `document` at `time`; the frame, or none when it failed.
Frame Render(const std::string& document, double time, const std::string& png, int* status = nullptr) {
  const std::string command = std::string(RENDER_SCENE_TOOL) + " --width 320 --height 240 --samples 0 --time " +
                              std::to_string(time) + " '" + document + "' '" + png + "' >'" + png + ".log' 2>&1";
  const int rc = std::system(command.c_str());
  if (status) *status = rc;
  Frame frame;
  if (rc != 0) {
    std::ifstream log(png + ".log");
    std::stringstream text;
    text << log.rdbuf();
    if (!status) ADD_FAILURE() << "render-scene failed (" << rc << "):\n" << text.str();
    return frame;
  }
  SDL_Surface* loaded = IMG_Load(png.c_str());
  if (!loaded) return frame;
  SDL_Surface* s = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0);
  SDL_FreeSurface(loaded);
  if (!s) return frame;
  frame.width = s->w;
  frame.height = s->h;
  for (int y = 0; y < s->h; ++y) {
    const auto* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(s->pixels) + y * s->pitch);
    for (int x = 0; x < s->w; ++x) frame.rgb.push_back(row[x] & 0xFFFFFF);
  }
  SDL_FreeSurface(s);
  return frame;
}

ValueRange Fixed(float v) { return ValueRange::Of(v, v); }

// Pixels of the rectangle that are neither the background nor black.
int Lit(const Frame& f, int x0, int y0, int x1, int y1) {
  int n = 0;
  for (int y = y0; y < y1; ++y) {
    for (int x = x0; x < x1; ++x) n += f.At(x, y) != (kBackground & 0xFFFFFF) && f.At(x, y) != 0;
  }
  return n;
}

class RenderDocuments : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("XDG_CACHE_HOME", (folder_ / "cache").c_str(), 1);
    setenv("PRISMADEL_GALLERY", (folder_.path() + "/").c_str(), 1);
  }
  void TearDown() override {
    unsetenv("XDG_CACHE_HOME");
    unsetenv("PRISMADEL_GALLERY");
  }
  TempRegistryRoot registry_;
  Folder folder_;
};

TEST_F(RenderDocuments, PictureAndStoryAlbumsPlayInTheFrames) {
  WritePicture(folder_ / "red.png", 0xFF0000);
  WritePicture(folder_ / "blue.png", 0x0000FF);
  LoopbackHttpServer server;
  server.Set("/news.rss", Route{200,
                                "<rss version=\"2.0\"><channel><ttl>60</ttl>"
                                "<item><title>First</title><description>WWWWWWWW WWWWWWWW</description></item>"
                                "<item><title>Second</title><description>.</description></item>"
                                "</channel></rss>",
                                {}});

  CdxDataFile document;
  CdxDataTextureAlbum* pictures = nullptr;
  uint8_t picturesId = 0;
  ASSERT_EQ(document.AddTextureAlbum(&pictures, &picturesId), S_OK);
  ASSERT_EQ(pictures->AddPictureFile(platform::Utf8ToUtf16(folder_ / "red.png")), S_OK);
  ASSERT_EQ(pictures->AddPictureFile(platform::Utf8ToUtf16(folder_ / "blue.png")), S_OK);
  CdxDataTextAlbum* stories = nullptr;
  uint8_t storiesId = 0;
  ASSERT_EQ(document.AddTextAlbum(&stories, &storiesId), S_OK);
  CdxDataText feed;
  ASSERT_EQ(feed.SetSourceUrl(server.Url16("/news.rss")), S_OK);
  ASSERT_EQ(stories->AddText(feed), S_OK);

  auto scene = std::make_unique<CdxDataScene>();
  scene->backgroundColour = kBackground;
  // Left: a square showing the picture album, a new picture every two seconds.
  auto square = std::make_unique<CdxDataObject>(kFlatSquare);
  square->values.position = {Fixed(0.25f), Fixed(0.5f), Fixed(0)};
  square->SetScale(Fixed(0.4f), Fixed(0.4f), Fixed(0.01f));
  square->SetMaterialColor(kOwnMaterialKey, 0xFFFFFFFFu);
  const uint8_t unlit = 0;
  square->SetMaterialLighting(kOwnMaterialKey, &unlit, nullptr);
  ASSERT_EQ(square->SetMaterialPictureAlbum(kOwnMaterialKey, picturesId), S_OK);
  square->values.outroDelay = Fixed(1.5f);
  square->values.outroDuration = Fixed(0.1f);
  ASSERT_EQ(square->SetMotionCycle(100, Fixed(0.4f)), S_OK);
  // Right: a dark panel whose overlay shows the feed's articles in turn.
  auto panel = std::make_unique<CdxDataObject>(kFlatSquare);
  panel->values.position = {Fixed(0.75f), Fixed(0.5f), Fixed(0)};
  panel->SetScale(Fixed(0.45f), Fixed(0.45f), Fixed(0.01f));
  panel->SetMaterialColor(kOwnMaterialKey, 0xFF000000u);
  panel->SetMaterialLighting(kOwnMaterialKey, &unlit, nullptr);
  panel->values.overlayAlbumId = storiesId;
  panel->values.textColour = {0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu};
  panel->values.overlayOutroDelay = Fixed(1.5f);
  panel->values.overlayOutroDuration = Fixed(0.1f);
  panel->values.overlayCyclePause = Fixed(0.4f);
  ASSERT_EQ(scene->AddObject(std::move(square), false), S_OK);
  ASSERT_EQ(scene->AddObject(std::move(panel), false), S_OK);
  ASSERT_EQ(document.AddFirstScene(std::move(scene)), S_OK);
  const std::string path = folder_ / "albums.pmdli";
  ASSERT_EQ(document.Save(path.c_str(), 0), S_OK);

  const Frame first = Render(path, 0.5, folder_ / "a.png"), second = Render(path, 2.5, folder_ / "b.png");
  ASSERT_FALSE(first.rgb.empty());
  ASSERT_FALSE(second.rgb.empty());
  // The square's centre shows the first picture, then the second.
  EXPECT_EQ(first.At(80, 120), 0xFF0000u);
  EXPECT_EQ(second.At(80, 120), 0x0000FFu);
  // The panel's overlay holds the first article (a long body line), then the
  // second (a title and a dot): white text on the black panel in both frames.
  const int x0 = 175, y0 = 70, x1 = 305, y1 = 170;
  const int firstText = Lit(first, x0, y0, x1, y1), secondText = Lit(second, x0, y0, x1, y1);
  EXPECT_GT(firstText, 0);
  EXPECT_GT(secondText, 0);
  EXPECT_GT(firstText, secondText + 50) << "the second frame should show the shorter article";
  EXPECT_EQ(server.RequestCount(), 1);
}

// A small document with several shapes and materials, a reflection and overlay
// text; its frame is kept as fixture.png in the build folder for a person to
// look at, and checked coarsely here.
TEST_F(RenderDocuments, FixtureDocumentDrawsEveryPart) {
  WritePicture(folder_ / "green.png", 0x20C040);
  auto scene = std::make_unique<CdxDataScene>();
  scene->backgroundColour = kBackground;
  scene->ambientColour = 0xFF303030u;
  scene->Reflections().SetMode(CdxDataTextureCube::kModeRainbowRoom);
  const uint8_t lit = 1;
  const float highlight = 30.0f, none = 0.0f;
  struct Shape {
    uint32_t code;
    float x, y;
    uint32_t colour;
    float reflectivity;
  } shapes[] = {{0x10001001, 0.2f, 0.7f, 0xFFC03020u, 0.0f},   // red sphere with a highlight
                {0x11000005, 0.5f, 0.7f, 0xFFD0D8E0u, 0.6f},   // reflecting torus
                {0x10000000, 0.8f, 0.7f, 0xFFFFFFFFu, 0.0f}};  // cube showing a picture
  for (const Shape& shape : shapes) {
    auto object = std::make_unique<CdxDataObject>(shape.code);
    object->values.position = {Fixed(shape.x), Fixed(shape.y), Fixed(0)};
    object->SetScale(Fixed(0.3f), Fixed(0.3f), Fixed(0.3f));
    object->SetMaterialColor(kOwnMaterialKey, shape.colour);
    object->SetMaterialLighting(kOwnMaterialKey, &lit, shape.reflectivity > 0 ? &none : &highlight);
    if (shape.reflectivity > 0) object->SetMaterialReflectivity(kOwnMaterialKey, shape.reflectivity);
    if (shape.code == 0x10000000) {
      const std::u16string picture = platform::Utf8ToUtf16(folder_ / "green.png");
      object->SetMaterialPicture(kOwnMaterialKey, &picture, 2);
    }
    ASSERT_EQ(scene->AddObject(std::move(object), false), S_OK);
  }
  auto panel = std::make_unique<CdxDataObject>(kFlatSquare);
  panel->values.position = {Fixed(0.5f), Fixed(0.25f), Fixed(0)};
  panel->SetScale(Fixed(1.1f), Fixed(0.3f), Fixed(0.01f));
  panel->SetMaterialColor(kOwnMaterialKey, 0xFF202020u);
  CdxDataText text;
  const std::u16string title = u"Overlay title", body = u"Body text of the panel, wrapped at its width.",
                       footer = u"footer";
  text.SetLines(&title, &body, &footer);
  panel->SetOverlayText(&text);
  panel->values.textColour = {0xFFFFFF00u, 0xFFFFFFFFu, 0xFF80C0FFu};
  ASSERT_EQ(scene->AddObject(std::move(panel), false), S_OK);
  auto light = std::make_unique<CdxDataObject>(0x10001001);
  light->values.position = {Fixed(0.2f), Fixed(0.9f), Fixed(-1.0f)};
  light->SetMaterialColor(kOwnMaterialKey, 0xFFFFFFFFu);
  ASSERT_EQ(scene->AddLight(std::move(light)), S_OK);
  CdxDataFile document;
  ASSERT_EQ(document.AddFirstScene(std::move(scene)), S_OK);
  const std::string path = folder_ / "fixture.pmdli";
  ASSERT_EQ(document.Save(path.c_str(), 0), S_OK);

  const Frame frame = Render(path, 1.0, RENDER_SCENE_OUTPUT "/fixture.png");
  ASSERT_FALSE(frame.rgb.empty());
  EXPECT_EQ(frame.At(2, 2), kBackground & 0xFFFFFF);
  const auto red = [](uint32_t p) { return int(p >> 16); };
  const auto green = [](uint32_t p) { return int((p >> 8) & 0xFF); };
  EXPECT_GT(red(frame.At(64, 72)), 0x80) << "the red sphere";
  EXPECT_NE(frame.At(132, 72), kBackground & 0xFFFFFF) << "the torus's ring";
  EXPECT_EQ(frame.At(160, 72), kBackground & 0xFFFFFF) << "the torus's hole";
  EXPECT_GT(green(frame.At(256, 72)), red(frame.At(256, 72)) + 0x40) << "the picture on the cube";
  // Yellow title text on the dark panel, and nothing of it outside the panel.
  int yellow = 0;
  for (int y = 140; y < 220; ++y) {
    for (int x = 0; x < 320; ++x) {
      const uint32_t p = frame.At(x, y);
      yellow += red(p) > 0x80 && green(p) > 0x80 && (p & 0xFF) < 0x60;
    }
  }
  EXPECT_GT(yellow, 10);
  // The light blue footer, right-aligned below the body: the body must have
  // been measured at the panel's width to leave it room.
  int footerPixels = 0;
  for (int y = 140; y < 215; ++y) {
    for (int x = 200; x < 300; ++x) {
      const uint32_t p = frame.At(x, y);
      footerPixels += int(p & 0xFF) > 0x70 && int(p & 0xFF) > red(p) + 0x30;
    }
  }
  EXPECT_GT(footerPixels, 5);
}

// A reflection picture stored in the document reflects as one named by path
// does: a package, and a document that keeps the picture inside, with the
// picture file itself gone.
TEST_F(RenderDocuments, EmbeddedReflectionPictureIsReflected) {
  const std::string picture = folder_ / "sky.png";
  WritePicture(picture, 0x00E000);
  auto scene = std::make_unique<CdxDataScene>();
  scene->backgroundColour = kBackground;
  scene->Reflections().SetMode(CdxDataTextureCube::kModePictureOnSixSides);
  ASSERT_EQ(scene->Reflections().Face(0).SetSourceFile(platform::Utf8ToUtf16(picture)), S_OK);
  // A black, fully reflecting square without highlight: every colour it shows
  // is reflected.
  auto mirror = std::make_unique<CdxDataObject>(kFlatSquare);
  mirror->values.position = {Fixed(0.5f), Fixed(0.5f), Fixed(0)};
  mirror->SetScale(Fixed(0.5f), Fixed(0.5f), Fixed(0.01f));
  mirror->SetMaterialColor(kOwnMaterialKey, 0xFF000000u);
  const uint8_t lit = 1;
  const float noHighlight = 0.0f;
  mirror->SetMaterialLighting(kOwnMaterialKey, &lit, &noHighlight);
  mirror->SetMaterialReflectivity(kOwnMaterialKey, 1.0f);
  ASSERT_EQ(scene->AddObject(std::move(mirror), false), S_OK);
  CdxDataFile document;
  ASSERT_EQ(document.AddFirstScene(std::move(scene)), S_OK);
  const std::string package = folder_ / "mirror.pmdlip", embedded = folder_ / "mirror.pmdli";
  ASSERT_EQ(document.Save(package.c_str(), 1), S_OK);
  ASSERT_EQ(document.SceneList()[0]->Reflections().Face(0).GetSourceKind(), SourceKind::Embedded);
  ASSERT_EQ(document.Save(embedded.c_str(), 0), S_OK);
  std::filesystem::remove(picture);

  for (const std::string& path : {package, embedded}) {
    SCOPED_TRACE(path);
    const Frame frame = Render(path, 0.0, folder_ / "mirror.png");
    ASSERT_FALSE(frame.rgb.empty());
    const uint32_t centre = frame.At(160, 120);
    const int red = int(centre >> 16), green = int((centre >> 8) & 0xFF), blue = int(centre & 0xFF);
    EXPECT_GT(green, 0x60) << std::hex << centre;
    EXPECT_GT(green, red + 0x40) << std::hex << centre;
    EXPECT_GT(green, blue + 0x40) << std::hex << centre;
  }
}

// Unlit squares three a row, each showing one picture file.
std::string SaveSquaresDocument(const std::string& path, const std::vector<std::string>& pictures) {
  EXPECT_EQ(test_support::SavePictureSquares(path, pictures), S_OK);
  return path;
}

int Level(uint32_t rgb, int shift) { return int((rgb >> shift) & 0xFF); }

// A JPEG that stores its colours as ink (CMYK), plain or inverted as an Adobe
// marker says, draws as its RGB twin.
TEST_F(RenderDocuments, FourColourJpegPicturesDrawInTheirColours) {
  constexpr uint32_t kField = 0x2030A0, kDisc = 0xF08010;  // a dark blue field, an orange disc
  const std::string rgb = folder_ / "rgb.jpg", cmyk = folder_ / "cmyk.jpg", inverted = folder_ / "adobe.jpg";
  WriteJpeg(rgb, JpegColours::Rgb, kField, kDisc);
  WriteJpeg(cmyk, JpegColours::Cmyk, kField, kDisc);
  WriteJpeg(inverted, JpegColours::InvertedCmyk, kField, kDisc);
  const Frame frame = Render(SaveSquaresDocument(folder_ / "inks.pmdli", {rgb, cmyk, inverted}), 1.0,
                             folder_ / "inks.png");
  ASSERT_FALSE(frame.rgb.empty());
  // Each square's centre shows the disc, a point towards its corner the field.
  const int centres[3] = {64, 160, 256}, y = 120, off = kSquareHalf * 3 / 4;
  struct Spot {
    const char* what;
    int dx, dy;
    uint32_t colour;
  } spots[] = {{"disc", 0, 0, kDisc}, {"field", -off, -off, kField}, {"field", off, off, kField}};
  for (const Spot& spot : spots) {
    SCOPED_TRACE(spot.what);
    const uint32_t twin = frame.At(centres[0] + spot.dx, y + spot.dy);
    for (int shift : {16, 8, 0}) EXPECT_NEAR(Level(twin, shift), Level(spot.colour, shift), 4) << std::hex << twin;
    for (int i : {1, 2}) {
      const uint32_t drawn = frame.At(centres[i] + spot.dx, y + spot.dy);
      for (int shift : {16, 8, 0}) {
        EXPECT_NEAR(Level(drawn, shift), Level(twin, shift), 2) << (i == 1 ? "CMYK " : "inverted CMYK ") << std::hex
                                                                  << drawn << " against " << twin;
      }
    }
  }
}

std::string Be(uint32_t v) { return {char(v >> 24), char(v >> 16), char(v >> 8), char(v)}; }

std::string Le(uint32_t v, int bytes) {
  std::string out;
  for (int i = 0; i < bytes; ++i) out += char((v >> (8 * i)) & 0xFF);
  return out;
}

// A BMP of `bits` per texel and `compression` with a palette of `colours` entries.
std::string Bmp(int width, int height, int bits, int compression, int colours, const std::string& texels) {
  const std::string palette(size_t(colours) * 4, '\x40');
  const uint32_t offset = 14 + 40 + uint32_t(palette.size());
  return "BM" + Le(offset + uint32_t(texels.size()), 4) + Le(0, 4) + Le(offset, 4) + Le(40, 4) +
         Le(uint32_t(width), 4) + Le(uint32_t(height), 4) + Le(1, 2) + Le(uint32_t(bits), 2) +
         Le(uint32_t(compression), 4) + Le(uint32_t(texels.size()), 4) + Le(2835, 4) + Le(2835, 4) +
         Le(uint32_t(colours), 4) + Le(0, 4) + palette + texels;
}

// Each picture refused or decoded smaller for its size is said on render-scene's
// standard error (the player's log), with its path and its size in the file.
TEST_F(RenderDocuments, PicturesRefusedOrShrunkForTheirSizeAreNamed) {
  // 4096 x 4096 in 4-bit runs whose end comes first: 120 bytes.
  const std::string runs = Bmp(4096, 4096, 4, 2, 16, std::string("\x00\x01", 2));
  ASSERT_EQ(runs.size(), 120u);
  // 4000 x 4000 whose picture data ends at once: a clear code, then the end.
  const std::string gif = std::string("GIF89a") + Le(4000, 2) + Le(4000, 2) + std::string("\x80\x00\x00", 3) +
                          std::string(6, '\0') + "," + Le(0, 4) + Le(4000, 2) + Le(4000, 2) +
                          std::string("\x00\x02\x02\x2C\x00\x00;", 8);
  // Headers alone, each declaring 30000 x 30000.
  const std::string png = std::string("\x89PNG\r\n\x1A\n", 8) + Be(13) + "IHDR" + Be(30000) + Be(30000) +
                          std::string("\x08\x02\x00\x00\x00", 5) + Be(0);
  const std::string overGif = std::string("GIF89a") + Le(30000, 2) + Le(30000, 2) + std::string("\x80\x00\x00", 3) +
                              std::string(6, '\0') + "," + Le(0, 4) + Le(30000, 2) + Le(30000, 2) +
                              std::string("\x00\x02\x02\x2C\x00\x00;", 8);
  const std::string tga = std::string("\x00\x00\x02", 3) + std::string(9, '\0') + Le(30000, 2) + Le(30000, 2) +
                          std::string("\x18\x20", 2);
  const std::string overCaps = "is refused for its size: no picture may be over 16384 texels a side or 67108864 texels in all";
  struct Case {
    std::string file, content, said;
  } cases[] = {
      {"runs.bmp", runs, "(BMP, 4096 x 4096) is decoded at 2048 x 2048 for its size"},
      {"huge.gif", gif, "(GIF, 4000 x 4000) is decoded at 2000 x 2000 for its size"},
      {"wide.bmp", Bmp(2100, 8, 24, 0, 0, std::string(2100 * 3 * 8, '\x7F')),
       "(BMP, 2100 x 8) is shown at 2048 x 7 for its size"},
      {"large.jpg", "", "(JPEG, 3000 x 3000) is decoded at 1500 x 1500 for its size"},
      {"over.bmp", Bmp(30000, 30000, 24, 0, 0, ""), "(BMP, 30000 x 30000) " + overCaps},
      {"over.gif", overGif, "(GIF, 30000 x 30000) " + overCaps},
      {"over.tga", tga, "(TGA, 30000 x 30000) " + overCaps},
      {"over.png", png, "(PNG, 30000 x 30000) " + overCaps},
      {"over.jpg", "", "(JPEG, 30000 x 30000) " + overCaps},
  };
  std::vector<std::string> pictures;
  for (const Case& c : cases) {
    pictures.push_back(folder_ / c.file);
    if (c.file == "over.jpg") {
      // A small JPEG whose frame header says 30000 x 30000.
      WriteJpeg(pictures.back(), JpegColours::Rgb, 0x2030A0, 0xF08010);
      std::fstream jpeg(pictures.back(), std::ios::in | std::ios::out | std::ios::binary);
      std::string bytes((std::istreambuf_iterator<char>(jpeg)), {});
      const size_t frame = bytes.find("\xFF\xC0");
      ASSERT_NE(frame, std::string::npos);
      jpeg.seekp(long(frame) + 5);
      jpeg.write("\x75\x30\x75\x30", 4);
    } else if (c.content.empty()) {
      WriteJpeg(pictures.back(), JpegColours::Rgb, 0x2030A0, 0xF08010, 3000, 3000);
    } else {
      std::ofstream(pictures.back(), std::ios::binary) << c.content;
    }
  }
  const std::string shot = folder_ / "sizes.png";
  ASSERT_FALSE(Render(SaveSquaresDocument(folder_ / "sizes.pmdli", pictures), 1.0, shot).rgb.empty());
  std::ifstream in(shot + ".log");
  const std::string said((std::istreambuf_iterator<char>(in)), {});
  for (size_t i = 0; i < std::size(cases); ++i) {
    const std::string line = "pictures: \"" + pictures[i] + "\" " + cases[i].said;
    EXPECT_NE(said.find(line), std::string::npos) << line << "\nin:\n" << said;
  }
}

// Pictures too large to decode whole whose files account for their size are
// shown, decoded smaller, and said so: a 24-megapixel progressive photo (4:2:0)
// and a 4096 x 4096 BMP of 8 bits (16 MB). A progressive one without
// subsampling, whose coefficients alone pass what decoding may take at any
// size, is refused and said so.
TEST_F(RenderDocuments, LargeHonestPicturesAreShownSmaller) {
  constexpr uint32_t kField = 0x2030A0, kDisc = 0xF08010;
  const std::string photo = folder_ / "photo.jpg", full = folder_ / "full.jpg", bmp = folder_ / "honest.bmp";
  WriteJpeg(photo, JpegColours::Rgb, kField, kDisc, 6000, 4000, JpegScans::Progressive420);
  WriteJpeg(full, JpegColours::Rgb, kField, kDisc, 6000, 4000, JpegScans::Progressive444);
  {
    // Entry 0 the field, entry 1 the disc, a quarter of the width across.
    const int side = 4096, r = side / 8;
    std::string texels(size_t(side) * side, '\0');
    for (int y = 0; y < side; ++y) {
      for (int x = 0; x < side; ++x) {
        const int dx = x - side / 2, dy = y - side / 2;
        if (dx * dx + dy * dy <= r * r) texels[size_t(y) * side + size_t(x)] = 1;
      }
    }
    std::string file = Bmp(side, side, 8, 0, 256, texels);
    const std::string entries = Le(kField, 4) + Le(kDisc, 4);
    file.replace(14 + 40, entries.size(), entries);
    std::ofstream(bmp, std::ios::binary) << file;
  }
  const std::string shot = folder_ / "honest.png";
  const Frame frame = Render(SaveSquaresDocument(folder_ / "honest.pmdli", {photo, bmp, full}), 1.0, shot);
  ASSERT_FALSE(frame.rgb.empty());
  // The photo and the BMP: the disc in the middle, the field towards a corner.
  const int y = 120, off = kSquareHalf * 3 / 4;
  for (const int centre : {64, 160}) {
    SCOPED_TRACE(centre);
    for (const auto& [dx, dy, colour] : {std::tuple{0, 0, kDisc}, {-off, -off, kField}, {off, off, kField}}) {
      const uint32_t drawn = frame.At(centre + dx, y + dy);
      for (int shift : {16, 8, 0}) EXPECT_NEAR(Level(drawn, shift), Level(colour, shift), 6) << std::hex << drawn;
    }
  }
  std::ifstream in(shot + ".log");
  const std::string said((std::istreambuf_iterator<char>(in)), {});
  for (const std::string& line : {"pictures: \"" + photo + "\" (JPEG, 6000 x 4000) is decoded at 2000 x 1334 for its size",
                                  "pictures: \"" + bmp + "\" (BMP, 4096 x 4096) is decoded at 2048 x 2048 for its size",
                                  "pictures: \"" + full + "\" (JPEG, 6000 x 4000) is refused for its size: decoding "
                                  "it would take 148 MB, more than 96 MB"}) {
    EXPECT_NE(said.find(line), std::string::npos) << line << "\nin:\n" << said;
  }
}

TEST_F(RenderDocuments, DamagedDocumentsGiveTheErrorScene) {
  CdxDataFile document;
  auto scene = std::make_unique<CdxDataScene>();
  scene->backgroundColour = kBackground;
  ASSERT_EQ(scene->AddObject(std::make_unique<CdxDataObject>(kFlatSquare), false), S_OK);
  ASSERT_EQ(document.AddFirstScene(std::move(scene)), S_OK);
  const std::string good = folder_ / "good.pmdli";
  ASSERT_EQ(document.Save(good.c_str(), 0), S_OK);
  std::ifstream in(good, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), {});
  ASSERT_GT(bytes.size(), 64u);

  struct Case {
    const char* name;
    std::string content;  // empty: no file at all
  } cases[] = {
      {"missing", ""},
      {"cut", bytes.substr(0, bytes.size() / 2)},
      {"header only", bytes.substr(0, 16)},
      {"garbage", std::string(4096, '\x7F')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = folder_ / (std::string(c.name) + ".pmdli");
    if (!c.content.empty()) std::ofstream(path, std::ios::binary) << c.content;
    int status = -1;
    const Frame frame = Render(path, 1.0, folder_ / "error.png", &status);
    ASSERT_EQ(status, 0);
    ASSERT_FALSE(frame.rgb.empty());
    // The error scene: a black background with the red title in the middle.
    EXPECT_EQ(frame.At(2, 2), 0u);
    int red = 0;
    for (uint32_t p : frame.rgb) red += (p >> 16) > 0x80 && (p & 0xFFFF) < 0x4040;
    EXPECT_GT(red, 50);
  }
}

}  // namespace

#endif
