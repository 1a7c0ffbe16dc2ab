// Writes a large honest picture file, or decodes one from its file as the
// programs do and says how far its resident memory grew meanwhile:
//   picture_memory_probe write KIND PATH   (bmp24, runs.bmp, runs.tga, interlaced.png, gif: 4096 x 4096;
//                                           dds: 2048 x 2048 with its mip levels)
//   picture_memory_probe decode PATH SIDE  -> "grew N kB to W x H" or "failed HRESULT"
// Built without the sanitizers, whose allocators keep what is freed.
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

#include "platform/gfx/pictures/picture_loader.h"
#include "support/large_pictures.h"

namespace platform::gfx {

// The layer's log, to the probe's standard error.
void Log(std::string_view line) { std::fprintf(stderr, "%.*s\n", int(line.size()), line.data()); }

}  // namespace platform::gfx

namespace {

long StatusKb(const char* field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind(field, 0) == 0) return std::stol(line.substr(std::strlen(field)));
  }
  return -1;
}

bool Write(const std::string& kind, const std::string& path) {
  using namespace test_support::large_pictures;
  if (kind == "bmp24") return WriteBmp24(path, 4096, 4096);
  if (kind == "runs.bmp") return WriteRunsBmp(path, 4096, 4096);
  if (kind == "runs.tga") return WriteTga(path, 4096, 4096, true);
  if (kind == "interlaced.png") return WritePng(path, 4096, 4096, true);
  if (kind == "gif") return WriteGif(path, 4096, 4096);
  if (kind == "dds") return WriteDds(path, 2048, 2048);
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::strcmp(argv[1], "write") == 0) {
    const bool written = Write(argv[2], argv[3]);
    std::printf("%s\n", written ? "written" : "not written");
    return written ? 0 : 1;
  }
  if (argc != 4 || std::strcmp(argv[1], "decode") != 0) {
    std::fprintf(stderr, "usage: picture_memory_probe write KIND PATH | decode PATH SIDE\n");
    return 2;
  }
  platform::gfx::PictureSource source(nullptr, 0);
  HRESULT hr = platform::gfx::PictureSource::Open(std::string(argv[2]), &source);
  // The high-water mark starts again from here (5 to clear_refs resets it).
  std::ofstream("/proc/self/clear_refs") << "5";
  const long before = StatusKb("VmRSS:");
  platform::gfx::DecodedPicture picture;
  if (SUCCEEDED(hr)) hr = platform::gfx::DecodePicture(source, &picture, uint32_t(std::stoul(argv[3])), argv[2]);
  const long peak = StatusKb("VmHWM:");
  if (FAILED(hr)) {
    std::printf("failed %08x\n", unsigned(hr));
    return 1;
  }
  std::printf("grew %ld kB to %u x %u\n", peak - before, picture.width, picture.height);
  return 0;
}
