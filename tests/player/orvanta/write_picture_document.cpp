// Writes a document for the end-to-end tests: write_picture_document OUT.pmdli PICTURE...
// One scene of unlit squares, three a row, each showing one picture file by its path.
#include <cstdio>
#include <memory>
#include <string>

#include "platform/core/text.h"
#include "scene_model/data_file.h"

using namespace scene_model;

namespace {
constexpr uint32_t kFlatSquare = 0x10000000;  // a cube seen face on
ValueRange Fixed(float v) { return ValueRange::Of(v, v); }
}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: write_picture_document OUT.pmdli PICTURE...\n");
    return 2;
  }
  auto scene = std::make_unique<CdxDataScene>();
  scene->backgroundColour = 0xFF000040u;
  const uint8_t unlit = 0;
  for (int i = 2; i < argc; ++i) {
    const int n = i - 2;
    auto square = std::make_unique<CdxDataObject>(kFlatSquare);
    square->values.position = {Fixed(0.2f + 0.3f * float(n % 3)), Fixed(n < 3 ? 0.5f : 0.15f), Fixed(0)};
    square->SetScale(Fixed(0.25f), Fixed(0.25f), Fixed(0.01f));
    square->SetMaterialColor(kOwnMaterialKey, 0xFFFFFFFFu);
    square->SetMaterialLighting(kOwnMaterialKey, &unlit, nullptr);
    const std::u16string picture = platform::Utf8ToUtf16(argv[i]);
    square->SetMaterialPicture(kOwnMaterialKey, &picture, 2);
    if (FAILED(scene->AddObject(std::move(square), false))) {
      std::fprintf(stderr, "write_picture_document: the square of %s was refused\n", argv[i]);
      return 1;
    }
  }
  CdxDataFile document;
  if (FAILED(document.AddFirstScene(std::move(scene))) || FAILED(document.Save(argv[1], 0))) {
    std::fprintf(stderr, "write_picture_document: cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
