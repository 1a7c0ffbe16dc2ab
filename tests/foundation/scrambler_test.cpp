#include "foundation/string_scrambler.h"

#include <gtest/gtest.h>

#include <vector>

using nsTolvar::HashString64;
using nsTolvar::ScrambleString;

namespace {
constexpr uint32_t kKey = 0xA5C3'1E77u;
constexpr uint32_t kSeed = 0x1357'9BDFu;
}  // namespace

TEST(ScrambleString, ExchangesMaskedBitsBetweenBytes) {
  // Key byte 0 is 0x0F, so unit 0 uses mask 0x0F: 0x1234 becomes 0x1432.
  char16_t unit[] = {0x1234};
  ASSERT_EQ(ScrambleString(unit, 0x0000000Fu, 1), S_OK);
  EXPECT_EQ(unit[0], 0x1432);
  // Unit 256 uses (key byte 0 + 256) mod 256, the mask of unit 0.
  std::vector<char16_t> buf(257, 0x1234);
  ScrambleString(buf.data(), 0x0000000Fu, 257);
  EXPECT_EQ(buf[256], buf[0]);
  // A unit with equal bytes is unchanged.
  char16_t same[] = {0x4141, 0x4141};
  ScrambleString(same, kKey, 2);
  EXPECT_EQ(same[0], 0x4141);
  EXPECT_EQ(same[1], 0x4141);
}

TEST(ScrambleString, IsItsOwnInverse) {
  // The mask depends on the index, not the count: the longest count and a few
  // small ones cover every mask position.
  for (uint32_t count : {1u, 2u, 3u, 4u, 5u, 255u, 256u, 257u, 65535u}) {
    std::vector<char16_t> original(count);
    for (uint32_t i = 0; i < count; ++i) original[i] = static_cast<char16_t>(i * 2654435761u >> 16);
    std::vector<char16_t> buf = original;
    ASSERT_EQ(ScrambleString(buf.data(), kKey, static_cast<uint16_t>(count)), S_OK);
    if (count > 4) {
      EXPECT_NE(buf, original);
    }
    ScrambleString(buf.data(), kKey, static_cast<uint16_t>(count));
    EXPECT_EQ(buf, original) << count;
  }
}

TEST(ScrambleString, RejectsBadArgumentsWithoutTouchingTheBuffer) {
  char16_t buf[] = {0x1234, 0xABCD, 0x7777};  // the third unit guards against over-writes
  EXPECT_EQ(ScrambleString(nullptr, kKey, 1), E_POINTER);
  EXPECT_EQ(ScrambleString(buf, kKey, 0), E_INVALIDARG);
  EXPECT_EQ(ScrambleString(buf, 0, 2), E_INVALIDARG);
  EXPECT_EQ(buf[0], 0x1234);
  EXPECT_EQ(buf[1], 0xABCD);
  ScrambleString(buf, 0xFFFFFFFFu, 2);
  EXPECT_EQ(buf[2], 0x7777);
}

TEST(HashString64, FoldsUnitsByPosition) {
  struct Case {
    std::u16string text;
    uint32_t low;
    uint32_t high;
  } cases[] = {
      {u"abc", kSeed ^ 0x00636261u, kSeed},
      {std::u16string{0, 0, 0x8000}, kSeed ^ 0x80000000u, ~kSeed},  // bit 31 set at shift 16
      {std::u16string{0, 0, 0, 0x0180}, kSeed ^ 0x80000000u, ~kSeed},  // bit 8 shifted out
      {std::u16string{0x0001, 0, 0, 0, 0x0001}, kSeed, kSeed},           // index 4 is unshifted again
  };
  for (const auto& c : cases) {
    uint64_t out = 0;
    ASSERT_EQ(HashString64(static_cast<uint16_t>(c.text.size()), c.text.data(), &out, kSeed), S_OK);
    EXPECT_EQ(static_cast<uint32_t>(out), c.low);
    EXPECT_EQ(static_cast<uint32_t>(out >> 32), c.high);
  }
}

TEST(HashString64, RejectsBadArgumentsWithoutWriting) {
  uint64_t out = 77;
  EXPECT_EQ(HashString64(1, nullptr, &out, kSeed), E_POINTER);
  EXPECT_EQ(HashString64(0, u"x", &out, kSeed), E_INVALIDARG);
  EXPECT_EQ(out, 77u);
}
