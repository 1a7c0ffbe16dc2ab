// Feeds arbitrary bytes to the record readers. The first byte picks what is
// read; whatever reads without error must write and read back to the same bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "scene_model/embedded_data_map.h"
#include "scene_model/font_record.h"
#include "scene_model/material_record.h"
#include "scene_model/path_text_helpers.h"
#include "scene_model/texture_cube_record.h"
#include "scene_model/texture_record.h"

using namespace scene_model;

namespace {

std::unique_ptr<CdxDataBase> MakeRecord(uint8_t selector) {
  switch (selector % 4) {
    case 0: return std::make_unique<CdxDataTexture>();
    case 1: return std::make_unique<CdxDataMaterial>();
    case 2: return std::make_unique<CdxDataFont>();
    default: return std::make_unique<CdxDataTextureCube>();
  }
}

// Writes what was read (never embedding files: flags 0) and checks that a second
// read and write reproduce it.
void CheckRecordRoundTrip(uint8_t selector, CdxDataBase& record, EmbeddedDataMap& map) {
  MemoryStream first;
  if (FAILED(record.Write(&first, 0, &map))) return;  // e.g. an embedded source without entry
  auto again = MakeRecord(selector);
  MemoryStream in(first.Bytes());
  if (FAILED(again->Read(&in, 0, &map)) || in.Remaining() != 0) std::abort();
  MemoryStream second;
  if (FAILED(again->Write(&second, 0, &map)) || second.Bytes() != first.Bytes()) std::abort();
}

void CheckSectionRoundTrip(const EmbeddedDataMap& map) {
  MemoryStream out;
  if (FAILED(WriteEmbeddedDataSection(map, &out))) std::abort();
  EmbeddedDataMap back;
  MemoryStream in(out.Bytes());
  if (FAILED(ReadEmbeddedDataSection(&in, back)) || back.Size() != map.Size()) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const uint8_t selector = data[0];
  MemoryStream stream(std::vector<uint8_t>(data + 1, data + size));
  EmbeddedDataMap map;
  switch (selector >> 4) {
    case 0: {  // one record
      auto record = MakeRecord(selector);
      if (SUCCEEDED(record->Read(&stream, 0, &map))) CheckRecordRoundTrip(selector, *record, map);
      break;
    }
    case 1: {  // an embedded-data section, then records that may name its entries
      if (FAILED(ReadEmbeddedDataSection(&stream, map))) break;
      CheckSectionRoundTrip(map);
      while (stream.Remaining() > 0) {
        auto record = MakeRecord(selector);
        if (FAILED(record->Read(&stream, 0, &map))) break;
        CheckRecordRoundTrip(selector, *record, map);
      }
      break;
    }
    default: {  // imported text with character references
      std::u16string text;
      for (size_t i = 1; i + 1 < size; i += 2) text.push_back(static_cast<char16_t>(data[i] | data[i + 1] << 8));
      DecodeCharacterReferences(text);
      break;
    }
  }
  return 0;
}
