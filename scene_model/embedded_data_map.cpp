/*
 * Keeps the files embedded in a document in a name-ordered map and moves them to and from a stream
 * section. Reading adds each entry with status S_OK. A save is bracketed by ResetUseCounts before
 * records count their uses and RemoveUnused after. TakeFailed lets a caller drain the entries
 * whose status is a failure, one per call.
 */
#include "scene_model/embedded_data_map.h"

#include <iterator>

#include "scene_model/format_constants.h"

namespace scene_model {

EmbeddedDataEntry* EmbeddedDataMap::Find(const std::u16string& name) {
  auto it = entries_.find(name);
  return it == entries_.end() ? nullptr : &it->second;
}

const EmbeddedDataEntry* EmbeddedDataMap::Find(const std::u16string& name) const {
  auto it = entries_.find(name);
  return it == entries_.end() ? nullptr : &it->second;
}

EmbeddedDataEntry& EmbeddedDataMap::Put(const std::u16string& name, EmbeddedDataEntry entry) {
  // insert_or_assign replaces an entry of the same name; the returned reference stays valid until
  // that entry is erased, because std::map does not move its nodes.
  return entries_.insert_or_assign(name, std::move(entry)).first->second;
}

void EmbeddedDataMap::ResetUseCounts() {
  for (auto& [name, entry] : entries_) entry.useCount = 0;
}

void EmbeddedDataMap::RemoveUnused() {
  for (auto it = entries_.begin(); it != entries_.end();) {
    // erase returns the following iterator, so the loop advances without touching the erased node.
    it = it->second.useCount == 0 ? entries_.erase(it) : std::next(it);
  }
}

bool EmbeddedDataMap::TakeFailed(std::u16string* name, HRESULT* code) {
  for (auto it = entries_.begin(); it != entries_.end(); ++it) {
    if (FAILED(it->second.status)) {
      if (name) *name = it->first;
      if (code) *code = it->second.status;
      // The function returns right after erasing, so the invalidated iterator is never
      // incremented.
      entries_.erase(it);
      return true;
    }
  }
  if (code) *code = S_OK;
  return false;
}

HRESULT ReadEmbeddedDataSection(ByteStream* stream, EmbeddedDataMap& map) {
  if (!stream) return E_POINTER;
  return RecordGuard([&] {
    const uint16_t count = stream->ReadU16();
    for (uint16_t i = 0; i < count; ++i) {
      std::u16string name;
      ReadDocumentString(*stream, name);
      EmbeddedDataEntry entry;
      entry.size = stream->ReadU32();
      // A stored size is bounded like an embedded file, and by what the stream
      // still holds, before anything is allocated for it.
      if (entry.size > format::kMaxEmbeddedFileSize || entry.size > stream->Remaining()) ThrowHr(HR_SHORT_DATA);
      if (entry.size != 0) {
        entry.data = std::make_shared<std::vector<uint8_t>>(entry.size);
        stream->ReadExact(entry.data->data(), entry.size);
      }
      entry.status = S_OK;
      map.Put(name, std::move(entry));
    }
  });
}

HRESULT WriteEmbeddedDataSection(const EmbeddedDataMap& map, ByteStream* stream) {
  if (!stream) return E_POINTER;
  return RecordGuard([&] {
    // The count is capped at kMaxStringUnits so it fits the u16 field; with more entries, only the
    // first count in name order are written.
    const size_t count = map.Size() < format::kMaxStringUnits ? map.Size() : format::kMaxStringUnits;
    stream->WriteU16(static_cast<uint16_t>(count));
    size_t written = 0;
    for (const auto& [name, entry] : map.All()) {
      // The post-increment comparison stops the loop after exactly count entries.
      if (written++ == count) break;
      WriteDocumentString(*stream, name);
      // An entry whose buffer is missing or shorter than its stated size is written as size 0 with
      // no bytes, so the size field never promises more bytes than follow.
      const uint32_t size = entry.data && entry.data->size() >= entry.size ? entry.size : 0;
      stream->WriteU32(size);
      if (size != 0) stream->WriteExact(entry.data->data(), size);
    }
  });
}

}  // namespace scene_model
