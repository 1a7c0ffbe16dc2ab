// Large honest picture files of every format the loader reads, written for
// the peak-memory bench (bench/pictures) and the decoders' memory ceiling
// test: noisy texels, so that the files do not shrink much.
#pragma once

#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <string>

namespace test_support {

// Inside the disc every picture shows at its centre.
inline bool InDisc(int x, int y, int width, int height) {
  const int dx = x - width / 2, dy = y - height / 2, r = width / 8;
  return dx * dx + dy * dy <= r * r;
}

inline void PutLe(std::string& out, uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) out += char((v >> (8 * i)) & 0xFF);
}

namespace large_pictures {

// A texel's noise: enough that the files do not shrink much.
inline uint8_t Noise(uint32_t x, uint32_t y, uint32_t c) {
  uint32_t v = x * 0x9E3779B1u ^ y * 0x85EBCA77u ^ c * 0xC2B2AE3Du;
  v ^= v >> 15;
  v *= 0x2C1B3C6Du;
  return uint8_t(v >> 24);
}

inline bool WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out << bytes;
  return bool(out.flush());
}

inline std::string BmpHeader(int width, int height, int bits, uint32_t compression, uint32_t texelBytes, uint32_t entries) {
  std::string file = "BM";
  const uint32_t offset = 14 + 40 + entries * 4;
  PutLe(file, offset + texelBytes, 4);
  PutLe(file, 0, 4);
  PutLe(file, offset, 4);
  for (uint32_t v : {40u, uint32_t(width), uint32_t(height)}) PutLe(file, v, 4);
  PutLe(file, 1, 2);
  PutLe(file, uint32_t(bits), 2);
  for (uint32_t v : {compression, texelBytes, 2835u, 2835u, entries, 0u}) PutLe(file, v, 4);
  for (uint32_t i = 0; i < entries; ++i) PutLe(file, i << 16 | (255 - i) << 8 | 0xA0, 4);
  return file;
}

inline bool WriteBmp24(const std::string& path, int width, int height) {
  const uint32_t stride = (uint32_t(width) * 3 + 3) / 4 * 4;
  std::string file = BmpHeader(width, height, 24, 0, stride * uint32_t(height), 0);
  std::string row(stride, '\0');
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      for (int c = 0; c < 3; ++c) row[size_t(x) * 3 + size_t(c)] = char(x * 255 / width + Noise(x, y, c) / 8);
    }
    file += row;
  }
  return WriteFile(path, file);
}

// Runs of 8-bit indices: a run of equal texels every 4, some as they are.
inline bool WriteRunsBmp(const std::string& path, int width, int height) {
  std::string runs;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width;) {
      const int n = std::min(width - x, 4);
      if (x % 64 == 0 && n == 4) {
        runs += {char(0), char(4)};
        for (int i = 0; i < 4; ++i) runs += char(Noise(x + i, y, 0));
      } else {
        runs += {char(n), char(InDisc(x, y, width, height) ? 255 : Noise(x / 4, y, 1) / 2)};
      }
      x += n;
    }
    runs += {char(0), char(0)};
  }
  runs += {char(0), char(1)};
  return WriteFile(path, BmpHeader(width, height, 8, 1, uint32_t(runs.size()), 256) + runs);
}

inline bool WriteTga(const std::string& path, int width, int height, bool runs) {
  std::string file = {0, 0, char(runs ? 10 : 2), 0, 0, 0, 0, 0, 0, 0, 0, 0};
  PutLe(file, uint32_t(width), 2);
  PutLe(file, uint32_t(height), 2);
  file += {char(24), char(0x20)};
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width;) {
      const int n = std::min(width - x, 128);
      if (runs && x % 256 == 0) {
        // A run of one colour, then texels as they are.
        file += char(0x80 | (n - 1));
        for (int c = 0; c < 3; ++c) file += char(Noise(x, y, c));
      } else {
        if (runs) file += char(n - 1);
        for (int i = 0; i < n; ++i) {
          for (int c = 0; c < 3; ++c) file += char(Noise(x + i, y, c));
        }
      }
      x += n;
    }
  }
  return WriteFile(path, file);
}

// An uncompressed 32-bit DDS (A8R8G8B8) with its whole chain of mip levels.
inline bool WriteDds(const std::string& path, int width, int height) {
  uint32_t levels = 1;
  while ((width >> levels) > 0 || (height >> levels) > 0) ++levels;
  std::string file = "DDS ";
  // Size, flags (caps, height, width, pitch, pixel format, mip count), the
  // sides, the pitch, depth and the levels, 11 reserved.
  for (uint32_t v : {124u, 0x2100Fu, uint32_t(height), uint32_t(width), uint32_t(width) * 4, 0u, levels}) PutLe(file, v, 4);
  for (int i = 0; i < 11; ++i) PutLe(file, 0, 4);
  // The pixel format: RGB with alpha, 32 bits, its masks.
  for (uint32_t v : {32u, 0x41u, 0u, 32u, 0xFF0000u, 0xFF00u, 0xFFu, 0xFF000000u}) PutLe(file, v, 4);
  // Caps (a complex texture with mip levels), caps2..4, reserved.
  for (uint32_t v : {0x401008u, 0u, 0u, 0u, 0u}) PutLe(file, v, 4);
  for (uint32_t level = 0; level < levels; ++level) {
    const uint32_t w = std::max(1u, uint32_t(width) >> level), h = std::max(1u, uint32_t(height) >> level);
    std::string texels(size_t(w) * h * 4, '\0');
    for (uint32_t y = 0; y < h; ++y) {
      for (uint32_t x = 0; x < w; ++x) {
        for (uint32_t c = 0; c < 4; ++c) texels[(size_t(y) * w + x) * 4 + c] = char(Noise(x, y, c + level * 4));
      }
    }
    file += texels;
  }
  return WriteFile(path, file);
}

inline void PngChunk(std::string& png, const char* type, const std::string& body) {
  const uint32_t length = uint32_t(body.size());
  for (int i = 3; i >= 0; --i) png += char(length >> (8 * i));
  const std::string typed = std::string(type, 4) + body;
  png += typed;
  const uint32_t crc = uint32_t(crc32(0, reinterpret_cast<const Bytef*>(typed.data()), uInt(typed.size())));
  for (int i = 3; i >= 0; --i) png += char(crc >> (8 * i));
}

// An RGB PNG of noisy texels, its rows stored plainly or in the seven interlaced passes.
inline bool WritePng(const std::string& path, int width, int height, bool interlaced) {
  std::string raw;
  const auto row = [&](int y, int start, int step) {
    raw += char(0);
    for (int x = start; x < width; x += step) {
      for (int c = 0; c < 3; ++c) raw += char(x * 255 / width / 2 + Noise(x, y, c) / 2);
    }
  };
  if (interlaced) {
    const int xs[7] = {0, 4, 0, 2, 0, 1, 0}, ys[7] = {0, 0, 4, 0, 2, 0, 1};
    const int dx[7] = {8, 8, 4, 4, 2, 2, 1}, dy[7] = {8, 8, 8, 4, 4, 2, 2};
    for (int pass = 0; pass < 7; ++pass) {
      if (xs[pass] >= width) continue;
      for (int y = ys[pass]; y < height; y += dy[pass]) row(y, xs[pass], dx[pass]);
    }
  } else {
    for (int y = 0; y < height; ++y) row(y, 0, 1);
  }
  uLongf size = compressBound(uLong(raw.size()));
  std::string packed(size, '\0');
  if (compress2(reinterpret_cast<Bytef*>(packed.data()), &size, reinterpret_cast<const Bytef*>(raw.data()),
                uLong(raw.size()), 1) != Z_OK) {
    return false;
  }
  packed.resize(size);
  raw = {};
  std::string png = "\x89PNG\r\n\x1A\n";
  std::string header;
  for (uint32_t v : {uint32_t(width), uint32_t(height)}) {
    for (int i = 3; i >= 0; --i) header += char(v >> (8 * i));
  }
  header += {char(8), char(2), char(0), char(0), char(interlaced ? 1 : 0)};
  PngChunk(png, "IHDR", header);
  for (size_t at = 0; at < packed.size(); at += 1 << 20) PngChunk(png, "IDAT", packed.substr(at, 1 << 20));
  PngChunk(png, "IEND", {});
  return WriteFile(path, png);
}

// A GIF of noisy 8-bit indices; its LZW codes are written at 9 bits with a
// clear code every 254 (codes that never grow), as simple encoders write them.
inline bool WriteGif(const std::string& path, int width, int height) {
  std::string gif = "GIF89a";
  PutLe(gif, uint32_t(width), 2);
  PutLe(gif, uint32_t(height), 2);
  gif += {char(0xF7), char(0), char(0)};
  for (int i = 0; i < 256; ++i) gif += {char(i), char(255 - i), char(0xA0)};
  gif += char(0x2C);
  for (uint32_t v : {0u, 0u, uint32_t(width), uint32_t(height)}) PutLe(gif, v, 2);
  gif += {char(0), char(8)};
  std::string packed;
  uint32_t bits = 0;
  int count = 0, sinceClear = 0;
  const auto emit = [&](uint32_t code) {
    bits |= code << count;
    count += 9;
    while (count >= 8) {
      packed += char(bits);
      bits >>= 8;
      count -= 8;
    }
  };
  emit(256);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      if (++sinceClear == 254) {
        emit(256);
        sinceClear = 0;
      }
      emit(InDisc(x, y, width, height) ? 255 : Noise(x / 2, y, 2) / 2);
    }
  }
  emit(257);
  if (count > 0) packed += char(bits);
  for (size_t at = 0; at < packed.size(); at += 255) {
    const size_t n = std::min<size_t>(255, packed.size() - at);
    gif += char(n);
    gif += packed.substr(at, n);
  }
  gif += {char(0), char(0x3B)};
  return WriteFile(path, gif);
}

}  // namespace large_pictures
}  // namespace test_support
