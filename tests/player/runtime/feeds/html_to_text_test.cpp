/*
 * Checks HtmlToText, which turns an HTML fragment into display text in a caller's UTF-16 buffer,
 * and the smaller helpers used beside it. Convert gives each call a buffer of twice the source
 * length plus one, filled with '?', and reads it back as a NUL-ended string. Table-driven cases
 * cover line breaks from block tags, list markers and indentation, tables, whitespace, style
 * blocks and character references. Further tests cover argument errors, the capacity limit, and
 * StripMarkupTags, which only cuts tag spans.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/core/text.h"
#include "player/runtime/feeds/html_to_text.h"

using namespace player::runtime;

namespace {

const std::u16string kNb = u"\u00A0";

std::u16string Convert(const std::u16string& source, HRESULT* hr = nullptr) {
  std::vector<char16_t> buffer(2 * source.size() + 1, u'?');
  const HRESULT result = HtmlToText(source.c_str(), buffer.data(), static_cast<uint32_t>(buffer.size()));
  if (hr) *hr = result;
  // A failed call zeroes the first slot, as ArgumentsAndCapacity checks, so a failed conversion
  // reads back as an empty string.
  return buffer.data();
}

std::string Show(const std::u16string& s) { return platform::Utf16ToUtf8(s); }

}  // namespace

TEST(HtmlToText, Structure) {
  // Indents are counted in no-break spaces. In the cases below each list level adds three before
  // its marker and two follow every marker. The very first line starts at its marker with no
  // indent, so a fourth-level item gets twelve before its marker.
  const std::u16string nb2 = kNb + kNb, nb3 = nb2 + kNb, nb6 = nb3 + nb3;
  // Other rules in these cases: a '<' that starts no tag stays as text. A style block is dropped
  // only when its closing tag is written exactly "</style>"; otherwise its text stays and only the
  // tags go. An ordered list's style wins over its type attribute, and a start that is no number
  // falls back to 1. A table's end adds a blank line after its last row. Inside <pre>, newlines
  // and tabs stay but runs of spaces collapse.
  struct Case {
    std::u16string html;
    std::u16string text;
  } cases[] = {
      {u"<p>One</p><p>Two</p>", u"One\nTwo"},
      {u"Line<br>Next", u"Line\nNext"},
      {u"Line<br/>Next", u"Line\nNext"},
      {u"Line<BR />Next", u"Line\nNext"},
      {u"a<brx>b<p>c<span class=x>d</span>", u"abcd"},
      {u"<h2>Title</h2>body</html>", u"Title\nbody"},
      {u"<ul><li>A</li><li>B</li></ul>", u"\u2022" + nb2 + u"A\n" + nb3 + u"\u2022" + nb2 + u"B"},
      {u"<ul><li>a<ul><li>b</li></ul></li></ul>", u"\u2022" + nb2 + u"a\n" + nb6 + u"\u25E6" + nb2 + u"b"},
      {u"<ul><li>a<ul><li>b<ul><li>c<ul><li>d", u"\u2022" + nb2 + u"a\n" + nb6 + u"\u25E6" + nb2 + u"b\n" + nb6 + nb3 +
                                                    u"\u25A0" + nb2 + u"c\n" + nb6 + nb6 + u"\u25A0" + nb2 + u"d"},
      {u"<ol><li>x<li>y</ol>", u"1." + nb2 + u"x\n" + nb3 + u"2." + nb2 + u"y"},
      {u"<OL style=\"list-style-type: upper-alpha\" start=\"3\"><li>x</li></ol>", u"C." + nb2 + u"x"},
      {u"<ol type=a style='list-style:upper-alpha' start=3><li>x</li></ol>", u"C." + nb2 + u"x"},
      {u"<ol style=\"lower-latin\"><li>x<li>y</ol>", u"a." + nb2 + u"x\n" + nb3 + u"b." + nb2 + u"y"},
      {u"<ol start=0><li>x</ol>", u"0." + nb2 + u"x"},
      {u"<ol start=none><li>x</ol>", u"1." + nb2 + u"x"},
      {u"<table><tr><td>1</td></tr><tr><td>2</td></tr></table>x", u"1\n2\n\nx"},
      {u"<pre>a\n\tb  c\n d</pre>", u"a\n\tb c\nd"},
      {u"  a \t\r\n b  ", u"a b"},
      {u"a<style>p{x:y}</style>b", u"ab"},
      {u"a<style>p{x:y}</Style>b", u"ap{x:y}b"},
      {u"a < b and x<y", u"a < b and x<y"},
      {u"", u""},
  };
  for (const Case& c : cases) {
    HRESULT hr;
    // Each failure prints the HTML that produced it.
    EXPECT_EQ(Show(Convert(c.html, &hr)), Show(c.text)) << Show(c.html);
    EXPECT_EQ(hr, S_OK) << Show(c.html);
  }
}

TEST(HtmlToText, CharacterReferences) {
  struct Case {
    std::u16string html;
    std::u16string text;
  } cases[] = {
      {u"&amp;lt;", u"&lt;"},
      {u"&#65;&#x42;", u"AB"},
      {u"&#X42;", u"&#X42;"},
      {u"&AMP; &copy &copy;", u"&AMP; &copy \u00A9"},
      {u"&Dagger;&dagger;", u"\u2021\u2020"},
      {u"&nbsp;&apos;&tilde;&and;&or;&lowast;&sim;&oline;&crarr;", u"\u00A0'\u02DC\u2227\u2228\u2217\u223C\u203E\u21B5"},
      {u"&#128512; &#x1F600;", u"\U0001F600 \U0001F600"},
      {u"&#xD800;&#x110000;", u"\uFFFD\uFFFD"},
      {u"&#0; &#;", u"&#0; &#;"},
      {u"x&#65", u"xA"},
      {u"&#66 is b; c", u"B c"},
      {u"&unknown; &", u"&unknown; &"},
  };
  // In these cases a reference is decoded only once, so "&amp;lt;" gives "&lt;". Names and the hex
  // marker are case-sensitive. Named references need their ';', while a numeric one at the end of
  // the text does not. Surrogate code points and those above U+10FFFF become U+FFFD.
  for (const Case& c : cases) EXPECT_EQ(Show(Convert(c.html)), Show(c.text)) << Show(c.html);

  // Every named reference stands for one character of its own.
  for (const NamedCharacter& named : kNamedCharacters) {
    // Each table name carries its own ';', so prefixing '&' gives a complete reference that must
    // turn into exactly its one character.
    ASSERT_EQ(named.name.back(), u';');
    EXPECT_EQ(Convert(u"&" + std::u16string(named.name)), std::u16string(1, named.character)) << Show(std::u16string(named.name));
  }
}

TEST(HtmlToText, ArgumentsAndCapacity) {
  char16_t buffer[8] = {u'x', u'x'};
  EXPECT_EQ(HtmlToText(nullptr, buffer, 8), E_POINTER);
  EXPECT_EQ(HtmlToText(u"a", nullptr, 8), E_POINTER);
  EXPECT_EQ(HtmlToText(u"a", buffer, 0), E_INVALIDARG);
  const HRESULT tooSmall = HRESULT_FROM_WIN32(ERROR_INSUFFICIENT_BUFFER);
  // "<p>12345678</p>" yields eight characters, which with the terminator need nine slots of the
  // eight given. It fails and leaves an empty string, while the seven-character text below fits
  // exactly.
  EXPECT_EQ(HtmlToText(u"<p>12345678</p>", buffer, 8), tooSmall);
  EXPECT_EQ(buffer[0], 0);
  EXPECT_EQ(HtmlToText(u"<p>1234567</p>", buffer, 8), S_OK);
  EXPECT_EQ(std::u16string(buffer), u"1234567");

  // Deep lists multiply indentation; the conversion gives up before the text
  // grows far beyond what could fit.
  std::u16string hostile;
  // The source is 20000 × 4 + 20000 × 5 = 180000 characters, so Convert offers 360001 slots. Three
  // no-break spaces per level would need 3 × (1 + 2 + … + 20000), about 600 million, for the
  // indents alone.
  for (int i = 0; i < 20000; ++i) hostile += u"<ul>";
  for (int i = 0; i < 20000; ++i) hostile += u"<li>x";
  HRESULT hr;
  // The result is empty because the failed call zeroed the first slot.
  EXPECT_EQ(Convert(hostile, &hr), u"");
  EXPECT_EQ(hr, tooSmall);
}

TEST(StripMarkupTags, CutsSpansOnly) {
  struct Case {
    std::u16string source;
    std::u16string text;
  } cases[] = {
      {u"a <b>bold</b> text", u"a bold text"},
      {u"a<b<c>d", u"ad"},
      {u"<>x<p\n>&amp;  y", u"x&amp;  y"},
      {u"x<y", u"x<y"},
      {u"<b>x</b> < y", u"x < y"},
  };
  for (const Case& c : cases) {
    // Starting from "old" shows that the result replaces the string's content rather than adding
    // to it.
    std::u16string out = u"old";
    // In these cases a span runs from a '<' to the next '>', even across another '<'. An unclosed
    // '<' stays, and references and whitespace are left as written.
    EXPECT_TRUE(StripMarkupTags(c.source.c_str(), out));
    EXPECT_EQ(Show(out), Show(c.text)) << Show(c.source);
  }
  std::u16string untouched = u"old";
  // A null source returns false and leaves the output as it was.
  EXPECT_FALSE(StripMarkupTags(nullptr, untouched));
  EXPECT_EQ(untouched, u"old");

  std::u16string text = u"a\tb\t";
  // Returns the number of characters replaced, two tabs here.
  EXPECT_EQ(ReplaceCharWithSpace(text, u'\t'), 2);
  EXPECT_EQ(text, u"a b ");
  EXPECT_EQ(ReplaceCharWithSpace(text, u' '), 0);
  // A space or '>' ends a tag name and a '/' does not; IsTagEndOrSlash also accepts '/'.
  EXPECT_TRUE(IsTagEnd(u' ') && IsTagEnd(u'>') && !IsTagEnd(u'/'));
  EXPECT_TRUE(IsTagEndOrSlash(u'/') && !IsTagEndOrSlash(u'x'));
}
