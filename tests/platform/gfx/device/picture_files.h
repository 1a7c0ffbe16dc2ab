// Small picture files written by the tests themselves: PNG (any colour type,
// palettes with transparency), TGA, BMP, GIF, JPEG and DDS (flat, DXT1, cube).
#pragma once

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>
#include <zlib.h>

#include <cstdint>
#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace platform::gfx::test {

using Bytes = std::vector<uint8_t>;

inline void PutBe32(Bytes& b, uint32_t v) {
  for (int s = 24; s >= 0; s -= 8) b.push_back(uint8_t(v >> s));
}
inline void PutLe16(Bytes& b, uint32_t v) {
  b.push_back(uint8_t(v));
  b.push_back(uint8_t(v >> 8));
}
inline void PutLe32(Bytes& b, uint32_t v) {
  for (int s = 0; s < 32; s += 8) b.push_back(uint8_t(v >> s));
}

inline void PngChunk(Bytes& png, const char* type, const Bytes& body) {
  PutBe32(png, uint32_t(body.size()));
  Bytes typed(type, type + 4);
  typed.insert(typed.end(), body.begin(), body.end());
  png.insert(png.end(), typed.begin(), typed.end());
  PutBe32(png, uint32_t(crc32(0, typed.data(), uInt(typed.size()))));
}

// An 8-bit PNG: `rows` holds each row's samples without the filter byte.
inline Bytes MakePng(uint32_t width, uint32_t height, uint8_t colourType, const Bytes& samples,
                     const Bytes& palette = {}, const Bytes& transparency = {}) {
  Bytes png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  Bytes ihdr;
  PutBe32(ihdr, width);
  PutBe32(ihdr, height);
  ihdr.insert(ihdr.end(), {8, colourType, 0, 0, 0});
  PngChunk(png, "IHDR", ihdr);
  if (!palette.empty()) PngChunk(png, "PLTE", palette);
  if (!transparency.empty()) PngChunk(png, "tRNS", transparency);
  const size_t rowBytes = samples.size() / height;
  Bytes raw;
  for (uint32_t y = 0; y < height; ++y) {
    raw.push_back(0);
    raw.insert(raw.end(), samples.begin() + long(y * rowBytes), samples.begin() + long((y + 1) * rowBytes));
  }
  uLongf size = compressBound(uLong(raw.size()));
  Bytes packed(size);
  compress(packed.data(), &size, raw.data(), uLong(raw.size()));
  packed.resize(size);
  PngChunk(png, "IDAT", packed);
  PngChunk(png, "IEND", {});
  return png;
}

// An uncompressed 32-bit TGA with its rows from the top (BGRA texels).
inline Bytes MakeTga(uint16_t width, uint16_t height, const Bytes& bgra) {
  Bytes tga = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  PutLe16(tga, width);
  PutLe16(tga, height);
  tga.push_back(32);
  tga.push_back(0x28);  // top-left origin, 8 alpha bits
  tga.insert(tga.end(), bgra.begin(), bgra.end());
  return tga;
}

// A file written by SDL from BGRA texels: "BMP" or "JPG".
inline Bytes SaveWithSdl(const char* kind, int width, int height, const Bytes& bgra) {
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint8_t*>(bgra.data()), width, height, 32,
                                                      width * 4, SDL_PIXELFORMAT_ARGB8888);
  Bytes out(1 << 20);
  SDL_RWops* rw = SDL_RWFromMem(out.data(), int(out.size()));
  if (std::string(kind) == "BMP") {
    SDL_Surface* rgb = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_BGR24, 0);
    SDL_SaveBMP_RW(rgb, rw, 0);
    SDL_FreeSurface(rgb);
  } else {
    IMG_SaveJPG_RW(s, rw, 0, 95);
  }
  out.resize(size_t(SDL_RWtell(rw)));
  SDL_RWclose(rw);
  SDL_FreeSurface(s);
  return out;
}

// A 2x1 GIF: a red pixel and a transparent one.
inline Bytes MakeGif() {
  return {'G', 'I', 'F', '8', '9', 'a', 2, 0, 1, 0, 0x80, 0, 0,   // screen 2x1, 2-colour table
          0xFF, 0, 0, 0, 0, 0,                                   // red, black
          0x21, 0xF9, 4, 1, 0, 0, 1, 0,                          // colour 1 transparent
          0x2C, 0, 0, 0, 0, 2, 0, 1, 0, 0,                       // image 2x1
          2, 2, 0x44, 0x0A, 0, 0x3B};                            // LZW data: codes clear, 0, 1, end
}

// A GIF of `w` x `h` palette indices (16 colours: entry i is (16i, 255 - 16i, 8i)),
// LZW-compressed as encoders do; rows stored interlaced when asked.
inline Bytes MakeGif(uint16_t w, uint16_t h, const Bytes& indices, bool interlaced, int transparent = -1) {
  const int minCode = 4, clear = 1 << minCode, end = clear + 1;
  Bytes order;
  if (interlaced) {
    const int starts[4] = {0, 4, 2, 1}, steps[4] = {8, 8, 4, 2};
    for (int pass = 0; pass < 4; ++pass) {
      for (int y = starts[pass]; y < h; y += steps[pass]) {
        order.insert(order.end(), indices.begin() + y * w, indices.begin() + (y + 1) * w);
      }
    }
  } else {
    order = indices;
  }
  Bytes packed;
  uint32_t bits = 0;
  int count = 0, codeWidth = minCode + 1, next = end + 1;
  auto emit = [&](int code) {
    bits |= uint32_t(code) << count;
    count += codeWidth;
    while (count >= 8) {
      packed.push_back(uint8_t(bits));
      bits >>= 8;
      count -= 8;
    }
  };
  std::map<std::pair<int, int>, int> table;
  emit(clear);
  int prefix = order[0];
  for (size_t i = 1; i < order.size(); ++i) {
    const auto key = std::pair(prefix, int(order[i]));
    if (auto it = table.find(key); it != table.end()) {
      prefix = it->second;
      continue;
    }
    emit(prefix);
    if (next < 4096) {
      table[key] = next;
      // The decoder widens its codes one entry later than it could: after this entry.
      if (next == (1 << codeWidth) && codeWidth < 12) ++codeWidth;
      ++next;
    }
    prefix = order[i];
  }
  emit(prefix);
  emit(end);
  if (count > 0) packed.push_back(uint8_t(bits));

  Bytes gif = {'G', 'I', 'F', '8', '9', 'a'};
  PutLe16(gif, w);
  PutLe16(gif, h);
  gif.insert(gif.end(), {0xF3, 0, 0});  // a global table of 16 entries
  for (int i = 0; i < 16; ++i) gif.insert(gif.end(), {uint8_t(16 * i), uint8_t(255 - 16 * i), uint8_t(8 * i)});
  if (transparent >= 0) gif.insert(gif.end(), {0x21, 0xF9, 4, 1, 0, 0, uint8_t(transparent), 0});
  gif.push_back(0x2C);
  PutLe16(gif, 0);
  PutLe16(gif, 0);
  PutLe16(gif, w);
  PutLe16(gif, h);
  gif.push_back(interlaced ? 0x40 : 0);
  gif.push_back(uint8_t(minCode));
  for (size_t at = 0; at < packed.size(); at += 255) {
    const size_t n = std::min<size_t>(255, packed.size() - at);
    gif.push_back(uint8_t(n));
    gif.insert(gif.end(), packed.begin() + long(at), packed.begin() + long(at + n));
  }
  gif.push_back(0);
  gif.push_back(0x3B);
  return gif;
}

struct DdsOptions {
  uint32_t width = 4, height = 4;
  uint32_t fourCc = 0;        // 0: 32-bit A8R8G8B8
  bool cube = false;
  uint32_t faceMask = 0xFC00;
};

// A DDS with one level per face; `payload` is appended as it is.
inline Bytes MakeDds(const DdsOptions& o, const Bytes& payload) {
  Bytes d = {'D', 'D', 'S', ' '};
  PutLe32(d, 124);
  PutLe32(d, 0x1007);  // caps, height, width, pixel format
  PutLe32(d, o.height);
  PutLe32(d, o.width);
  PutLe32(d, 0);
  PutLe32(d, 0);
  PutLe32(d, 1);
  for (int i = 0; i < 11; ++i) PutLe32(d, 0);
  PutLe32(d, 32);
  if (o.fourCc) {
    PutLe32(d, 0x4);
    PutLe32(d, o.fourCc);
    for (int i = 0; i < 5; ++i) PutLe32(d, 0);
  } else {
    PutLe32(d, 0x41);
    PutLe32(d, 0);
    PutLe32(d, 32);
    PutLe32(d, 0x00FF0000);
    PutLe32(d, 0x0000FF00);
    PutLe32(d, 0x000000FF);
    PutLe32(d, 0xFF000000);
  }
  PutLe32(d, 0x1000);
  PutLe32(d, o.cube ? (0x200 | o.faceMask) : 0);
  PutLe32(d, 0);
  PutLe32(d, 0);
  PutLe32(d, 0);
  d.insert(d.end(), payload.begin(), payload.end());
  return d;
}

}  // namespace platform::gfx::test
