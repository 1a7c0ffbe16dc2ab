// GIF pictures by our own reader: the first image only, LZW-decoded into
// A8R8G8B8 texels. (The GIF reader of SDL2_image frees memory it does not
// own on some damaged files, so GIF does not go through it.)
#include <cstring>

#include "platform/gfx/pictures/picture_loader_gif.h"

#include "platform/gfx/pictures/byte_order.h"

namespace platform::gfx {

using byte_order::Le16;

bool ParseGif(const uint8_t* d, size_t n, GifImage* out) {
  if (n < 13 || (std::memcmp(d, "GIF87a", 6) != 0 && std::memcmp(d, "GIF89a", 6) != 0)) return false;
  GifImage g;
  auto table = [&](size_t at, uint8_t flags) -> bool {
    const size_t entries = size_t(2) << (flags & 7);
    if (at + entries * 3 > n) return false;
    g.colours.assign(d + at, d + at + entries * 3);
    return true;
  };
  size_t pos = 13;
  if (d[10] & 0x80) {
    if (!table(pos, d[10])) return false;
    pos += size_t(3) << ((d[10] & 7) + 1);
  }
  while (pos < n) {
    if (d[pos] == 0x21) {  // extension: label, then sub-blocks up to an empty one
      if (n - pos >= 7 && d[pos + 1] == 0xF9 && d[pos + 2] == 4 && (d[pos + 3] & 1)) g.transparent = d[pos + 6];
      pos += 2;
      while (pos < n && d[pos] != 0) pos += size_t(d[pos]) + 1;
      if (pos >= n) return false;
      ++pos;
    } else if (d[pos] == 0x2C) {
      if (n - pos < 11) return false;
      g.width = Le16(d + pos + 5);
      g.height = Le16(d + pos + 7);
      const uint8_t flags = d[pos + 9];
      g.interlaced = (flags & 0x40) != 0;
      pos += 10;
      if (flags & 0x80) {
        if (!table(pos, flags)) return false;
        pos += size_t(3) << ((flags & 7) + 1);
      }
      if (pos >= n || d[pos] < 2 || d[pos] > 11) return false;
      g.minCodeSize = d[pos++];
      while (pos < n && d[pos] != 0) {
        const size_t length = d[pos];
        if (length > n - pos - 1) return false;
        g.data.insert(g.data.end(), d + pos + 1, d + pos + 1 + length);
        pos += length + 1;
      }
      if (pos >= n) return false;  // no terminating empty block
      *out = std::move(g);
      return true;
    } else {
      return false;  // the trailer or anything else before an image: no picture
    }
  }
  return false;
}

void DecodeGif(const GifImage& g, std::vector<uint8_t>* bgra) {
  const size_t pixels = size_t(g.width) * g.height;
  std::vector<uint8_t> indices;
  indices.reserve(pixels);
  // LZW with codes of growing width; a damaged stream ends the picture early.
  const int clear = 1 << g.minCodeSize, end = clear + 1;
  std::vector<uint16_t> prefix(4096);
  std::vector<uint8_t> suffix(4096), stack;
  for (int i = 0; i < clear; ++i) suffix[size_t(i)] = uint8_t(i);
  int width = g.minCodeSize + 1, next = end + 1, previous = -1;
  uint32_t bits = 0;
  int count = 0;
  size_t at = 0;
  uint8_t first = 0;
  while (indices.size() < pixels) {
    while (count < width && at < g.data.size()) {
      bits |= uint32_t(g.data[at++]) << count;
      count += 8;
    }
    if (count < width) break;
    const int code = int(bits & ((1u << width) - 1));
    bits >>= width;
    count -= width;
    if (code == clear) {
      width = g.minCodeSize + 1;
      next = end + 1;
      previous = -1;
      continue;
    }
    if (code == end) break;
    if (previous < 0) {
      if (code >= clear) break;
      indices.push_back(uint8_t(code));
      first = uint8_t(code);
      previous = code;
      continue;
    }
    int c = code;
    stack.clear();
    if (code >= next) {
      if (code > next) break;  // not a code yet: damaged
      stack.push_back(first);
      c = previous;
    }
    while (c >= clear) {
      stack.push_back(suffix[size_t(c)]);
      c = prefix[size_t(c)];
    }
    first = uint8_t(c);
    stack.push_back(first);
    for (auto it = stack.rbegin(); it != stack.rend() && indices.size() < pixels; ++it) indices.push_back(*it);
    if (next < 4096) {
      prefix[size_t(next)] = uint16_t(previous);
      suffix[size_t(next)] = first;
      ++next;
      if (next == (1 << width) && width < 12) ++width;
    }
    previous = code;
  }
  indices.resize(pixels, 0);

  // Interlaced pictures store rows 0, 8, 16.., then 4, 12.., then 2, 6.., then 1, 3...
  std::vector<uint32_t> rowOf(g.height);
  if (g.interlaced) {
    uint32_t r = 0;
    const uint32_t starts[4] = {0, 4, 2, 1}, steps[4] = {8, 8, 4, 2};
    for (int pass = 0; pass < 4; ++pass) {
      for (uint32_t y = starts[pass]; y < g.height; y += steps[pass]) rowOf[r++] = y;
    }
  } else {
    for (uint32_t y = 0; y < g.height; ++y) rowOf[y] = y;
  }
  bgra->assign(pixels * 4, 0);
  const size_t entries = g.colours.size() / 3;
  for (uint32_t r = 0; r < g.height; ++r) {
    for (uint32_t x = 0; x < g.width; ++x) {
      const uint8_t i = indices[size_t(r) * g.width + x];
      uint8_t* p = bgra->data() + (size_t(rowOf[r]) * g.width + x) * 4;
      if (i < entries) {
        p[0] = g.colours[i * 3 + 2];
        p[1] = g.colours[i * 3 + 1];
        p[2] = g.colours[i * 3];
      } else {
        p[0] = p[1] = p[2] = entries ? 0 : i;  // no colour table: grey levels
      }
      p[3] = int(i) == g.transparent ? 0 : 255;
    }
  }
}

}  // namespace platform::gfx
