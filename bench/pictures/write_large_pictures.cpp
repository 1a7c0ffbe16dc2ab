// Writes the large pictures bench/pictures/peak_memory.sh shows, each with a
// document of its own (one unlit square showing it):
//   write_large_pictures FOLDER
// camera.jpg  6000 x 4000, progressive, colours subsampled (4:2:0), of a
//             camera's quality and texture (about 10 MB)
// photo.jpg   6000 x 4000, progressive, colours subsampled (4:2:0), drawn
// full.jpg    6000 x 4000, progressive, colours not subsampled (4:4:4)
// honest.bmp  4096 x 4096 at 8 bits a texel (16 MB)
// small.bmp   64 x 64, for the programs' own figures beside them
// and, with --all, the large honest files of every format:
// bmp24.bmp 4096 x 4096 at 24 bits (50 MB); big24.bmp 8000 x 6000 at 24 bits (144 MB);
// runs.bmp 4096 x 4096 and bigruns.bmp 6000 x 4000 in runs of 8-bit indices;
// raw.tga and runs.tga 6000 x 4000 at 24 bits, plain and in runs;
// noisy.png and interlaced.png 8000 x 6000 (noisy, so the files are large);
// gif.gif 4096 x 4096 and biggif.gif 6000 x 4000.
// or, as bench/pictures/scaled_decode.sh measures them:
//   write_large_pictures --photos FOLDER
// baseline.jpg, progressive.jpg  6000 x 4000, colours subsampled (4:2:0), of
//             a camera's quality and texture (9 to 13 MB each), in one scan
//             and in several
#include <stdio.h>  // jpeglib.h needs FILE and size_t first

#include <jpeglib.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "support/large_pictures.h"
#include "support/picture_squares.h"

namespace {

using test_support::InDisc;
using test_support::PutLe;
using namespace test_support::large_pictures;

bool WriteJpeg(const std::string& path, int width, int height, bool subsampled) {
  FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return false;
  jpeg_compress_struct c{};
  jpeg_error_mgr error{};
  c.err = jpeg_std_error(&error);
  jpeg_create_compress(&c);
  jpeg_stdio_dest(&c, file);
  c.image_width = JDIMENSION(width);
  c.image_height = JDIMENSION(height);
  c.input_components = 3;
  c.in_color_space = JCS_RGB;
  jpeg_set_defaults(&c);
  jpeg_set_quality(&c, 90, TRUE);
  for (int i = 0; i < c.num_components; ++i) c.comp_info[i].h_samp_factor = c.comp_info[i].v_samp_factor = 1;
  if (subsampled) c.comp_info[0].h_samp_factor = c.comp_info[0].v_samp_factor = 2;
  jpeg_simple_progression(&c);
  jpeg_start_compress(&c, TRUE);
  std::vector<uint8_t> row(size_t(width) * 3);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      uint8_t* p = &row[size_t(x) * 3];
      // A gradient field (so the file is not trivially small) and an orange disc.
      if (InDisc(x, y, width, height)) {
        p[0] = 0xF0, p[1] = 0x80, p[2] = 0x10;
      } else {
        p[0] = uint8_t(x * 255 / width), p[1] = uint8_t(y * 255 / height), p[2] = 0xA0;
      }
    }
    JSAMPROW rows[1] = {row.data()};
    jpeg_write_scanlines(&c, rows, 1);
  }
  jpeg_finish_compress(&c);
  jpeg_destroy_compress(&c);
  return std::fclose(file) == 0;
}

// A hash of a texel's place and a seed, 0 to 255.
uint32_t Hash(uint32_t x, uint32_t y, uint32_t seed) {
  uint32_t h = x * 0x8DA6B343u ^ y * 0xD8163841u ^ seed * 0xCB1AB31Fu;
  h ^= h >> 15;
  h *= 0x2C1B3C6Du;
  h ^= h >> 12;
  return h & 0xFF;
}

// Value noise of a period: hashed levels at the corners of period x period
// cells, blended across each cell; 0 to 255.
int Noise(int x, int y, int period, uint32_t seed) {
  const int cx = x / period, cy = y / period, fx = x % period, fy = y % period;
  const auto at = [&](int dx, int dy) { return int(Hash(uint32_t(cx + dx), uint32_t(cy + dy), seed)); };
  const int top = at(0, 0) * (period - fx) + at(1, 0) * fx, bottom = at(0, 1) * (period - fx) + at(1, 1) * fx;
  return (top * (period - fy) + bottom * fy) / (period * period);
}

// A photo as a camera writes it: a landscape's broad colours, textures at
// several sizes (leaves, grass, stone) and the sensor's grain, at quality 94.
bool WritePhoto(const std::string& path, int width, int height, bool progressive) {
  FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return false;
  jpeg_compress_struct c{};
  jpeg_error_mgr error{};
  c.err = jpeg_std_error(&error);
  jpeg_create_compress(&c);
  jpeg_stdio_dest(&c, file);
  c.image_width = JDIMENSION(width);
  c.image_height = JDIMENSION(height);
  c.input_components = 3;
  c.in_color_space = JCS_RGB;
  jpeg_set_defaults(&c);  // 4:2:0
  jpeg_set_quality(&c, 94, TRUE);
  c.optimize_coding = TRUE;
  if (progressive) jpeg_simple_progression(&c);
  jpeg_start_compress(&c, TRUE);
  std::vector<uint8_t> row(size_t(width) * 3);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      // Sky above a horizon that wanders, ground below it.
      const int horizon = height * 2 / 5 + (Noise(x, 0, 700, 1) - 128) * 3;
      const bool sky = y < horizon;
      const int broad = Noise(x, y, 400, 2) - 128;
      const int texture = sky ? (Noise(x, y, 90, 3) - 128) / 2
                              : (Noise(x, y, 24, 4) - 128) * 3 / 4 + (Noise(x, y, 6, 5) - 128) / 2 +
                                    (Noise(x, y, 2, 6) - 128) / 4;
      const int grain = (int(Hash(uint32_t(x), uint32_t(y), 7)) - 128) / 12;
      const int shade = broad / 3 + texture + grain;
      uint8_t* p = &row[size_t(x) * 3];
      const int base[3] = {sky ? 110 : 90, sky ? 150 : 110, sky ? 215 : 60};
      for (int i = 0; i < 3; ++i) p[i] = uint8_t(std::clamp(base[i] + shade + (i == 1 ? broad / 4 : 0), 0, 255));
    }
    JSAMPROW rows[1] = {row.data()};
    jpeg_write_scanlines(&c, rows, 1);
  }
  jpeg_finish_compress(&c);
  jpeg_destroy_compress(&c);
  return std::fclose(file) == 0;
}

bool WriteBmp(const std::string& path, int side) {
  std::string file = "BM";
  const uint32_t offset = 14 + 40 + 256 * 4, texels = uint32_t(side) * uint32_t(side);
  PutLe(file, offset + texels, 4);
  PutLe(file, 0, 4);
  PutLe(file, offset, 4);
  for (uint32_t v : {40u, uint32_t(side), uint32_t(side)}) PutLe(file, v, 4);
  PutLe(file, 1, 2);
  PutLe(file, 8, 2);
  for (uint32_t v : {0u, texels, 2835u, 2835u, 256u, 0u}) PutLe(file, v, 4);
  for (uint32_t i = 0; i < 256; ++i) PutLe(file, i == 255 ? 0x00F08010u : (i << 16 | (255 - i) << 8 | 0xA0), 4);
  file.reserve(file.size() + texels);
  for (int y = 0; y < side; ++y) {
    for (int x = 0; x < side; ++x) file += char(InDisc(x, y, side, side) ? 255 : x * 255 / side);
  }
  std::ofstream out(path, std::ios::binary);
  out << file;
  return bool(out.flush());
}

// A picture that costs nothing: the programs' own memory beside the large ones.
bool WriteSmall(const std::string& path) {
  std::string file = "BM";
  const uint32_t offset = 14 + 40, texels = 64 * 64 * 3;
  PutLe(file, offset + texels, 4);
  PutLe(file, 0, 4);
  PutLe(file, offset, 4);
  for (uint32_t v : {40u, 64u, 64u}) PutLe(file, v, 4);
  PutLe(file, 1, 2);
  PutLe(file, 24, 2);
  for (uint32_t v : {0u, texels, 2835u, 2835u, 0u, 0u}) PutLe(file, v, 4);
  file += std::string(texels, '\x60');
  std::ofstream out(path, std::ios::binary);
  out << file;
  return bool(out.flush());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::string(argv[1]) == "--photos") {
    const std::string folder = argv[2];
    if (!WritePhoto(folder + "/baseline.jpg", 6000, 4000, false) ||
        !WritePhoto(folder + "/progressive.jpg", 6000, 4000, true)) {
      std::fprintf(stderr, "write_large_pictures: cannot write the photos in %s\n", folder.c_str());
      return 1;
    }
    return 0;
  }
  const bool all = argc == 3 && std::strcmp(argv[2], "--all") == 0;
  if (argc != 2 && !all) {
    std::fprintf(stderr, "usage: write_large_pictures FOLDER [--all] | --photos FOLDER\n");
    return 2;
  }
  const std::string folder = argv[1];
  const bool written = WritePhoto(folder + "/camera.jpg", 6000, 4000, true) &&
                       WriteJpeg(folder + "/photo.jpg", 6000, 4000, true) &&
                       WriteJpeg(folder + "/full.jpg", 6000, 4000, false) && WriteBmp(folder + "/honest.bmp", 4096) &&
                       WriteSmall(folder + "/small.bmp");
  if (!written) {
    std::fprintf(stderr, "write_large_pictures: cannot write the pictures in %s\n", folder.c_str());
    return 1;
  }
  std::vector<std::string> names = {"camera.jpg", "photo.jpg", "full.jpg", "honest.bmp", "small.bmp"};
  if (all) {
    const bool more = WriteBmp24(folder + "/bmp24.bmp", 4096, 4096) && WriteBmp24(folder + "/big24.bmp", 8000, 6000) &&
                      WriteRunsBmp(folder + "/runs.bmp", 4096, 4096) &&
                      WriteRunsBmp(folder + "/bigruns.bmp", 6000, 4000) &&
                      WriteTga(folder + "/raw.tga", 6000, 4000, false) && WriteTga(folder + "/runs.tga", 6000, 4000, true) &&
                      WritePng(folder + "/noisy.png", 8000, 6000, false) &&
                      WritePng(folder + "/interlaced.png", 8000, 6000, true) &&
                      WriteGif(folder + "/gif.gif", 4096, 4096) && WriteGif(folder + "/biggif.gif", 6000, 4000);
    if (!more) {
      std::fprintf(stderr, "write_large_pictures: cannot write the pictures in %s\n", folder.c_str());
      return 1;
    }
    names.insert(names.end(), {"bmp24.bmp", "big24.bmp", "runs.bmp", "bigruns.bmp", "raw.tga", "runs.tga",
                               "noisy.png", "interlaced.png", "gif.gif", "biggif.gif"});
  }
  for (const std::string& name : names) {
    const std::string picture = folder + "/" + name;
    if (FAILED(test_support::SavePictureSquares(picture + ".pmdli", {picture}))) {
      std::fprintf(stderr, "write_large_pictures: cannot write %s.pmdli\n", picture.c_str());
      return 1;
    }
  }
  return 0;
}
