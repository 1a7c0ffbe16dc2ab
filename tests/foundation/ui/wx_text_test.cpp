/*
 * Carries UTF-16 text into a wxString with ToWx and back with FromWx, checking the wide text the
 * control holds and what returns from it. The cases are empty and plain text, accented and CJK
 * letters, a character outside the BMP kept as a surrogate pair, and an embedded zero unit that
 * must not end the string. Lone surrogates arrive as U+FFFD and stay so on the way back.
 */
#include <gtest/gtest.h>

#include <string>

#include "foundation/ui/wx_text.h"

using nsTolvar::FromWx;
using nsTolvar::ToWx;

TEST(WxText, TextsCrossBothWays) {
  struct Case {
    const char* name;
    std::u16string ours;
    std::wstring shown;      // what the wx control holds
    std::u16string back;     // what comes back from it
  };
  const Case cases[] = {
      {"empty", u"", L"", u""},
      {"plain", u"Cube 1", L"Cube 1", u"Cube 1"},
      {"accented and CJK", u"Gr\u00FC\u00DFe \u6587", L"Gr\u00FC\u00DFe \u6587", u"Gr\u00FC\u00DFe \u6587"},
      {"outside the BMP", u"a\U0001F600b", L"a\U0001F600b", u"a\U0001F600b"},
      {"embedded 0 unit", std::u16string(u"a\0b", 3), std::wstring(L"a\0b", 3), std::u16string(u"a\0b", 3)},
      {"lone high surrogate", std::u16string(u"x") + char16_t(0xD800) + u"y", L"x\uFFFDy", u"x\uFFFDy"},
      {"lone low surrogate at the end", std::u16string(u"x") + char16_t(0xDC00), L"x\uFFFD", u"x\uFFFD"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const wxString wx = ToWx(c.ours);
    EXPECT_EQ(wx.ToStdWstring(), c.shown);
    EXPECT_EQ(FromWx(wx), c.back);
  }
}
