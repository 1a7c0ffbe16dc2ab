/*
 * Feeds downloaded text straight to InternetClient::ParseUpgradeInfo through SetDataForTesting and
 * checks the result code together with every field of UpgradeInfo. The cases show the shape that
 * is accepted: the marker, then on a later line the product entry, a tab, a four-part version, a
 * one-letter kind and the address. A version no newer than the one passed in yields S_FALSE with
 * kind and address cleared. A bad shape, a missing entry and a missing marker each give their own
 * error.
 */
#include <gtest/gtest.h>

#include "foundation/internet_client.h"
#include "platform/core/text.h"

using namespace nsTolvar;

namespace {

const std::string kMarker = "{C476BF3C-A85C-4C00-96A4-6F39C301010F}";
constexpr uint32_t kLow = 0x000132CE;   // 1.13006
constexpr uint32_t kHigh = 0x00020001;  // 2.1

// The pair kHigh, kLow stands for 2.1.1.13006, with each word packing two parts and the first in
// the upper 16 bits, so 2.1.1.13007 becomes high 0x00020001 and low 0x000132CF.
HRESULT Parse(const std::string& text, UpgradeInfo& info, const char16_t* entry = u"PRODUCT_V1") {
  InternetClient client;
  client.SetDataForTesting(text);
  return client.ParseUpgradeInfo(entry, kLow, kHigh, info);
}

}  // namespace

TEST(UpgradeInfo, Entries) {
  struct Case {
    std::string text;
    HRESULT result;
    uint32_t high, low, kind;
    std::u16string url;
  } cases[] = {
      {kMarker + "\nP:PRODUCT_V1\t2.1.1.13007 R https://example.test/get.bin\n", S_OK, 0x00020001, 0x000132CF, 2,
       u"https://example.test/get.bin"},
      {kMarker + "\nP:PRODUCT_V1\t  3.0.0.1\r\n O\thttp://a/b", S_OK, 0x00030000, 0x00000001, 1, u"http://a/b"},
      {kMarker + "\nP:PRODUCT_V1\t3.0.0.1 X\n", S_OK, 0x00030000, 1, 3, u""},
      // Whatever token follows the letter is the address, the marker too.
      {"\nP:PRODUCT_V1\t3.0.0.1 X " + kMarker, S_OK, 0x00030000, 1, 3, platform::Utf8ToUtf16(kMarker)},
      {kMarker + "\nP:PRODUCT_V1\t2.1.1.13006 R http://same", S_FALSE, 0x00020001, 0x000132CE, 0, u""},
      {kMarker + "\nP:PRODUCT_V1\t1.9.9.9 R http://old", S_FALSE, 0x00010009, 0x00090009, 0, u""},
      {kMarker + "\nP:PRODUCT_V1\t65538.1.1.1 O u", S_FALSE, 0x00020001, 0x00010001, 0, u""},
      {kMarker + "\nP:PRODUCT_V1\t3.0.0.0 o http://x", E_UPGRADE_MALFORMED_ENTRY, 0x00030000, 0, 0, u""},
      {kMarker + "\nP:PRODUCT_V1\t3.0.0 O http://x", E_UPGRADE_MALFORMED_ENTRY, 0, 0, 0, u""},
      {kMarker + "\nP:PRODUCT_V1\t3.0.0.0", E_UPGRADE_MALFORMED_ENTRY, 0x00030000, 0, 0, u""},
      {kMarker + "\nP:PRODUCT_V1\t   ", E_UPGRADE_MALFORMED_ENTRY, 0, 0, 0, u""},
      {kMarker + "P:PRODUCT_V1\t3.0.0.0 O http://x", E_UPGRADE_ENTRY_NOT_FOUND, 0, 0, 0, u""},
      {"P:PRODUCT_V1\t3.0.0.0 O http://x" + kMarker, E_UPGRADE_ENTRY_NOT_FOUND, 0, 0, 0, u""},
      {kMarker + "\nP:PRODUCT_V2\t3.0.0.0 O http://x", E_UPGRADE_ENTRY_NOT_FOUND, 0, 0, 0, u""},
      {"\nP:PRODUCT_V1\t3.0.0.0 O http://x", E_UPGRADE_NOT_UPGRADE_INFO, 0, 0, 0, u""},
      // The first entry line counts.
      {kMarker + "\nP:PRODUCT_V1\t3.0.0.0 O http://one\nP:PRODUCT_V1\t4.0.0.0 O http://two", S_OK, 0x00030000, 0,
       1, u"http://one"},
  };
  for (const Case& c : cases) {
    UpgradeInfo info;
    EXPECT_EQ(Parse(c.text, info), c.result) << c.text;
    EXPECT_EQ(info.versionHigh, c.high) << c.text;
    EXPECT_EQ(info.versionLow, c.low) << c.text;
    EXPECT_EQ(info.kind, c.kind) << c.text;
    EXPECT_EQ(std::u16string(info.url), c.url) << c.text;
  }
}

TEST(UpgradeInfo, LimitsAndArguments) {
  UpgradeInfo info;
  // At most 2081 characters of the address are kept.
  const std::string url(5000, 'u');
  ASSERT_EQ(Parse(kMarker + "\nP:PRODUCT_V1\t9.0.0.0 X " + url, info), S_OK);
  EXPECT_EQ(platform::Utf16Length(info.url), 2081u);

  UpgradeInfo copy;
  copy = info;
  EXPECT_EQ(std::u16string(copy.url), std::u16string(info.url));
  EXPECT_EQ(copy.Version(), (uint64_t{0x00090000} << 32));

  // A client with nothing downloaded fails and clears kind and address, even though info still
  // held the previous result.
  InternetClient empty;
  EXPECT_EQ(empty.ParseUpgradeInfo(u"PRODUCT_V1", kLow, kHigh, info), E_UPGRADE_NOTHING_DOWNLOADED);
  EXPECT_EQ(info.kind, 0u);
  EXPECT_EQ(info.url[0], 0);
  EXPECT_EQ(Parse(kMarker, info, nullptr), E_POINTER);
  // The search never reads past the downloaded bytes.
  EXPECT_EQ(Parse(kMarker + "\nP:PRODUCT_V1\t3.", info), E_UPGRADE_MALFORMED_ENTRY);
}
