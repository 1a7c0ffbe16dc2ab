// SDL2_image decodes the BMP and TGA pictures our row reader does not read
// (16-bit texels, masks) and is loaded when the first one is decoded: this
// program does not link it. CTest runs it twice: as installed,
// and with a damaged copy of the library first on the search path
// (PICTURE_CODEC_DAMAGED set).
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <mutex>
#include <string>
#include <vector>

#include "picture_files.h"
#include "platform/gfx/device/device.h"
#include "platform/gfx/pictures/picture_loader.h"

namespace platform::gfx {
namespace {

constexpr char kLibrary[] = "libSDL2_image-2.0.so.0";

bool Loaded() {
  void* library = dlopen(kLibrary, RTLD_NOW | RTLD_NOLOAD);
  if (library) dlclose(library);
  return library != nullptr;
}

// A 2x1 TGA (blue, then half-transparent red) and a PNG of the same size;
// the same blue and red (opaque) in a TGA of 16-bit texels.
const test::Bytes kBgra = {255, 0, 0, 255, 0, 0, 255, 128};
const test::Bytes kTga = test::MakeTga(2, 1, kBgra);
const test::Bytes kTga16 = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 1, 0, 16, 0x20, 0x1F, 0x80, 0x00, 0xFC};
const test::Bytes kPng = test::MakePng(2, 1, 6, {0, 0, 255, 255, 255, 0, 0, 128});

TEST(PictureCodec, LoadedOnTheFirstPictureThatNeedsIt) {
  if (std::getenv("PICTURE_CODEC_DAMAGED")) GTEST_SKIP() << "the damaged-library run";
  DecodedPicture picture;
  // PNG and JPEG go straight through libpng and libjpeg, a 32-bit TGA through our row reader.
  ASSERT_EQ(DecodePicture(kPng.data(), kPng.size(), &picture), S_OK);
  ASSERT_EQ(DecodePicture(kTga.data(), kTga.size(), &picture), S_OK);
  EXPECT_EQ(picture.faces.at(0), kBgra);
  EXPECT_FALSE(Loaded());
  ASSERT_EQ(DecodePicture(kTga16.data(), kTga16.size(), &picture), S_OK);
  EXPECT_TRUE(Loaded());
  ASSERT_EQ(picture.width, 2u);
  ASSERT_EQ(picture.height, 1u);
  EXPECT_EQ(picture.faces.at(0), (test::Bytes{255, 0, 0, 255, 0, 0, 255, 255}));
}

TEST(PictureCodec, DamagedLibraryRefusesThosePicturesOnceInTheLog) {
  if (!std::getenv("PICTURE_CODEC_DAMAGED")) GTEST_SKIP() << "the installed-library run";
  std::mutex mutex;
  std::vector<std::string> lines;
  SetLogSink([&](std::string_view line) {
    std::lock_guard lock(mutex);
    lines.emplace_back(line);
  });
  DecodedPicture picture;
  EXPECT_EQ(DecodePicture(kTga16.data(), kTga16.size(), &picture), E_FAIL);
  EXPECT_EQ(DecodePicture(kTga16.data(), kTga16.size(), &picture), E_FAIL);
  // Pictures of other formats and layouts still decode.
  EXPECT_EQ(DecodePicture(kPng.data(), kPng.size(), &picture), S_OK);
  EXPECT_EQ(DecodePicture(kTga.data(), kTga.size(), &picture), S_OK);
  SetLogSink(nullptr);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find(std::string(kLibrary) + " cannot be loaded"), std::string::npos) << lines[0];
  EXPECT_NE(lines[0].find("file too short"), std::string::npos) << lines[0];
  EXPECT_NE(lines[0].find("BMP and TGA pictures of other layouts are not shown"), std::string::npos) << lines[0];
}

}  // namespace
}  // namespace platform::gfx
