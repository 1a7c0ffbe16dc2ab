// Textures on the recording device (no GL needed): picture headers and their
// format numbers, decoding, requested sizes, the video-memory budget, damaged
// files, locks and the cube fill.
#include <gtest/gtest.h>
#include <png.h>

#include <sys/stat.h>
#include <unistd.h>

#include <stdio.h>  // jpeglib.h needs FILE and size_t first
#include <jpeglib.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <set>

#include "picture_files.h"
#include "support/probe_output.h"
#include "platform/core/text.h"
#include "platform/gfx/pictures/picture_loader.h"
#include "platform/gfx/pictures/picture_scaled.h"
#include "platform/gfx/pictures/texture_loader.h"
#include "platform/gfx/recording/recording_device.h"

namespace platform::gfx::test {
namespace {

class Textures : public ::testing::Test {
 protected:
  Textures() : device_(ComPtr<RecordingDevice>::Attach(new RecordingDevice(Device::Settings{}))) {}

  static uint32_t TexelAt(BaseTexture* t, UINT face, UINT x, UINT y) {
    const uint8_t* p = t->Bits(face, 0) + y * t->Pitch(0) + x * BytesPerPixel(t->Format());
    uint32_t v = 0;
    std::memcpy(&v, p, BytesPerPixel(t->Format()));
    return v;
  }

  ComPtr<RecordingDevice> device_;
};

// 2x2 RGBA: red, green / blue, half-transparent white.
const Bytes kRgba = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 128};

TEST_F(Textures, HeadersReportSizeAndFormatNumbers) {
  const Bytes palette = {255, 0, 0, 0, 255, 0};
  struct Case {
    const char* name;
    Bytes file;
    D3DFORMAT format;
    D3DXIMAGE_FILEFORMAT fileFormat;
    UINT width, height;
  } cases[] = {
      {"png rgba", MakePng(2, 2, 6, kRgba), D3DFMT_A8R8G8B8, D3DXIFF_PNG, 2, 2},
      {"png rgb", MakePng(3, 1, 2, Bytes(9, 7)), D3DFMT_X8R8G8B8, D3DXIFF_PNG, 3, 1},
      {"png grey", MakePng(1, 2, 0, Bytes(2, 9)), D3DFMT_L8, D3DXIFF_PNG, 1, 2},
      {"png grey alpha", MakePng(1, 1, 4, Bytes(2, 9)), D3DFMT_A8L8, D3DXIFF_PNG, 1, 1},
      {"png palette", MakePng(2, 1, 3, {0, 1}, palette, {255, 0}), D3DFMT_P8, D3DXIFF_PNG, 2, 1},
      {"tga", MakeTga(2, 2, Bytes(16, 1)), D3DFMT_A8R8G8B8, D3DXIFF_TGA, 2, 2},
      {"bmp", SaveWithSdl("BMP", 5, 3, Bytes(60, 9)), D3DFMT_R8G8B8, D3DXIFF_BMP, 5, 3},
      {"jpeg", SaveWithSdl("JPG", 8, 4, Bytes(128, 200)), D3DFMT_X8R8G8B8, D3DXIFF_JPG, 8, 4},
      {"gif", MakeGif(), D3DFMT_P8, D3DXIFF_GIF, 2, 1},
      {"dds", MakeDds({}, Bytes(64, 1)), D3DFMT_A8R8G8B8, D3DXIFF_DDS, 4, 4},
      {"dds dxt1", MakeDds({.fourCc = D3DFMT_DXT1}, Bytes(8, 0)), D3DFMT_DXT1, D3DXIFF_DDS, 4, 4},
  };
  for (const Case& c : cases) {
    D3DXIMAGE_INFO info;
    ASSERT_EQ(D3DXGetImageInfoFromFileInMemory(c.file.data(), UINT(c.file.size()), &info), S_OK) << c.name;
    EXPECT_EQ(info.Format, c.format) << c.name;
    EXPECT_EQ(info.ImageFileFormat, c.fileFormat) << c.name;
    EXPECT_EQ(info.Width, c.width) << c.name;
    EXPECT_EQ(info.Height, c.height) << c.name;
    EXPECT_EQ(info.ResourceType, D3DRTYPE_TEXTURE) << c.name;
    // Every one of them also decodes into a texture.
    ComPtr<Texture> t;
    EXPECT_EQ(D3DXCreateTextureFromFileInMemory(device_.Get(), c.file.data(), UINT(c.file.size()),
                                                t.ReleaseAndGetAddressOf()),
              S_OK)
        << c.name;
  }
}

TEST_F(Textures, PaletteAlphaComesFromTheTransparencyChunk) {
  const Bytes png = MakePng(2, 1, 3, {0, 1}, {255, 0, 0, 0, 255, 0}, {255, 10});
  PALETTEENTRY palette[256];
  D3DXIMAGE_INFO info;
  ComPtr<Texture> t;
  ASSERT_EQ(D3DXCreateTextureFromFileInMemoryEx(device_.Get(), png.data(), UINT(png.size()), D3DX_DEFAULT,
                                                D3DX_DEFAULT, 1, 0, D3DFMT_UNKNOWN, D3DPOOL_MANAGED, D3DX_DEFAULT,
                                                D3DX_DEFAULT, 0, &info, palette, t.ReleaseAndGetAddressOf()),
            S_OK);
  EXPECT_EQ(info.Format, D3DFMT_P8);
  EXPECT_EQ(palette[0].peRed, 255);
  EXPECT_EQ(palette[0].peFlags, 255);
  EXPECT_EQ(palette[1].peGreen, 255);
  EXPECT_EQ(palette[1].peFlags, 10);
  EXPECT_EQ(palette[2].peFlags, 0);  // entries the picture does not have
  // Palettes become A8R8G8B8 texels.
  EXPECT_EQ(t->Format(), D3DFMT_A8R8G8B8);
  EXPECT_EQ(TexelAt(t.Get(), 0, 0, 0), 0xFFFF0000u);
  EXPECT_EQ(TexelAt(t.Get(), 0, 1, 0), 0x0A00FF00u);
}

TEST_F(Textures, DecodedTexelsKeepTheirPlaceAndChannels) {
  struct Case {
    const char* name;
    Bytes file;
  } cases[] = {{"png", MakePng(2, 2, 6, kRgba)},
               {"tga", MakeTga(2, 2, {0, 0, 255, 255, 0, 255, 0, 255, 255, 0, 0, 255, 255, 255, 255, 128})}};
  for (const Case& c : cases) {
    ComPtr<Texture> t;
    ASSERT_EQ(D3DXCreateTextureFromFileInMemory(device_.Get(), c.file.data(), UINT(c.file.size()),
                                                t.ReleaseAndGetAddressOf()),
              S_OK)
        << c.name;
    D3DLOCKED_RECT locked;
    ASSERT_EQ(t->LockRect(0, &locked, nullptr, D3DLOCK_READONLY), S_OK);
    EXPECT_EQ(locked.Pitch, 8);
    auto at = [&](int x, int y) {
      uint32_t v;
      std::memcpy(&v, static_cast<uint8_t*>(locked.pBits) + y * locked.Pitch + x * 4, 4);
      return v;
    };
    EXPECT_EQ(at(0, 0), 0xFFFF0000u) << c.name;
    EXPECT_EQ(at(1, 0), 0xFF00FF00u) << c.name;
    EXPECT_EQ(at(0, 1), 0xFF0000FFu) << c.name;
    EXPECT_EQ(at(1, 1), 0x80FFFFFFu) << c.name;
    t->UnlockRect(0);
  }
  // The GIF's transparent index reads as alpha 0, in the texels and in the palette.
  const Bytes gif = MakeGif();
  PictureHeader header;
  ASSERT_EQ(ReadPictureHeader(gif.data(), gif.size(), &header), S_OK);
  EXPECT_EQ(header.palette[0].peRed, 255);
  EXPECT_EQ(header.palette[0].peFlags, 255);
  EXPECT_EQ(header.palette[1].peFlags, 0);
  ComPtr<Texture> t;
  ASSERT_EQ(D3DXCreateTextureFromFileInMemory(device_.Get(), gif.data(), UINT(gif.size()), t.ReleaseAndGetAddressOf()),
            S_OK);
  EXPECT_EQ(TexelAt(t.Get(), 0, 0, 0), 0xFFFF0000u);
  EXPECT_EQ(TexelAt(t.Get(), 0, 1, 0) >> 24, 0u);
}

// Our GIF reader against SDL2_image's on pictures the latter reads well:
// compressed codes of growing width, interlaced rows, a transparent entry.
TEST_F(Textures, GifTexelsMatchAnotherDecoder) {
  const uint16_t w = 37, h = 23;
  Bytes indices(size_t(w) * h);
  for (size_t i = 0; i < indices.size(); ++i) indices[i] = uint8_t((i / 7 + i % 5 + (i / w) % 3) % 16);
  for (const bool interlaced : {false, true}) {
    const Bytes gif = MakeGif(w, h, indices, interlaced, 3);
    DecodedPicture ours;
    ASSERT_EQ(DecodePicture(gif.data(), gif.size(), &ours), S_OK);
    SDL_Surface* theirs = IMG_LoadTyped_RW(SDL_RWFromConstMem(gif.data(), int(gif.size())), 1, "GIF");
    ASSERT_NE(theirs, nullptr) << SDL_GetError();
    SDL_Surface* argb = SDL_ConvertSurfaceFormat(theirs, SDL_PIXELFORMAT_ARGB8888, 0);
    ASSERT_EQ(ours.width, uint32_t(argb->w));
    ASSERT_EQ(ours.height, uint32_t(argb->h));
    int differences = 0;
    for (int y = 0; y < argb->h; ++y) {
      for (int x = 0; x < argb->w; ++x) {
        uint32_t a, b;
        std::memcpy(&a, static_cast<uint8_t*>(argb->pixels) + y * argb->pitch + x * 4, 4);
        std::memcpy(&b, ours.faces[0].data() + (size_t(y) * w + x) * 4, 4);
        // Transparent texels only need to agree on being transparent.
        if ((a >> 24) == 0 && (b >> 24) == 0) continue;
        differences += a != b;
      }
    }
    EXPECT_EQ(differences, 0) << (interlaced ? "interlaced" : "progressive");
    // The first texel is entry 0, (0, 255, 0).
    uint32_t first;
    std::memcpy(&first, ours.faces[0].data(), 4);
    EXPECT_EQ(first, 0xFF00FF00u);
    SDL_FreeSurface(argb);
    SDL_FreeSurface(theirs);
  }
}

// Palette pictures decoded by SDL2_image are looked up into texels by our own
// code (no converted copy of the whole picture): the same texels as SDL's own
// conversion, for BMP of 1, 4 and 8 bits and runs, and colour-mapped TGA with
// and without alpha in the map.
TEST_F(Textures, PaletteTexelsMatchSdlsConversion) {
  const uint16_t w = 13, h = 5;
  // A BMP of `bits` (0, or 1 for 8-bit runs) whose texels cycle through its entries.
  const auto bmp = [&](uint16_t bits, uint32_t compression) {
    const uint32_t entries = 1u << bits, stride = (uint32_t(w) * bits + 31) / 32 * 4;
    Bytes texels;
    if (compression == 1) {
      for (uint32_t y = 0; y < h; ++y) {
        for (uint32_t x = 0; x < w; ++x) texels.insert(texels.end(), {1, uint8_t((x * 3 + y) % entries)});
        texels.insert(texels.end(), {0, 0});
      }
      texels.insert(texels.end(), {0, 1});
    } else {
      texels.assign(size_t(stride) * h, 0);
      for (uint32_t y = 0; y < h; ++y) {
        for (uint32_t x = 0; x < w; ++x) {
          const uint32_t index = (x * 3 + y) % entries, bit = x * bits;
          texels[y * stride + bit / 8] |= uint8_t(index << (8 - bits - bit % 8));
        }
      }
    }
    Bytes file = {'B', 'M'};
    const uint32_t offset = 14 + 40 + entries * 4;
    PutLe32(file, offset + uint32_t(texels.size()));
    PutLe32(file, 0);
    PutLe32(file, offset);
    for (uint32_t v : {40u, uint32_t(w), uint32_t(h)}) PutLe32(file, v);
    PutLe16(file, 1);
    PutLe16(file, bits);
    for (uint32_t v : {compression, uint32_t(texels.size()), 2835u, 2835u, entries, 0u}) PutLe32(file, v);
    for (uint32_t i = 0; i < entries; ++i) {
      file.insert(file.end(), {uint8_t(i * 37), uint8_t(255 - i * 11), uint8_t(i * 5), 0});
    }
    file.insert(file.end(), texels.begin(), texels.end());
    return file;
  };
  // A colour-mapped TGA whose map has entries of `mapBits` (24 or 32).
  const auto tga = [&](uint8_t mapBits) {
    Bytes file = {0, 1, 1, 0, 0, 16, 0, mapBits, 0, 0, 0, 0};
    PutLe16(file, w);
    PutLe16(file, h);
    file.insert(file.end(), {8, 0x20});
    for (uint32_t i = 0; i < 16; ++i) {
      file.insert(file.end(), {uint8_t(i * 13), uint8_t(200 - i * 7), uint8_t(i * 16)});
      if (mapBits == 32) file.push_back(uint8_t(i * 17));
    }
    for (uint32_t i = 0; i < uint32_t(w) * h; ++i) file.push_back(uint8_t(i % 16));
    return file;
  };
  struct Case {
    const char* name;
    const char* type;
    Bytes file;
  } cases[] = {{"bmp 1", "BMP", bmp(1, 0)},        {"bmp 4", "BMP", bmp(4, 0)}, {"bmp 8", "BMP", bmp(8, 0)},
               {"bmp 8 runs", "BMP", bmp(8, 1)}, {"tga 24", "TGA", tga(24)},  {"tga 32", "TGA", tga(32)}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DecodedPicture ours;
    ASSERT_EQ(DecodePicture(c.file.data(), c.file.size(), &ours), S_OK);
    SDL_Surface* theirs = IMG_LoadTyped_RW(SDL_RWFromConstMem(c.file.data(), int(c.file.size())), 1, c.type);
    ASSERT_NE(theirs, nullptr) << SDL_GetError();
    EXPECT_EQ(theirs->format->format, SDL_PIXELFORMAT_INDEX8);
    SDL_Surface* argb = SDL_ConvertSurfaceFormat(theirs, SDL_PIXELFORMAT_ARGB8888, 0);
    ASSERT_EQ(ours.width, uint32_t(argb->w));
    ASSERT_EQ(ours.height, uint32_t(argb->h));
    int differences = 0;
    std::set<uint32_t> colours;
    for (int y = 0; y < argb->h; ++y) {
      for (int x = 0; x < argb->w; ++x) {
        uint32_t a, b;
        std::memcpy(&a, static_cast<uint8_t*>(argb->pixels) + y * argb->pitch + x * 4, 4);
        std::memcpy(&b, ours.faces[0].data() + (size_t(y) * w + x) * 4, 4);
        differences += a != b;
        colours.insert(b);
      }
    }
    EXPECT_EQ(differences, 0);
    EXPECT_GE(colours.size(), 2u);  // the texels differ: a lookup that did nothing would show
    SDL_FreeSurface(argb);
    SDL_FreeSurface(theirs);
  }
}

TEST_F(Textures, RequestedSizesAndOwnSizes) {
  const Bytes png = MakePng(6, 3, 2, Bytes(54, 100));
  struct Case {
    UINT width, height, expectW, expectH;
  } cases[] = {{D3DX_DEFAULT, D3DX_DEFAULT, 6, 3}, {0, 0, 6, 3}, {3, 1, 3, 1}, {1, 1, 1, 1}, {12, 6, 12, 6}};
  for (const Case& c : cases) {
    ComPtr<Texture> t;
    D3DXIMAGE_INFO info;
    ASSERT_EQ(D3DXCreateTextureFromFileInMemoryEx(device_.Get(), png.data(), UINT(png.size()), c.width, c.height,
                                                  D3DX_DEFAULT, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, D3DX_DEFAULT,
                                                  D3DX_DEFAULT, 0, &info, nullptr, t.ReleaseAndGetAddressOf()),
              S_OK);
    EXPECT_EQ(t->Width(), c.expectW);
    EXPECT_EQ(t->Height(), c.expectH);
    EXPECT_EQ(info.Width, 6u);  // the source's information, whatever was asked
    EXPECT_EQ(TexelAt(t.Get(), 0, c.expectW - 1, c.expectH - 1), 0xFF646464u);
  }
}

TEST_F(Textures, BudgetSizesAndBadRequestsAreDefinedFailures) {
  ComPtr<Texture> t;
  // 16384 x 16384 x 4 bytes and its chain exceed the default 1 GiB: refused before any allocation.
  EXPECT_EQ(device_->CreateTexture(16384, 16384, 0, 0, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, t.ReleaseAndGetAddressOf()),
            D3DERR_OUTOFVIDEOMEMORY);
  EXPECT_EQ(device_->Memory()->Used(), 0u);
  EXPECT_EQ(device_->CreateTexture(0, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, t.ReleaseAndGetAddressOf()),
            D3DERR_INVALIDCALL);
  EXPECT_EQ(device_->CreateTexture(16385, 1, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, t.ReleaseAndGetAddressOf()),
            D3DERR_INVALIDCALL);
  EXPECT_EQ(device_->CreateTexture(4, 4, 1, 0, D3DFMT_DXT1, D3DPOOL_DEFAULT, t.ReleaseAndGetAddressOf()),
            D3DERR_INVALIDCALL);
  ASSERT_EQ(device_->CreateTexture(1, 1, 0, 0, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, t.ReleaseAndGetAddressOf()), S_OK);
  EXPECT_EQ(t->GetLevelCount(), 1u);
  ASSERT_EQ(device_->CreateTexture(5, 3, 0, 0, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, t.ReleaseAndGetAddressOf()), S_OK);
  EXPECT_EQ(t->GetLevelCount(), 3u);  // 5x3, 2x1, 1x1
  t.Reset();
  EXPECT_EQ(device_->Memory()->Used(), 0u);  // released textures give their bytes back

  // A picture larger than the budget allows fails as out of video memory; its halves fit.
  const Bytes png = MakePng(64, 32, 2, Bytes(64 * 32 * 3, 50));
  device_->SetVideoMemoryBudget(4000);  // below 64x32x4, above 32x16 with its chain (2732)
  auto load = [&](UINT w, UINT h) {
    return D3DXCreateTextureFromFileInMemoryEx(device_.Get(), png.data(), UINT(png.size()), w, h, D3DX_DEFAULT, 0,
                                               D3DFMT_UNKNOWN, D3DPOOL_DEFAULT, D3DX_DEFAULT, D3DX_DEFAULT, 0, nullptr,
                                               nullptr, t.ReleaseAndGetAddressOf());
  };
  EXPECT_EQ(load(D3DX_DEFAULT, D3DX_DEFAULT), D3DERR_OUTOFVIDEOMEMORY);
  EXPECT_EQ(load(32, 16), S_OK);
  // One that does not fit is not decoded (a picture decoded smaller would say so).
  const Bytes wide = MakePng(4096, 2, 0, Bytes(4096 * 2, 77));
  std::vector<std::string> said;
  SetLogSink([&](std::string_view line) { said.emplace_back(line); });
  ComPtr<Texture> refused;
  EXPECT_EQ(D3DXCreateTextureFromFileInMemoryEx(device_.Get(), wide.data(), UINT(wide.size()), 1024, 2,
                                                D3DX_DEFAULT, 0, D3DFMT_UNKNOWN, D3DPOOL_DEFAULT, D3DX_DEFAULT,
                                                D3DX_DEFAULT, 0, nullptr, nullptr, refused.ReleaseAndGetAddressOf()),
            D3DERR_OUTOFVIDEOMEMORY);
  SetLogSink(nullptr);
  EXPECT_EQ(said, std::vector<std::string>{});
  // The budget counts what is held: a second one does not fit beside it.
  ComPtr<Texture> first = t;
  EXPECT_EQ(load(32, 16), D3DERR_OUTOFVIDEOMEMORY);
}

// Each texel of `scaled` is the rounded average of its factor x factor block
// of `full` (narrower at the right and bottom edges), within `tolerance`. The
// decoder averages the texels at each block's centre: for texels that change
// evenly across and down that is the block's average exactly.
void ExpectBlockAverages(const DecodedPicture& full, const DecodedPicture& scaled, uint32_t factor, int tolerance) {
  ASSERT_EQ(scaled.width, (full.width + factor - 1) / factor);
  ASSERT_EQ(scaled.height, (full.height + factor - 1) / factor);
  for (uint32_t y = 0; y < scaled.height; ++y) {
    for (uint32_t x = 0; x < scaled.width; ++x) {
      for (int c = 0; c < 4; ++c) {
        uint32_t sum = 0, count = 0;
        for (uint32_t sy = y * factor; sy < std::min(full.height, (y + 1) * factor); ++sy) {
          for (uint32_t sx = x * factor; sx < std::min(full.width, (x + 1) * factor); ++sx, ++count) {
            sum += full.faces[0][(size_t(sy) * full.width + sx) * 4 + c];
          }
        }
        const int expected = int((sum + count / 2) / count);
        const int got = scaled.faces[0][(size_t(y) * scaled.width + x) * 4 + c];
        EXPECT_LE(std::abs(got - expected), tolerance) << x << "," << y << " channel " << c;
      }
    }
  }
}

TEST_F(Textures, LargePicturesAreDecodedScaledDownWithinTheBudget) {
  // Texels that vary across and down, so a wrong block or channel shows.
  const uint32_t w = 30, h = 17;
  Bytes rgb, bgra;
  for (uint32_t y = 0; y < h; ++y) {
    for (uint32_t x = 0; x < w; ++x) {
      rgb.insert(rgb.end(), {uint8_t(x * 8), uint8_t(y * 15), uint8_t((x + y) * 4)});
    }
  }
  const Bytes png = MakePng(w, h, 2, rgb);
  DecodedPicture full, scaled;
  ASSERT_EQ(DecodePicture(png.data(), png.size(), &full, 0), S_OK);
  ASSERT_EQ(full.width, w);
  ASSERT_EQ(DecodePicture(png.data(), png.size(), &scaled, 8), S_OK);  // 30 / 8: a factor of 4
  EXPECT_EQ(scaled.header.info.Width, w);                               // the source's own information
  ExpectBlockAverages(full, scaled, 4, 0);

  // JPEG: the decoder's own scaling (1/2) then the rest of the factor averaged here.
  for (uint32_t y = 0; y < 48; ++y) {
    for (uint32_t x = 0; x < 64; ++x) bgra.insert(bgra.end(), {uint8_t(x * 4), uint8_t(y * 5), 128, 255});
  }
  const Bytes jpeg = SaveWithSdl("JPG", 64, 48, bgra);
  ASSERT_EQ(DecodePicture(jpeg.data(), jpeg.size(), &full, 0), S_OK);
  ASSERT_EQ(DecodePicture(jpeg.data(), jpeg.size(), &scaled, 11), S_OK);  // 64 / 11: a factor of 6
  ExpectBlockAverages(full, scaled, 6, 8);

  // A picture of 64 million texels in TGA runs, whose packets hold every
  // texel (2.6 MB), is read row by row into the largest side asked for; the
  // same runs cut short are refused before any texel is decoded.
  Bytes tga = {0, 0, 10, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  PutLe16(tga, 8192);
  PutLe16(tga, 8192);
  tga.insert(tga.end(), {32, 0x28});
  for (uint32_t packet = 0; packet < 8192u * 8192u / 128u; ++packet) tga.insert(tga.end(), {0xFF, 1, 2, 3, 255});
  ASSERT_EQ(DecodePicture(tga.data(), tga.size(), &full), S_OK);
  EXPECT_EQ(full.width, 2048u);
  EXPECT_EQ(full.height, 2048u);
  EXPECT_EQ(std::set<uint32_t>({*reinterpret_cast<const uint32_t*>(&full.faces[0][0]),
                                *reinterpret_cast<const uint32_t*>(&full.faces[0][full.faces[0].size() - 4])}),
            std::set<uint32_t>{0xFF030201u});
  tga.resize(tga.size() / 2);
  EXPECT_EQ(DecodePicture(tga.data(), tga.size(), &full), D3DXERR_INVALIDDATA);

  // A picture's texture at its own size is no larger than the screen needs
  // (here the 2048 a small window gets), its proportions kept.
  const Bytes wide = MakePng(4096, 2, 0, Bytes(4096 * 2, 77));
  ComPtr<Texture> t;
  D3DXIMAGE_INFO info;
  ASSERT_EQ(D3DXCreateTextureFromFileInMemoryEx(device_.Get(), wide.data(), UINT(wide.size()), D3DX_DEFAULT,
                                                D3DX_DEFAULT, D3DX_DEFAULT, 0, D3DFMT_UNKNOWN, D3DPOOL_MANAGED,
                                                D3DX_DEFAULT, D3DX_DEFAULT, 0, &info, nullptr,
                                                t.ReleaseAndGetAddressOf()),
            S_OK);
  EXPECT_EQ(t->Width(), 2048u);
  EXPECT_EQ(t->Height(), 1u);
  EXPECT_EQ(info.Width, 4096u);
}

// Each texel of `shown` is the average of `full` under its even share of the
// picture (texels partly under it weighed by how much), within `tolerance`:
// as another program resizes a picture.
void ExpectAreaAverages(const DecodedPicture& full, const DecodedPicture& shown, int tolerance) {
  const double across = double(full.width) / shown.width, down = double(full.height) / shown.height;
  // How much of texel `t` lies in [a, b).
  const auto share = [](uint32_t t, double a, double b) { return std::max(0.0, std::min(b, t + 1.0) - std::max(a, double(t))); };
  for (uint32_t y = 0; y < shown.height; ++y) {
    for (uint32_t x = 0; x < shown.width; ++x) {
      const double x0 = x * across, x1 = x0 + across, y0 = y * down, y1 = y0 + down;
      for (int c = 0; c < 4; ++c) {
        double sum = 0;
        for (auto sy = uint32_t(y0); sy < std::min(full.height, uint32_t(std::ceil(y1))); ++sy) {
          for (auto sx = uint32_t(x0); sx < std::min(full.width, uint32_t(std::ceil(x1))); ++sx) {
            sum += share(sx, x0, x1) * share(sy, y0, y1) * full.faces[0][(size_t(sy) * full.width + sx) * 4 + c];
          }
        }
        const double expected = sum / (across * down);
        const int got = shown.faces[0][(size_t(y) * shown.width + x) * 4 + c];
        EXPECT_LE(std::abs(got - expected), tolerance) << x << "," << y << " channel " << c;
      }
    }
  }
}

// How a test JPEG stores its colours: as RGB, or as amounts of ink (CMYK,
// 255 full ink), plain or inverted as an Adobe marker says.
enum class JpegInks { None, Plain, Inverted };

// A compressor writing a JPEG into memory, with the library's defaults for
// its size and colours; the caller sets the rest on `c` and writes the rows.
class JpegWriter {
 public:
  JpegWriter(uint32_t w, uint32_t h, int components, J_COLOR_SPACE space) {
    c.err = jpeg_std_error(&error_);
    jpeg_create_compress(&c);
    jpeg_mem_dest(&c, &buffer_, &size_);
    c.image_width = w;
    c.image_height = h;
    c.input_components = components;
    c.in_color_space = space;
    jpeg_set_defaults(&c);
  }
  JpegWriter(const JpegWriter&) = delete;
  JpegWriter& operator=(const JpegWriter&) = delete;
  ~JpegWriter() {
    jpeg_destroy_compress(&c);
    std::free(buffer_);
  }
  // The file, once every row is written.
  Bytes Finish() {
    jpeg_finish_compress(&c);
    return Bytes(buffer_, buffer_ + size_);
  }

  jpeg_compress_struct c{};

 private:
  jpeg_error_mgr error_{};
  unsigned char* buffer_ = nullptr;
  unsigned long size_ = 0;
};

// A JPEG of the highest quality, colours not subsampled, of R, G, B texels;
// in several scans (progressive) when asked.
Bytes WriteJpeg(uint32_t w, uint32_t h, const Bytes& rgb, JpegInks inks, bool progressive) {
  JpegWriter writer(w, h, inks == JpegInks::None ? 3 : 4, inks == JpegInks::None ? JCS_RGB : JCS_CMYK);
  jpeg_compress_struct& c = writer.c;
  jpeg_set_quality(&c, 100, TRUE);
  if (inks != JpegInks::None) c.write_Adobe_marker = inks == JpegInks::Inverted;
  for (int i = 0; i < c.num_components; ++i) c.comp_info[i].h_samp_factor = c.comp_info[i].v_samp_factor = 1;
  if (progressive) jpeg_simple_progression(&c);
  jpeg_start_compress(&c, TRUE);
  Bytes row(size_t(w) * size_t(c.input_components));
  for (uint32_t y = 0; y < h; ++y) {
    for (uint32_t x = 0; x < w; ++x) {
      const uint8_t* t = &rgb[(size_t(y) * w + x) * 3];
      uint8_t* p = &row[size_t(x) * size_t(c.input_components)];
      if (inks == JpegInks::None) {
        std::memcpy(p, t, 3);
        continue;
      }
      // Black takes the darkness all three share; each ink the rest of its colour's.
      const int light = std::max({t[0], t[1], t[2]});
      for (int i = 0; i < 3; ++i) p[i] = uint8_t(light == 0 ? 0 : std::lround(255.0 * (light - t[i]) / light));
      p[3] = uint8_t(255 - light);
      if (inks == JpegInks::Inverted) {
        for (int i = 0; i < 4; ++i) p[i] = uint8_t(255 - p[i]);
      }
    }
    JSAMPROW rows[1] = {row.data()};
    jpeg_write_scanlines(&c, rows, 1);
  }
  return writer.Finish();
}

// A photo shown smaller than it is is decoded by the decoder at the nearest
// eighth of its size at or above the shown size (the most of the shrinking
// at a fraction of the work), the rest averaged here. What shows: the shown
// size, each texel the average of its share of the picture, and a pattern
// finer than the shown size holds as its even grey, as the decoder's smaller
// scale leaves it (decoded whole and averaged, a factor of 3 leaves 7 levels
// of its 96).
TEST_F(Textures, JpegIsDecodedAtTheNearestEighthAboveItsShownSize) {
  // Sides that no factor divides, so blocks at the right and bottom are narrower.
  const uint32_t w = 250, h = 166;
  // The lattice in whole blocks of the file (a block the edge cuts is filled
  // out by the encoder, its pattern broken).
  const uint32_t latticeWidth = 240, latticeHeight = 160;
  Bytes gradient, lattice;
  for (uint32_t y = 0; y < h; ++y) {
    for (uint32_t x = 0; x < w; ++x) {
      gradient.insert(gradient.end(), {uint8_t(x), uint8_t(y * 3 / 2), uint8_t(255 - (x + y) / 2)});
      if (x >= latticeWidth || y >= latticeHeight) continue;
      // The finest pattern a block holds, its highest frequency across and down.
      const auto wave = [](uint32_t i) { return std::cos(7 * M_PI * double(2 * (i % 8) + 1) / 16); };
      const auto level = uint8_t(std::lround(128 + 100 * wave(x) * wave(y)));
      lattice.insert(lattice.end(), {level, level, level});
    }
  }
  struct Case {
    uint32_t factor, eighths;
    JpegInks inks;
    bool progressive;
  } cases[] = {
      {2, 4, JpegInks::None, false},     {3, 3, JpegInks::None, false},     {3, 3, JpegInks::None, true},
      {3, 3, JpegInks::Plain, false},    {4, 2, JpegInks::Inverted, true},  {5, 2, JpegInks::None, false},
      {6, 2, JpegInks::Plain, true},     {7, 2, JpegInks::None, true},      {8, 1, JpegInks::None, false},
      {12, 1, JpegInks::Inverted, false}, {16, 1, JpegInks::None, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "factor " << c.factor << ", inks " << int(c.inks)
                                    << (c.progressive ? ", progressive" : ""));
    EXPECT_EQ(JpegDecoderEighths(c.factor), c.eighths);
    // The largest side that gives the factor.
    const uint32_t largest = (w + c.factor - 1) / c.factor;
    const Bytes photo = WriteJpeg(w, h, gradient, c.inks, c.progressive);
    DecodedPicture full, shown;
    ASSERT_EQ(DecodePicture(photo.data(), photo.size(), &full, 0), S_OK);
    ASSERT_EQ(DecodePicture(photo.data(), photo.size(), &shown, largest), S_OK);
    ASSERT_EQ(shown.width, largest);
    ASSERT_EQ(shown.height, (h + c.factor - 1) / c.factor);
    ExpectAreaAverages(full, shown, 4);
    const Bytes fine = WriteJpeg(latticeWidth, latticeHeight, lattice, c.inks, c.progressive);
    ASSERT_EQ(DecodePicture(fine.data(), fine.size(), &shown, (latticeWidth + c.factor - 1) / c.factor), S_OK);
    ASSERT_EQ(shown.width, (latticeWidth + c.factor - 1) / c.factor);
    int farthest = 0;
    for (size_t i = 0; i < shown.faces[0].size(); ++i) {
      farthest = std::max(farthest, std::abs(int(shown.faces[0][i]) - (i % 4 == 3 ? 255 : 128)));
    }
    EXPECT_LE(farthest, 3);
  }
}

// A JPEG of several scans of `rgb`: progressive, or else one scan for each
// component; colours subsampled (4:2:0) when asked, with a restart marker
// every `restartRows` rows of blocks (none for 0).
Bytes WriteScansJpeg(uint32_t w, uint32_t h, const Bytes& rgb, int quality, bool subsampled, int restartRows,
                     bool progressive) {
  JpegWriter writer(w, h, 3, JCS_RGB);
  jpeg_compress_struct& c = writer.c;
  jpeg_set_quality(&c, quality, TRUE);
  for (int i = 0; i < c.num_components; ++i) c.comp_info[i].h_samp_factor = c.comp_info[i].v_samp_factor = 1;
  if (subsampled) c.comp_info[0].h_samp_factor = c.comp_info[0].v_samp_factor = 2;
  c.restart_in_rows = restartRows;
  jpeg_scan_info scans[3] = {};
  if (progressive) {
    jpeg_simple_progression(&c);
  } else {
    for (int i = 0; i < 3; ++i) {
      scans[i].comps_in_scan = 1;
      scans[i].component_index[0] = i;
      scans[i].Se = 63;
    }
    c.scan_info = scans;
    c.num_scans = 3;
  }
  jpeg_start_compress(&c, TRUE);
  for (uint32_t y = 0; y < h; ++y) {
    JSAMPROW rows[1] = {const_cast<uint8_t*>(&rgb[size_t(y) * w * 3])};
    jpeg_write_scanlines(&c, rows, 1);
  }
  return writer.Finish();
}

// A JPEG's B, G, R, A texels at its own size, as the decoder gives them with
// its own store of coefficients.
Bytes DecodeJpegAlone(const Bytes& file) {
  jpeg_decompress_struct d{};
  jpeg_error_mgr error{};
  d.err = jpeg_std_error(&error);
  jpeg_create_decompress(&d);
  jpeg_mem_src(&d, file.data(), static_cast<unsigned long>(file.size()));
  jpeg_read_header(&d, TRUE);
  d.out_color_space = JCS_EXT_BGRA;
  jpeg_start_decompress(&d);
  Bytes texels(size_t(d.output_width) * d.output_height * 4);
  while (d.output_scanline < d.output_height) {
    JSAMPROW rows[1] = {&texels[size_t(d.output_scanline) * d.output_width * 4]};
    jpeg_read_scanlines(&d, rows, 1);
  }
  jpeg_finish_decompress(&d);
  jpeg_destroy_decompress(&d);
  return texels;
}

// A JPEG of several scans keeps its coefficients packed from scan to scan (a
// block's non-zero ones alone; a row that would not shrink as it is) and lets
// the rows go as they are drawn out: what shows is what the decoder gives with
// its own store, texel for texel, whether rows pack or not, with colours
// subsampled or not, with restart markers or without, progressive or in a
// scan for each component.
TEST_F(Textures, JpegOfSeveralScansShowsWhatTheDecoderGivesWithItsOwnStore) {
  // Sides that no block size divides.
  const uint32_t w = 301, h = 203;
  Bytes smooth, noisy;
  uint32_t seed = 12345;
  for (uint32_t y = 0; y < h; ++y) {
    for (uint32_t x = 0; x < w; ++x) {
      smooth.insert(smooth.end(), {uint8_t(x * 255 / w), uint8_t(y * 255 / h), uint8_t((x + y) / 2)});
      for (int i = 0; i < 3; ++i) {
        seed = seed * 1103515245u + 12345u;
        // Noise over the top half, so that some rows of blocks pack and others do not.
        noisy.push_back(y < h / 2 ? uint8_t(seed >> 24) : uint8_t(x + i * 40));
      }
    }
  }
  struct Case {
    const char* name;
    const Bytes& rgb;
    int quality;
    bool subsampled;
    int restartRows;
    bool progressive;
  } cases[] = {
      {"smooth, 4:2:0", smooth, 75, true, 0, true},
      {"noisy at full quality (blocks that do not pack)", noisy, 100, false, 0, true},
      {"noisy, 4:2:0, restart markers", noisy, 90, true, 1, true},
      {"a scan for each component", noisy, 90, true, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Bytes file = WriteScansJpeg(w, h, c.rgb, c.quality, c.subsampled, c.restartRows, c.progressive);
    const Bytes expected = DecodeJpegAlone(file);
    DecodedPicture shown;
    ASSERT_EQ(DecodePicture(file.data(), file.size(), &shown, 0), S_OK);
    ASSERT_EQ(shown.width, w);
    ASSERT_EQ(shown.height, h);
    ASSERT_EQ(shown.faces[0].size(), expected.size());
    size_t differing = 0;
    for (size_t i = 0; i < expected.size(); ++i) differing += shown.faces[0][i] != expected[i];
    EXPECT_EQ(differing, 0u);
  }
}

// A BMP of `bits` (1, 4, 8, 24 or 32) whose texels vary across and down,
// stored from its top row when `topDown`; 32-bit texels have alpha `alpha`
// (varying when negative).
Bytes RowBmp(uint32_t w, uint32_t h, uint16_t bits, bool topDown, int alpha = -1) {
  const uint32_t entries = bits <= 8 ? 1u << bits : 0, stride = (w * bits + 31) / 32 * 4;
  Bytes texels(size_t(stride) * h, 0);
  for (uint32_t y = 0; y < h; ++y) {
    uint8_t* row = texels.data() + size_t(topDown ? y : h - 1 - y) * stride;
    for (uint32_t x = 0; x < w; ++x) {
      if (bits <= 8) {
        const uint32_t index = (x * 3 + y * 5) % entries, bit = x * bits;
        row[bit / 8] |= uint8_t(index << (8 - bits - bit % 8));
      } else {
        uint8_t* p = row + size_t(x) * (bits / 8);
        p[0] = uint8_t(x * 9), p[1] = uint8_t(y * 7), p[2] = uint8_t(x * 3 + y * 2);
        if (bits == 32) p[3] = uint8_t(alpha < 0 ? x * 11 + y : alpha);
      }
    }
  }
  Bytes file = {'B', 'M'};
  const uint32_t offset = 14 + 40 + entries * 4;
  PutLe32(file, offset + uint32_t(texels.size()));
  PutLe32(file, 0);
  PutLe32(file, offset);
  PutLe32(file, 40);
  PutLe32(file, w);
  PutLe32(file, topDown ? uint32_t(-int32_t(h)) : h);
  PutLe16(file, 1);
  PutLe16(file, bits);
  for (uint32_t v : {0u, uint32_t(texels.size()), 2835u, 2835u, entries, 0u}) PutLe32(file, v);
  for (uint32_t i = 0; i < entries; ++i) file.insert(file.end(), {uint8_t(i * 37), uint8_t(255 - i * 11), uint8_t(i * 5), 0});
  file.insert(file.end(), texels.begin(), texels.end());
  return file;
}

// A TGA of `type` (1 mapped, 2 colour, 3 grey; + 8 in runs) and `bits`,
// texels varying across and down with runs of equal texels in every row;
// `descriptor` gives its origin; a mapped one has a map of `mapBits`.
Bytes RowTga(uint16_t w, uint16_t h, uint8_t type, uint8_t bits, uint8_t descriptor, uint8_t mapBits = 24) {
  const bool mapped = (type & 7) == 1, runs = type >= 9;
  const uint32_t bytes = bits / 8;
  Bytes tga = {0, uint8_t(mapped ? 1 : 0), type, 0, 0, uint8_t(mapped ? 32 : 0), 0, uint8_t(mapped ? mapBits : 0),
               0, 0, 0, 0};
  PutLe16(tga, w);
  PutLe16(tga, h);
  tga.insert(tga.end(), {bits, descriptor});
  if (mapped) {
    for (uint32_t i = 0; i < 32; ++i) {
      tga.insert(tga.end(), {uint8_t(i * 7), uint8_t(200 - i * 5), uint8_t(i * 8)});
      if (mapBits == 32) tga.push_back(uint8_t(i * 8 + 3));
    }
  }
  // Texel x of stored row r (texels come in pairs, so runs have something to repeat).
  const auto texel = [&](uint32_t x, uint32_t r) {
    const uint32_t v = x / 2 * 13 + r * 29;
    Bytes t = {uint8_t(v), uint8_t(v >> 3), uint8_t(v * 7), uint8_t(v * 5 + 1)};
    if (mapped) t = {uint8_t(v % 32)};
    t.resize(bytes);
    return t;
  };
  for (uint32_t r = 0; r < h; ++r) {
    for (uint32_t x = 0; x < w;) {
      if (!runs) {
        const Bytes t = texel(x++, r);
        tga.insert(tga.end(), t.begin(), t.end());
        continue;
      }
      // A run of a pair where the pair is whole, one raw texel otherwise.
      const Bytes t = texel(x, r);
      const uint32_t n = x % 2 == 0 && x + 1 < w ? 2 : 1;
      tga.push_back(n == 2 ? 0x81 : 0x00);
      tga.insert(tga.end(), t.begin(), t.end());
      x += n;
    }
  }
  return tga;
}

// A BMP of `bits` (8 or 4) stored in runs from its bottom row: runs of equal
// indices in even rows, indices as they are in odd ones, a jump up a row in
// row 3 and a jump right in row 6 (the texels passed over are index 0), and
// the picture's end before its top row.
Bytes RunsBmp(uint32_t w, uint32_t h, uint16_t bits) {
  const uint32_t entries = 1u << bits;
  const auto index = [&](uint32_t x, uint32_t r) { return uint8_t((x / 3 + r * 5) % entries); };
  const auto pack = [&](uint8_t i) { return uint8_t(bits == 4 ? i << 4 | i : i); };
  Bytes runs;
  uint32_t x = 0;
  bool up = false, right = false;
  for (uint32_t r = 0; r + 1 < h; ++r) {
    while (x < w) {
      if (r == 3 && x >= 5 && !up) {  // up a row, same column
        runs.insert(runs.end(), {0, 2, 0, 1});
        up = true;
        break;
      }
      if (r == 6 && x >= 4 && !right) {  // right 4 texels
        runs.insert(runs.end(), {0, 2, 4, 0});
        right = true;
        x += 4;
        continue;
      }
      if (r % 2 == 1 && w - x >= 3) {
        const uint32_t n = std::min<uint32_t>(w - x, 9);
        runs.insert(runs.end(), {0, uint8_t(n)});
        Bytes raw;
        for (uint32_t i = 0; i < n; ++i) {
          if (bits == 8) raw.push_back(index(x + i, r));
          else if (i % 2 == 0) raw.push_back(uint8_t(index(x + i, r) << 4));
          else raw.back() |= index(x + i, r);
        }
        if (raw.size() % 2) raw.push_back(0);
        runs.insert(runs.end(), raw.begin(), raw.end());
        x += n;
        continue;
      }
      uint32_t n = 1;
      while (x + n < w && index(x + n, r) == index(x, r)) ++n;
      runs.insert(runs.end(), {uint8_t(n), pack(index(x, r))});
      x += n;
    }
    if (x >= w) {
      runs.insert(runs.end(), {0, 0});
      x = 0;
    }
  }
  runs.insert(runs.end(), {0, 1});
  Bytes file = {'B', 'M'};
  const uint32_t offset = 14 + 40 + entries * 4;
  PutLe32(file, offset + uint32_t(runs.size()));
  PutLe32(file, 0);
  PutLe32(file, offset);
  PutLe32(file, 40);
  PutLe32(file, w);
  PutLe32(file, h);
  PutLe16(file, 1);
  PutLe16(file, bits);
  for (uint32_t v : {bits == 8 ? 1u : 2u, uint32_t(runs.size()), 2835u, 2835u, entries, 0u}) PutLe32(file, v);
  for (uint32_t i = 0; i < entries; ++i) file.insert(file.end(), {uint8_t(i * 37), uint8_t(255 - i * 11), uint8_t(i * 5), 0});
  file.insert(file.end(), runs.begin(), runs.end());
  return file;
}

// A BMP or TGA decoded whole by SDL2_image, into B, G, R, A texels (a palette
// picture's colour key transparent).
DecodedPicture SdlDecoded(const Bytes& file, const char* type) {
  DecodedPicture out;
  SDL_Surface* surface = IMG_LoadTyped_RW(SDL_RWFromConstMem(file.data(), int(file.size())), 1, type);
  if (!surface) return out;
  Uint32 key = 0;
  const bool keyed = SDL_GetColorKey(surface, &key) == 0;
  SDL_Surface* argb = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_ARGB8888, 0);
  out.width = uint32_t(argb->w), out.height = uint32_t(argb->h);
  out.faces.assign(1, Bytes(size_t(argb->w) * argb->h * 4));
  for (int y = 0; y < argb->h; ++y) {
    std::memcpy(out.faces[0].data() + size_t(y) * argb->w * 4, static_cast<uint8_t*>(argb->pixels) + y * argb->pitch,
                size_t(argb->w) * 4);
    if (keyed && surface->format->BytesPerPixel == 1) {
      for (int x = 0; x < argb->w; ++x) {
        if (static_cast<uint8_t*>(surface->pixels)[y * surface->pitch + x] == key) out.faces[0][(size_t(y) * argb->w + x) * 4 + 3] = 0;
      }
    }
  }
  SDL_FreeSurface(argb);
  SDL_FreeSurface(surface);
  return out;
}

// `full` shrunk by `factor` as the decoders shrink it: each texel the rounded
// average of the four at the centre of its block (narrower at the right and
// bottom edges).
Bytes CentreAverages(const DecodedPicture& full, uint32_t factor) {
  const uint32_t w = (full.width + factor - 1) / factor, h = (full.height + factor - 1) / factor;
  Bytes out(size_t(w) * h * 4);
  const auto centre = [factor](uint32_t block, uint32_t side, uint32_t* a, uint32_t* b) {
    const uint32_t start = block * factor, size = std::min(factor, side - start);
    *a = start + (size - 1) / 2, *b = start + size / 2;
  };
  for (uint32_t y = 0; y < h; ++y) {
    uint32_t y0, y1;
    centre(y, full.height, &y0, &y1);
    for (uint32_t x = 0; x < w; ++x) {
      uint32_t x0, x1;
      centre(x, full.width, &x0, &x1);
      for (int c = 0; c < 4; ++c) {
        const auto at = [&](uint32_t xx, uint32_t yy) { return uint32_t(full.faces[0][(size_t(yy) * full.width + xx) * 4 + c]); };
        out[(size_t(y) * w + x) * 4 + c] = uint8_t((at(x0, y0) + at(x1, y0) + at(x0, y1) + at(x1, y1) + 2) / 4);
      }
    }
  }
  return out;
}

// The picture upside down.
DecodedPicture TurnedOver(DecodedPicture p) {
  for (uint32_t y = 0; y < p.height / 2; ++y) {
    std::swap_ranges(p.faces[0].begin() + long(size_t(y) * p.width * 4),
                     p.faces[0].begin() + long(size_t(y + 1) * p.width * 4),
                     p.faces[0].begin() + long(size_t(p.height - 1 - y) * p.width * 4));
  }
  return p;
}

// BMP and TGA pictures are read row by row by our own reader, as their bytes
// are read: at full size it gives each layout exactly the texels of the
// whole decoding (SDL2_image's), and shrunk each texel is its block's average;
// from a file as from memory.
TEST_F(Textures, RowReaderGivesTheTexelsOfTheWholeDecoding) {
  struct Case {
    const char* name;
    Bytes file;
  } cases[] = {
      {"bmp 1", RowBmp(37, 11, 1, false)},         {"bmp 4", RowBmp(37, 11, 4, false)},
      {"bmp 8", RowBmp(37, 11, 8, false)},         {"bmp 8 top down", RowBmp(37, 11, 8, true)},
      {"bmp 24", RowBmp(37, 11, 24, false)},       {"bmp 32 alpha", RowBmp(37, 11, 32, false)},
      {"bmp 32 no alpha", RowBmp(37, 11, 32, true, 0)},
      {"tga mapped", RowTga(37, 11, 1, 8, 0x00)},  {"tga mapped 32", RowTga(37, 11, 1, 8, 0x20, 32)},
      {"tga grey", RowTga(37, 11, 3, 8, 0x20)},    {"tga 24", RowTga(37, 11, 2, 24, 0x00)},
      {"tga 32", RowTga(37, 11, 2, 32, 0x28)},
      {"tga runs mapped", RowTga(37, 11, 9, 8, 0x20)}, {"tga runs grey", RowTga(37, 11, 11, 8, 0x00)},
      {"tga runs 24", RowTga(37, 11, 10, 24, 0x00)},   {"tga runs 32", RowTga(37, 11, 10, 32, 0x28)},
      {"bmp runs 8", RunsBmp(37, 11, 8)},              {"bmp runs 4", RunsBmp(37, 11, 4)},
  };
  const std::string path = ::testing::TempDir() + "/row-reader-picture";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PictureHeader header;
    ASSERT_EQ(ReadPictureHeader(c.file.data(), c.file.size(), &header), S_OK);
    ASSERT_EQ(CheckRowReading(c.file.data(), c.file.size(), header), RowReading::Readable);
    const DecodedPicture whole = SdlDecoded(c.file, header.info.ImageFileFormat == D3DXIFF_BMP ? "BMP" : "TGA");
    ASSERT_EQ(whole.faces.size(), 1u) << SDL_GetError();
    DecodedPicture rows, shrunk, fromFile;
    ASSERT_EQ(DecodeRowsScaled(c.file.data(), c.file.size(), header, 1, &rows), S_OK);
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(c.file.data()), long(c.file.size()));
    PictureSource file(nullptr, 0);
    ASSERT_EQ(PictureSource::Open(path, &file), S_OK);
    ASSERT_EQ(DecodePicture(file, &fromFile, 0), S_OK);
    EXPECT_EQ(fromFile.faces[0], whole.faces[0]);
    ASSERT_EQ(rows.width, whole.width);
    ASSERT_EQ(rows.height, whole.height);
    EXPECT_EQ(rows.faces[0], whole.faces[0]);
    std::set<uint32_t> texels;  // they differ, so a texel out of place shows
    for (size_t i = 0; i < whole.faces[0].size(); i += 4) texels.insert(*reinterpret_cast<const uint32_t*>(&whole.faces[0][i]));
    EXPECT_GE(texels.size(), 2u);
    ASSERT_EQ(DecodeRowsScaled(c.file.data(), c.file.size(), header, 3, &shrunk), S_OK);
    ASSERT_EQ(shrunk.width, 13u);
    ASSERT_EQ(shrunk.height, 4u);
    // Rows stored from the bottom in runs come in that order, and are shrunk
    // in blocks counted from the bottom.
    const bool bmpRuns = header.info.ImageFileFormat == D3DXIFF_BMP && c.file[30] != 0;
    if (bmpRuns || (header.info.ImageFileFormat == D3DXIFF_TGA && c.file[2] >= 9 && !(c.file[17] & 0x20))) {
      EXPECT_EQ(TurnedOver(shrunk).faces[0], CentreAverages(TurnedOver(whole), 3));
    } else {
      EXPECT_EQ(shrunk.faces[0], CentreAverages(whole, 3));
    }
  }
}

// Lines the layer says, gathered for a test.
class SaidLines {
 public:
  SaidLines() {
    SetLogSink([this](std::string_view line) { lines.emplace_back(line); });
  }
  ~SaidLines() { SetLogSink(nullptr); }
  std::vector<std::string> lines;
};

// A picture decoded whole would cost more than the budget: one whose bytes
// hold it is read row by row into a smaller picture, and one whose bytes
// cannot is refused at once; both said with its name and declared size.
TEST_F(Textures, HonestLargeBmpAndTgaAreDecodedSmaller) {
  // 4096 x 4096 at 8 bits: a 16 MB file whose texels and their whole decoding take 80 MB.
  Bytes bmp = RowBmp(4096, 4096, 8, false);
  ASSERT_EQ(bmp.size(), 14u + 40 + 1024 + 4096u * 4096);
  SaidLines said;
  DecodedPicture picture;
  ASSERT_EQ(DecodePicture(bmp.data(), bmp.size(), &picture, kLargestDecodedSide, "/pictures/honest.bmp"), S_OK);
  EXPECT_EQ(picture.width, 2048u);
  EXPECT_EQ(picture.height, 2048u);
  // Asked for its own size, it is: the texels alone fit the budget.
  ASSERT_EQ(DecodePicture(bmp.data(), bmp.size(), &picture, 0, "/pictures/honest.bmp"), S_OK);
  EXPECT_EQ(picture.width, 4096u);
  EXPECT_EQ(picture.height, 4096u);
  // Wider texels than the budget holds at full size: decoded at half.
  const Bytes wide = RowBmp(8192, 4096, 8, true);
  ASSERT_EQ(DecodePicture(wide.data(), wide.size(), &picture, 0, "/pictures/wide.bmp"), S_OK);
  EXPECT_EQ(picture.width, 4096u);
  EXPECT_EQ(picture.height, 2048u);
  bmp.resize(bmp.size() - 4096);  // its last row missing
  EXPECT_EQ(DecodePicture(bmp.data(), bmp.size(), &picture, kLargestDecodedSide, "/pictures/short.bmp"),
            D3DXERR_INVALIDDATA);
  // TGA runs long enough to hold the picture in bytes, whose packets end
  // before its last texel: damaged, and said so.
  Bytes runs = {0, 0, 10, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  PutLe16(runs, 4096);
  PutLe16(runs, 4096);
  runs.insert(runs.end(), {32, 0x28});
  for (int packet = 0; packet < 1300; ++packet) {
    runs.push_back(0x7F);  // 128 texels as they are
    runs.insert(runs.end(), 128 * 4, uint8_t(packet));
  }
  EXPECT_EQ(DecodePicture(runs.data(), runs.size(), &picture, kLargestDecodedSide, "/pictures/runs.tga"),
            D3DXERR_INVALIDDATA);
  ASSERT_EQ(said.lines.size(), 4u);
  EXPECT_EQ(said.lines[3], "pictures: \"/pictures/runs.tga\" (TGA, 4096 x 4096) is damaged: its runs end before its last texel");
  EXPECT_EQ(said.lines[0], "pictures: \"/pictures/honest.bmp\" (BMP, 4096 x 4096) is decoded at 2048 x 2048 for its size");
  EXPECT_EQ(said.lines[1], "pictures: \"/pictures/wide.bmp\" (BMP, 8192 x 4096) is decoded at 4096 x 2048 for its size");
  EXPECT_EQ(said.lines[2], "pictures: \"/pictures/short.bmp\" (BMP, 4096 x 4096) is refused for its size: its " +
                               std::to_string(bmp.size()) + " bytes cannot hold the texels it declares");
}

// A picture declaring a size over the caps is refused and said, with its
// name, format and declared size, whichever way it comes: decoded, or made
// into a texture (once).
TEST_F(Textures, PicturesOverTheCapsAreNamed) {
  Bytes png = MakePng(2, 2, 6, kRgba);
  png[16] = 0, png[17] = 0, png[18] = 0x75, png[19] = 0x30;  // width 30000
  png[20] = 0, png[21] = 0, png[22] = 0x75, png[23] = 0x30;  // height 30000
  Bytes jpeg = SaveWithSdl("JPG", 8, 8, Bytes(256, 200));
  for (size_t pos = 2; jpeg[pos + 1] != 0xDA; pos += 2 + size_t(jpeg[pos + 2] << 8 | jpeg[pos + 3])) {
    if (jpeg[pos + 1] == 0xC0) jpeg[pos + 5] = 0x75, jpeg[pos + 6] = 0x30, jpeg[pos + 7] = 0x75, jpeg[pos + 8] = 0x30;
  }
  Bytes bmp = RowBmp(4, 4, 24, false);
  bmp[18] = 0x30, bmp[19] = 0x75, bmp[22] = 0x30, bmp[23] = 0x75;
  Bytes gif = MakeGif(4, 4, Bytes(16, 1), false);
  gif[6] = gif[8] = 0x30, gif[7] = gif[9] = 0x75;  // the screen
  for (size_t at = 0; at < gif.size(); ++at) {
    if (gif[at] == 0x2C) {  // the image
      gif[at + 5] = gif[at + 7] = 0x30, gif[at + 6] = gif[at + 8] = 0x75;
      break;
    }
  }
  Bytes tga = MakeTga(4, 4, Bytes(64, 9));
  tga[12] = tga[14] = 0x30, tga[13] = tga[15] = 0x75;
  const Bytes dds = MakeDds({.width = 30000, .height = 30000}, Bytes(64, 1));
  // 16384 a side, but 268 million texels in all.
  Bytes tall = MakeTga(4, 4, Bytes(64, 9));
  tall[12] = tall[14] = 0x00, tall[13] = tall[15] = 0x40;
  const struct Case {
    const char* name;
    Bytes file;
    const char* declared;
  } cases[] = {{"over.png", png, "(PNG, 30000 x 30000)"}, {"over.jpg", jpeg, "(JPEG, 30000 x 30000)"},
               {"over.bmp", bmp, "(BMP, 30000 x 30000)"}, {"over.gif", gif, "(GIF, 30000 x 30000)"},
               {"over.tga", tga, "(TGA, 30000 x 30000)"}, {"over.dds", dds, "(DDS, 30000 x 30000)"},
               {"square.tga", tall, "(TGA, 16384 x 16384)"}};
  const std::string why = " is refused for its size: no picture may be over 16384 texels a side or 67108864 texels in all";
  const std::filesystem::path folder = std::filesystem::path(::testing::TempDir()) / "over-caps";
  std::filesystem::create_directories(folder);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = (folder / c.name).string();
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(c.file.data()), long(c.file.size()));
    const std::string line = "pictures: \"" + path + "\" " + c.declared + why;
    SaidLines said;
    DecodedPicture picture;
    EXPECT_EQ(DecodePicture(c.file.data(), c.file.size(), &picture, kLargestDecodedSide, path), D3DXERR_INVALIDDATA);
    ComPtr<Texture> t;
    EXPECT_EQ(D3DXCreateTextureFromFileExW(device_.Get(), platform::Utf8ToUtf16(path), D3DX_DEFAULT, D3DX_DEFAULT,
                                           D3DX_DEFAULT, 0, D3DFMT_UNKNOWN, D3DPOOL_MANAGED, D3DX_DEFAULT,
                                           D3DX_DEFAULT, 0, nullptr, nullptr, t.ReleaseAndGetAddressOf()),
              D3DXERR_INVALIDDATA);
    EXPECT_EQ(said.lines, std::vector<std::string>({line, line}));
  }
  std::filesystem::remove_all(folder);
}

TEST_F(Textures, DamagedPicturesAreInvalidData) {
  Bytes png = MakePng(2, 2, 6, kRgba);
  Bytes truncated(png.begin(), png.begin() + 40);
  Bytes huge = MakePng(2, 2, 6, kRgba);
  huge[16] = 0x00, huge[17] = 0x01, huge[18] = 0x00, huge[19] = 0x00;  // width 65536 in the header
  Bytes badData = png;
  badData[png.size() - 20] ^= 0xFF;  // inside IDAT: decoding fails
  Bytes dds = MakeDds({}, Bytes(64, 1));
  Bytes shortDds(dds.begin(), dds.end() - 1);
  Bytes cubeMissingFace = MakeDds({.cube = true, .faceMask = 0x7C00}, Bytes(64 * 6, 1));
  Bytes dxt5Short = MakeDds({.width = 8, .height = 8, .fourCc = D3DFMT_DXT5}, Bytes(63, 0));
  const struct Case {
    const char* name;
    Bytes file;
  } cases[] = {{"empty", {}},
               {"noise", Bytes(100, 0xA5)},
               {"truncated png", truncated},
               {"png over the size cap", huge},
               {"png with damaged pixels", badData},
               {"short dds", shortDds},
               {"cube without all faces", cubeMissingFace},
               {"short dxt5", dxt5Short},
               {"tga of width 0", MakeTga(0, 2, {})}};
  for (const Case& c : cases) {
    ComPtr<Texture> t;
    const HRESULT hr = D3DXCreateTextureFromFileInMemory(device_.Get(), c.file.empty() ? nullptr : c.file.data(),
                                                         UINT(c.file.size()), t.ReleaseAndGetAddressOf());
    EXPECT_TRUE(hr == D3DXERR_INVALIDDATA || hr == D3DERR_INVALIDCALL) << c.name << " " << std::hex << hr;
    EXPECT_FALSE(t) << c.name;
  }
  D3DXIMAGE_INFO info;
  EXPECT_EQ(D3DXGetImageInfoFromFileW(u"/nonexistent/picture.png", &info), D3DXERR_INVALIDDATA);
}

// `jpeg` with its frame header moved behind a TEM marker, sized width x height,
// and a second one of decoyWidth x decoyHeight inside a comment exactly where a
// reader that gives TEM a length would look next.
Bytes HideFrameBehindTem(const Bytes& jpeg, uint16_t width, uint16_t height, uint16_t decoyWidth,
                         uint16_t decoyHeight) {
  size_t pos = 2, sof = 0;
  while (jpeg[pos + 1] != 0xDA) {
    if (jpeg[pos + 1] == 0xC0) sof = pos;
    pos += 2 + size_t(jpeg[pos + 2] << 8 | jpeg[pos + 3]);
  }
  auto frame = [&](uint16_t w, uint16_t h) {
    Bytes f(jpeg.begin() + long(sof), jpeg.begin() + long(sof) + 19);
    f[5] = uint8_t(h >> 8), f[6] = uint8_t(h), f[7] = uint8_t(w >> 8), f[8] = uint8_t(w);
    return f;
  };
  Bytes out = {0xFF, 0xD8, 0xFF, 0x01};
  const Bytes real = frame(width, height);
  out.insert(out.end(), real.begin(), real.end());
  const size_t decoyAt = 2 + 2 + size_t(real[0] << 8 | real[1]);  // TEM's "length" is the next marker
  const size_t comment = out.size();
  const size_t length = decoyAt + 19 - (comment + 2);
  out.insert(out.end(), {0xFF, 0xFE, uint8_t(length >> 8), uint8_t(length)});
  out.resize(decoyAt, 0);
  const Bytes decoy = frame(decoyWidth, decoyHeight);
  out.insert(out.end(), decoy.begin(), decoy.end());
  out.insert(out.end(), jpeg.begin() + 2, jpeg.begin() + long(sof));
  out.insert(out.end(), jpeg.begin() + long(sof) + 19, jpeg.end());
  return out;
}

TEST_F(Textures, JpegMarkersAreReadAsTheDecoderReadsThem) {
  const Bytes jpeg = SaveWithSdl("JPG", 8, 8, Bytes(256, 200));
  ASSERT_EQ(jpeg[2], 0xFF);
  Bytes restart = {0xFF, 0xD8, 0xFF, 0xD3};  // RST3 has no length
  restart.insert(restart.end(), jpeg.begin() + 2, jpeg.end());
  // The frame header twice: the decoder refuses the second.
  Bytes twoFrames = jpeg;
  for (size_t pos = 2; twoFrames[pos + 1] != 0xDA; pos += 2 + size_t(twoFrames[pos + 2] << 8 | twoFrames[pos + 3])) {
    if (twoFrames[pos + 1] != 0xC0) continue;
    const Bytes copy(twoFrames.begin() + long(pos), twoFrames.begin() + long(pos) + 19);
    twoFrames.insert(twoFrames.begin() + long(pos) + 19, copy.begin(), copy.end());
    break;
  }
  const struct Case {
    const char* name;
    Bytes file;
    UINT width, height;  // 0: refused
  } cases[] = {
      {"frame header behind TEM", HideFrameBehindTem(jpeg, 8, 8, 1, 1), 8, 8},
      {"huge frame behind TEM", HideFrameBehindTem(jpeg, 12000, 12000, 16, 16), 0, 0},
      {"restart marker before the frame", restart, 8, 8},
      {"second frame header", twoFrames, 0, 0},
      {"scan before any frame", {0xFF, 0xD8, 0xFF, 0xDA, 0x00, 0x02, 0xFF, 0xD9}, 0, 0},
  };
  for (const Case& c : cases) {
    D3DXIMAGE_INFO info{};
    const HRESULT hr = D3DXGetImageInfoFromFileInMemory(c.file.data(), UINT(c.file.size()), &info);
    ComPtr<Texture> t;
    const HRESULT decoded = D3DXCreateTextureFromFileInMemoryEx(
        device_.Get(), c.file.data(), UINT(c.file.size()), D3DX_DEFAULT_NONPOW2, D3DX_DEFAULT_NONPOW2, 1, 0,
        D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, D3DX_DEFAULT, D3DX_DEFAULT, 0, nullptr, nullptr, t.ReleaseAndGetAddressOf());
    if (c.width == 0) {
      EXPECT_EQ(hr, D3DXERR_INVALIDDATA) << c.name;
      EXPECT_EQ(decoded, D3DXERR_INVALIDDATA) << c.name;
      continue;
    }
    ASSERT_EQ(hr, S_OK) << c.name;
    EXPECT_EQ(info.Width, c.width) << c.name;
    EXPECT_EQ(info.Height, c.height) << c.name;
    ASSERT_EQ(decoded, S_OK) << c.name;
    EXPECT_EQ(t->Width(), c.width) << c.name;
  }
}

TEST_F(Textures, CubeMapsComeFromCubeDdsFilesOnly) {
  Bytes faces;
  for (uint8_t f = 0; f < 6; ++f) {
    for (int i = 0; i < 16; ++i) faces.insert(faces.end(), {uint8_t(f * 10), 0, 0, 255});
  }
  const Bytes dds = MakeDds({.cube = true}, faces);
  D3DXIMAGE_INFO info;
  ASSERT_EQ(D3DXGetImageInfoFromFileInMemory(dds.data(), UINT(dds.size()), &info), S_OK);
  EXPECT_EQ(info.ResourceType, D3DRTYPE_CUBETEXTURE);
  ComPtr<CubeTexture> cube;
  ASSERT_EQ(D3DXCreateCubeTextureFromFileInMemory(device_.Get(), dds.data(), UINT(dds.size()), cube.ReleaseAndGetAddressOf()),
            S_OK);
  for (UINT f = 0; f < 6; ++f) EXPECT_EQ(TexelAt(cube.Get(), f, 3, 3), 0xFF000000u | (f * 10)) << "face " << f;
  const Bytes flat = MakeDds({}, Bytes(64, 1));
  EXPECT_EQ(D3DXCreateCubeTextureFromFileInMemory(device_.Get(), flat.data(), UINT(flat.size()), cube.ReleaseAndGetAddressOf()),
            D3DXERR_INVALIDDATA);
}

TEST_F(Textures, DxtBlocksDecode) {
  // Colour 0 pure red (0xF800), colour 1 pure blue (0x001F); every row uses indices 0, 1, 2, 3.
  const Bytes colours = {0x00, 0xF8, 0x1F, 0x00, 0xE4, 0xE4, 0xE4, 0xE4};
  // DXT3: 4 bits of alpha per texel, row 0 = 0, 5, 10, 15 (x 17).
  Bytes dxt3 = {0x50, 0xF0 | 0x0A, 0, 0, 0, 0, 0, 0};
  dxt3.insert(dxt3.end(), colours.begin(), colours.end());
  // DXT5: alpha 0 = 255, alpha 1 = 0 (eight-step ramp); texel 0 code 0, texel 1 code 1, texel 2 code 2.
  Bytes dxt5 = {255, 0, 0x08 | (2 << 6), 0, 0, 0, 0, 0};
  dxt5.insert(dxt5.end(), colours.begin(), colours.end());
  struct Case {
    const char* name;
    uint32_t fourCc;
    Bytes block;
    uint32_t texel0, texel1, texel2;
  } cases[] = {
      {"dxt1", D3DFMT_DXT1, colours, 0xFFFF0000u, 0xFF0000FFu, 0xFFAA0055u},  // texel 2: two thirds red
      {"dxt3", D3DFMT_DXT3, dxt3, 0x00FF0000u, 0x550000FFu, 0xAAAA0055u},
      {"dxt5", D3DFMT_DXT5, dxt5, 0xFFFF0000u, 0x000000FFu, 0xDAAA0055u},  // (6 x 255 + 0) / 7 = 218
  };
  for (const Case& c : cases) {
    const Bytes dds = MakeDds({.fourCc = c.fourCc}, c.block);
    ComPtr<Texture> t;
    ASSERT_EQ(D3DXCreateTextureFromFileInMemory(device_.Get(), dds.data(), UINT(dds.size()), t.ReleaseAndGetAddressOf()),
              S_OK)
        << c.name;
    EXPECT_EQ(TexelAt(t.Get(), 0, 0, 0), c.texel0) << c.name;
    EXPECT_EQ(TexelAt(t.Get(), 0, 1, 0), c.texel1) << c.name;
    EXPECT_EQ(TexelAt(t.Get(), 0, 2, 0), c.texel2) << c.name;
  }
}

TEST_F(Textures, FilesLoadLikeTheirBytes) {
  const auto dir = std::filesystem::temp_directory_path() / ("gfx-textures-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  auto write = [&](const char* name, const Bytes& bytes) {
    const auto path = dir / name;
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return platform::Utf8ToUtf16(path.string());
  };
  const std::u16string png = write("picture.png", MakePng(2, 2, 6, kRgba));
  Bytes faces(6 * 64, 9);
  const std::u16string cube = write("cube.dds", MakeDds({.cube = true}, faces));
  D3DXIMAGE_INFO info;
  ASSERT_EQ(D3DXGetImageInfoFromFileW(png, &info), S_OK);
  EXPECT_EQ(info.ImageFileFormat, D3DXIFF_PNG);
  ComPtr<Texture> t;
  ASSERT_EQ(D3DXCreateTextureFromFileExW(device_.Get(), png, 4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, D3DX_DEFAULT,
                                         D3DX_DEFAULT, 0, &info, nullptr, t.ReleaseAndGetAddressOf()),
            S_OK);
  EXPECT_EQ(t->Width(), 4u);
  EXPECT_EQ(TexelAt(t.Get(), 0, 0, 0), 0xFFFF0000u);
  ComPtr<CubeTexture> c;
  ASSERT_EQ(D3DXCreateCubeTextureFromFileW(device_.Get(), cube, c.ReleaseAndGetAddressOf()), S_OK);
  EXPECT_EQ(c->Width(), 4u);
  EXPECT_EQ(D3DXCreateCubeTextureFromFileW(device_.Get(), png, c.ReleaseAndGetAddressOf()), D3DXERR_INVALIDDATA);

  // Only regular files within the size cap are read, and none is waited for:
  // a pipe named like a picture, a folder, a file larger than the cap (sparse).
  const auto fifo = dir / "pipe.jpg";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  std::filesystem::create_directory(dir / "folder.png");
  const auto big = dir / "big.png";
  std::ofstream(big).close();
  std::filesystem::resize_file(big, (uintmax_t(512) << 20) + 1);
  for (const auto& path : {fifo, dir / "folder.png", big}) {
    EXPECT_EQ(D3DXGetImageInfoFromFileW(platform::Utf8ToUtf16(path.string()), &info), D3DXERR_INVALIDDATA) << path;
  }
  std::filesystem::remove_all(dir);
}

TEST_F(Textures, LocksFollowDirect3DRules) {
  ComPtr<Texture> t;
  ASSERT_EQ(device_->CreateTexture(4, 4, 0, 0, D3DFMT_X8R8G8B8, D3DPOOL_MANAGED, t.ReleaseAndGetAddressOf()), S_OK);
  D3DLOCKED_RECT locked;
  const uint64_t before = t->Revision();
  ASSERT_EQ(t->LockRect(0, &locked, nullptr, D3DLOCK_READONLY), S_OK);
  EXPECT_EQ(t->LockRect(0, &locked, nullptr, 0), D3DERR_INVALIDCALL);  // already locked
  ASSERT_EQ(t->UnlockRect(0), S_OK);
  EXPECT_EQ(t->UnlockRect(0), D3DERR_INVALIDCALL);
  EXPECT_EQ(t->Revision(), before);  // a read-only lock changes nothing
  ASSERT_EQ(t->LockRect(0, &locked, nullptr, 0), S_OK);
  std::memset(locked.pBits, 0x80, size_t(locked.Pitch) * 4);
  ASSERT_EQ(t->UnlockRect(0), S_OK);
  EXPECT_GT(t->Revision(), before);
  EXPECT_EQ(TexelAt(t.Get(), 0, 0, 0), 0x80808080u);
  D3DSURFACE_DESC desc;
  ASSERT_EQ(t->GetLevelDesc(1, &desc), S_OK);
  EXPECT_EQ(desc.Width, 2u);
  EXPECT_EQ(desc.Format, D3DFMT_X8R8G8B8);
  EXPECT_EQ(t->LockRect(3, &locked, nullptr, 0), D3DERR_INVALIDCALL);
}

TEST_F(Textures, CubeFillPassesUnnormalisedDirectionsPerFace) {
  ComPtr<CubeTexture> cube;
  ASSERT_EQ(D3DXCreateCubeTexture(device_.Get(), 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, cube.ReleaseAndGetAddressOf()),
            S_OK);
  struct Seen {
    std::vector<D3DXVECTOR3> directions;
  } seen;
  auto fill = [](D3DXVECTOR4* out, const D3DXVECTOR3* d, const D3DXVECTOR3*, void* data) {
    static_cast<Seen*>(data)->directions.push_back(*d);
    *out = D3DXVECTOR4(d->x * 0.5f + 0.5f, d->y * 0.5f + 0.5f, d->z * 0.5f + 0.5f, 1.0f);
  };
  ASSERT_EQ(D3DXFillCubeTexture(cube.Get(), fill, &seen), S_OK);
  ASSERT_EQ(seen.directions.size(), 6u * 16u);
  // Faces +X, -X, +Y, -Y, +Z, -Z: the major component is exactly +-1 and the others within it.
  const int axis[6] = {0, 0, 1, 1, 2, 2};
  const float sign[6] = {1, -1, 1, -1, 1, -1};
  for (size_t i = 0; i < seen.directions.size(); ++i) {
    const size_t face = i / 16;
    const float c[3] = {seen.directions[i].x, seen.directions[i].y, seen.directions[i].z};
    EXPECT_EQ(c[axis[face]], sign[face]) << "texel " << i;
    for (int k = 0; k < 3; ++k) {
      if (k != axis[face]) {
        EXPECT_LT(std::fabs(c[k]), 1.0f);
      }
    }
  }
  // Row 0 of +Z looks up (+y), column 0 looks left (-x): Direct3D's face orientation.
  EXPECT_GT(seen.directions[4 * 16 + 0].y, 0.0f);
  EXPECT_LT(seen.directions[4 * 16 + 0].x, 0.0f);
  // The first texel of +X: (1, 0.75, 0.75) in colour.
  EXPECT_EQ(TexelAt(cube.Get(), 0, 0, 0), 0xFFFFDFDFu);
}

// A PNG of 8-bit R, G, B, A samples written by libpng, its rows interlaced
// (seven passes) when asked.
Bytes WritePng(uint32_t w, uint32_t h, const Bytes& rgba, bool interlaced) {
  Bytes out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  png_set_write_fn(
      png, &out,
      [](png_structp p, png_bytep data, png_size_t n) {
        auto* o = static_cast<Bytes*>(png_get_io_ptr(p));
        o->insert(o->end(), data, data + n);
      },
      nullptr);
  png_set_IHDR(png, info, w, h, 8, PNG_COLOR_TYPE_RGBA, interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  std::vector<png_bytep> rows(h);
  for (uint32_t y = 0; y < h; ++y) rows[y] = const_cast<uint8_t*>(rgba.data()) + size_t(y) * w * 4;
  png_set_rows(png, info, rows.data());
  png_write_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
  png_destroy_write_struct(&png, &info);
  return out;
}

// The passes of an interlaced PNG or GIF are shrunk into the result as they
// come, never held whole: the texels are those of the same picture stored
// without interlacing, each its block's centre average, at every factor.
TEST_F(Textures, InterlacedPassesAreShrunkAsTheyCome) {
  const uint32_t w = 61, h = 45;
  Bytes rgba(size_t(w) * h * 4), indices(size_t(w) * h);
  for (uint32_t y = 0; y < h; ++y) {
    for (uint32_t x = 0; x < w; ++x) {
      uint8_t* p = &rgba[(size_t(y) * w + x) * 4];
      p[0] = uint8_t(x * 4), p[1] = uint8_t(y * 5), p[2] = uint8_t(x * y), p[3] = uint8_t(255 - x - y);
      indices[size_t(y) * w + x] = uint8_t((x / 2 + y * 3) % 16);
    }
  }
  const struct Case {
    const char* name;
    Bytes plain, interlaced;
  } cases[] = {{"png", WritePng(w, h, rgba, false), WritePng(w, h, rgba, true)},
               {"gif", MakeGif(w, h, indices, false, 5), MakeGif(w, h, indices, true, 5)}};
  for (const Case& c : cases) {
    DecodedPicture full;
    ASSERT_EQ(DecodePicture(c.plain.data(), c.plain.size(), &full, 0), S_OK) << c.name;
    // Sides of 61 (whole), 31 (factor 2), 21 (3), 11 (6).
    for (const uint32_t side : {0u, 31u, 21u, 11u}) {
      SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(side));
      const uint32_t factor = ShrinkFactor(w, h, side);
      DecodedPicture plain, interlaced;
      ASSERT_EQ(DecodePicture(c.plain.data(), c.plain.size(), &plain, side), S_OK);
      ASSERT_EQ(DecodePicture(c.interlaced.data(), c.interlaced.size(), &interlaced, side), S_OK);
      ASSERT_EQ(interlaced.width, ScaledSide(w, factor));
      ASSERT_EQ(interlaced.height, ScaledSide(h, factor));
      EXPECT_EQ(interlaced.faces[0], plain.faces[0]);
      EXPECT_EQ(plain.faces[0], factor == 1 ? full.faces[0] : CentreAverages(full, factor));
    }
  }
}

// A PNG or GIF whose file ends early (cut at a tenth, half, or its last
// bytes) is shown as far as its data goes, and named in the log with why, as
// a damaged BMP or TGA is.
TEST_F(Textures, CutPngAndGifAreNamed) {
  const uint32_t w = 64, h = 64;
  Bytes rgba(size_t(w) * h * 4), indices(size_t(w) * h);
  uint32_t noise = 1;  // hardly compressible
  for (auto& b : rgba) b = uint8_t((noise = noise * 1103515245u + 12345u) >> 24);
  for (auto& i : indices) i = uint8_t((noise = noise * 1103515245u + 12345u) >> 28);
  const Bytes png = WritePng(w, h, rgba, false), gif = MakeGif(w, h, indices, false);
  DecodedPicture wholePng, wholeGif;
  ASSERT_EQ(DecodePicture(png.data(), png.size(), &wholePng, 0), S_OK);
  ASSERT_EQ(DecodePicture(gif.data(), gif.size(), &wholeGif, 0), S_OK);
  const std::filesystem::path folder = std::filesystem::path(::testing::TempDir()) / "cut-pictures";
  std::filesystem::create_directories(folder);
  for (const bool isPng : {true, false}) {
    const Bytes& file = isPng ? png : gif;
    for (const int percent : {10, 50, 99}) {
      SCOPED_TRACE(std::string(isPng ? "png " : "gif ") + std::to_string(percent) + " %");
      const std::string path = (folder / ("cut" + std::to_string(percent) + (isPng ? ".png" : ".gif"))).string();
      const size_t size = file.size() * size_t(percent) / 100;
      std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(file.data()), long(size));
      SaidLines said;
      ComPtr<Texture> t;
      const HRESULT hr = D3DXCreateTextureFromFileExW(
          device_.Get(), platform::Utf8ToUtf16(path), D3DX_DEFAULT_NONPOW2, D3DX_DEFAULT_NONPOW2, 1, 0,
          D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, D3DX_DEFAULT, D3DX_DEFAULT, 0, nullptr, nullptr, t.ReleaseAndGetAddressOf());
      const std::string named = "pictures: \"" + path + "\" (" + (isPng ? "PNG" : "GIF") + ", 64 x 64) is damaged: ";
      EXPECT_EQ(said.lines, std::vector<std::string>({named + "its file ends before its end"}));
      ASSERT_EQ(hr, S_OK);
      // The rows its data held are shown: at least the first of them.
      const DecodedPicture& whole = isPng ? wholePng : wholeGif;
      for (uint32_t x = 0; x < w; ++x) {
        uint32_t texel;
        std::memcpy(&texel, &whole.faces[0][size_t(x) * 4], 4);
        EXPECT_EQ(TexelAt(t.Get(), 0, x, 0), texel) << x;
      }
    }
  }
  std::filesystem::remove_all(folder);
}

#ifdef PRISMADEL_PICTURE_MEMORY_PROBE
// Large honest files of the layouts once read whole or decoded whole (50 MB
// of BMP, runs of BMP and TGA, an interlaced PNG, a GIF, all 4096 x 4096)
// are decoded from their files into 1024 x 1024 with the resident memory
// growing by little more than the result and the sums of a pass (4 MB and
// 12 MB measured): never the file, nor the picture at its own size (64 MB).
// A DDS is decoded at its own size, level 0 as it is read: a 2048 x 2048 one
// with its mip levels (21 MB) grows it by its result (16 MB), never by the
// file beside it. Measured by a probe built without the sanitizers.
TEST_F(Textures, LargeFilesAreDecodedInLittleMemory) {
  const std::string folder = ::testing::TempDir() + "/large-pictures";
  std::filesystem::create_directories(folder);
  const struct Large {
    const char* kind;
    unsigned side;  // of the result
  } kLarge[] = {{"bmp24", 1024}, {"runs.bmp", 1024}, {"runs.tga", 1024}, {"interlaced.png", 1024}, {"gif", 1024},
                {"dds", 2048}};
  for (const Large& large : kLarge) {
    const std::string kind = large.kind;
    SCOPED_TRACE(kind);
    const std::string path = folder + "/" + kind;
    ASSERT_EQ(test_support::ProbeOutput(PRISMADEL_PICTURE_MEMORY_PROBE, ("write " + kind + " " + path).c_str()),
              "written\n");
    const std::string said =
        test_support::ProbeOutput(PRISMADEL_PICTURE_MEMORY_PROBE, ("decode " + path + " 1024 2>/dev/null").c_str());
    long grew = -1;
    unsigned width = 0, height = 0;
    ASSERT_EQ(std::sscanf(said.c_str(), "grew %ld kB to %u x %u", &grew, &width, &height), 3) << said;
    EXPECT_EQ(width, large.side);
    EXPECT_EQ(height, large.side);
    EXPECT_LT(grew, 24 * 1024) << said;
    std::filesystem::remove(path);
  }
  std::filesystem::remove_all(folder);
}
#endif

}  // namespace
}  // namespace platform::gfx::test
