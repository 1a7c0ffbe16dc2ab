// Lists of child records as documents, scenes and albums store them: a count,
// then each child record.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/core/hresult.h"
#include "scene_model/record_stream.h"

namespace scene_model {

class EmbeddedDataMap;

// Reads `count` child records into `list`, each created empty; a failed child is
// dropped and ends the read with its code.
template <typename Record>
void ReadRecordList(ByteStream* stream, uint32_t count, uint32_t flags, EmbeddedDataMap* map,
                    std::vector<std::unique_ptr<Record>>& list) {
  for (uint32_t i = 0; i < count; ++i) {
    auto child = std::make_unique<Record>();
    ThrowIfFailed(child->Read(stream, flags, map));
    list.push_back(std::move(child));
  }
}

// Writes the count (u16) and the children.
template <typename Record>
void WriteRecordList(ByteStream* stream, uint32_t flags, EmbeddedDataMap* map,
                     const std::vector<std::unique_ptr<Record>>& list) {
  // A longer list cannot be stored: fail the write (the previous file stays)
  // rather than drop the records past the count.
  if (list.size() > 0xFFFF) ThrowHr(TYPE_E_SIZETOOBIG);
  const auto count = static_cast<uint16_t>(list.size());
  stream->WriteU16(count);
  for (uint16_t i = 0; i < count; ++i) ThrowIfFailed(list[i]->Write(stream, flags, map));
}

}  // namespace scene_model
