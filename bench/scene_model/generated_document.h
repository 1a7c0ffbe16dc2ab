// The large document of the model's benchmarks: 2,000 objects in 20 scenes and
// 64 MiB of embedded pictures, every tenth object with an overlay text.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/text.h"
#include "scene_model/data_file.h"

namespace bench_documents {

// 20 scenes of 100 objects give 2,000 objects, and 64 files of 1 << 20 = 1,048,576 bytes give 64
// MiB.
constexpr int kScenes = 20;
constexpr int kObjectsPerScene = 100;
constexpr int kEmbeddedFiles = 64;
constexpr size_t kEmbeddedFileSize = 1 << 20;

inline void BuildDocument(scene_model::CdxDataFile& doc) {
  doc.title = u"Benchmark";
  doc.author = u"Generator";
  for (int i = 0; i < kEmbeddedFiles; ++i) {
    scene_model::EmbeddedDataEntry entry;
    // Each file is filled with its own index, so picture3.png is 1 MiB of 0x03 bytes.
    entry.data = std::make_shared<std::vector<uint8_t>>(kEmbeddedFileSize, uint8_t(i));
    entry.size = uint32_t(kEmbeddedFileSize);
    entry.status = S_OK;
    doc.Embedded().Put(u"picture" + platform::ToU16(i) + u".png", entry);
  }
  scene_model::CdxDataTextAlbum* stories = nullptr;
  doc.AddTextAlbum(&stories, nullptr);
  int picture = 0;
  for (int s = 0; s < kScenes; ++s) {
    auto scene = std::make_unique<scene_model::CdxDataScene>();
    for (int o = 0; o < kObjectsPerScene; ++o) {
      auto object = std::make_unique<scene_model::CdxDataObject>(uint32_t{0x10000000});
      object->name = u"Object " + platform::ToU16(o);
      // o % 6 spreads the objects over material slots 0 to 5.
      scene_model::CdxDataMaterial& m = object->MaterialForEdit(uint16_t(o % 6));
      m.Picture().AssignSource(scene_model::SourceKind::Embedded, scene_model::Guid{}, 0,
                               u"picture" + platform::ToU16(picture++ % kEmbeddedFiles) + u".png");
      // Objects 0, 10, … 90 of each scene get overlay text, which makes 10 per scene and 200 in
      // all.
      if (o % 10 == 0) {
        scene_model::CdxDataText text;
        const std::u16string title = u"Title", body = u"Body of the overlay text";
        text.SetLines(&title, &body, nullptr);
        object->SetOwnText(&text);
      }
      scene->AddObject(std::move(object), true);
    }
    doc.SceneList().push_back(std::move(scene));
  }
}

// Saves the generated document as <new temporary folder>/bench.pmdli and
// returns that path; the caller removes the folder.
inline std::string SaveGeneratedDocument(std::filesystem::path& dir) {
  // mkdtemp overwrites the XXXXXX in place, so the pattern has to be a writable array.
  char pattern[] = "/tmp/model-bench-XXXXXX";
  if (!mkdtemp(pattern)) std::abort();
  dir = pattern;
  const std::string path = (dir / "bench.pmdli").string();
  scene_model::CdxDataFile doc;
  BuildDocument(doc);
  // Aborts instead of returning, because every fixture needs the saved file to exist.
  if (doc.Save(path.c_str(), 0) != S_OK) std::abort();
  return path;
}

}  // namespace bench_documents
