/*
 * Runs NormalizePath and NormalizeUrl over tables of input and expected output. Path cases are
 * written with backslashes and rewritten by WithSeparator, so one parameterised suite covers both
 * '\\' and '/'. Separate cases check that a result too long for the unit count is refused and the
 * buffer left as it was.
 */
#include "foundation/paths.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <unistd.h>

#include "platform/core/text.h"

using namespace nsTolvar;
using platform::Utf16ToUtf8;
using platform::Utf8ToUtf16;

namespace {

// Replaces each backslash with sep: with '/' the text "C:\\A" becomes "C:/A", and with '\\' it
// comes back unchanged.
std::u16string WithSeparator(std::u16string text, char16_t sep) {
  for (auto& c : text) {
    if (c == u'\\') c = sep;
  }
  return text;
}

}  // namespace

class NormalizePathBothSeparators : public ::testing::TestWithParam<char16_t> {};

TEST_P(NormalizePathBothSeparators, RewritesIntoFolderForm) {
  const char16_t sep = GetParam();
  struct Case {
    std::u16string in;
    std::u16string out;
  } cases[] = {
      {u"C:\\Data", u"C:\\Data\\"},
      {u"C:\\A\\.\\B\\", u"C:\\A\\B\\"},
      {u"C:\\A\\B\\..\\C\\", u"C:\\A\\C\\"},
      {u"C:\\A\\B\\..\\..\\C", u"C:\\C\\"},
      {u"a\\.\\.\\b\\", u"a\\.\\b\\"},  // one pass, no overlapping matches
      {u"C:\\..\\x\\", u"C:\\..\\x\\"},  // nothing before the first name to remove
      {u"", u"\\"},
  };
  for (const auto& c : cases) {
    // The 64 zeroed units leave every case room for its added separator; copy writes no
    // terminator, so the zeros supply it.
    char16_t buf[64] = {};
    const std::u16string in = WithSeparator(c.in, sep);
    in.copy(buf, in.size());
    EXPECT_TRUE(NormalizePath(64, buf, sep)) << Utf16ToUtf8(in);
    EXPECT_EQ(std::u16string(buf), WithSeparator(c.out, sep)) << Utf16ToUtf8(in);
  }
}

INSTANTIATE_TEST_SUITE_P(Separators, NormalizePathBothSeparators, ::testing::Values(u'\\', u'/'));

TEST(NormalizePath, RefusesWhatDoesNotFitAndLeavesTheBuffer) {
  char16_t buf[8] = u"abcdefg";  // 7 units without separator: the result needs 8 + terminator
  EXPECT_FALSE(NormalizePath(8, buf, u'/'));
  // A refused call leaves the input exactly as it was.
  EXPECT_EQ(std::u16string(buf), u"abcdefg");
  EXPECT_FALSE(NormalizePath(8, nullptr));
  // Six units, the appended '/' and the terminator make exactly eight, the longest input this
  // buffer can take.
  char16_t fits[8] = u"abcdef";
  EXPECT_TRUE(NormalizePath(8, fits, u'/'));
  EXPECT_EQ(std::u16string(fits), u"abcdef/");
}

TEST(NormalizeUrl, SlashesBeforeTheQuerySchemeWhenMissing) {
  struct Case {
    std::u16string in;
    std::u16string out;
  } cases[] = {
      {u"HTTPS://Host\\a\\b?x=\\y", u"HTTPS://Host/a/b?x=\\y"},  // secure stays secure
      {u"https://host/p", u"https://host/p"},
      {u"HTTP://host\\p", u"HTTP://host/p"},
      {u"host\\p", u"http://host/p"},
      {u"ftp://host", u"http://ftp://host"},
  };
  for (const auto& c : cases) EXPECT_EQ(NormalizeUrl(c.in), c.out) << Utf16ToUtf8(c.in);
}
