/*
 * Checks three helpers. ComputeMd5Digest is tested against known digests and bad arguments, and
 * LoadPngResource against the built-in pictures. WriteSettingInt64's byte layout is read back
 * through the settings API under a temporary registry root.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "foundation/settings.h"
#include "platform/registry/registry_fixture.h"
#include "player/runtime/media/media_utils.h"

using namespace player::runtime;

namespace {

// Lowercase hex, high nibble first, two digits per byte.
std::string Hex(const uint8_t* d, size_t n) {
  static const char* digits = "0123456789abcdef";
  std::string s;
  for (size_t i = 0; i < n; ++i) {
    s += digits[d[i] >> 4];
    s += digits[d[i] & 15];
  }
  return s;
}

// Reads four bytes most significant first, the order PNG uses.
uint32_t BigEndian32(const uint8_t* p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]; }

}  // namespace

TEST(Md5Digest, KnownVectorsAndArguments) {
  struct Case {
    std::string input;
    const char* digest;
  } cases[] = {
      {"a", "0cc175b9c0f1b6a831c399e269772661"},
      {"abc", "900150983cd24fb0d6963f7d28e17f72"},
      {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
      {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
      {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
       "57edf4a22be3c955ac49da2e2107b67a"},
  };
  for (const Case& c : cases) {
    uint8_t digest[16];
    // The length is passed in bytes, without any terminator.
    ASSERT_EQ(ComputeMd5Digest(digest, c.input.data(), static_cast<uint32_t>(c.input.size())), S_OK);
    EXPECT_EQ(Hex(digest, 16), c.digest) << c.input;
  }
  uint8_t digest[16];
  std::memset(digest, 0xAA, sizeof digest);
  // A zero length is rejected as an invalid argument even with data present; either null pointer
  // gives E_POINTER.
  EXPECT_EQ(ComputeMd5Digest(digest, "x", 0), E_INVALIDARG);
  EXPECT_EQ(ComputeMd5Digest(nullptr, "x", 1), E_POINTER);
  EXPECT_EQ(ComputeMd5Digest(digest, nullptr, 1), E_POINTER);
}

TEST(PngResources, BuiltInPicturesAre48SquarePngs) {
  for (uint16_t id : {kPictureAccessDenied, kPictureNotFound, kPictureOutOfMemory, kPictureLoadFailed,
                      kPictureEmptyFolder}) {
    const void* bytes = nullptr;
    uint32_t size = 0;
    ASSERT_EQ(LoadPngResource(id, &bytes, &size), S_OK) << id;
    // A PNG starts with an 8-byte signature, then the IHDR chunk, whose width and height sit at
    // bytes 16 and 20. More than 24 bytes are needed to read both.
    ASSERT_GT(size, 24u);
    const auto* p = static_cast<const uint8_t*>(bytes);
    EXPECT_EQ(std::memcmp(p, "\x89PNG\r\n\x1a\n", 8), 0) << id;
    EXPECT_EQ(BigEndian32(p + 16), 48u) << id;
    EXPECT_EQ(BigEndian32(p + 20), 48u) << id;
  }
  // The effect source is a resource, but no PNG; an unknown id is none at all.
  const void* bytes = reinterpret_cast<const void*>(0x1);
  uint32_t size = 7;
  // Both ids fail the same way and leave the size as it was.
  for (uint16_t id : {116, 999}) {
    EXPECT_EQ(LoadPngResource(id, &bytes, &size), HRESULT_FROM_WIN32(ERROR_RESOURCE_NAME_NOT_FOUND));
    EXPECT_EQ(size, 7u);
  }
}

TEST(SettingInt64, WritesEightLittleEndianBytes) {
  TempRegistryRoot store;
  // The value's bytes are 01 to 08, most significant first, so stored little-endian they read back
  // as 08 07 … 01.
  ASSERT_EQ(WriteSettingInt64(u"Downloads", u"ABC-0001.tex.tte", 0x0102030405060708LL), S_OK);
  // -2 in two's complement is all ones but the lowest bit, so the first stored byte is fe and the
  // other seven ff.
  ASSERT_EQ(WriteSettingInt64(u"Downloads", u"ABC-0002.tex.tte", -2), S_OK);
  uint8_t bytes[8];
  DWORD size = sizeof bytes;
  // Read back with the raw binary reader from the current user's settings, under the application's
  // key and the Downloads section.
  ASSERT_EQ(nsTolvar::ReadSettingBinary(HKEY_CURRENT_USER, false, u"Vexmora", u"Prismadel", u"Downloads",
                                        u"ABC-0001.tex.tte", bytes, &size),
            S_OK);
  // Exactly eight bytes are stored.
  EXPECT_EQ(size, 8u);
  EXPECT_EQ(Hex(bytes, 8), "0807060504030201");
  ASSERT_EQ(nsTolvar::ReadSettingBinary(HKEY_CURRENT_USER, false, u"Vexmora", u"Prismadel", u"Downloads",
                                        u"ABC-0002.tex.tte", bytes, &size),
            S_OK);
  EXPECT_EQ(Hex(bytes, 8), "feffffffffffffff");
}
