// Any bytes through the picture header reader and the decoder: no crash, no
// read outside the input, and a decoded picture always matches its header (or
// its header's sides divided by one whole factor, where it was decoded scaled down).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/gfx/device/device.h"
#include "platform/gfx/pictures/picture_loader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Pictures refused or shrunk for their size are said in the layer's log: not here.
  static const bool quiet = [] {
    platform::gfx::SetLogSink([](std::string_view) {});
    return true;
  }();
  (void)quiet;
  platform::gfx::PictureHeader header;
  if (FAILED(platform::gfx::ReadPictureHeader(data, size, &header))) return 0;
  platform::gfx::DecodedPicture picture;
  if (SUCCEEDED(platform::gfx::DecodePicture(data, size, &picture))) {
    const size_t expected = size_t(picture.width) * picture.height * 4;
    const uint32_t factor = picture.width == 0 ? 0 : (header.info.Width + picture.width - 1) / picture.width;
    if (factor == 0 || (header.info.Width + factor - 1) / factor != picture.width ||
        (header.info.Height + factor - 1) / factor != picture.height || picture.faces.empty()) {
      std::abort();
    }
    for (const auto& face : picture.faces) {
      if (face.size() != expected) std::abort();
    }
  }
  return 0;
}
