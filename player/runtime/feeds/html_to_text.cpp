/*
 * Converts an HTML fragment into plain text in two passes and provides the small helpers feed
 * reading uses. FirstPass walks the markup, keeps text runs, turns block and list tags into line
 * breaks, indentation and list markers, and drops every other tag; it throws once its output grows
 * past a limit derived from the destination capacity. SecondPass then trims the ends, collapses
 * blanks and decodes character references, and HtmlToText copies the result into the caller's
 * buffer with a terminator.
 */
#include "player/runtime/feeds/html_to_text.h"

#include <algorithm>
#include <climits>
#include <map>

#include "platform/core/blanks.h"
#include "platform/core/text.h"

namespace player::runtime {

// Each name carries its semicolon and is compared case-sensitively right after '&', first entry
// first; a reference without its semicolon, such as "&amp", stays literal.
const NamedCharacter kNamedCharacters[139] = {
    {u"nbsp;", 0x00A0},   {u"amp;", 0x0026},    {u"apos;", 0x0027},   {u"bull;", 0x2022},   {u"cent;", 0x00A2},
    {u"copy;", 0x00A9},   {u"euro;", 0x20AC},   {u"gt;", 0x003E},     {u"hellip;", 0x2026}, {u"ldquo;", 0x201C},
    {u"lt;", 0x003C},     {u"lsquo;", 0x2018},  {u"ndash;", 0x2013},  {u"mdash;", 0x2014},  {u"pound;", 0x00A3},
    {u"quot;", 0x0022},   {u"reg;", 0x00AE},    {u"rdquo;", 0x201D},  {u"rsquo;", 0x2019},  {u"trade;", 0x2122},
    {u"acute;", 0x00B4},  {u"curren;", 0x00A4}, {u"dagger;", 0x2020}, {u"Dagger;", 0x2021}, {u"deg;", 0x00B0},
    {u"divide;", 0x00F7}, {u"frac12;", 0x00BD}, {u"frac14;", 0x00BC}, {u"frac34;", 0x00BE}, {u"laquo;", 0x00AB},
    {u"lsaquo;", 0x2039}, {u"middot;", 0x00B7}, {u"raquo;", 0x00BB},  {u"rsaquo;", 0x203A}, {u"sup1;", 0x00B9},
    {u"sup2;", 0x00B2},   {u"sup3;", 0x00B3},   {u"tilde;", 0x02DC},  {u"times;", 0x00D7},  {u"yen;", 0x00A5},
    {u"Agrave;", 0x00C0}, {u"Aacute;", 0x00C1}, {u"Acirc;", 0x00C2},  {u"Atilde;", 0x00C3}, {u"Auml;", 0x00C4},
    {u"Aring;", 0x00C5},  {u"AElig;", 0x00C6},  {u"Ccedil;", 0x00C7}, {u"Egrave;", 0x00C8}, {u"Eacute;", 0x00C9},
    {u"Ecirc;", 0x00CA},  {u"Euml;", 0x00CB},   {u"Igrave;", 0x00CC}, {u"Iacute;", 0x00CD}, {u"Icirc;", 0x00CE},
    {u"Iuml;", 0x00CF},   {u"ETH;", 0x00D0},    {u"Ntilde;", 0x00D1}, {u"Ograve;", 0x00D2}, {u"Oacute;", 0x00D3},
    {u"Ocirc;", 0x00D4},  {u"Otilde;", 0x00D5}, {u"Ouml;", 0x00D6},   {u"Oslash;", 0x00D8}, {u"Ugrave;", 0x00D9},
    {u"Uacute;", 0x00DA}, {u"Ucirc;", 0x00DB},  {u"Uuml;", 0x00DC},   {u"Yacute;", 0x00DD}, {u"THORN;", 0x00DE},
    {u"szlig;", 0x00DF},  {u"agrave;", 0x00E0}, {u"aacute;", 0x00E1}, {u"acirc;", 0x00E2},  {u"atilde;", 0x00E3},
    {u"auml;", 0x00E4},   {u"aring;", 0x00E5},  {u"aelig;", 0x00E6},  {u"ccedil;", 0x00E7}, {u"egrave;", 0x00E8},
    {u"eacute;", 0x00E9}, {u"ecirc;", 0x00EA},  {u"euml;", 0x00EB},   {u"igrave;", 0x00EC}, {u"iacute;", 0x00ED},
    {u"icirc;", 0x00EE},  {u"iuml;", 0x00EF},   {u"eth;", 0x00F0},    {u"ntilde;", 0x00F1}, {u"ograve;", 0x00F2},
    {u"oacute;", 0x00F3}, {u"ocirc;", 0x00F4},  {u"otilde;", 0x00F5}, {u"ouml;", 0x00F6},   {u"oslash;", 0x00F8},
    {u"ugrave;", 0x00F9}, {u"uacute;", 0x00FA}, {u"ucirc;", 0x00FB},  {u"uuml;", 0x00FC},   {u"yacute;", 0x00FD},
    {u"thorn;", 0x00FE},  {u"yuml;", 0x00FF},   {u"and;", 0x2227},    {u"brvbar;", 0x00A6}, {u"cedil;", 0x00B8},
    {u"ge;", 0x2265},     {u"iexcl;", 0x00A1},  {u"infin;", 0x221E},  {u"iquest;", 0x00BF}, {u"le;", 0x2264},
    {u"lowast;", 0x2217}, {u"loz;", 0x25CA},    {u"macr;", 0x00AF},   {u"micro;", 0x00B5},  {u"minus;", 0x2212},
    {u"ne;", 0x2260},     {u"oplus;", 0x2295},  {u"otimes;", 0x2297}, {u"or;", 0x2228},     {u"ordm;", 0x00BA},
    {u"oline;", 0x203E},  {u"prime;", 0x2032}, {u"Prime;", 0x2033},  {u"sdot;", 0x22C5},   {u"sect;", 0x00A7},
    {u"sim;", 0x223C},    {u"sum;", 0x2211},    {u"there4;", 0x2234}, {u"uml;", 0x00A8},    {u"larr;", 0x2190},
    {u"uarr;", 0x2191},   {u"rarr;", 0x2192},   {u"darr;", 0x2193},   {u"harr;", 0x2194},   {u"crarr;", 0x21B5},
    {u"spades;", 0x2660}, {u"clubs;", 0x2663},  {u"hearts;", 0x2665}, {u"diams;", 0x2666},
};

namespace {

// The result both for output that outgrows the first pass's limit and for a result that does not
// fit the destination.
constexpr HRESULT kInsufficientBuffer = HRESULT_FROM_WIN32(ERROR_INSUFFICIENT_BUFFER);
constexpr char16_t kNbsp = 0x00A0;
constexpr char16_t kLineBreak = u'\n';

// White space as the trimming of the text knows it: the C runtime's blanks and
// Unicode's spaces, the no-break space among them (whatever the locale says).
bool IsWhiteSpace(char16_t c) {
  return platform::IsSpace(c) || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

// _wtoi: blanks, a sign, digits; clamped to int's range.
int ToInt(std::u16string_view s) { return static_cast<int>(platform::ReadInteger(s, INT_MIN, INT_MAX)); }

class FirstPass {
 public:
  // With capacity 100 and a 40-character source the pass gives up once its output passes 100 + 120
  // + 16 = 236 characters.
  FirstPass(std::u16string_view source, uint32_t capacity)
      // No result fits once the output is this long: the second pass removes
      // at most the source's own text and the breaks and indentation at the ends.
      : source_(source), limit_(uint64_t{capacity} + 3 * uint64_t{source.size()} + 16) {}

  // A tag is the span from a '<' to the next '>'; a '<' without a later '>' is kept as text
  // together with everything after it. Tags the table does not know produce nothing.
  std::u16string Run() {
    size_t cursor = 0;
    while (cursor < source_.size()) {
      const size_t open = source_.find(u'<', cursor);
      if (open == std::u16string_view::npos) {
        TextRun(source_.substr(cursor));
        break;
      }
      TextRun(source_.substr(cursor, open - cursor));
      const size_t close = source_.find(u'>', open + 1);
      if (close == std::u16string_view::npos) {
        TextRun(source_.substr(open));
        break;
      }
      cursor = close + 1;
      Tag(source_.substr(open, cursor - open), cursor);
    }
    return std::move(out_);
  }

 private:
  void Grow() {
    // Checked after each append, so the output can pass the limit by one append before the throw
    // ends the pass.
    if (out_.size() > limit_) ThrowHr(kInsufficientBuffer);
  }
  void Append(char16_t c, size_t count = 1) {
    out_.append(count, c);
    Grow();
  }
  void Append(std::u16string_view s) {
    out_.append(s);
    Grow();
  }

  // Outside pre, tabs and line ends become blanks that the second pass collapses; inside pre they
  // are kept, though runs of blanks still collapse later.
  void TextRun(std::u16string_view run) {
    std::u16string text(run);
    if (!inPre_) {
      ReplaceCharWithSpace(text, u'\t');
      ReplaceCharWithSpace(text, u'\r');
      ReplaceCharWithSpace(text, u'\n');
    }
    Append(text);
  }

  enum Test { kTagEnd, kTagEndOrSlash, kDigit, kNone };
  enum Action { kPre, kEndPre, kBreak, kUl, kOl, kLi, kEndLi, kEndList, kTable, kEndTr, kEndTable, kStyle };

  // The first prefix that matches decides, even when its follow-up test fails: "</pre" must stay
  // ahead of "</p", and "<link>" stops at "<li" and does nothing. Matching is ASCII
  // case-insensitive.
  void Tag(std::u16string_view tag, size_t& cursor) {
    static constexpr struct {
      std::u16string_view prefix;
      Test test;
      Action action;
    } kTags[] = {
        {u"<pre", kTagEnd, kPre},          {u"</pre", kTagEnd, kEndPre},   {u"</p", kTagEnd, kBreak},
        {u"</h", kDigit, kBreak},          {u"<br", kTagEndOrSlash, kBreak}, {u"<ul", kTagEnd, kUl},
        {u"<ol", kTagEnd, kOl},            {u"<li", kTagEndOrSlash, kLi},  {u"</li>", kNone, kEndLi},
        {u"</ol>", kNone, kEndList},       {u"</ul>", kNone, kEndList},    {u"<table", kTagEnd, kTable},
        {u"</tr", kTagEnd, kEndTr},        {u"</table", kTagEnd, kEndTable}, {u"</div", kTagEnd, kBreak},
        {u"<style", kTagEndOrSlash, kStyle},
    };
    for (const auto& t : kTags) {
      if (!platform::AsciiStartsWithNoCase(tag, t.prefix)) continue;
      // When the tag ends right at the prefix, next is 0 and only kNone entries pass.
      const char16_t next = tag.size() > t.prefix.size() ? tag[t.prefix.size()] : 0;
      const bool pass = t.test == kNone || (t.test == kTagEnd && IsTagEnd(next)) ||
                        (t.test == kTagEndOrSlash && IsTagEndOrSlash(next)) ||
                        (t.test == kDigit && next >= u'1' && next <= u'9');
      if (pass) Act(t.action, tag, cursor);
      return;
    }
  }

  void Act(Action action, std::u16string_view tag, size_t& cursor) {
    switch (action) {
      case kPre:
        inPre_ = true;
        break;
      case kEndPre:
        inPre_ = false;
        Append(kLineBreak);
        break;
      case kBreak:
        Append(kLineBreak);
        break;
      case kUl:
        ++depth_;
        // Bullet styles follow depth: depth 1 gives a bullet, 2 a white bullet, and 3 or deeper
        // falls to the default square.
        styles_[depth_] = std::min(depth_, 3);
        itemPending_ = false;
        Append(kLineBreak);
        break;
      case kOl:
        OrderedList(tag);
        break;
      case kLi:
        ListItem();
        break;
      case kEndLi:
        if (itemPending_) Append(kLineBreak);
        itemPending_ = false;
        break;
      case kEndList:
        --depth_;
        // Leaving the outermost list always breaks the line; a nested one does so only while an
        // item is still open.
        if (depth_ == 0 || itemPending_) Append(kLineBreak);
        itemPending_ = false;
        break;
      case kTable:
        ++tableDepth_;
        break;
      case kEndTr:
        // Only rows of the outermost table end a line; rows of nested tables run on.
        if (tableDepth_ == 1) Append(kLineBreak);
        break;
      case kEndTable:
        --tableDepth_;
        if (tableDepth_ == 0) Append(kLineBreak);
        break;
      case kStyle: {
        // Skipped up to its end tag, written exactly so.
        size_t end = source_.find(u"</style>", cursor);
        if (end == std::u16string_view::npos) end = source_.find(u"</STYLE>", cursor);
        if (end != std::u16string_view::npos) cursor = end + 8;
        break;
      }
    }
  }

  // The list type is looked for anywhere in the lowercased tag, so "lower-alpha" inside a style
  // attribute counts too; without a keyword the list is numbered.
  void OrderedList(std::u16string_view tag) {
    ++depth_;
    const std::u16string lower = platform::AsciiLower(tag);
    int style = 0x41;
    if (lower.find(u"lower-alpha") != std::u16string::npos) {
      style = 0x42;
    } else if (lower.find(u"upper-alpha") != std::u16string::npos) {
      style = 0x43;
    } else if (lower.find(u"lower-latin") != std::u16string::npos) {
      style = 0x44;
    } else if (lower.find(u"upper-latin") != std::u16string::npos) {
      style = 0x45;
    }
    int counter = 1;
    const size_t start = lower.find(u"start");
    // For <ol start="5"> the scan skips '=' and '"' to reach the 5, and counter becomes 5; text
    // that reads as no number gives 1, while an explicit 0 stays 0.
    if (start != std::u16string::npos) {
      size_t i = start + 5;
      while (i < lower.size() && lower[i] != u'>' &&
             (lower[i] == u' ' || lower[i] == u'"' || lower[i] == u'\'' || lower[i] == u'=')) {
        ++i;
      }
      counter = ToInt(std::u16string_view(lower).substr(i));
      if (counter == 0 && !(i < lower.size() && lower[i] == u'0')) counter = 1;
    }
    styles_[depth_] = style;
    counters_[depth_] = counter;
    itemPending_ = false;
    Append(kLineBreak);
  }

  // An item that starts while the previous one is still open first ends its line. The marker is
  // indented three no-break spaces per depth and followed by two; item 3 of a numbered list at
  // depth 2 gives six no-break spaces, "3.", then two more. No-break spaces survive blank
  // collapsing, so the indentation keeps.
  void ListItem() {
    if (itemPending_) {
      Append(kLineBreak);
    } else {
      itemPending_ = true;
    }
    if (depth_ > 0) Append(kNbsp, 3 * static_cast<size_t>(depth_));
    // Outside any list no style is stored, so the item gets the default square; counters_[depth_]
    // inserts a 0 counter when the depth has none.
    const int style = styles_.count(depth_) ? styles_[depth_] : 0;
    int& counter = counters_[depth_];
    switch (style) {
      case 1: Append(u'\u2022'); break;
      case 2: Append(u'\u25E6'); break;
      case 0x41: Append(platform::ToU16(counter) + u"."); break;
      // Letters count from 1: counter 1 gives 'a' (0x60 + 1) and 26 gives 'z'; past that the
      // characters following the alphabet appear, with no wrap.
      case 0x42: case 0x44: Append(static_cast<char16_t>(static_cast<uint32_t>(counter) + 0x60)); Append(u'.'); break;
      case 0x43: case 0x45: Append(static_cast<char16_t>(static_cast<uint32_t>(counter) + 0x40)); Append(u'.'); break;
      default: Append(u'\u25A0'); break;
    }
    // Only numbered and lettered lists advance, stopping at INT_MAX so the counter cannot
    // overflow.
    if (style >= 0x41 && style <= 0x45 && counter < INT_MAX) ++counter;
    Append(kNbsp, 2);
  }

  std::u16string_view source_;
  uint64_t limit_;
  std::u16string out_;
  bool inPre_ = false;
  int depth_ = 0;
  bool itemPending_ = false;
  int tableDepth_ = 0;
  std::map<int, int> styles_;
  std::map<int, int> counters_;
};

// Appends the UTF-16 form of a referenced code point; what is no character
// (a surrogate, beyond U+10FFFF) becomes U+FFFD.
void AppendCodePoint(std::u16string& out, uint32_t cp) {
  // Example: U+1F600 becomes 0x1F600 - 0x10000 = 0xF600, so the high unit is 0xD800 + 0x3D =
  // 0xD83D and the low unit is 0xDC00 + 0x200 = 0xDE00.
  if (cp >= 0xD800 && cp <= 0xDFFF) cp = 0xFFFD;
  if (cp > 0x10FFFF) cp = 0xFFFD;
  if (cp <= 0xFFFF) {
    out.push_back(static_cast<char16_t>(cp));
    return;
  }
  cp -= 0x10000;
  out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
  out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
}

// "%u" or "%x" as scanf reads them after "#" or "#x": blanks, a sign, digits
// (and "0x" in hex); a negative number wraps round as an unsigned one does.
bool ReadNumber(std::u16string_view s, size_t i, int base, uint32_t& value) {
  // The start is clamped to the text's length, so a reference at the very end reads nothing. "-1"
  // wraps to 0xFFFFFFFF, which AppendCodePoint turns into U+FFFD.
  size_t used = 0;
  const long long read =
      platform::ReadInteger(s.substr(std::min(i, s.size())), -0xFFFFFFFFLL, 0xFFFFFFFFLL, base, &used);
  if (used == 0) return false;
  value = static_cast<uint32_t>(read);
  return true;
}

// References are decoded after trimming and collapsing, so blanks and no-break spaces they produce
// are neither trimmed nor collapsed.
std::u16string SecondPass(std::u16string text) {
  // Trim white space (the no-break space included) at both ends.
  size_t b = 0, e = text.size();
  while (b < e && IsWhiteSpace(text[b])) ++b;
  while (e > b && IsWhiteSpace(text[e - 1])) --e;
  // Runs of blanks become one; a blank after a line break goes.
  std::u16string collapsed;
  collapsed.reserve(e - b);
  for (size_t i = b; i < e; ++i) {
    const char16_t c = text[i];
    // Only ' ' collapses; no-break spaces, and tabs kept inside pre, pass through unchanged.
    if (c == u' ' && !collapsed.empty() && (collapsed.back() == u' ' || collapsed.back() == kLineBreak)) continue;
    collapsed.push_back(c);
  }
  // Character references, one level.
  std::u16string out;
  out.reserve(collapsed.size());
  const std::u16string_view s(collapsed);
  for (size_t i = 0; i < s.size();) {
    if (s[i] != u'&') {
      out.push_back(s[i++]);
      continue;
    }
    if (i + 1 < s.size() && s[i + 1] == u'#') {
      uint32_t value = 0;
      // Decimal is tried first; "&#x41;" fails it because no digit comes before the x, and is then
      // read in hex as 0x41.
      const bool read = ReadNumber(s, i + 2, 10, value) ||
                        (i + 2 < s.size() && s[i + 2] == u'x' && ReadNumber(s, i + 3, 16, value));
      if (read && value != 0) {
        AppendCodePoint(out, value);
        // The reference is consumed up to the next ';', or to the end of the text when there is
        // none.
        const size_t semicolon = s.find(u';', i);
        i = semicolon == std::u16string_view::npos ? s.size() : semicolon + 1;
        continue;
      }
      // A zero or unreadable number keeps the '&', and scanning resumes at the '#'.
      out.push_back(u'&');
      ++i;
      continue;
    }
    bool matched = false;
    for (const NamedCharacter& named : kNamedCharacters) {
      // substr clamps at the text's end, so a short tail simply fails to match.
      if (s.substr(i + 1, named.name.size()) == named.name) {
        out.push_back(named.character);
        i += 1 + named.name.size();
        matched = true;
        break;
      }
    }
    if (!matched) {
      out.push_back(u'&');
      ++i;
    }
  }
  return out;
}

}  // namespace

bool IsTagEnd(char16_t c) { return c == u' ' || c == u'>'; }
bool IsTagEndOrSlash(char16_t c) { return c == u' ' || c == u'/' || c == u'>'; }

// Returns how many characters changed; replacing a blank with a blank is reported as 0.
int ReplaceCharWithSpace(std::u16string& text, char16_t c) {
  if (c == u' ') return 0;
  int count = 0;
  for (char16_t& x : text) {
    if (x == c) {
      x = u' ';
      ++count;
    }
  }
  return count;
}

// Capacity counts the terminator, so a 9-character result needs at least 10. The destination is
// emptied first, so a failure after this point leaves an empty string.
HRESULT HtmlToText(const char16_t* source, char16_t* destination, uint32_t capacity) {
  if (!source || !destination) return E_POINTER;
  if (capacity == 0) return E_INVALIDARG;
  destination[0] = 0;
  return HrGuard(
      [&]() -> HRESULT {
        const std::u16string_view src(source);
        const std::u16string result = SecondPass(FirstPass(src, capacity).Run());
        if (result.size() + 1 > capacity) return kInsufficientBuffer;
        std::copy(result.begin(), result.end(), destination);
        destination[result.size()] = 0;
        return S_OK;
      },
      E_UNEXPECTED);
}

// Fails only for a null source. A '<' with no later '>' ends the scan, and it is kept along with
// the rest of the text.
bool StripMarkupTags(const char16_t* source, std::u16string& out) {
  if (!source) return false;
  // Removing the first "<...>" span and searching again from the start is the
  // same as one pass: nothing before the first "<" can start a span.
  const std::u16string_view s(source);
  std::u16string text;
  text.reserve(s.size());
  size_t i = 0;
  while (i < s.size()) {
    const size_t open = s.find(u'<', i);
    if (open == std::u16string_view::npos) break;
    const size_t close = s.find(u'>', open + 1);
    if (close == std::u16string_view::npos) break;
    text.append(s.substr(i, open - i));
    i = close + 1;
  }
  text.append(s.substr(i));
  out = std::move(text);
  return true;
}

}  // namespace player::runtime
