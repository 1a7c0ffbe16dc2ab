// The files a document carries with it (pictures, meshes), once per name, shared
// by every record whose source names them, and the section that stores them at
// the end of a document or object file.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/hresult.h"
#include "scene_model/record_stream.h"

namespace scene_model {

// Reference-counted so copies of a document share the bytes instead of copying.
using SharedBytes = std::shared_ptr<std::vector<uint8_t>>;

struct EmbeddedDataEntry {
  SharedBytes data;          // null when the size is 0 or nothing was read
  HRESULT status = S_FALSE;  // S_FALSE while filling, S_OK with bytes, a failure code
  uint32_t size = 0;
  uint32_t useCount = 0;     // records that referred to it in the current save
  uint32_t spare = 0;        // bit 0: embedded mesh data already unscrambled in place; never stored

  bool HoldsData() const { return status == S_OK && data && size != 0; }
  const uint8_t* Bytes() const { return data ? data->data() : nullptr; }
};

// Ordered by plain UTF-16 unit order, so the stored section is in name order.
// Copying a map shares the byte buffers of its entries.
class EmbeddedDataMap {
 public:
  using Entries = std::map<std::u16string, EmbeddedDataEntry>;

  EmbeddedDataEntry* Find(const std::u16string& name);
  const EmbeddedDataEntry* Find(const std::u16string& name) const;
  // Stores `entry` under `name`, replacing an entry of that name.
  EmbeddedDataEntry& Put(const std::u16string& name, EmbeddedDataEntry entry);
  void Clear() { entries_.clear(); }
  size_t Size() const { return entries_.size(); }
  bool Empty() const { return entries_.empty(); }
  const Entries& All() const { return entries_; }

  // Before a save: every use count becomes 0.
  void ResetUseCounts();
  // After a save has written every record: drops the entries no record used.
  void RemoveUnused();
  // The first entry, in name order, whose status is a failure: gives its name and
  // status, removes it and returns true. False and code 0 when none failed.
  bool TakeFailed(std::u16string* name, HRESULT* code);

 private:
  Entries entries_;
};

// Reads a section (u16 count, then name, u32 size and bytes per entry) and adds
// its entries, replacing entries of the same name. A size above the embedding
// limit or beyond what the stream holds is HR_SHORT_DATA.
HRESULT ReadEmbeddedDataSection(ByteStream* stream, EmbeddedDataMap& map);
// Writes the first 65535 entries in name order.
HRESULT WriteEmbeddedDataSection(const EmbeddedDataMap& map, ByteStream* stream);

}  // namespace scene_model
