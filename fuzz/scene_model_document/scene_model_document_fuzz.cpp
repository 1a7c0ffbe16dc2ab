// Feeds arbitrary bytes to the document and object-file readers. The first byte
// picks which; whatever loads without error must save, load again and save to
// the same bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "scene_model/data_file.h"

using namespace scene_model;

namespace {

std::vector<uint8_t> Save(CdxDataFile& doc) {
  MemoryStream out;
  doc.ResetEmbeddedUseCounts();
  if (FAILED(doc.Write(&out, 0, &doc.Embedded()))) return {};  // e.g. an embedded source without entry
  return out.Bytes();
}

void FuzzDocument(const uint8_t* data, size_t size) {
  CdxDataFile doc;
  MemoryStream in(std::vector<uint8_t>(data, data + size));
  if (FAILED(doc.ReadDocument(&in))) return;
  const std::vector<uint8_t> first = Save(doc);
  if (first.empty()) return;
  CdxDataFile again;
  MemoryStream reread(first);
  if (FAILED(again.ReadDocument(&reread)) || reread.Remaining() != 0) std::abort();
  if (Save(again) != first) std::abort();
}

// An object file: one object record, then the embedded-data section.
void FuzzObjectFile(const uint8_t* data, size_t size) {
  CdxDataFile doc;
  MemoryStream in(std::vector<uint8_t>(data, data + size));
  auto object = std::make_unique<CdxDataObject>();
  if (FAILED(object->Read(&in, 0, &doc.Embedded()))) return;
  if (FAILED(ReadEmbeddedDataSection(&in, doc.Embedded()))) return;
  auto scene = std::make_unique<CdxDataScene>();
  scene->AddObject(std::move(object), true);
  doc.AddFirstScene(std::move(scene));
  const std::vector<uint8_t> first = Save(doc);
  if (first.empty()) return;
  CdxDataFile again;
  MemoryStream reread(first);
  if (FAILED(again.ReadDocument(&reread))) std::abort();
  if (Save(again) != first) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  if (data[0] & 1) FuzzObjectFile(data + 1, size - 1);
  else FuzzDocument(data + 1, size - 1);
  return 0;
}
