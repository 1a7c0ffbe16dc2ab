#include <gtest/gtest.h>
#include <iconv.h>

#include <string>

#include "platform/zip/zip_reader.h"

namespace {

// The code page 437 table against the C library's own converter, byte by byte.
TEST(ZipNames, Cp437MatchesTheSystemConverter) {
  iconv_t cd = iconv_open("UTF-16LE", "CP437");
  ASSERT_NE(cd, reinterpret_cast<iconv_t>(-1));
  for (int b = 0x20; b <= 0xFF; ++b) {
    if (b == 0x7F) continue;  // DEL: the system table maps it to a house sign
    char in = static_cast<char>(b);
    char16_t out[2] = {};
    char* inp = &in;
    size_t inLeft = 1;
    char* outp = reinterpret_cast<char*>(out);
    size_t outLeft = sizeof(out);
    ASSERT_NE(iconv(cd, &inp, &inLeft, &outp, &outLeft), static_cast<size_t>(-1)) << b;
    EXPECT_EQ(platform::Cp437ToUtf16(std::string(1, in)), std::u16string(1, out[0])) << "byte " << b;
  }
  iconv_close(cd);
}

TEST(ZipNames, FlagChoosesUtf8OrCp437) {
  platform::ZipEntryInfo entry;
  entry.rawName = "caf\xc3\xa9.txt";
  entry.utf8Name = true;
  EXPECT_EQ(platform::DecodeZipEntryName(entry), u"caf\u00e9.txt");
  entry.rawName = "caf\x82.txt";
  entry.utf8Name = false;
  EXPECT_EQ(platform::DecodeZipEntryName(entry), u"caf\u00e9.txt");
  // The same UTF-8 bytes without the flag are two code page 437 characters.
  entry.rawName = "\xc3\xa9";
  EXPECT_EQ(platform::DecodeZipEntryName(entry), u"\u251c\u2310");
}

}  // namespace
