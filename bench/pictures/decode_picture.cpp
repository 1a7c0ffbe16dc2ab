// Decodes one picture file as the programs do, at the size a texture for a
// screen of up to 2048 texels across gets, and prints the processor time
// (user and system, in milliseconds) the decoding took in this process, the
// program's own start left out, for bench/pictures/scaled_decode.sh:
//   decode_picture FILE [OUT.ppm]
// OUT.ppm, when given, receives the decoded picture (its look checked against
// another program's resize of the same file).
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "platform/gfx/pictures/picture_loader.h"

namespace {

double ProcessorMs() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  const auto ms = [](const timeval& t) { return double(t.tv_sec) * 1000 + double(t.tv_usec) / 1000; };
  return ms(usage.ru_utime) + ms(usage.ru_stime);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2 && argc != 3) {
    std::fprintf(stderr, "usage: decode_picture FILE [OUT.ppm]\n");
    return 2;
  }
  const double start = ProcessorMs();
  // The file's bytes mapped, not copied: how the programs come by the bytes
  // is not what is measured here.
  const int file = open(argv[1], O_RDONLY);
  struct stat info {};
  void* bytes = file >= 0 && fstat(file, &info) == 0 && info.st_size > 0
                    ? mmap(nullptr, size_t(info.st_size), PROT_READ, MAP_PRIVATE, file, 0)
                    : MAP_FAILED;
  platform::gfx::DecodedPicture picture;
  if (bytes == MAP_FAILED ||
      FAILED(platform::gfx::DecodePicture(static_cast<const uint8_t*>(bytes), size_t(info.st_size), &picture,
                                          platform::gfx::kLargestDecodedSide, argv[1]))) {
    std::fprintf(stderr, "decode_picture: %s does not decode\n", argv[1]);
    return 1;
  }
  std::printf("%.1f\n", ProcessorMs() - start);
  if (argc == 3) {
    // B, G, R, A texels into R, G, B.
    std::string ppm = "P6\n" + std::to_string(picture.width) + " " + std::to_string(picture.height) + "\n255\n";
    const std::vector<uint8_t>& texels = picture.faces[0];
    for (size_t i = 0; i + 3 < texels.size(); i += 4) ppm += {char(texels[i + 2]), char(texels[i + 1]), char(texels[i])};
    std::ofstream out(argv[2], std::ios::binary);
    if (!(out << ppm).flush()) {
      std::fprintf(stderr, "decode_picture: cannot write %s\n", argv[2]);
      return 1;
    }
  }
  return 0;
}
