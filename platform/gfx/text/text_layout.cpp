#include "platform/gfx/text/text_layout.h"

#include <algorithm>
#include <cstdint>

#include "platform/core/text.h"

namespace platform::gfx {

namespace {

constexpr int kTabStopChars = 8;

struct TextLine {
  std::u32string text;  // spaces at a word-break edge removed
  int width = 0;
};

class Measurer {
 public:
  Measurer(GlyphAtlas& atlas, DWORD format) : atlas_(atlas), format_(format) {
    tab_ = std::max(1, kTabStopChars * atlas.AverageCharWidth());
  }
  // The pen position after `ch` drawn at `x`.
  int Advance(char32_t ch, int x) {
    if (ch == U'\t') return (format_ & DT_EXPANDTABS) ? (x / tab_ + 1) * tab_ : x + atlas_.Glyph(U' ').advance;
    return x + atlas_.Glyph(ch).advance;
  }
  int Width(const std::u32string& s) {
    int x = 0;
    for (char32_t ch : s) x = Advance(ch, x);
    return x;
  }

 private:
  GlyphAtlas& atlas_;
  DWORD format_;
  int tab_;
};

// Where a line may break, as DrawText breaks words: at blanks and tabs only (line
// breaks have already split the paragraphs; other control characters are glyphs).
bool IsWordBreak(char32_t ch) { return ch == U' ' || ch == U'\t'; }

int32_t Clamp32(int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }

// Breaks one paragraph into lines no wider than `maxWidth` where it can.
void BreakParagraph(const std::u32string& para, int64_t maxWidth, Measurer& m, std::vector<TextLine>* lines) {
  TextLine line;
  size_t i = 0;
  while (i < para.size()) {
    size_t blankEnd = i;
    while (blankEnd < para.size() && IsWordBreak(para[blankEnd])) ++blankEnd;
    size_t wordEnd = blankEnd;
    while (wordEnd < para.size() && !IsWordBreak(para[wordEnd])) ++wordEnd;
    std::u32string candidate = line.text + para.substr(i, wordEnd - i);
    const int width = m.Width(candidate);
    if (width > maxWidth && !line.text.empty() && wordEnd > blankEnd) {
      lines->push_back(line);  // the blanks at the break are dropped
      line.text = para.substr(blankEnd, wordEnd - blankEnd);
      line.width = m.Width(line.text);
    } else {
      line.text = std::move(candidate);
      line.width = width;
    }
    i = wordEnd;
  }
  // Blanks after the last word are kept for measuring, as on any line without a break.
  lines->push_back(line);
}

}  // namespace

int LayoutText(GlyphAtlas& atlas, std::u16string_view text, RECT* rect, DWORD format, D3DCOLOR color,
               std::vector<SpriteQuad>* quads) {
  if (!rect) return 0;
  Measurer m(atlas, format);
  const std::u32string all = platform::Utf16ToUtf32(text);
  const bool single = format & DT_SINGLELINE;
  // Positions in 64 bits: callers pass rectangles reaching to the largest int.
  const int64_t maxWidth = int64_t{rect->right} - rect->left;

  std::vector<TextLine> lines;
  std::u32string para;
  auto endParagraph = [&] {
    if (single || !(format & DT_WORDBREAK)) lines.push_back({para, m.Width(para)});
    else BreakParagraph(para, maxWidth, m, &lines);
    para.clear();
  };
  for (size_t i = 0; i < all.size(); ++i) {
    const char32_t ch = all[i];
    if (ch == U'\r' || ch == U'\n') {
      if (single) continue;
      if (ch == U'\r' && i + 1 < all.size() && all[i + 1] == U'\n') ++i;
      endParagraph();
    } else {
      para.push_back(ch);
    }
  }
  if (!all.empty()) endParagraph();

  const int lineHeight = atlas.LineHeight();
  const int height = static_cast<int>(lines.size()) * lineHeight;
  int widest = 0;
  for (const TextLine& l : lines) widest = std::max(widest, l.width);
  if (format & DT_CALCRECT) {
    rect->right = Clamp32(int64_t{rect->left} + widest);
    rect->bottom = Clamp32(int64_t{rect->top} + height);
    return height;
  }

  int64_t top = rect->top;
  if (single && (format & DT_VCENTER)) top += (int64_t{rect->bottom} - rect->top - lineHeight) / 2;
  else if (single && (format & DT_BOTTOM)) top = int64_t{rect->bottom} - lineHeight;
  const bool clip = !(format & DT_NOCLIP);
  for (size_t n = 0; n < lines.size() && quads; ++n) {
    const TextLine& line = lines[n];
    int64_t x = rect->left;
    if (format & DT_CENTER) x += (maxWidth - line.width) / 2;
    else if (format & DT_RIGHT) x = int64_t{rect->right} - line.width;
    const int64_t baseline = top + static_cast<int64_t>(n) * lineHeight + atlas.Ascent();
    int pen = 0;
    for (char32_t ch : line.text) {
      const AtlasGlyph g = atlas.Glyph(ch);  // a copy: later glyphs may rehash the table
      const int64_t gx = x + pen + g.left, gy = baseline - g.top;
      pen = m.Advance(ch, pen);
      if (g.width == 0 || IsWordBreak(ch)) continue;
      int64_t l = gx, t = gy, r = gx + g.width, b = gy + g.height;
      if (clip) {
        l = std::max<int64_t>(l, rect->left);
        t = std::max<int64_t>(t, rect->top);
        r = std::min<int64_t>(r, rect->right);
        b = std::min<int64_t>(b, rect->bottom);
        if (l >= r || t >= b) continue;
      }
      quads->push_back({float(l), float(t), float(r), float(b), float(g.x + l - gx), float(g.y + t - gy),
                        float(g.x + r - gx), float(g.y + b - gy), color});
    }
  }
  return Clamp32(top - rect->top + height);
}

}  // namespace platform::gfx
