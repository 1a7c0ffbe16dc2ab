// A document for the tests that show picture files: one scene on a dark blue
// background of unlit squares, three a row (a second row below), each showing
// one picture file by its path.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/text.h"
#include "scene_model/data_file.h"

namespace test_support {

inline constexpr uint32_t kPictureSquaresBackground = 0xFF000040u;

// Saves the document at PATH: S_OK, or the first failure (a square refused,
// the scene or the file not written).
inline HRESULT SavePictureSquares(const std::string& path, const std::vector<std::string>& pictures) {
  using namespace scene_model;
  constexpr uint32_t kFlatSquare = 0x10000000;  // a cube seen face on
  const auto fixed = [](float v) { return ValueRange::Of(v, v); };
  auto scene = std::make_unique<CdxDataScene>();
  scene->backgroundColour = kPictureSquaresBackground;
  const uint8_t unlit = 0;
  for (size_t i = 0; i < pictures.size(); ++i) {
    auto square = std::make_unique<CdxDataObject>(kFlatSquare);
    square->values.position = {fixed(0.2f + 0.3f * float(i % 3)), fixed(i < 3 ? 0.5f : 0.15f), fixed(0)};
    square->SetScale(fixed(0.25f), fixed(0.25f), fixed(0.01f));
    square->SetMaterialColor(kOwnMaterialKey, 0xFFFFFFFFu);
    square->SetMaterialLighting(kOwnMaterialKey, &unlit, nullptr);
    const std::u16string picture = platform::Utf8ToUtf16(pictures[i]);
    square->SetMaterialPicture(kOwnMaterialKey, &picture, 2);
    const HRESULT added = scene->AddObject(std::move(square), false);
    if (FAILED(added)) return added;
  }
  CdxDataFile document;
  const HRESULT first = document.AddFirstScene(std::move(scene));
  if (FAILED(first)) return first;
  return document.Save(path.c_str(), 0);
}

}  // namespace test_support
