// GIF pictures by our own reader: the first image only, LZW-decoded into
// A8R8G8B8 texels as its data is read. (The GIF reader of SDL2_image frees
// memory it does not own on some damaged files, so GIF does not go through it.)
#include "platform/gfx/pictures/picture_loader_gif.h"

#include <cstring>

#include "platform/gfx/pictures/byte_order.h"
#include "platform/gfx/pictures/scatter_sampler.h"

namespace platform::gfx {

using byte_order::Le16;

bool ParseGif(const PictureSource& source, GifImage* out) {
  SourceReader in(source);
  const uint8_t* d = in.Take(13);
  if (!d || (std::memcmp(d, "GIF87a", 6) != 0 && std::memcmp(d, "GIF89a", 6) != 0)) return false;
  GifImage g;
  auto table = [&](uint8_t flags) -> bool {
    const size_t bytes = (size_t(2) << (flags & 7)) * 3;
    const uint8_t* t = in.Take(bytes);
    if (!t) return false;
    g.colours.assign(t, t + bytes);
    return true;
  };
  if ((d[10] & 0x80) && !table(d[10])) return false;
  for (;;) {
    const uint8_t* introducer = in.Take(1);
    if (!introducer) return false;
    if (*introducer == 0x21) {  // extension: label, then sub-blocks up to an empty one
      const uint8_t* label = in.Take(1);
      if (!label) return false;
      bool first = true;
      for (;;) {
        const uint8_t* length = in.Take(1);
        if (!length) return false;
        if (*length == 0) break;
        const uint8_t* block = in.Take(*length);
        if (!block) return false;
        if (first && *label == 0xF9 && *length == 4 && (block[0] & 1)) g.transparent = block[3];
        first = false;
      }
    } else if (*introducer == 0x2C) {
      const uint8_t* desc = in.Take(9);
      if (!desc) return false;
      g.width = Le16(desc + 4);
      g.height = Le16(desc + 6);
      const uint8_t flags = desc[8];
      g.interlaced = (flags & 0x40) != 0;
      if ((flags & 0x80) && !table(flags)) return false;
      const uint8_t* codeSize = in.Take(1);
      if (!codeSize || *codeSize < 2 || *codeSize > 11) return false;
      g.minCodeSize = *codeSize;
      g.dataAt = in.Position();
      *out = std::move(g);
      return true;
    } else {
      return false;  // the trailer or anything else before an image: no picture
    }
  }
}

bool ParseGif(const uint8_t* data, size_t size, GifImage* out) { return ParseGif(PictureSource(data, size), out); }

namespace {

// The bytes of the image's sub-blocks, one after another, up to the empty one.
class SubBlocks {
 public:
  SubBlocks(const PictureSource& source, uint64_t at) : in_(source, at) {}

  // False at the data's end; *cut when the source ended before it.
  bool Next(uint8_t* out) {
    if (left_ == 0) {
      if (ended_) return false;
      const uint8_t* length = in_.Take(1);
      if (!length || *length == 0) {
        ended_ = true;
        cut_ = !length;
        return false;
      }
      left_ = *length;
    }
    const uint8_t* byte = in_.Take(1);
    if (!byte) {
      ended_ = cut_ = true;
      left_ = 0;
      return false;
    }
    --left_;
    *out = *byte;
    return true;
  }
  bool Cut() const { return cut_; }

 private:
  SourceReader in_;
  uint32_t left_ = 0;
  bool ended_ = false, cut_ = false;
};

}  // namespace

void DecodeGif(const PictureSource& source, const GifImage& g, uint32_t factor, std::vector<uint8_t>* bgra,
               bool* cut) {
  *cut = false;
  ScatterSampler shrink(bgra);
  shrink.Start(g.width, g.height, factor);
  // Each index's texel; past the colour table, black (grey levels without one).
  const size_t entries = g.colours.size() / 3;
  uint8_t colours[256][4];
  for (int i = 0; i < 256; ++i) {
    uint8_t* p = colours[i];
    if (size_t(i) < entries) {
      p[0] = g.colours[size_t(i) * 3 + 2];
      p[1] = g.colours[size_t(i) * 3 + 1];
      p[2] = g.colours[size_t(i) * 3];
    } else {
      p[0] = p[1] = p[2] = entries ? 0 : uint8_t(i);
    }
    p[3] = i == g.transparent ? 0 : 255;
  }
  // Interlaced pictures store rows 0, 8, 16.., then 4, 12.., then 2, 6.., then 1, 3...
  const uint32_t starts[4] = {0, 4, 2, 1}, steps[4] = {8, 8, 4, 2};
  int pass = 0;
  uint32_t y = 0, stored = 0;  // the row being filled, and how many rows are done
  std::vector<uint8_t> indices(g.width), row(size_t(g.width) * 4);
  uint32_t x = 0;
  auto endRow = [&] {
    if (shrink.RowWeight(y) > 0) {
      for (uint32_t i = 0; i < g.width; ++i) std::memcpy(&row[size_t(i) * 4], colours[indices[i]], 4);
      shrink.AddRow(y, row.data());
    }
    std::fill(indices.begin(), indices.end(), 0);
    x = 0;
    ++stored;
    if (!g.interlaced) {
      ++y;
      return;
    }
    y += steps[pass];
    while (pass < 3 && y >= g.height) y = starts[++pass];
  };
  auto put = [&](uint8_t index) {
    indices[x++] = index;
    if (x == g.width) endRow();
  };
  if (g.width > 0) {
    // LZW with codes of growing width; a damaged stream ends the picture early.
    SubBlocks data(source, g.dataAt);
    const int clear = 1 << g.minCodeSize, end = clear + 1;
    std::vector<uint16_t> prefix(4096);
    std::vector<uint8_t> suffix(4096), stack;
    for (int i = 0; i < clear; ++i) suffix[size_t(i)] = uint8_t(i);
    int width = g.minCodeSize + 1, next = end + 1, previous = -1;
    uint32_t bits = 0;
    int count = 0;
    uint8_t first = 0;
    while (stored < g.height) {
      uint8_t byte;
      while (count < width && data.Next(&byte)) {
        bits |= uint32_t(byte) << count;
        count += 8;
      }
      if (count < width) {
        *cut = data.Cut();
        break;
      }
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
        put(uint8_t(code));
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
      for (auto it = stack.rbegin(); it != stack.rend() && stored < g.height; ++it) put(*it);
      if (next < 4096) {
        prefix[size_t(next)] = uint16_t(previous);
        suffix[size_t(next)] = first;
        ++next;
        if (next == (1 << width) && width < 12) ++width;
      }
      previous = code;
    }
    // The rest of the picture is index 0.
    while (stored < g.height) endRow();
  }
  shrink.Finish();
}

}  // namespace platform::gfx
